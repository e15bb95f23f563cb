// clear_folder: the name guards, the extension filter and the recursive walk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "zev/base/zev_error_report.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_guards.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"
#include "test_support.h"
#include "zev/zev_test_support.h"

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

// Nothing outside the folder is ever deleted: "." and ".." are resolved before the guards, a
// link inside is removed as a link, and a name that is no Windows name is never joined to the
// folder (on this system "..\x" is one name; joined, it would name a file beside the folder).
// The same for clear_folder and delete_folder, which had no guard.
TEST_F(ClearFolder, NormalisedNamesLinksAndOddNamesKeepBothWalksInside)
{
    struct Refused { const char* name; const char* report; } refused[] = {
        {"C:\\lib\\..", "Name is a drive letter with no path"},
        {"C:\\lib\\sub\\..\\..\\", "Name is a drive letter with no path"},
        {"C:\\", "Name is a drive letter with no path"},
        {"\\lib\\..", "Name must contain a file path name and name cannot be an entire drive."},
    };
    auto setup = [&] {
        zev_test_write_file(root.c("keep.txt"), "x");
        zev_test_write_file(root.c("lib/a.txt"), "x");
        zev_test_write_file(root.c("lib/sub/b.txt"), "x");
        zev_test_write_file(root.root / "outside/o.txt", "x");
        zev_test_write_file(root.c("..\\keep.txt"), "x");  // "..\keep.txt" as one name, inside the drive folder
        std::filesystem::create_directory_symlink(root.root / "outside", root.c("lib/link_to_outside"));
        std::filesystem::create_symlink(root.root / "outside/o.txt", root.c("lib/sub/link_to_file.txt"));
        zev_test_write_file(root.c("lib/..\\..\\outside\\o.txt"), "x");
    };
    for (int use_delete = 0; use_delete < 2; ++use_delete) {
        SCOPED_TRACE(use_delete ? "delete_folder" : "clear_folder");
        setup();
        for (const auto& r : refused) {
            g_reports.clear();
            if (use_delete) {
                EXPECT_EQ(delete_folder(r.name), 0) << r.name;
            } else {
                clear_folder(r.name, true, "");
            }
            ASSERT_EQ(g_reports.size(), 1u) << r.name;
            EXPECT_NE(g_reports[0].find(r.report), std::string::npos) << r.name << ": " << g_reports[0];
            EXPECT_TRUE(fs::exists(root.c("keep.txt"))) << r.name;
            EXPECT_TRUE(fs::exists(root.c("lib/a.txt"))) << r.name;
        }
        g_reports.clear();
        if (use_delete) {
            // The odd name cannot be deleted through a Windows path: the folder stays with it.
            EXPECT_EQ(delete_folder("C:\\lib\\sub\\.."), 0);
            EXPECT_TRUE(fs::exists(root.c("lib/..\\..\\outside\\o.txt")));
            fs::remove(root.c("lib/..\\..\\outside\\o.txt"));
            EXPECT_EQ(delete_folder("C:\\lib\\sub\\.."), 1);
            EXPECT_FALSE(fs::exists(root.c("lib")));
        } else {
            clear_folder("C:\\lib\\sub\\..", true, "");
            EXPECT_FALSE(fs::exists(root.c("lib/a.txt")));
            EXPECT_FALSE(fs::exists(root.c("lib/sub/b.txt")));
            EXPECT_FALSE(fs::is_symlink(root.c("lib/link_to_outside")));
            EXPECT_FALSE(fs::is_symlink(root.c("lib/sub/link_to_file.txt")));
            EXPECT_TRUE(fs::exists(root.c("lib/..\\..\\outside\\o.txt")));
        }
        EXPECT_TRUE(g_reports.empty()) << g_reports[0];
        EXPECT_TRUE(fs::exists(root.c("keep.txt")));
        EXPECT_TRUE(fs::exists(root.c("..\\keep.txt")));
        EXPECT_EQ(zev_test_read_file(root.root / "outside/o.txt"), "x");
        fs::remove_all(root.c("lib"));
    }
    // A folder that is itself a link loses only the link.
    fs::create_directory_symlink(root.root / "outside", root.c("linked"));
    EXPECT_EQ(delete_folder("C:\\linked"), 1);
    EXPECT_FALSE(fs::exists(root.c("linked")));
    EXPECT_TRUE(fs::exists(root.root / "outside/o.txt"));
}
