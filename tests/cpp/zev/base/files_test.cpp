// Files and folders helpers, well-known folders and system texts, over a temporary drive C.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "platform/debug.h"
#include "platform/files.h"
#include "platform/wintime.h"
#include "zev/app/skp_dll_app.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_trace.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the file tests: each test gets a temporary root that stands in for drive C, tracing
// switched on with default settings, and an empty capture of debug output.
class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_tracing_on = true;
        // The trace settings are reset before each test, so a setting changed by one test, such as
        // show_traces_in_release, does not reach the next.
        g_trace_settings = cl_trace_settings();
        // Clearing the capture here means zev_debug_output_lines() holds only what the test body
        // prints.
        zev_debug_output_clear();
    }
    // env.c(...) maps a relative path into the temporary root, and the "C:\\..." paths under test
    // reach the same files.
    zev_temp_root env{"files"};
};

}  // namespace

TEST(PathText, FixSlashesExtensionsAndValidNames)
{
    struct Slash {
        const char* in;
        const char* out;
    } slashes[] = {
        {"\\\\server\\share\\x", "\\\\server\\share\\x"}, {"//server/share", "\\\\server\\share"},
        {"C:\\a\\\\b", "C:\\a\\b"},                        {"C:\\a\\\\\\b", "C:\\a\\\\b"},
        {"C:\\a\\\\\\\\b", "C:\\a\\\\b"},                  {"C:/a//b/", "C:\\a\\b\\"},
        {"\\", "\\"},                                      {"", ""},
    };
    // In these cases forward slashes become backslashes and a leading double separator stays as a
    // share prefix. Later runs shrink: two separators give one, three give two, four give two. A
    // trailing separator is kept.
    for (const Slash& c : slashes) {
        CString p = c.in;
        fix_path_slashes(p);
        EXPECT_EQ(p, c.out) << c.in;
    }
    struct Ext {
        const char* in;
        const char* ext;
    } exts[] = {{"C:\\dir.d\\name", ""}, {"a\\b.tar.gz", "gz"}, {"C:name.txt", "txt"}, {"x/y.z/w.TXT", "TXT"},
                {"noext", ""},           {"dot.", ""}};
    // The extension is taken only from the final name, after its last dot. A dot in a folder name
    // gives nothing, a trailing dot gives an empty text, and the case is kept.
    for (const Ext& c : exts) EXPECT_EQ(get_file_extension(c.in), c.ext) << c.in;
    // In this case slashes, the pipe and angle brackets become dashes, the colon becomes an at
    // sign and double quotes become single quotes. The asterisk and question mark are dropped.
    EXPECT_EQ(make_valid_file_name("a/b\\c|d<e>f:g\"h\"*?i"), "a-b-c-d-e-f@g'h'i");
    EXPECT_EQ(get_file_name("C:\\nowhere\\file.txt"), "file.txt");
    EXPECT_EQ(get_file_name("C:file.txt"), "file.txt");
    // A colon with no drive letter before it is not taken as a drive, so the name keeps it.
    EXPECT_EQ(get_file_name(":file.txt"), ":file.txt");
}

TEST_F(Files, ExistenceWithTrailingSeparators)
{
    fs::create_directories(env.c("Folder"));
    zev_test_write_file(env.c("Folder/file.txt"), "x");
    struct Case {
        const char* path;
        bool exists;
        bool folder;
    } cases[] = {
        {"C:\\Folder", true, true},          {"C:\\Folder\\", true, true},        {"C:/Folder/", true, true},
        {"C:\\Folder\\\\", false, false},    {"c:\\folder\\FILE.TXT", true, false}, {"C:\\Folder\\nope", false, false},
    };
    // Each path is checked both ways. does_file_exist is also true for a folder. One trailing
    // separator of either kind still finds the folder but two do not, and the file lookup ignores
    // case.
    for (const Case& c : cases) {
        // With 1 as the last argument a missing path prints nothing, as the empty capture below
        // shows; with 0 it prints an error naming the label.
        EXPECT_EQ(does_file_exist(c.path, "x", 1), c.exists) << c.path;
        EXPECT_EQ(does_folder_exist(c.path), c.folder) << c.path;
    }
    EXPECT_TRUE(zev_debug_output_lines().empty());
    EXPECT_FALSE(does_file_exist("C:\\Folder\\nope", "Thing", 0));
    ASSERT_EQ(zev_debug_output_lines().size(), 1u);
    EXPECT_NE(zev_debug_output_lines()[0].find("*** ERROR: 'Thing' does not exist: C:\\Folder\\nope"), std::string::npos);
    // An existing file gives a path that contains its name; a missing one gives an empty text.
    EXPECT_NE(get_full_file_name("C:\\Folder\\file.txt").Find("file.txt"), -1);
    EXPECT_EQ(get_full_file_name("C:\\Folder\\nope"), "");
}

