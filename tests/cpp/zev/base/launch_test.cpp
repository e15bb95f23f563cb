// Launching: web addresses, documents through the open launcher (recorded), the wait steps,
// the program remembered per extension, and the direct launch with it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/fault.h"
#include "platform/process.h"
#include "zev/base/zev_error_report.h"
#include "zev/base/zev_globals.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_std_launch.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"
#include "test_support.h"
#include "zev/zev_test_support.h"

namespace fs = std::filesystem;

namespace {

// This refers to the shared list of reported error texts, which SetUp starts recording into. Tests
// index into it in the order the errors occur.
std::vector<std::string>& g_errors = zev_test_error_messages();
// The tests name files as "C:\\Data\\..." and "C:\\Editors\\...". The checks expect those names to
// find the folders created here under the temporary root.
class Launch : public ::testing::Test {
protected:
    zev_temp_root root{"launch"};
    void SetUp() override
    {
        g_tracing_on = true;
        zev_test_record_errors();
        fs::create_directories(root.c("Data"));
        fs::create_directories(root.c("Editors"));
        std::ofstream(root.c("Data/a.txt")) << "x";
        // Setting the open command to /bin/true makes the open launcher succeed at once. Clearing
        // the recorded launches lets each test count only its own.
        setenv("ZEV_OPEN_COMMAND", "/bin/true", 1);
        zev_launches_clear();
    }
    // The environment variables, trace settings and UI hooks that tests change are put back so
    // that later tests start clean.
    void TearDown() override
    {
        unsetenv("ZEV_OPEN_COMMAND");
        unsetenv("ZEV_FILE_ASSOCIATIONS");
        unsetenv("OPEN_SLEEP");
        g_trace_settings = cl_trace_settings();
        g_zev_ui_hooks = zev_ui_hooks();
    }
    // A program that ends at once (a link to true: nothing is read after the start).
    static void program(const fs::path& p) { fs::create_symlink("/bin/true", p); }
};

TEST_F(Launch, WebAddresses)
{
    struct {
        const char* in;
        const char* out;
    } rows[] = {{"www.example.com", "http://www.example.com"},
                {"http:www.example.com", "http://www.example.com"},
                {"http://www.example.com/a?b", "http://www.example.com/a?b"},
                {"https://example.com", "https://example.com"},
                {"ftp://example.com", "ftp://example.com"}};
    for (auto& r : rows) EXPECT_EQ(r.out, normalize_url(r.in).str()) << r.in;
    // load_url goes through the open launcher, which records one "open" launch carrying the
    // normalized address.
    load_url("www.example.com");
    auto launches = zev_launches();
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ("open", launches[0].what);
    EXPECT_EQ("http://www.example.com", launches[0].command);
}

TEST_F(Launch, DocumentsOpenThroughTheLauncher)
{
    // An existing document is opened through the launcher with its path exactly as given, and
    // nothing is reported.
    EXPECT_TRUE(launch_file("C:\\Data\\a.txt", "Report"));
    auto launches = zev_launches();
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ("open", launches[0].what);
    EXPECT_EQ("C:\\Data\\a.txt", launches[0].command);
    EXPECT_TRUE(g_errors.empty());

    // A missing document returns false and reports one error that names the file.
    EXPECT_FALSE(launch_file("C:\\Data\\missing.txt", "Report"));
    ASSERT_EQ(1u, g_errors.size());
    EXPECT_NE(std::string::npos, g_errors[0].find("missing.txt")) << g_errors[0];

    // No launcher: the shell cannot open it.
    setenv("ZEV_OPEN_COMMAND", (root.root / "no-such-launcher").c_str(), 1);
    // When the launcher cannot start, the second argument becomes part of the message, as in
    // "Unable to <text>." followed by the path.
    EXPECT_FALSE(launch_file("C:\\Data\\a.txt", "show the report"));
    ASSERT_EQ(2u, g_errors.size());
    EXPECT_EQ("Unable to show the report.\n\nCannot launch file: C:\\Data\\a.txt", g_errors[1]);
}

TEST_F(Launch, WaitingEndsAtTheLimitInHalfSecondSteps)
{
    // Release traces are shown so that the "Waiting:" lines reach the debug output the test reads.
    g_trace_settings.show_traces_in_release = true;
    zev_test_write_script(root.root / "opener", "sleep ${OPEN_SLEEP:-0}\n");
    setenv("ZEV_OPEN_COMMAND", (root.root / "opener").c_str(), 1);
    setenv("OPEN_SLEEP", "5", 1);
    zev_debug_output_clear();
    auto start = std::chrono::steady_clock::now();
    // The opener sleeps 5 seconds, but the limit 1200 ends the wait early. The four expected lines
    // fall at 0.0, 0.5, 1.0 and 1.5 seconds elapsed, so the wait stops at the first half-second
    // step after the limit is passed.
    EXPECT_TRUE(launch_file("C:\\Data\\a.txt", "Report", 0, 1, 1200));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 1.4);
    EXPECT_LT(seconds, 4.0);
    std::vector<std::string> waits;
    for (const std::string& line : zev_debug_output_lines())
        if (line.find("Waiting: Report") != std::string::npos) waits.push_back(line);
    ASSERT_EQ(4u, waits.size());
    EXPECT_NE(std::string::npos, waits[0].find("(0.0 seconds elapsed)")) << waits[0];
    EXPECT_NE(std::string::npos, waits[3].find("(1.5 seconds elapsed)")) << waits[3];

