// The value box: texts by format letter in each model unit, exact values of unedited texts,
// rounding, stepping with the limits, the trackbar's split mapping, the parts' geometry, the
// default steps, refused texts, and a box driven as a user would through OK.
#include "dialogs_fixture.h"

#include <algorithm>
#include <cmath>

#include "zev/dialogs/zev_length_units.h"
#include "zev/dialogs/zev_value_box.h"

// The model unit and ZEV_LOCALE are process-wide, so TearDown puts back inches and clears the
// locale for the next test.
class ValueBoxTest : public DialogTest {
protected:
    void TearDown() override
    {
        get_current_units().unit_code = LENGTH_UNIT_INCHES;
        unsetenv("ZEV_LOCALE");
        DialogTest::TearDown();
    }
    // Gives null when no dialog is open or when the sid is not a value box.
    cl_value_box* box(const char* sid) { return dialog ? dynamic_cast<cl_value_box*>(dialog->get_control(sid)) : nullptr; }
    void open_body(const std::string& body)
    {
        dialog = open("test_dlg : dialog { label = \"V%\"; modeless = 1;\n" + body + "\n}\n");
        ASSERT_NE(dialog, nullptr) << debug_text();
    }
    // Reads through the pointer form. The value starts at -1 so that a read which writes nothing
    // stands out.
    static double value_of(cl_value_box* b)
    {
        double v = -1;
        b->get_item_value(&v);
        return v;
    }
    cl_dynamic_dialog* dialog = nullptr;
};

TEST_F(ValueBoxTest, ValuesAreWrittenByTheirFormatInTheModelUnit)
{
    // There is one box per format letter, and "plain" is an R box with no_commas.
    open_body(R"(
        value_box { sid = "i"; format = "I"; }
        value_box { sid = "d"; format = "D"; }
        value_box { sid = "p"; format = "P"; }
        value_box { sid = "c"; format = "C"; }
        value_box { sid = "f"; format = "F"; }
        value_box { sid = "r"; format = "R"; }
        value_box { sid = "plain"; format = "R"; no_commas = 1; }
    )");
    // Each row holds the model unit, the box, the value written (in inches), the expected text,
    // and the value the text gives back when typed.
    struct row {
        int unit;
        const char* sid;
        double value;
        const char* text;
        double read_back;
    } rows[] = {
        {LENGTH_UNIT_INCHES, "i", 1234567, "1,234,567", 1234567},
        {LENGTH_UNIT_INCHES, "d", 66, "5' 6\"", 66},
        {LENGTH_UNIT_INCHES, "d", 1.5, "1.5\"", 1.5},
        {LENGTH_UNIT_FEET, "d", 6, "0.5'", 6},
        {LENGTH_UNIT_MILLIMETRES, "d", 1234 / 25.4, "1,234mm", 1234 / 25.4},
        {LENGTH_UNIT_MILLIMETRES, "p", 1, "25.4mm", 1},
        {LENGTH_UNIT_INCHES, "p", 1, "1\"", 1},
        {LENGTH_UNIT_METRES, "p", 100, "2,540mm", 100},
        {LENGTH_UNIT_INCHES, "c", 1234.5, "$1,234.50", 1234.5},
        {LENGTH_UNIT_INCHES, "f", 1234.5, "1,234.50", 1234.5},
        {LENGTH_UNIT_INCHES, "r", 1.0 / 3, "0.333333333", 0.333333333},
        {LENGTH_UNIT_INCHES, "r", 1e-9, "0", 0},
        {LENGTH_UNIT_INCHES, "plain", -12345.5, "-12345.5", -12345.5},
    };
    for (const row& r : rows) {
        // The unit is set before each write because the text depends on it. Values stay in inches,
        // so 6 under feet shows "0.5'", and 100 under metres in a P box shows 2,540mm.
        get_current_units().unit_code = r.unit;
        cl_value_box* b = box(r.sid);
        ASSERT_NE(b, nullptr) << r.sid;
        // In the D box, 66 inches is 5 feet 6 inches, written "5' 6\"". A value of 1.5 stays below
        // a foot and shows inches only.
        b->set_item_value(r.value);
        EXPECT_EQ(b->get_item_text(), r.text) << r.sid << " " << r.value;
        // Read back as a freshly typed text.
        b->set_item_text("0");
        b->set_item_text(r.text);
        // Setting both texts to one that matches nothing makes the read parse the shown text. The
        // next test shows that an unedited text instead returns the value given.
        b->initial_text = "never";
        b->good_text = "never";
        // The tolerance grows with the value: 1e-9 times the larger of 1 and the magnitude.
        // "0.333333333" reads back as written, not as 1/3.
        EXPECT_NEAR(value_of(b), r.read_back, 1e-9 * std::max(1.0, std::fabs(r.read_back))) << r.sid << " " << r.text;
    }
}

