// Path mapping (drives, rooted, relative, UNC, case-insensitive lookup), atomic writes, faults.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/debug.h"
#include "platform/fault.h"
#include "platform/paths.h"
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

TEST_F(Paths, AWriteRemovesOnlyItsOwnTemporariesThatAKilledWriterLeft)
{
    fs::path folder = root.c("Users/Ann");
    std::string dead = std::to_string(ended_process());
    std::string live = std::to_string(getppid());
    std::string own = std::to_string(getpid());
    struct entry { std::string name; bool folder; bool stays; };
    const std::vector<entry> entries = {
        {"a.ini.zev-tmp-" + dead + "-Xy12Ab", false, false},
        {"a.ini.zev-tmp-" + dead, false, false},
        {"a.ini.zev-tmp-" + dead + "-view.jpg", false, false},
        {"a.ini.zev-tmp-" + dead + "-1", true, false},        // a folder, with what it holds
        {"a.ini.zev-tmp-" + live + "-Xy12Ab", false, true},   // its writer still runs
        {"a.ini.zev-tmp-" + own + "-Xy12Ab", false, true},    // this process's own
        {"b.ini.zev-tmp-" + dead + "-Xy12Ab", false, true},   // another target's
        {"a.ini.zev-copy-" + dead + "-Xy12Ab", false, true},  // another kind
        {"a.ini.zev-tmp-" + dead + "x", false, true},          // not a process id
        {"a.ini.zev-tmp-Xy12Ab", false, true},                 // no process id
        {"xa.ini.zev-tmp-" + dead + "-Xy12Ab", false, true},
    };
    for (const entry& e : entries) {
        if (e.folder) {
            fs::create_directories(folder / e.name / "inner");
            zev_test_write_file(folder / e.name / "inner" / "f", "x");
        } else {
            zev_test_write_file(folder / e.name, "x");
        }
    }
    ASSERT_TRUE(zev_write_file_atomic("C:\\Users\\Ann\\a.ini", std::string_view("new")));
    for (const entry& e : entries) EXPECT_EQ(fs::exists(folder / e.name), e.stays) << e.name;
    std::string back;
    ASSERT_TRUE(zev_read_file("C:\\Users\\Ann\\a.ini", back));
    EXPECT_EQ(back, "new");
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
