// The renderer options dialog: up or not, closing it, and its pages brought up to date (the
// current page's values exchanged, the open image pages' commands run in order).
#include "dialogs_fixture.h"

#include "zev/dialogs/zev_dialog_tabs.h"
#include "zev/dialogs/zev_options_dialog.h"

class OptionsDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        for (const char* name : {"dc_lumivex_options_setup", "dc_background_dlg", "dc_foreground_dlg"})
            get_dialog_command_table().add_command(2, name, dialog_test_record, 0, "");
        write("lumivex", "lumivex_background_tab.dcl", R"(lumivex_background_tab : dialog { label = "Background"; modeless = 1;
            fixed_location = 1; edit_box { sid = "sky"; global = "slumivex_sky"; } })");
        write("lumivex", "lumivex_hdri_tab1.dcl", R"(lumivex_hdri_tab1 : dialog { label = "HDRI"; modeless = 1; fixed_location = 1; })");
    }
    cl_dynamic_dialog* open_options(const std::string& tabs)
    {
        write("lumivex", "lumivex_options.dcl", R"(lumivex_options : dialog { label = "Options%"; modeless = 1;
            tab_ctrl { sid = "subdlg"; width = 200; height = 100; )" +
                                                          (tabs.empty() ? "" : "init_command { " + tabs + " }") + " } }");
        long long r = dlg_load_dialog_or_sub("lumivex_options", nullptr, "", 1, 0, true);
        return r > 2 ? reinterpret_cast<cl_dynamic_dialog*>(static_cast<intptr_t>(r)) : nullptr;
    }
};

TEST_F(OptionsDialogTest, ThePagesAreBroughtUpToDate)
{
    EXPECT_FALSE(is_options_dialog_up());
    update_options_dialog(true);  // not open: nothing
    get_global_variable_array().set_global_String("slumivex_sky", "Blue", 0);
    cl_dynamic_dialog* options = open_options(R"(dc_add_tab("Background", "lumivex_background_tab");
        dc_add_tab("HDRI", "lumivex_hdri_tab1"); dc_start_tab();)");
    ASSERT_NE(options, nullptr) << debug_text();
    EXPECT_TRUE(is_options_dialog_up());
    cl_dynamic_dialog* page = find_open_dialog("lumivex_background_tab");
    ASSERT_NE(page, nullptr);
    page->set_item_text("sky", "Sunset");
    update_options_dialog(true);
    EXPECT_EQ(global_string("slumivex_sky"), "Sunset");
    // Only the open image pages run their commands (the HDRI page was never shown).
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_lumivex_options_setup init", "dc_background_dlg lumivex_background_tab init",
                                               "dc_background_dlg lumivex_background_tab load_background_image",
                                               "dc_background_dlg lumivex_background_tab enable_buttons"}));
    get_global_variable_array().set_global_String("slumivex_sky", "Night", 0);
    update_options_dialog(false);
    EXPECT_EQ(page->get_item_text("sky"), "Night");
    close_options_dialog();
    EXPECT_FALSE(is_options_dialog_up());
    close_options_dialog();  // closing a closed one does nothing
}

TEST_F(OptionsDialogTest, NoCurrentTabIsAnInvalidArgument)
{
    ASSERT_NE(open_options(""), nullptr);
    bool invalid = false;
    try {
        update_options_dialog(true);
    } catch (CInvalidArgException* e) {
        e->Delete();
        invalid = true;
    }
    EXPECT_TRUE(invalid);
}

// The page commands that this system's command table does not hold are reported when they
// run, as every unknown command is: one error per command line, in order, and the pages' own
// values are still exchanged.
class OptionsDialogUnknownCommandsTest : public OptionsDialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        write("lumivex", "lumivex_background_tab.dcl", R"(lumivex_background_tab : dialog { label = "Background"; modeless = 1;
            fixed_location = 1; edit_box { sid = "sky"; global = "slumivex_sky"; } })");
    }
};

TEST_F(OptionsDialogUnknownCommandsTest, AreReportedAsNotDefined)
{
    cl_dynamic_dialog* options = open_options(R"(dc_add_tab("Background", "lumivex_background_tab"); dc_start_tab();)");
    ASSERT_NE(options, nullptr) << debug_text();
    find_open_dialog("lumivex_background_tab")->set_item_text("sky", "Dawn");
    zev_debug_output_clear();
    update_options_dialog(true);
    EXPECT_EQ(global_string("slumivex_sky"), "Dawn");
    std::vector<std::string> reported;
    for (const std::string& line : zev_debug_output_lines())
        if (size_t at = line.find("Command not defined in this project: "); at != std::string::npos)
            reported.push_back(line.substr(at + 37));
    EXPECT_EQ(reported, (std::vector<std::string>{"dc_lumivex_options_setup", "dc_background_dlg", "dc_background_dlg",
                                                  "dc_background_dlg"}));
}
