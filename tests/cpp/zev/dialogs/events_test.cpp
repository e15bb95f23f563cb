// Events through the UI driver: OK, Cancel and Enter, exit and cleanup commands that keep a
// dialog open, retire buttons, commands that close their own dialog, arrow keys, the model
// callbacks, dialog groups, saved positions; and the command table and command lines.
#include "dialogs_fixture.h"
#include "zev/base/zev_std_profile.h"
#include "zev/dialogs/zev_tip_wnd.h"

namespace {

// "dc_test_global": records the string setting named by its first parameter.
int dialog_test_global(cl_dialog_command* c)
{
    // Reading the setting while the command runs shows what the dialog had already collected from
    // its controls.
    CString name = c->get_string_parameter(1, "");
    dialog_test_log().push_back("global " + get_global_variable_array().get_global_String(name, false, 0).str());
    return 0;
}

// "dc_test_bounded": records its first parameter; stops its list once it has run 20 times, so
// that a command list that keeps starting itself again ends.
int dialog_test_bounded(cl_dialog_command* c)
{
    dialog_test_log().push_back(c->get_string_parameter(1, "").str());
    // The log is shared, so the cap counts every entry since the last clear; a row whose commands
    // kept restarting would show 20 entries instead of one or two.
    return dialog_test_log().size() >= 20 ? -1 : 0;
}

}  // namespace

class EventsTest : public DialogTest {
protected:
    void SetUp() override
    {
        // The base SetUp empties and refills the command table, so it must run before these two
        // commands are added.
        DialogTest::SetUp();
        get_dialog_command_table().add_command(2, "dc_test_global", dialog_test_global, 0, "");
        get_dialog_command_table().add_command(2, "dc_test_bounded", dialog_test_bounded, 0, "");
    }
};

TEST_F(EventsTest, OkAndCancelBothCollectTheValues)
{
    const char* text = R"(test_dlg : dialog { label = "E%";
        edit_box { sid = "name"; global = "stest_name"; }
        button_row { comm_ok; push_button { sid = "IDCANCEL"; label = "Cancel"; } } })";
    // The driver plays queued steps in order while the modal dialog runs: first typing into
    // "name", then clicking OK.
    queue("set_text", "name", "typed");
    queue("click", "OK");
    EXPECT_EQ(run(text), 1);
    EXPECT_EQ(global_string("stest_name"), "typed");
    queue("set_text", "name", "then cancelled");
    queue("key", "Escape");
    // Escape cancels with 2, yet the typed text still reaches the setting, so Cancel collects
    // values just as OK does with its result 1.
    EXPECT_EQ(run(text), 2);
    EXPECT_EQ(global_string("stest_name"), "then cancelled");
    EXPECT_TRUE(get_dialog_table().dialogs().empty());
}

TEST_F(EventsTest, NegativeExitCommandKeepsTheDialogOpen)
{
    queue("click", "OK");
    queue("dump");
    // The exit command returns -1, which keeps the dialog open after OK. Once the queue runs dry
    // the driver cancels, giving 2, and the cleanup command runs once as the dialog closes.
    EXPECT_EQ(run(R"(test_dlg : dialog { label = "X%"; exit_command = dc_test_rec(-1);
        cleanup_command = dc_test_rec(0, "cleanup"); comm_ok; })"), 2);
    // OK ran the exit command and stayed; the driver then ran dry and cancelled.
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec -1", "dc_test_rec 0 cleanup"}));
    int dumps = 0;
    // rfind with position 0 matches only at the start, so this counts the events beginning with
    // "dump: ".
    for (const std::string& e : zev_ui_events()) dumps += e.rfind("dump: ", 0) == 0;
    EXPECT_EQ(dumps, 1);  // the dialog was still there after OK
}

