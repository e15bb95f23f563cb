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
//
// A kind-5 trace ends the Ruby call that caused it: it throws zev_ruby_raise (zev_ruby_unwind.h),
// which the Ruby method frame turns into a Ruby Exception. Code that catches everything must let
// zev_ruby_unwind pass (catch (const zev_ruby_unwind&) { throw; }).
#pragma once

#include <cstdarg>

#include "platform/cstring.h"

class cl_trace {
public:
    cl_trace(const CString& source_file, int line, const CString& function_name, int kind, int flag);
    virtual ~cl_trace();

    // Formats and routes the message. Never throws, except the Ruby exception of kind 5.
    void operator()(const char* format, ...) ZEV_PRINTF_FORMAT(2, 3);
    void print_v(const char* format, va_list args);

    // Decorates a text and sends it to the debugger output, the Ruby console and the log file.
    void write_line(const CString& text, int flag);

    // "path(line):" of the caller (or "path:"), after the source-path rewrite.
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

// The boolean settings the switches are copied from, each with its switch.
struct zev_trace_setting {
    const char* name;
    bool cl_trace_settings::*flag;
};
extern const zev_trace_setting zev_trace_setting_rows[5];
// True for the name of one of those settings, compared as the settings store compares names.
bool is_traced_global(const CString& name);

// False until the application object has started; while false nothing is traced.
extern bool g_tracing_on;

// True when a trace of this kind gets past the gate (tracing on, and the kind always passes
// or a switch is on). Trace sites test it before building anything.
bool zev_trace_gate(int kind);

void write_log_file(const CString& line);
void output_debug_line(const CString& text);
CString trace_time_text();
double get_trace_elapsed_seconds();
void reset_trace_timer();
long get_process_memory();
void show_log_file();
CString get_log_file_name();

// The Ruby console: where lines go when the console route is taken. Set by the Ruby bridge
// when it starts; null means there is no console. May throw (the line writer reports it).
extern void (*g_trace_console)(const CString& line);

// The clock of the time decoration, in seconds with millisecond resolution. Tests may replace it.
extern double (*g_trace_clock)();

// Forgets the log file and the once-per-process flags, so a test can start a new log.
void zev_trace_reset_log_state();

// "class::function" from the compiler's pretty function text.
CString zev_qualified_function_name(const char* pretty_function);

#define ZTRACE_KIND(kind, flag, ...)                                                                   \
    (zev_trace_gate(kind)                                                                              \
         ? cl_trace(__FILE__, __LINE__, zev_qualified_function_name(__PRETTY_FUNCTION__), (kind), (flag))( \
               __VA_ARGS__)                                                                            \
         : (void)0)
#define ZTRACE(...) ZTRACE_KIND(0, 0, __VA_ARGS__)
#define ZNOTE(...) ZTRACE_KIND(1, 0, __VA_ARGS__)
#define ZERROR(...) ZTRACE_KIND(2, 0, __VA_ARGS__)
#define ZDEVERROR(...) ZTRACE_KIND(4, 0, __VA_ARGS__)
#define ZFATAL(...) ZTRACE_KIND(5, 0, __VA_ARGS__)
#define ZLOG(...) ZTRACE_KIND(10, 0, __VA_ARGS__)

// The host model's path for the log header; set by the Ruby bridge when it starts.
extern CString (*g_log_model_path)();
