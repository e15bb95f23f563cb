// The dialog language's own commands: help and version pages, camera settings from a view
// text, the browse command's display and Ruby call, controls and settings set from command
// lines, and lists stopped by a missing control.
#include <cstdlib>

#include "zev/dialogs/dialogs_fixture.h"
#include "platform/process.h"

class BuiltinCommandsTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Points ZEV_OPEN_COMMAND at /bin/true, which exits at once without doing anything, and
        // clears the recorded launches so that each test sees only the launches it causes.
        setenv("ZEV_OPEN_COMMAND", "/bin/true", 1);
        zev_launches_clear();
    }
    void TearDown() override
    {
        // Unset before the base teardown so that no later test inherits the open command.
        unsetenv("ZEV_OPEN_COMMAND");
        DialogTest::TearDown();
    }
    // Reads and writes the global doubles at index 0, which is where the dialog commands under
    // test keep the camera settings.
    static double global_double(const char* name) { return get_global_variable_array().get_global_double(name, false, 0); }
    static void set_double(const char* name, double v) { get_global_variable_array().set_global_double(name, &v, 0); }
};

TEST_F(BuiltinCommandsTest, HelpTopicsAndTheVersionCheckPage)
{
    // Each row gives a help topic, a value for ilx_setup_tab and the page expected. The tab only
    // changes the page for Lumivex_Zyn_Options: 0, 3 and 10 pick their own tab pages, while 11 and
    // -1 both give the options page. An empty topic gives the getting-started page whatever the
    // tab is.
    struct row {
        const char* topic;
        int setup_tab;
        const char* page;
    } rows[] = {
        {"Lumivex_Zyn_Options", 0, "/wk/Lumivex_Presets_Tab_w.htm"},
        {"Lumivex_Zyn_Options", 3, "/wk/Lumivex_Sky_Tab_w.htm"},
        {"Lumivex_Zyn_Options", 10, "/wk/Lumivex_Zyn_Tab_w.htm"},
        {"Lumivex_Zyn_Options", 11, "/wk/Lumivex_Zyn_Options_w.htm"},
        {"Lumivex_Zyn_Options", -1, "/wk/Lumivex_Zyn_Options_w.htm"},
        {"", 3, "/wk/Getting_Started_with_Lumivex_w.htm"},
        {"Materials", 3, "/wk/Materials_w.htm"},
    };
    for (const row& r : rows) {
        int tab = r.setup_tab;
        get_global_variable_array().set_global_int("ilx_setup_tab", &tab, 0);
        std::string address = help_topic_address(r.topic).str();
        // Only the part from "/wk/" on is compared, so the host in front of it is not pinned by
        // the test.
        EXPECT_EQ(r.page, address.substr(address.find("/wk/"))) << r.topic << " " << r.setup_tab;
    }
    // The version and build codes are expected as query parameters of the version-check address,
    // after the product name "test".
    current_application_data.version = "22.1";
    current_application_data.build_code = "2401";
    std::string check = version_check_address().str();
    EXPECT_NE(std::string::npos, check.find("/php/latest_version.php?product=test&current_version=22.1&build=2401")) << check;

    // The command opens the page through the launcher.
    write("test", "test_dlg.dcl", R"(test_dlg : dialog { label = "H%";
        push_button { sid = "help"; label = "Help"; command = dc_load_help("Materials"); }
        push_button { sid = "IDCANCEL"; label = "Cancel"; } })");
    // A click on the help button runs dc_load_help, and the test expects the run to return 2.
    queue("click", "help");
    EXPECT_EQ(2, dlg_load_dialog_or_sub("test_dlg", nullptr, "", 0, 0, true));
    // Exactly one launch must be recorded. It must be an "open" whose command line holds the
    // Materials page.
    auto launches = zev_launches();
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ("open", launches[0].what);
    EXPECT_NE(std::string::npos, launches[0].command.find("/wk/Materials_w.htm")) << launches[0].command;
}

