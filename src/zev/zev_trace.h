// The trace: one mechanism through which every traced function reports, and the log file.
//
// A trace site builds a cl_trace on its stack with its source position, a kind and a flag,
// and calls it once with a printf-style format:
//     ZTRACE("loaded %s", name);                  // kind 0: trace line (only when switched on)
//     ZERROR("Cannot open file: %s", path);       // kind 2: error output and error report
//     ZTRACE_KIND(10, 0, "sent %d bytes", n);     // any kind and flag
// Kinds: 0 trace, 1 note ("REPORT: "), 2-8 errors (4: no dialog; 5: fatal, raises into Ruby;
// 8: only when switched on), 9 debug-file line, 10 log line ("LOG: "), 11 and up plain lines.
// Flags: 0 Ruby console when switched on, 1 Ruby console always (unless the host is closing),
// 2 never the Ruby console.
#pragma once

#include <cstdarg>

#include "platform/cstring.h"

class cl_trace {
public:
    cl_trace(const CString& source_file, int line, const CString& function_name, int kind, int flag);
    virtual ~cl_trace();

    // Formats and routes the message; never throws.
    void operator()(const char* format, ...) ZEV_PRINTF_FORMAT(2, 3);
    void print_v(const char* format, va_list args);

    // Decorates a text and sends it to the debugger output, the Ruby console and the log file.
    void write_line(const CString& text, int flag);

    CString source_position_text();

    bool m_busy = false;
    CString m_source_file;
    int m_line = 0;
    CString m_function_name;
    CString m_message;
    CString m_location_text;
    int m_kind = 0;
    int m_flag = 0;
};

// The process-wide switches, all off at load.
struct cl_trace_settings {
    bool show_traces_in_release = false;
    bool show_trace_time = false;
    bool show_trace_memory = false;
    bool use_debug_file = false;
    bool show_traces_in_ruby = false;
};
extern cl_trace_settings g_trace_settings;

// False until the application object has started; while false nothing is traced.
extern bool g_tracing_on;

void write_log_file(const CString& line);
void output_debug_line(const CString& text);
CString trace_time_text();
double get_trace_elapsed_seconds();
void reset_trace_timer();
long get_process_memory();
void show_log_file();
CString get_log_file_name();

// "class::function" from the compiler's pretty function text.
CString zev_qualified_function_name(const char* pretty_function);

#define ZTRACE_KIND(kind, flag, ...) \
    cl_trace(__FILE__, __LINE__, zev_qualified_function_name(__PRETTY_FUNCTION__), (kind), (flag))(__VA_ARGS__)
#define ZTRACE(...) ZTRACE_KIND(0, 0, __VA_ARGS__)
#define ZNOTE(...) ZTRACE_KIND(1, 0, __VA_ARGS__)
#define ZERROR(...) ZTRACE_KIND(2, 0, __VA_ARGS__)
#define ZDEVERROR(...) ZTRACE_KIND(4, 0, __VA_ARGS__)
#define ZFATAL(...) ZTRACE_KIND(5, 0, __VA_ARGS__)
#define ZLOG(...) ZTRACE_KIND(10, 0, __VA_ARGS__)