TEST_F(ValueBoxTest, UneditedTextsReturnTheValueGivenAndRoundingApplies)
{
    open_body(R"(
        value_box { sid = "f"; format = "F"; }
        value_box { sid = "q"; format = "R"; rounding = 0.25; }
        value_box { sid = "n"; format = "I"; rounding = 5; }
    )");
    // The F format shows two decimals, "0.33", yet the read returns exactly 1/3 because the text
    // was not edited.
    box("f")->set_item_value(1.0 / 3);
    EXPECT_EQ(box("f")->get_item_text(), "0.33");
    EXPECT_EQ(value_of(box("f")), 1.0 / 3);
    // A rounding of 0.25 shows 1.13 as 1.25.
    box("q")->set_item_value(1.13);
    EXPECT_EQ(box("q")->get_item_text(), "1.25");
    for (auto [in, out] : {std::pair{12, "10"}, std::pair{13, "15"}, std::pair{-13, "-10"}}) {
        box("n")->set_item_value(&in);
        EXPECT_EQ(box("n")->get_item_text(), out) << in;
    }
    int shown = 99;
    // After the last write the int read gives the rounded -10, not the -13 written.
    box("n")->get_item_value(&shown);
    EXPECT_EQ(shown, -10);
}

TEST_F(ValueBoxTest, TypedTextsAreRead)
{
    open_body(R"(
        value_box { sid = "r"; format = "R"; }
        value_box { sid = "c"; format = "C"; }
        value_box { sid = "d"; format = "D"; }
        value_box { sid = "p"; format = "P"; }
        value_box { sid = "i"; format = "I"; }
    )");
    // Each row holds the box, the typed text and the expected value in inches. Parentheses mean
    // negative, and a dollar sign, commas and surrounding spaces are accepted. Feet can be
    // followed by inches with a quote, a dash or a space, and an exponent may stand before a unit
    // mark.
    struct row {
        const char* sid;
        const char* text;
        double value;
    } rows[] = {
        {"r", "(12.5)", -12.5},  {"c", "$1,234.5", 1234.5}, {"c", "($3.00)", -3},   {"r", " 42 ", 42},
        {"d", "5'6\"", 66},      {"d", "5-6", 66},          {"d", "5' 6", 66},      {"d", "-2'", -24},
        {"p", "25.4mm", 1},      {"p", "7", 7},             {"i", "1,234", 1234},   {"d", "1e-05mm", 1e-5 / 25.4},
    };
    for (const row& r : rows) {
        box(r.sid)->set_item_text(r.text);
        EXPECT_NEAR(value_of(box(r.sid)), r.value, 1e-9) << r.sid << " " << r.text;
    }
    // Under the German locale the dot groups thousands and the comma marks decimals, and a minus
    // with a trailing currency symbol is read as a negative amount.
    setenv("ZEV_LOCALE", "de-DE", 1);
    box("c")->set_item_text("-1.234,50 \xE2\x82\xAC");
    EXPECT_DOUBLE_EQ(value_of(box("c")), -1234.5);
    // "2,5\"" is 2.5 inches under that locale.
    box("d")->set_item_text("2,5\"");
    EXPECT_DOUBLE_EQ(value_of(box("d")), 2.5);
}

