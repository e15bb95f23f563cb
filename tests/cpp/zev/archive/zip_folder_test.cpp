// Packing and unpacking folders with the archiver of the module's folder: command lines, exit
// status, replacing an archive only when the new one is complete, and what may be written.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/stale_temps.h"
#include "zev/base/zev_error_report.h"
#include "zev/base/zev_std_folders.h"
#include "test_support.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"
#include "zev/archive/zev_zip_folder.h"
#include "zip/zip_test_support.h"
#include "zev/zev_test_support.h"

using namespace zip_test;

namespace {

std::vector<std::string>& g_reports = zev_test_error_messages();
class ZipFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_tracing_on = true;
        zev_test_record_errors();
        zev_fault_clear();
        zev_launches_clear();
        setenv("ZEV_CHILD_TIMEOUT_MS", "60000", 1);  // an archiver that hangs cannot hold the test
        // A small tree with blanks in its names, a sub-folder and a hidden file.
        zev_test_write_file(root.c("My Styles/Oak Style/Oak Board.skm"), sample_noise(3000));
        zev_test_write_file(root.c("My Styles/Oak Style/zev_model_style_image.jpg"), sample_noise(2000, 3));
        zev_test_write_file(root.c("My Styles/Oak Style/ref/texture one.png"), sample_noise(1000, 5));
        zev_test_write_file(root.c("My Styles/Oak Style/.hidden"), "dot");
    }
    void TearDown() override
    {
        g_zev_ui_hooks = zev_ui_hooks();
        zev_fault_clear();
    }
    bool reported(const std::string& part) const
    {
        for (const std::string& r : g_reports)
            if (r.find(part) != std::string::npos) return true;
        return false;
    }
    std::string members(const char* zip) const { return run("unzip -Z1 " + quote(root.c(zip)) + " | sort"); }

    zev_temp_root root{"zip_folder"};
};

}  // namespace

TEST_F(ZipFolder, PacksRelativeToTheFolderAndUnpacksTheSameTree)
{
    ASSERT_TRUE(create_zip_file_from_folder("C:\\My Styles\\Oak Style", "C:\\My Styles\\Oak Style.MatlStyle"));
    EXPECT_EQ(members("My Styles/Oak Style.MatlStyle"),
              ".hidden\nOak Board.skm\nref/\nref/texture one.png\nzev_model_style_image.jpg\n");
    const std::string packing = zev_temp_name("My Styles/Oak Style.MatlStyle", ZEV_TEMP_PACKING);
    EXPECT_FALSE(fs::exists(root.c(packing)));
    // The command line as the archiver gets it: hidden, from the application folder.
    auto launches = zev_launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(fs::path(launches[0].program).filename(), "7z");
    EXPECT_EQ(launches[0].arguments,
              (std::vector<std::string>{"a", "-tzip", root.c(packing).string(),
                                        root.c("My Styles/Oak Style/*").string()}));

    zev_test_write_file(root.c("Unpacked/stale.txt"), "old");
    zev_test_write_file(root.c("Unpacked/ref/stale.png"), "old");
    ASSERT_TRUE(create_folder_from_zip_file("C:\\My Styles\\Oak Style.MatlStyle", "C:\\Unpacked"));
    EXPECT_FALSE(fs::exists(root.c("Unpacked/stale.txt")));
    EXPECT_FALSE(fs::exists(root.c("Unpacked/ref/stale.png")));
    for (const char* f : {"Oak Board.skm", "zev_model_style_image.jpg", "ref/texture one.png", ".hidden"})
        EXPECT_EQ(zev_test_read_file(root.c(std::string("Unpacked/") + f)),
                  zev_test_read_file(root.c(std::string("My Styles/Oak Style/") + f)))
            << f;
    // Into a folder that does not exist yet.
    ASSERT_TRUE(create_folder_from_zip_file("C:\\My Styles\\Oak Style.MatlStyle", "C:\\New\\Deep Folder"));
    EXPECT_TRUE(fs::exists(root.c("New/Deep Folder/ref/texture one.png")));
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
}

