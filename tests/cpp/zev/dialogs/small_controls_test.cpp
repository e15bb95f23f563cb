// The progress bar, rich edit and date items: the progress range from the item's limits, the
// rich edit's text and edit commands, the date and time forms with impossible dates refused,
// and their settings through OK.
#include "dialogs_fixture.h"

#include "zev/dialogs/zev_small_controls.h"

// Each test opens one modeless dialog through open_body and fetches its controls by sid through
// item.
class SmallControlsTest : public DialogTest {
protected:
    template <class T>
    T* item(const char* sid)
    {
        // Gives null both when no dialog is open and when the control under that sid is not of
        // type T, so callers assert non-null before using it.
        return dialog ? dynamic_cast<T*>(dialog->get_control(sid)) : nullptr;
    }
    void open_body(const std::string& body)
    {
        // The body is wrapped in a modeless dialog named test_dlg. A failed ASSERT here returns
        // from this helper only, and item then gives null because dialog stays null.
        dialog = open("test_dlg : dialog { label = \"S%\"; modeless = 1;\n" + body + "\n}\n");
        ASSERT_NE(dialog, nullptr) << debug_text();
    }
    cl_dynamic_dialog* dialog = nullptr;
};

TEST_F(SmallControlsTest, ProgressRangesComeFromTheLimits)
{
    // Three limit pairs: equal limits of 0 and 0, an ordinary span, and a span with a negative
    // minimum and a maximum above 65535.
    open_body(R"(
        progress { sid = "zero"; min_value = 0; max_value = 0; }
        progress { sid = "plain"; min_value = 10; max_value = 20; }
        progress { sid = "wide"; min_value = -5; max_value = 300000; }
    )");
    struct row {
        const char* sid;
        int low, high;
    } rows[] = {{"zero", 0, 100}, {"plain", 10, 20}, {"wide", -5, 300000}};
    for (const row& r : rows) {
        auto* bar = item<cl_dlg_progress_bar>(r.sid);
        ASSERT_NE(bar, nullptr) << r.sid;
        int low = 0, high = 0;
        bar->progress->GetRange(low, high);
        EXPECT_EQ(low, r.low) << r.sid;
        EXPECT_EQ(high, r.high) << r.sid;
        // The box and its inner progress control share one window handle.
        EXPECT_EQ(bar->GetSafeHwnd(), bar->progress->GetSafeHwnd());
        EXPECT_TRUE(bar->progress->GetStyle() & PROGRESS_EXTRA_STYLE);
    }
    auto* bar = item<cl_dlg_progress_bar>("plain");
    int pos = 15;
    // The position goes in and out through an int pointer. 15 lies inside the item's range of 10
    // to 20.
    bar->set_item_value(&pos);
    int read = 0;
    bar->get_item_value(&read);
    EXPECT_EQ(read, 15);
    EXPECT_EQ(bar->describe_value(), "position 15");
}

TEST_F(SmallControlsTest, RichEditsKeepTheirTextAndRunTheirCommands)
{
    get_global_variable_array().set_global_String("stest_notes", "first line", 0);
    std::string text = R"(test_dlg : dialog { label = "R%";
        richedit_box { sid = "notes"; global = "stest_notes"; width = 40; height = 4; command = dc_test_rec(1, "edited"); }
        comm_ok; })";
    // Queued steps run in order once run starts. The dump comes first, so it shows the text loaded
    // from the global. Then come the edit, and OK, which writes the text back.
    queue("dump");
    queue("set_text", "notes", "two\r\nlines");
    queue("click", "OK");
    EXPECT_EQ(run(text), 1) << debug_text();
    // The CR LF pair survives the round trip through the control and OK.
    EXPECT_EQ(global_string("stest_notes"), "two\r\nlines");
    std::string dump;
    // rfind with a start of 0 tests for the "dump: " prefix. Only the last such event is kept.
    for (const std::string& e : zev_ui_events())
        if (e.rfind("dump: ", 0) == 0) dump = e;
    EXPECT_NE(dump.find("RichEdit20A"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"first line\" = cl_richedit_box"), std::string::npos) << dump;
    // Each change of the text ran the command.
    ASSERT_FALSE(log().empty());
    // Only the first logged line is checked, so how many runs a change makes is not fixed here.
    EXPECT_EQ(log().front(), "dc_test_rec 1 edited");
}