TEST_F(ValueBoxTest, TextsInNoFormAreReadByTheirLeadingNumberAndSaySo)
{
    open_body(R"(
        value_box { sid = "d"; format = "D"; }
        value_box { sid = "r"; format = "R"; }
        value_box { sid = "i"; format = "I"; }
    )");
    // Millimetres are the model unit here, so the traced readings are in mm.
    get_current_units().unit_code = LENGTH_UNIT_MILLIMETRES;
    // Each row holds the text, the value in inches, and the trace's explanation. For "5mm'" the
    // foot mark is used: 5 feet is 60 inches, or 1,524mm. For "5'6\"7" the leading 5 feet 6 inches
    // is kept: 66 inches, or 1,676.4mm.
    struct row {
        const char* sid;
        const char* text;
        double value;
        const char* said;
    } rows[] = {
        {"d", "abc", 0, "has no digits: read as 0mm"},
        // Marks are case-sensitive: "CM" is no unit, so the number is in the model's unit.
        {"d", "2CM", 2 / 25.4, "is not a length: read as 2mm"},
        {"d", "5mm'", 60, "has two unit marks: read as 1,524mm"},
        {"d", "5'6\"7", 66, "is not a length: read as 1,676.4mm"},
        {"r", "12abc", 12, "is not a number: read as 12"},
        {"r", "inf", 0, "has no digits: read as 0"},
        {"i", "--3", 0, "is not a number: read as 0"},
    };
    for (const row& r : rows) {
        cl_value_box* b = box(r.sid);
        // A start value of 1 makes a text read as 0 visible as a change.
        b->set_item_value(1.0);
        b->set_item_text(r.text);
        // Events are cleared between setting the text and committing it, so only the commit's
        // events are checked.
        zev_ui_clear();
        // commit_text reads the shown text. A readable text here raises no event, stays as typed,
        // and is traced with how it was read.
        b->commit_text();
        EXPECT_NEAR(value_of(b), r.value, 1e-9) << r.sid << " " << r.text;
        EXPECT_TRUE(zev_ui_events().empty()) << r.text;  // no tip: the text was read
        EXPECT_EQ(b->get_item_text(), r.text);
        EXPECT_TRUE(traced(std::string("Value box ") + r.sid + ": \"" + r.text + "\" " + r.said)) << debug_text();
    }
}

TEST_F(ValueBoxTest, UnreadableTextsKeepTheLastGoodValueAndSayWhy)
{
    open_body(R"(
        value_box { sid = "d"; format = "D"; min_value = -1000; max_value = 1000; }
        value_box { sid = "r"; format = "R"; }
        value_box { sid = "i"; format = "I"; }
    )");
    box("d")->set_item_value(66.0);
    box("r")->set_item_value(2.5);
    box("i")->set_item_value(7.0);
    struct row {
        const char* sid;
        std::string text;
        const char* why;
    } rows[] = {
        {"d", "1e999", "too large"},   {"d", "5-1e999", "too large"}, {"d", "2000", "out of range"},
        {"r", "1e999", "too large"},   {"r", "1e300", "out of range"}, {"r", std::string(100000, '9'), "too long"},
        {"i", "99999999999", "too large"},
    };
    const double kept[] = {66, 2.5, 7};
    for (const row& r : rows) {
        cl_value_box* b = box(r.sid);
        b->set_item_text(r.text.c_str());
        // The kept value is picked by the sid's first letter. Even before the commit, the read
        // gives the last good value rather than a parse of the new text.
        double expected = kept[r.sid[0] == 'd' ? 0 : r.sid[0] == 'r' ? 1 : 2];
        EXPECT_EQ(value_of(b), expected) << r.sid << " " << r.text.substr(0, 20);
        zev_ui_clear();
        b->commit_text();
        std::vector<std::string> events = zev_ui_events();
        // The commit raises exactly one event, and its text holds the reason.
        ASSERT_EQ(events.size(), 1u) << r.text.substr(0, 20);
        EXPECT_NE(events[0].find(r.why), std::string::npos) << events[0];
        // The shown text goes back to the last good one.
        EXPECT_EQ(b->get_item_text(), b->good_text) << r.text.substr(0, 20);
    }
    // The trace names the kept value, the refused text and the box's limits.
    EXPECT_TRUE(traced("Value box d keeps 66: 2000 is out of range (-1000 to 1000)")) << debug_text();
}

