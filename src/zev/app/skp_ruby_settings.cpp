// Typed access to the settings for the Ruby methods.
#include "skp_ruby_settings.h"

#include "skp_dll_app.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_trace.h"

bool check_ruby_global_name(const char* name, char letter, const char* message)
{
    // A null name passes; otherwise only the first character is compared, so "bShow" passes for
    // 'b', while "show" emits the message with the name.
    if (!name || name[0] == letter) return true;
    ZDEVERROR(message, name);
    return false;
}

const char* global_save_type_text(int save_type)
{
    // Several save types share "n", and any value not listed gives "u".
    switch (save_type) {
    case SAVE_PLAIN_GLOBAL:
    case OPTION_NON_DATABASE_GLOBAL:
    case SAVE_RESERVED_7:
    case SAVE_RESERVED_8: return "n";
    case SAVE_PROFILE: return "up";
    case SAVE_DATABASE: return "d";
    case OPTION_GLOBAL: return "o";
    case SAVE_DIALOG_LOCAL: return "l";
    default: return "u";
    }
}

namespace {
const char* const COLOUR_MESSAGE = "COLORREF variable names should start with 'c': %s";
const char* const BOOL_MESSAGE = "Boolean variable names should start with 'b': %s";
}  // namespace

COLORREF dll_call_get_global_COLORREF(const char* name)
{
    // The check's result is ignored, so a badly named colour is still read.
    check_ruby_global_name(name, 'c', COLOUR_MESSAGE);
    return get_global_variable_array().get_global_COLORREF(name, true, 0);
}

bool dll_call_get_global_bool(const char* name)
{
    if (!check_ruby_global_name(name, 'b', BOOL_MESSAGE)) return false;
    // Any nonzero stored value reads as true.
    return get_global_variable_array().get_global_bool(name, true, 0) != 0;
}

double dll_call_get_global_double(const char* name)
{
    // Doubles get no type-letter check.
    return get_global_variable_array().get_global_double(name, true, 0);
}

void dll_call_set_global_COLORREF(const char* name, COLORREF value)
{
    check_ruby_global_name(name, 'c', COLOUR_MESSAGE);
    get_global_variable_array().set_global_COLORREF(name, &value, 0);
}

void dll_call_set_global_String(const char* name, const char* value)
{
    get_global_variable_array().set_global_String(name, value, 0);
}

void dll_call_set_global_bool(const char* name, bool value)
{
    // A wrong letter is only reported; the value is still stored, as a byte of 0 or 1.
    check_ruby_global_name(name, 'b', BOOL_MESSAGE);
    BYTE b = value ? 1 : 0;
    get_global_variable_array().set_global_bool(name, &b, 0);
}

void dll_call_set_global_double(const char* name, double value)
{
    get_global_variable_array().set_global_double(name, &value, 0);
}

void dll_call_set_unit(int host_length_unit)
{
    // Without an application object, the unit is left unchanged.
    if (cl_skp_dll_app* app = get_skp_dll_app()) app->set_length_unit(host_length_unit);
}