TEST_F(ZipFolder, PackingReplacesAnOldArchiveOnlyWhenTheNewOneIsDone)
{
    zev_test_write_file(root.c("old/old member.txt"), "old");
    ASSERT_TRUE(create_zip_file_from_folder("C:\\old", "C:\\style.zip"));
    std::string old_bytes = zev_test_read_file(root.c("style.zip"));
    // The archiver cannot be started: the old archive stays as it was.
    zev_fault_inject(zev_fault::process);
    EXPECT_FALSE(create_zip_file_from_folder("C:\\My Styles\\Oak Style", "C:\\style.zip"));
    EXPECT_TRUE(reported("7Zip failure. Process could not be started."));
    EXPECT_EQ(zev_test_read_file(root.c("style.zip")), old_bytes);
    // Packed again, it holds only the new folder's files, not the old ones as well.
    ASSERT_TRUE(create_zip_file_from_folder("C:\\My Styles\\Oak Style", "C:\\style.zip"));
    EXPECT_EQ(members("style.zip").find("old member.txt"), std::string::npos);
    EXPECT_NE(members("style.zip").find("Oak Board.skm"), std::string::npos);
}

TEST_F(ZipFolder, WhatAKilledPackOrUnpackLeftGoesWithTheNextBesideItButNothingElse)
{
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const std::string here = zev_temp_origin();
    auto gone = [&](const zev_temp_kind& kind) { return zev_temp_tail(kind, child, here); };
    auto live = [&](const zev_temp_kind& kind) { return zev_temp_tail(kind, getppid(), here); };
    const std::vector<std::string> stale = {"style.zip" + gone(ZEV_TEMP_PACKING) + "1",
                                            "other.zip" + gone(ZEV_TEMP_PACKING) + "1",
                                            "Target" + gone(ZEV_TEMP_UNPACKING) + "1/a.skm",
                                            "Target" + gone(ZEV_TEMP_REPLACED) + "2/b.skm"};
    const std::vector<std::string> kept = {
        "style.zip" + live(ZEV_TEMP_PACKING) + "1", "Target" + live(ZEV_TEMP_UNPACKING) + "1/a.skm", "Target/old.skm",
        // A user's folder named like a packing file, and a name that does not say where it was made.
        "style.zip" + gone(ZEV_TEMP_PACKING) + "4/mine.txt", "style.zip.packing-" + std::to_string(child) + "-1"};
    for (const std::string& f : stale) zev_test_write_file(root.c(f), "left");
    for (const std::string& f : kept) zev_test_write_file(root.c(f), "kept");
    ASSERT_TRUE(create_zip_file_from_folder("C:\\My Styles\\Oak Style", "C:\\style.zip"));
    ASSERT_TRUE(create_folder_from_zip_file("C:\\style.zip", "C:\\Target"));
    for (const std::string& f : stale) EXPECT_FALSE(std::filesystem::exists(root.c(f.substr(0, f.find('/'))))) << f;
    for (const std::string& f : kept) {
        bool replaced = f == "Target/old.skm";  // the unpack's own job
        EXPECT_EQ(std::filesystem::exists(root.c(f)), !replaced) << f;
    }
}

TEST_F(ZipFolder, ArchiverFailuresAreReportedAsFailures)
{
    zev_test_write_file(root.c("damaged.zip"), "PK but not an archive");
    zev_test_write_file(root.c("Target/keep.txt"), "x");
    EXPECT_FALSE(create_folder_from_zip_file("C:\\damaged.zip", "C:\\Target"));
    EXPECT_TRUE(reported("7Zip failure. The archiver ended with status 2."));
    // Missing inputs: reported by the existence test, nothing started.
    g_reports.clear();
    zev_launches_clear();
    EXPECT_FALSE(create_folder_from_zip_file("C:\\none.zip", "C:\\Target"));
    EXPECT_TRUE(reported("'ZIP FILE' does not exist: C:\\none.zip"));
    EXPECT_FALSE(create_zip_file_from_folder("C:\\no folder", "C:\\x.zip"));
    EXPECT_TRUE(reported("'ZIP Folder' does not exist: C:\\no folder"));
    EXPECT_TRUE(zev_launches().empty());
    // A command line the archiver would get cut short is refused before it starts.
    std::string deep = "C:\\" + std::string(4100, 'd');
    EXPECT_FALSE(create_zip_file_from_folder("C:\\My Styles\\Oak Style", (deep + ".zip").c_str()));
    EXPECT_TRUE(reported("is too long"));
    EXPECT_TRUE(zev_launches().empty());
}

