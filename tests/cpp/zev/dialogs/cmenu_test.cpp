// Context menus: the ".mnu" file rules, the choice written into settings, the entry's and the
// menu's commands, dismissal, and dc_ command lines with quoted parameters.
#include "dialogs_fixture.h"
#include "zev/dialogs/zev_cmenu.h"

class CmenuTest : public DialogTest {
protected:
    cl_dynamic_dialog* open_menu_dialog()
    {
        cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "M%"; modeless = 1;
            cmenu { sid = "menu"; cmenu_name = "test_menu"; } })");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions
        // returning void; each caller asserts on the pointer itself.
        EXPECT_NE(d, nullptr) << debug_text();
        return d;
    }
    // BM_CLICK is sent, not posted, so the click, the queued menu choice and every command it runs
    // are done by the time click returns.
    static void click(cl_dynamic_dialog* d, const char* sid) { SendMessageA(d->get_control(sid)->GetSafeHwnd(), BM_CLICK, 0, 0); }
};

TEST_F(CmenuTest, FileRules)
{
    write("test", "test_menu.mnu", R"(# a comment
cmenu = test_menu
type = color_list
select_global = itest_sel ; a comment
value_global = stest_value
command = dc_test_rec(0, "menu")
item
label=Copy
item
label = "a;b" ; trailing
color = #FF0000
item
label:  plain;cut
color = 0, 128, 255
item
label = two parts
color = 1, 2
)");
    cl_cmenu_values menu;
    // The result is the number of item sections, four here; the "#" line and text after an
    // unquoted ";" are skipped.
    ASSERT_EQ(menu.load_from_file("test_menu"), 4);
    EXPECT_EQ(menu.type, "color_list");
    EXPECT_EQ(menu.select_global, "itest_sel");
    EXPECT_EQ(menu.command, "dc_test_rec(0, \"menu\")");
    EXPECT_EQ(menu.items[0]->label, "Copy");  // no blank after "=": nothing of the value is lost
    EXPECT_EQ(menu.items[1]->label, "a;b");
    // "#" and six digits are the colour value itself: blue, green, red.
    EXPECT_EQ(menu.items[1]->color, RGB(0, 0, 255));
    EXPECT_TRUE(menu.items[1]->has_color);
    // A colon also works as the separator, and an unquoted ";" ends the value, so "plain;cut"
    // keeps only "plain", unlike the quoted "a;b".
    EXPECT_EQ(menu.items[2]->label, "plain");
    EXPECT_EQ(menu.items[2]->color, RGB(0, 128, 255));
    EXPECT_FALSE(menu.items[0]->has_color);
    // The parts are red, green and blue in that order, so "1, 2" gives red 1, green 2 and blue 0.
    EXPECT_EQ(menu.items[3]->color, RGB(1, 2, 0));  // a missing part counts 0
    EXPECT_TRUE(menu.items[3]->has_color);

    write("test", "test_bad.mnu", "cmenu = test_other\n");
    // The cmenu name inside a file must equal the name it was loaded by, and the trace names both.
    EXPECT_EQ(menu.load_from_file("test_bad"), -1);
    EXPECT_TRUE(traced("menu name does not match file name: test_other : test_bad"));
    write("test", "test_early.mnu", "label = x\n");
    EXPECT_EQ(menu.load_from_file("test_early"), -1);
    EXPECT_TRUE(traced("line: 1 - label is not in an item"));
    EXPECT_EQ(menu.load_from_file("test_absent"), -1);
}

TEST_F(CmenuTest, QuotedValues)
{
    struct row {
        const char* in;
        const char* value;
        const char* rest;
    } rows[] = {
        {"\"a, b\", c", "a, b", ", c"},
        {"\"esc \\\" quote\" x", "esc \\\" quote", " x"},
        {"\"never closed", "never closed", ""},
        {"plain", "plain", "plain"},
    };
    // With a leading quote, the value runs to the next quote not preceded by a backslash, and the
    // text keeps what follows. An unclosed quote takes everything. Unquoted text comes back whole
    // and stays as it was.
    for (const row& r : rows) {
        CString text = r.in;
        EXPECT_EQ(cl_cmenu_values::take_quoted(text), r.value) << r.in;
        EXPECT_EQ(text, r.rest) << r.in;
    }
}

TEST_F(CmenuTest, ChoosingWritesTheSettingsAndRunsTheCommands)
{
    write("test", "test_menu.mnu", R"(cmenu = test_menu
select_global = itest_sel
value_global = stest_value
color_global = ctest_color
command = dc_test_rec(0, "menu")
item
label = Red
color = #0000FF
command = dc_test_rec("a, b", c)
item
label = Custom
command = rb_custom("%dlg%")
)");
    cl_dynamic_dialog* d = open_menu_dialog();
    ASSERT_NE(d, nullptr);
    queue("menu", "Red");
    click(d, "menu");
    // "Red" is the first item, so the selection is 0; its label is the value, and "#0000FF", read
    // blue, green, red, becomes RGB(255, 0, 0).
    EXPECT_EQ(global_int("itest_sel"), 0);
    EXPECT_EQ(global_string("stest_value"), "Red");
    EXPECT_EQ(get_global_variable_array().get_global_COLORREF("ctest_color", false, 0), RGB(255, 0, 0));
    // The item's command runs before the menu's own, and the quoted "a, b" stays one parameter.
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec a, b c", "dc_test_rec 0 menu"}));

    dialog_test_log().clear();
    queue("menu", "Custom");
    click(d, "menu");
    EXPECT_EQ(global_int("itest_sel"), 1);
    EXPECT_EQ(global_string("stest_value"), "Red");  // "Custom" leaves the settings alone
    // An rb_ command reaches the Ruby hook with its parameter text as written, "%dlg%" included,
    // and the menu's command still follows.
    EXPECT_EQ(log(), (std::vector<std::string>{"ruby rb_custom(\"%dlg%\")", "dc_test_rec 0 menu"}));

    dialog_test_log().clear();
    click(d, "menu");  // nothing queued: the menu is dismissed
    // Dismissal stores -1 and runs neither command.
    EXPECT_EQ(global_int("itest_sel"), -1);
    EXPECT_TRUE(log().empty());
}

TEST_F(CmenuTest, CommandLinesOfMenus)
{
    cl_dynamic_dialog* d = open_menu_dialog();
    ASSERT_NE(d, nullptr);
    cl_cmenu_values menu;
    cl_dialog_item* item = d->get_control("menu");
    menu.run_command("dc_test_rec", d, item);
    menu.run_command("dc_test_rec()", d, item);
    menu.run_command("dc_test_rec(\"a, b\", c)", d, item);
    menu.run_command("dc_test_rec(1, \"unclosed", d, item);
    menu.run_command("dc_test_rec(2, last", d, item);
    menu.run_command("no_prefix(1)", d, item);
    // A bare name and empty parentheses both run with no parameters, and an unclosed quote or
    // parenthesis takes the rest of the line.
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec", "dc_test_rec", "dc_test_rec a, b c", "dc_test_rec 1 unclosed",
                                               "dc_test_rec 2 last"}));
    EXPECT_TRUE(traced("Invalid Command for pop-up menu: no_prefix(1)"));
}
