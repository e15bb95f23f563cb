// The error output of the trace: error line, suppression list, error report dialog, fatal raise.
#include "zev_error_report.h"

#include "zev/app/skp_dll_app.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev_trace.h"
#include "zev_ui_hooks.h"

CArray<cl_trace_source> g_error_suppression_list;
CString g_command_context_text;

void do_error_out(cl_trace& trace, const CString& message)
{
    CString location;
    location.Format("     (Error occurred in %s line: %d)", trace.m_source_file.GetString(), trace.m_line);
    // Gives the place text, for example "     (Error occurred in a.cpp line: 12)", followed by a
    // blank line and the current dialog command when one is running. It is stored in the trace
    // even for an error that is then suppressed.
    if (!g_command_context_text.IsEmpty()) location += "\n\n" + g_command_context_text;
    trace.m_location_text = location;

    // Kind 5 ignores the list, so a fatal error is always written, shown and thrown. Matching uses
    // only file and line; the function name plays no part.
    if (trace.m_kind != 5) {
        for (const cl_trace_source& s : g_error_suppression_list) {
            if (s.source_file == trace.m_source_file && s.line == trace.m_line) return;
        }
    }

    // The dialog shows the place as it was traced; the line writer resets it.
    cl_error_report report;
    report.kind = trace.m_kind;
    report.message = message;
    report.location_text = location;
    report.source_file = trace.m_source_file;
    report.line = trace.m_line;
    report.function_name = trace.m_function_name;

    // Written for every error that is not suppressed, even while the host is closing.
    trace.write_line("*** ERROR: " + message, trace.m_flag);

    if (!zev_is_host_closing()) {
        if (trace.m_kind != 4 && g_zev_ui_hooks.error_dialog) {
            if (g_zev_ui_hooks.error_dialog(report) < 0) {
                zev_show_message_box(
                    "Cannot load error dialog. zev_common.rc2 is probably not included.\n\n" + message, "", 0, nullptr);
            }
        }
        // The throw leaves this function before the reset below, so the trace keeps the fatal
        // error's place.
        if (trace.m_kind == 5)
            throw zev_ruby_raise("Fatal Error encountered\n\r" + message + "\n\r\n\r" + location);
    }

    // Clears the place so that a later error reported without one is not shown at this one's file
    // and line.
    trace.m_source_file = "Unknown";
    trace.m_line = 0;
    trace.m_function_name.Empty();
}