TEST_F(BuiltinCommandsTest, ViewTextSetsTheCameraSettings)
{
    // Each row gives a view text and the eye, direction, up and field-of-view values expected
    // afterwards. Every setting starts at 9, so a 9 in a row means the text left that setting
    // alone.
    struct row {
        const char* text;
        double eye[3], dir[3], up[3], fov;
    } rows[] = {
        {"PEYE;1,2.5,-3\nPDIR;0,1,0\nPUP;0,0,1\nFOV;42\n", {1, 2.5, -3}, {0, 1, 0}, {0, 0, 1}, 42},
        {"FOV;35", {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, 35},
        {"FOV;0", {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, 9},     // no line feed and 0: not set
        {"FOV;0\n", {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, 0},   // with its line feed 0 is a value
        {"PEYE;4,5\n", {4, 9, 9}, {9, 9, 9}, {9, 9, 9}, 9},  // components stored as they are found
        {"PDIR;4,5\n", {9, 9, 9}, {4, 0, 0}, {9, 9, 9}, 9},  // all three stored, the missing as 0
        {"nothing here", {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, 9},
    };
    const char* eye[] = {"rlx_camera_eye_x", "rlx_camera_eye_y", "rlx_camera_eye_z"};
    const char* dir[] = {"rlx_camera_dir_x", "rlx_camera_dir_y", "rlx_camera_dir_z"};
    const char* up[] = {"rlx_camera_up_x", "rlx_camera_up_y", "rlx_camera_up_z"};
    for (const row& r : rows) {
        // Every setting is reset to 9 before each row, so that no row depends on what the one
        // before it stored.
        for (int i = 0; i < 3; ++i) set_double(eye[i], 9), set_double(dir[i], 9), set_double(up[i], 9);
        set_double("rlx_camera_fov", 9);
        apply_view_text(r.text);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(r.eye[i], global_double(eye[i])) << r.text;
            EXPECT_DOUBLE_EQ(r.dir[i], global_double(dir[i])) << r.text;
            EXPECT_DOUBLE_EQ(r.up[i], global_double(up[i])) << r.text;
        }
        EXPECT_DOUBLE_EQ(r.fov, global_double("rlx_camera_fov")) << r.text;
    }
}

TEST_F(BuiltinCommandsTest, BrowsedPathsAreShownShortAndKeptWhole)
{
    // "C:\" is 3 characters, so p45 is 3 + 38 + 4 = 45 characters and p46 is 46. Up to 45
    // characters a path is shown whole. A longer path becomes "..." followed by its last 40
    // characters: p46.substr(6) is 46 − 6 = 40 characters.
    std::string p45 = "C:\\" + std::string(38, 'a') + ".txt";
    std::string p46 = "C:\\" + std::string(39, 'a') + ".txt";
    ASSERT_EQ(45u, p45.size());
    EXPECT_EQ(p45, compact_browse_path(p45.c_str()).str());
    EXPECT_EQ("..." + p46.substr(6), compact_browse_path(p46.c_str()).str());

    // The folder is created under drive_c so that the chosen path exists. "C:\" + 39 characters +
    // "\plan.txt" is 51 characters, which is over the 45 limit, so the edit box must show the
    // shortened form.
    std::string folder = "Projects with a rather long folder name";
    std::filesystem::create_directories(temp.c(folder));
    std::string chosen = "C:\\" + folder + "\\plan.txt";
    write("test", "test_dlg.dcl", R"(test_dlg : dialog { label = "B%";
        edit_box { sid = "path"; characters = 30; }
        push_button { sid = "browse"; label = "Browse";
            command { dc_browse_file("path", "Pick a plan", "txt", "stest_plan", 2); dc_test_rec(0, "after"); } }
        push_button { sid = "IDCANCEL"; label = "Cancel"; } })");
    // The first browse receives the queued file and the dump records what the box shows. The
    // second browse gets no file, counts as cancelled and stops its command list, so "after" is
    // logged only once.
    queue("click", "browse");
    queue("file", chosen);
    queue("dump");
    queue("click", "browse");  // no file this time: cancelled, the list stops
    EXPECT_EQ(2, dlg_load_dialog_or_sub("test_dlg", nullptr, "", 0, 0, true));
    // The global keeps the full chosen path even though the edit box shows only the shortened one.
    EXPECT_EQ(chosen, global_string("stest_plan"));
    EXPECT_EQ((std::vector<std::string>{"dc_test_rec 0 after"}), log());
    std::string dump;
    for (const std::string& e : zev_ui_events())
        if (e.rfind("dump: ", 0) == 0) dump = e;
    // The dump must hold "..." followed by the last 40 characters of the chosen path, which is the
    // same rule as the 46-character case above.
    EXPECT_NE(std::string::npos, dump.find("..." + chosen.substr(chosen.size() - 40))) << dump;
}

TEST_F(BuiltinCommandsTest, TheOpenPanelCallQuotesEveryArgument)
{
    // Quotes, backslashes and interpolation marks arrive as written; only the path's slashes
    // become the system's.
    CString text = browse_file_ruby_text("It's \"#{x}\"", "*.jpg", "C:/Work/o'neil\\a.skp", 1);
    // Single quotes gain a backslash and every backslash is doubled, while double quotes and #{x}
    // stay as they are. The path's forward slashes first become backslashes and are then doubled
    // too. The last argument gives true for 1.
    EXPECT_EQ("rb_browse_file('It\\'s \"#{x}\"', '*.jpg', 'C:\\\\Work\\\\o\\'neil\\\\a.skp', true)", text.str());
    // Empty texts still give three quoted empty arguments, and a 0 flag gives false.
    EXPECT_EQ("rb_browse_file('', '', '', false)", browse_file_ruby_text("", "", "", 0).str());
}

TEST_F(BuiltinCommandsTest, ControlsAndSettingsFromCommandLines)
{
    // "go" sets a text, four globals and disables "name". "check" sets a check box and a radio
    // button. "stop" names a control that does not exist, so its command list ends before its own
    // dc_test_rec runs.
    write("test", "test_dlg.dcl", R"(test_dlg : dialog { label = "C%";
        check_box { sid = "flag"; label = "Flag"; }
        radio_button { sid = "r0"; label = "A"; } radio_button { sid = "r1"; label = "B"; }
        edit_box { sid = "name"; }
        push_button { sid = "go"; label = "Go"; command {
            dc_set_item_text("name", "set by a command");
            dc_set_global_int("itest_count", 7); dc_set_global_double("rtest_size", 2.5);
            dc_set_global_bool("btest_on", 3); dc_set_global_String("stest_text", "words");
            dc_enable_control("name", 0);
            dc_test_rec(0, "go"); } }
        push_button { sid = "check"; label = "Check"; command {
            dc_set_item_check("flag", 1); dc_set_item_radio("r0", 1); dc_test_rec(0, "checked"); } }
        push_button { sid = "stop"; label = "Stop"; command { dc_set_item_check("nothing", 1); dc_test_rec(0, "not reached"); } }
        push_button { sid = "IDCANCEL"; label = "Cancel"; } })");
    queue("click", "go");
    queue("click", "check");
    queue("click", "stop");
    queue("dump");
    EXPECT_EQ(2, dlg_load_dialog_or_sub("test_dlg", nullptr, "", 0, 0, true));
    // Only the first two buttons' records appear, which shows that the missing control stopped the
    // third list.
    EXPECT_EQ((std::vector<std::string>{"dc_test_rec 0 go", "dc_test_rec 0 checked"}), log());
    EXPECT_EQ(7, global_int("itest_count"));
    EXPECT_DOUBLE_EQ(2.5, global_double("rtest_size"));
    EXPECT_TRUE(get_global_variable_array().get_global_bool("btest_on", false, 0));
    EXPECT_EQ("words", global_string("stest_text"));
    std::string dump;
    for (const std::string& e : zev_ui_events())
        if (e.rfind("dump: ", 0) == 0) dump = e;
    // The dump must show the text that dc_set_item_text put into the "name" box.
    EXPECT_NE(std::string::npos, dump.find("set by a command")) << dump;
}

TEST_F(BuiltinCommandsTest, UnknownCommandsAndTheTestCommandAreTraced)
{
    // The unknown command is traced and the list carries on, so dc_test_command still runs and
    // traces its second argument.
    write("test", "test_dlg.dcl", R"(test_dlg : dialog { label = "U%";
        push_button { sid = "go"; label = "Go"; command { dc_no_such_command("x"); dc_test_command("a", "second", "c"); } }
        push_button { sid = "IDCANCEL"; label = "Cancel"; } })");
    queue("click", "go");
    EXPECT_EQ(2, dlg_load_dialog_or_sub("test_dlg", nullptr, "", 0, 0, true));
    EXPECT_TRUE(traced("Command not defined in this project: dc_no_such_command")) << debug_text();
    EXPECT_TRUE(traced("dc_test_command: second"));
}

