// Value transfer: text to value by format, limits, radio groups with a begin value, combo-box
// and list-box rules, and the exchange of a whole dialog with its globals.
#include "dialogs_fixture.h"

// Fixture for the value tests: each test opens one modeless dialog named test_dlg whose body it
// supplies, then looks up controls by their sid through item().
class ValuesTest : public DialogTest {
protected:
    // Returns nullptr when no dialog is open; callers dereference the result directly, so it is
    // only used after open_body has succeeded.
    cl_dialog_item* item(const char* sid) { return dialog ? dialog->get_control(sid) : nullptr; }
    void open_body(const std::string& body)
    {
        // Wraps the body in a complete dialog definition with a label and modeless = 1, so the
        // tests can drive the controls without a modal loop.
        dialog = open("test_dlg : dialog { label = \"V%\"; modeless = 1;\n" + body + "\n}\n");
        // When the open fails, the failure message carries debug_text() from the fixture.
        ASSERT_NE(dialog, nullptr) << debug_text();
    }
    cl_dynamic_dialog* dialog = nullptr;
};

TEST_F(ValuesTest, NumbersShownByDecimalPlaces)
{
    // Four formats: no decimal_places, zero places, two places, and two places with no_commas.
    open_body(R"(
        edit_box { sid = "free"; }
        edit_box { sid = "whole"; decimal_places = 0; }
        edit_box { sid = "two"; decimal_places = 2; }
        edit_box { sid = "plain"; decimal_places = 2; no_commas = 1; }
    )");
    // Each row names a control, the value written to it and the text it must then show.
    struct row {
        const char* sid;
        double value;
        const char* text;
    } rows[] = {
        {"free", 0.1, "0.1"},      {"free", 1e-9, "0"},         {"free", -1234567.0, "-1,234,567"},
        {"whole", 2.6, "3"},       {"whole", 2.5, "2"},         {"two", 1234.5, "1,234.50"},
        {"plain", 1234.5, "1234.50"},
    };
    // With no decimal_places, 1e-9 shows as 0 and large values get thousands separators. With zero
    // places, 2.6 shows as 3 but 2.5 shows as 2, so a half is not always rounded up. Two places
    // pad 1234.5 to 1,234.50, and no_commas drops the separator.
    for (const row& r : rows) {
        item(r.sid)->set_item_value(r.value);
        EXPECT_EQ(item(r.sid)->get_item_text(), r.text) << r.sid << " " << r.value;
    }
    // The int-pointer overload formats through the same rules, grouping 1234567 with commas.
    int n = 1234567;
    item("free")->set_item_value(&n);
    EXPECT_EQ(item("free")->get_item_text(), "1,234,567");
}

TEST_F(ValuesTest, TextsReadAsNumbers)
{
    // A single edit box with the default format is enough for reading text back.
    open_body("edit_box { sid = \"e\"; }");
    struct row {
        const char* text;
        double value;
        int int_value;
    } rows[] = {
        {"(1,234.50)", -1234.5, 0}, {"1,234.5", 1234.5, 1234}, {"  42 ", 42, 42}, {"abc", 0, 0}, {"-7", -7, -7},
    };
    for (const row& r : rows) {
        item("e")->set_item_text(r.text);
        // The 99 preset would show up if a read left the target unchanged.
        double d = 99;
        item("e")->get_item_value(&d);
        EXPECT_DOUBLE_EQ(d, r.value) << r.text;
        int i = 99;
        item("e")->get_item_value(&i);
        // Rows with int_value 0 skip the integer check, so the integer reads of "(1,234.50)" and
        // "abc" are not asserted.
        if (r.int_value) EXPECT_EQ(i, r.int_value) << r.text;
    }
}

TEST_F(ValuesTest, NumbersFollowTheUserLocale)
{
    open_body(R"(
        edit_box { sid = "two"; decimal_places = 2; }
        edit_box { sid = "e"; }
    )");
    // ZEV_LOCALE switches the separators: under de-DE the dot groups thousands and the comma marks
    // the decimals.
    setenv("ZEV_LOCALE", "de-DE", 1);
    item("two")->set_item_value(1234.5);
    EXPECT_EQ(item("two")->get_item_text(), "1.234,50");
    item("e")->set_item_text("(1.234,5)");
    double d = 0;
    item("e")->get_item_value(&d);
    EXPECT_DOUBLE_EQ(d, -1234.5);
    // Under de-DE the dot here is a group separator, so "12.345" reads as the integer 12345 rather
    // than as a fraction.
    item("e")->set_item_text("12.345");
    int i = 0;
    item("e")->get_item_value(&i);
    EXPECT_EQ(i, 12345);
    // Clears the variable so that later tests format with the default separators.
    unsetenv("ZEV_LOCALE");
}

