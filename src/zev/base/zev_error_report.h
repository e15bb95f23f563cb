// The error output of the trace: error line, suppression list, error report dialog, fatal raise.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"

class cl_trace;

// One place in the source whose errors the user asked not to see again in this run.
struct cl_trace_source {
    CString source_file;
    int line = 0;
    CString function_name;
};

// What the error report dialog shows for one traced error.
struct cl_error_report {
    int kind = 2;
    CString message;
    CString location_text;
    CString source_file;
    int line = 0;
    CString function_name;
};

// Errors not to show again in this run; the dialog's "do not show again" appends to it.
extern CArray<cl_trace_source> g_error_suppression_list;

// Set while a dialog command runs ("    Current dialog: ..."), empty otherwise.
extern CString g_command_context_text;

// The error output, called by the trace worker for kinds 2 to 8. Writes "*** ERROR: " and the
// message, shows the error report dialog (not for kind 4, not while the host closes) and, for
// kind 5, throws zev_ruby_raise with the fatal message.
void do_error_out(cl_trace& trace, const CString& message);
