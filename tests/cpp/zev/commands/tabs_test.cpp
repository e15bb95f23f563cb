// Tab dialogs: the edition filter of added tabs, sub-dialogs loaded on first selection and kept,
// selection by index with its limits, wizards that finish on their last tab, the tab commands'
// lookups, and the Ruby-side tab name.
#include "zev/dialogs/dialogs_fixture.h"
#include "zev/dialogs/zev_dialog_tabs.h"

namespace {

void set_bool(const char* name, bool on)
{
    // The bool global is written as a BYTE at index 0.
    BYTE v = on ? 1 : 0;
    get_global_variable_array().set_global_bool(name, &v, 0);
}

}  // namespace

class TabsTest : public DialogTest {
protected:
    // Writes test_first, test_second and test_third. Each is modeless and fixed, with one edit box
    // "e_<page>" bound to "stest_<page>". Only test_third gets the finish label "Done" and a
    // finish command that records "finish".
    void write_pages()
    {
        for (const char* page : {"first", "second", "third"}) {
            std::string text = std::string("test_") + page + " : dialog { label = \"" + page +
                               "\"; modeless = 1; fixed_location = 1;\n";
            if (std::string(page) == "third") text += "finish_label = \"Done\"; finish_command = dc_test_rec(0, \"finish\");";
            text += std::string("  edit_box { sid = \"e_") + page + "\"; global = \"stest_" + page + "\"; } }\n";
            write("test", std::string("test_") + page + ".dcl", text);
        }
    }
    // The main tab dialog, its tabs added by the tab control's init commands.
    std::string tab_dialog(const std::string& extra_tabs = "") const
    {
        // "Tone" reuses the first page, and extra tabs go in before dc_start_tab. The tab index is
        // kept in itest_tab. "back" passes -2 and "next" passes -1 to dc_sel_tab.
        return R"(test_dlg : dialog { label = "Tabs%";
            tab_ctrl { sid = "subdlg"; global = "itest_tab"; width = 200; height = 120;
                init_command { dc_add_tab("First", "test_first"); dc_add_tab("Tone", "test_first");
                               dc_add_tab("Second", "test_second"); dc_add_tab("Third", "test_third"); )" +
               extra_tabs + R"( dc_start_tab(); } }
            button_row { push_button { sid = "back"; label = "Back"; command = dc_sel_tab(-2, "subdlg"); }
                         push_button { sid = "next"; label = "Next"; command = dc_sel_tab(-1, "subdlg"); }
                         push_button { sid = "IDCANCEL"; label = "Cancel"; } } })";
    }
    // When there is no dialog, the null is passed on to as_tabs_box instead of looking the control
    // up.
    static cl_tabs_box* tabs_of(cl_dynamic_dialog* d) { return as_tabs_box(d ? d->get_control("subdlg") : nullptr); }
    static std::string window_text(cl_dynamic_dialog* d, const char* sid)
    {
        // Gives an empty text when the control cannot be found.
        CString t;
        if (cl_dialog_item* i = d->get_control(sid)) i->GetWindowText(t);
        return t.str();
    }
};

TEST_F(TabsTest, EditionSettingsFilterTheTabs)
{
    // Each row names a tab, the mode flags that are turned on, and whether the tab is expected to
    // pass the filter.
    struct row {
        const char* tab;
        std::vector<const char*> on;
        bool added;
    };
    const row rows[] = {
        {"Tone", {}, false},
        {"Tone", {"bqj_is_pelgrin_batch"}, true},
        {"Fgnd", {"bqj_is_pelgrin_batch"}, false},
        {"Render", {}, true},
        {"Walls", {}, false},  // a room tab outside room mode
        {"Walls", {"bzyn_is_tessmoor"}, true},
        {"Sky", {"bzyn_is_tessmoor"}, false},
        {"Sky", {"bzyn_is_tessmoor", "blx_auto_room_show_all_tabs"}, true},
        {"Render", {"bzyn_is_tessmoor"}, true},
        {"Create_Room", {"bzyn_is_tessmoor"}, false},
        {"Create_Room", {"blx_load_auto_room_tab"}, true},
        {"Room_Debug", {"blx_load_auto_room_tab"}, false},
        {"Room_Debug", {"blx_load_auto_room_tab", "blx_show_room_debug_tab"}, true},
        {"Plants", {"bzyn_is_bricscad"}, false},
        {"Special", {"bzyn_is_tarrow"}, false},
        {"Camera", {"blx_lumivex_zyn_mode"}, false},  // the first Camera row: Z = 0
        {"Camera", {}, true},
        {"Camera", {"bzyn_is_acad_oem"}, false},
        {"Iray", {"blx_lumivex_zyn_mode"}, false},
        {"Sun", {"blx_lumivex_zyn_mode"}, true},
        {"Sun", {"blx_lowend_render_mode"}, false},
        {"HDRi", {"blx_lowend_render_mode"}, true},
        {"Product tab", {"blx_lumivex_zyn_mode", "blx_lowend_render_mode", "bzyn_is_tessmoor"}, true},
    };
    const char* all[] = {"bqj_is_pelgrin_batch", "bzyn_is_tessmoor", "blx_auto_room_show_all_tabs",
                         "blx_load_auto_room_tab", "blx_show_room_debug_tab", "bzyn_is_bricscad", "bzyn_is_tarrow",
                         "blx_lumivex_zyn_mode", "bzyn_is_acad_oem", "blx_lowend_render_mode"};
    for (const row& r : rows) {
        // Every flag is cleared before a row's own flags are set, so the rows stay independent.
        for (const char* n : all) set_bool(n, false);
        for (const char* n : r.on) set_bool(n, true);
        std::string on;
        for (const char* n : r.on) on += std::string(n) + " ";
        EXPECT_EQ(r.added, tab_passes_filter(r.tab)) << r.tab << " with " << on;
    }
}

