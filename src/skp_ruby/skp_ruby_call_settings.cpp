// Ruby methods for settings: reading, writing and declaring named settings, listing and
// resetting them, and reading and writing any INI file.
#include <ruby.h>

#include "skp_ruby_call.h"
#include "skp_ruby_packed.h"
#include "zev/app/skp_ruby_settings.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_profile.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"

// Handlers whose names are also the typed access functions are registered under the method's
// name with a handler of their own.
#define ZEV_SETTINGS_METHOD(name, argc)                                                                        \
    [[maybe_unused]] static const bool name##_registered =                                                     \
        zev_register_ruby_method(#name, argc, reinterpret_cast<zev_ruby_method_func>(&ruby_##name))

namespace {

const char* const INTEGER_MESSAGE = "Integer variable names should start with 'i': %s";

cl_global_variable_array& store() { return get_global_variable_array(); }

// Names and texts of settings: a zero byte raises ArgumentError instead of cutting the text, so
// two different names never meet in one setting.
CString setting_name(VALUE name) { return get_cl_ruby()->value_to_setting_text(name, "the setting name"); }
CString setting_text(VALUE text, const char* what) { return get_cl_ruby()->value_to_setting_text(text, what); }

}  // namespace

// ---- reading and writing one setting -----------------------------------------------------------

// call-seq: dll_call_get_global_String(name) -> String
static VALUE dll_call_get_global_String(VALUE self, VALUE name)
{
    return ZUZE_CALL(dll_call_get_global_String, [&] {
        CString n = setting_name(name);
        return cl_ruby::text_to_value(store().get_global_String(n, true, 0));
    });
}
ZEV_RUBY_METHOD(dll_call_get_global_String, 1);

// call-seq: dll_call_get_global_int(name) -> Integer
static VALUE dll_call_get_global_int(VALUE self, VALUE name)
{
    return ZUZE_CALL(dll_call_get_global_int, [&] {
        CString n = setting_name(name);
        if (n.IsEmpty() || n[0] != 'i') {
            CString caller = get_ruby_caller();
            ZDEVERROR("Integer variable names should start with 'i': '%s'\n\nCalled from: %s", n.GetString(),
                      caller.GetString());
        }
        return cl_ruby::int_to_value(store().get_global_int(n, true, 0));
    });
}
ZEV_RUBY_METHOD(dll_call_get_global_int, 1);

// call-seq: dll_call_get_global_bool(name) -> true or false
static VALUE ruby_dll_call_get_global_bool(VALUE self, VALUE name)
{
    return ZUZE_CALL(dll_call_get_global_bool, [&] {
        CString n = setting_name(name);
        return cl_ruby::bool_to_value(dll_call_get_global_bool(n));
    });
}
ZEV_SETTINGS_METHOD(dll_call_get_global_bool, 1);

// call-seq: dll_call_get_global_double(name) -> Float
static VALUE ruby_dll_call_get_global_double(VALUE self, VALUE name)
{
    return ZUZE_CALL(dll_call_get_global_double, [&] {
        CString n = setting_name(name);
        return cl_ruby::double_to_value(dll_call_get_global_double(n));
    });
}
ZEV_SETTINGS_METHOD(dll_call_get_global_double, 1);

// call-seq: dll_call_get_global_COLORREF(name) -> Integer (red in the low byte)
static VALUE ruby_dll_call_get_global_COLORREF(VALUE self, VALUE name)
{
    return ZUZE_CALL(dll_call_get_global_COLORREF, [&] {
        CString n = setting_name(name);
        return cl_ruby::int_to_value(int(dll_call_get_global_COLORREF(n)));
    });
}
ZEV_SETTINGS_METHOD(dll_call_get_global_COLORREF, 1);

// call-seq: dll_call_set_global_int(name, value) -> nil
static VALUE dll_call_set_global_int(VALUE self, VALUE name, VALUE value)
{
    return ZUZE_CALL(dll_call_set_global_int, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString n = setting_name(name);
        int v = r.value_to_setting_int(value);
        check_ruby_global_name(n, 'i', INTEGER_MESSAGE);
        store().set_global_int(n, &v, 0);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_set_global_int, 2);

// call-seq: dll_call_set_global_String(name, value) -> true
static VALUE ruby_dll_call_set_global_String(VALUE self, VALUE name, VALUE value)
{
    return ZUZE_CALL(dll_call_set_global_String, [&] {
        CString n = setting_name(name);
        CString v = setting_text(value, "the value");
        dll_call_set_global_String(n, v);
        return Qtrue;
    });
}
ZEV_SETTINGS_METHOD(dll_call_set_global_String, 2);

// call-seq: dll_call_set_global_bool(name, value) -> true
static VALUE ruby_dll_call_set_global_bool(VALUE self, VALUE name, VALUE value)
{
    return ZUZE_CALL(dll_call_set_global_bool, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString n = setting_name(name);
        bool v = r.value_to_setting_bool(value);
        dll_call_set_global_bool(n, v);
        return Qtrue;
    });
}
ZEV_SETTINGS_METHOD(dll_call_set_global_bool, 2);

// call-seq: dll_call_set_global_double(name, value) -> true
static VALUE ruby_dll_call_set_global_double(VALUE self, VALUE name, VALUE value)
{
    return ZUZE_CALL(dll_call_set_global_double, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString n = setting_name(name);
        double v = r.value_to_double(value);
        dll_call_set_global_double(n, v);
        return Qtrue;
    });
}
ZEV_SETTINGS_METHOD(dll_call_set_global_double, 2);

