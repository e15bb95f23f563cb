// Selecting a material of the picker's list by its kind: what each kind writes to the settings
// and how often the scripts are told, and the row that selects nothing.
#include "materials_fixture.h"
#include "zev/materials/zev_material_selection.h"
#include "zev/materials/zev_select_material_dlg.h"

namespace {

class SelectionTest : public MaterialsTest {
protected:
    static int calls(const char* function) { return count_traced(std::string("RUN_RB_COMMAND(\"") + function + "\")"); }
    static std::string setting(const char* name)
    {
        return get_global_variable_array().get_global_String(name, false, 0).str();
    }
};

TEST_F(SelectionTest, EachKindWritesItsValuesAndTellsTheScripts)
{
    // Creates pics/wall.png under the test's temporary root, the file that the row naming
    // C:\pics\wall.png refers to; that row is the only one that also writes sff_material_path.
    touch(temp.c("pics") / "wall.png");
    // Each row is the one shown material's folder and file plus what selecting it must leave
    // behind. The colour "255" and the default name tell the scripts nothing and keep the path at
    // "-". The folder "C:\\lib\\\\Wood" shows that the selected full path is joined with forward
    // slashes and that its doubled separator collapses to one.
    struct {
        const char* folder;
        const char* file;
        int told;                  // set_material_globals calls
        const char* path;          // sff_material_path afterwards ("-" when not written)
        const char* fullpath;      // sff_material_selected_fullpath
        const char* info;          // info line 1
    } cases[] = {
        {"", "255", 0, "-", "255", "Color - RGB: 255, 0, 0"},
        {"", DEFAULT_MATERIAL_NAME, 0, "-", DEFAULT_MATERIAL_NAME, "Color - RGB: 255, 255, 255"},
        {"", "mfgr:3", 2, "-", "mfgr:3", "info"},
        {"", "C:\\pics\\wall.png", 3, "C:\\pics\\wall.png", "C:/pics/wall.png", "info"},
        {"C:\\lib\\\\Wood", "gone.kwomaterial", 2, "", "C:/lib/Wood/gone.kwomaterial", "info"},
    };
    // Each row gets a fresh dialog with an empty trace, so the counts of script calls belong to
    // that row alone.
    for (const auto& c : cases) {
        zev_debug_output_clear();
        // Setting "-" first lets a row tell "not written" apart from "written empty", as in the
        // .kwomaterial row.
        set_string("sff_material_path", "-");
        cl_select_material_dlg dlg(nullptr);
        // Marks the dialog as initialised, so place_selected_material may be called; the table
        // expects it exactly as often as set_material_globals.
        dlg.m_initialised = true;
        cl_material_libtree_material m;
        m.name = m.display_name = "Mat";
        m.info_text = "info";
        m.folder = c.folder;
        m.file = c.file;
        // The colour rows expect RGB 255, 0, 0 and 255, 255, 255 rather than 1, 2, 3, so the info
        // line is built from the file reference, not from m.color.
        m.color = RGB(1, 2, 3);
        dlg.m_shown_materials.Add(m);
        // A valid row makes the call return true, whatever the file turns out to be.
        EXPECT_TRUE(material_selection_changed(dlg, 0)) << c.file;
        EXPECT_EQ(calls("set_material_globals"), c.told) << c.file;
        EXPECT_EQ(calls("place_selected_material"), c.told) << c.file;
        EXPECT_EQ(setting("sff_material_path"), c.path) << c.file;
        EXPECT_EQ(setting("sff_material_selected_fullpath"), c.fullpath) << c.file;
        EXPECT_EQ(setting("sff_material_display_name"), "Mat");
        EXPECT_EQ(std::string(dlg.m_info_line), c.info) << c.file;
        // The dialog's current index follows the selected row.
        EXPECT_EQ(dlg.m_current_list_index, 0);
    }
}

TEST_F(SelectionTest, LibraryFilesAreFoundBelowTheLibrarysBaseOnly)
{
    // Creates lib/Wood/oak.skm and a top-level Wood/oak.skm; the rows check that only the copy
    // under the library's base is ever found.
    touch(temp.c("lib/Wood") / "oak.skm");
    touch(temp.c("Wood") / "oak.skm");  // never taken for the library's
    // A base with either separator, with or without a trailing one, finds the file. An empty base
    // with a relative folder, or a missing folder under the base, stops quietly. A missing file,
    // or a missing absolute folder, also reports an error. An absolute folder works even without a
    // base. An empty folder stops before anything is looked up.
    struct {
        const char* base;
        const char* folder;
        const char* file;
        const char* traced;    // the handling's last trace, or "" when the file is taken
        bool reported;         // an error report names the missing path
    } cases[] = {
        {"C:\\lib", "Wood", "oak.skm", "", false},
        {"C:/lib/", "Wood", "oak.skm", "", false},
        {"", "Wood", "oak.skm", "return, No Materials folder yet.", false},
        {"C:\\lib", "Stone", "granite.skm", "return, No Materials folder yet.", false},
        {"C:\\lib", "Wood", "pine.skm", "return, skm_file does_file_exist.", true},
        {"", "C:\\lib\\Wood", "oak.skm", "", false},
        {"", "C:\\lib\\Stone", "granite.skm", "return, sfolder does_file_exist.", true},
        {"C:\\lib", "", "oak.skm", "return, sfolder not set.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " | " + c.folder + " | " + c.file);
        zev_debug_output_clear();
        zev_test_record_errors();
        set_string("sff_skp_materials_folder", c.base);
        // Clears the found path, so a taken row must write it anew.
        set_string("sff_skm_fullpath", "-");
        cl_select_material_dlg dlg(nullptr);
        cl_material_libtree_material m;
        m.name = m.display_name = "Mat";
        m.folder = c.folder;
        m.file = c.file;
        dlg.m_shown_materials.Add(m);
        EXPECT_TRUE(material_selection_changed(dlg, 0));
        // When a trace is expected, only that trace is checked. Otherwise the found path is
        // compared, and it always uses backslashes, whichever separators the base used.
        if (*c.traced)
            EXPECT_TRUE(zev_test_traced(c.traced));
        else
            EXPECT_EQ(setting("sff_skm_fullpath"), "C:\\lib\\Wood\\oak.skm");
        // errors() adds the recorded messages to a failure, so a wrong count shows what was
        // reported.
        EXPECT_EQ(zev_test_error_messages().size(), c.reported ? 1u : 0u) << errors();
    }
}

TEST_F(SelectionTest, RowMinusOneSelectsNothing)
{
    cl_select_material_dlg dlg(nullptr);
    // Row -1 returns false, leaves a trace and reports no error to the user.
    EXPECT_FALSE(material_selection_changed(dlg, -1));
    EXPECT_TRUE(zev_test_traced("Index not set for materials data, Cannot select material."));
    EXPECT_TRUE(zev_test_error_messages().empty());
    // An empty dialog has no row 3, so this also returns false.
    EXPECT_FALSE(material_selection_changed(dlg, 3));  // beyond the shown materials
}

}  // namespace
