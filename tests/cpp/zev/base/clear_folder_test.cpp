// clear_folder: the name guards, the extension filter and the recursive walk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "zev/base/zev_error_report.h"
#include "zev/base/zev_std_guards.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"
#include "test_support.h"
#include "zev/error_recorder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& g_reports = zev_test_error_messages();

class ClearFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_tracing_on = true;
        zev_test_record_errors();
    }
    void TearDown() override { g_zev_ui_hooks = zev_ui_hooks(); }
    zev_temp_root root{"clear_folder"};
};

}  // namespace

TEST_F(ClearFolder, NamesThatAreNotAFolderPathAreRefused)
{
    zev_test_write_file(root.c("keep.txt"), "x");
    struct Case { const char* name; const char* report; } cases[] = {
        {"", "Folder to remove not set properly - name is blank"},
        {"folder", "Name must contain a backslash"},
        {"C:", "Name must contain a backslash"},
        {"C:\\", "Name is a drive letter with no path"},
        {"c:/", "Name is a drive letter with no path"},
        {"\\\\server", "Network path must have drive name and a folder"},
        {"\\\\server\\", "Network path must have drive name and a folder"},
        {"\\\\server\\share", "Network path must have drive name and a folder"},
        {"\\\\server\\share\\", "Network path must have drive name and a folder"},
        {"rel\\folder", "Name must contain a file path name and name cannot be an entire drive."},
        {"\\", "Name must contain a file path name and name cannot be an entire drive."},
    };
    for (const auto& c : cases) {
        g_reports.clear();
        clear_folder(c.name, true, "");
        ASSERT_EQ(g_reports.size(), 1u) << c.name;
        EXPECT_NE(g_reports[0].find(c.report), std::string::npos) << c.name << ": " << g_reports[0];
    }
    EXPECT_TRUE(fs::exists(root.c("keep.txt")));
    // Accepted: a drive path, a network path with a folder, and a rooted path of this system.
    for (const char* name : {"C:\\none", "\\\\server\\share\\folder", "\\no\\such\\folder"}) {
        g_reports.clear();
        clear_folder(name, true, "");
        EXPECT_TRUE(g_reports.empty()) << name;
    }
}

TEST_F(ClearFolder, DeletesFilesByExtensionAndKeepsFolders)
{
    zev_test_write_file(root.c("lib/a.SKM"), "x");
    zev_test_write_file(root.c("lib/b.jpg"), "x");
    zev_test_write_file(root.c("lib/sub/c.skm"), "x");
    zev_test_write_file(root.c("lib/sub/d.png"), "x");
    clear_folder("C:\\lib", false, ".skm");
    EXPECT_FALSE(fs::exists(root.c("lib/a.SKM")));
    EXPECT_TRUE(fs::exists(root.c("lib/b.jpg")));
    EXPECT_TRUE(fs::exists(root.c("lib/sub/c.skm")));  // not recursive
    clear_folder("C:/lib/", true, "");
    EXPECT_FALSE(fs::exists(root.c("lib/b.jpg")));
    EXPECT_FALSE(fs::exists(root.c("lib/sub/c.skm")));
    EXPECT_FALSE(fs::exists(root.c("lib/sub/d.png")));
    EXPECT_TRUE(fs::is_directory(root.c("lib/sub")));
    EXPECT_TRUE(g_reports.empty());
}