TEST_F(TabsTest, SubDialogsLoadOnFirstSelectionAndStay)
{
    write_pages();
    cl_dynamic_dialog* d = open(tab_dialog());
    ASSERT_TRUE(d);
    cl_tabs_box* tabs = tabs_of(d);
    ASSERT_TRUE(tabs);
    // Of the four tabs added, "Tone" fails the filter, which leaves three.
    ASSERT_EQ(3, tabs->get_tab_count());  // "Tone" is refused outside batch mode
    EXPECT_EQ("First", tabs->get_cur_tab_text().str());
    cl_dynamic_dialog* first = tabs->sub_dialog;
    ASSERT_TRUE(first);
    EXPECT_EQ("test_first", first->name.str());
    // stab_current_tab holds the name of the shown page dialog, not the tab's label.
    EXPECT_EQ("test_first", global_string("stab_current_tab"));
    EXPECT_TRUE(first->IsWindowVisible());
    // The page is shown as a child window inside the tab dialog.
    EXPECT_TRUE(first->GetStyle() & WS_CHILD);
    // On the first tab "back" is disabled and "next" is enabled.
    EXPECT_FALSE(d->get_control("back")->IsWindowEnabled());
    EXPECT_TRUE(d->get_control("next")->IsWindowEnabled());

    // A value typed on a tab is collected when another tab is shown.
    first->get_control("e_first")->SetWindowText("typed");
    // Selecting tab 1 reads the typed text into stest_first, writes 1 to itest_tab, hides the
    // first page and loads the second.
    tabs->select_tab(1);
    EXPECT_EQ("typed", global_string("stest_first"));
    EXPECT_EQ(1, global_int("itest_tab"));
    EXPECT_FALSE(first->IsWindowVisible());
    ASSERT_TRUE(tabs->sub_dialog);
    EXPECT_EQ("test_second", tabs->sub_dialog->name.str());
    EXPECT_TRUE(d->get_control("back")->IsWindowEnabled());

    tabs->select_tab(0);
    // Returning to tab 0 brings back the same page object. The debug trace confirms only two
    // loads, one for the first page and one for the second.
    EXPECT_EQ(first, tabs->sub_dialog);  // the same object again, not a second load
    EXPECT_TRUE(first->IsWindowVisible());
    int loads = 0;
    for (const std::string& l : zev_debug_output_lines()) loads += l.find("Load New sub dialog") != std::string::npos;
    EXPECT_EQ(2, loads);
}

TEST_F(TabsTest, SelectionIsClampedToTheTabs)
{
    write_pages();
    cl_dynamic_dialog* d = open(tab_dialog());
    cl_tabs_box* tabs = tabs_of(d);
    ASSERT_TRUE(tabs);
    struct step {
        int index, expected;
    };
    // -2 steps back and -1 steps forward. From 0, back stays at 0. Forward reaches 1, then 2, and
    // stays at 2. 99 lands on 2, -2 then gives 1, and -5 gives 0. itest_tab follows every step.
    for (step s : {step{-2, 0}, step{-1, 1}, step{-1, 2}, step{-1, 2}, step{99, 2}, step{-2, 1}, step{-5, 0}}) {
        tabs->select_tab(s.index);
        EXPECT_EQ(s.expected, tabs->get_cur_tab()) << "select_tab(" << s.index << ")";
        EXPECT_EQ(s.expected, global_int("itest_tab"));
    }
    // On the last tab the sub-dialog's finish label names the button.
    tabs->select_tab(2);
    ASSERT_TRUE(tabs->sub_dialog);
    EXPECT_EQ("Done", tabs->sub_dialog->dialog_item.dcl_data.finish_label.str());
    EXPECT_EQ("Done", window_text(d, "next"));
    EXPECT_TRUE(d->get_control("next")->IsWindowEnabled());
    tabs->select_tab(1);
    EXPECT_EQ("Next", window_text(d, "next"));
}