TEST_F(Files, MakeSureDirectoryExistsTopDownAndOnAMissingDrive)
{
    // This lets the "Directory created" traces reach the capture, so the order in which levels are
    // made can be checked.
    g_trace_settings.show_traces_in_release = true;
    // The forward slashes and the trailing one are accepted, and 1 reports success.
    EXPECT_EQ(zev_make_sure_directory_exists("C:/one/two/three/"), 1);
    EXPECT_TRUE(fs::is_directory(env.c("one/two/three")));
    auto lines = zev_debug_output_lines();
    std::vector<std::string> created;
    for (const auto& l : lines)
        if (l.find("Directory created: ") != std::string::npos) created.push_back(l.substr(l.find("created: ") + 9));
    // The levels are created from the top down, and each is reported with backslashes.
    EXPECT_EQ(created, (std::vector<std::string>{"C:\\one", "C:\\one\\two", "C:\\one\\two\\three"}));

    // A drive whose folder cannot exist: every level fails.
    zev_test_write_file(env.root / "plainfile", "x");
    // Drive Q is mapped onto a path beneath a plain file, so no folder can ever be made on it.
    setenv("ZEV_DRIVE_Q", (env.root / "plainfile" / "q").c_str(), 1);
    zev_debug_output_clear();
    EXPECT_EQ(zev_make_sure_directory_exists("Q:\\a\\b"), 0);
    int warnings = 0;
    for (const auto& l : zev_debug_output_lines()) warnings += l.find("*** ERROR: Could not create folder: ") != std::string::npos;
    EXPECT_EQ(warnings, 1);  // the first level that fails stops the walk down
    // The mapping is removed so that no later test sees drive Q.
    unsetenv("ZEV_DRIVE_Q");
}

TEST_F(Files, FolderListingMakingAndDeleting)
{
    fs::create_directories(env.c("empty"));
    DIR d;
    // An empty folder opens but yields no entry; a missing folder does not open.
    ASSERT_TRUE(d.open_dir("C:\\empty"));
    EXPECT_FALSE(d.read_dir());
    EXPECT_FALSE(d.open_dir("C:\\missing"));

    zev_test_write_file(env.c("tree/b.txt"), "x");
    zev_test_write_file(env.c("tree/A.txt"), "x");
    zev_test_write_file(env.c("tree/sub/c.txt"), "x");
    ASSERT_TRUE(d.open_dir("C:\\tree"));
    std::vector<std::string> names;
    while (d.read_dir()) names.push_back(d.name.str());
    // Exactly these three names come back, so no entries for the folder itself or its parent are
    // listed.
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "sub"}));

    // make_folder makes one level only: when the parent is missing it answers false rather than
    // creating the chain.
    EXPECT_TRUE(make_folder("C:\\tree\\new", "New"));
    EXPECT_TRUE(fs::is_directory(env.c("tree/new")));
    EXPECT_FALSE(make_folder("C:\\absent\\deeper", "Deep"));

    // A read-only entry stops the deletion; what came before it is gone.
    zev_test_write_file(env.c("ro/a.txt"), "x");
    zev_test_write_file(env.c("ro/b.txt"), "x");
    zev_test_write_file(env.c("ro/c.txt"), "x");
    // Mode 0444 makes b.txt read-only, so removing it fails.
    chmod(env.c("ro/b.txt").c_str(), 0444);
    EXPECT_EQ(delete_folder("C:\\ro\\"), 0);
    EXPECT_FALSE(fs::exists(env.c("ro/a.txt")));
    EXPECT_TRUE(fs::exists(env.c("ro/b.txt")));
    EXPECT_TRUE(fs::exists(env.c("ro/c.txt")));
    // Write permission is given back so that the second call can remove every file and then the
    // folder.
    chmod(env.c("ro/b.txt").c_str(), 0644);
    EXPECT_EQ(delete_folder("C:\\ro"), 1);
    EXPECT_FALSE(fs::exists(env.c("ro")));
    // The tree, with its subfolder, is removed in one call, which answers 1.
    EXPECT_EQ(delete_folder("C:\\tree"), 1);
}

TEST_F(Files, TemporaryFolderAndWholeFileReads)
{
    CString temp = get_temporary_directory();
    ASSERT_FALSE(temp.IsEmpty());
    // The trailing backslash lets callers append a file name directly.
    EXPECT_EQ(temp[temp.GetLength() - 1], '\\');
    EXPECT_TRUE(does_folder_exist(temp));

    {
        std::ofstream f(env.c("bytes.bin"), std::ios::binary);
        // Five bytes are written with a zero byte at index 2.
        f.write("ab\0cd", 5);
    }
    CFile file;
    ASSERT_TRUE(file.Open("C:\\bytes.bin", CFile::modeRead));
    EXPECT_EQ(read_file_into_string(file), "ab");  // the text ends at the first zero byte
}

