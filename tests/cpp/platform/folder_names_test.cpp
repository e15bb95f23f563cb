// A folder's names read once: the spellings found as the path mapping finds them, new files made
// as spelled without another reading, the content test, and the fault hooks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/fault.h"
#include "platform/folder_names.h"
#include "platform/paths.h"
#include "test_support.h"

namespace fs = std::filesystem;

TEST(FolderNames, FindsSpellingsAsThePathMappingDoesFromOneReading)
{
    zev_temp_folder root("folder_names");
    const fs::path folder = root / "pictures";
    for (const char* name : {"Oak.png", "OAK.png", "pine.png"}) zev_test_write_file(folder / name, name);
    zev_folder_names names(folder.string());
    struct {
        const char* asked;
        bool found;
        const char* spelling;
    } cases[] = {
        {"pine.png", true, "pine.png"},  // as spelled, without a reading
        {"oak.png", true, "OAK.png"},    // the first in byte order, as zev_os_path picks
        {"Oak.png", true, "Oak.png"},    // as spelled wins over an earlier spelling
        {"PINE.PNG", true, "pine.png"},
        {"teak.png", false, ""},
    };
    for (const auto& k : cases) {
        std::string spelling;
        EXPECT_EQ(names.find(k.asked, spelling), k.found) << k.asked;
        if (k.found) {
            EXPECT_EQ(spelling, k.spelling) << k.asked;
            EXPECT_EQ(zev_os_path((folder / k.asked).string()), (folder / k.spelling).string()) << k.asked;
        }
    }

    // A name made here is found in any spelling from what was read, and made exactly as spelled.
    ASSERT_TRUE(names.create("Teak.png", "teak", 4));
    std::string spelling;
    ASSERT_TRUE(names.find("TEAK.PNG", spelling));
    EXPECT_EQ(spelling, "Teak.png");
    EXPECT_EQ(zev_test_read_file(folder / "Teak.png"), "teak");
    // A name another process makes after the reading is found as spelled only.
    zev_test_write_file(folder / "Elm.png", "elm");
    EXPECT_TRUE(names.find("Elm.png", spelling));
    EXPECT_FALSE(names.find("elm.png", spelling));

    // Never over an existing file; names that would leave the folder are refused.
    zev_test_write_file(folder / "sub" / "x.png", "x");
    for (const char* taken : {"Oak.png", "pine.png", "", ".", "..", "sub/x.png", "sub/y.png"}) {
        EXPECT_FALSE(names.create(taken, "x", 1)) << taken;
    }
    EXPECT_FALSE(names.find("sub/x.png", spelling));
    EXPECT_FALSE(names.holds("sub/x.png", "x", 1));
    EXPECT_FALSE(names.find("..", spelling));
    EXPECT_EQ(zev_test_read_file(folder / "Oak.png"), "Oak.png");
    EXPECT_FALSE(fs::exists(folder / "sub" / "y.png"));

    // The content test: the same bytes only, a file of another length or content, a missing file
    // or a folder under the name hold nothing.
    fs::create_directory(folder / "dir.png");
    EXPECT_TRUE(names.holds("pine.png", "pine.png", 8));
    EXPECT_FALSE(names.holds("pine.png", "pine.pn", 7));
    EXPECT_FALSE(names.holds("pine.png", "pine.pnG", 8));
    EXPECT_FALSE(names.holds("pine.png", "pine.png!", 9));
    EXPECT_FALSE(names.holds("ash.png", "", 0));
    EXPECT_FALSE(names.holds("dir.png", "", 0));
}

TEST(FolderNames, AFailedMakingLeavesNothing)
{
    zev_temp_folder root("folder_names_faults");
    const fs::path folder = root / "pictures";
    fs::create_directories(folder);
    zev_folder_names names(folder.string());
    zev_fault_clear();
    zev_fault_inject(zev_fault::open);
    EXPECT_FALSE(names.create("a.png", "a", 1));
    zev_fault_inject(zev_fault::write);
    EXPECT_FALSE(names.create("b.png", "b", 1));
    zev_fault_clear();
    EXPECT_TRUE(fs::is_empty(folder));
    // A folder that cannot be written to refuses the new file (root writes anywhere).
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(names.create("c.png", "c", 1));
        fs::permissions(folder, fs::perms::owner_all);
    }
    EXPECT_TRUE(names.create("d.png", "", 0));
    EXPECT_TRUE(names.holds("d.png", "", 0));
}
