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
    touch(temp.c("pics") / "wall.png");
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
    for (const auto& c : cases) {
        zev_debug_output_clear();
        set_string("sff_material_path", "-");
        cl_select_material_dlg dlg(nullptr);
        dlg.m_initialised = true;
        cl_material_libtree_material m;
        m.name = m.display_name = "Mat";
        m.info_text = "info";
        m.folder = c.folder;
        m.file = c.file;
        m.color = RGB(1, 2, 3);
        dlg.m_shown_materials.Add(m);
        EXPECT_TRUE(material_selection_changed(dlg, 0)) << c.file;
        EXPECT_EQ(calls("set_material_globals"), c.told) << c.file;
        EXPECT_EQ(calls("place_selected_material"), c.told) << c.file;
        EXPECT_EQ(setting("sff_material_path"), c.path) << c.file;
        EXPECT_EQ(setting("sff_material_selected_fullpath"), c.fullpath) << c.file;
        EXPECT_EQ(setting("sff_material_display_name"), "Mat");
        EXPECT_EQ(std::string(dlg.m_info_line), c.info) << c.file;
        EXPECT_EQ(dlg.m_current_list_index, 0);
    }
}

TEST_F(SelectionTest, RowMinusOneSelectsNothing)
{
    cl_select_material_dlg dlg(nullptr);
    EXPECT_FALSE(material_selection_changed(dlg, -1));
    EXPECT_TRUE(zev_test_traced("Index not set for materials data, Cannot select material."));
    EXPECT_TRUE(zev_test_error_messages().empty());
    EXPECT_FALSE(material_selection_changed(dlg, 3));  // beyond the shown materials
}

}  // namespace
