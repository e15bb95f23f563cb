// The library index files: the exact bytes the scans write, the roots of the material library,
// the component prefixes, names that need quoting, and the index kept whole when it cannot be
// replaced.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include "materials_fixture.h"
#include "platform/files.h"
#include "zev/materials/zev_get_skp_files.h"

namespace {

// Reuses the materials fixture unchanged, with its temp root, host folders, settings and index
// paths.
class IndexFilesTest : public MaterialsTest {};

TEST_F(IndexFilesTest, OneMaterialInTheHostFolderGivesThreeExactLines)
{
    current_application_data.host_version = "17";
    touch(host_materials(17) / "Wood" / "oak_light.skm");
    ASSERT_TRUE(get_skm_files(false));
    // Writes the temp path as a Windows path, the way the scan writes absolute folders: the
    // leading "/" becomes "\" and every "/" a backslash. For example, /tmp/r/common becomes
    // \tmp\r\common.
    std::string host = "\\" + (temp.root / "common").string().substr(1);
    std::replace(host.begin(), host.end(), '/', '\\');
    const std::string folder = host + "\\SketchUp\\SketchUp 2017\\SketchUp\\Materials\\Wood";
    // One category level gives the header Lev_1 and Lev_2, a category line "Wood," and an item
    // line with one quoted three-blank cell per level. The part number is the upper-cased first
    // letter plus a counter from 1001, and every line ends in ",\r\n".
    EXPECT_EQ(zev_test_read_file(index_path()),
              "Lev_1,Lev_2,Name,Display_Name,Folder,Name,\r\n"
              "Wood,\r\n"
              "\"   \",\"   \",O-1001,Oak light," + folder + ",oak_light.skm,\r\n");
}

TEST_F(IndexFilesTest, SettingFolderGivesRelativeFoldersAndNestedCategories)
{
    // Below version 17 the roots are the subfolders of the setting's folder.
    current_application_data.host_version = "16";
    // This host folder exists but must not be scanned in version 16.
    touch(host_materials(16) / "Ignored" / "x.skm");
    const fs::path lib = temp.c("lib");
    touch(lib / "Wood" / "pine.skm");
    touch(lib / "Wood" / "Oak" / "red_oak.SKM");  // the extension in capitals counts
    touch(lib / "Wood" / "Oak" / "notes.txt");
    touch(lib / "stone" / "granite.skm");
    touch(lib / "loose.skm");  // not inside a root folder
    // The setting is a C: path that the fixture maps onto temp.c("lib"); the trailing slash is
    // accepted.
    set_string("sff_skp_materials_folder", "C:/lib/");
    ASSERT_TRUE(get_skm_files(true));
    // Wood/Oak adds a level, so there are three Lev columns. Roots come in name order regardless
    // of case, and the category upper-cases the first letter while the Folder cell keeps "stone"
    // as on disk. Inside Wood the file comes before the Oak subfolder, and the counter runs across
    // roots: G-1001, P-1002, R-1003.
    EXPECT_EQ(zev_test_read_file(index_path()),
              "Lev_1,Lev_2,Lev_3,Name,Display_Name,Folder,Name,\r\n"
              "Stone,\r\n"
              "\"   \",\"   \",\"   \",G-1001,Granite,stone,granite.skm,\r\n"
              "Wood,\r\n"
              "\"   \",\"   \",\"   \",P-1002,Pine,Wood,pine.skm,\r\n"
              "\"   \",Oak,\r\n"
              "\"   \",\"   \",\"   \",R-1003,Red oak,Wood\\Oak,red_oak.SKM,\r\n");
    // The two roots are Wood and stone; loose.skm lies outside both and is not listed.
    EXPECT_TRUE(zev_test_traced("Folders to process: 2"));
}

TEST_F(IndexFilesTest, AnIndexThatIsThereIsKeptUnlessRebuilt)
{
    // The second argument is written into the file, so a kept index is recognizable.
    touch(index_path(), "kept");
    // Without a rebuild, an index that exists is kept and false is returned.
    EXPECT_FALSE(get_skm_files(false));
    EXPECT_EQ(zev_test_read_file(index_path()), "kept");
    EXPECT_EQ(get_skp_files(false), 1);  // the component index is another file, written when missing
    EXPECT_TRUE(fs::exists(component_index_path()));
    // The second call finds the component index already there and returns 0.
    EXPECT_EQ(get_skp_files(false), 0);
}

TEST_F(IndexFilesTest, NoFolderGivesTheHeaderAloneAndNeverScansTheRoot)
{
    // No host folder and an empty setting: nothing is scanned (an empty base is not "\").
    ASSERT_TRUE(get_skm_files(true));
    // With no levels, the header has no Lev columns.
    EXPECT_EQ(zev_test_read_file(index_path()), "Name,Display_Name,Folder,Name,\r\n");
    EXPECT_TRUE(zev_test_traced("Folders to process: 0"));
    ASSERT_EQ(get_skp_files(true), 1);
    // The component header uses P/N and Desc in place of Name and Display_Name.
    EXPECT_EQ(zev_test_read_file(component_index_path()), "P/N,Desc,Folder,Name,\r\n");
}

TEST_F(IndexFilesTest, ComponentPrefixesBecomeCategories)
{
    const fs::path lib = temp.c("parts");
    touch(lib / "Seats" / "Chair_Oak.skp");
    touch(lib / "Seats" / "_Stool.skp");  // a leading underscore makes no prefix
    touch(lib / "table.skp");
    touch(lib / "Seats" / "bench.skm");  // a material is no component
    set_component_library_folder("C:/parts");
    // Files at the root are listed under a category named after the root folder, "Parts", with an
    // empty Folder cell. _Stool's underscore becomes a blank, so its P/N and Desc start with a
    // blank and are quoted.
    ASSERT_EQ(get_skp_files(true), 1);
    EXPECT_EQ(zev_test_read_file(component_index_path()),
              "Lev_1,Lev_2,Lev_3,P/N,Desc,Folder,Name,\r\n"
              "Parts,\r\n"
              "\"   \",\"   \",\"   \",T-1001,Table,,table.skp,\r\n"
              "\"   \",Seats,\r\n"
              "\"   \",\"   \",\"   \",\" -1002\",\" Stool\",Seats,_Stool.skp,\r\n"
              "\"   \",\"   \",Chair,\r\n"
              "\"   \",\"   \",\"   \",C-1003,Chair Oak,Seats,Chair_Oak.skp,\r\n");
    // The trace shows the component base folder used.
    EXPECT_TRUE(zev_test_traced("SBASE: "));
    // Clears the folder again before the test ends.
    set_component_library_folder("");
}

TEST_F(IndexFilesTest, TwoRootsRepeatTheirSubfolderCategories)
{
    current_application_data.host_version = "18";
    touch(host_materials(18) / "A" / "Tiles" / "one.skm");
    touch(host_materials(18) / "B" / "Tiles" / "two.skm");
    ASSERT_TRUE(get_skm_files(true));
    std::string text = zev_test_read_file(index_path());
    // Each root repeats Tiles as its own subcategory, and the counter keeps running from O-1001 to
    // T-1002.
    EXPECT_NE(text.find("A,\r\n\"   \",Tiles,\r\n\"   \",\"   \",\"   \",O-1001,One,"), std::string::npos) << text;
    EXPECT_NE(text.find("B,\r\n\"   \",Tiles,\r\n\"   \",\"   \",\"   \",T-1002,Two,"), std::string::npos) << text;
}

TEST_F(IndexFilesTest, NamesAreQuotedOrSkippedAsTheyNeed)
{
    const fs::path lib = temp.c("lib");
    // The file names cover a comma, double quotes, blanks at both ends, UTF-8, a backslash and a
    // newline.
    for (const char* file : {"a,b.skm", "say \"hi\".skm", " spaced .skm", "caf\xc3\xa9.skm", "back\\slash.skm",
                             "line\nbreak.skm"})
        touch(lib / "Odd" / file);
    set_string("sff_skp_materials_folder", "C:\\lib");
    ASSERT_TRUE(get_skm_files(true));
    // Rows follow file-name byte order: blank, a, c, s. Cells with a comma, a quote or an outer
    // blank are quoted, with quotes doubled. The display name drops the outer blanks, so "Spaced"
    // goes unquoted.
    EXPECT_EQ(zev_test_read_file(index_path()),
              "Lev_1,Lev_2,Name,Display_Name,Folder,Name,\r\n"
              "Odd,\r\n"
              "\"   \",\"   \",S-1001,Spaced,Odd,\" spaced .skm\",\r\n"
              "\"   \",\"   \",A-1002,\"A,b\",Odd,\"a,b.skm\",\r\n"
              "\"   \",\"   \",C-1003,Caf\xc3\xa9,Odd,caf\xc3\xa9.skm,\r\n"
              "\"   \",\"   \",S-1004,\"Say \"\"hi\"\"\",Odd,\"say \"\"hi\"\".skm\",\r\n");
    // The backslash and newline names are skipped, one trace each.
    EXPECT_EQ(count_traced("Name not usable in a library"), 2);
}

TEST_F(IndexFilesTest, UnlistableAndLinkedFoldersAreSkippedWithATrace)
{
    const fs::path lib = temp.c("lib");
    touch(lib / "Wood" / "oak.skm");
    touch(lib / "Wood" / "star*dir" / "hidden.skm");  // a wildcard in a folder name cannot be listed
    // A link back to Wood, which would loop if followed.
    fs::create_directory_symlink(lib / "Wood", lib / "Wood" / "loop");
    // A file link whose target does not exist.
    fs::create_symlink(lib / "Wood" / "missing.skm", lib / "Wood" / "ghost.skm");
    set_string("sff_skp_materials_folder", "C:\\lib");
    ASSERT_TRUE(get_skm_files(true));
    std::string text = zev_test_read_file(index_path());
    EXPECT_NE(text.find("O-1001,Oak,Wood,oak.skm,\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("hidden"), std::string::npos) << text;
    EXPECT_EQ(text.find("ghost"), std::string::npos) << text;
    EXPECT_TRUE(zev_test_traced("Folder not scanned (cannot be listed)"));
    EXPECT_TRUE(zev_test_traced("Linked folder not followed"));
    EXPECT_TRUE(zev_test_traced("Link that leads nowhere skipped"));
}

TEST_F(IndexFilesTest, AnIndexInUseIsKeptWholeAndTheFailureIsReported)
{
    const fs::path lib = temp.c("lib");
    touch(lib / "Wood" / "oak.skm");
    set_string("sff_skp_materials_folder", "C:\\lib");
    touch(index_path(), "the old index");
    {
        CFile reader;  // another program holds the index open, denying writers
        ASSERT_TRUE(reader.Open(index_path().c_str(), CFile::modeRead | CFile::shareDenyWrite));
        EXPECT_FALSE(get_skm_files(true));
    }
    EXPECT_EQ(zev_test_read_file(index_path()), "the old index");
    // No temporary index file is left behind after the failed replace.
    EXPECT_FALSE(fs::exists(index_path().string() + ".zevtmp"));
    // Exactly one error message is raised for the failed write.
    ASSERT_EQ(zev_test_error_messages().size(), 1u) << errors();
    EXPECT_NE(errors().find("Could not write to component name file: "), std::string::npos) << errors();
    EXPECT_NE(errors().find("Perhaps the file is open in another application or Excel"), std::string::npos);
    // Once it is free, the rebuild goes through.
    EXPECT_TRUE(get_skm_files(true));
    EXPECT_NE(zev_test_read_file(index_path()).find("oak.skm"), std::string::npos);
}

TEST_F(IndexFilesTest, DisplayNames)
{
    struct {
        const char* file;
        const char* display;
    } cases[] = {{"oak_light.skm", "Oak light"}, {"  plain  .skm", "Plain"}, {"v1.2_final.skm", "V1.2 final"},
                 {".skm", ""},                   {"noext", "Noext"},        {"_x_.skm", " x "}};
    // The extension after the last dot is cut and outer blanks are trimmed. Then underscores
    // become blanks and the first character is upper-cased. So "_x_" keeps its blanks and its
    // lowercase x, and ".skm" gives "".
    for (const auto& c : cases) EXPECT_EQ(std::string(library_display_name(c.file)), c.display) << c.file;
}

}  // namespace

namespace {

// Runs a command; its output, and its exit status through `status`.
std::string run_command(const std::string& command, int* status)
{
    std::string out;
    // 2>&1 puts the script's error output into the returned text, which the callers print when a
    // check fails.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    // If popen fails, the output is empty and *status is left as it was; the callers start it at
    // -1.
    if (!pipe) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    int rc = ::pclose(pipe);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

TEST_F(IndexFilesTest, TheIndexAgreesWithAnIndependentWriter)
{
    const fs::path lib = temp.c("lib");
    // The tree mixes case, nesting several levels deep, commas, quotes, outer blanks, UTF-8 and a
    // byte that is not valid UTF-8, non-material files and an empty folder, so both writers must
    // agree on each rule.
    const char* files[] = {
        "Wood/oak_light.skm", "Wood/Oak/Red Oak.SKM", "Wood/Oak/red_oak2.skm", "Wood/Oak/Old/x_y_z.skm",
        "Wood/pine, knotty.skm", "Wood/say \"hi\".skm", "Wood/ spaced .skm", "Wood/caf\xc3\xa9.skm",
        "Wood/latin\xe9.skm", "wood2/Tiles/a.skm", "wood2/tiles/b.skm", "Stone/granite.skm", "Stone/readme.txt",
        "Stone/Marble/Sub/Deeper/white.skm", "Stone/Marble/notes.skm.bak", "Empty Folder/nothing.txt",
    };
    for (const char* f : files) touch(lib / f);
    // This file lies outside every root.
    touch(lib / "root_file.skm");
    set_string("sff_skp_materials_folder", "C:\\lib");
    ASSERT_TRUE(get_skm_files(true));
    const fs::path peer = zev_test_data("materials/index_peer.py"), theirs = temp.root / "theirs.csv";
    int status = -1;
    // The Python peer writes its own index from the same setting value and folder. The compare
    // step must then exit 0 and report 23 agreeing lines.
    std::string out = run_command("python3 '" + peer.string() + "' write 'C:\\lib' '" + lib.string() + "' '" +
                                      theirs.string() + "' materials",
                                  &status);
    ASSERT_EQ(status, 0) << out;
    out = run_command("python3 '" + peer.string() + "' compare '" + index_path().string() + "' '" + theirs.string() + "'",
                      &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("23 lines agree"), std::string::npos) << out;

    // The components of the same tree, with their prefix categories.
    set_component_library_folder("C:\\lib\\Wood");
    for (const char* f : {"Wood/Chair_Oak.skp", "Wood/Oak/Table_Round_Big.skp", "Wood/_lead.skp", "Wood/Oak/stool.SKP"})
        touch(lib / f);
    // The peer then writes the component index of Wood, where prefixes such as Chair and Table
    // become categories.
    ASSERT_EQ(get_skp_files(true), 1);
    out = run_command("python3 '" + peer.string() + "' write 'C:\\lib\\Wood' '" + (lib / "Wood").string() + "' '" +
                          theirs.string() + "' components",
                      &status);
    ASSERT_EQ(status, 0) << out;
    out = run_command("python3 '" + peer.string() + "' compare '" + component_index_path().string() + "' '" +
                          theirs.string() + "'",
                      &status);
    EXPECT_EQ(status, 0) << out;
    // Clears the component folder again before the test ends.
    set_component_library_folder("");
}

}  // namespace