TEST_F(TabsTest, StartTabSelectsTheSavedTabAndTheUserCanSwitch)
{
    write_pages();
    // The saved index 1 makes dc_start_tab open on the second tab.
    int saved = 1;
    get_global_variable_array().set_global_int("itest_tab", &saved, 0);
    cl_dynamic_dialog* d = open(tab_dialog());
    cl_tabs_box* tabs = tabs_of(d);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(1, tabs->get_cur_tab());
    ASSERT_TRUE(tabs->sub_dialog);
    EXPECT_EQ("test_second", tabs->sub_dialog->name.str());
    // The user's click on a tab writes the global and runs the control's command (dc_do_tab).
    write("test", "test_user.dcl", R"(test_user : dialog { label = "U%";
        tab_ctrl { sid = "subdlg"; global = "itest_tab"; width = 200; height = 120;
            init_command { dc_add_tab("First", "test_first"); dc_add_tab("Third", "test_third"); dc_start_tab(); }
            command = dc_do_tab(); }
        push_button { sid = "IDCANCEL"; label = "Cancel"; } })");
    // In the two-tab user dialog "Third" is index 1. Selecting it writes 1 to itest_tab and makes
    // test_third the current tab dialog.
    d->DestroyWindow();
    queue("select", "subdlg", "Third");
    queue("click", "Cancel");
    EXPECT_EQ(2, dlg_load_dialog_or_sub("test_user", nullptr, "", 0, 0, true));
    EXPECT_EQ(1, global_int("itest_tab"));
    EXPECT_EQ("test_third", global_string("stab_current_tab"));
}

TEST_F(TabsTest, NextOnTheLastTabFinishesTheWizardWithOk)
{
    write_pages();
    // The first two clicks move from tab 0 to tab 2. The third click, on the last tab, runs the
    // finish command and ends the run with 1.
    queue("click", "next");
    queue("click", "next");
    queue("click", "next");
    // On failure, the UI events are listed to show where the run went.
    EXPECT_EQ(1, run(tab_dialog())) << [] { std::string e; for (auto& x : zev_ui_events()) e += x + "\n"; return e; }();
    EXPECT_EQ((std::vector<std::string>{"dc_test_rec 0 finish"}), log());
    EXPECT_TRUE(traced("index: 2 size: 3 command: 1"));

    // Without finish commands on the last tab "next" changes nothing there.
    write("test", "test_third.dcl", "test_third : dialog { label = \"t\"; modeless = 1; fixed_location = 1; text { label = \"page\"; } }\n");
    // The log is cleared so that the empty check below sees only this second part.
    dialog_test_log().clear();
    cl_dynamic_dialog* d = open(tab_dialog());
    cl_tabs_box* tabs = tabs_of(d);
    ASSERT_TRUE(tabs);
    tabs->select_tab(2);
    ASSERT_TRUE(tabs->sub_dialog);
    EXPECT_EQ("Next", window_text(d, "next"));
    EXPECT_FALSE(d->get_control("next")->IsWindowEnabled());
    cl_dialog_command_line line("dc_sel_tab");
    line.add_parameter("-1", 2);
    cl_dialog_command command(&line, d, d->get_control("next"));
    EXPECT_EQ(1, command.run_command());
    EXPECT_TRUE(get_dialog_table().contains(d));
    EXPECT_EQ(2, tabs->get_cur_tab());
    EXPECT_TRUE(log().empty());
}

TEST_F(TabsTest, TabCommandsReportWhatTheyCannotFind)
{
    write_pages();
    cl_dynamic_dialog* d = open(tab_dialog());
    ASSERT_TRUE(d) << debug_text();
    struct row {
        const char* command;
        std::vector<const char*> parameters;
        int result;
        const char* trace;
    };
    // A missing page, a missing control and a control that is not a tab control each return -1
    // with their trace. Starting the tab control on test_dlg returns 0. dc_sel_tab from a control
    // that is not a tab item returns 1 and changes nothing.
    const row rows[] = {
        {"dc_start_tab", {"subdlg", "test_missing"}, -1, "Cannot find tab dialog: test_missing"},
        {"dc_do_tab", {"nothing", ""}, -1, "Cannot find tab control: nothing"},
        {"dc_do_tab", {"next", ""}, -1, "control is not a tab control"},
        {"dc_start_tab", {"subdlg", "test_dlg"}, 0, nullptr},
        {"dc_sel_tab", {"1", "next", ""}, 1, nullptr},  // not a tab item: nothing happens
    };
    for (const row& r : rows) {
        // The debug output is cleared before each row, so that a trace check cannot match another
        // row's trace.
        zev_debug_output_clear();
        cl_dialog_command_line line(r.command);
        for (const char* p : r.parameters) line.add_parameter(p, 2);
        cl_dialog_command command(&line, d, &d->dialog_item);
        EXPECT_EQ(r.result, command.run_command()) << r.command;
        if (r.trace) EXPECT_TRUE(traced(r.trace)) << r.command << ": " << debug_text();
    }
    // None of the rows moved the selection away from the first tab.
    EXPECT_EQ(0, tabs_of(d)->get_cur_tab());
}

