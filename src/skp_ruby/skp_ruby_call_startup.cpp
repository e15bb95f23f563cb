// Ruby methods of start-up and identity: dll_call_init, dll_call_is_debug, the memory checks and
// dll_call_get_application_string.
#include "zev/app/VosTools.h"
#include "skp_ruby_call.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_std_folders.h"

// call-seq: dll_call_init(prefix, unused, application_name, length_unit, host_version) -> true
//
// Takes on the identity of the named application; length_unit is the model's unit
// (0 inches, 1 feet, 2 millimetres, 3 centimetres, 4 metres).
static VALUE dll_call_init(VALUE self, VALUE prefix, VALUE unused, VALUE application_name, VALUE length_unit,
                           VALUE host_version)
{
    return ZUZE_CALL(dll_call_init, [&] {
        cl_ruby& ruby = *get_cl_ruby();
        CString s_prefix = ruby.value_to_string(prefix);
        CString s_unused = ruby.value_to_string(unused);
        CString s_name = ruby.value_to_string(application_name);
        int unit = ruby.value_to_int(length_unit);
        CString s_version = ruby.value_to_string(host_version);
        get_module_folder();
        get_vostools_app()->do_dll_init(s_prefix, s_unused, s_name, unit, s_version);
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_init, 5);

// call-seq: dll_call_is_debug -> false
static VALUE dll_call_is_debug(VALUE self)
{
    return ZUZE_CALL(dll_call_is_debug, [&] { return Qfalse; });
}
ZEV_RUBY_METHOD(dll_call_is_debug, 0);

// call-seq: dll_call_start_memory_check -> nil
// call-seq: dll_call_end_memory_check -> nil
//
// Both do nothing; they are kept for the scripts that call them.
static VALUE dll_call_memory_check(VALUE self)
{
    return ZUZE_CALL(dll_call_memory_check, [&] { return Qnil; });
}
static VALUE (*const dll_call_start_memory_check)(VALUE) = dll_call_memory_check;
static VALUE (*const dll_call_end_memory_check)(VALUE) = dll_call_memory_check;
[[maybe_unused]] static const bool memory_checks_registered =
    zev_register_ruby_method("dll_call_start_memory_check", 0,
                             reinterpret_cast<zev_ruby_method_func>(dll_call_start_memory_check)) &&
    zev_register_ruby_method("dll_call_end_memory_check", 0,
                             reinterpret_cast<zev_ruby_method_func>(dll_call_end_memory_check));

// call-seq: dll_call_get_application_string(key) -> String
//
// "version_version" gives the version level, "application_build" the build code,
// "application_name" the application's name; any other key gives an empty String.
static VALUE dll_call_get_application_string(VALUE self, VALUE key)
{
    return ZUZE_CALL(dll_call_get_application_string, [&] {
        CString k = get_cl_ruby()->value_to_string(key);
        const cl_application_data& app = current_application_data;
        CString result;
        if (k == "version_version")
            result = app.version_level;
        else if (k == "application_build")
            result = app.build_code;
        else if (k == "application_name")
            result = app.name;
        return cl_ruby::CString_to_value(result);
    });
}
ZEV_RUBY_METHOD(dll_call_get_application_string, 1);