TEST_F(Files, ApplicationFolderSearchAndPaths)
{
    cl_skp_dll_app app;
    // The application data is reset so that no folder set by another test takes part; the app
    // object supplies the m_application_folder override.
    current_application_data = cl_application_data();
    fs::create_directories(env.c("NoAppl"));
    fs::create_directories(env.c("Install/appl"));
    app.m_application_folder = "C:\\NoAppl";  // an override without "appl" is passed over
    current_application_data.application_folder = "C:\\Install";
    // The override has no "appl" folder, so the application data's folder is answered.
    EXPECT_EQ(get_application_folder(), "C:\\Install");
    app.m_application_folder = "C:\\Install";
    current_application_data.application_folder.Empty();
    // With the application data folder empty, the override is answered, since it holds an "appl"
    // folder.
    EXPECT_EQ(get_application_folder(), "C:\\Install");

    struct Case {
        const char* sub;
        const char* appl;
        const char* path;
        const char* result;
    } cases[] = {
        {"", "", "D:\\x\\y.txt", "D:\\x\\y.txt"},
        {"", "", "/abs/y.txt", "\\abs\\y.txt"},
        {"sub", "", "y.txt", "C:\\Install\\sub\\y.txt"},
        {"", "vode", "y.dcl", "C:\\Install\\appl\\vode\\y.dcl"},
        {"", "", "y.txt", "C:\\Install\\y.txt"},
    };
    // In these cases a path with a drive comes back unchanged and a rooted path gets backslashes.
    // A relative path goes under the application folder, in sub when one is given, or under appl
    // and then the named folder.
    for (const Case& c : cases) EXPECT_EQ(get_application_path(c.sub, c.appl, c.path), c.result) << c.path;
}

TEST_F(Files, WellKnownFoldersAndSystemTexts)
{
    // The application data is reset so that no product code or folder from another test changes
    // the answers.
    current_application_data = cl_application_data();
    current_application_data.product_name = "VosTools";
    CString docs = get_my_documents_folder();
    EXPECT_EQ(docs.Left(3), "C:\\");
    EXPECT_EQ(get_documents_product_folder(), docs + "\\VosTools");
    EXPECT_EQ(get_reports_folder(), docs);  // "icomm_save_reports_to" is 0
    EXPECT_EQ(get_appdata_zev_folder(), get_appdata_folder() + "\\ZEV");
    // The product folder under the app data folder must exist once asked for.
    EXPECT_TRUE(does_folder_exist(get_appdata_product_folder()));
    EXPECT_EQ(get_project_folder(), get_appdata_product_folder());

    EXPECT_EQ(get_version_code(), "QD28t");
    EXPECT_EQ(get_version_text(), "QD28t 2.0");
    // A product code that is set changes the end of the version code. It is emptied again so the
    // code after it sees the default.
    current_application_data.product_code = "quillo";
    EXPECT_EQ(get_version_code(), "QD28quillo");
    current_application_data.product_code.Empty();

    struct Win {
        const char* version;
        const char* platform;
        const char* csd;
        const char* text;
    } wins[] = {
        {"10.0.19045", "2", "", "Windows 21000 Build: 19045 "},
        {"6.1.7601", "2", "Service Pack 1", "Windows 7 Build: 7601 Service Pack 1"},
        {"5.1.2600", "2", "Service Pack 3", "Windows XP Build: 2600 Service Pack 3"},
        {"4.10.1998", "1", "", "Windows NT 4 Build: 1998 "},
        {"6.1.7601", "3", "", "Windows 3601 Build: 7601 "},
    };
    for (const Win& w : wins) {
        // The version, platform and service pack text are read from these variables, so each row
        // acts as a different system.
        setenv("ZEV_WINDOWS_VERSION", w.version, 1);
        setenv("ZEV_WINDOWS_PLATFORM", w.platform, 1);
        setenv("ZEV_WINDOWS_CSD", w.csd, 1);
        EXPECT_EQ(get_windows_version_text(), w.text) << w.version;
    }
    // The variables are unset so later tests see the values the platform gives.
    unsetenv("ZEV_WINDOWS_VERSION");
    unsetenv("ZEV_WINDOWS_PLATFORM");
    unsetenv("ZEV_WINDOWS_CSD");

    zev_test_write_file(env.c("tools/plain.dll"), "x");
    // A file with no version data gives a message naming it; with true, a name that is not found
    // gives the "file not found" text.
    EXPECT_EQ(get_application_version("C:\\tools\\plain.dll", false), "Cannot get version information for: C:\\tools\\plain.dll");
    EXPECT_EQ(get_application_version("MFC80.dll", true), "Cannot get version information - file not found: MFC80.dll");
    // The cutoff is a fixed moment, checked by year, month and day.
    CTime cutoff = get_thumbnail_cutoff_time();
    EXPECT_EQ(cutoff.GetYear(), 2017);
    EXPECT_EQ(cutoff.GetMonth(), 4);
    EXPECT_EQ(cutoff.GetDay(), 28);
}