TEST_F(BuiltinCommandsTest, NewMaterialControlsFollowTheAction)
{
    // The dialog is opened straight away, with the controls that dc_lumivex_new_material enables
    // or disables and the text it reads the group name from.
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "M%";
        text { sid = "selected_group"; label = "Group 7"; }
        edit_box { sid = "slx_new_material_cat"; } edit_box { sid = "slx_new_material_name"; }
        check_box { sid = "ilx_make_user_matl"; label = "User"; } })");
    ASSERT_TRUE(d);
    struct row {
        const char* action;
        int create_mode;
        bool enabled;
    } rows[] = {{"init", 0, false}, {"init", 2, true}, {"assign", 1, false}, {"create", 0, true}, {"", 0, true}};
    for (const row& r : rows) {
        int mode = r.create_mode;
        get_global_variable_array().set_global_int("ilx_matl_create_mode", &mode, 0);
        // The command line is built by hand: an empty first parameter, then the action.
        cl_dialog_command_line line("dc_lumivex_new_material");
        line.add_parameter("", 2);
        line.add_parameter(r.action, 2);
        cl_dialog_command command(&line, d, &d->dialog_item);
        // run_command returns 1 for every action.
        EXPECT_EQ(1, command.run_command());
        for (const char* sid : {"slx_new_material_cat", "slx_new_material_name", "ilx_make_user_matl"})
            EXPECT_EQ(r.enabled, d->get_control(sid)->IsWindowEnabled() != 0) << r.action << " " << sid;
    }
    // The label of "selected_group" is copied into slx_selected_group_text.
    EXPECT_EQ("Group 7", global_string("slx_selected_group_text"));

    // dc_sky_color, run with no parameters, changes ilx_sky_type from 3 to 0.
    int sky = 3;
    get_global_variable_array().set_global_int("ilx_sky_type", &sky, 0);
    cl_dialog_command_line line("dc_sky_color");
    cl_dialog_command command(&line, d, &d->dialog_item);
    EXPECT_EQ(1, command.run_command());
    EXPECT_EQ(0, global_int("ilx_sky_type"));
}

