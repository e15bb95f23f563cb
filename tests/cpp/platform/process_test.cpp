// Processes: the program table, start and wait with bounded waits, exit codes, the shell's
// open calls, the launch record, and process information.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fault.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/programs.h"
#include "platform/shell_execute.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a temporary root with a C: tree, a tools folder named by ZEV_TOOLS_DIR and four
// recording scripts, and starts with an empty launch record and fault hook, so launch indexes in
// each test count from 0.
class Processes : public ::testing::Test {
protected:
    Processes() : root("proc") {}
    void SetUp() override
    {
        fs::create_directories(root.c("Data"));
        fs::create_directories(root.c("Program Files/Tool"));
        fs::create_directories(root / "tools");
        setenv("ZEV_TOOLS_DIR", (root / "tools").c_str(), 1);
        // A 20-second child limit; one test lowers it to 200 ms and puts this value back.
        setenv("ZEV_CHILD_TIMEOUT_MS", "20000", 1);
        // Must be set before script() runs, because the default body embeds this path.
        out = (root / "out.txt").string();
        // A program that writes its folder and arguments, one per line, and exits with $EXIT.
        script(root / "tools" / "ZADudIVO");
        script(root.c() / "Data" / "prog");
        // A folder name with a blank, for the word-by-word search of an unquoted command line.
        script(root.c() / "Program Files" / "Tool" / "run");
        script(root / "opener");
        // Shell opens go to this script, so what a document's open passed on can be read from out.
        setenv("ZEV_OPEN_COMMAND", (root / "opener").c_str(), 1);
        zev_launches_clear();
        zev_fault_clear();
    }
    void TearDown() override { zev_fault_clear(); }
    // By default the script writes its folder and arguments, one a line, and exits with $EXIT.
    void script(const fs::path& p, const std::string& body = "")
    {
        // An empty body selects the default: pwd overwrites out, dropping what an earlier run
        // wrote, and each argument is appended after it, so the first line is the folder and the
        // rest are the arguments in order.
        zev_test_write_script(p, body.empty() ? "pwd > " + out + "\nfor a in \"$@\"; do echo \"$a\" >> " + out +
                                                    "; done\nexit ${EXIT:-0}\n"
                                              : body);
    }
    std::vector<std::string> written()
    {
        // A missing out file gives an empty list, which lets the shell test poll until lines
        // appear.
        std::ifstream in(out);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }
    // Starts a command line and waits for it within a bound; returns its exit code.
    DWORD run(const char* line, const char* folder = nullptr, LPVOID env = nullptr)
    {
        // Copied because CreateProcessA takes a writable command line.
        std::string buf = line;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        EXPECT_TRUE(CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, env, folder, &si, &pi)) << line;
        // A failed start leaves hProcess null; DWORD(-1) then stands as the exit code, so the
        // caller's exit-code check fails too.
        if (!pi.hProcess) return DWORD(-1);
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), DWORD(WAIT_OBJECT_0));
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        // Both handles are closed on the success path so none outlives the helper.
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return code;
    }
    zev_temp_root root;
    std::string out;
};

using lines = std::vector<std::string>;

}  // namespace