// The limits apply when the control writes its global. nozero treats 0 as out of range, so it is
// stored as min_value.
TEST_F(ValuesTest, LimitsWhenWritingTheGlobal)
{
    open_body(R"(
        edit_box { sid = "n"; global = "itest_n"; min_value = 5; max_value = 100; nozero = 1; }
        edit_box { sid = "r"; global = "rtest_r"; min_value = 0.5; max_value = 2.5; nozero = 1; }
    )");
    struct row {
        int in, stored;
    } ints[] = {{0, 5}, {3, 5}, {50, 50}, {150, 100}};
    for (const row& r : ints) {
        item("n")->set_variable_from_int(r.in);
        EXPECT_EQ(global_int("itest_n"), r.stored) << r.in;
    }
    // The real-valued bound behaves the same way: 0.0 becomes 0.5 and 9.0 is capped at 2.5.
    item("r")->set_variable_from_double(0.0);
    EXPECT_DOUBLE_EQ(get_global_variable_array().get_global_double("rtest_r", false, 0), 0.5);
    item("r")->set_variable_from_double(9.0);
    EXPECT_DOUBLE_EQ(get_global_variable_array().get_global_double("rtest_r", false, 0), 2.5);
}

TEST_F(ValuesTest, RadioGroupWithBeginValue)
{
    // The global is set before the dialog opens, so the initial check state comes from it.
    int start = 11;
    get_global_variable_array().set_global_int("itest_pick", &start, 0);
    // Only the first button carries the global and begin_value, and the next two buttons join its
    // group. A button's value is begin_value plus its position, so 11 checks "b".
    open_body(R"(
        radio_button { sid = "a"; global = "itest_pick"; begin_value = 10; }
        radio_button { sid = "b"; }
        radio_button { sid = "c"; }
    )");
    EXPECT_EQ(item("b")->SendMessage(BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(dialog->get_item_radio("a"), 11);
    // Setting 12 checks "c" and clears the other buttons. do_getvals then writes 12 back to the
    // group's global.
    dialog->set_item_radio("a", 12);
    EXPECT_EQ(item("a")->SendMessage(BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(item("c")->SendMessage(BM_GETCHECK, 0, 0), 1);
    dialog->do_getvals(DO_DIALOG_AND_CONNECTED);
    EXPECT_EQ(global_int("itest_pick"), 12);
    // An unknown sid reads as -1.
    EXPECT_EQ(dialog->get_item_radio("missing"), -1);
}

TEST_F(ValuesTest, ComboBoxRules)
{
    // The lines global is a newline-separated string whose lines become the entries of the "lines"
    // combo.
    get_global_variable_array().set_global_String("stest_lines", "a\nb\nc", 0);
    get_global_variable_array().set_global_String("stest_pick", "Second", 0);
    // A value_table entry with a number in parentheses is left out of the list. An edit = 1 combo
    // accepts text that matches no entry.
    open_body(R"(
        combo_box { sid = "lines"; list_box_values = "stest_lines"; global = "itest_line"; }
        combo_box { sid = "named"; global = "stest_pick";
                    value_table "First" = 1; value_table "Second" = 2; value_table (3) "Filtered" = 3; }
        combo_box { sid = "free"; global = "stest_free"; edit = 1; value_table "One" = 1; }
    )");
    cl_dialog_item* lines = item("lines");
    EXPECT_EQ(lines->get_dcl_value_count(), 3);
    EXPECT_EQ(lines->get_text_from_combo_box(), "a");  // value 0 selects the first entry
    EXPECT_EQ(item("named")->SendMessage(CB_GETCOUNT, 0, 0), 2);  // the filtered entry is out
    // The string global "Second" preselects the entry whose value is 2.
    EXPECT_EQ(item("named")->get_value_from_combo_box(), 2);
    item("free")->select_combo_box_by_text("typed");
    EXPECT_EQ(item("free")->get_text_from_combo_box(), "typed");
    // Selecting value 1 and then exchanging writes the entry text, not its number, into the string
    // global.
    item("named")->select_combo_box_by_value(1);
    dialog->do_getvals(DO_DIALOG_AND_CONNECTED);
    EXPECT_EQ(global_string("stest_pick"), "First");  // a string global takes the text
    EXPECT_EQ(global_string("stest_free"), "typed");
    // Operations on a control of another kind do nothing.
    EXPECT_EQ(item("lines")->get_value_from_list_box(), -1);
}

TEST_F(ValuesTest, ListBoxRules)
{
    int two = 2;
    // The global holds 2 before the open, so the list starts on the entry whose value is 2.
    get_global_variable_array().set_global_int("itest_list", &two, 0);
    open_body(R"(
        list_box { sid = "list"; global = "itest_list";
                   value_table "Alpha" = 1; value_table "Beta" = 2; value_table "Gamma" = 3; }
    )");
    cl_dialog_item* list = item("list");
    EXPECT_EQ(list->get_item_text(), "Beta");
    // Selecting by text and then reading the value gives the table value of that entry.
    list->set_item_text("Gamma");
    int v = 0;
    list->get_item_value(&v);
    EXPECT_EQ(v, 3);
    // The call returns 3 while the new row lands at index 2, between Beta and Gamma.
    EXPECT_EQ(list->add_list_box_value("Delta", 40), 3);
    EXPECT_EQ(list->find_list_box_string("Delta"), 2);  // the list sorts its rows
    EXPECT_EQ(list->get_value_from_list_box(), 40);     // a value unlike its index reads back
    EXPECT_EQ(list->get_item_text(), "Delta");
    // Selecting a value that no row holds leaves the list reading -1.
    list->select_list_box_by_value(99);
    EXPECT_EQ(list->get_value_from_list_box(), -1);
}

TEST_F(ValuesTest, ExchangeWithTheGlobals)
{
    // The path is longer than compact_path allows, so it is shown shortened.
    get_global_variable_array().set_global_String("stest_path", "C:\\a\\very\\long\\folder\\name\\file.txt", 0);
    get_global_variable_array().set_global_String("stest_ro", "fixed", 0);
    int on = 1;
    get_global_variable_array().set_global_int("btest_on", &on, 0);
    open_body(R"(
        edit_box { sid = "path"; global = "stest_path"; compact_path = 20; }
        edit_box { sid = "ro"; global = "stest_ro"; read_only = 1; }
        check_box { sid = "on"; global = "btest_on"; }
        edit_box { sid = "unbound"; }
        text { sid = "shown"; global = "stest_ro"; }
    )");
    // The shortened text stays under 20 characters and contains an ellipsis.
    CString shown = item("path")->get_item_text();
    EXPECT_LE(shown.GetLength(), 19);
    EXPECT_NE(shown.Find("..."), -1);
    EXPECT_EQ(item("on")->SendMessage(BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(item("shown")->get_item_text(), "fixed");
    // Neither the read-only box nor the compacted path writes its global on exchange, but the
    // cleared check box stores 0.
    item("ro")->set_item_text("changed");
    item("on")->SendMessage(BM_SETCHECK, 0, 0);
    dialog->do_getvals(DO_DIALOG_AND_CONNECTED);
    EXPECT_EQ(global_string("stest_path"), "C:\\a\\very\\long\\folder\\name\\file.txt");  // never written back
    EXPECT_EQ(global_string("stest_ro"), "fixed");
    EXPECT_EQ(global_int("btest_on"), 0);
    // A control with no global reports type 0.
    EXPECT_EQ(item("unbound")->get_global_type(), 0);
    // Binding order and save types.
    EXPECT_EQ(item("path")->get_global_save_type(), 1);
}

TEST_F(ValuesTest, ColourButtonTextsAndTheirInk)
{
    // Each row gives a colour, the name expected for it (nullptr means no name), and the ink drawn
    // over its swatch. COLORREF values are 0x00BBGGRR, so 0x800000 is a blue.
    struct row {
        COLORREF color;
        const char* label;
        COLORREF ink;
    } rows[] = {
        {0x00FF00, "Lime", RGB(0, 0, 0)},         {0x800000, "Navy Blue", RGB(255, 255, 255)},
        {0x808080, "Gray", RGB(0, 0, 0)},         {0x008000, "Green", RGB(255, 255, 255)},
        {RGB(200, 127, 200), nullptr, RGB(0, 0, 0)}, {RGB(200, 127, 100), nullptr, RGB(255, 255, 255)},
        {RGB(10, 128, 10), nullptr, RGB(255, 255, 255)},
    };
    for (const row& r : rows) {
        const char* label = named_color_label(r.color);
        if (r.label)
            EXPECT_STREQ(label, r.label);
        else
            EXPECT_EQ(label, nullptr);
        EXPECT_EQ(text_color_over_swatch(r.color), r.ink) << std::hex << r.color;
    }
}

// The integer value of a colour box or colour button is its colour: set, it changes the swatch
// (the high byte dropped) and keeps the caption; read, it gives the colour back; on OK the
// colour reaches the bound global. Other buttons keep their number-as-text value.
TEST_F(ValuesTest, ColourItemsTakeTheirIntegerValueAsTheirColour)
{
    open_body(R"(
        color_button { sid = "back"; label = "Background"; global = "ctest_back"; }
        color_box { sid = "swatch"; label = "Swatch"; }
        text_button { sid = "plain"; label = "Plain"; }
    )");
    struct row {
        const char* sid;
        int value;
        COLORREF color;
        int read_back;
    } rows[] = {
        {"back", 0x00FF8040, 0x00FF8040, 0x00FF8040},
        {"back", int(0x12345678), 0x00345678, 0x00345678},
        {"swatch", 0x000000FF, 0x000000FF, 0x000000FF},
    };
    for (const row& r : rows) {
        // set_item_check takes a pointer, so the row value is copied into a local first.
        int v = r.value;
        dialog->set_item_check(r.sid, &v);
        EXPECT_EQ(item(r.sid)->color, r.color) << r.sid;
        int back = -1;
        dialog->get_item_check(r.sid, &back);
        EXPECT_EQ(back, r.read_back) << r.sid;
    }
    EXPECT_EQ(item("back")->get_item_text(), "Background");
    // DO_DIALOG_ONLY still writes the dialog's own bound global, here the last colour set.
    dialog->do_getvals(DO_DIALOG_ONLY);
    EXPECT_EQ(get_global_variable_array().get_global_COLORREF("ctest_back", false, 0), COLORREF(0x00345678));

    int n = 1234;
    // A text button has no colour, so the same call shows the number as grouped text instead.
    dialog->set_item_check("plain", &n);
    EXPECT_EQ(item("plain")->get_item_text(), "1,234");
}

TEST_F(ValuesTest, RefreshShowsTheGlobalsAndAppliesTheDisableRules)
{
    open_body(R"(
        edit_box { sid = "text"; global = "stest_text"; }
        edit_box { sid = "by_bool"; disable_if_global = "btest_off"; }
        edit_box { sid = "by_not"; disable_if_not_global = "btest_on"; }
        edit_box { sid = "by_radio"; disable_if_radio1 = "itest_mode"; }
        edit_box { sid = "plain"; }
    )");
    // The globals are set after the open, so only refresh_dialog can bring them into the controls.
    int on = 1, mode = 2;
    get_global_variable_array().set_global_int("btest_off", &on, 0);
    get_global_variable_array().set_global_int("btest_on", &on, 0);
    get_global_variable_array().set_global_int("itest_mode", &mode, 0);
    get_global_variable_array().set_global_String("stest_text", "shown again", 0);
    // The "plain" box is disabled by hand to show that refresh leaves controls without a rule
    // alone.
    dialog->get_control("plain")->EnableWindow(FALSE);
    dialog->refresh_dialog();
    EXPECT_EQ(item("text")->get_item_text(), "shown again");
    // btest_off is 1, so the disable_if_global box is disabled. btest_on is also 1, so the
    // disable_if_not_global box stays enabled.
    EXPECT_FALSE(item("by_bool")->IsWindowEnabled());
    EXPECT_TRUE(item("by_not")->IsWindowEnabled());
    EXPECT_TRUE(item("by_radio")->IsWindowEnabled());  // 2 is not 1
    EXPECT_FALSE(item("plain")->IsWindowEnabled());    // no rule: left alone
    // Changing the mode to 1 and refreshing again disables the disable_if_radio1 box.
    mode = 1;
    get_global_variable_array().set_global_int("itest_mode", &mode, 0);
    dialog->refresh_dialog();
    EXPECT_FALSE(item("by_radio")->IsWindowEnabled());
    // An unknown sid returns 0 and writes a trace line naming the dialog and the sid.
    EXPECT_EQ(dialog->enable_control("missing", TRUE), 0);
    EXPECT_TRUE(traced("control to enable not found: test_dlg sid: missing"));
}