    // Without a limit the wait ends with the program.
    setenv("OPEN_SLEEP", "0", 1);
    // With a limit of 0 the wait lasts until the opener ends, which here is at once.
    EXPECT_TRUE(launch_file("C:\\Data\\a.txt", "Report", 0, 1, 0));
}

TEST_F(Launch, RememberedProgramThatIsGoneIsReplacedByTheRegisteredOne)
{
    // The program remembered for ".txt" is kept in "scomm_launch_txt_file_name". It points to a
    // file that no longer exists.
    program(root.c("Editors/edit.exe"));
    setenv("ZEV_FILE_ASSOCIATIONS", ".txt=C:\\Editors\\edit.exe;.log=C:\\Editors\\edit.sh", 1);
    cl_global_variable_array& store = get_global_variable_array();
    store.preset_global_String("scomm_launch_txt_file_name", 2, "", 0, 0, false, 0);
    store.set_global_String("scomm_launch_txt_file_name", "C:\\Old\\gone.exe", 2);
    // The lookup therefore falls back to the association from ZEV_FILE_ASSOCIATIONS. It stores
    // that program both under the per-extension name and under "scomm_launch_application".
    EXPECT_EQ("C:\\Editors\\edit.exe", get_launch_application("C:/Data/a.txt").str());
    EXPECT_EQ("C:\\Editors\\edit.exe", store.get_global_String("scomm_launch_txt_file_name", false, 0).str());
    EXPECT_EQ("C:\\Editors\\edit.exe", store.get_global_String("scomm_launch_application", false, 0).str());

    // A registered program that is not an ".exe" is not taken.
    std::ofstream(root.c("Data/b.log")) << "x";
    zev_test_write_script(root.c("Editors/edit.sh"), "exit 0\n");
    EXPECT_EQ("", get_launch_application("C:\\Data\\b.log").str());
}

// Here the association supplies the program, so the file is started directly. The launch is
// recorded as "program", with the program and the file each in quotes.
TEST_F(Launch, DirectLaunchWithTheProgram)
{
    program(root.c("Editors/edit.exe"));
    setenv("ZEV_FILE_ASSOCIATIONS", ".txt=C:\\Editors\\edit.exe", 1);
    EXPECT_TRUE(launch_file_dialog("C:\\Data\\a.txt", "Report", true));
    auto launches = zev_launches();
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ("program", launches[0].what);
    EXPECT_EQ("\"C:\\Editors\\edit.exe\" \"C:\\Data\\a.txt\"", launches[0].command);
    // The file name and "<second argument> file saved." are stored in globals, which the launch
    // dialog commands read later.
    cl_global_variable_array& store = get_global_variable_array();
    EXPECT_EQ("C:\\Data\\a.txt", store.get_global_String("scomm_launch_file_name", false, 0).str());
    EXPECT_EQ("Report file saved.", store.get_global_String("scomm_launch_file_message", false, 0).str());

    // A missing file returns false.
    EXPECT_FALSE(launch_file_dialog("C:\\Data\\none.txt", "Report", true));
    // A program that cannot start is reported, and the launch dialog is offered instead.
    g_errors.clear();
    // The process fault makes the program fail to start. The call still returns true, because the
    // dialog is offered after the error is reported.
    zev_fault_inject(zev_fault::process, 1);
    EXPECT_TRUE(launch_file_dialog("C:\\Data\\a.txt", "Report", true));
    zev_fault_clear();
    ASSERT_EQ(1u, g_errors.size());
    EXPECT_EQ("Could not launch file with: C:\\Editors\\edit.exe", g_errors[0]);
    // Without a program the launch dialog is offered.
    unsetenv("ZEV_FILE_ASSOCIATIONS");
    // Clearing the remembered program as well as the association means no earlier lookup can
    // supply a program.
    store.set_global_String("scomm_launch_txt_file_name", "", 2);
    EXPECT_TRUE(launch_file_dialog("C:\\Data\\a.txt", "Report", true));
}