TEST_F(Processes, TableMapsWindowsProgramsToLinuxOnes)
{
    zev_program p;
    DWORD error = 0;
    std::string c = root.c().string();
    // For 7z.exe the folder of the program name plays no part; Windows paths in the arguments are
    // mapped, including one glued to the -o switch.
    ASSERT_TRUE(zev_resolve_program("C:\\Any\\Where\\7z.exe", {"x", "-r", "-oC:\\Data\\out", "C:\\Data\\in.zip"}, p, error));
    EXPECT_EQ(fs::path(p.path).filename(), "7z");
    EXPECT_EQ(p.args, (lines{"x", "-r", "-o" + c + "/Data/out", c + "/Data/in.zip"}));
    // Name and extension match in any case, and a wildcard tail is kept after mapping.
    ASSERT_TRUE(zev_resolve_program("c:\\any\\7Z.EXE", {"a", "-tzip", "C:\\Data\\o.zip", "C:\\Data\\*"}, p, error));
    EXPECT_EQ(p.args.back(), c + "/Data/*");

    // Stand-ins take the Windows arguments as they are.
    ASSERT_TRUE(zev_resolve_program("C:\\Inst\\ZADudIVO.exe", {"-o", "C:\\t\\s.png"}, p, error));
    // Found in ZEV_TOOLS_DIR under the name without .exe, with its arguments left unmapped.
    EXPECT_EQ(p.path, (root / "tools" / "ZADudIVO").string());
    EXPECT_EQ(p.args, (lines{"-o", "C:\\t\\s.png"}));
    // The bump-map tool is known only inside its folder; a missing stand-in is not found.
    EXPECT_FALSE(zev_resolve_program("C:\\Inst\\bumpmap\\ZiroDuzAvav.exe", {}, p, error));
    EXPECT_EQ(error, DWORD(ERROR_FILE_NOT_FOUND));
    // Once the script exists it resolves from a bumpmap folder written in either case, but the
    // same name in another folder is still not found.
    script(root / "tools" / "ZiroDuzAvav");
    EXPECT_TRUE(zev_resolve_program("C:\\Inst\\BumpMap\\ZiroDuzAvav.exe", {}, p, error));
    EXPECT_FALSE(zev_resolve_program("C:\\Inst\\ZiroDuzAvav.exe", {}, p, error));

    // Other programs by Windows path ("x.exe" finds a Linux "x") or on PATH.
    ASSERT_TRUE(zev_resolve_program("C:\\DATA\\Prog.exe", {"C:\\Data\\f.txt", "plain"}, p, error));
    // C:\DATA\Prog.exe finds Data/prog, so the lookup ignores case and drops .exe; only the
    // argument holding a drive path changes.
    EXPECT_EQ(p.path, (root.c() / "Data" / "prog").string());
    EXPECT_EQ(p.args, (lines{c + "/Data/f.txt", "plain"}));
    // A bare name is looked up on PATH.
    EXPECT_TRUE(zev_resolve_program("sh", {}, p, error));
    EXPECT_FALSE(zev_resolve_program("C:\\Data\\none.exe", {}, p, error));

    // Every form of a path maps the same way, alone or glued to a switch, with a wildcard too.
    struct Arg { const char* in; std::string out; } mapped[] = {
        {"C:\\Data\\x", c + "/Data/x"},   {"-oC:\\Data", "-o" + c + "/Data"}, {"\\tmp\\x", "/tmp/x"},
        {"-tzip", "-tzip"},              {"plain\\text", "plain/text"},     {"/already/linux", "/already/linux"},
        {"C:\\Data\\*", c + "/Data/*"},   {"/home/u/style\\*", "/home/u/style/*"}, {"\\tmp\\a dir\\*", "/tmp/a dir/*"},
        {"-o\\tmp\\x", "-o/tmp/x"},       {"-o/tmp/x\\y", "-o/tmp/x/y"},      {"-osub\\x", "-osub/x"},
        {"x", "x"},                      {"-r", "-r"},                       {"http://host/a?b", "http://host/a?b"},
    };
    // Drive paths, rooted backslash paths and relative ones all get forward slashes, alone or
    // after a switch; switches, plain words and an address pass through.
    for (const auto& k : mapped) EXPECT_EQ(zev_map_path_argument(k.in), k.out) << k.in;
}

