// Emptying a folder by setting its contents aside and deleting them in the background.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/folder_removal.h"
#include "platform/stale_temps.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// The entries beside the folder whose names start with the folder's name and ".emptied-".
int set_aside_count(const fs::path& folder)
{
    int n = 0;
    std::string start = folder.filename().string() + ".emptied-";
    for (const auto& e : fs::directory_iterator(folder.parent_path()))
        n += e.path().filename().string().rfind(start, 0) == 0;
    return n;
}

}  // namespace

TEST(FolderRemoval, EmptiesAtOnceDeletesTheOldContentsAndFollowsNoLink)
{
    zev_temp_folder root("folder_removal");
    fs::path folder = root / "work", outside = root / "outside";
    zev_test_write_file(folder / "a.skm", "a");
    zev_test_write_file(folder / "sub" / "deep" / "b.png", "b");
    zev_test_write_file(outside / "keep.txt", "kept");
    fs::create_directory_symlink(outside, folder / "link");
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // What a killed process set aside goes too; a live process's stays.
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    auto aside = [](pid_t pid) { return "work" + zev_temp_tail(ZEV_TEMP_EMPTIED, pid, zev_temp_origin()) + "1"; };
    zev_test_write_file(root / aside(child) / "old", "x");
    zev_test_write_file(root / aside(getppid()) / "other", "x");
    {
        zev_background_removals_scope removals;
        ASSERT_TRUE(zev_empty_folder_in_background(folder.string() + "/"));
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(fs::is_empty(folder));
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }
    // Once the scope has waited, only the live process's folder is left beside it.
    EXPECT_EQ(set_aside_count(folder), 1);
    EXPECT_TRUE(fs::exists(root / aside(getppid()) / "other"));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST(FolderRemoval, RefusesWhatIsNoRealFolderAndChangesNothing)
{
    zev_temp_folder root("folder_removal_refused");
    zev_test_write_file(root / "target" / "f", "x");
    fs::create_directory_symlink(root / "target", root / "linked");
    zev_test_write_file(root / "file", "x");
    for (const char* name : {"linked", "file", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(zev_empty_folder_in_background((root / name).string()));
    }
    zev_wait_for_background_removals();
    EXPECT_TRUE(fs::is_symlink(root / "linked"));
    EXPECT_TRUE(fs::exists(root / "target" / "f"));
    EXPECT_TRUE(fs::exists(root / "file"));
    EXPECT_EQ(set_aside_count(root / "linked") + set_aside_count(root / "file"), 0);
}
