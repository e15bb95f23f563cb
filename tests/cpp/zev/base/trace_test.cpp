// The trace: gate, kinds and flags, formats, decorations, the error output and its seams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/debug.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_error_report.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"

namespace {

// Lines sent through the console seam; tests check whether it is empty to see if a trace reached
// the console.
std::vector<std::string> g_console;
// Every error report handed to the dialog hook, stored by value so its fields can be checked after
// the trace object has gone.
std::vector<cl_error_report> g_dialogs;
// Returned by capture_dialog; a test sets it to -1 so the dialog counts as not made and the trace
// falls back to a message box.
int g_dialog_result = 1;
// Each message box is stored as "title|text", so an empty title leaves the text starting with "|".
std::vector<std::string> g_boxes;
double g_now = 1000.0;

void capture_console(const CString& line) { g_console.push_back(line.str()); }
int capture_dialog(const cl_error_report& r)
{
    g_dialogs.push_back(r);
    return g_dialog_result;
}
int capture_box(const CString& text, const CString& title, unsigned, CWnd*)
{
    g_boxes.push_back(title.str() + "|" + text.str());
    return 1;
}
double fake_clock() { return g_now; }

class Trace : public ::testing::Test {
protected:
    // Resets every global the trace reads or writes: tracing on, default settings, the console and
    // clock seams, hooks that record instead of showing, an empty suppression list and command
    // context, and the timer. This makes each test independent of the order tests run in.
    void SetUp() override
    {
        g_tracing_on = true;
        g_trace_settings = cl_trace_settings();
        g_trace_console = capture_console;
        g_trace_clock = fake_clock;
        g_zev_ui_hooks = zev_ui_hooks();
        g_zev_ui_hooks.error_dialog = capture_dialog;
        g_zev_ui_hooks.message_box = capture_box;
        g_error_suppression_list.RemoveAll();
        g_command_context_text.Empty();
        g_console.clear();
        g_dialogs.clear();
        g_boxes.clear();
        g_dialog_result = 1;
        zev_debug_output_clear();
        reset_trace_timer();
    }
    // Restores default settings and hooks and clears the console seam, so later code does not call
    // into this file's capture functions.
    void TearDown() override
    {
        g_trace_settings = cl_trace_settings();
        g_zev_ui_hooks = zev_ui_hooks();
        g_trace_console = nullptr;
    }
    static std::vector<std::string> debug() { return zev_debug_output_lines(); }
};

// Traces with a fixed position, so that lines can be compared whole.
void trace(int kind, int flag, const char* format, ...) __attribute__((format(printf, 3, 4)));
void trace(int kind, int flag, const char* format, ...)
{
    cl_trace t("f.cpp", 7, "cl_x::f", kind, flag);
    va_list args;
    va_start(args, format);
    t.print_v(format, args);
    va_end(args);
}

}  // namespace

// With the release switch off, kinds 2, 3, 4, 6, 7, 10 and 11 are written and 0, 1, 8, 9, -1 and
// 12 are dropped. With it on, 0, 1, 8, -1 and 12 pass as well, but 9 stays dropped.
TEST_F(Trace, GateDropsOrPassesEachKind)
{
    struct Case {
        int kind;
        bool release_switch;
        bool written;
    } cases[] = {
        {0, false, false}, {1, false, false}, {8, false, false}, {9, false, false}, {-1, false, false},
        {12, false, false}, {2, false, true}, {3, false, true}, {4, false, true}, {6, false, true},
        {7, false, true},  {10, false, true}, {11, false, true}, {0, true, true},   {1, true, true},
        {8, true, true},   {-1, true, true},  {12, true, true},  {9, true, false},  // kind 9 needs the debug file
    };
    for (const Case& c : cases) {
        // Cleared for each case, so each check sees only that case's output.
        zev_debug_output_clear();
        g_trace_settings.show_traces_in_release = c.release_switch;
        trace(c.kind, 0, "x");
        EXPECT_EQ(!debug().empty(), c.written) << "kind " << c.kind << " switch " << c.release_switch;
    }
}