TEST_F(Processes, StartWaitAndExitCodeInBothForms)
{
    // The default script exits with EXIT, so 3 travels from the script to GetExitCodeProcess.
    setenv("EXIT", "3", 1);
    EXPECT_EQ(run("\"C:\\Data\\prog.exe\" \"C:\\Data\\doc one.txt\" -x"), 3u);
    // Unset before the next run so later children exit 0.
    unsetenv("EXIT");
    std::string c = root.c().string();
    // No folder was given, so the child runs in the test's current folder; the quoted argument
    // with a blank arrives as one argument.
    EXPECT_EQ(written(), (lines{fs::current_path().string(), c + "/Data/doc one.txt", "-x"}));

    // An unquoted name with blanks is found word by word; the working folder is honoured.
    EXPECT_EQ(run("C:\\Program Files\\Tool\\run.exe C:\\Data", "C:\\Data"), 0u);
    // Both the folder from pwd and the mapped argument are the Data folder.
    EXPECT_EQ(written(), (lines{c + "/Data", c + "/Data"}));

    // The application-name form with an empty command line.
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // With an empty command line the child gets no arguments and the program comes from the
    // application name alone.
    char empty[] = "";
    ASSERT_TRUE(CreateProcessA("C:\\Inst\\ZADudIVO.exe", empty, nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                               nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(written().size(), 1u);  // no arguments

    // An environment block replaces the environment.
    script(root.c() / "Data" / "env", "echo \"$ZEV_ONLY-$HOME\" > " + out + "\n");
    // The block holds NUL-separated entries ending in an extra NUL; the literal's own terminator
    // supplies the last one.
    char env[] = "ZEV_ONLY=yes\0";
    EXPECT_EQ(run("C:\\Data\\env", nullptr, env), 0u);
    // HOME is empty in the child, so the block replaces the environment rather than adding to it.
    EXPECT_EQ(written(), (lines{"yes-"}));

    auto launches = zev_launches();
    // One record per start in this test: prog, run, the application-name start and env.
    ASSERT_EQ(launches.size(), 4u);
    EXPECT_EQ(launches[0].what, "program");
    EXPECT_EQ(launches[0].command, "\"C:\\Data\\prog.exe\" \"C:\\Data\\doc one.txt\" -x");
    EXPECT_EQ(launches[0].program, (root.c() / "Data" / "prog").string());
    // The record keeps the command as given but the program and arguments as mapped.
    EXPECT_EQ(launches[0].arguments, (lines{c + "/Data/doc one.txt", "-x"}));
    EXPECT_TRUE(launches[0].started);
    // The second launch is the one started with C:\Data as its folder.
    EXPECT_EQ(launches[1].folder, c + "/Data");
}

TEST_F(Processes, WaitsAreBoundedAndChildrenAreReaped)
{
    script(root.c() / "Data" / "slow", "sleep 30 & sleep 30\n");  // leaves a grandchild too
    std::string line = "C:\\Data\\slow";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // A zero timeout only polls.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), DWORD(WAIT_TIMEOUT));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60), DWORD(WAIT_TIMEOUT));
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // The 60 ms wait must not return early, and the 2000 ms bound shows it did not block on the
    // child.
    EXPECT_GE(waited, 60);
    EXPECT_LT(waited, 2000);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    // A running child reports STILL_ACTIVE as its exit code.
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    // The code given here becomes the exit code read back after the wait.
    EXPECT_TRUE(TerminateProcess(pi.hProcess, 7));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 7u);
    // Terminating a child that has ended fails.
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 1));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Closing a handle a second time fails, and a wait on it then gives WAIT_FAILED.
    EXPECT_FALSE(CloseHandle(pi.hProcess));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_FAILED);

    // A child past its time limit is killed, so an endless wait ends.
    setenv("ZEV_CHILD_TIMEOUT_MS", "200", 1);
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), DWORD(WAIT_OBJECT_0));
    // The 200 ms limit ends the 30-second sleep well inside the 5 seconds allowed.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Restored to the fixture's value for the rest of the test.
    setenv("ZEV_CHILD_TIMEOUT_MS", "20000", 1);

    // A child whose handles were closed while it ran is reaped by a later call.
    script(root.c() / "Data" / "quick", "exit 0\n");
    line = "C:\\Data\\quick";
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // Kept before the handles are closed, so the process can still be probed with kill.
    pid_t pid = pid_t(pi.dwProcessId);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    bool gone = false;
    // Polls for up to 200 × 10 ms = 2 s; kill with signal 0 fails once the child has been reaped.
    for (int i = 0; i < 200 && !gone; ++i) {
        Sleep(10);
        CloseHandle(nullptr);  // any process call reaps
        gone = ::kill(pid, 0) != 0;
    }
    EXPECT_TRUE(gone) << "child " << pid << " left as a zombie";
}