// A name the system's path limit refuses is reported as too long, not as missing, whether the
// file is there or not; a short missing name is still missing.
TEST_F(ZipFolder, ANameTooLongIsReportedAsTooLongNotAsMissing)
{
    // A folder deep enough that an archive in it has a full name of more than 260 characters.
    std::string deep = "C:\\", rel;
    for (int i = 0; i < 5; ++i) {
        deep += std::string(50, char('a' + i)) + "\\";
        rel += std::string(50, char('a' + i)) + "/";
    }
    zev_test_write_file(root.c(rel + "Walnut.zip"), "PK");
    fs::create_directories(root.c(rel + "Walnut"));
    ASSERT_GT(deep.size() + 10, 260u);
    struct Case {
        bool unpack;
        std::string path;
        std::string report;
    } cases[] = {
        {true, deep + "Walnut.zip", "'ZIP FILE' has a name too long to use: " + deep + "Walnut.zip"},
        {true, deep + "none.zip", "'ZIP FILE' has a name too long to use: " + deep + "none.zip"},
        {false, deep + "Walnut", "'ZIP Folder' has a name too long to use: " + deep + "Walnut"},
        {true, "C:\\none.zip", "'ZIP FILE' does not exist: C:\\none.zip"},
    };
    for (const Case& c : cases) {
        g_reports.clear();
        EXPECT_FALSE(c.unpack ? create_folder_from_zip_file(c.path.c_str(), "C:\\Target")
                              : create_zip_file_from_folder(c.path.c_str(), "C:\\x.zip"));
        ASSERT_EQ(g_reports.size(), 1u) << c.path;
        EXPECT_NE(g_reports[0].find(c.report), std::string::npos) << g_reports[0];
    }
    EXPECT_TRUE(zev_launches().empty());
}

TEST_F(ZipFolder, MissingArchiverIsReported)
{
    CString archiver = get_7Zip();
    std::string os = zev_os_path(archiver.GetString());
    ASSERT_TRUE(fs::exists(os));
    struct Hide {
        std::string path;
        ~Hide() { fs::rename(path + ".hidden", path); }
    } hide{os};
    fs::rename(os, os + ".hidden");
    g_reports.clear();
    EXPECT_FALSE(create_zip_file_from_folder("C:\\My Styles\\Oak Style", "C:\\x.zip"));
    EXPECT_TRUE(reported("Cannot locate 7z.exe: "));
    EXPECT_TRUE(reported(". Please reinstall: "));
}

TEST_F(ZipFolder, UnpackingWritesNothingOutsideTheTarget)
{
    fs::copy_file(data_file("traversal.zip"), root.c("traversal.zip"));
    ASSERT_TRUE(create_folder_from_zip_file("C:\\traversal.zip", "C:\\box\\inside"));
    size_t outside = 0, inside = 0;
    for (const auto& e : fs::recursive_directory_iterator(root.root)) {
        if (!e.is_regular_file()) continue;
        std::string p = e.path().string();
        if (p.find("/box/inside/") != std::string::npos) ++inside;
        else if (p.find("traversal.zip") == std::string::npos && p.find("My Styles") == std::string::npos) ++outside;
    }
    EXPECT_EQ(inside, 5u);
    EXPECT_EQ(outside, 0u);
}

namespace {

// The folders the module may leave beside a target: none, once a call has ended.
size_t siblings_left(const fs::path& folder)
{
    size_t n = 0;
    std::string prefix = folder.filename().string() + ".";
    for (const auto& e : fs::directory_iterator(folder.parent_path()))
        if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}

// Entries whose names hold a backslash: what an unmapped Windows path makes on this system.
size_t backslash_names(const fs::path& folder)
{
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find('\\') != std::string::npos) ++n;
    return n;
}

// "C:\x" and the like in the "\"-rooted form of this system: "\tmp\...\x".
std::string rooted(const fs::path& p)
{
    std::string s = p.string();
    for (char& ch : s)
        if (ch == '/') ch = '\\';
    return s;
}

}  // namespace