// With g_tracing_on false, even kind 2 writes nothing and shows no dialog, and kind 5 (fatal) does
// not raise, since nothing here catches an exception.
TEST_F(Trace, NothingBeforeStartUpNotEvenErrors)
{
    g_tracing_on = false;
    trace(2, 0, "lost");
    trace(5, 0, "lost too");
    ZERROR("lost %d", 3);
    EXPECT_TRUE(debug().empty());
    EXPECT_TRUE(g_dialogs.empty());
}

// A line is the position "f.cpp(7):", then ": ", then a prefix chosen by kind: none for 0 and 11,
// "REPORT: " for 1, "LOG: " for 10, and "*** ERROR: " for both 2 and 4.
TEST_F(Trace, LinesCarryPositionAndKindPrefix)
{
    g_trace_settings.show_traces_in_release = true;
    struct Case {
        int kind;
        const char* line;
    } cases[] = {
        {0, "f.cpp(7):: hello"},
        {1, "f.cpp(7):: REPORT: hello"},
        {10, "f.cpp(7):: LOG: hello"},
        {11, "f.cpp(7):: hello"},
        {2, "f.cpp(7):: *** ERROR: hello"},
        {4, "f.cpp(7):: *** ERROR: hello"},
    };
    for (const Case& c : cases) {
        zev_debug_output_clear();
        trace(c.kind, 0, "%s", "hello");
        // ASSERT rather than EXPECT, so debug()[0] is never read from an empty list.
        ASSERT_EQ(debug().size(), 1u) << c.kind;
        EXPECT_EQ(debug()[0], c.line) << c.kind;
    }
}

// Flag 0 reaches the console only when show_traces_in_ruby is on. Flag 1 reaches it even with the
// switch off, and flag 2 never reaches it. The debugger gets every case.
TEST_F(Trace, RubyConsoleByFlag)
{
    struct Case {
        int flag;
        bool console_switch;
        bool closing_irrelevant;
        bool to_console;
    } cases[] = {
        {0, false, true, false}, {0, true, true, true}, {1, false, true, true},
        {2, true, true, false},  {2, false, true, false},
    };
    for (const Case& c : cases) {
        g_console.clear();
        g_trace_settings.show_traces_in_ruby = c.console_switch;
        trace(10, c.flag, "to the console?");
        EXPECT_EQ(!g_console.empty(), c.to_console) << "flag " << c.flag;
        EXPECT_FALSE(debug().empty());  // the debugger always gets it
    }
}

// When the console seam throws, the exception does not escape the trace. The debugger gets "Cannot
// send traces to ruby" first, and then the trace line itself.
TEST_F(Trace, ConsoleFailureGoesToTheDebuggerInstead)
{
    g_trace_console = [](const CString&) { throw std::runtime_error("no console"); };
    trace(10, 1, "x");
    auto lines = debug();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Cannot send traces to ruby");
    EXPECT_EQ(lines[1], "f.cpp(7):: LOG: x");
}

// %g keeps six significant digits: 1/3 gives 0.333333, and 1234567 gives 1.23457e+06.
TEST_F(Trace, FormatsGAsSixDigitsAndSurvivesBadFormats)
{
    g_trace_settings.show_traces_in_release = true;
    trace(0, 0, "%g|%g", 1.0 / 3.0, 1234567.0);
    EXPECT_EQ(debug().back(), "f.cpp(7):: 0.333333|1.23457e+06");
    const char* bad = "value %q and %n";
    // A format with unknown or refused conversions (%q, %n) is not formatted: the raw format text
    // is written after a fixed message instead.
    cl_trace("f.cpp", 7, "f", 0, 0)(bad, 1);
    EXPECT_EQ(debug().back(), "f.cpp(7):: Cannot process vode TRACE - bad format: value %q and %n");
}

