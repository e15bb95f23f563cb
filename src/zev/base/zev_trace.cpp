// The trace: gate, formatting, routing by kind, line decorations, and the log file.
#include "zev_trace.h"

#include <cstdio>
#include <ctime>

#include "platform/debug.h"
#include "platform/exceptions.h"
#include "platform/process.h"
#include "platform/wintime.h"
#include "zev/app/skp_dll_app.h"
#include "zev/app/zev_application_data.h"
#include "zev_error_report.h"
#include "zev_std_csv.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev_std_files.h"
#include "zev_std_folders.h"
#include "zev_std_launch.h"
#include "zev_ui_hooks.h"

// All switches stay off until settings are copied in.
cl_trace_settings g_trace_settings;

// Each row pairs a setting name with a pointer to the member of cl_trace_settings it controls.
const zev_trace_setting zev_trace_setting_rows[5] = {
    {"bcomm_use_debug_file", &cl_trace_settings::use_debug_file},
    {"bcomm_show_trace_time", &cl_trace_settings::show_trace_time},
    {"bcomm_show_trace_memory", &cl_trace_settings::show_trace_memory},
    {"bshow_traces_in_ruby", &cl_trace_settings::show_traces_in_ruby},
    {"bcomm_show_traces_in_release", &cl_trace_settings::show_traces_in_release},
};

// Scans the five rows in order and returns true at the first name that compares equal.
bool is_traced_global(const CString& name)
{
    for (const zev_trace_setting& row : zev_trace_setting_rows)
        if (name == row.name) return true;
    return false;
}
bool g_tracing_on = false;
void (*g_trace_console)(const CString& line) = nullptr;

namespace {

// Returns seconds since the epoch plus the milliseconds; for example, time 100 and millitm 250
// give 100.25.
double system_clock_seconds()
{
    __timeb64 now{};
    _ftime64(&now);
    return double(now.time) + double(now.millitm) * 0.001;
}

// The log path, empty until the first write builds it.
CString g_log_file_name;
// While true, the next line written starts a new log and writes the header first.
bool g_first_log_line = true;
// Ensures the box naming the log file is shown only once.
bool g_log_box_shown = false;
// Limits the report that the log cannot be created to one per process.
bool g_log_failure_reported = false;
// Set while write_log_file runs, so a nested call returns at once.
bool g_in_write_log_file = false;
// 0.0 means the elapsed timer has not started.
double g_timer_base = 0.0;

const char* const bad_format_text = "Cannot process vode TRACE - bad format: ";

// Clears the busy flag however the worker leaves.
struct busy_guard {
    explicit busy_guard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~busy_guard() { m_flag = false; }
    bool& m_flag;
};

// strftime returns 0 when the text does not fit the 128-byte buffer, and the result is then empty.
std::string local_time_text(const char* format)
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[128];
    size_t n = std::strftime(buf, sizeof buf, format, &t);
    return std::string(buf, n);
}

}  // namespace

double (*g_trace_clock)() = system_clock_seconds;

// Kinds 2 to 7, 10 and 11 pass whenever tracing is on. Every other kind (0, 1, 8, 9, 12 and up,
// and negatives) also needs the release, Ruby or debug-file switch. Example: a kind-0 trace with
// only show_trace_time on is dropped.
bool zev_trace_gate(int kind)
{
    if (!g_tracing_on) return false;
    if ((kind >= 2 && kind <= 7) || kind == 10 || kind == 11) return true;
    const cl_trace_settings& s = g_trace_settings;
    return s.show_traces_in_release || s.show_traces_in_ruby || s.use_debug_file;
}

cl_trace::cl_trace(const CString& source_file, int line, const CString& function_name, int kind, int flag)
    : m_source_file(source_file), m_line(line), m_function_name(function_name), m_kind(kind), m_flag(flag)
{
}

cl_trace::~cl_trace() = default;