TEST_F(TabsTest, ReplacingTheTabDialogCancelsTheShownOne)
{
    write_pages();
    write("test", "test_page2.dcl", "test_page2 : dialog { label = \"p2\"; modeless = 1; fixed_location = 1; text { label = \"page\"; } }\n");
    cl_dynamic_dialog* d = open(tab_dialog());
    cl_tabs_box* tabs = tabs_of(d);
    ASSERT_TRUE(tabs && tabs->sub_dialog);
    // With itest_page at 2 the replacement name becomes "test_page2". Run from the shown page, the
    // command closes test_first, loads test_page2 in its place and renames the current tab.
    int two = 2;
    get_global_variable_array().set_global_int("itest_page", &two, 0);
    cl_dialog_command_line line("dc_replace_tab_dialog");
    line.add_parameter("test_page", 2);
    line.add_parameter("itest_page", 2);
    cl_dialog_command command(&line, tabs->sub_dialog, tabs->sub_dialog->get_main_item());
    EXPECT_EQ(0, command.run_command());
    EXPECT_FALSE(find_open_dialog("test_first"));
    ASSERT_TRUE(tabs->sub_dialog) << debug_text();
    EXPECT_EQ("test_page2", tabs->sub_dialog->name.str());
    EXPECT_EQ("test_page2", tabs->get_cur_tab_name().str());
    // From a dialog without a hosting tab dialog: -1.
    cl_dialog_command lone(&line, d, &d->dialog_item);
    EXPECT_EQ(-1, lone.run_command());
}

TEST_F(TabsTest, ASubDialogThatClosedItselfIsLoadedAgain)
{
    write_pages();
    write("test", "test_first.dcl", R"(test_first : dialog { label = "f"; modeless = 1; fixed_location = 1;
        push_button { sid = "quit"; label = "Quit"; command = dc_test_close(); } })");
    cl_dynamic_dialog* d = open(tab_dialog());
    cl_tabs_box* tabs = tabs_of(d);
    ASSERT_TRUE(tabs && tabs->sub_dialog);
    cl_dynamic_dialog* first = tabs->sub_dialog;
    // Cancelling removes the page from the dialog table while it is still the current tab.
    first->OnCancel();  // the pane goes away while its tab is current
    ASSERT_FALSE(get_dialog_table().contains(first));
    cl_dialog_command_line line("dc_do_tab");
    line.add_parameter("subdlg", 2);
    cl_dialog_command command(&line, d, &d->dialog_item);
    // dc_do_tab finds that the page is gone and loads a new test_first, which is in the table
    // again.
    EXPECT_EQ(0, command.run_command());
    ASSERT_TRUE(tabs->sub_dialog);
    EXPECT_TRUE(get_dialog_table().contains(tabs->sub_dialog));
    EXPECT_EQ("test_first", tabs->sub_dialog->name.str());
}

TEST_F(TabsTest, AddedTabsNameNumberedSubDialogsAndTranslatedLabels)
{
    write_pages();
    int two = 2;
    get_global_variable_array().set_global_int("itest_page", &two, 0);
    // The fourth argument names an int global. Its value 2 is appended to "test_page", so the
    // entry's dialog is "test_page2" while its text and image stay as given. There is no entry
    // past index 3.
    cl_dynamic_dialog* d = open(tab_dialog(R"(dc_add_tab("Numbered", "test_page", "page.png", "itest_page");)"));
    cl_tabs_box* tabs = tabs_of(d);
    ASSERT_TRUE(tabs);
    ASSERT_EQ(4, tabs->get_tab_count());
    cl_tab_entry* e = tabs->entry(3);
    ASSERT_TRUE(e);
    EXPECT_EQ("Numbered", e->text.str());
    EXPECT_EQ("test_page2", e->name.str());
    EXPECT_EQ("page.png", e->image_name.str());
    EXPECT_FALSE(tabs->entry(4));
}