TEST_F(EventsTest, ButtonsRunTheirCommandsAfterCollecting)
{
    queue("set_text", "name", "seen by the command");
    queue("click", "go");
    queue("click", "done");
    EXPECT_EQ(run(R"(test_dlg : dialog { label = "B%";
        edit_box { sid = "name"; global = "stest_b"; }
        push_button { sid = "go"; label = "Go"; command = dc_test_global("stest_b"); }
        retirement_button { sid = "done"; label = "Done"; command = dc_test_rec(0, "retiring"); } })"),
              1);
    // The first entry shows the typed text was already in "stest_b" when go's command ran; the
    // retirement button runs its command and ends the dialog with 1.
    EXPECT_EQ(log(), (std::vector<std::string>{"global seen by the command", "dc_test_rec 0 retiring"}));
}

TEST_F(EventsTest, CommandThatClosesItsDialogEndsTheClick)
{
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "C%"; modeless = 1;
        push_button { sid = "close"; label = "Close"; command { dc_test_close(); dc_test_rec(5); } } })");
    ASSERT_NE(d, nullptr);
    HWND button = d->get_control("close")->GetSafeHwnd();
    SendMessageA(button, BM_CLICK, 0, 0);  // the dialog is gone when the click returns
    // The first command line closes the dialog, so the second, dc_test_rec(5), never runs.
    EXPECT_EQ(log(), (std::vector<std::string>{"close"}));
    EXPECT_TRUE(get_dialog_table().dialogs().empty());
    EXPECT_FALSE(IsWindow(button));
}

TEST_F(EventsTest, EnterRunsTheFocusedControlsCrCommandAndStaysOpen)
{
    queue("set_text", "name", "x");
    queue("key", "Enter");
    queue("dump");
    EXPECT_EQ(run(R"(test_dlg : dialog { label = "R%";
        edit_box { sid = "name"; cr_command = dc_test_rec(1, "enter"); } comm_ok; })"),
              2);
    // Enter runs the edit box's cr_command once and does not press OK; the dump still finds the
    // dialog, and the driver later cancels with 2.
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0], "dc_test_rec 1 enter");
}

TEST_F(EventsTest, ArrowKeysRunTheDialogsArrowCommandsWithTheKey)
{
    queue("set_text", "name", "x");
    queue("key", "Ctrl-Shift-Up");
    queue("key", "Left");
    EXPECT_EQ(run(R"(test_dlg : dialog { label = "A%"; arrow_command = rb_arrow("%KEY%", "%dlg%");
        edit_box { sid = "name"; } })"),
              2);
    // %KEY% becomes the key's name with its modifiers and %dlg% the dialog's name, and the
    // double-quoted parameters reach the Ruby hook in single quotes.
    EXPECT_EQ(log(), (std::vector<std::string>{"ruby rb_arrow('Ctrl-Shift-Up', 'test_dlg')",
                                               "ruby rb_arrow('Left', 'test_dlg')"}));
}

TEST_F(EventsTest, ModelSettingsAreAskedForAndHandedBack)
{
    queue("key", "Escape");
    EXPECT_EQ(run(R"(test_dlg : dialog { label = "M%"; use_database_globals = 1; comm_ok; })"), 2);
    // With use_database_globals the dialog asks the Ruby side for the model's settings when it
    // opens and hands them back when it closes, even by Escape.
    EXPECT_EQ(log(), (std::vector<std::string>{"ruby rb_get_globals_from_sketchup_model",
                                               "ruby rb_save_globals_to_sketchup_model"}));
}

TEST_F(EventsTest, OpeningADialogOfAClassClosesTheOthersOfIt)
{
    cl_dynamic_dialog* a = open(R"(test_a : dialog { label = "A%"; modeless = 1; class = "grp"; })", "test_a");
    cl_dynamic_dialog* b = open(R"(test_b : dialog { label = "B%"; modeless = 1; class = "grp"; })", "test_b");
    ASSERT_EQ(get_dialog_table().dialogs().size(), 1u);  // b closed a
    EXPECT_EQ(get_dialog_table().dialogs()[0], b);
    (void)a;
    // The same name opened again plainly returns the open dialog.
    long long again = dlg_load_dialog_or_sub("test_b", nullptr, "", 0, 0, true);
    // Loading the name of a dialog that is already open gives back that dialog instead of a second
    // one.
    EXPECT_EQ(reinterpret_cast<cl_dynamic_dialog*>(static_cast<intptr_t>(again)), b);
}