// A line number of zero or less leaves only "file:" with no number. A ".rbs" file is shown as
// ".rb". In a path, the part before a "\ruby\" that does not start it is replaced by a fixed root
// joined to the debug folder.
TEST_F(Trace, PositionForms)
{
    g_trace_settings.show_traces_in_release = true;
    // An empty debug folder leaves the root and "\ruby\" joined by two backslashes, as the fourth
    // case expects.
    current_application_data.debug_folder = "";
    struct Case {
        const char* file;
        int line;
        const char* position;
    } cases[] = {
        {"a\\b.cpp", 0, "a\\b.cpp:"},
        {"a\\b.cpp", -3, "a\\b.cpp:"},
        {"tools\\x.rbs", 5, "tools\\x.rb(5):"},
        {"d:\\Quorvane Systems\\VosTools\\ruby\\x.rb", 9, "c:\\devc_2005\\\\ruby\\x.rb(9):"},
        {"\\ruby\\Quorvane Systems\\x.rb", 9, "\\ruby\\Quorvane Systems\\x.rb(9):"},  // "\ruby\" at 0 is not rewritten
    };
    for (const Case& c : cases) {
        cl_trace t(c.file, c.line, "f", 0, 0);
        EXPECT_EQ(t.source_position_text(), c.position) << c.file;
    }
    // A set debug folder goes between the fixed root and "\ruby\".
    current_application_data.debug_folder = "VosTools\\Debug";
    cl_trace t("d:\\Quorvane Systems\\x\\ruby\\y.rb", 1, "f", 0, 0);
    EXPECT_EQ(t.source_position_text(), "c:\\devc_2005\\VosTools\\Debug\\ruby\\y.rb(1):");
}

// On a second call to the same object, the kind prefix stays but the position text is empty, so
// the line starts with "::".
TEST_F(Trace, SecondCallOnOneObjectHasLostItsPosition)
{
    cl_trace t("f.cpp", 7, "f", 10, 0);
    t("one");
    t("two");
    auto lines = debug();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "f.cpp(7):: LOG: one");
    EXPECT_EQ(lines[1], ":: LOG: two");
}

