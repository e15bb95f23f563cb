// Ruby methods for texts and numbers: escaping names, scrambling, numbers and currency in the
// user's locale, UUIDs, and showing a long text in the text box.
#include "platform/locale.h"
#include "platform/uuid.h"
#include "zev/app/skp_dll_app.h"
#include "skp_ruby_call.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_scramble.h"
#include "zev/base/zev_std_strings.h"
#include "zev/dialogs/zev_text_box.h"

// The escape, its reverse and the scrambling take any bytes, a zero byte included: their result
// goes straight back to Ruby and names nothing.

// call-seq: dll_call_escape_bad_chars(text) -> String
//
// Every character but letters, digits, "-" and "_" as "%" and two hexadecimal digits.
static VALUE dll_call_escape_bad_chars(VALUE self, VALUE text)
{
    return ZUZE_CALL(dll_call_escape_bad_chars, [&] {
        return cl_ruby::CString_to_value(escape_bad_chars(get_cl_ruby()->text_of_value(text)));
    });
}
ZEV_RUBY_METHOD(dll_call_escape_bad_chars, 1);

// call-seq: dll_call_unescape_bad_chars(text) -> String
//
// The text before dll_call_escape_bad_chars.
static VALUE dll_call_unescape_bad_chars(VALUE self, VALUE text)
{
    return ZUZE_CALL(dll_call_unescape_bad_chars, [&] {
        return cl_ruby::CString_to_value(unescape_bad_chars(get_cl_ruby()->text_of_value(text)));
    });
}
ZEV_RUBY_METHOD(dll_call_unescape_bad_chars, 1);

// call-seq: dll_call_encrypt(text) -> String
//
// A scrambled text (one starting with "#EN1#") comes back plain; any other text scrambled and
// marked. nil reads as the empty text.
static VALUE dll_call_encrypt(VALUE self, VALUE text)
{
    return ZUZE_CALL(dll_call_encrypt, [&] {
        return cl_ruby::CString_to_value(toggle_scrambled_text(get_cl_ruby()->text_of_value(text)));
    });
}
ZEV_RUBY_METHOD(dll_call_encrypt, 1);

// call-seq: dll_call_format_currency(amount) -> String
//
// The amount in the user locale's currency form; the setting squarn_currency_sign, when set,
// gives the symbol ("@" for a blank).
static VALUE dll_call_format_currency(VALUE self, VALUE amount)
{
    return ZUZE_CALL(dll_call_format_currency, [&] {
        return cl_ruby::CString_to_value(format_currency(get_cl_ruby()->value_to_double(amount)));
    });
}
ZEV_RUBY_METHOD(dll_call_format_currency, 1);

namespace {

// The places a caller may ask for; fewer than -1 count as -1 (as many as "%f" prints).
constexpr int most_decimals = 20;

}  // namespace

// call-seq: dll_call_format_value(decimals, value) -> String
//
// The value with that many places (-1: as "%f" prints it) in the user locale's number form,
// unless reports are set to plain CSV (bquarn_no_formatting_in_csv_reports with
// iquarn_report_format 1).
static VALUE dll_call_format_value(VALUE self, VALUE decimals, VALUE value)
{
    return ZUZE_CALL(dll_call_format_value, [&] {
        cl_ruby& r = *get_cl_ruby();
        int places = r.value_to_int(decimals);
        double v = r.value_to_double(value);
        if (places < -1) places = -1;
        if (places > most_decimals) places = most_decimals;
        CString text;
        if (places == -1) text.Format("%f", v);
        else text.Format("%.*f", places, v);
        cl_global_variable_array& store = get_global_variable_array();
        bool plain = store.get_global_bool("bquarn_no_formatting_in_csv_reports", true, 0) &&
                     store.get_global_int("iquarn_report_format", true, 0) == 1;
        if (!plain) format_number_for_locale(&text, CString(text), places);
        return cl_ruby::CString_to_value(text);
    });
}
ZEV_RUBY_METHOD(dll_call_format_value, 2);

// call-seq: dll_call_scan_currency(text) -> Float
//
// A currency amount typed in the user's locale: "(" ... ")" makes it negative, a leading "$"
// or the locale's currency symbol is dropped, thousands separators are ignored.
static VALUE dll_call_scan_currency(VALUE self, VALUE text)
{
    return ZUZE_CALL(dll_call_scan_currency, [&] {
        CString t = get_cl_ruby()->value_to_string(text);
        double sign = 1.0;
        if (!t.IsEmpty() && t[0] == '(') {
            sign = -1.0;
            t = t.Mid(1);
            if (!t.IsEmpty() && t[t.GetLength() - 1] == ')') t.Truncate(t.GetLength() - 1);
        }
        char symbol[16] = {};
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SCURRENCY, symbol, sizeof symbol);
        if (!t.IsEmpty() && t[0] == '$') {
            t = t.Mid(1);
        } else if (symbol[0] && t.Left(int(strlen(symbol))) == symbol) {
            t = t.Mid(int(strlen(symbol)));
        }
        remove_thousands_separator(t);
        return cl_ruby::double_to_value(locale_atof(t) * sign);
    });
}
ZEV_RUBY_METHOD(dll_call_scan_currency, 1);

// call-seq: dll_call_get_uuid -> String
//
// A new random UUID: 36 characters, lower-case hexadecimal in groups of 8-4-4-4-12.
static VALUE dll_call_get_uuid(VALUE self)
{
    return ZUZE_CALL(dll_call_get_uuid, [&] {
        UUID uuid{};
        RPC_CSTR text = nullptr;
        CString result;
        if (UuidCreate(&uuid) == RPC_S_OK && UuidToStringA(&uuid, &text) == RPC_S_OK) {
            result = reinterpret_cast<const char*>(text);
            RpcStringFreeA(&text);
        }
        return cl_ruby::CString_to_value(result);
    });
}
ZEV_RUBY_METHOD(dll_call_get_uuid, 0);

// call-seq: dll_call_show_text_box(text, title) -> nil
//
// Shows the text (line ends made "\r\n") in the text box, owned by the host's main window, and
// returns when the user has closed it. An empty title shows the text's first line.
static VALUE dll_call_show_text_box(VALUE self, VALUE text, VALUE title)
{
    return ZUZE_CALL(dll_call_show_text_box, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString body = r.value_to_string(text);
        CString caption = r.value_to_string(title);
        body.Replace("\n", "\r\n");
        body.Replace("\r\r\n", "\r\n");
        CWnd* owner = get_skp_dll_app() ? get_skp_dll_app()->get_sketchup_window() : nullptr;
        cl_text_box box(owner, body, caption);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_show_text_box, 2);