TEST_F(EventsTest, PositionIsSavedAndRestored)
{
    queue("key", "Escape");
    run(R"(test_dlg : dialog { label = "P%"; comm_ok; })");
    // Closing the modal dialog stored its x, 30 here, under "<name>_x" in the "Dialogs" section. A
    // value written there places the next dialog of that name 200 pixels right of the host's
    // client origin.
    EXPECT_EQ(get_profile_int("Dialogs", "test_dlg_x", -1, 1), 30);
    write_profile_int("Dialogs", "test_dlg_x", 200);
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "P%"; modeless = 1; })");
    ASSERT_NE(d, nullptr);
    RECT r;
    d->GetWindowRect(&r);
    POINT origin{0, 0};
    zev_dialog_host_window()->ClientToScreen(&origin);
    EXPECT_EQ(r.left - origin.x, 200);
}

TEST_F(EventsTest, BadNamesAndFiles)
{
    // A result of 0 means no dialog was loaded: here for a name without an underscore, and next
    // for a file that does not exist.
    EXPECT_EQ(dlg_load_dialog_or_sub("settings", nullptr, "", 0, 0, true), 0);
    EXPECT_TRUE(traced("Dialog name must contain an underscore: appl_name: 'settings'"));
    EXPECT_EQ(dlg_load_dialog_or_sub("test_missing", nullptr, "", 0, 0, true), 0);
    EXPECT_EQ(run("test_dlg : dialog { label = \"x\" }\n"), 0) << debug_text();
    // A control that names no prototype is reported; the dialog shows without it.
    EXPECT_EQ(run(R"(test_dlg : dialog { label = "U%"; INCLUDE_NOTHING; })"), 2);
    EXPECT_TRUE(traced("INCLUDE_NOTHING")) << debug_text();
    // Every run here was modal, so none leaves a dialog in the table.
    EXPECT_TRUE(get_dialog_table().dialogs().empty());
}

// ---- command lines -------------------------------------------------------------------------------

class CommandsTest : public DialogTest {
protected:
    // add makes each line with new, and clear_list deletes them before emptying the array, so a
    // test that reuses the list clears it first.
    cl_dialog_command_list list;
    int run_list(cl_dynamic_dialog* d)
    {
        // The list runs for the dialog with its main item as the calling control.
        return list.run_commands(d, d->get_main_item());
    }
    void clear_list()
    {
        for (cl_dialog_command_line* l : list.lines) delete l;
        list.lines.RemoveAll();
    }
    void add(const char* name, std::initializer_list<const char*> params, UINT type = 1)
    {
        // Every parameter of the line gets the same type: type 1 expands %...% names and type 2
        // keeps the text as written, as ParametersExpandByType shows.
        auto* line = new cl_dialog_command_line(name);
        for (const char* p : params) line->add_parameter(p, type);
        list.lines.Add(line);
    }
};

TEST_F(CommandsTest, ListResultsAndStops)
{
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "L%"; modeless = 1; })");
    ASSERT_NE(d, nullptr);
    add("dc_test_rec", {"0"});
    add("dc_test_rec", {"7"});
    add("dc_test_rec", {"3"});
    // The list gives the result of its last line, 3, not the largest, 7.
    EXPECT_EQ(run_list(d), 3);
    clear_list();
    dialog_test_log().clear();
    add("dc_test_rec", {"0"});
    add("dc_test_rec", {"-2"});
    add("dc_test_rec", {"9"});
    EXPECT_EQ(run_list(d), -1);  // a line's negative result comes back as -1 and stops the list
    // Only the first two lines ran; the 9 never reaches the log.
    EXPECT_EQ(log().size(), 2u);
    // Without a dialog the list gives -1.
    EXPECT_EQ(list.run_commands(nullptr, nullptr), -1);
}