// va_end runs on every exit path. The Ruby unwind of a kind-5 trace is passed on. Any other
// exception is reported as a kind-0 bad-format line carrying the raw format, and an exception from
// that report is swallowed.
void cl_trace::operator()(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    try {
        print_v(format, args);
    } catch (const zev_ruby_unwind&) {
        va_end(args);
        throw;
    } catch (...) {
        va_end(args);
        try {
            cl_trace(m_source_file, m_line, m_function_name, 0, 0)("%s%s", bad_format_text, format ? format : "");
        } catch (const zev_ruby_unwind&) {
            throw;
        } catch (...) {
        }
        return;
    }
    va_end(args);
}

void cl_trace::print_v(const char* format, va_list args)
{
    // m_busy stops a print on this object while another print on it is still running.
    if (!g_tracing_on || m_busy) return;
    if (!zev_trace_gate(m_kind)) return;
    busy_guard busy(m_busy);

    CString fmt = format ? format : "";
    // Every "%g" gets an explicit precision of six; the loop ends when a pass replaces nothing.
    while (fmt.Replace("%g", "%.6g") > 0) {
    }
    CString message;
    // When FormatV fails, the message is the bad-format prefix followed by the unformatted format
    // text.
    if (!message.FormatV(fmt, args)) message = CString(bad_format_text) + (format ? format : "");
    m_message = message;

    // Kinds below 2, and 10 and up, write a line with the trace's flag. Kinds 2 to 8 go through
    // the error output. Kind 9 writes only when the debug file is on, and always with flag 0.
    if (m_kind < 2) {
        write_line(message, m_flag);
    } else if (m_kind <= 8) {
        do_error_out(*this, message);
    } else if (m_kind == 9) {
        if (g_trace_settings.use_debug_file) write_line(message, 0);
    } else {
        write_line(message, m_flag);
    }
}

CString cl_trace::source_position_text()
{
    // path is a reference to m_source_file, so the rewrite below changes the member itself.
    CString& path = m_source_file;
    // A ".rbs" path is shown as the ".rb" file by dropping its last character.
    if (path.str().ends_with(".rbs")) path = path.Left(path.GetLength() - 1);
    int ruby_at = path.Find("\\ruby\\");
    // A path that contains the named folder and has "\ruby\" after its start is re-rooted. The new
    // path is the fixed development root, then the application's debug folder, then the original
    // path from "\ruby\" onward.
    if (path.Find("\\Quorvane Systems\\") >= 0 && ruby_at > 0)
        path = CString("c:\\devc_2005\\") + current_application_data.debug_folder + path.Mid(ruby_at);
    CString text;
    if (m_line > 0)
        text.Format("%s(%d):", path.GetString(), m_line);
    else
        text.Format("%s:", path.GetString());
    return text;
}

void cl_trace::write_line(const CString& text, int flag)
{
    if (!g_tracing_on) return;
    const cl_trace_settings& s = g_trace_settings;
    // Kind 1 lines get the prefix "REPORT: ", kind 10 lines get "LOG: ", and all other kinds get
    // none.
    const char* prefix = m_kind == 1 ? "REPORT: " : (m_kind == 10 ? "LOG: " : "");
    CString memory;
    // Shows page-file bytes in millions; for example, 52,400,000 bytes gives " (52.4M)".
    if (s.show_trace_memory) memory.Format(" (%.1fM)", double(get_process_memory()) * 0.000001);
    CString time_text;
    if (s.show_trace_time) time_text = trace_time_text();
    CString position = source_position_text();

    CString line;
    line.Format("%s:%s%s %s%s", position.GetString(), time_text.GetString(), memory.GetString(), prefix,
                text.GetString());
    m_message = line;

    // Flag 1 goes to the console unless the host is closing, flag 2 never does, and any other flag
    // goes only with show_traces_in_ruby. Even then, the line reaches the console only when a
    // console function is set.
    bool to_console = flag == 1 ? !zev_is_host_closing() : (flag == 2 ? false : s.show_traces_in_ruby);
    if (to_console && g_trace_console) {
        try {
            g_trace_console(line);
        } catch (...) {
            output_debug_line("Cannot send traces to ruby");
        }
    }

    // The debugger receives every line that gets this far, whatever the switches.
    output_debug_line(line);

    if (s.use_debug_file) {
        // The log line puts the time first and the position after it, the reverse of the order in
        // the other outputs.
        CString log_line;
        log_line.Format("%s:%s%s %s%s", time_text.GetString(), position.GetString(), memory.GetString(), prefix,
                        text.GetString());
        try {
            write_log_file(log_line);
        } catch (...) {
        }
    }

    // The object is spent after one line: its fields are cleared and the timer restarts, so the
    // next trace's time shows the gap since this line.
    m_source_file.Empty();
    m_function_name.Empty();
    m_line = -1;
    m_message.Empty();
    m_location_text.Empty();
    reset_trace_timer();
}