// A target the guards refuse stops the call before anything is deleted or unpacked; "." and ".."
// are resolved first; a link inside the target goes as a link; the archive is never part of what
// the call replaces.
TEST_F(ZipFolder, UnpackingNeverDeletesOutsideTheTarget)
{
    ASSERT_TRUE(create_zip_file_from_folder("C:\\My Styles\\Oak Style", "C:\\box\\style.zip"));
    zev_test_write_file(root.c("box/keep.txt"), "keep");
    zev_test_write_file(root.c("top.txt"), "top");
    zev_test_write_file(root.root / "outside/o.txt", "outside");
    struct Case { const char* target; const char* report; } refused[] = {
        {"C:\\box\\..", "Name is a drive letter with no path"},
        {"C:\\box\\sub\\..\\..\\.", "Name is a drive letter with no path"},
        {"C:\\box\\sub\\..", "the archive lies in the folder whose contents it would replace"},
        {"C:\\box\\.\\", "the archive lies in the folder whose contents it would replace"},
    };
    for (const Case& c : refused) {
        g_reports.clear();
        zev_launches_clear();
        EXPECT_FALSE(create_folder_from_zip_file("C:\\box\\style.zip", c.target)) << c.target;
        EXPECT_TRUE(reported(c.report)) << c.target;
        EXPECT_TRUE(zev_launches().empty()) << c.target;
        EXPECT_EQ(zev_test_read_file(root.c("box/keep.txt")), "keep") << c.target;
        EXPECT_EQ(zev_test_read_file(root.c("top.txt")), "top") << c.target;
        EXPECT_TRUE(fs::exists(root.c("box/style.zip"))) << c.target;
    }

    zev_test_write_file(root.c("Target/old.txt"), "old");
    fs::create_directory_symlink(root.root / "outside", root.c("Target/to_outside"));
    fs::create_directories(root.c("Target/sub"));
    fs::create_symlink(root.root / "outside/o.txt", root.c("Target/sub/o_link.txt"));
    g_reports.clear();
    ASSERT_TRUE(create_folder_from_zip_file("C:\\box\\style.zip", "C:\\Target\\sub\\..\\"));
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
    EXPECT_FALSE(fs::exists(root.c("Target/old.txt")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root.c("Target/to_outside"))));
    EXPECT_FALSE(fs::exists(root.c("Target/sub")));
    EXPECT_TRUE(fs::exists(root.c("Target/Oak Board.skm")));
    EXPECT_EQ(zev_test_read_file(root.root / "outside/o.txt"), "outside");
    EXPECT_EQ(siblings_left(root.c("Target")), 0u);
}

// The archiver unpacks beside the target; only when it succeeded are the target's contents
// replaced, so a failed unpack (a damaged archive, an archiver that cannot start or that fails
// half way) leaves the old files as they were.
TEST_F(ZipFolder, FailedUnpackLosesNothing)
{
    zev_test_write_file(root.c("damaged.zip"), "PK but not an archive");
    ASSERT_TRUE(create_zip_file_from_folder("C:\\My Styles\\Oak Style", "C:\\good.zip"));
    std::string good = zev_test_read_file(root.c("good.zip"));
    zev_test_write_file(root.c("truncated.zip"), good.substr(0, good.size() / 2) + std::string(good.size() / 4, '\0') +
                                            good.substr(good.size() / 2 + good.size() / 4));
    for (const char* zip : {"C:\\damaged.zip", "C:\\truncated.zip", "C:\\good.zip"}) {
        SCOPED_TRACE(zip);
        zev_test_write_file(root.c("Target/keep.txt"), "mine");
        zev_test_write_file(root.c("Target/sub/deep.txt"), "deep");
        g_reports.clear();
        if (std::string(zip) == "C:\\good.zip") zev_fault_inject(zev_fault::process);
        EXPECT_FALSE(create_folder_from_zip_file(zip, "C:\\Target"));
        EXPECT_TRUE(reported("7Zip failure."));
        EXPECT_EQ(zev_test_read_file(root.c("Target/keep.txt")), "mine");
        EXPECT_EQ(zev_test_read_file(root.c("Target/sub/deep.txt")), "deep");
        EXPECT_FALSE(fs::exists(root.c("Target/Oak Board.skm")));
        EXPECT_EQ(siblings_left(root.c("Target")), 0u);
        zev_fault_clear();
    }
}