TEST_F(Processes, FailuresAreReportedAndRecorded)
{
    std::string line = "\"C:\\Data\\missing.exe\" x";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // A quoted missing program fails with ERROR_FILE_NOT_FOUND and leaves hProcess null.
    EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(pi.hProcess, nullptr);
    line = "C:\\Data\\prog";
    // A missing working folder gives ERROR_DIRECTORY even though the program exists.
    EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, "C:\\Nowhere", &si, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
    // The injected fault refuses the next start.
    zev_fault_inject(zev_fault::process);
    EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // A null command line with no application name is refused with ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(CreateProcessA(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    char blank[] = "   ";
    EXPECT_FALSE(CreateProcessA(nullptr, blank, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    auto launches = zev_launches();
    // Only three of the five refused calls leave a record, and none of them is marked started.
    ASSERT_EQ(launches.size(), 3u);
    for (const auto& l : launches) EXPECT_FALSE(l.started);
    EXPECT_EQ(launches[0].command, "\"C:\\Data\\missing.exe\" x");
}

TEST_F(Processes, ShellOpensDocumentsFoldersAddressesAndPrograms)
{
    // The file on disk is Report.PDF but is opened below by a lower-case path; the opener gets the
    // name as it is stored.
    std::ofstream(root.c() / "Data" / "Report.PDF") << "%PDF";
    std::string c = root.c().string();

    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = "C:\\data\\report.pdf";
    info.nShow = SW_SHOW;
    ASSERT_TRUE(ShellExecuteExA(&info));
    // A hInstApp above 32 means success.
    EXPECT_GT(reinterpret_cast<intptr_t>(info.hInstApp), 32);
    // SEE_MASK_NOCLOSEPROCESS hands back the opener's process, so it can be waited for.
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), DWORD(WAIT_OBJECT_0));
    CloseHandle(info.hProcess);
    // The second line is the first argument the opener got, after its folder.
    EXPECT_EQ(written().at(1), c + "/Data/Report.PDF");

    // For the program case the first recorded argument is -a, and the record later shows the
    // quoted "b c" kept as one argument.
    struct Case { const char* file; const char* params; intptr_t result; std::string arg; } cases[] = {
        {"http://example.org/x?q=1", nullptr, 42, "http://example.org/x?q=1"},
        {"C:\\Data", nullptr, 42, c + "/Data"},
        {"C:\\Data\\prog.exe", "-a \"b c\"", 42, "-a"},
        {"C:\\Data\\nothing.doc", nullptr, SE_ERR_FNF, ""},
    };
    for (const auto& k : cases) {
        // Removed so output from an earlier case can't satisfy the poll below.
        fs::remove(out);
        HINSTANCE r = ShellExecuteA(nullptr, "open", k.file, k.params, nullptr, SW_SHOWNORMAL);
        EXPECT_EQ(reinterpret_cast<intptr_t>(r), k.result) << k.file;
        // Results of 32 or less are failures and leave no output to check.
        if (k.result <= 32) continue;
        // ShellExecuteA does not wait, so this polls up to 500 × 10 ms = 5 s for the folder line
        // and the first argument.
        for (int i = 0; i < 500 && written().size() < 2; ++i) Sleep(10);  // not waited for
        ASSERT_GE(written().size(), 2u) << k.file;
        EXPECT_EQ(written()[1], k.arg) << k.file;
    }
    // The print verb gives SE_ERR_NOASSOC.
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "print", "C:\\Data\\report.pdf", nullptr, nullptr, 1)),
              SE_ERR_NOASSOC);

    // Explorer on a folder goes to the launcher as well.
    fs::remove(out);
    EXPECT_EQ(run("explorer \"C:\\Data\""), 0u);
    EXPECT_EQ(written().at(1), c + "/Data");

    auto launches = zev_launches();
    // Six records: the Ex call, the four table cases and explorer; the print call adds none, index
    // 3 is the program case and index 4 the missing document, which never started.
    ASSERT_EQ(launches.size(), 6u);
    EXPECT_EQ(launches[0].what, "open");
    EXPECT_EQ(launches[0].command, "C:\\data\\report.pdf");
    EXPECT_EQ(launches[3].what, "program");
    EXPECT_EQ(launches[3].arguments, (lines{"-a", "b c"}));
    EXPECT_FALSE(launches[4].started);
    EXPECT_EQ(launches.back().what, "open");

    // Without a launcher, nothing can open a document.
    setenv("ZEV_OPEN_COMMAND", (root / "no-such-launcher").c_str(), 1);
    // With ZEV_OPEN_COMMAND naming a file that doesn't exist, even an existing document gives
    // SE_ERR_NOASSOC.
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "C:\\Data\\report.pdf", nullptr, nullptr, 1)),
              SE_ERR_NOASSOC);
}