TEST_F(ValueBoxTest, StepsKeepToTheLimits)
{
    open_body(R"(
        value_box { sid = "z"; format = "R"; min_value = 0; max_value = 10; nozero = 1; }
        value_box { sid = "s"; format = "R"; min_value = 0; max_value = 10; slider_bar_width = 10;
                    slider_bar_split_pos = 50; slider_bar_split_value = 5; slider_bar_max_value = 50; }
    )");
    struct row {
        const char* sid;
        double start, delta, result;
    } rows[] = {
        {"z", 1, -1, 1},   // 0 is dropped: the value stays
        {"z", 1, -2, 2},   // clamped to the minimum 0, then the step
        {"z", 9, 5, 10},   // the maximum
        {"s", 9, 5, 14},   // a split trackbar has no upper limit
        {"z", 3, 0.5, 3.5},
    };
    // Each row starts from a value written afresh, so steps do not carry over between rows.
    for (const row& r : rows) {
        box(r.sid)->set_item_value(r.start);
        box(r.sid)->step_value(r.delta);
        EXPECT_DOUBLE_EQ(value_of(box(r.sid)), r.result) << r.sid << " " << r.start << " " << r.delta;
    }
}

TEST_F(ValueBoxTest, TrackbarMapsValuesBothWays)
{
    open_body(R"(
        slider { sid = "zero"; min_value = 0; max_value = 0; }
        value_box { sid = "split"; format = "R"; slider_bar_width = 10; max_value = 100;
                    slider_bar_split_pos = 50; slider_bar_split_value = 10; slider_bar_max_value = 1000; }
        value_box { sid = "scaled"; format = "R"; slider_bar_width = 10; min_value = 0; max_value = 100;
                    slider_bar_max_value = 2; }
        value_box { sid = "nospan"; format = "R"; slider_bar_width = 10; max_value = 100;
                    slider_bar_split_pos = 50; slider_bar_split_value = 0; slider_bar_max_value = 0; }
    )");
    // Equal limits of 0 give a trackbar range of 0 to 100, as for the progress bar.
    ASSERT_TRUE(box("zero")->slider.GetSafeHwnd());
    EXPECT_EQ(box("zero")->slider.GetRangeMin(), 0);
    EXPECT_EQ(box("zero")->slider.GetRangeMax(), 100);
    cl_value_box* split = box("split");
    // The split sits at position 50 with value 10, so position 25, halfway to it, gives 5. Above
    // the split, values run from 10 to slider_bar_max_value 1000, so 75 gives 10 plus half of 990,
    // which is 505.
    EXPECT_DOUBLE_EQ(split->slider_value(25), 5);
    EXPECT_DOUBLE_EQ(split->slider_value(75), 505);
    // The inverse mapping gives back the same positions.
    EXPECT_EQ(split->slider_position(5), 25);
    EXPECT_EQ(split->slider_position(505), 75);
    // Without a split, position 50 gives 1, half of slider_bar_max_value 2.
    EXPECT_DOUBLE_EQ(box("scaled")->slider_value(50), 1);
    // A split without a span keeps to the split position: no division by zero.
    EXPECT_EQ(box("nospan")->slider_position(-3), 50);
    EXPECT_EQ(box("nospan")->slider_position(3), 50);
    // In this box a position above the split gives 0.
    EXPECT_DOUBLE_EQ(box("nospan")->slider_value(75), 0);
    // Writing a value moves the trackbar.
    split->set_item_value(505.0);
    // 505 puts the thumb back at 75, by the inverse mapping checked above.
    EXPECT_EQ(split->slider.GetPos(), 75);
}