TEST_F(CommandsTest, ParametersExpandByType)
{
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "P%"; modeless = 1;
        edit_box { sid = "ok"; global = "stest_g"; } })");
    ASSERT_NE(d, nullptr);
    cl_dialog_command_line line("dc_test_rec");
    line.add_parameter("%dlg%_%sid%", 1);
    line.add_parameter("%dlg%_%sid%", 2);
    line.add_parameter("%global%", 1);
    cl_dialog_command c(&line, d, d->get_control("ok"));
    // Type 1 expands %dlg% to the dialog's name and %sid% to the control's sid, giving
    // "test_dlg_ok"; type 2 keeps the text, and %global% gives the control's setting name.
    EXPECT_EQ(c.get_string_parameter(1, "d"), "test_dlg_ok");
    EXPECT_EQ(c.get_string_parameter(2, "d"), "%dlg%_%sid%");
    EXPECT_EQ(c.get_string_parameter(3, "d"), "stest_g");
    // Parameters are numbered from 1: index 4, past the three, and index 0 both give the default,
    // for numbers as well as strings.
    EXPECT_EQ(c.get_string_parameter(4, "d"), "d");
    EXPECT_EQ(c.get_string_parameter(0, "d"), "d");
    EXPECT_EQ(c.get_int_parameter(4, 17), 17);
    // Formatting expands only the type 1 parameters and puts each in double quotes, joined by
    // commas inside parentheses.
    EXPECT_EQ(line.format_parameters("test_dlg", d->get_control("ok")), "(\"test_dlg_ok\", \"%dlg%_%sid%\", \"stest_g\")");
}

TEST_F(CommandsTest, FailuresAreCaughtPerLine)
{
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "F%"; modeless = 1; })");
    ASSERT_NE(d, nullptr);
    add("dc_test_throw", {});
    add("dc_test_rec", {"1"});
    // The exception is caught for its line and traced with the command's text. The list gives -1
    // and the next line never runs, so the log stays empty.
    EXPECT_EQ(run_list(d), -1);
    // The text of the running command is cleared even when the command threw.
    EXPECT_TRUE(g_current_command_text.IsEmpty());
    EXPECT_TRUE(traced("Unknown error while running command : 'dc_test_throw()'"));
    EXPECT_TRUE(log().empty());
    clear_list();
    add("no_prefix", {});
    // A name without a known prefix is not found, and the list gives -1.
    EXPECT_EQ(run_list(d), -1);
    EXPECT_TRUE(traced("dialog command : 'no_prefix()' not found."));
    clear_list();
    add("dc_never_heard_of", {});
    // An unknown dc_ name resolves to the not-found command, which traces and gives 0, so the list
    // is not stopped.
    EXPECT_EQ(run_list(d), 0);
    EXPECT_TRUE(traced("Command not defined in this project: dc_never_heard_of"));
}

TEST_F(CommandsTest, RunByNamePassesAtMostTwoParameters)
{
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "N%"; modeless = 1; })");
    ASSERT_NE(d, nullptr);
    run_dc_command(d, "dc_test_rec", 3, "1", "2");
    run_dc_command(d, "dc_test_rec", 2, "%dlg%", "2");
    // A count of 2 passes both parameters, with %dlg% expanded; the count of 3 passed only the
    // first, as the first entry shows.
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec 1", "dc_test_rec test_dlg 2"}));
}

