// Strings and numbers: conversions, the point reader and the numeric locale.
#include "zev_std_strings.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include "platform/locale.h"
#include "zev_globals.h"
#include "zev_math.h"

double zev_atof(const char* text) { return text ? std::atof(text) : 0.0; }

// The text goes through strtoll into a 64-bit value and is then clamped to int, so "3000000000"
// gives INT_MAX and "-3000000000" gives INT_MIN instead of wrapping.
int zev_atoi(const char* text)
{
    if (!text) return 0;
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

// Blanks and one sign are consumed here because strtoull would otherwise accept its own sign and
// blanks. A second sign or a blank after the sign gives 0. Worked cases: "-1" gives 0xFFFFFFFF and
// "-5" gives 0xFFFFFFFB, while "-99999999999" is out of range and gives 0xFFFFFFFF regardless of
// its sign.
unsigned zev_strtoul32(const char* text, int base)
{
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p == '-' || *p == '+' || *p == ' ' || (*p >= '\t' && *p <= '\r')) return 0;  // "--5", "- 5"
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(p, &end, base);
    // No digits were read (empty text, "-", "x12"), so the result is 0.
    if (end == p) return 0;
    if (errno == ERANGE || v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    unsigned u = unsigned(v);
    return negative ? 0u - u : u;
}

bool is_zero(double x) { return std::fabs(x) <= 1e-7; }

// The suffix must not be null. An empty suffix matches any text, and a suffix longer than the text
// never matches.
bool ends_with_nocase(const CString& text, const char* suffix)
{
    const std::string& s = text.str();
    const size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

// sscanf stops at the first mismatch. "(1,2)" fills x and y, and z keeps whatever fpt's default
// construction gave it.
fpt string_to_fpt(const char* text)
{
    fpt p;
    if (text) std::sscanf(text, "(%lg,%lg,%lg)", &p.x, &p.y, &p.z);
    return p;
}

// setlocale changes the numeric locale for the whole process, so it affects every later printf and
// atof call, not just the caller's.
void set_c_numeric_locale() { std::setlocale(LC_NUMERIC, "C"); }

// Values with magnitude below 1e-7 become 0.0 before printing. This prints "0" instead of "1e-08",
// and -0.0 never shows as "-0".
CString format_double_9g(double value)
{
    if (std::fabs(value) < 1e-7) value = 0.0;
    CString text;
    text.Format("%.9g", value);
    return text;
}

// ---- escaping names ------------------------------------------------------------------------

namespace {

bool is_kept_char(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

CString escape_bad_chars(CString text)
{
    // A text whose rest after its first "%" lies between "0" and "9" (compared as a whole) is
    // taken as escaped already, so escaping it again changes nothing.
    int percent = text.Find('%');
    if (percent >= 0) {
        const std::string rest = text.str().substr(size_t(percent) + 1);
        // This is a whole-string comparison, so only a rest starting with '0' to '8', or a rest
        // exactly equal to "9", passes. "a%20b" has rest "20b", starts with '2', and comes back
        // unchanged; "a%9z" has rest "9z", which is greater than "9", so that text is escaped.
        if (rest >= "0" && rest <= "9") return text;
    }
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (is_kept_char(c)) {
            out += char(c);
        } else {
            char hex[8];
            // Width 2 with no zero flag pads with a blank, giving "% 9" for a tab and "%2e" for
            // ".". A byte above 0x7f still needs only two digits, so hex has room.
            std::snprintf(hex, sizeof hex, "%%%2x", unsigned(c));
            out += hex;
        }
    }
    return out;
}

CString unescape_bad_chars(CString text)
{
    if (text.Find('%') < 0) return text;
    CString out;
    int n = text.GetLength();
    for (int i = 0; i < n; ++i) {
        char c = text[i];
        // Both following characters must lie inside the text. A "%" among the last two characters
        // is copied as it is.
        if (c == '%' && i + 2 < n) {
            // Two characters follow: a hexadecimal pair, or a blank and one digit.
            int hi = text[i + 1] == ' ' ? 0 : hex_value(text[i + 1]);
            int lo = hex_value(text[i + 2]);
            // If either character is not a hex digit, value stays -1 and the "%" is copied. The
            // scan then resumes with the character right after the "%".
            int value = hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
            if (value >= 0) {
                out += char(value);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// ---- numbers in the user's locale ----------------------------------------------------------

namespace {

// GetLocaleInfoA returns 0 on failure, including when the value does not fit in 16 bytes. Either
// way the caller gets an empty text.
CString locale_text(LCTYPE type)
{
    char buffer[16] = {};
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer)) return CString();
    return CString(buffer);
}

}  // namespace

CString* format_number_for_locale(CString* out, const char* number, int decimals)
{
    *out = number ? number : "";
    CString decimal = locale_text(LOCALE_SDECIMAL);
    CString thousand = locale_text(LOCALE_STHOUSAND);
    NUMBERFMTA f{};
    // zev_atoi stops at the first ';', so a grouping of "3;0" gives 3 and "3;2;0" also gives 3.
    f.LeadingZero = UINT(zev_atoi(locale_text(LOCALE_ILZERO)));
    f.Grouping = UINT(zev_atoi(locale_text(LOCALE_SGROUPING)));
    // The separator pointers point into the local strings decimal and thousand, which live until
    // the function returns, so they outlast both format calls.
    f.lpDecimalSep = decimal.GetBuffer();
    f.lpThousandSep = thousand.GetBuffer();
    f.NegativeOrder = UINT(zev_atoi(locale_text(LOCALE_INEGNUMBER)));
    if (decimals < 0) {
        // The number text is in the C form: its places are those after its ".".
        int dot = out->Find('.');
        // "12.345" has its dot at 2 and length 6, giving 3 places; a text without a dot gives 0.
        decimals = dot < 0 ? 0 : out->GetLength() - dot - 1;
    }
    f.NumDigits = UINT(decimals);
    // The first call returns the size needed, including the terminator, and the second call fills
    // the buffer. If either call fails, for example because the text is not numeric, out keeps the
    // input text.
    int size = GetNumberFormatA(LOCALE_USER_DEFAULT, 0, *out, &f, nullptr, 0);
    if (size > 0) {
        std::string buffer(size_t(size), '\0');
        if (GetNumberFormatA(LOCALE_USER_DEFAULT, 0, *out, &f, buffer.data(), size) > 0) *out = buffer.c_str();
    }
    return out;
}

namespace {

// One part of a display number: thousands separators in its integer digits, the locale's
// decimal separator before its fraction.
CString separate_part(CString part, const CString& decimal, const CString& thousand)
{
    CString whole = part, fraction;
    int dot = part.Find('.');
    if (dot >= 0) {
        whole = part.Left(dot);
        fraction = decimal + part.Mid(dot + 1);
    }
    // Insertion runs from the right, so earlier positions stay valid: "1234567" gets a separator
    // at 4 and then at 1, giving "1,234,567". The sign is removed before this runs, so "-123"
    // never becomes "-,123".
    for (int pos = whole.GetLength() - 3; pos > 0; pos -= 3) whole.Insert(pos, thousand);
    return whole + fraction;
}

bool ends_in_digit(const CString& s) { return !s.IsEmpty() && s[s.GetLength() - 1] >= '0' && s[s.GetLength() - 1] <= '9'; }

}  // namespace

void add_thousands_separators(CString& text)
{
    CString decimal = locale_text(LOCALE_SDECIMAL);
    CString thousand = locale_text(LOCALE_STHOUSAND);
    CString sign;
    if (!text.IsEmpty() && text[0] == '-') {
        sign = "-";
        text = text.Mid(1);
    }
    // The feet form needs both marks after the first character. For 12'5", part1 is "12" and part2
    // is "5\"", which loses its trailing mark, and the result is "12' 5\"" with each part
    // separated.
    int foot = text.Find('\'');
    int inch = text.Find('"');
    if (foot > 0 && inch > 0) {
        CString part1 = text.Left(foot), part2 = text.Mid(foot + 1);
        part1.Trim();
        part2.Trim();
        if (!part1.IsEmpty() && !ends_in_digit(part1)) part1.Truncate(part1.GetLength() - 1);
        if (!part2.IsEmpty() && !ends_in_digit(part2)) part2.Truncate(part2.GetLength() - 1);
        text = sign + separate_part(part1, decimal, thousand) + "' " + separate_part(part2, decimal, thousand) + "\"";
        return;
    }
    CString unit;
    // A single trailing non-digit is treated as a unit: "1500m" becomes "1,500m" in a locale that
    // groups with ",".
    if (!text.IsEmpty() && !ends_in_digit(text)) {
        unit = text.Right(1);
        text.Truncate(text.GetLength() - 1);
    }
    text = sign + separate_part(text, decimal, thousand) + unit;
}

void use_locale_decimal_separator(CString& text)
{
    CString decimal = locale_text(LOCALE_SDECIMAL);
    int point = text.Find('.');
    // Only the first "." is replaced, and nothing happens when the locale's separator is already
    // "." or could not be read.
    if (point < 0 || decimal.IsEmpty() || decimal == ".") return;
    text = text.Left(point) + decimal + text.Mid(point + 1);
}

void remove_thousands_separator(CString& text)
{
    text.Trim(" ");
    CString thousand = locale_text(LOCALE_STHOUSAND);
    if (!thousand.IsEmpty()) text.Replace(thousand, "");
}

double locale_atof(CString& text)
{
    // Separators are removed before the decimal mark is replaced. In a locale using "." for
    // thousands and "," for decimals, "1.234,5" becomes "1234,5" and then "1234.5"; in the other
    // order, the mark would be lost.
    remove_thousands_separator(text);
    CString decimal = locale_text(LOCALE_SDECIMAL);
    if (!decimal.IsEmpty() && decimal != ".") text.Replace(decimal, ".");
    return zev_atof(text);
}

int locale_atoi(CString& text)
{
    // The decimal mark is not converted, so zev_atoi stops at it: "12,5" in a comma-decimal locale
    // reads 12.
    remove_thousands_separator(text);
    return zev_atoi(text);
}

// The currency record: the user locale's currency form with a symbol of the caller's. It is
// read afresh for each amount, so a change of the user locale shows at once.
struct cl_currency_format : CURRENCYFMTA {
    cl_currency_format()
    {
        CURRENCYFMTA& f = *this;
        // All base fields are cleared before they are filled, so fields not set here start at
        // zero.
        f = CURRENCYFMTA{};
        NumDigits = zev_strtoul32(locale_text(LOCALE_ICURRDIGITS), 10);
        LeadingZero = zev_strtoul32(locale_text(LOCALE_ILZERO), 10);
        CString grouping = locale_text(LOCALE_SMONGROUPING);
        unsigned g = 0;
        // Only the digits 1 to 9 are collected, and a final digit other than 0 adds a trailing
        // zero: "3;0" gives 3, "3;2;0" gives 32, and "3" gives 30.
        for (int i = 0; i < grouping.GetLength(); ++i)
            if (grouping[i] >= '1' && grouping[i] <= '9') g = g * 10 + unsigned(grouping[i] - '0');
        if (!grouping.IsEmpty() && grouping[grouping.GetLength() - 1] != '0') g *= 10;
        Grouping = g;
        decimal_text = locale_text(LOCALE_SMONDECIMALSEP);
        thousand_text = locale_text(LOCALE_SMONTHOUSANDSEP);
        // The separator and symbol pointers point into this record's own strings, so the record
        // must stay alive through the format calls that use it.
        lpDecimalSep = decimal_text.GetBuffer();
        lpThousandSep = thousand_text.GetBuffer();
        NegativeOrder = zev_strtoul32(locale_text(LOCALE_INEGCURR), 10);
        PositiveOrder = zev_strtoul32(locale_text(LOCALE_ICURRENCY), 10);
    }
    CString decimal_text, thousand_text, symbol_text;
};

CString format_currency(double amount)
{
    CString number;
    number.Format("%.6f", amount);
    CString sign = get_global_String("squarn_currency_sign", true, 0);
    // The trim runs before "@" is replaced, so a blank written as "@" survives: "US$@" becomes
    // "US$ ".
    sign.Trim();
    std::string result;
    int size = 0;
    if (!sign.IsEmpty()) {
        sign.Replace('@', ' ');
        // The record follows the locale in use (a test may change it between calls).
        cl_currency_format f;
        f.symbol_text = sign;
        f.lpCurrencySymbol = f.symbol_text.GetBuffer();
        size = GetCurrencyFormatA(0, 0, number, &f, nullptr, 0);
        if (size > 0) {
            result.assign(size_t(size), '\0');
            GetCurrencyFormatA(0, 0, number, &f, result.data(), size);
        }
    } else {
        size = GetCurrencyFormatA(LOCALE_USER_DEFAULT, 0, number, nullptr, nullptr, 0);
        if (size > 0) {
            result.assign(size_t(size), '\0');
            GetCurrencyFormatA(LOCALE_USER_DEFAULT, 0, number, nullptr, result.data(), size);
        }
    }
    // A number the locale cannot show (not a number, infinite) stays as printed.
    return size > 0 ? CString(result.c_str()) : number;
}

// ---- lengths, colours, debug texts ---------------------------------------------------------

CString format_feet_inches(double x)
{
    if (std::fabs(x) < 0.0001) x = 0.0;
    const char* sign = "";
    if (x < 0) {
        sign = "-";
        x = -x;
    }
    // The 0.0001 nudge counts an amount just under a whole foot as that foot. 143.99995 gives 12
    // feet with about -0.00005 inches, which rounds to 0 and prints "12'". For comparison, 66
    // gives 5 feet and 6 inches, printing "5'6".
    int feet = int(std::floor((x + 0.0001) / 12.0));
    double inches = x - 12.0 * feet;
    auto is_whole = [](double v) {
        double r = round_nearest(v);
        // A value counts as whole if it is within 0.0001 absolutely or within 1e-5 of its own
        // magnitude. 11.999 is neither, so it is shown at two places as 12.00, and that carries
        // into a foot.
        return std::fabs(v - r) < 0.0001 || std::fabs(v - r) < std::max(std::fabs(v), std::fabs(r)) * 0.0001 * 0.1;
    };
    // Inches shown as 12 (11.999 at two places) are a foot more.
    bool whole = is_whole(inches);
    double shown = whole ? round_nearest(inches) : std::floor(inches * 100.0 + 0.5) / 100.0;
    if (shown >= 12.0) {
        ++feet;
        inches = 0.0;
        whole = true;
    }
    CString text;
    if (feet >= 1) {
        if (inches < 0.0001) text.Format("%s%d'", sign, feet);
        else if (whole) text.Format("%s%d'%0.0f", sign, feet, inches);
        else text.Format("%s%d'%0.2f", sign, feet, inches);
    } else {
        if (inches < 0.0001) text = "0";
        else if (whole) text.Format("%s%0.0f\"", sign, inches);
        else text.Format("%s%0.2f\"", sign, inches);
    }
    return text;
}

int replace_text(CString& text, CString from, CString to) { return text.Replace(from, to); }

bool has_text_macro(CString text)
{
    static const char* const macros[] = {"%VER%",     "%APPVER%",  "%APPINFO%",    "%APPINFO1%",   "%APPINFO2%",
                                         "%VERDATE%", "%BUILD%",   "%VENDOR%",     "%URL%",        "%LOGO%",
                                         "%EXT%",     "%APP%",     "%COPYRIGHT%",  "%APPNAME%",    "%LIGHTS_URL%",
                                         "%COMPUTER%", "%PATH%"};
    text.Trim();
    for (const char* m : macros)
        if (text.Find(m) >= 0) return true;
    return false;
}

CString format_color(COLORREF color)
{
    CString text;
    // COLORREF keeps red in the low byte, so 0x00FF8000 prints "(0, 128, 255)".
    text.Format("(%d, %d, %d)", int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    return text;
}

void parse_color_text(COLORREF* out, CString text)
{
    if (!out) return;
    if (!text.IsEmpty() && text[0] == '#') {
        *out = zev_strtoul32(CString("0x") + text.Right(6), 16);
        return;
    }
    int start = 0;
    COLORREF parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        int comma = text.Find(',', start);
        CString part = comma < 0 ? text.Mid(start) : text.Mid(start, comma - start);
        // Each part is masked to one byte, so "300" gives 44. Parts that are missing stay 0.
        if (start <= text.GetLength()) parts[i] = COLORREF(zev_atoi(part)) & 0xFF;
        if (comma < 0) break;
        start = comma + 1;
    }
    *out = parts[0] | (parts[1] << 8) | (parts[2] << 16);
}

COLORREF get_color_from_string(CString text)
{
    if (!text.IsEmpty() && text[0] == '#') {
        unsigned v = 0;
        // This matches the "#" form of parse_color_text, and text that is not hex leaves v at 0.
        std::sscanf(text.Right(6), "%x", &v);
        return v;
    }
    if (!text.IsEmpty() && text[0] == '(' && text.Find(',', 1) > 0) {
        // "(r, g, b)" as format_color writes it; a missing part stays 255.
        CString inner = text;
        inner.Trim();
        // The first and last characters are dropped on the assumption that they are the
        // parentheses. "(10, 20)" yields parts 10, 20 and a blue of 255.
        inner = inner.GetLength() >= 2 ? inner.Mid(1, inner.GetLength() - 2) : CString();
        COLORREF parts[3] = {255, 255, 255};
        int start = 0;
        for (int i = 0; i < 3 && start >= 0; ++i) {
            CString part = inner.Tokenize(",", start);
            if (start < 0) break;
            parts[i] = COLORREF(zev_atoi(part)) & 0xFF;
        }
        return parts[0] | (parts[1] << 8) | (parts[2] << 16);
    }
    long v = 0;
    std::sscanf(text, "%ld", &v);
    // A plain decimal is masked to 24 bits, so "-1" gives 0xFFFFFF.
    return COLORREF(v) & 0xFFFFFF;
}

namespace {

CString three_values(const double v[3], const char* format, double zero_below)
{
    double c[3];
    // Magnitudes below the threshold print as 0, so a float of 1e-9 shows "0" instead of "1e-09".
    for (int i = 0; i < 3; ++i) c[i] = std::fabs(v[i]) < zero_below ? 0.0 : v[i];
    CString text;
    text.Format(format, c[0], c[1], c[2]);
    return text;
}

}  // namespace

CString float3_to_text(const float v[3])
{
    double d[3] = {v[0], v[1], v[2]};
    return three_values(d, "(%.4g, %.4g, %.4g)", 0.0001);
}

CString float3_to_text_precise(const float v[3])
{
    double d[3] = {v[0], v[1], v[2]};
    return three_values(d, "(%.9g, %.9g, %.9g)", 1e-7);
}

CString double3_to_text(const double v[3]) { return three_values(v, "(%.9g, %.9g, %.9g)", 1e-7); }

CString rect_to_text(const RECT& rect, const char* name)
{
    CString text;
    // Width and height are derived as right minus left and bottom minus top, so an inverted
    // rectangle shows negative sizes.
    text.Format("RC: %s: %d,%d %d,%d size: %d x %d", name ? name : "", int(rect.left), int(rect.top),
                int(rect.right), int(rect.bottom), int(rect.right - rect.left), int(rect.bottom - rect.top));
    return text;
}