TEST_F(ValueBoxTest, ADragOnAScaledTrackbarLandsWhereItWasDragged)
{
    open_body(R"(
        value_box { sid = "scaled"; format = "R"; slider_bar_width = 10; min_value = 0; max_value = 100;
                    slider_bar_max_value = 10; }
        value_box { sid = "offset"; format = "F"; slider_bar_width = 10; min_value = 20; max_value = 60;
                    slider_bar_max_value = 2; }
    )");
    for (const char* sid : {"scaled", "offset"}) {
        cl_value_box* b = box(sid);
        for (int position : {b->slider.GetRangeMin(), 37, 50, b->slider.GetRangeMax()}) {
            // The mapping must round-trip at both ends and at inner positions, for the plain box
            // and for the box with a minimum of 20.
            EXPECT_EQ(b->slider_position(b->slider_value(position)), position) << sid << " " << position;
            // A drag: tracking notices, then the end of the track, each reading the position back.
            b->slider.SetPos(position);
            // Two tracking notices, then the end of the track, each sent as WM_HSCROLL from the
            // trackbar's window. After them the thumb has not moved, and the box's value matches
            // the position.
            for (UINT code : {TB_THUMBTRACK, TB_THUMBTRACK, TB_ENDTRACK})
                b->SendMessage(WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(b->slider.GetSafeHwnd()));
            EXPECT_EQ(b->slider.GetPos(), position) << sid;
            EXPECT_DOUBLE_EQ(value_of(b), b->slider_value(position)) << sid;
        }
    }
    // With slider_bar_max_value 10, the midpoint gives 5.
    EXPECT_DOUBLE_EQ(box("scaled")->slider_value(50), 5);
}

TEST_F(ValueBoxTest, PartsArePlacedInTheBox)
{
    open_body(R"(
        value_box { sid = "two"; characters = 8; }
        value_box { sid = "ro"; characters = 8; read_only = 1; }
        value_box { sid = "bar"; characters = 4; slider_bar_width = 10; sliders = 1; }
        value_box { sid = "left"; characters = 4; slider_bar_width = 10; sliders = 1; slider_on_left = 1; }
    )");
    cl_value_box* two = box("two");
    RECT w;
    two->GetClientRect(&w);
    // s, the spin button width, is 6/10 of the client height rounded up. For example, a height of
    // 20 gives (120 + 9) / 10 = 12.
    int W = w.right, H = w.bottom, s = (6 * H + 9) / 10;
    // Without a trackbar the edit part takes the full width.
    EXPECT_EQ(two->edit_part_width, W);
    EXPECT_EQ(two->slider_width, 0);
    RECT e, s1, s2;
    two->edit.GetWindowRect(&e);
    two->ScreenToClient(&e);
    EXPECT_EQ(e.left, 2);
    // The edit starts 2 in and leaves room for two buttons of width s and a 2 margin. For example,
    // with W = 100 and s = 12, the edit ends at 74, button 1 spans 86 to 98, and button 2 ends at
    // 86.
    EXPECT_EQ(e.right, W - 2 - 2 * s);
    two->spinners[0].GetWindowRect(&s1);
    two->ScreenToClient(&s1);
    two->spinners[1].GetWindowRect(&s2);
    two->ScreenToClient(&s2);
    EXPECT_EQ(s1.right, W - 2);  // button 1 is the rightmost
    EXPECT_EQ(s1.left, W - s - 2);
    EXPECT_EQ(s2.right, W - s - 2);
    // The buttons stop 2 above the bottom edge.
    EXPECT_EQ(s1.bottom, H - 4 + 2);
    // Child ids are offsets from control_id: the edit is +1, button 2 is +4 and button 1 is +5.
    EXPECT_EQ(two->spinners[0].GetDlgCtrlID(), int(two->control_id) + 5);
    EXPECT_EQ(two->spinners[1].GetDlgCtrlID(), int(two->control_id) + 4);
    EXPECT_EQ(two->edit.GetDlgCtrlID(), int(two->control_id) + 1);
    EXPECT_TRUE(two->edit.GetStyle() & ES_RIGHT);
    // Without a sliders attribute only two buttons are created.
    EXPECT_FALSE(two->spinners[2].GetSafeHwnd());

    // The read-only box has no spin buttons.
    EXPECT_TRUE(box("ro")->edit.GetStyle() & ES_READONLY);
    EXPECT_FALSE(box("ro")->spinners[0].GetSafeHwnd());

    for (const char* sid : {"bar", "left"}) {
        cl_value_box* b = box(sid);
        ASSERT_TRUE(b->slider.GetSafeHwnd()) << sid;
        RECT t, ed;
        b->slider.GetWindowRect(&t);
        b->ScreenToClient(&t);
        b->edit.GetWindowRect(&ed);
        b->ScreenToClient(&ed);
        EXPECT_GT(b->slider_width, 0) << sid;
        // The trackbar lies right of the edit by default, and left of it with slider_on_left.
        if (std::string(sid) == "bar")
            EXPECT_GE(t.left, ed.right) << sid;
        else
            EXPECT_LE(t.right, ed.left) << sid;
    }
}