// call-seq: dll_call_set_global_COLORREF(name, colour) -> true
//
// The colour may be an Integer (red in the low byte), a colour object or a text
// ("#rrggbb", "rgb(r,g,b)" or a decimal number).
static VALUE ruby_dll_call_set_global_COLORREF(VALUE self, VALUE name, VALUE value)
{
    return ZUZE_CALL(dll_call_set_global_COLORREF, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString n = setting_name(name);
        COLORREF v = r.value_to_setting_COLORREF(value);
        dll_call_set_global_COLORREF(n, v);
        return Qtrue;
    });
}
ZEV_SETTINGS_METHOD(dll_call_set_global_COLORREF, 2);

// call-seq: dll_call_set_global_value(name, value) -> nil
//
// Converts the value by the name's first letter (b, c, i, r, s); any other name changes nothing.
static VALUE dll_call_set_global_value(VALUE self, VALUE name, VALUE value)
{
    return ZUZE_CALL(dll_call_set_global_value, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString n = setting_name(name);
        char first = n.IsEmpty() ? '\0' : n[0];
        switch (first) {
        case 'b': {
            BYTE v = r.value_to_setting_bool(value) ? 1 : 0;
            store().set_global_bool(n, &v, 0);
            break;
        }
        case 'c': {
            COLORREF v = r.value_to_setting_COLORREF(value);
            store().set_global_COLORREF(n, &v, 0);
            break;
        }
        case 'i': {
            int v = r.value_to_setting_int(value);
            store().set_global_int(n, &v, 0);
            break;
        }
        case 'r': {
            double v = r.value_to_double(value);
            store().set_global_double(n, &v, 0);
            break;
        }
        case 's': store().set_global_String(n, setting_text(value, "the value"), 0); break;
        default: break;
        }
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_set_global_value, 2);

// ---- what is known about a setting -------------------------------------------------------------

// call-seq: dll_call_get_global_keyword(name) -> String or nil (for an unknown name)
//
// The setting's display-name cache: empty until its display name has been made once.
static VALUE dll_call_get_global_keyword(VALUE self, VALUE name)
{
    return ZUZE_CALL(dll_call_get_global_keyword, [&] {
        CString n = setting_name(name);
        cl_variable_base* v = store().lookup_global(n);
        if (!v) {
            ZDEVERROR("Global not defined: %s", n.GetString());
            return Qnil;
        }
        return cl_ruby::text_to_value(v->keyword);
    });
}
ZEV_RUBY_METHOD(dll_call_get_global_keyword, 1);

// call-seq: dll_call_get_global_display_string(name) -> String ("Display name = value")
static VALUE dll_call_get_global_display_string(VALUE self, VALUE name)
{
    return ZUZE_CALL(dll_call_get_global_display_string, [&] {
        CString n = setting_name(name);
        CString text;
        if (cl_variable_base* v = store().lookup_global(n)) {
            CString shown = v->get_display_name();
            text.Format("%s = %s", shown.GetString(), v->get_String_value());
        } else {
            text.Format("global %s not defined", n.GetString());
        }
        return cl_ruby::text_to_value(text);
    });
}
ZEV_RUBY_METHOD(dll_call_get_global_display_string, 1);

// call-seq: dll_call_get_global_save_type(name) -> String
//
// "u" unknown or none, "n" not persisted or an option, "up" the profile, "d" the model,
// "o" a model option, "l" a dialog's own.
static VALUE dll_call_get_global_save_type(VALUE self, VALUE name)
{
    return ZUZE_CALL(dll_call_get_global_save_type, [&] {
        CString n = setting_name(name);
        return cl_ruby::CString_to_value(global_save_type_text(store().get_global_save_type(n)));
    });
}
ZEV_RUBY_METHOD(dll_call_get_global_save_type, 1);

// call-seq: dll_call_is_name_for_traces(name) -> true or false
//
// True for the settings the trace switches are copied from; looks nothing up and makes nothing.
static VALUE dll_call_is_name_for_traces(VALUE self, VALUE name)
{
    return ZUZE_CALL(dll_call_is_name_for_traces, [&] { return cl_ruby::bool_to_value(is_traced_global(setting_name(name))); });
}
ZEV_RUBY_METHOD(dll_call_is_name_for_traces, 1);

// ---- declaring settings ------------------------------------------------------------------------
//
// Each preset takes the name, a save-type text ("g" plain, "p" profile, "d" model, "o" model
// option, "n" persisted option; anything else the profile), the default, and a set-only flag
// (1: set the value instead of declaring it).

// call-seq: dll_call_preset_global_String(name, save_type, default, set_only) -> nil
static VALUE dll_call_preset_global_String(VALUE self, VALUE name, VALUE save_type, VALUE def, VALUE set_only)
{
    return ZUZE_CALL(dll_call_preset_global_String, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString n = setting_name(name);
        CString type_text = r.value_to_string(save_type);
        CString d = setting_text(def, "the default");
        int only = r.value_to_int(set_only);
        store().preset_global_String(n, get_save_type(n, type_text), d, 0, 0, false, only);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_preset_global_String, 4);

// call-seq: dll_call_preset_global_int(name, save_type, default, set_only) -> nil
static VALUE dll_call_preset_global_int(VALUE self, VALUE name, VALUE save_type, VALUE def, VALUE set_only)
{
    return ZUZE_CALL(dll_call_preset_global_int, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString n = setting_name(name);
        CString type_text = r.value_to_string(save_type);
        int d = r.value_to_setting_int(def);
        int only = r.value_to_int(set_only);
        check_ruby_global_name(n, 'i', INTEGER_MESSAGE);
        store().preset_global_int(n, get_save_type(n, type_text), &d, 0, 0, false, only);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_preset_global_int, 4);

// call-seq: dll_call_preset_global_bool(name, save_type, default, set_only) -> nil
static VALUE dll_call_preset_global_bool(VALUE self, VALUE name, VALUE save_type, VALUE def, VALUE set_only)
{
    return ZUZE_CALL(dll_call_preset_global_bool, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString n = setting_name(name);
        CString type_text = r.value_to_string(save_type);
        BYTE d = r.value_to_setting_bool(def) ? 1 : 0;
        int only = r.value_to_int(set_only);
        check_ruby_global_name(n, 'b', "Boolean variable names should start with 'b': '%s'");
        store().preset_global_bool(n, get_save_type(n, type_text), &d, 0, 0, false, only);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_preset_global_bool, 4);

// call-seq: dll_call_preset_global_double(name, save_type, default, set_only) -> nil
static VALUE dll_call_preset_global_double(VALUE self, VALUE name, VALUE save_type, VALUE def, VALUE set_only)
{
    return ZUZE_CALL(dll_call_preset_global_double, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString n = setting_name(name);
        CString type_text = r.value_to_string(save_type);
        double d = r.value_to_double(def);
        int only = r.value_to_int(set_only);
        store().preset_global_double(n, get_save_type(n, type_text), d, 0, 0, false, only);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_preset_global_double, 4);

// call-seq: dll_call_preset_global_COLORREF(name, save_type, default, set_only) -> nil
static VALUE dll_call_preset_global_COLORREF(VALUE self, VALUE name, VALUE save_type, VALUE def, VALUE set_only)
{
    return ZUZE_CALL(dll_call_preset_global_COLORREF, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString n = setting_name(name);
        CString type_text = r.value_to_string(save_type);
        COLORREF d = r.value_to_setting_COLORREF(def);
        int only = r.value_to_int(set_only);
        check_ruby_global_name(n, 'c', "COLORREF variable names should start with 'c': %s");
        store().preset_global_COLORREF(n, get_save_type(n, type_text), &d, 0, 0, false, only);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_preset_global_COLORREF, 4);

// ---- all settings at once ----------------------------------------------------------------------

// call-seq: dll_call_get_globals(model_only, set_only) -> Hash of name => value
//
// In name order. model_only keeps the settings kept with the model; set_only those that were
// set. Points give nil.
static VALUE dll_call_get_globals(VALUE self, VALUE model_only, VALUE set_only)
{
    return ZUZE_CALL(dll_call_get_globals, [&] {
        cl_ruby& r = *get_cl_ruby();
        bool only_model = r.value_to_bool(model_only);
        bool only_set = r.value_to_bool(set_only);
        volatile VALUE hash = zev_funcall0(rb_cHash, "new");
        set_c_numeric_locale();
        CArray<CString> names;
        store().get_sorted_global_names(names);
        for (const CString& name : names) {
            cl_variable_base* v = store().find_global(name, 0, false);
            if (only_model && v->save_type != UINT(SAVE_DATABASE) && v->save_type != UINT(OPTION_GLOBAL)) continue;
            if (only_set && !v->set_flag) continue;
            VALUE value = Qnil;
            switch (v->name.IsEmpty() ? '\0' : v->name[0]) {
            case 'b': value = cl_ruby::bool_to_value(v->get_int_value() != 0); break;
            case 'c': value = cl_ruby::int_to_value(int(v->get_COLORREF_value())); break;
            case 'i': value = cl_ruby::int_to_value(v->get_int_value()); break;
            case 'r': value = cl_ruby::double_to_value(v->get_double_value()); break;
            case 's': value = cl_ruby::text_to_value(v->get_String_value()); break;
            default: break;
            }
            VALUE key = cl_ruby::text_to_value(v->name);
            VALUE h = hash;
            zev_protect([&] {
                rb_hash_aset(h, key, value);
                return Qnil;
            });
            RB_GC_GUARD(key);
            RB_GC_GUARD(value);
        }
        return VALUE(hash);
    });
}
ZEV_RUBY_METHOD(dll_call_get_globals, 2);

// call-seq: dll_call_reset_globals -> nil
//
// Settings kept with the model go back to their defaults, for a new model.
static VALUE dll_call_reset_globals(VALUE self)
{
    return ZUZE_CALL(dll_call_reset_globals, [&] {
        set_c_numeric_locale();
        POSITION pos = store().GetStartPosition();
        while (pos) {
            CString key;
            cl_variable_base* v = nullptr;
            store().GetNextAssoc(pos, key, v);
            if (v && (v->save_type == UINT(SAVE_DATABASE) || v->save_type == UINT(OPTION_GLOBAL) ||
                      v->save_type == UINT(SAVE_RESERVED_8)))
                v->reset_global_for_new_database();
        }
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_reset_globals, 0);

// call-seq: dll_call_set_unit(length_unit) -> true
//
// The model's unit: 0 inches, 1 feet, 2 millimetres, 3 centimetres, 4 metres.
static VALUE ruby_dll_call_set_unit(VALUE self, VALUE unit)
{
    return ZUZE_CALL(dll_call_set_unit, [&] {
        dll_call_set_unit(get_cl_ruby()->value_to_int(unit));
        return Qtrue;
    });
}
ZEV_SETTINGS_METHOD(dll_call_set_unit, 1);

// call-seq: dll_call_load_default_settings -> false
static VALUE dll_call_load_default_settings(VALUE self)
{
    return ZUZE_CALL(dll_call_load_default_settings, [&] { return Qfalse; });
}
ZEV_RUBY_METHOD(dll_call_load_default_settings, 0);

// ---- INI files ---------------------------------------------------------------------------------

// call-seq: dll_call_getini(section, key, default, ini_file) -> String
//
// The value, or the default when the file, section or key is missing. An ini_file without a
// folder lies in the Windows folder; an empty one is the file named after the application.
static VALUE dll_call_getini(VALUE self, VALUE section, VALUE key, VALUE def, VALUE ini_file)
{
    return ZUZE_CALL(dll_call_getini, [&] {
        CString s = setting_text(section, "the section");
        CString k = setting_text(key, "the key");
        CString d = setting_text(def, "the default");
        CString f = setting_text(ini_file, "the INI file name");
        return cl_ruby::text_to_value(get_ini_string(s, k, d, f));
    });
}
ZEV_RUBY_METHOD(dll_call_getini, 4);

// call-seq: dll_call_putini(section, key, value, ini_file) -> nil
//
// Writes the value (the file is made when missing, not its folder); the same file rule as
// dll_call_getini. A section or key holding "=", "[", "]", ";" or a line break could not be
// read back: it raises ArgumentError and nothing is written.
static VALUE dll_call_putini(VALUE self, VALUE section, VALUE key, VALUE value, VALUE ini_file)
{
    return ZUZE_CALL(dll_call_putini, [&] {
        CString s = setting_text(section, "the section");
        CString k = setting_text(key, "the key");
        CString v = setting_text(value, "the value");
        CString f = setting_text(ini_file, "the INI file name");
        for (const CString* name : {&s, &k}) {
            if (is_profile_name_writable(*name)) continue;
            CString m;
            m.Format("INI %s name holds \"=\", \"[\", \"]\", \";\" or a line break: %s", name == &s ? "section" : "key",
                     name->GetString());
            zev_raise_ruby_error(rb_eArgError, m);
        }
        write_ini_string(s, k, v, f);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_putini, 4);
