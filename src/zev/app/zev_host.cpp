// The installed host, its nil handle, script text run through it, the face colours, and the text
// of script calls.
#include "zev_host.h"

#include "zev/base/zev_trace.h"

namespace {
// Both globals are set together by zev_install_host; until then there is no host and the nil
// handle is the zero handle.
cl_zev_host* g_host = nullptr;
zev_host_value g_host_nil = 0;
}  // namespace

zev_host_value zev_host_nil() { return g_host_nil; }

cl_zev_host* zev_host() { return g_host; }

void zev_install_host(cl_zev_host* host, zev_host_value nil)
{
    g_host = host;
    g_host_nil = nil;
}

zev_host_value zev_run_script(const CString& text, const char* source_file, int line, const char* function_name)
{
    // The trace records the caller's file, line and function, as passed in, rather than this
    // function's place.
    if (zev_trace_gate(0))
        cl_trace(source_file, line, function_name, 0, 2)("RUN_RB_COMMAND(\"%s\")", text.GetString());
    cl_zev_host* host = zev_host();
    if (!host) {  // a program without Ruby (the C++ tests) runs nothing
        ZTRACE("No Ruby to run: %s", text.GetString());
        return zev_host_nil();
    }
    return host->run_script_text(text);
}

COLORREF get_sketchup_face_front_color()
{
    cl_zev_host* host = zev_host();
    // White is both the answer without a host and the default handed to the host for a missing
    // option.
    return host ? host->get_rendering_option_COLORREF("FaceFrontColor", 0xFFFFFF) : 0xFFFFFF;
}

COLORREF get_sketchup_face_back_color()
{
    cl_zev_host* host = zev_host();
    return host ? host->get_rendering_option_COLORREF("FaceBackColor", 0xFFFFFF) : 0xFFFFFF;
}

CString zev_ruby_single_quoted_body(const CString& text)
{
    CString out;
    for (const char* p = text; *p; ++p) {
        // Inside single quotes only the backslash and the quote need escaping: "it's" becomes
        // it\'s.
        if (*p == '\\' || *p == '\'') out += '\\';
        out += *p;
    }
    return out;
}

CString zev_ruby_double_quoted_body(const CString& text)
{
    CString out;
    for (const char* p = text; *p; ++p) {
        // The '#' is escaped as well, so that text such as "#{x}" stays literal and does not start
        // interpolation in a double-quoted literal.
        if (*p == '\\' || *p == '"' || *p == '#') out += '\\';
        out += *p;
    }
    return out;
}

CString build_rb_command_call(const CString& name, const CStringArray& parameters)
{
    if (parameters.GetSize() == 0) return name;
    // For name "f" and parameters "a" and "b'c", this builds f('a', 'b\'c').
    CString call = name + "('" + zev_ruby_single_quoted_body(parameters[0]) + "'";
    for (int i = 1; i < parameters.GetSize(); ++i) call += ", '" + zev_ruby_single_quoted_body(parameters[i]) + "'";
    return call + ")";
}
