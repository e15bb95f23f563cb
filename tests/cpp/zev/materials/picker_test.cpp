// The material picker's window: the shares of its layout, where its placement is kept, and which
// of the model's materials each category keeps.
#include "materials_fixture.h"
#include "zev/base/zev_std_profile.h"
#include "zev/materials/zev_material_picker_actions.h"
#include "zev/materials/zev_model_materials.h"
#include "zev/materials/zev_select_material_dlg.h"

namespace {

class PickerTest : public MaterialsTest {
protected:
    // A picker window (it deletes itself when its window goes).
    cl_select_material_dlg* open()
    {
        auto* dlg = new cl_select_material_dlg(nullptr);
        // EXPECT rather than ASSERT, so the pointer is returned to the test even when Create
        // fails.
        EXPECT_TRUE(dlg->Create(IDD_SELECT_MATERIAL, nullptr));
        return dlg;
    }
    // Sizes the window so that its client area is that wide and high.
    static void set_client_width(cl_select_material_dlg& dlg, int width, int height = 400)
    {
        CRect outer, client;
        dlg.GetWindowRect(&outer);
        dlg.GetClientRect(&client);
        // The frame's extra size (outer minus client) is added to the requested client size, so
        // the client area comes out exactly width by height.
        dlg.MoveWindow(100, 100, width + outer.Width() - client.Width(), height + outer.Height() - client.Height());
    }
    static CRect rect(cl_select_material_dlg& dlg, int id)
    {
        CRect r;
        dlg.GetDlgItem(id)->GetWindowRect(&r);
        // The control's screen rectangle is converted to the dialog's client coordinates, the same
        // ones the layout uses.
        dlg.ScreenToClient(&r);
        return r;
    }
};

TEST_F(PickerTest, LayoutSharesTheClientWidthFiveSixAndEightNineteenths)
{
    cl_select_material_dlg* dlg = open();
    // width 214: W = 190, A = 50, B = 60, C = 80
    set_client_width(*dlg, 214);
    layout_material_dialog(*dlg);
    // The group box spans the first two shares plus a 4-pixel gap: 50 + 60 + 4 = 114.
    EXPECT_EQ(rect(*dlg, IDC_MATL_GROUP).Width(), 114);
    EXPECT_EQ(rect(*dlg, IDC_MATL_TREE).Width(), 38);
    EXPECT_EQ(rect(*dlg, IDC_MATL_TABS).Width(), 80);
    // The tab pane starts at 6 + 114 + 4 = 124, right of the group box.
    EXPECT_EQ(rect(*dlg, IDC_MATL_TABS).left, 6 + 114 + 4);
    // The larger the window, the larger every share, the tab's pane right of the group box.
    set_client_width(*dlg, 974);  // W = 950: 250, 300, 400
    layout_material_dialog(*dlg);
    // With W = 950, the group is 250 + 300 + 4 = 554.
    EXPECT_EQ(rect(*dlg, IDC_MATL_GROUP).Width(), 554);
    EXPECT_EQ(rect(*dlg, IDC_MATL_TABS).Width(), 400);
    // At this width the open button is expected to stay hidden.
    EXPECT_FALSE(dlg->GetDlgItem(IDC_MATL_OPEN)->IsWindowVisible());
    dlg->DestroyWindow();
}

TEST_F(PickerTest, PaneButtonsStayInsideThePane)
{
    cl_select_material_dlg* dlg = open();
    auto visible = [&](int id) { return bool(dlg->GetDlgItem(id)->IsWindowVisible()); };
    for (int width : {214, 300, 420, 974})
        for (int tab : {0, 1}) {
            SCOPED_TRACE(std::to_string(width) + " tab " + std::to_string(tab));
            dlg->m_current_tab = tab;
            set_client_width(*dlg, width, 300);
            layout_material_dialog(*dlg);
            CString caption;
            dlg->GetWindowText(caption);
            EXPECT_STREQ(caption.GetString(), "Select Material to Place");
            // For a width of 214, W = 190, x0 = 6 + 50 + 60 + 4 + 6 = 126 and pane_right = 126 +
            // 80 - 4 = 202; every visible button must lie between them.
            const int W = width - 24, x0 = 6 + W * 5 / 19 + W * 6 / 19 + 4 + 6, pane_right = x0 + W * 8 / 19 - 4;
            for (int id : {IDC_MATL_APPLY, IDC_MATL_ASSIGN, IDC_MATL_CLEAR_ALL, IDC_MATL_SELECT, IDC_MATL_PLACE, IDC_MATL_EDIT})
                if (visible(id)) {
                    EXPECT_GE(rect(*dlg, id).left, x0) << id;
                    EXPECT_LE(rect(*dlg, id).right, pane_right) << id;
                }
            if (tab == 0) continue;
            // Pick sits left of Clear All; the replace list reaches down to the buttons' top.
            if (visible(IDC_MATL_SELECT)) {
                ASSERT_TRUE(visible(IDC_MATL_CLEAR_ALL));
                EXPECT_EQ(rect(*dlg, IDC_MATL_SELECT).right, rect(*dlg, IDC_MATL_CLEAR_ALL).left - 4);
            }
            const CRect apply = rect(*dlg, IDC_MATL_APPLY), replace = rect(*dlg, IDC_MATL_REPLACE_LIST);
            // With a client height of 300, Apply's bottom sits 12 pixels up, at 288.
            EXPECT_EQ(apply.bottom, 300 - 8 - 4);
            EXPECT_EQ(replace.top, 80);
            EXPECT_EQ(replace.bottom, apply.top);
        }
    // The narrowest pane holds Apply alone.
    dlg->m_current_tab = 1;
    set_client_width(*dlg, 214, 300);
    layout_material_dialog(*dlg);
    EXPECT_TRUE(visible(IDC_MATL_APPLY));
    EXPECT_FALSE(visible(IDC_MATL_SELECT));
    dlg->DestroyWindow();
}

TEST_F(PickerTest, CheckBoxesStartFromTheSavedChoices)
{
    // Each pair differs, so a box that reads the other's setting, or none, shows it.
    for (auto [surface_only, replace_existing] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(surface_only) + std::to_string(replace_existing));
        // set_global_bool reads its value through a pointer, so the flags are held in named bytes.
        BYTE a = BYTE(surface_only), b = BYTE(replace_existing);
        get_global_variable_array().set_global_bool("bcv_apply_to_surface_only", &a, 0);
        get_global_variable_array().set_global_bool("bcv_replace_existing_material", &b, 0);
        cl_select_material_dlg* dlg = open();
        EXPECT_EQ(int(dlg->IsDlgButtonChecked(IDC_MATL_SURFACE_ONLY)), surface_only);
        EXPECT_EQ(int(dlg->IsDlgButtonChecked(IDC_MATL_REPLACE_EXISTING)), replace_existing);
        // A click turns the shown choice over, and the setting follows it.
        dlg->CheckDlgButton(IDC_MATL_SURFACE_ONLY, !surface_only);
        // CheckDlgButton alone sends no notification, so BN_CLICKED is sent by hand to make the
        // dialog save the new state.
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MATL_SURFACE_ONLY, BN_CLICKED), 0);
        EXPECT_EQ(get_global_variable_array().get_global_bool("bcv_apply_to_surface_only", false, 0), !surface_only);
        dlg->DestroyWindow();
    }
}

