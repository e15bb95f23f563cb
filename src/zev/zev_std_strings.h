// Strings and numbers: the standard conversions with the module's (32-bit, clamped) semantics,
// the point reader and the numeric locale switch.
#pragma once

#include "platform/cstring.h"
#include "zev_fpt.h"

// atof / atoi of a text; a null text reads 0. An integer out of range gives INT_MAX or INT_MIN.
double zev_atof(const char* text);
int zev_atoi(const char* text);
inline double cstring_atof(const CString& text) { return zev_atof(text); }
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
