// Path mapping (drives, rooted, relative, UNC, case-insensitive lookup), atomic writes, faults.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/fault.h"
#include "platform/paths.h"
#include "platform/stale_temps.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A drive C:, a drive D: and a network root inside a temporary root; no other variable of the
// module is set.
class Paths : public ::testing::Test {
protected:
    Paths() : root("paths") {}
    void SetUp() override
    {
        fs::create_directories(root.c("Users/Ann/AppData"));
        fs::create_directories(root / "d");
        setenv("ZEV_DRIVE_D", (root / "d").c_str(), 1);
        setenv("ZEV_UNC_ROOT", (root / "unc").c_str(), 1);
        zev_fault_clear();
    }
    void TearDown() override { zev_fault_clear(); }
    zev_temp_root root;
};

}  // namespace

TEST_F(Paths, MapsDrivesRootsUncAndRelativePaths)
{
    std::string c = root.c().string();
    struct Case { const char* in; std::string out; } cases[] = {
        {"C:\\Users\\Ann\\AppData", c + "/Users/Ann/AppData"},
        {"c:/Users//Ann\\\\AppData\\", c + "/Users/Ann/AppData/"},
        {"C:\\users\\ANN\\appdata\\new.txt", c + "/Users/Ann/AppData/new.txt"},   // case-insensitive
        {"C:\\Users\\Nobody\\X", c + "/Users/Nobody/X"},                          // missing stays
        {"C:\\Users\\Ann\\appdata\\x\\Y", c + "/Users/Ann/AppData/x/Y"},             // only the tail looked up
        {"C:\\Users\\Ann\\..\\ann\\APPDATA", c + "/Users/Ann/../Ann/AppData"},        // ".." kept as given
        {"C:\\users\\Nobody\\..\\Ann", c + "/Users/Nobody/../Ann"},                 // nothing after a missing name
        {"D:\\x", (root / "d").string() + "/x"},
        {"C:", c},
        {"\\home\\u\\x", "/home/u/x"},
        {"/home/u/x", "/home/u/x"},
        {"rel\\dir\\f.txt", "rel/dir/f.txt"},
        {"\\\\server\\share\\f", (root / "unc").string() + "/server/share/f"},
        {"", ""},
    };
    for (const auto& k : cases) EXPECT_EQ(zev_os_path(k.in), k.out) << k.in;
}

TEST_F(Paths, WindowsFormGivesBackTheDriveLetter)
{
    EXPECT_EQ(zev_windows_path(root.c("Users/Ann").string()), "C:\\Users\\Ann");
    EXPECT_EQ(zev_windows_path((root / "d").string()), "D:\\");
    EXPECT_EQ(zev_windows_path("/usr/share/x"), "\\usr\\share\\x");
    EXPECT_EQ(zev_os_path(zev_windows_path("/usr/share/x")), "/usr/share/x");
}

TEST_F(Paths, AtomicWriteReplacesWholeOrLeavesTheOldFile)
{
    const char* path = "C:\\Users\\Ann\\profile.ini";
    ASSERT_TRUE(zev_write_file_atomic(path, std::string_view("first")));
    std::string back;
    ASSERT_TRUE(zev_read_file(path, back));
    EXPECT_EQ(back, "first");

    zev_fault_inject(zev_fault::write);
    EXPECT_FALSE(zev_write_file_atomic(path, std::string_view("second")));
    ASSERT_TRUE(zev_read_file(path, back));
    EXPECT_EQ(back, "first");
    // No temporary file is left behind.
    int files = 0;
    for (auto& e : fs::directory_iterator(root.c("Users/Ann"))) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    EXPECT_FALSE(zev_write_file_atomic("C:\\no\\such\\folder\\f", std::string_view("x")));
    EXPECT_FALSE(zev_read_file("C:\\no\\such\\file", back));
    EXPECT_FALSE(zev_read_file(path, back, 3));  // larger than allowed
}

TEST_F(Paths, AtomicWriteByAWriterKeepsTheOldFileWhenItGivesUp)
{
    const char* path = "C:\\Users\\Ann\\picture.bin";
    auto writer = [](const char* text, bool result) {
        return [=](FILE* f) { return std::fputs(text, f) >= 0 && result; };
    };
    ASSERT_TRUE(zev_write_file_atomic_with(path, writer("first", true)));
    std::string back;
    ASSERT_TRUE(zev_read_file(path, back));
    EXPECT_EQ(back, "first");

    // A writer that gives up half way, and a write refused by the fault hook.
    EXPECT_FALSE(zev_write_file_atomic_with(path, writer("second", false)));
    zev_fault_inject(zev_fault::write);
    EXPECT_FALSE(zev_write_file_atomic_with(path, writer("third", true)));
    ASSERT_TRUE(zev_read_file(path, back));
    EXPECT_EQ(back, "first");
    int files = 0;
    for (auto& e : fs::directory_iterator(root.c("Users/Ann"))) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(zev_write_file_atomic_with("C:\\no\\such\\folder\\f", writer("x", true)));
}

