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

// A handler whose name is also a typed access function is registered under the method's name
// with a handler of its own.
#define ZEV_SETTINGS_METHOD(name, argc)                                                                        \
    [[maybe_unused]] static const bool name##_registered =                                                     \
        zev_register_ruby_method(#name, argc, reinterpret_cast<zev_ruby_method_func>(&ruby_##name))

namespace {

constexpr const char* INTEGER_MESSAGE = "Integer variable names should start with 'i': %s";

cl_global_variable_array& store() { return get_global_variable_array(); }

// Names and texts of settings (a zero byte raises ArgumentError, as in every text argument, so
// two different names never meet in one setting).
CString setting_text(VALUE text) { return get_cl_ruby()->value_to_string(text); }

// ---- the kinds of setting ----------------------------------------------------------------------
//
// One kind per type letter: how a Ruby value becomes the setting's value and back, and the
// store calls that declare, set and read it. A name message, where there is one, is the line a
// wrong type letter traces when the setting is declared.

struct string_kind {
    static constexpr char letter = 's';
    static constexpr const char* name_message = nullptr;
    static CString from_value(cl_ruby&, VALUE v) { return setting_text(v); }
    static VALUE to_value(const CString& v) { return cl_ruby::text_to_value(v); }
    static CString of(cl_variable_base& v) { return v.get_String_value(); }
    static CString get(const CString& n) { return store().get_global_String(n, true, 0); }
    static void set(const CString& n, const CString& v) { dll_call_set_global_String(n, v); }
    static void store_value(const CString& n, const CString& v) { store().set_global_String(n, v, 0); }
    static void preset(const CString& n, int type, const CString& d, int only)
    {
        store().preset_global_String(n, type, d, 0, 0, false, only);
    }
};

struct int_kind {
    static constexpr char letter = 'i';
    static constexpr const char* name_message = INTEGER_MESSAGE;
    static int from_value(cl_ruby& r, VALUE v) { return r.value_to_setting_int(v); }
    static VALUE to_value(int v) { return cl_ruby::int_to_value(v); }
    static int of(cl_variable_base& v) { return v.get_int_value(); }
    static void store_value(const CString& n, int v) { store().set_global_int(n, &v, 0); }
    static void preset(const CString& n, int type, int d, int only)
    {
        store().preset_global_int(n, type, &d, 0, 0, false, only);
    }
};

struct bool_kind {
    static constexpr char letter = 'b';
    static constexpr const char* name_message = "Boolean variable names should start with 'b': '%s'";
    static bool from_value(cl_ruby& r, VALUE v) { return r.value_to_setting_bool(v); }
    static VALUE to_value(bool v) { return cl_ruby::bool_to_value(v); }
    static bool of(cl_variable_base& v) { return v.get_int_value() != 0; }
    static bool get(const CString& n) { return dll_call_get_global_bool(n); }
    static void set(const CString& n, bool v) { dll_call_set_global_bool(n, v); }
    static void store_value(const CString& n, bool v)
    {
        BYTE b = v ? 1 : 0;
        store().set_global_bool(n, &b, 0);
    }
    static void preset(const CString& n, int type, bool d, int only)
    {
        BYTE b = d ? 1 : 0;
        store().preset_global_bool(n, type, &b, 0, 0, false, only);
    }
};

struct double_kind {
    static constexpr char letter = 'r';
    static constexpr const char* name_message = nullptr;
    static double from_value(cl_ruby& r, VALUE v) { return r.value_to_double(v); }
    static VALUE to_value(double v) { return cl_ruby::double_to_value(v); }
    static double of(cl_variable_base& v) { return v.get_double_value(); }
    static double get(const CString& n) { return dll_call_get_global_double(n); }
    static void set(const CString& n, double v) { dll_call_set_global_double(n, v); }
    static void store_value(const CString& n, double v) { store().set_global_double(n, &v, 0); }
    static void preset(const CString& n, int type, double d, int only)
    {
        store().preset_global_double(n, type, d, 0, 0, false, only);
    }
};

// The colour may be an Integer (red in the low byte), a colour object or a text ("#rrggbb",
// "rgb(r,g,b)" or a decimal number); it goes back to Ruby as an Integer.
struct colour_kind {
    static constexpr char letter = 'c';
    static constexpr const char* name_message = "COLORREF variable names should start with 'c': %s";
    static COLORREF from_value(cl_ruby& r, VALUE v) { return r.value_to_setting_COLORREF(v); }
    static VALUE to_value(COLORREF v) { return cl_ruby::int_to_value(int(v)); }
    static COLORREF of(cl_variable_base& v) { return v.get_COLORREF_value(); }
    static COLORREF get(const CString& n) { return dll_call_get_global_COLORREF(n); }
    static void set(const CString& n, COLORREF v) { dll_call_set_global_COLORREF(n, v); }
    static void store_value(const CString& n, COLORREF v) { store().set_global_COLORREF(n, &v, 0); }
    static void preset(const CString& n, int type, COLORREF d, int only)
    {
        store().preset_global_COLORREF(n, type, &d, 0, 0, false, only);
    }
};

// The bodies the same-shaped methods share, one per shape and kind.
template <class Kind>
VALUE get_setting(VALUE name)
{
    return Kind::to_value(Kind::get(setting_text(name)));
}

template <class Kind>
VALUE set_setting(VALUE name, VALUE value)
{
    CString n = setting_text(name);
    Kind::set(n, Kind::from_value(*get_cl_ruby(), value));
    return Qtrue;
}

template <class Kind>
VALUE preset_setting(VALUE name, VALUE save_type, VALUE def, VALUE set_only)
{
    cl_ruby& r = *get_cl_ruby();
    CString n = setting_text(name);
    CString type_text = r.value_to_string(save_type);
    auto d = Kind::from_value(r, def);
    int only = r.value_to_int(set_only);
    if (Kind::name_message) check_ruby_global_name(n, Kind::letter, Kind::name_message);
    Kind::preset(n, get_save_type(n, type_text), d, only);
    return Qnil;
}

// By the name's first letter: stores the value, or answers the variable's value; a letter of no
// kind does nothing and answers nil.
struct kind_by_letter_row {
    char letter;
    void (*store_value)(const CString& n, VALUE value);
    VALUE (*value_of)(cl_variable_base& v);
};

template <class Kind>
constexpr kind_by_letter_row kind_by_letter()
{
    return {Kind::letter,
            [](const CString& n, VALUE value) { Kind::store_value(n, Kind::from_value(*get_cl_ruby(), value)); },
            [](cl_variable_base& v) { return Kind::to_value(Kind::of(v)); }};
}

constexpr kind_by_letter_row kinds_by_letter[] = {
    kind_by_letter<bool_kind>(),   kind_by_letter<colour_kind>(), kind_by_letter<int_kind>(),
    kind_by_letter<double_kind>(), kind_by_letter<string_kind>(),
};

const kind_by_letter_row* find_kind(const CString& name)
{
    char first = name.IsEmpty() ? '\0' : name[0];
    for (const kind_by_letter_row& row : kinds_by_letter)
        if (row.letter == first) return &row;
    return nullptr;
}

// ---- the same-shaped methods, one row each -----------------------------------------------------

using getter_row = zev_method_row<VALUE(VALUE)>;
using setter_row = zev_method_row<VALUE(VALUE, VALUE)>;
using preset_row = zev_method_row<VALUE(VALUE, VALUE, VALUE, VALUE)>;

// call-seq: dll_call_get_global_<kind>(name) -> the value (a colour as an Integer, red in the low byte)
constexpr getter_row getter_rows[] = {
    {"dll_call_get_global_String", &get_setting<string_kind>},
    {"dll_call_get_global_bool", &get_setting<bool_kind>},
    {"dll_call_get_global_double", &get_setting<double_kind>},
    {"dll_call_get_global_COLORREF", &get_setting<colour_kind>},
};

// call-seq: dll_call_set_global_<kind>(name, value) -> true
constexpr setter_row setter_rows[] = {
    {"dll_call_set_global_String", &set_setting<string_kind>},
    {"dll_call_set_global_bool", &set_setting<bool_kind>},
    {"dll_call_set_global_double", &set_setting<double_kind>},
    {"dll_call_set_global_COLORREF", &set_setting<colour_kind>},
};

// call-seq: dll_call_preset_global_<kind>(name, save_type, default, set_only) -> nil
//
// Each preset takes the name, a save-type text ("g" plain, "p" profile, "d" model, "o" model
// option, "n" persisted option; anything else the profile), the default, and a set-only flag
// (1: set the value instead of declaring it).
constexpr preset_row preset_rows[] = {
    {"dll_call_preset_global_String", &preset_setting<string_kind>},
    {"dll_call_preset_global_int", &preset_setting<int_kind>},
    {"dll_call_preset_global_bool", &preset_setting<bool_kind>},
    {"dll_call_preset_global_double", &preset_setting<double_kind>},
    {"dll_call_preset_global_COLORREF", &preset_setting<colour_kind>},
};

[[maybe_unused]] const bool getters_registered = zev_register_rows<getter_rows, VALUE>();
[[maybe_unused]] const bool setters_registered = zev_register_rows<setter_rows, VALUE, VALUE>();
[[maybe_unused]] const bool presets_registered = zev_register_rows<preset_rows, VALUE, VALUE, VALUE, VALUE>();

}  // namespace

// ---- reading and writing one setting -----------------------------------------------------------

// call-seq: dll_call_get_global_int(name) -> Integer
static VALUE dll_call_get_global_int(VALUE self, VALUE name)
{
    return ZUZE_CALL(dll_call_get_global_int, [&] {
        CString n = setting_text(name);
        if (n.IsEmpty() || n[0] != 'i') {
            CString caller = get_ruby_caller();
            ZDEVERROR("Integer variable names should start with 'i': '%s'\n\nCalled from: %s", n.GetString(),
                      caller.GetString());
        }
        return int_kind::to_value(store().get_global_int(n, true, 0));
    });
}
ZEV_RUBY_METHOD(dll_call_get_global_int, 1);

// call-seq: dll_call_set_global_int(name, value) -> nil
static VALUE dll_call_set_global_int(VALUE self, VALUE name, VALUE value)
{
    return ZUZE_CALL(dll_call_set_global_int, [&] {
        CString n = setting_text(name);
        int v = int_kind::from_value(*get_cl_ruby(), value);
        check_ruby_global_name(n, int_kind::letter, int_kind::name_message);
        int_kind::store_value(n, v);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_set_global_int, 2);

// call-seq: dll_call_set_global_value(name, value) -> nil
//
// Converts the value by the name's first letter (b, c, i, r, s); any other name changes nothing.
static VALUE dll_call_set_global_value(VALUE self, VALUE name, VALUE value)
{
    return ZUZE_CALL(dll_call_set_global_value, [&] {
        CString n = setting_text(name);
        if (const kind_by_letter_row* kind = find_kind(n)) kind->store_value(n, value);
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
        CString n = setting_text(name);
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
        CString n = setting_text(name);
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
        CString n = setting_text(name);
        return cl_ruby::CString_to_value(global_save_type_text(store().get_global_save_type(n)));
    });
}
ZEV_RUBY_METHOD(dll_call_get_global_save_type, 1);

// call-seq: dll_call_is_name_for_traces(name) -> true or false
//
// True for the settings the trace switches are copied from; looks nothing up and makes nothing.
static VALUE dll_call_is_name_for_traces(VALUE self, VALUE name)
{
    return ZUZE_CALL(dll_call_is_name_for_traces, [&] { return cl_ruby::bool_to_value(is_traced_global(setting_text(name))); });
}
ZEV_RUBY_METHOD(dll_call_is_name_for_traces, 1);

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
            const kind_by_letter_row* kind = find_kind(v->name);
            VALUE value = kind ? kind->value_of(*v) : Qnil;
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
        CString s = setting_text(section);
        CString k = setting_text(key);
        CString d = setting_text(def);
        CString f = setting_text(ini_file);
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
        CString s = setting_text(section);
        CString k = setting_text(key);
        CString v = setting_text(value);
        CString f = setting_text(ini_file);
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
