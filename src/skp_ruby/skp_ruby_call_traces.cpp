// Ruby methods that write the scripts' own trace and error lines into the module's trace.
#include "skp_ruby_call.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"

namespace {

// The partner edition's address for authorisation questions, which takes the place of the
// support address in its error messages.
constexpr const char* partner_authorisation_address = "authorisation@cavrel5d.example";

bool g_in_do_trace = false;
bool g_in_do_error = false;

// Sets a re-entrance flag for one call.
class reentrance_guard {
public:
    explicit reentrance_guard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~reentrance_guard() { m_flag = false; }
    reentrance_guard(const reentrance_guard&) = delete;
    reentrance_guard& operator=(const reentrance_guard&) = delete;

private:
    bool& m_flag;
};

// One entry of Ruby's call stack ("C:/a/b.rb:12:in `m'") as file, line and function.
void split_ruby_location(const CString& location, CString& file, int& line, CString& function)
{
    CString prefix, rest = location;
    if (location.GetLength() >= 2 && location[1] == ':') {
        prefix = location.Left(2);
        rest = location.Mid(2);
    }
    file.Empty();
    function.Empty();
    line = 0;
    if (rest.Find(':') >= 0) {
        int pos = 0;
        CString token = rest.Tokenize(":", pos);
        fix_path_slashes(token);
        file = token;
        if (pos >= 0) line = zev_atoi(rest.Tokenize(":", pos));
        if (pos >= 0) function = rest.Tokenize(":", pos);
    }
    file = prefix + file;
}

VALUE write_ruby_trace(VALUE message, VALUE location, int kind)
{
    cl_ruby& r = *get_cl_ruby();
    CString text = r.value_to_string(message);
    CString where = r.value_to_string(location);
    if (kind == 2) {
        bool partner = get_global_variable_array().get_global_bool("bquarn_is_cavrel_5d", true, 0) != 0 ||
                       current_application_data.name == "Cavrel 5D";
        if (partner && !current_application_data.support_address.IsEmpty())
            text.Replace(current_application_data.support_address, partner_authorisation_address);
    }
    CString file, function;
    int line = 0;
    split_ruby_location(where, file, line, function);
    if (zev_trace_gate(kind)) cl_trace(file, line, function, kind, 2)("%s", text.GetString());
    return Qtrue;
}

}  // namespace

// call-seq: dll_call_do_trace(message, location) -> true, or nil when called again from inside
//
// Writes the message as a trace line of the Ruby location (one entry of Kernel#caller).
static VALUE dll_call_do_trace(VALUE self, VALUE message, VALUE location)
{
    return ZUZE_CALL(dll_call_do_trace, [&] {
        if (g_in_do_trace) return Qnil;
        reentrance_guard guard(g_in_do_trace);
        return write_ruby_trace(message, location, 0);
    });
}
ZEV_RUBY_METHOD(dll_call_do_trace, 2);

// call-seq: dll_call_do_error(message, location) -> true, or nil when called again from inside
//
// Writes the message as an error of the Ruby location and opens the error report.
static VALUE dll_call_do_error(VALUE self, VALUE message, VALUE location)
{
    return ZUZE_CALL(dll_call_do_error, [&] {
        if (g_in_do_error) return Qnil;
        reentrance_guard guard(g_in_do_error);
        return write_ruby_trace(message, location, 2);
    });
}
ZEV_RUBY_METHOD(dll_call_do_error, 2);

// call-seq: dll_call_dump_calls -> true
//
// Writes nothing: the module keeps no count of calls.
static VALUE dll_call_dump_calls(VALUE self)
{
    return ZUZE_CALL(dll_call_dump_calls, [&] { return Qtrue; });
}
ZEV_RUBY_METHOD(dll_call_dump_calls, 0);
