// The process-wide length unit: conversions between feet, inches and the metric units, the text
// of a length in the model's unit, and the reading of typed lengths.
#include "zev_length_units.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/locale.h"
#include "zev/base/zev_std_strings.h"

// Built on the first call and then shared by every caller for the rest of the process, so a
// unit_code set through one reference is seen by all; it starts in inches.
cl_length_units& get_current_units()
{
    static cl_length_units units;
    return units;
}

// Only the first character after the blanks and sign is checked: "12" and ".5" count, while "."
// and "e5" do not; locale_number uses this to tell an overflowing number from text that holds no
// number at all.
bool starts_number(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '-' || *p == '+') ++p;
    return std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])));
}

// The span is measured before strtod is called, so strtod never reads an "inf", "nan" or
// hexadecimal form; on every failure `end` stays at the start of the text.
bool read_leading_number(const char* text, double* value, const char** end)
{
    if (end) *end = text;
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p, digits = true;
    if (*p == '.') {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p, digits = true;
    }
    // A lone sign or point, as in "-" or ".", fails here.
    if (!digits) return false;
    // An exponent is taken only when a digit follows the e, so in "2em" or "5e" the number ends
    // before the e.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (std::isdigit(static_cast<unsigned char>(*q))) {
            while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
            p = q;
        }
    }
    // strtod reads exactly the span checked above (its own forms beyond it never start here).
    CString number(start, static_cast<int>(p - start));
    double v = std::strtod(number.GetString(), nullptr);
    // An overflow such as "1e400" comes back from strtod as infinity and is rejected here, before
    // `value` or `end` are written.
    if (!std::isfinite(v)) return false;
    if (value) *value = v;
    if (end) *end = p;
    return true;
}

double cl_length_units::convert(int from_unit, int to_unit, double value) const
{
    if (from_unit == to_unit) return value;
    auto resolve = [this](int code) {
        if (code == LENGTH_UNIT_MODEL) return unit_code;
        if (code == LENGTH_UNIT_INCHES_OR_MM) return LENGTH_UNIT_INCHES;
        return code;
    };
    from_unit = resolve(from_unit);
    to_unit = resolve(to_unit);
    // The second check catches a model code that resolves to the other side's unit, such as
    // LENGTH_UNIT_MODEL to inches in an inches model.
    if (from_unit == to_unit) return value;
    double feet;
    switch (from_unit) {
    case LENGTH_UNIT_INCHES: feet = value / 12; break;
    case LENGTH_UNIT_METRES: feet = value * 1000 / LENGTH_MM_PER_FOOT; break;
    case LENGTH_UNIT_MILLIMETRES: feet = value / LENGTH_MM_PER_FOOT; break;
    case LENGTH_UNIT_CENTIMETRES: feet = value * 10 / LENGTH_MM_PER_FOOT; break;
    default: feet = value; break;
    }
    switch (to_unit) {
    case LENGTH_UNIT_INCHES: return feet * 12;
    case LENGTH_UNIT_METRES: return feet / 1000 * LENGTH_MM_PER_FOOT;
    case LENGTH_UNIT_MILLIMETRES: return feet * LENGTH_MM_PER_FOOT;
    case LENGTH_UNIT_CENTIMETRES: return feet / 10 * LENGTH_MM_PER_FOOT;
    default: return feet;
    }
}

CString cl_length_units::format_length(double inches) const
{
    double value = convert(LENGTH_UNIT_INCHES, unit_code, inches);
    CString out;
    switch (unit_code) {
    case LENGTH_UNIT_FEET: out.Format("%g'", value); return out;
    case LENGTH_UNIT_METRES: out.Format("%gm", value); return out;
    case LENGTH_UNIT_MILLIMETRES: out.Format("%gmm", value); return out;
    case LENGTH_UNIT_CENTIMETRES: out.Format("%gcm", value); return out;
    default: break;
    }
    // The sign is taken off here and put back at the end, so the minus is written once in front of
    // the feet: -30 gives "-2' 6\"".
    bool negative = value < 0;  // a negative zero is not negative
    value = std::fabs(value);
    // Anything below a foot, and NaN or infinity, is written as plain inches: 5.5 gives 5.5".
    if (!(value >= 12) || !std::isfinite(value)) {
        out.Format("%g\"", value);
    } else {
        // Whole feet as a double: a length beyond the int range is still written, not wrapped.
        double feet = std::floor(value / 12);
        double remainder = value - feet * 12;
        // A remainder that rounds to a whole foot is carried: 35.999995 gives 2 feet and
        // 11.999995, then 3 feet and -0.000005, which is printed as "3'".
        if (std::fabs(remainder) >= 11.99999) {
            remainder -= 12;
            feet += 1;
        }
        // With 30 inches the feet are 2 and the remainder 6, giving "2' 6\"".
        if (std::fabs(remainder) > 1e-5)
            out.Format("%.0f' %.3g\"", feet, remainder);
        else
            out.Format("%.0f'", feet);
    }
    if (negative) out = "-" + out;
    return out;
}

