// Packing and unpacking folders with the archiver of the module's folder: command lines, exit
// status, replacing an archive only when the new one is complete, and what may be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "zev/base/zev_error_report.h"
#include "zev/base/zev_std_folders.h"
#include "test_support.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"
#include "zev/archive/zev_zip_folder.h"
#include "zip/zip_test_support.h"
#include "zev/error_recorder.h"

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
    EXPECT_FALSE(fs::exists(root.c("My Styles/Oak Style.MatlStyle.packing")));
    // The command line as the archiver gets it: hidden, from the application folder.
    auto launches = zev_launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(fs::path(launches[0].program).filename(), "7z");
    EXPECT_EQ(launches[0].arguments,
              (std::vector<std::string>{"a", "-tzip", root.c("My Styles/Oak Style.MatlStyle.packing").string(),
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