TEST_F(CommandsTest, TheTableOfCommands)
{
    cl_dialog_command_table& t = get_dialog_command_table();
    t.delete_all();
    add_dialog_commands();
    EXPECT_EQ(t.GetCount(), 59);
    // Looking up an unknown rb_ name adds an entry for it, with category 0xFFFFFFFF and the
    // automatic Ruby handler. The count grows from 59 to 60, and a second lookup returns the same
    // entry.
    cl_dialog_command_table_entry* rb = t.find_command("rb_new_method");
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->category, 0xFFFFFFFFu);
    EXPECT_EQ(rb->handler, &dc_run_rb_auto);
    EXPECT_EQ(t.find_command("rb_new_method"), rb);
    EXPECT_EQ(t.GetCount(), 60);
    // An unknown dc_ name resolves to the entry of dc_command_not_found.
    EXPECT_EQ(t.find_command("dc_unknown"), t.find_command("dc_command_not_found"));
    // Lookups are case-sensitive and need the prefix.
    EXPECT_EQ(t.find_command("Dc_load_dialog"), nullptr);
    EXPECT_EQ(t.find_command("load_dialog"), nullptr);
    EXPECT_EQ(t.find_command("rb_lumivex_support_dlg")->handler, &rb_lumivex_support_dlg);
    // Two names may share one handler.
    EXPECT_EQ(t.find_command("dc_show_stats")->handler, t.find_command("dc_window_add_rect")->handler);
}

TEST_F(CommandsTest, RubyCommandsQuoteTheirParameters)
{
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "Q%"; modeless = 1; })");
    ASSERT_NE(d, nullptr);
    add("rb_plain", {});
    add("rb_quoted", {"it's", "back\\slash", "%dlg%"});
    run_list(d);
    // Ruby parameters are single-quoted, with a backslash before each quote and backslash, and
    // %dlg% is expanded; a command with no parameters gets no parentheses.
    EXPECT_EQ(log(), (std::vector<std::string>{"ruby rb_plain", "ruby rb_quoted('it\\'s', 'back\\\\slash', 'test_dlg')"}));
}

TEST_F(EventsTest, ToolTipTextsDroppedFilesAndHeaderClicks)
{
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "T%"; modeless = 1;
        list_box_hdr_command = dc_test_rec(0, "header");
        edit_box { sid = "tip"; tool_tip = "A tip"; }
        edit_box { sid = "label"; help_label = "The help label"; }
        edit_box { sid = "long"; tool_tip = "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234"; }
        edit_box { sid = "none"; } })");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->GetExStyle() & WS_EX_CONTEXTHELP);
    // Builds the TTN_NEEDTEXTA request a tool tip sends for a control whose tool id is its window
    // handle; a false return means the control has no tip text.
    auto tip_of = [&](const char* sid) -> std::string {
        NMTTDISPINFOA info{};
        info.hdr.hwndFrom = d->get_control(sid)->GetSafeHwnd();
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(info.hdr.hwndFrom);
        info.hdr.code = TTN_NEEDTEXTA;
        if (!d->OnToolTipText(0, &info.hdr, nullptr)) return "(none)";
        return info.szText;
    };
    EXPECT_EQ(tip_of("tip"), "A tip");
    // help_label serves as the tip when no tool_tip is given.
    EXPECT_EQ(tip_of("label"), "The help label");
    // The 85-character tip is cut to 79, which with its terminator fills szText's 80 characters.
    EXPECT_EQ(tip_of("long").size(), 79u);
    EXPECT_EQ(tip_of("none"), "(none)");

    write("kwodll", "kwodll_get_rpc_obj.dcl", R"(kwodll_get_rpc_obj : dialog { label = "R%"; modeless = 1; })");
    long long rpc = dlg_load_dialog_or_sub("kwodll_get_rpc_obj", nullptr, "", 1, 0, true);
    ASSERT_GT(rpc, 2);
    HWND target = reinterpret_cast<cl_dynamic_dialog*>(static_cast<intptr_t>(rpc))->GetSafeHwnd();
    // Only the RPC file is taken: the .skp drop leaves the setting empty, while House.RPC stores
    // its name without the extension and its full path.
    zev_drop_files(target, {"/models/other.skp"});
    EXPECT_EQ(global_string("skwodll_rpc_obj_name"), "");
    zev_drop_files(target, {"/models/House.RPC"});
    EXPECT_EQ(global_string("skwodll_rpc_obj_name"), "House");
    EXPECT_EQ(global_string("slx_last_rpc_fullpath"), "/models/House.RPC");

    NMHEADERA header{};
    header.hdr.hwndFrom = d->get_control("none")->GetSafeHwnd();
    header.hdr.code = HDN_ITEMCLICKA;
    header.iItem = 4;
    header.iButton = 1;
    // A header click notification stores the item and subitem in the ilx_list_hdr settings and
    // runs the dialog's list_box_hdr_command.
    d->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(global_int("ilx_list_hdr_item"), 4);
    EXPECT_EQ(global_int("ilx_list_hdr_subitem"), 1);
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec 0 header"}));
}

