// The log file: created on the first log line with its header, appended to afterwards, and a
// folder that cannot be written loses lines without recursing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/debug.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_error_report.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// These count the calls made through the error dialog hook and the message box hook.
int g_errors = 0;
int g_boxes = 0;
std::string g_last_box;
int count_error(const cl_error_report&) { return ++g_errors, 1; }
// Keeps the last box text and returns the running count.
int count_box(const CString& text, const CString&, unsigned, CWnd*)
{
    g_last_box = text.str();
    return ++g_boxes;
}

// The file is read in binary, so each line keeps the '\r' from its CRLF ending. That is why the
// expected lines end in "\r".
std::vector<std::string> file_lines(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(f, l)) lines.push_back(l);
    return lines;
}

// Log-file writing is on and the UI hooks are replaced by the counters. The log state is reset so
// that the next trace creates the file afresh. The name, version and host version set here appear
// in the header lines.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_tracing_on = true;
        g_trace_settings = cl_trace_settings();
        g_trace_settings.use_debug_file = true;
        g_zev_ui_hooks = zev_ui_hooks();
        g_zev_ui_hooks.error_dialog = count_error;
        g_zev_ui_hooks.message_box = count_box;
        g_errors = g_boxes = 0;
        zev_trace_reset_log_state();
        current_application_data = cl_application_data();
        current_application_data.name = "Log Test";
        current_application_data.version = "QD28t 2.0";
        current_application_data.host_version = "17";
    }
    void TearDown() override
    {
        g_trace_settings = cl_trace_settings();
        g_zev_ui_hooks = zev_ui_hooks();
        zev_trace_reset_log_state();
    }
    zev_temp_root env{"log"};
};

}  // namespace

TEST_F(LogFile, FirstLineWritesTheHeaderAndTheBoxOnce)
{
    // The first trace creates the file: six header lines, the message, then a line written after
    // the single box. The second trace is only appended, which makes 9 lines.
    cl_trace("f.cpp", 3, "f", 10, 2)("first %d", 1);
    cl_trace("f.cpp", 4, "f", 10, 2)("second");
    fs::path log;
    // The log's folder is chosen by the code under test, so the test searches the temporary root
    // for the file and then checks that the folder it sits in is named "Roaming".
    for (auto& e : fs::recursive_directory_iterator(env.root))
        if (e.path().filename() == "VosTools_LOG_FILE.txt") log = e.path();
    ASSERT_EQ(log.parent_path().filename(), "Roaming");
    auto lines = file_lines(log);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "LOGFL: Log Test: QD28t 2.0\r");
    EXPECT_EQ(lines[1].rfind("Time: ", 0), 0u);
    EXPECT_EQ(lines[2], "SU Version: 17\r");
    EXPECT_EQ(lines[3], "SU Model: \r");  // no host model here
    EXPECT_EQ(lines[4].rfind("Windows: Windows ", 0), 0u);
    EXPECT_EQ(lines[5], "MFC80.DLL: Cannot get version information - file not found: MFC80.dll\r");
    EXPECT_EQ(lines[6], ":f.cpp(3): LOG: first 1\r");
    EXPECT_EQ(lines[7], "After Log File Message Box\r");
    EXPECT_EQ(lines[8], ":f.cpp(4): LOG: second\r");
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(g_last_box, "Writing log messages to file: " + get_log_file_name().str());
    EXPECT_EQ(g_errors, 0);

    // A new run starts the file anew.
    zev_trace_reset_log_state();
    cl_trace("f.cpp", 5, "f", 10, 2)("next run");
    EXPECT_EQ(file_lines(log).size(), 8u);
}

TEST_F(LogFile, UnwritableFolderLosesLinesAndReportsOnce)
{
    // Because "blocker" is a plain file, no folder can be created beneath it, so every line is
    // lost. The failed creation is reported once, however many lines follow.
    fs::path blocker = env.root / "blocker";
    std::ofstream(blocker) << "x";
    setenv("ZEV_APPDATA", (blocker / "appdata").c_str(), 1);
    for (int i = 0; i < 5; ++i) cl_trace("f.cpp", 3, "f", 10, 2)("line %d", i);
    // This last trace is an error by its own text, and it is reported through the dialog as well.
    // That makes 2 reports.
    cl_trace("f.cpp", 9, "f", 2, 2)("an error while the log is broken");
    unsetenv("ZEV_APPDATA");
    EXPECT_EQ(g_errors, 2);  // the failed creation once, and the error traced afterwards
    EXPECT_EQ(g_boxes, 0);
}

TEST_F(LogFile, ShowLogFileWithoutALogSaysSo)
{
    // With no log file written, show_log_file shows a box telling the user how to get one.
    show_log_file();
    ASSERT_EQ(g_boxes, 1);
    EXPECT_EQ(g_last_box,
              "No log file saved. Please Check \"Write Traces to Log File\" on the Support dialog, and run the process "
              "again to get an error log to send to Quorvane Systems.");
}

TEST_F(LogFile, LogFileThatCannotBeCreatedIsReportedOnce)
{
    // The log's name is taken by a folder: every open fails.
    fs::create_directories(env.root / "appdata" / "VosTools_LOG_FILE.txt");
    setenv("ZEV_APPDATA", (env.root / "appdata").c_str(), 1);
    for (int i = 0; i < 5; ++i) cl_trace("f.cpp", 3, "f", 10, 2)("line %d", i);
    unsetenv("ZEV_APPDATA");
    EXPECT_EQ(g_errors, 1);
    EXPECT_EQ(g_boxes, 0);
}