TEST_F(ValueBoxTest, DefaultStepsByTableFormatAndUnit)
{
    // steps[k] is the step of button k+1, in inches, and it is 0 past the buttons made. The
    // increment_type letter is read in either case. In millimetre rows the steps are 10mm and
    // 100mm, and under Q the D steps in inches are 1/8, 1/4 and 1. A given increment leaves the
    // remaining steps at 0.
    struct row {
        const char* attributes;
        int unit;
        double steps[4];
    } rows[] = {
        {"format = \"F\";", LENGTH_UNIT_INCHES, {0.01, 1, 0, 0}},
        {"format = \"D\"; sliders = 4;", LENGTH_UNIT_INCHES, {0.01, 0.1, 1, 12}},
        {"format = \"D\";", LENGTH_UNIT_MILLIMETRES, {10 / 25.4, 100 / 25.4, 0, 0}},
        {"format = \"I\"; sliders = 4;", LENGTH_UNIT_INCHES, {1, 10, 1000, 10000}},
        {"format = \"P\"; sliders = 3;", LENGTH_UNIT_INCHES, {0.01, 0.1, 1, 12}},
        {"format = \"R\";", LENGTH_UNIT_INCHES, {1, 10, 0, 0}},
        {"format = \"F\"; increment_type = \"B\"; sliders = 4;", LENGTH_UNIT_INCHES, {0.01, 0.1, 1, 10}},
        {"format = \"D\"; increment_type = \"B\";", LENGTH_UNIT_INCHES, {12, 120, 0, 0}},
        {"format = \"D\"; increment_type = \"b\"; sliders = 3;", LENGTH_UNIT_CENTIMETRES, {10 / 25.4, 100 / 25.4, 1000 / 25.4, 0}},
        {"format = \"I\"; increment_type = \"B\"; sliders = 3;", LENGTH_UNIT_INCHES, {10, 100, 1000, 0}},
        {"format = \"P\"; increment_type = \"B\"; sliders = 4;", LENGTH_UNIT_INCHES, {1, 12, 120, 1200}},
        {"format = \"R\"; increment_type = \"B\";", LENGTH_UNIT_INCHES, {10, 100, 0, 0}},
        {"format = \"D\"; increment_type = \"Q\"; sliders = 3;", LENGTH_UNIT_INCHES, {0.125, 0.25, 1, 0}},
        {"format = \"R\"; increment_type = \"Q\";", LENGTH_UNIT_METRES, {1, 10, 0, 0}},
        {"format = \"P\"; increment_type = \"q\";", LENGTH_UNIT_METRES, {1 / 25.4, 10 / 25.4, 0, 0}},
        {"format = \"F\"; increment_type = \"S\"; sliders = 3;", LENGTH_UNIT_INCHES, {0.001, 0.01, 0.1, 0}},
        {"format = \"D\"; increment_type = \"S\";", LENGTH_UNIT_INCHES, {0.1, 1, 0, 0}},
        {"format = \"I\"; increment_type = \"s\"; sliders = 4;", LENGTH_UNIT_INCHES, {1, 10, 100, 1000}},
        {"format = \"P\"; increment_type = \"S\";", LENGTH_UNIT_MILLIMETRES, {0.1 / 25.4, 1 / 25.4, 0, 0}},
        {"format = \"R\"; increment_type = \"S\"; sliders = 4;", LENGTH_UNIT_INCHES, {0.001, 0.01, 0.1, 1}},
        // Given steps stay; a rounding above the first step replaces it.
        {"format = \"R\"; increment = 2; increment2 = 5;", LENGTH_UNIT_INCHES, {2, 5, 0, 0}},
        {"format = \"R\"; rounding = 0.5; increment = 0.1;", LENGTH_UNIT_INCHES, {0.5, 0, 0, 0}},
    };
    for (const row& r : rows) {
        get_current_units().unit_code = r.unit;
        // The unit is set before each open, and each row's dialog is destroyed at the end, so only
        // one is open at a time.
        open_body(std::string("value_box { sid = \"v\"; ") + r.attributes + " }");
        cl_value_box* b = box("v");
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(b->spinners[k].step, r.steps[k], 1e-12) << r.attributes << " unit " << r.unit << " button " << k + 1;
        dialog->DestroyWindow();
    }
}