TEST_F(EventsTest, ToolTipWindowTexts)
{
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "W%"; modeless = 1;
        edit_box { sid = "both"; label = "Name"; help_tip = "Who it is\nand more"; }
        group_column { help_tip = "From the group";
            check_box { sid = "inherit"; }
            check_box { sid = "quiet"; no_help = 1; help_tip = "never"; } }
        color_box { sid = "red"; }
        text_button { sid = "none"; } })");
    ASSERT_NE(d, nullptr);
    d->get_control("red")->color = RGB(255, 0, 0);
    d->get_control("red")->SetWindowText("");
    struct row {
        const char* sid;
        int shown;
        const char* text;
    } rows[] = {
        {"both", 1, "   Name  --   Who it is   \r\n   and more    "},
        {"inherit", 1, "   From the group    "},
        {"quiet", 0, nullptr},
        {"red", 1, "   RGB(255, 0, 0)    "},
    };
    for (const row& r : rows) {
        d->tip_window->hide();  // a visible tip at the same point is left as it is
        d->tip_window->text.Empty();
        // show_tool_tip gives 1 when it showed a tip and 0 when there was none.
        EXPECT_EQ(d->get_control(r.sid)->show_tool_tip(CPoint(0, 0)), r.shown) << r.sid;
        if (r.text) {
            EXPECT_EQ(d->tip_window->text, r.text) << r.sid;
        }
    }
    // The last row's tip is still shown, and hide takes it away.
    EXPECT_TRUE(d->tip_window->IsWindowVisible());
    d->tip_window->hide();
    EXPECT_FALSE(d->tip_window->IsWindowVisible());
}

TEST_F(EventsTest, LoadingOptions)
{
    // "tmp_" names come from the temporary folder.
    std::filesystem::path tmp = temp.root / "tmp_dialogs";
    std::filesystem::create_directories(tmp);
    // TEMP points at the folder only for this load, and the dialog belongs to the application
    // "tmp"; TEMP is removed afterwards so later tests do not see it.
    setenv("TEMP", tmp.c_str(), 1);
    FILE* f = std::fopen((tmp / "tmp_report.dcl").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("tmp_report : dialog { label = \"Report %\"; modeless = 1; }\n", f);
    std::fclose(f);
    long long r = dlg_load_dialog_or_sub("tmp_report", nullptr, "", 0, 0, true);
    ASSERT_GT(r, 2) << debug_text();
    EXPECT_EQ(reinterpret_cast<cl_dynamic_dialog*>(static_cast<intptr_t>(r))->application_name, "tmp");
    unsetenv("TEMP");

    // "modal" overrides the file's modeless; the option is also a defined name for #ifdef.
    write("test", "test_opt.dcl", "test_opt : dialog { label = \"O%\"; modeless = 1;\n#ifdef modal\n"
                                  "edit_box { sid = \"seen\"; global = \"stest_opt\"; }\n#endif\n}\n");
    queue("set_text", "seen", "modal after all");
    queue("key", "Escape");
    // The option "modal" makes this modeless file run modal, ending by Escape with 2. It also
    // defines modal for #ifdef, so the edit box exists and its typed text reaches the setting.
    EXPECT_EQ(dlg_load_dialog_or_sub("test_opt", nullptr, "modal", 0, 0, true), 2);
    EXPECT_EQ(global_string("stest_opt"), "modal after all");

    // "move_to_cursor" near the left edge puts the dialog at x 0, its top at the cursor.
    zev_set_cursor_pos(POINT{10, 300});
    write("test", "test_cur.dcl", "test_cur : dialog { label = \"C%\"; modeless = 1; push_button { width = 30; } }\n");
    long long c = dlg_load_dialog_or_sub("test_cur", nullptr, "move_to_cursor", 1, 0, true);
    ASSERT_GT(c, 2);
    RECT rc;
    reinterpret_cast<cl_dynamic_dialog*>(static_cast<intptr_t>(c))->GetWindowRect(&rc);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 300);
}