TEST_F(Launch, BatchProgramPath)
{
    fs::create_directories(root.c("Batch"));
    std::ofstream(root.c("Batch/LumivexBatch64.exe")) << "x";
    // With the 32-bit flag off and a "64" variant present in the folder, the variant is chosen.
    // With the flag on, the plain name is kept. A folder without the variant also keeps the plain
    // name.
    BYTE off = 0, on = 1;
    set_global_bool("blx_run_32_bit_batch_exe", &off, 0);
    EXPECT_EQ("C:\\Batch\\LumivexBatch64.exe", get_batch_exe_path("C:\\Batch", "LumivexBatch.exe").str());
    set_global_bool("blx_run_32_bit_batch_exe", &on, 0);
    EXPECT_EQ("C:\\Batch\\LumivexBatch.exe", get_batch_exe_path("C:\\Batch", "LumivexBatch.exe").str());
    set_global_bool("blx_run_32_bit_batch_exe", &off, 0);
    EXPECT_EQ("C:\\Other\\LumivexBatch.exe", get_batch_exe_path("C:\\Other", "LumivexBatch.exe").str());
}

}  // namespace

namespace {

// run_launch_file_command reads the file name stored in "scomm_launch_file_name". "open_file"
// starts the associated program and "open_folder" starts explorer on the folder, both returning 1.
// An unknown command returns 0 without launching, so only 2 launches are recorded. The forward
// slashes in the stored name come out as backslashes.
TEST_F(Launch, LaunchDialogCommands)
{
    program(root.c("Editors/edit.exe"));
    setenv("ZEV_FILE_ASSOCIATIONS", ".txt=C:\\Editors\\edit.exe", 1);
    set_global_String("scomm_launch_file_name", "C:/Data/a.txt", 0);
    EXPECT_EQ(1, run_launch_file_command("open_file"));
    EXPECT_EQ(1, run_launch_file_command("open_folder"));
    EXPECT_EQ(0, run_launch_file_command("ZynImage"));
    auto launches = zev_launches();
    ASSERT_EQ(2u, launches.size());
    EXPECT_EQ("\"C:\\Editors\\edit.exe\" \"C:\\Data\\a.txt\"", launches[0].command);
    EXPECT_EQ("explorer \"C:\\Data\"", launches[1].command);
    EXPECT_TRUE(g_errors.empty());

    // A name without a folder part, and a folder that is gone.
    set_global_String("scomm_launch_file_name", "a.txt", 0);
    EXPECT_EQ(0, run_launch_file_command("open_folder"));
    set_global_String("scomm_launch_file_name", "C:\\Gone\\a.txt", 0);
    EXPECT_EQ(0, run_launch_file_command("open_folder"));
    ASSERT_EQ(2u, g_errors.size());
    EXPECT_EQ("Cannot launch folder for: a.txt", g_errors[0]);
    EXPECT_EQ("Cannot launch folder for: C:\\Gone", g_errors[1]);

    // A program that cannot start is reported.
    set_global_String("scomm_launch_file_name", "C:\\Data\\a.txt", 0);
    // The fault covers the next two process starts, so the program and explorer both fail, and
    // each failure is reported.
    zev_fault_inject(zev_fault::process, 2);
    EXPECT_EQ(0, run_launch_file_command("open_file"));
    EXPECT_EQ(0, run_launch_file_command("open_folder"));
    zev_fault_clear();
    ASSERT_EQ(4u, g_errors.size());
    EXPECT_EQ("Could not launch file with: C:\\Editors\\edit.exe", g_errors[2]);
    EXPECT_EQ("Could not launch folder: C:\\Data", g_errors[3]);

    // No program for the extension: nothing to open.
    unsetenv("ZEV_FILE_ASSOCIATIONS");
    // With no association and no remembered program, "open_file" has nothing to start and returns
    // 0.
    set_global_String("scomm_launch_txt_file_name", "", 2);
    EXPECT_EQ(0, run_launch_file_command("open_file"));
}

}  // namespace