TEST_F(ValueBoxTest, ChangesRunTheCommandsOncePerValue)
{
    open_body(R"(
        value_box { sid = "c"; format = "R"; command = dc_test_rec(1, "command"); }
        value_box { sid = "e"; format = "R"; command = dc_test_rec(1, "command");
                    slider_end_command = dc_test_rec(1, "end"); }
        value_box { sid = "g"; format = "R"; global = "rtest_g"; }
        value_box { sid = "q"; format = "R"; getvals = 1; }
    )");
    // Each box shows a first value (a box with a global shows the global's when it opens).
    for (const char* sid : {"c", "e", "g", "q"}) box(sid)->set_item_value(0.0);
    // The step from 0 to 1 runs box c's command once.
    box("c")->step_value(1);
    box("c")->value_changed();  // the same value again: nothing
    // For one step, box e runs its command, then its slider_end_command.
    box("e")->step_value(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec 1 command", "dc_test_rec 1 end"}));
    // Without commands, getvals collects the dialog's values.
    box("g")->set_item_text("4.5");
    box("q")->step_value(1);
    EXPECT_DOUBLE_EQ(get_global_variable_array().get_global_double("rtest_g", false, 0), 4.5);
}

TEST_F(ValueBoxTest, EnablingReachesTheEditAndSpinButtonsOnly)
{
    // Two sliders make two spin buttons, beside the trackbar.
    open_body(R"(value_box { sid = "v"; slider_bar_width = 10; sliders = 2; })");
    cl_value_box* b = box("v");
    // Disabling reaches the box, its edit and both buttons, while the trackbar stays enabled.
    b->enable_item(FALSE);
    EXPECT_FALSE(b->IsWindowEnabled());
    EXPECT_FALSE(b->edit.IsWindowEnabled());
    EXPECT_FALSE(b->spinners[0].IsWindowEnabled());
    EXPECT_FALSE(b->spinners[1].IsWindowEnabled());
    EXPECT_TRUE(b->slider.IsWindowEnabled());
}

TEST_F(ValueBoxTest, DrivenAsAUserThroughOk)
{
    // The unit is millimetres, yet "5'6\"" still gives 66 inches, and the P box's "1.68m" gives
    // 1680mm, checked as 1680 / 25.4 inches.
    get_current_units().unit_code = LENGTH_UNIT_MILLIMETRES;
    std::string text = R"(test_dlg : dialog { label = "D%";
        value_box { sid = "height"; format = "D"; global = "rtest_height"; sliders = 1; increment = 10; }
        value_box { sid = "width"; format = "P"; global = "rtest_width"; }
        value_box { sid = "count"; format = "I"; global = "itest_count"; sliders = 1; increment = 5; }
        slider { sid = "level"; global = "itest_level"; }
        value_box { sid = "bad"; format = "R"; global = "rtest_bad"; }
        comm_ok; })";
    double bad = 3.5;
    get_global_variable_array().set_global_double("rtest_bad", &bad, 0);
    queue("set_text", "height", "5'6\"");
    queue("set_text", "width", "1.68m");
    // The expected 10 is two steps of increment 5.
    queue_value("select", "count", 2);  // the spin button two clicks up
    queue_value("select", "level", 40);
    // The R box has no limits, yet 5e300 is refused as out of range, so its global keeps 3.5.
    queue("set_text", "bad", "5e300");
    queue("dump");
    queue("click", "OK");
    EXPECT_EQ(run(text), 1) << debug_text();
    EXPECT_DOUBLE_EQ(get_global_variable_array().get_global_double("rtest_height", false, 0), 66);
    EXPECT_NEAR(get_global_variable_array().get_global_double("rtest_width", false, 0), 1680 / 25.4, 1e-9);
    EXPECT_EQ(global_int("itest_count"), 10);
    EXPECT_EQ(global_int("itest_level"), 40);
    EXPECT_DOUBLE_EQ(get_global_variable_array().get_global_double("rtest_bad", false, 0), 3.5);  // out of range
    std::string dump;
    for (const std::string& e : zev_ui_events())
        if (e.rfind("dump: ", 0) == 0) dump = e;
    // The dump shows the height box with its value 66, and lists the spin button and trackbar
    // window classes.
    EXPECT_NE(dump.find("cl_value_box 66"), std::string::npos) << dump;
    EXPECT_NE(dump.find("msctls_updown32"), std::string::npos) << dump;
    EXPECT_NE(dump.find("msctls_trackbar32"), std::string::npos) << dump;
    bool told = false;
    for (const std::string& e : zev_ui_events()) told |= e.find("5e300 is out of range") != std::string::npos;
    EXPECT_TRUE(told);
}