TEST_F(EventsTest, FixedMainDialogOverItsParentKeepsItsWidth)
{
    cl_dynamic_dialog* p = open(R"(test_parent : dialog { label = "P%"; modeless = 1; push_button { width = 100; } })",
                                "test_parent");
    ASSERT_NE(p, nullptr);
    write("test", "test_child.dcl", R"(test_child : dialog { label = "C%"; modeless = 1; fixed_location = 1;
        main_dialog = 1; push_button { width = 10; } })");
    // With p as its parent and fixed_location and main_dialog set, the dialog becomes a child
    // window, as the last check shows.
    long long c = dlg_load_dialog_or_sub("test_child", p, "", 0, 0, true);
    ASSERT_GT(c, 2);
    auto* child = reinterpret_cast<cl_dynamic_dialog*>(static_cast<intptr_t>(c));
    RECT t{0, 0, child->template_cx, child->template_cy};
    // The template size is in dialog units; MapDialogRect turns it into pixels to compare with the
    // client area.
    child->MapDialogRect(&t);
    RECT r, client;
    child->GetWindowRect(&r);
    child->GetClientRect(&client);
    EXPECT_EQ(client.right, t.right - t.left);            // the content keeps its size
    EXPECT_LE((r.right - r.left) - client.right, 8);      // and the window only its frame more
    EXPECT_EQ(child->GetStyle() & WS_CHILD, static_cast<DWORD>(WS_CHILD));
}

TEST_F(EventsTest, ResizingMovesAndStretchesControlsByTheirFactors)
{
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "S%"; modeless = 1; sizeable_dialog = 1;
        edit_box { sid = "wide"; sizeable_x = 1; }
        edit_box { sid = "still"; }
        edit_box { sid = "half"; moveable_x = 0.5; moveable_y = 1; } })");  // later records would take these moves
    ASSERT_NE(d, nullptr);
    // layout_window_rect holds each control's place before the resize, compared below with
    // rect_of, which maps screen coordinates into the dialog's client area.
    RECT wide0 = d->get_control("wide")->layout_window_rect, half0 = d->get_control("half")->layout_window_rect;
    RECT still0 = d->get_control("still")->layout_window_rect;
    RECT w;
    d->GetWindowRect(&w);
    // The window grows by 101 pixels across and 40 down. "wide" stretches by the whole 101, "half"
    // moves across by 0.5 × 101 = 50.5, rounded to 50, and down by 1 × 40, and "still" stays where
    // it was.
    d->MoveWindow(w.left, w.top, (w.right - w.left) + 101, (w.bottom - w.top) + 40, TRUE);
    RECT r;
    auto rect_of = [&](const char* sid) {
        d->get_control(sid)->GetWindowRect(&r);
        d->ScreenToClient(&r);
        return r;
    };
    RECT wide = rect_of("wide"), half = rect_of("half"), still = rect_of("still");
    EXPECT_EQ(wide.left, wide0.left);
    EXPECT_EQ(wide.right - wide.left, (wide0.right - wide0.left) + 101);
    EXPECT_EQ(half.left, half0.left + 50);  // floor(50.5 + 0.49999)
    EXPECT_EQ(half.top, half0.top + 40);
    EXPECT_EQ(still.left, still0.left);
    EXPECT_EQ(still.top, still0.top);
}

