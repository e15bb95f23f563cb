// ZEV_Bridge: a look inside the Ruby bridge for the tests and the demo: the value conversions,
// Ruby text evaluation, host model reads, the trace and the application identity.
#include <stdexcept>

#include "zev/app/VosTools.h"
#include "platform/debug.h"
#include "platform/paths.h"
#include "skp_ruby/skp_ruby_call.h"
#include "zev/app/zev_application_data.h"
#include "zev/dialogs/zev_length_units.h"
#include "zev/base/zev_trace.h"

namespace {

CString sym_name(VALUE v)
{
    VALUE s = zev_funcall0(v, "to_s");
    return get_cl_ruby()->value_to_string(s);
}

VALUE fpt32_to_array(const fpt32& p)
{
    return rb_ary_new_from_args(3, DBL2NUM(p.x), DBL2NUM(p.y), DBL2NUM(p.z));
}

// ZEV_Bridge.convert(kind, value): the module's reading of a Ruby value, kind one of :string,
// :int, :bool, :double, :colorref, :fpt (an Array [x, y, z]).
VALUE probe_convert(VALUE, VALUE kind, VALUE value)
{
    return ZUZE_CALL(ZEV_Bridge.convert, [&]() -> VALUE {
        cl_ruby& r = *get_cl_ruby();
        CString k = sym_name(kind);
        if (k == "string") return cl_ruby::CString_to_value(r.value_to_string(value));
        if (k == "int") return cl_ruby::int_to_value(r.value_to_int(value));
        if (k == "bool") return cl_ruby::bool_to_value(r.value_to_bool(value));
        if (k == "double") return cl_ruby::double_to_value(r.value_to_double(value));
        if (k == "colorref") return ULONG2NUM(r.value_to_COLORREF(value));
        if (k == "fpt") {
            fpt p;
            r.value_to_fpt(p, value);
            return rb_ary_new_from_args(3, DBL2NUM(p.x), DBL2NUM(p.y), DBL2NUM(p.z));
        }
        if (k == "class_name") return cl_ruby::CString_to_value(r.get_class_name(value));
        throw std::invalid_argument("unknown conversion");
    });
}

// ZEV_Bridge.to_ruby(kind, value): the module's Ruby value for a module value: :int, :double,
// :bool, :string, :fpt (from [x, y, z]).
VALUE probe_to_ruby(VALUE, VALUE kind, VALUE value)
{
    return ZUZE_CALL(ZEV_Bridge.to_ruby, [&]() -> VALUE {
        cl_ruby& r = *get_cl_ruby();
        CString k = sym_name(kind);
        if (k == "int") return cl_ruby::int_to_value(r.value_to_int(value));
        if (k == "double") return cl_ruby::double_to_value(r.value_to_double(value));
        if (k == "bool") return cl_ruby::bool_to_value(r.value_to_bool(value));
        if (k == "string") return cl_ruby::CString_to_value(r.value_to_string(value));
        if (k == "fpt") {
            fpt p{r.value_to_double(r.get_array_item(value, 0)), r.value_to_double(r.get_array_item(value, 1)),
                  r.value_to_double(r.get_array_item(value, 2))};
            return r.fpt_to_value(p);
        }
        throw std::invalid_argument("unknown conversion");
    });
}

// ZEV_Bridge.run_rb_command(text): the result of running the text as the module runs Ruby text.
VALUE probe_run_rb_command(VALUE, VALUE text)
{
    return ZUZE_CALL(ZEV_Bridge.run_rb_command, [&] { return run_rb_command(get_cl_ruby()->value_to_string(text)); });
}

// ZEV_Bridge.rb_command_call(name, [params]): the call text of a dialog's rb_ command.
VALUE probe_rb_command_call(VALUE, VALUE name, VALUE params)
{
    return ZUZE_CALL(ZEV_Bridge.rb_command_call, [&] {
        cl_ruby& r = *get_cl_ruby();
        CStringArray list;
        long n = RB_TYPE_P(params, T_ARRAY) ? RARRAY_LEN(params) : 0;
        for (long i = 0; i < n; ++i) list.Add(r.value_to_string(r.get_array_item(params, int(i))));
        return cl_ruby::CString_to_value(build_rb_command_call(r.value_to_string(name), list));
    });
}

// ZEV_Bridge.model(what, arg = nil): what the module reads of the host's model.
VALUE probe_model(VALUE, VALUE what, VALUE arg)
{
    return ZUZE_CALL(ZEV_Bridge.model, [&]() -> VALUE {
        cl_ruby& r = *get_cl_ruby();
        CString w = sym_name(what);
        if (w == "path") return cl_ruby::CString_to_value(r.get_sketchup_model_path());
        if (w == "viewport") {
            int width = 0, height = 0;
            r.get_sketchup_viewport_size(width, height);
            return rb_ary_new_from_args(2, INT2NUM(width), INT2NUM(height));
        }
        if (w == "fov") return cl_ruby::double_to_value(r.get_sketchup_view_fov());
        if (w == "eye") return fpt32_to_array(r.get_sketchup_camera_eye());
        if (w == "up") return fpt32_to_array(r.get_sketchup_camera_up());
        if (w == "direction") return fpt32_to_array(r.get_sketchup_camera_direction());
        if (w == "front") return ULONG2NUM(get_sketchup_face_front_color());
        if (w == "back") return ULONG2NUM(get_sketchup_face_back_color());
        if (w == "definition") return r.get_model_definition(r.value_to_string(arg));
        if (w == "material") return r.get_model_material(r.value_to_string(arg));
        if (w == "option") return ULONG2NUM(r.get_rendering_option_COLORREF(r.value_to_string(arg), 0x123456));
        throw std::invalid_argument("unknown model read");
    });
}

// ZEV_Bridge.attribute(kind, entity, dictionary, key, default): a typed attribute read
// (:value, :string, :bool, :double, :int).
VALUE probe_attribute(VALUE, VALUE kind, VALUE entity, VALUE dictionary, VALUE key, VALUE default_value)
{
    return ZUZE_CALL(ZEV_Bridge.attribute, [&]() -> VALUE {
        cl_ruby& r = *get_cl_ruby();
        CString k = sym_name(kind);
        CString d = r.value_to_string(dictionary), n = r.value_to_string(key);
        if (k == "value") return r.get_skp_attribute_value(entity, d, n, default_value);
        if (k == "string")
            return cl_ruby::CString_to_value(r.get_skp_attribute_String(entity, d, n, r.value_to_string(default_value)));
        if (k == "bool") return cl_ruby::bool_to_value(r.get_skp_attribute_bool(entity, d, n, r.value_to_bool(default_value)));
        if (k == "double")
            return cl_ruby::double_to_value(r.get_skp_attribute_double(entity, d, n, r.value_to_double(default_value)));
        if (k == "int") return cl_ruby::int_to_value(r.get_skp_attribute_int(entity, d, n, r.value_to_int(default_value)));
        throw std::invalid_argument("unknown attribute read");
    });
}

// ZEV_Bridge.trace(kind, flag, text): one trace line of that kind and flag.
VALUE probe_trace(VALUE, VALUE kind, VALUE flag, VALUE text)
{
    return ZUZE_CALL(ZEV_Bridge.trace, [&] {
        cl_ruby& r = *get_cl_ruby();
        int k = r.value_to_int(kind);
        CString t = r.value_to_string(text);
        if (zev_trace_gate(k)) cl_trace("zev_bridge.rb", 1, "ZEV_Bridge.trace", k, r.value_to_int(flag))("%s", t.GetString());
        return Qnil;
    });
}

// ZEV_Bridge.trace_switches(release, time, memory, debug_file, ruby): sets the trace switches.
VALUE probe_trace_switches(VALUE, VALUE release, VALUE time, VALUE memory, VALUE debug_file, VALUE ruby)
{
    return ZUZE_CALL(ZEV_Bridge.trace_switches, [&] {
        g_trace_settings.show_traces_in_release = RTEST(release);
        g_trace_settings.show_trace_time = RTEST(time);
        g_trace_settings.show_trace_memory = RTEST(memory);
        g_trace_settings.use_debug_file = RTEST(debug_file);
        g_trace_settings.show_traces_in_ruby = RTEST(ruby);
        return Qtrue;
    });
}

// ZEV_Bridge.debug_output: the debugger-output lines so far; ZEV_Bridge.clear_debug_output.
VALUE probe_debug_output(VALUE)
{
    return ZUZE_CALL(ZEV_Bridge.debug_output, [&] {
        VALUE lines = rb_ary_new();
        for (const std::string& l : zev_debug_output_lines()) rb_ary_push(lines, rb_str_new(l.data(), long(l.size())));
        return lines;
    });
}

VALUE probe_clear_debug_output(VALUE)
{
    return ZUZE_CALL(ZEV_Bridge.clear_debug_output, [&] {
        zev_debug_output_clear();
        return Qnil;
    });
}

// ZEV_Bridge.log_file: the log file's name, "" before the first log line.
VALUE probe_log_file(VALUE)
{
    return ZUZE_CALL(ZEV_Bridge.log_file, [&] { return cl_ruby::CString_to_value(get_log_file_name()); });
}

// ZEV_Bridge.application: the running application as a Hash (identity record, framework
// names, length unit).
VALUE probe_application(VALUE)
{
    return ZUZE_CALL(ZEV_Bridge.application, [&] {
        const cl_application_data& a = current_application_data;
        CVosToolsApp* app = get_vostools_app();
        VALUE h = rb_hash_new();
        auto put = [&](const char* k, const CString& v) { rb_hash_aset(h, ID2SYM(rb_intern(k)), cl_ruby::CString_to_value(v)); };
        rb_hash_aset(h, ID2SYM(rb_intern("number")), INT2NUM(a.number));
        put("name", a.name);
        put("product_name", a.product_name);
        put("company", a.company);
        put("debug_folder", a.debug_folder);
        put("product_code", a.product_code);
        put("version", a.version);
        put("build_code", a.build_code);
        put("version_level", a.version_level);
        put("host_version", a.host_version);
        put("web_address", a.web_address);
        put("support_address", a.support_address);
        put("app_name", app->m_pszAppName ? app->m_pszAppName : "");
        put("registry_key", app->m_pszRegistryKey ? app->m_pszRegistryKey : "");
        put("profile_name", app->m_pszProfileName ? app->m_pszProfileName : "");
        put("ruby_prefix", app->m_ruby_prefix);
        rb_hash_aset(h, ID2SYM(rb_intern("length_unit")), INT2NUM(app->m_length_unit));
        rb_hash_aset(h, ID2SYM(rb_intern("units_code")), INT2NUM(get_current_units().unit_code));
        return h;
    });
}

// ZEV_Bridge.expand_macros(text): the text with the running application's macros replaced.
VALUE probe_expand_macros(VALUE, VALUE text)
{
    return ZUZE_CALL(ZEV_Bridge.expand_macros, [&] {
        return cl_ruby::CString_to_value(current_application_data.expand_macros(get_cl_ruby()->value_to_string(text)));
    });
}

// ZEV_Bridge.fail(how): a body that fails: :cpp (a C++ exception), :fatal (a fatal trace),
// :ruby (a Ruby exception from Ruby code the body calls).
VALUE probe_fail(VALUE, VALUE how)
{
    return ZUZE_CALL(ZEV_Bridge.fail, [&]() -> VALUE {
        CString h = sym_name(how);
        if (h == "cpp") throw std::runtime_error("boom");
        if (h == "fatal") {
            ZFATAL("fatal from %s", "the bridge");
            return Qnil;
        }
        if (h == "ruby") return zev_funcall0(rb_mKernel, "zev_probe_raise");
        return Qnil;
    });
}

// ZEV_Bridge.save_type(name, text): the save type of a global for a save-type text.
VALUE probe_save_type(VALUE, VALUE name, VALUE text)
{
    return ZUZE_CALL(ZEV_Bridge.save_type, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString t = r.value_to_string(text);
        return cl_ruby::int_to_value(get_save_type(r.value_to_string(name), NIL_P(text) ? nullptr : t.GetString()));
    });
}