namespace {

// A part of a typed length read in the user's locale: its leading number, 0 without one;
// `overflow` is set when the part starts with digits that no double holds.
double locale_number(CString part, bool* overflow)
{
    char buffer[16] = {};
    // When the locale cannot be read, the decimal is empty and the text is read as it stands;
    // otherwise "2,5" in a locale with a comma becomes "2.5" for the C-form reader.
    CString decimal = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) ? buffer : "";
    if (!decimal.IsEmpty() && decimal != ".") part.Replace(decimal, ".");
    double v = 0;
    if (read_leading_number(part.GetString(), &v)) return v;
    // The flag is only ever set, never cleared, so one overflowing part marks the whole length.
    if (starts_number(part.GetString())) *overflow = true;
    return 0.0;
}

// The dash that parts feet from inches: the first one that is not the sign of a number's
// exponent ("1e-05mm" is one number).
int feet_inches_dash(const CString& text)
{
    // "5-6" gives 1; in "1e-05mm" the dash follows "1e" and is skipped, so the result is -1.
    for (int i = text.Find('-'); i >= 0; i = text.Find('-', i + 1)) {
        bool exponent = i >= 2 && (text[i - 1] == 'e' || text[i - 1] == 'E') &&
                        (std::isdigit(static_cast<unsigned char>(text[i - 2])) || text[i - 2] == '.');
        if (!exponent) return i;
    }
    return -1;
}

}  // namespace

double cl_length_units::parse_length(CString text, int default_unit) const
{
    // When reading fails, read_length leaves 0 in inches, and that 0 is returned here.
    double inches = 0;
    read_length(text, default_unit, &inches);
    return inches;
}

bool cl_length_units::read_length(CString text, int default_unit, double* inches) const
{
    *inches = 0;
    text.Trim();
    remove_thousands_separator(text);
    bool negative = false;
    // The leading minus is removed first so the dash search cannot take it for the feet-inches
    // separator; "-5-6" then gives -(5 x 12 + 6) = -66.
    if (!text.IsEmpty() && text[0] == '-') {
        negative = true;
        text = text.Mid(1);
    }
    double result;
    bool overflow = false;
    int dash = feet_inches_dash(text);
    int foot_mark = text.Find('\'');
    if (dash >= 0) {
        // Both parts are read as bare numbers, so "5-6" is 66 inches, and any unit written after
        // the 6 is ignored.
        result = locale_number(text.Left(dash), &overflow) * 12 + locale_number(text.Mid(dash + 1), &overflow);
        if (negative) result = -result;
    } else if (foot_mark >= 0 && foot_mark != text.GetLength() - 1) {
        result = locale_number(text.Left(foot_mark), &overflow) * 12 + locale_number(text.Mid(foot_mark + 1), &overflow);
        if (negative) result = -result;
    } else {
        double number = locale_number(text, &overflow);
        if (negative) number = -number;
        int unit;
        // "cm" and "mm" must be tested before "m", since both also end in m; "25.4mm" thus gives 1
        // inch.
        if (text.str().ends_with("'"))
            unit = LENGTH_UNIT_FEET;
        else if (text.str().ends_with("\""))
            unit = LENGTH_UNIT_INCHES;
        else if (text.str().ends_with("cm"))
            unit = LENGTH_UNIT_CENTIMETRES;
        else if (text.str().ends_with("mm"))
            unit = LENGTH_UNIT_MILLIMETRES;
        else if (text.str().ends_with("m"))
            unit = LENGTH_UNIT_METRES;
        else if (default_unit == LENGTH_UNIT_INCHES_OR_MM)
            unit = is_metric() ? LENGTH_UNIT_MILLIMETRES : LENGTH_UNIT_INCHES;
        else
            unit = default_unit;
        result = convert(unit, LENGTH_UNIT_INCHES, number);
    }
    if (overflow || !std::isfinite(result)) return false;
    *inches = result;
    return true;
}