TEST_F(Processes, FindExecutableUsesProgramsAndAssociations)
{
    std::ofstream(root.c() / "Data" / "a.txt") << "x";
    std::ofstream(root.c() / "Data" / "tool.exe") << "x";
    // Associations are .ext=program pairs split by semicolons; .TXT matches a.txt, so the
    // extension match ignores case.
    setenv("ZEV_FILE_ASSOCIATIONS", ".pdf=C:\\Reader\\read.exe;.TXT=C:\\Editors\\edit.exe", 1);
    char result[MAX_PATH];
    EXPECT_EQ(reinterpret_cast<intptr_t>(FindExecutableA("C:\\Data\\a.txt", nullptr, result)), 42);
    EXPECT_STREQ(result, "C:\\Editors\\edit.exe");
    // A relative name is looked up in the given folder and returned as a Windows path.
    EXPECT_EQ(reinterpret_cast<intptr_t>(FindExecutableA("tool.exe", "C:\\Data", result)), 42);
    EXPECT_STREQ(result, "C:\\Data\\tool.exe");
    // An existing file with no extension and no association gives SE_ERR_NOASSOC and an empty
    // result.
    EXPECT_EQ(reinterpret_cast<intptr_t>(FindExecutableA("C:\\Data\\prog", nullptr, result)), SE_ERR_NOASSOC);
    EXPECT_STREQ(result, "");
    // A missing file gives SE_ERR_FNF even though .txt has an association.
    EXPECT_EQ(reinterpret_cast<intptr_t>(FindExecutableA("C:\\Data\\none.txt", nullptr, result)), SE_ERR_FNF);
}

TEST(ProcessInfo, CurrentProcessAndMemory)
{
    PROCESS_MEMORY_COUNTERS pmc{};
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc));
    EXPECT_GT(pmc.PagefileUsage, 0u);
    EXPECT_GT(pmc.WorkingSetSize, 0u);
    EXPECT_GE(pmc.PeakWorkingSetSize, pmc.WorkingSetSize);
    EXPECT_GE(pmc.PeakPagefileUsage, pmc.PagefileUsage);
    // A size of 4 is smaller than the structure, so the call fails.
    EXPECT_FALSE(GetProcessMemoryInfo(GetCurrentProcess(), &pmc, 4));

    HANDLE self = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(GetProcessId(self), DWORD(::getpid()));
    EXPECT_TRUE(GetProcessMemoryInfo(self, &pmc, sizeof pmc));
    // A zero wait on the running current process times out.
    EXPECT_EQ(WaitForSingleObject(self, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(self, INFINITE), WAIT_FAILED);  // would never end
    EXPECT_TRUE(CloseHandle(self));
    // OpenProcess on this id is expected to fail with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0x3FFFFFF0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}