// The id of a process that has ended.
pid_t ended_process()
{
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Sets the entry's last change a day and more back: no write can still be using it.
void make_old(const fs::path& p)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time(nullptr) - 25 * 60 * 60;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

TEST_F(Paths, AWriteSweepsOnlyTemporariesOfItsOwnKindThatNoWriteCanStillUse)
{
    fs::path folder = root.c("Users/Ann");
    const std::string here = zev_temp_origin();
    const std::string elsewhere = here == "ffffffff" ? "eeeeeeee" : "ffffffff";
    const pid_t dead = ended_process(), live = getppid(), own = getpid();
    ASSERT_NE(here, "a0000000") << "this machine's boot and namespace can be read";
    // A name of the exact shape the module writes: the target's name, the kind, the process,
    // the origin with its check digits, the unique part.
    auto temp = [](const char* name, const zev_temp_kind& kind, pid_t pid, const std::string& origin,
                   const char* unique) { return name + zev_temp_tail(kind, pid, origin) + unique; };
    const std::string tail = zev_temp_tail(ZEV_TEMP_WRITE, dead, here);
    enum kind { file, folder_with_file, link };
    struct entry { std::string name; kind is; bool old; bool stays; };
    const std::vector<entry> entries = {
        // Made here by a process that has ended: removed, whichever file of the folder it was for.
        {temp("a.ini", ZEV_TEMP_WRITE, dead, here, "Xy12Ab"), file, false, false},
        {temp("b.ini", ZEV_TEMP_WRITE, dead, here, "000000"), file, false, false},
        // Its writer may still run: here and alive, however old the entry, or this process.
        {temp("a.ini", ZEV_TEMP_WRITE, live, here, "Xy12Ab"), file, false, true},
        {temp("a.ini", ZEV_TEMP_WRITE, live, here, "Old3ab"), file, true, true},
        {temp("a.ini", ZEV_TEMP_WRITE, own, here, "Xy12Ab"), file, true, true},
        // Made where no process id of it can be asked (another machine, namespace or boot): it
        // goes once untouched for a day.
        {temp("a.ini", ZEV_TEMP_WRITE, dead, elsewhere, "Xy12Ab"), file, false, true},
        {temp("a.ini", ZEV_TEMP_WRITE, dead, elsewhere, "Old1ab"), file, true, false},
        // Not what a write makes: a folder or a link of a temporary file's name.
        {temp("a.ini", ZEV_TEMP_WRITE, dead, here, "Fold4a"), folder_with_file, true, true},
        {temp("a.ini", ZEV_TEMP_WRITE, dead, here, "Link5a"), link, true, true},
        // A person's names, however old: a date, a number or a word where the origin stands,
        // anything after the unique part, another kind's shape.
        {"budget.zev-tmp-2024-20240115-final.xlsx", file, true, true},
        {"budget.zev-tmp-2024-202401151230-final", file, true, true},
        {"a.ini.zev-tmp-" + std::to_string(dead) + "-202401151230-Xy12Ab", file, true, true},
        {"a.ini.zev-tmp-" + std::to_string(dead) + "-deadbeefcafe-Xy12Ab", file, true, true},
        {"a.ini.zev-tmp-" + std::to_string(dead) + "-" + here + "0000-Xy12Ab", file, true, true},
        {"notes.zev-tmp-2024.txt", file, true, true},
        {temp("a.ini", ZEV_TEMP_WRITE, dead, here, "Xy12Ab.txt"), file, true, true},
        {temp("a.ini", ZEV_TEMP_WRITE, dead, here, "Xy12A"), file, true, true},
        {temp("a.ini", ZEV_TEMP_WRITE, dead, here, "Xy_12A"), file, true, true},
        {temp("a.ini", ZEV_TEMP_WRITE, dead, here, "view.jpg"), file, true, true},
        {temp("a.ini", ZEV_TEMP_COPY, dead, here, "Xy12Ab"), file, true, true},
        {"a.ini.zev-tmp-0" + tail.substr(std::strlen(".zev-tmp-")) + "Xy12Ab", file, true, true},
        {tail + "Xy12Ab", file, true, true},
    };
    zev_test_write_file(root / "outside" / "f", "x");
    for (const entry& e : entries) {
        fs::path p = folder / e.name;
        if (e.is == folder_with_file) zev_test_write_file(p / "inner" / "f", "x");
        else if (e.is == link) fs::create_symlink(root / "outside" / "f", p);
        else zev_test_write_file(p, "x");
        if (e.old) make_old(p);
    }
    ASSERT_TRUE(zev_write_file_atomic("C:\\Users\\Ann\\a.ini", std::string_view("new")));
    for (const entry& e : entries) {
        EXPECT_EQ(fs::exists(fs::symlink_status(folder / e.name)), e.stays) << e.name;
        if (e.is == folder_with_file) EXPECT_TRUE(fs::exists(folder / e.name / "inner" / "f")) << e.name;
    }
    EXPECT_TRUE(fs::exists(root / "outside" / "f"));
    std::string back;
    ASSERT_TRUE(zev_read_file("C:\\Users\\Ann\\a.ini", back));
    EXPECT_EQ(back, "new");
}

// A folder is swept once per process, so a write costs the same beside any number of entries;
// a write that fails there has it swept again.
TEST_F(Paths, AFolderIsSweptOnceAndAgainAfterAFailedWrite)
{
    const std::string left = "a.ini" + zev_temp_tail(ZEV_TEMP_WRITE, ended_process(), zev_temp_origin()) + "Xy12Ab";
    fs::path leftover = root.c("Users/Ann") / left;
    ASSERT_TRUE(zev_write_file_atomic("C:\\Users\\Ann\\a.ini", std::string_view("1")));
    zev_test_write_file(leftover, "x");
    ASSERT_TRUE(zev_write_file_atomic("C:\\Users\\Ann\\a.ini", std::string_view("2")));
    EXPECT_TRUE(fs::exists(leftover));
    zev_fault_inject(zev_fault::write);
    EXPECT_FALSE(zev_write_file_atomic("C:\\Users\\Ann\\a.ini", std::string_view("3")));
    ASSERT_TRUE(zev_write_file_atomic("C:\\Users\\Ann\\a.ini", std::string_view("4")));
    EXPECT_FALSE(fs::exists(leftover));
    // A forked child is a process of its own: it sweeps the folder once too.
    zev_test_write_file(leftover, "x");
    pid_t child = fork();
    if (child == 0) _exit(zev_write_file_atomic("C:\\Users\\Ann\\a.ini", std::string_view("5")) && !fs::exists(leftover) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A temporary's name fits the file system however long the target's name is, and is cut
// between characters.
TEST_F(Paths, ATargetWithALongNameIsWrittenThroughAShortEnoughTemporary)
{
    std::string name;
    while (name.size() < 240) name += "\xc3\xa9t\xc3\xa9 ";  // "été "
    name += ".ini";
    ASSERT_LE(name.size(), size_t(NAME_MAX));
    const std::string path = "C:\\Users\\Ann\\" + name;
    ASSERT_TRUE(zev_write_file_atomic(path.c_str(), std::string_view("long")));
    EXPECT_EQ(zev_test_read_file(root.c("Users/Ann") / name), "long");
    for (const zev_temp_kind& kind : {ZEV_TEMP_WRITE, ZEV_TEMP_UNPACKING, ZEV_TEMP_VIEW}) {
        std::string whole = zev_temp_name(path, kind, ZEV_TEMP_ATTEMPTS);
        std::string start = zev_temp_name_start(path, kind);
        std::string last = start.substr(start.rfind('\\') + 1);
        EXPECT_LE(last.size() + ZEV_TEMP_UNIQUE_ROOM, size_t(NAME_MAX)) << kind.name;
        EXPECT_LE(whole.size() - start.size(), ZEV_TEMP_UNIQUE_ROOM) << kind.name;
        EXPECT_EQ(start.substr(0, start.rfind('\\') + 1), "C:\\Users\\Ann\\") << kind.name;
        size_t cut = last.find('~');
        ASSERT_NE(cut, std::string::npos) << last;
        EXPECT_NE(static_cast<unsigned char>(last[cut - 1]), 0xc3) << "cut inside a character";
    }
    // Two long names alike up to the cut give different temporaries.
    std::string other = path;
    other[other.size() - 5] = 'x';
    EXPECT_NE(zev_temp_name_start(path, ZEV_TEMP_WRITE), zev_temp_name_start(other, ZEV_TEMP_WRITE));
}

TEST_F(Paths, PipesAreRefusedInsteadOfWaitedFor)
{
    fs::path fifo = root.c("pipe.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* mode : {"rb", "r", "wb", "ab"}) {
        errno = 0;
        EXPECT_EQ(zev_fopen("C:\\pipe.png", mode), nullptr) << mode;
        EXPECT_EQ(errno, ENXIO) << mode;
    }
    // Regular files only: a device is no file either.
    errno = 0;
    EXPECT_EQ(zev_fopen("/dev/null", "rb"), nullptr);
    EXPECT_EQ(errno, ENXIO);
}

TEST(Fault, SkipsThenFailsTheGivenNumberOfTimes)
{
    zev_fault_clear();
    zev_fault_inject(zev_fault::process, 2, 1);
    EXPECT_FALSE(zev_fault_hit(zev_fault::process));
    EXPECT_TRUE(zev_fault_hit(zev_fault::process));
    EXPECT_TRUE(zev_fault_hit(zev_fault::process));
    EXPECT_FALSE(zev_fault_hit(zev_fault::process));
    EXPECT_FALSE(zev_fault_hit(zev_fault::open));
}

TEST(DebugOutput, SplitsLinesAndKeepsAPartialOne)
{
    zev_debug_output_clear();
    OutputDebugStringA("one\r\ntwo\n");
    OutputDebugStringA("thr");
    OutputDebugStringA("ee");
    EXPECT_EQ(zev_debug_output_lines(), (std::vector<std::string>{"one", "two", "three"}));
    zev_debug_output_clear();
    EXPECT_TRUE(zev_debug_output_lines().empty());
}