void output_debug_line(const CString& text)
{
    // A newline is added only when the text lacks one, so each call produces exactly one line
    // ending.
    if (text.GetLength() > 0 && text[text.GetLength() - 1] == '\n')
        OutputDebugStringA(text);
    else
        OutputDebugStringA(text + "\n");
}

double get_trace_elapsed_seconds()
{
    // The first call, with no base yet, starts the timer and returns 0.
    double now = g_trace_clock();
    if (g_timer_base == 0.0) {
        g_timer_base = now;
        return 0.0;
    }
    return now - g_timer_base;
}

void reset_trace_timer() { g_timer_base = g_trace_clock(); }

CString trace_time_text()
{
    // Example: 0.5 s since the last line gives " (T: <clock>: 0.50)", and 3.4 s gives " (DELAY:
    // 3.4 secs: <clock>)". A clock that steps back shows 0.
    std::string clock = local_time_text("%X");
    double e = get_trace_elapsed_seconds();
    if (e < 0.0) e = 0.0;
    CString text;
    if (e > 2.0)
        text.Format(" (DELAY: %6.1f secs: %s)", e, clock.c_str());
    else
        text.Format(" (T: %s:%5.2f)", clock.c_str(), e);
    return text;
}

long get_process_memory()
{
    // Returns the page-file usage in bytes, or 0 when the process cannot be opened or the query
    // fails.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
    if (!process) return 0;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    long bytes = GetProcessMemoryInfo(process, &counters, sizeof counters) ? long(counters.PagefileUsage) : 0;
    CloseHandle(process);
    return bytes;
}

CString get_log_file_name() { return g_log_file_name; }

// Leaves the re-entry flag and the elapsed timer as they are.
void zev_trace_reset_log_state()
{
    g_log_file_name.Empty();
    g_first_log_line = true;
    g_log_box_shown = false;
    g_log_failure_reported = false;
}

namespace {

CString log_model_path();

// Written once, in front of the first line of each log: the application, the time, the host
// version, the model path, the system version and a library version.
void write_log_header(cl_output_file& file)
{
    const cl_application_data& app = current_application_data;
    file.write_formatted("LOGFL: %s: %s\n", app.name.GetString(), app.version.GetString());
    file.write_formatted("Time: %s\n", get_time_text().GetString());
    file.write_formatted("SU Version: %s\n", app.host_version.GetString());
    file.write_formatted("SU Model: %s\n", log_model_path().GetString());
    file.write_formatted("Windows: %s\n", get_windows_version_text().GetString());
    file.write_formatted("MFC80.DLL: %s\n", get_application_version("MFC80.dll", false).GetString());
}

void write_log_line(const CString& line)
{
    // The first line of a log opens the file with open and writes the header. Later lines append,
    // and a failed append drops the line.
    cl_output_file file;
    if (g_first_log_line) {
        // A log that cannot be created is reported once per process, not for every line.
        if (!file.open(g_log_file_name, g_log_failure_reported ? 1 : 0)) {
            g_log_failure_reported = true;
            return;
        }
        g_first_log_line = false;
        write_log_header(file);
    } else if (!file.open_for_append(g_log_file_name, 1)) {
        return;
    }
    if (line.GetLength() > 0 && line[line.GetLength() - 1] == '\n')
        file.write_formatted("%s", line.GetString());
    else
        file.write_formatted("%s\n", line.GetString());
    file.Close();

    // After the first line is written, a box names the file once. A marker line appended after the
    // box shows in the log that the box was closed.
    if (!g_log_box_shown) {
        g_log_box_shown = true;
        CString text;
        text.Format("Writing log messages to file: %s", g_log_file_name.GetString());
        zev_show_message_box(text, "Log File", ZEV_MB_OK | ZEV_MB_SYSTEMMODAL, nullptr);
        cl_output_file after;
        if (after.open_for_append(g_log_file_name, 1)) {
            after.write_formatted("%s", "After Log File Message Box\n");
            after.Close();
        }
    }
}

}  // namespace