TEST_F(PickerTest, PlacementIsKeptExceptAtTheScreensCorner)
{
    cl_select_material_dlg* dlg = open();
    dlg->m_thumbnails = 1;
    dlg->MoveWindow(0, 0, 600, 400);
    save_material_dialog_placement(*dlg);
    // At (0, 0) nothing is saved, so reading W falls back to the default -1.
    EXPECT_EQ(get_profile_int("MaterialSelectDlg", "W", -1, 1), -1) << "nothing written at (0, 0)";
    dlg->MoveWindow(30, 40, 600, 400);
    save_material_dialog_placement(*dlg);
    EXPECT_EQ(get_profile_int("MaterialSelectDlg", "X", -1, 1), 30);
    EXPECT_EQ(get_profile_int("MaterialSelectDlg", "Y", -1, 1), 40);
    EXPECT_EQ(get_profile_int("MaterialSelectDlg", "W", -1, 1), 600);
    EXPECT_EQ(get_profile_int("MaterialSelectDlg", "H", -1, 1), 400);
    EXPECT_EQ(get_profile_int("MaterialSelectDlg", "Thumbnails", -1, 1), 1);
    dlg->DestroyWindow();
    // A new picker opens where the last one was.
    dlg = open();
    CRect r;
    dlg->GetWindowRect(&r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.Width(), 600);
    EXPECT_EQ(dlg->m_thumbnails, 1);
    dlg->DestroyWindow();
}

TEST_F(PickerTest, CategoriesOfTheModelsMaterials)
{
    // Builds a material from its opacity, reflectivity, glow, self-glow and edited-settings text.
    auto material = [](const char* name, double alpha, double highlight, double glow, double self_glow, const char* edited) {
        cl_material_libtree_material m;
        m.name = name;
        m.opacity = alpha;
        m.reflectivity = highlight;
        m.glow = glow;
        m.self_glow = self_glow;
        m.edited_settings = edited;
        return m;
    };
    const cl_material_libtree_material plain = material("Plain", 1.0, 0, 0, 0, "");
    const cl_material_libtree_material nearly = material("Nearly", 0.999, 0, 0, 0, "");
    const cl_material_libtree_material lit = material("Lit", 1.0, 0.5, 0.2, 0.3, "x");
    // The default material has every property set, yet it appears only under "" and "All".
    const cl_material_libtree_material standard = material(DEFAULT_MATERIAL_NAME, 0.5, 1, 1, 1, "x");
    struct {
        const char* category;
        bool plain, nearly, lit, standard;
    } cases[] = {
        {"", true, true, true, true},
        {"All", true, true, true, true},
        {"Reflective", false, false, true, false},
        {"Illuminated", false, false, true, false},
        {"Self Glow", false, false, true, false},
        {"Transparent", false, true, false, false},
        {"Edited", false, false, true, false},
        {"Anything", true, true, true, false},
    };
    // Opacity 0.999 already counts as transparent. An unknown category such as "Anything" takes
    // every material except the default one.
    for (const auto& c : cases) {
        EXPECT_EQ(model_material_in_category(plain, c.category), c.plain) << c.category;
        EXPECT_EQ(model_material_in_category(nearly, c.category), c.nearly) << c.category;
        EXPECT_EQ(model_material_in_category(lit, c.category), c.lit) << c.category;
        EXPECT_EQ(model_material_in_category(standard, c.category), c.standard) << c.category;
    }
}

}  // namespace