TEST_F(EventsTest, ADialogOpenedByACommandRunsInsideTheFirst)
{
    write("test", "test_inner.dcl", R"(test_inner : dialog { label = "Inner%";
        edit_box { sid = "inner_text"; global = "stest_inner"; }
        push_button { sid = "IDOK"; label = "Inner OK"; } })");
    // One queue serves both dialogs: the inner dialog, opened by the first click, takes the typing
    // and its OK, and the outer dialog then takes the two remaining clicks.
    queue("click", "open");
    queue("set_text", "inner_text", "from the inner dialog");
    queue("click", "Inner OK");
    queue("click", "after");
    queue("click", "OK");
    EXPECT_EQ(run(R"(test_dlg : dialog { label = "Outer%";
        push_button { sid = "open"; label = "Open"; command = dc_load_support_dialog("test_inner"); }
        push_button { sid = "after"; label = "After"; command = dc_test_global("stest_inner"); }
        comm_ok; })"),
              1);
    // "after" read the inner dialog's setting, so the inner OK collected its values before the
    // outer dialog went on.
    EXPECT_EQ(log(), (std::vector<std::string>{"global from the inner dialog"}));
    EXPECT_TRUE(g_current_command_text.IsEmpty());
    // Once both dialogs have closed, the current command text is empty and g_click_dialog is null
    // again.
    EXPECT_EQ(g_click_dialog, nullptr);
    int opened = 0;
    for (const std::string& e : zev_ui_events()) opened += e.rfind("dialog opened: ", 0) == 0;
    // Both the outer and the inner dialog reported opening.
    EXPECT_EQ(opened, 2);
}

// An edit box's commands run on every change of its text, also changes made by commands and by
// the value transfer; but a change that an edit box's own running commands cause does not start
// them again: a box that rewrites itself, two boxes that write each other, and a box whose
// command refreshes the dialog each run once per change.
TEST_F(EventsTest, EditCommandsDoNotStartThemselvesAgain)
{
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "E%"; modeless = 1;
        edit_box { sid = "self"; command { dc_test_bounded("self"); dc_set_item_text("self", "tidied"); } }
        edit_box { sid = "a"; command { dc_test_bounded("a"); dc_set_item_text("b", "from a"); } }
        edit_box { sid = "b"; edit_command { dc_test_bounded("b"); dc_set_item_text("a", "from b"); } }
        edit_box { sid = "shown"; global = "stest_shown";
                   command { dc_test_bounded("shown"); dc_update_dialog(); } } })");
    ASSERT_NE(d, nullptr) << debug_text();
    struct row {
        const char* sid;
        const char* typed;
        std::vector<std::string> ran;
        const char* text;  // the box's text afterwards
    } rows[] = {
        {"self", "typed", {"self"}, "tidied"},
        {"a", "typed", {"a", "b"}, "from b"},
        {"b", "typed", {"b", "a"}, "from a"},
        {"shown", "typed", {"shown"}, ""},  // the refresh shows the setting again
    };
    for (const row& r : rows) {
        dialog_test_log().clear();
        // Setting the text runs the box's commands as a typed change would; the log and the final
        // text show how far each chain went.
        d->set_item_text(r.sid, r.typed);
        EXPECT_EQ(log(), r.ran) << r.sid;
        EXPECT_EQ(d->get_item_text(r.sid), r.text) << r.sid;
    }
    // The value transfer still runs the commands of the boxes it changes.
    get_global_variable_array().set_global_String("stest_shown", "from the setting", 0);
    dialog_test_log().clear();
    d->refresh_dialog();
    // The refresh writes the new setting into "shown" and runs its command once.
    EXPECT_EQ(log(), (std::vector<std::string>{"shown"}));
    EXPECT_EQ(d->get_item_text("shown"), "from the setting");

    // A box whose command closes the dialog, typed into by the user.
    dialog_test_log().clear();
    queue("set_text", "closer", "x");
    // Typing into "closer" runs dc_test_close, so the dialog ends as cancelled with 2.
    EXPECT_EQ(run(R"(test_closing : dialog { label = "C%"; edit_box { sid = "closer"; command = dc_test_close(); } })",
                  "test_closing"),
              2);
    EXPECT_EQ(log(), (std::vector<std::string>{"close"}));
}