// The log line writer re-enters itself when opening the log reports an error (that error's own
// line goes to the log too): such a nested line is dropped.
void write_log_file(const CString& line)
{
    if (g_in_write_log_file) return;
    // The guard clears the flag even when the work below throws.
    busy_guard guard(g_in_write_log_file);

    // The name is built only once, as "<app data>\<product>_LOG_FILE.txt" with its slashes
    // normalised.
    if (g_log_file_name.IsEmpty()) {
        CString folder = get_appdata_folder();
        CString name;
        name.Format("%s\\%s%s_LOG_FILE.txt", folder.GetString(), "", get_product_name().GetString());
        fix_path_slashes(name);
        if (folder.IsEmpty()) {
            // Without the application-data folder the name would be rooted at the top of the
            // drive: the line is lost instead.
            if (!g_log_failure_reported) {
                g_log_failure_reported = true;
                ZERROR("Cannot create file: '%s'. \n\nMake sure that the file path exists and that the file is not "
                       "in use by another program.",
                       name.GetString());
            }
            return;
        }
        g_log_file_name = name;
    }
    try {
        write_log_line(line);
    } catch (CException* e) {
        e->Delete();  // a failed write loses the line
    }
}

void show_log_file()
{
    // A name exists only after a write has found the application-data folder; the file is then
    // opened through launch_file.
    if (!g_log_file_name.IsEmpty()) {
        launch_file(g_log_file_name, "Log file");
        return;
    }
    CString text = CString("No log file saved. Please Check \"Write Traces to Log File\" on the Support dialog, and "
                           "run the process again to get an error log to send to ") +
                   current_application_data.company + ".";
    zev_show_message_box(text, "", ZEV_MB_OK, nullptr);
}

// Example: "int ns::cl_x::run(int)" is cut at the "(" to "int ns::cl_x::run". What follows the
// last space outside angle brackets is then kept, giving "ns::cl_x::run".
CString zev_qualified_function_name(const char* pretty_function)
{
    if (!pretty_function) return CString();
    std::string s = pretty_function;
    // The parameter list starts at the first "(" outside template brackets, after "operator()".
    size_t end = std::string::npos;
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '<') ++depth;
        else if (c == '>' && depth > 0) --depth;
        else if (c == '(' && depth == 0) {
            // The "()" of an operator() name is stepped over, so the cut falls at the parameter
            // list after it.
            if (i >= 8 && s.compare(i - 8, 8, "operator") == 0 && i + 1 < s.size() && s[i + 1] == ')') {
                ++i;
                continue;
            }
            end = i;
            break;
        }
    }
    // Without any "(", end stays npos and the whole text becomes the head.
    std::string head = s.substr(0, end);
    depth = 0;
    size_t start = 0;
    // Walks back from the end of the head; spaces inside template brackets, as in "f<a b>", do not
    // end the name. When there is no such space, the whole head is kept.
    for (size_t i = head.size(); i-- > 0;) {
        char c = head[i];
        if (c == '>') ++depth;
        else if (c == '<' && depth > 0) --depth;
        else if (c == ' ' && depth == 0) {
            start = i + 1;
            break;
        }
    }
    return CString(head.substr(start));
}

// The model path for the log header comes from the host through Ruby, set up by the bridge.
CString (*g_log_model_path)() = nullptr;

namespace {
CString log_model_path()
{
    // Returns empty when the bridge has set no function or when that function throws.
    if (!g_log_model_path) return CString();
    try {
        return g_log_model_path();
    } catch (...) {
        return CString();
    }
}
}  // namespace