TEST_F(ValueBoxTest, TrackbarsOfTheDialogRunTheirItemsCommandsOncePerPosition)
{
    // A text item supplies a parsed command line, which is then moved to a bare item that becomes
    // a trackbar.
    open_body(R"(text { sid = "source"; label = "T"; command = dc_test_rec(1, "moved"); })");
    auto* item = new cl_dialog_item("bar", DCL_TYPE_TEXT, nullptr);
    // The command line moves over from the parsed text item.
    CArray<cl_dialog_command_line*>& lines = dialog->get_control("source")->command_lists[DCL_LIST_COMMAND].lines;
    // The line is added to the new item and removed from the source's list, so only the new item
    // holds it.
    item->command_lists[DCL_LIST_COMMAND].lines.Add(lines[0]);
    lines.RemoveAll();
    dialog->add_item(item);
    // The item becomes a child trackbar window of the dialog with id 7990 after it is registered
    // with add_item.
    ASSERT_TRUE(item->CreateEx(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, dialog, 7990));
    // A drag sends the tracking, end and end-of-track notices: one new position, one run.
    item->SendMessage(ZEV_UM_USER_SELECT, 30, 0);
    item->SendMessage(ZEV_UM_USER_SELECT, 30, 0);
    item->SendMessage(ZEV_UM_USER_SELECT, 31, 0);
    // Positions 30, 30 and 31 give two runs: the repeated 30 runs nothing.
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec 1 moved", "dc_test_rec 1 moved"}));
}

TEST_F(ValueBoxTest, ABoxLeftAsItsDialogGoesRunsNothing)
{
    open_body(R"(value_box { sid = "v"; format = "R"; command = dc_test_rec(1, "changed"); })");
    cl_value_box* b = box("v");
    b->set_item_value(1.0);
    // The edit holds the focus with the text "2" not yet committed.
    b->edit.SetFocus();
    b->set_item_text("2");
    dialog->DestroyWindow();  // the edit loses the focus while its dialog is being destroyed
    dialog = nullptr;
    // The pending text is not committed while the dialog goes, so the command does not run.
    EXPECT_TRUE(log().empty());
}