TEST_F(Trace, TimeAndDelayDecorations)
{
    g_trace_settings.show_trace_time = true;
    g_now = 1000.0;
    trace(10, 2, "first");
    g_now = 1000.5;
    trace(10, 2, "soon");
    g_now = 1003.5;
    trace(10, 2, "late");
    auto lines = debug();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find(": 0.50) LOG: soon"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].rfind("f.cpp(7):: (T: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("f.cpp(7):: (DELAY:    3.0 secs: ", 0), 0u) << lines[2];
}

// show_trace_memory adds a parenthesised figure ending in "M" before the kind prefix. Only the
// start and end of the line are checked.
TEST_F(Trace, MemoryDecoration)
{
    g_trace_settings.show_trace_memory = true;
    trace(10, 2, "m");
    std::string line = debug().back();
    EXPECT_NE(line.find("M) LOG: m"), std::string::npos) << line;
    EXPECT_EQ(line.rfind("f.cpp(7):: (", 0), 0u) << line;
}

// Kind 2 formats the message and passes the place to the dialog hook. location_text is the "(Error
// occurred in ...)" line, a blank line, and then g_command_context_text. Kind 4 only writes its
// error line.
TEST_F(Trace, ErrorOutputShowsTheDialogExceptForKindFour)
{
    g_command_context_text = "    Current dialog: 'd' ('t' x)\n    command: dc_x";
    trace(2, 0, "broken %d", 1);
    ASSERT_EQ(g_dialogs.size(), 1u);
    EXPECT_EQ(g_dialogs[0].message, "broken 1");
    EXPECT_EQ(g_dialogs[0].source_file, "f.cpp");
    EXPECT_EQ(g_dialogs[0].line, 7);
    EXPECT_EQ(g_dialogs[0].function_name, "cl_x::f");
    EXPECT_EQ(g_dialogs[0].location_text,
              "     (Error occurred in f.cpp line: 7)\n\n    Current dialog: 'd' ('t' x)\n    command: dc_x");
    trace(4, 0, "developer only");
    EXPECT_EQ(g_dialogs.size(), 1u);
    EXPECT_EQ(debug().back(), "f.cpp(7):: *** ERROR: developer only");
}

// A dialog result of -1 leads to a message box with an empty title. Its text is the resource hint,
// a blank line, and then the message.
TEST_F(Trace, DialogThatCannotBeMadeFallsBackToAMessageBox)
{
    g_dialog_result = -1;
    trace(2, 0, "oops");
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "|Cannot load error dialog. zev_common.rc2 is probably not included.\n\noops");
}

// Kind 5 shows the dialog once and then throws zev_ruby_raise. The exception's message joins the
// heading, the message and the location with "\n\r". ZFATAL goes the same way.
TEST_F(Trace, FatalErrorRaisesWithItsMessage)
{
    try {
        trace(5, 0, "gone");
        FAIL() << "no raise";
    } catch (const zev_ruby_raise& e) {
        EXPECT_EQ(e.message(), "Fatal Error encountered\n\rgone\n\r\n\r     (Error occurred in f.cpp line: 7)");
    }
    EXPECT_EQ(g_dialogs.size(), 1u);
    EXPECT_THROW(ZFATAL("through the macro %d", 1), zev_ruby_raise);
}

// The suppression list matches file, line and function. Kind 2 at that place writes and shows
// nothing, but kind 5 there still shows its dialog and raises.
TEST_F(Trace, SuppressedPlaceIsSilentButFatalStillRaises)
{
    g_error_suppression_list.Add(cl_trace_source{"f.cpp", 7, "cl_x::f"});
    trace(2, 0, "hidden");
    EXPECT_TRUE(debug().empty());
    EXPECT_TRUE(g_dialogs.empty());
    EXPECT_THROW(trace(5, 0, "still fatal"), zev_ruby_raise);
    EXPECT_EQ(g_dialogs.size(), 1u);
    trace(2, 0, "other line is shown");  // same file, other line: not suppressed
    cl_trace("f.cpp", 8, "f", 2, 0)("x");
    EXPECT_EQ(g_dialogs.size(), 2u);
}

// With no dialog hook, an error writes its line and opens no message box either.
TEST_F(Trace, WithoutADialogErrorsWriteTheirLineOnly)
{
    g_zev_ui_hooks.error_dialog = nullptr;
    trace(2, 0, "line only");
    EXPECT_EQ(debug().back(), "f.cpp(7):: *** ERROR: line only");
    EXPECT_TRUE(g_boxes.empty());
}

// m_busy marks the object as already inside a call, so this call writes nothing at all.
TEST_F(Trace, ReentrantCallOnABusyObjectIsDropped)
{
    cl_trace t("f.cpp", 7, "f", 10, 0);
    g_trace_console = [](const CString&) {};
    t.m_busy = true;
    t("dropped");
    EXPECT_TRUE(debug().empty());
}

// The name keeps namespace and class qualifiers but drops the return type (even one with commas
// inside a template), the parameters and a trailing const. "operator()" is kept, and a lambda
// gives the name of its enclosing function.
TEST(TraceNames, QualifiedFunctionNames)
{
    struct Case {
        const char* pretty;
        const char* name;
    } cases[] = {
        {"void cl_ruby::run_func0(VALUE, const char*)", "cl_ruby::run_func0"},
        {"int f()", "f"},
        {"const CString& ns::cl_a::name() const", "ns::cl_a::name"},
        {"std::map<int, int> cl_b::g(std::vector<int>)", "cl_b::g"},
        {"void cl_trace::operator()(const char*, ...)", "cl_trace::operator()"},
        {"cl_x::f()::<lambda()>", "cl_x::f"},
    };
    for (const Case& c : cases) EXPECT_EQ(zev_qualified_function_name(c.pretty), c.name) << c.pretty;
}

#include "zev/app/skp_dll_app.h"

// After ExitInstance, zev_is_host_closing is true. Flag 1 no longer forces the console, kind 2
// shows no dialog, and kind 5 does not raise, yet all three lines still reach the debugger.
TEST_F(Trace, WhileTheHostClosesNoDialogNoRaiseNoForcedConsole)
{
    cl_skp_dll_app app;
    app.ExitInstance();
    ASSERT_TRUE(zev_is_host_closing());
    trace(10, 1, "flag one");
    EXPECT_TRUE(g_console.empty());
    trace(2, 0, "error");
    EXPECT_NO_THROW(trace(5, 0, "fatal"));
    EXPECT_TRUE(g_dialogs.empty());
    auto lines = debug();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "f.cpp(7):: *** ERROR: fatal");
}