TEST_F(SmallControlsTest, DateTextsAndImpossibleDates)
{
    // Each row holds a text, whether it is read as a time, and whether parsing succeeds. There are
    // leap days in 2024 and 2023, April 31, the year 1600, month 13, unpadded fields, trailing
    // letters and a word. The times refuse 24:00 and minute 60.
    struct row {
        const char* text;
        bool time;
        bool valid;
    } rows[] = {
        {"2024-02-29", false, true}, {"2023-02-29", false, false}, {"2023-04-31", false, false}, {"1600-01-01", false, false},
        {"2023-13-01", false, false}, {"2023-1-5", false, true},   {"2023-01-05x", false, false}, {"today", false, false},
        {"23:59:59", true, true},    {"24:00", true, false},       {"12:60", true, false},       {"07:30", true, true},
    };
    for (const row& r : rows) {
        SYSTEMTIME t{};
        // Each row parses into a fresh zeroed SYSTEMTIME.
        EXPECT_EQ(parse_date_text(r.text, r.time, &t), r.valid) << r.text;
    }
    SYSTEMTIME t{};
    ASSERT_TRUE(parse_date_text("2023-1-5", false, &t));
    // Formatting pads the month and day to two digits, so "2023-1-5" comes back as "2023-01-05".
    EXPECT_EQ(format_date_text(t, false), "2023-01-05");
    ASSERT_TRUE(parse_date_text("07:30", true, &t));
    // A time read without seconds is written back with ":00" seconds.
    EXPECT_EQ(format_date_text(t, true), "07:30:00");
}

TEST_F(SmallControlsTest, DatesAndTimesThroughTheirSettings)
{
    // The date global starts valid. The time global starts with a text that is no time, which is
    // traced when the dialog loads it.
    get_global_variable_array().set_global_String("stest_day", "2024-03-15", 0);
    get_global_variable_array().set_global_String("stest_hour", "not a time", 0);
    std::string text = R"(test_dlg : dialog { label = "D%";
        date_box { sid = "day"; global = "stest_day"; width = 30; }
        time_box { sid = "hour"; global = "stest_hour"; width = 30; }
        comm_ok; })";
    queue("set_text", "day", "2023-02-29");  // impossible: the date stays
    queue("set_text", "hour", "18:45:10");
    queue("click", "OK");
    EXPECT_EQ(run(text), 1) << debug_text();
    // The refused date leaves the value loaded from the global, so OK writes back 2024-03-15.
    EXPECT_EQ(global_string("stest_day"), "2024-03-15");
    EXPECT_EQ(global_string("stest_hour"), "18:45:10");
    EXPECT_TRUE(traced("Not a time: \"not a time\"")) << debug_text();

    // A second dialog, without globals, is opened only to inspect the two controls.
    open_body(R"(date_box { sid = "d"; } time_box { sid = "t"; })");
    auto* day = item<cl_date_ctrl_box>("d");
    auto* hour = item<cl_date_ctrl_box>("t");
    // Both items are built as cl_date_ctrl_box. Their kind tells them apart and goes with the
    // picker styles checked next.
    EXPECT_EQ(day->kind, "date");
    EXPECT_EQ(hour->kind, "time");
    // The date box has the long date style and not the time style, while the time box has the time
    // style.
    EXPECT_EQ(day->date.GetStyle() & (DTS_TIMEFORMAT | DTS_LONGDATEFORMAT), DWORD(DTS_LONGDATEFORMAT));
    EXPECT_EQ(hour->date.GetStyle() & DTS_TIMEFORMAT, DWORD(DTS_TIMEFORMAT));
    day->set_item_text("2025-12-31");
    EXPECT_EQ(day->get_item_text(), "2025-12-31");
    // An impossible date leaves the previous one shown, as in the OK run above.
    day->set_item_text("2025-02-30");
    EXPECT_EQ(day->get_item_text(), "2025-12-31");
}