TEST_F(BuiltinCommandsTest, LoadDialogCommandsOpenChildDialogs)
{
    // The child's edit box is bound to stest_child, so the text typed before OK is stored in that
    // global.
    write("test", "test_child.dcl", R"(test_child : dialog { label = "Child%"; edit_box { sid = "c"; global = "stest_child"; } comm_ok; })");
    write("test", "test_dlg.dcl", R"(test_dlg : dialog { label = "Parent%";
        push_button { sid = "open"; label = "Open"; command = dc_load_dialog("test_child"); }
        push_button { sid = "up"; label = "Up"; command = dc_load_dialog("test_child", 1); }
        push_button { sid = "IDCANCEL"; label = "Cancel"; } })");
    // "open" runs dc_load_dialog with the name only, and "up" adds a 1. Each time the child is
    // opened, given a text and closed with OK.
    queue("click", "open");
    queue("set_text", "c", "one");
    queue("click", "OK");
    queue("click", "up");
    queue("set_text", "c", "two");
    queue("click", "OK");
    EXPECT_EQ(2, dlg_load_dialog_or_sub("test_dlg", nullptr, "", 0, 0, true));
    // The second child run's text is the last one stored, so it wins.
    EXPECT_EQ("two", global_string("stest_child"));
    int opened = 0;
    // Counts the events for the child's label "Child%", which must show that it was opened twice.
    for (const std::string& e : zev_ui_events()) opened += e == "dialog opened: Child%";
    EXPECT_EQ(2, opened);
    // Only the form with the extra 1 is expected to cause this trace.
    EXPECT_TRUE(traced("GET PREVIOUS PARENT"));
}