// Every form of a folder reaches the archiver as the same place: a drive path, a trailing
// backslash, a quote in the name, a "\"-rooted and a "/"-rooted path of this system and a
// relative one; packing from each holds the folder's files, unpacking into each writes there
// and never into a folder named with backslashes beside the archiver.
TEST_F(ZipFolder, AnyFormOfAFolderPathPacksAndUnpacksThere)
{
    ASSERT_TRUE(create_zip_file_from_folder("C:\\My Styles\\Oak Style", "C:\\style.zip"));
    std::string cwd = fs::current_path().string();
    fs::current_path(root.c());
    struct Form { std::string folder; fs::path os; } forms[] = {
        {"C:\\Drive Form", root.c("Drive Form")},
        {"C:\\Trailing\\", root.c("Trailing")},
        {"C:\\Quote \"q\" dir", root.c("Quote \"q\" dir")},
        {rooted(root.c("Rooted Form")), root.c("Rooted Form")},
        {root.c("Linux Form").string(), root.c("Linux Form")},
        {"rel\\Relative Form", root.c("rel/Relative Form")},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.folder);
        g_reports.clear();
        ASSERT_TRUE(create_folder_from_zip_file("C:\\style.zip", f.folder.c_str()));
        EXPECT_EQ(zev_test_read_file(f.os / "ref/texture one.png"), zev_test_read_file(root.c("My Styles/Oak Style/ref/texture one.png")));
        fs::remove(root.c("again.zip"));
        ASSERT_TRUE(create_zip_file_from_folder(f.folder.c_str(), "C:\\again.zip"));
        EXPECT_EQ(members("again.zip"), ".hidden\nOak Board.skm\nref/\nref/texture one.png\nzev_model_style_image.jpg\n");
        EXPECT_TRUE(g_reports.empty()) << g_reports[0];
    }
    fs::current_path(cwd);
    std::string archiver_folder = zev_os_path(get_application_folder().GetString());
    EXPECT_EQ(backslash_names(archiver_folder), 0u);
    EXPECT_EQ(backslash_names(root.c()), 0u);
}

// An archive that holds nothing although the folder held files is a failure, not a success;
// the old archive stays.
TEST_F(ZipFolder, EmptyArchiveFromAFolderWithFilesIsAFailure)
{
    ASSERT_TRUE(create_zip_file_from_folder("C:\\My Styles\\Oak Style", "C:\\style.zip"));
    std::string old_bytes = zev_test_read_file(root.c("style.zip"));
    // An archiver that writes an empty archive and says it succeeded.
    fs::path bin = root.root / "bin";
    zev_test_write_file(bin / "7z", "#!/bin/sh\n[ \"$1\" = a ] && printf 'PK\\005\\006\\000\\000\\000\\000\\000\\000\\000\\000"
                           "\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000' > \"$3\"\nexit 0\n");
    fs::permissions(bin / "7z", fs::perms::owner_all);
    std::string path = getenv("PATH");
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    bool packed = create_zip_file_from_folder("C:\\My Styles\\Oak Style", "C:\\style.zip");
    // An empty folder packs into an empty archive, which is no failure.
    fs::create_directories(root.c("Empty"));
    bool empty_packed = create_zip_file_from_folder("C:\\Empty", "C:\\empty.zip");
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(packed);
    EXPECT_TRUE(reported("7Zip failure. The archive holds nothing although the folder"));
    EXPECT_EQ(zev_test_read_file(root.c("style.zip")), old_bytes);
    EXPECT_TRUE(empty_packed);
    EXPECT_EQ(fs::file_size(root.c("empty.zip")), 22u);
}

// The unpacked files take the target's place whole when the target is a real folder: it keeps
// its permissions. A target that is a link to a folder stays a link, and the folder it leads to
// receives the files.
TEST_F(ZipFolder, UnpackedFolderKeepsTheTargetsPermissionsAndLinks)
{
    ASSERT_TRUE(create_zip_file_from_folder("C:\\My Styles\\Oak Style", "C:\\style.zip"));
    zev_test_write_file(root.c("Private/old.txt"), "old");
    fs::permissions(root.c("Private"), fs::perms::owner_all);
    ASSERT_TRUE(create_folder_from_zip_file("C:\\style.zip", "C:\\Private"));
    EXPECT_EQ(fs::status(root.c("Private")).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(root.c("Private/old.txt")));
    EXPECT_TRUE(fs::exists(root.c("Private/ref/texture one.png")));
    // An empty target (taken in one rename) keeps its permissions too.
    fs::create_directories(root.c("Empty"));
    fs::permissions(root.c("Empty"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_TRUE(create_folder_from_zip_file("C:\\style.zip", "C:\\Empty"));
    EXPECT_EQ(fs::status(root.c("Empty")).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(fs::exists(root.c("Empty/ref/texture one.png")));

    zev_test_write_file(root.c("Real/old.txt"), "old");
    fs::create_directory_symlink(root.c("Real"), root.c("Linked"));
    ASSERT_TRUE(create_folder_from_zip_file("C:\\style.zip", "C:\\Linked"));
    EXPECT_TRUE(fs::is_symlink(root.c("Linked")));
    EXPECT_FALSE(fs::exists(root.c("Real/old.txt")));
    EXPECT_TRUE(fs::exists(root.c("Real/Oak Board.skm")));
    EXPECT_EQ(siblings_left(root.c("Private")) + siblings_left(root.c("Empty")) + siblings_left(root.c("Linked")), 0u);
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
}
