// Strings and numbers: the standard conversions with the module's (32-bit, clamped) semantics,
// the point reader, the numeric locale switch, the escape of names, numbers and currency in the
// user's locale, feet and inches, colour texts and debug texts.
#pragma once

#include "platform/cstring.h"
#include "zev_fpt.h"

// atof / atoi of a text; a null text reads 0. An integer out of range gives INT_MAX or INT_MIN.
double zev_atof(const char* text);
int zev_atoi(const char* text);
inline double cstring_atof(const CString& text) { return zev_atof(text); }

// True when the text ends with the suffix, letters compared case-blind ("A.PNG" ends with ".png").
bool ends_with_nocase(const CString& text, const char* suffix);
inline int cstring_atoi(const CString& text) { return zev_atoi(text); }

// strtoul with a 32-bit unsigned long: leading blanks and one sign are taken, a value out of
// range gives 0xFFFFFFFF, and "-n" gives the 32-bit two's complement of n.
unsigned zev_strtoul32(const char* text, int base);

// |x| <= 1e-7.
bool is_zero(double x);

// The point scanned from "(x,y,z)" as far as the text matches; missing coordinates stay 0.
fpt string_to_fpt(const char* text);

// Standard conversions read and write "." whatever the user's locale.
void set_c_numeric_locale();

// "%.9g" of a value, written as 0 when its magnitude is below 1e-7.
CString format_double_9g(double value);

// ---- escaping names ------------------------------------------------------------------------

// Every byte outside a-z, A-Z, 0-9, "-" and "_" as "%" and two hexadecimal digits ("%%%2x":
// a blank pads values below 0x10, so a tab is "% 9"). A text whose rest after its first "%"
// compares between "0" and "9" ("50%25 off", "a%20b") counts as escaped and comes back as it
// is, so escaping twice does no harm; such a text is the one kind that does not come back
// from unescape_bad_chars as it went in.
CString escape_bad_chars(CString text);
// "%xx" back to its byte ("% 9" reads as 0x09); a "%" not followed by two hexadecimal digits
// stays as it is.
CString unescape_bad_chars(CString text);

// ---- numbers in the user's locale ----------------------------------------------------------

// The C-form number text ("-1234.5") in the user locale's number form with `decimals` places;
// -1 keeps the places the text has. A text of another form comes back unchanged.
CString* format_number_for_locale(CString* out, const char* number, int decimals);
// A C-form number (with an optional unit letter, or a feet-and-inches text 12'5") with the
// locale's thousands separators and decimal separator: the display form of value boxes.
void add_thousands_separators(CString& text);
// The "." of a C-form number becomes the locale's decimal separator (no thousands separators).
void use_locale_decimal_separator(CString& text);
// Trims blanks and removes every thousands separator of the locale.
void remove_thousands_separator(CString& text);
// A number typed in the user's locale; the text is changed in place to the C form.
double locale_atof(CString& text);
int locale_atoi(CString& text);
// The amount in the locale's currency form, with the symbol of the setting
// "squarn_currency_sign" when it is set ("@" standing for a blank).
CString format_currency(double amount);

// ---- lengths, colours, debug texts ---------------------------------------------------------

// Inches as feet and inches: 5'6, 5'6.25, 5', 6", 0.
CString format_feet_inches(double inches);
int replace_text(CString& text, CString from, CString to);
// True when the text holds one of the product macros that the identity table expands.
bool has_text_macro(CString text);

CString format_color(COLORREF color);
void parse_color_text(COLORREF* out, CString text);
COLORREF get_color_from_string(CString text);

CString float3_to_text(const float v[3]);
CString float3_to_text_precise(const float v[3]);
CString double3_to_text(const double v[3]);
CString rect_to_text(const RECT& rect, const char* name);
