// The tree records and the reading of the material index into them: what a written index gives
// back, where materials without a category go, and damaged index files read as far as they can.
#include "materials_fixture.h"
#include "zev/materials/zev_get_skp_files.h"
#include "zev/materials/zev_material_index.h"
#include "zev/materials/zev_material_libtree.h"

namespace {

// LibtreeTest adds nothing to MaterialsTest, so each test gets the fixture's temporary root, full
// tracing and recorded errors.
class LibtreeTest : public MaterialsTest {};

// "name/level/count" of every category.
std::vector<std::string> outline(const cl_material_libtree_data& tree)
{
    std::vector<std::string> out;
    // Each item becomes one string, in the tree's stored order, so comparing against an expected
    // vector checks order, nesting level and material count together.
    for (const cl_material_libtree_item& item : tree.items)
        out.push_back(std::string(item.name) + "/" + std::to_string(item.level) + "/" +
                      std::to_string(item.materials.GetSize()));
    return out;
}

TEST_F(LibtreeTest, FreshTreeAndReset)
{
    cl_material_libtree_data tree;
    EXPECT_EQ(tree.items.GetSize(), 0);
    EXPECT_EQ(tree.current_material_index, -1);
    EXPECT_EQ(tree.factor, 1.0);
    tree.items.SetSize(3);
    tree.current_material_index = 2;
    tree.texts[1] = "x";
    tree.number = 5;
    // After the reset, the test checks that items, the current index, the texts and the number are
    // back at their fresh values; factor is checked only on the fresh tree.
    reset_material_libtree_data(tree);
    EXPECT_EQ(tree.items.GetSize(), 0);
    EXPECT_EQ(tree.current_material_index, -1);
    EXPECT_TRUE(tree.texts[1].IsEmpty());
    EXPECT_EQ(tree.number, 0);
    cl_material_libtree_material m;
    EXPECT_EQ(m.opacity, 1.0);
    EXPECT_EQ(m.list_image_index, -1);
    EXPECT_EQ(m.replace_image_index, -1);
    EXPECT_EQ(cl_material_texture().reflectivity, 0.05);
    // The expected value is exactly what 1.3f becomes when widened to double; EXPECT_EQ compares
    // exactly, so the literal must match to the last digit.
    EXPECT_EQ(cl_material_settings().factor, 1.2999999523162842);
}

TEST_F(LibtreeTest, CopiesAreDeepPicturesIncluded)
{
    cl_material_libtree_item item;
    item.name = "Wood";
    item.level = 2;
    item.parent_index = 1;
    cl_material_libtree_material m;
    m.name = "Oak";
    // A new material starts with no picture: shown() is null until get() is used to create one.
    EXPECT_EQ(m.thumbnail.shown(), nullptr);
    m.thumbnail.get().Create(4, 4, 24);
    m.thumbnail.get().SetPixelColor(1, 1, RGB(10, 20, 30));
    item.materials.Add(m);

    cl_material_libtree_data tree;
    tree.items.Add(item);
    // The copy is changed in name and in one pixel, and the original is read back. The original
    // keeps "Oak" and red 10, which shows the copy shares neither the strings nor the image bits.
    cl_material_libtree_data copy = tree;
    cl_material_libtree_material& copied = copy.items[0].materials[0];
    copied.name = "Pine";
    copied.thumbnail.get().SetPixelColor(1, 1, RGB(200, 0, 0));
    EXPECT_EQ(std::string(copy.items[0].name), "Wood");
    EXPECT_EQ(copy.items[0].level, 2);
    EXPECT_EQ(copy.items[0].parent_index, 1);
    EXPECT_EQ(std::string(tree.items[0].materials[0].name), "Oak");
    EXPECT_EQ(tree.items[0].materials[0].thumbnail.get().GetPixelColor(1, 1).rgbRed, 10);
    EXPECT_EQ(copied.thumbnail.get().GetPixelColor(1, 1).rgbRed, 200);
    // An empty picture is held as none.
    copied.thumbnail = cl_ext_image();
    // Assigning an empty image makes the copy report no picture, while the original still shows
    // its own.
    EXPECT_EQ(copied.thumbnail.shown(), nullptr);
    EXPECT_NE(tree.items[0].materials[0].thumbnail.shown(), nullptr);
}

TEST_F(LibtreeTest, AWrittenIndexReadsBackUnderTheRootName)
{
    const fs::path lib = temp.c("lib");
    touch(lib / "Wood" / "pine, knotty.skm");
    touch(lib / "Wood" / "Oak" / "red_oak.skm");
    touch(lib / "Stone" / "granite.skm");
    set_string("sff_skp_materials_folder", "C:\\lib");
    // get_skm_files(true) scans the folder named by the setting and writes the index CSV, which
    // read_material_index_file then parses under the root name "SketchUp".
    ASSERT_TRUE(get_skm_files(true));

    cl_material_libtree_data tree;
    ASSERT_TRUE(read_material_index_file(get_skm_files_csv_name(), "SketchUp", tree));
    // The root sits at level 0 with no materials of its own. Stone comes before Wood although
    // Wood's files were created first. Oak nests at level 2 under Wood, and each category holds
    // its one file.
    EXPECT_EQ(outline(tree), (std::vector<std::string>{"SketchUp/0/0", "Stone/1/1", "Wood/1/1", "Oak/2/1"}));
    const cl_material_libtree_material& pine = tree.items[2].materials[0];
    EXPECT_EQ(std::string(pine.name), "Pine, knotty");  // the comma came through its quotes
    // The name is built from the file name with its first letter raised and its extension dropped,
    // and display and extra text carry the same value.
    EXPECT_EQ(std::string(pine.display_name), "Pine, knotty");
    EXPECT_EQ(std::string(pine.extra_text), "Pine, knotty");
    EXPECT_EQ(std::string(pine.folder), "Wood");
    EXPECT_EQ(std::string(pine.file), "pine, knotty.skm");
    // A nested folder is given relative to the library and joined with a backslash.
    EXPECT_EQ(std::string(tree.items[3].materials[0].folder), "Wood\\Oak");
}

TEST_F(LibtreeTest, MaterialsBeforeAnyCategory)
{
    // The header has no Lev_ column, so the only row is a material that comes before any category.
    const CString text = "Name,Display_Name,Folder,Name,\r\nO-1001,Oak,Wood,oak.skm,\r\n";
    cl_material_libtree_data with_root;
    read_material_index_text(text, "SketchUp", with_root, "index");
    EXPECT_EQ(outline(with_root), (std::vector<std::string>{"SketchUp/0/1"}));

    cl_material_libtree_data without_root;
    // With an empty root name there is no item to hang the material on. The row is dropped, and a
    // trace line reports parent index -1.
    read_material_index_text(text, "", without_root, "index");
    EXPECT_EQ(without_root.items.GetSize(), 0);
    EXPECT_TRUE(zev_test_traced("Cannot get materials for current item. - Parent Index error:  -1, "));
    EXPECT_TRUE(zev_test_error_messages().empty()) << errors();  // a debug-only line, no dialog
}

TEST_F(LibtreeTest, DamagedIndexFilesReadAsFarAsTheyCan)
{
    // Each case has a source name, used in traces, plus the text and the outline expected from it.
    // A material line cut short, or one with too few fields, is skipped. Empty text leaves only
    // the root. A category may skip levels and keeps its declared level 3. Fields past the
    // header's level columns drop the line. An unclosed quote keeps the comma in the category
    // name.
    struct {
        const char* name;
        std::string text;
        std::vector<std::string> outline;
    } cases[] = {
        {"truncated in a name", "Lev_1,Name,Display_Name,Folder,Name,\r\nWood,\r\n\"   \",O-1001,Oak,Wood,oak.skm,\r\n\"   \",P-1002,Pi",
         {"SketchUp/0/0", "Wood/1/1"}},
        {"short and blank lines", "Lev_1,Name,Display_Name,Folder,Name,\n\nWood,\n\"   \",O-1001\n\"   \",P-1002,Pine,Wood,pine.skm,\n",
         {"SketchUp/0/0", "Wood/1/1"}},
        {"no header at all", "", {"SketchUp/0/0"}},
        {"a category two levels below the last", "Lev_1,Lev_2,Lev_3,Name,\nA,\n\"   \",\"   \",Deep,\n",
         {"SketchUp/0/0", "A/1/0", "Deep/3/0"}},
        {"fields beyond the header's levels", "Lev_1,Name,\nA,\n\"   \",\"   \",\"   \",Deep,\n", {"SketchUp/0/0", "A/1/0"}},
        {"an unclosed quote", "Lev_1,Name,Display_Name,Folder,Name,\n\"Wood,\n\"   \",O-1001,Oak,Wood,oak.skm,\n",
         {"SketchUp/0/0", "Wood,/1/1"}},
    };
    for (const auto& c : cases) {
        cl_material_libtree_data tree;
        read_material_index_text(c.text, "SketchUp", tree, c.name);
        EXPECT_EQ(outline(tree), c.outline) << c.name;
    }
    EXPECT_TRUE(zev_test_traced("Material line without a file name skipped: truncated in a name line 4"));
}

TEST_F(LibtreeTest, AbsurdLevelCountsCostOnlyWhatTheLinesHold)
{
    std::string header;
    // The header declares 200000 level columns, while each of the 20000 lines after it fills only
    // the first.
    for (int i = 0; i < 200000; ++i) header += "Lev_" + std::to_string(i + 1) + ",";
    std::string text = header + "Name,\r\n";
    for (int i = 0; i < 20000; ++i) text += "Cat" + std::to_string(i) + ",\r\n";
    cl_material_libtree_data tree;
    read_material_index_text(text, "", tree, "wide");
    ASSERT_EQ(tree.items.GetSize(), 20000);
    // With an empty root name, every line becomes its own top-level category at level 0.
    EXPECT_EQ(tree.items[19999].level, 0);
}

TEST_F(LibtreeTest, AMissingIndexIsReportedAndAddsNothing)
{
    cl_material_libtree_data tree;
    // Nothing has been written into this fresh temporary root, so the read fails and adds no
    // items.
    EXPECT_FALSE(read_material_index_file(get_skm_files_csv_name(), "SketchUp", tree));
    EXPECT_EQ(tree.items.GetSize(), 0);
    ASSERT_EQ(zev_test_error_messages().size(), 1u);
    // Exactly one error is raised, and it names the missing index file.
    EXPECT_NE(errors().find("VosR_materials.csv"), std::string::npos) << errors();
}

}  // namespace