// ZEV_Bridge.os_path(path): where a path of the module lies on this system.
VALUE probe_os_path(VALUE, VALUE path)
{
    return ZUZE_CALL(ZEV_Bridge.os_path, [&] {
        std::string p = zev_os_path(get_cl_ruby()->value_to_string(path).str());
        return rb_str_new(p.data(), long(p.size()));
    });
}

}  // namespace

// Defines ZEV_Bridge beside ZEV_VosTools.
void zev_define_bridge_probe()
{
    VALUE m = rb_define_module("ZEV_Bridge");
    rb_define_module_function(m, "convert", RUBY_METHOD_FUNC(probe_convert), 2);
    rb_define_module_function(m, "to_ruby", RUBY_METHOD_FUNC(probe_to_ruby), 2);
    rb_define_module_function(m, "run_rb_command", RUBY_METHOD_FUNC(probe_run_rb_command), 1);
    rb_define_module_function(m, "rb_command_call", RUBY_METHOD_FUNC(probe_rb_command_call), 2);
    rb_define_module_function(m, "model", RUBY_METHOD_FUNC(probe_model), 2);
    rb_define_module_function(m, "attribute", RUBY_METHOD_FUNC(probe_attribute), 5);
    rb_define_module_function(m, "trace", RUBY_METHOD_FUNC(probe_trace), 3);
    rb_define_module_function(m, "trace_switches", RUBY_METHOD_FUNC(probe_trace_switches), 5);
    rb_define_module_function(m, "debug_output", RUBY_METHOD_FUNC(probe_debug_output), 0);
    rb_define_module_function(m, "clear_debug_output", RUBY_METHOD_FUNC(probe_clear_debug_output), 0);
    rb_define_module_function(m, "log_file", RUBY_METHOD_FUNC(probe_log_file), 0);
    rb_define_module_function(m, "application", RUBY_METHOD_FUNC(probe_application), 0);
    rb_define_module_function(m, "expand_macros", RUBY_METHOD_FUNC(probe_expand_macros), 1);
    rb_define_module_function(m, "fail", RUBY_METHOD_FUNC(probe_fail), 1);
    rb_define_module_function(m, "save_type", RUBY_METHOD_FUNC(probe_save_type), 2);
    rb_define_module_function(m, "os_path", RUBY_METHOD_FUNC(probe_os_path), 1);
}
