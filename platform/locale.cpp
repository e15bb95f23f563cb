// Locale: the table of user locales and the Windows number and currency patterns.
#include "platform/locale.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/winerror.h"

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

namespace {

// One locale's values, each kept as the exact text GetLocaleInfoA hands back; numeric fields are
// decimal digit texts read by locale_uint, and the two grouping fields use the "3;0" form that
// grouping_number turns into a format's Grouping.
struct locale_row {
    const char* name;
    const char* language;
    const char* decimal;
    const char* thousand;
    const char* grouping;
    const char* leading_zero;
    const char* negative_number;
    const char* digits;
    const char* currency;
    const char* mon_decimal;
    const char* mon_thousand;
    const char* mon_grouping;
    const char* currency_digits;
    const char* currency_positive;
    const char* currency_negative;
};

// user_locale picks rows by fixed index (0 the fallback, 1 German), so the order of rows matters;
// in the German row the currency orders "3" and "8" pick the patterns "# $" and "-# $".
const locale_row g_locales[] = {
    {"en-US", "English", ".", ",", "3;0", "1", "1", "2", "$", ".", ",", "3;0", "2", "0", "0"},
    {"de-DE", "German", ",", ".", "3;0", "1", "1", "2", "\xE2\x82\xAC", ",", ".", "3;0", "2", "3", "8"},
};

const locale_row& user_locale()
{
    // Read on every call, never cached, so a change to ZEV_LOCALE shows at the next call; strncmp
    // looks at five characters only, so "de_DE.UTF-8" also matches, while "German (Germany)" must
    // match whole.
    const char* env = std::getenv("ZEV_LOCALE");
    if (env && (std::strncmp(env, "de-DE", 5) == 0 || std::strncmp(env, "de_DE", 5) == 0 ||
                std::strcmp(env, "German (Germany)") == 0))
        return g_locales[1];
    return g_locales[0];
}

const char* locale_value(const locale_row& l, LCTYPE type)
{
    // The LOCALE_NOUSEROVERRIDE bit is masked off, so a type gives the same text with or without
    // it; a type not listed gives nullptr, which GetLocaleInfoA reports as ERROR_INVALID_FLAGS.
    switch (type & ~LOCALE_NOUSEROVERRIDE) {
    case LOCALE_SNAME: return l.name;
    case LOCALE_SENGLANGUAGE: return l.language;
    case LOCALE_SDECIMAL: return l.decimal;
    case LOCALE_STHOUSAND: return l.thousand;
    case LOCALE_SGROUPING: return l.grouping;
    case LOCALE_ILZERO: return l.leading_zero;
    case LOCALE_INEGNUMBER: return l.negative_number;
    case LOCALE_IDIGITS: return l.digits;
    case LOCALE_SCURRENCY: return l.currency;
    case LOCALE_SMONDECIMALSEP: return l.mon_decimal;
    case LOCALE_SMONTHOUSANDSEP: return l.mon_thousand;
    case LOCALE_SMONGROUPING: return l.mon_grouping;
    case LOCALE_ICURRDIGITS: return l.currency_digits;
    case LOCALE_ICURRENCY: return l.currency_positive;
    case LOCALE_INEGCURR: return l.currency_negative;
    default: return nullptr;
    }
}

// Counts the terminator: "en-US" needs 6. Size 0 is a query that writes nothing and returns that
// count, even when out is null.
int copy_out(const std::string& text, LPSTR out, int size)
{
    int needed = int(text.size()) + 1;
    if (size == 0) return needed;
    if (!out || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, text.c_str(), size_t(needed));
    return needed;
}

// The grouping number of a locale text: "3;0" is 3, "3;2;0" is 32, "3" is 30.
UINT grouping_number(const char* text)
{
    UINT n = 0;
    size_t len = std::strlen(text);
    for (size_t i = 0; i < len; ++i)
        if (text[i] >= '1' && text[i] <= '9') n = n * 10 + UINT(text[i] - '0');
    // Digits 1 to 9 are gathered in order and zeros skipped; a text not ending in '0' is
    // multiplied by ten. So "3;2;0" gives 32, while "3" gives 3 and then 30.
    if (len > 0 && text[len - 1] != '0') n *= 10;
    return n;
}

// A number text split into its parts, rounded to `digits` places. False for another form.
bool split_number(const char* value, UINT digits, bool& negative, std::string& whole, std::string& fraction)
{
    if (!value) return false;
    const char* p = value;
    negative = *p == '-';
    if (negative) ++p;
    whole.clear();
    fraction.clear();
    while (*p >= '0' && *p <= '9') whole += *p++;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') fraction += *p++;
    }
    if (*p || (whole.empty() && fraction.empty())) return false;
    // Only the first dropped digit decides, so halves round away from zero. "-1.995" to 2 places:
    // '5' rounds up, "199" carries to "200", giving whole "2", fraction "00".
    bool round_up = fraction.size() > digits && fraction[digits] >= '5';
    if (fraction.size() > digits) fraction.resize(digits);
    while (fraction.size() < digits) fraction += '0';
    if (round_up) {
        std::string all = whole + fraction;
        int i = int(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[size_t(i)] == '9') {
                all[size_t(i)] = '0';
            } else {
                ++all[size_t(i)];
                break;
            }
        }
        // A carry out of every digit adds a new leading one: "9.99" to 1 place becomes "99", then
        // "00", then "100", so whole "10" and fraction "0".
        if (i < 0) all.insert(all.begin(), '1');
        whole = all.substr(0, all.size() - digits);
        fraction = all.substr(all.size() - digits);
    }
    // Leading zeros go, so an empty whole means a zero integer part; plain_number decides whether
    // a "0" is shown.
    size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? std::string() : whole.substr(nz);
    // A value that rounds to all zeros loses its sign: "-0.001" to 2 places is whole "", fraction
    // "00", not negative.
    if (whole.empty() && fraction.find_first_not_of('0') == std::string::npos) negative = false;  // no "-0"
    return true;
}

// The decimal digits of grouping are group sizes from the right; a last digit other than 0
// repeats. "12345678" with 32 gives "1,23,45,678"; "1234567" with 30 gives "1234,567"; with 3,
// "1,234,567".
std::string group_digits(const std::string& whole, UINT grouping, const char* separator)
{
    if (grouping == 0 || whole.empty()) return whole;
    std::string g = std::to_string(grouping);
    bool repeat = g.back() != '0';
    if (!repeat) g.pop_back();
    std::string out;
    size_t end = whole.size();
    size_t gi = 0;
    std::string sep = separator ? separator : "";
    while (true) {
        size_t size = size_t(g[gi] - '0');
        // Stopping when the digits left do not exceed the group size means no separator is ever
        // put before the first digit: "123" with 3 stays "123".
        if (size == 0 || end <= size) break;
        out = sep + whole.substr(end - size, size) + out;
        end -= size;
        if (gi + 1 < g.size()) {
            ++gi;
        } else if (!repeat) {
            break;
        }
    }
    return whole.substr(0, end) + out;
}

std::string plain_number(const std::string& whole, const std::string& fraction, UINT leading_zero, UINT grouping,
                         const char* decimal, const char* thousand)
{
    // A zero integer part shows "0" when LeadingZero is set or there is no fraction, so 0 with no
    // places gives "0" rather than empty; with LeadingZero 0, 0.5 gives ".50".
    std::string w = whole.empty() ? (leading_zero || fraction.empty() ? "0" : "") : group_digits(whole, grouping, thousand);
    if (!fraction.empty()) w += std::string(decimal ? decimal : "") + fraction;
    return w;
}

// Called only with types that locale_value maps to a field, so there is always text to parse.
UINT locale_uint(const locale_row& l, LCTYPE type) { return UINT(std::strtoul(locale_value(l, type), nullptr, 10)); }

}  // namespace

const char* zev_user_locale_name() { return user_locale().name; }

// The LCID is not used: every answer comes from the row ZEV_LOCALE chooses. LOCALE_SDECIMAL under
// de-DE writes "," and returns 2.
int GetLocaleInfoA(LCID, LCTYPE type, LPSTR data, int size)
{
    const char* v = locale_value(user_locale(), type);
    if (!v) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    return copy_out(v, data, size);
}

int GetNumberFormatA(LCID, DWORD, LPCSTR value, const NUMBERFMTA* format, LPSTR out, int size)
{
    const locale_row& l = user_locale();
    NUMBERFMTA f;
    if (format) {
        f = *format;
    } else {
        // Without a format, the en-US row gives 2 places, a leading zero, grouping 3, ".", "," and
        // negative order 1.
        f = NUMBERFMTA{locale_uint(l, LOCALE_IDIGITS), locale_uint(l, LOCALE_ILZERO),
                       grouping_number(l.grouping), const_cast<LPSTR>(l.decimal), const_cast<LPSTR>(l.thousand),
                       locale_uint(l, LOCALE_INEGNUMBER)};
    }
    bool negative = false;
    std::string whole, fraction;
    // The ranges are checked first, and || skips split_number when they fail; order 4 is the last
    // of the five entries in patterns. "-1234.567" under en-US becomes "1,234.57" and then
    // "-1,234.57", returning 10.
    if (f.NumDigits > 100 || f.NegativeOrder > 4 || !split_number(value, f.NumDigits, negative, whole, fraction)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string n = plain_number(whole, fraction, f.LeadingZero, f.Grouping, f.lpDecimalSep, f.lpThousandSep);
    if (negative) {
        static const char* const patterns[] = {"(#)", "-#", "- #", "#-", "# -"};
        std::string p = patterns[f.NegativeOrder];
        n = p.replace(p.find('#'), 1, n);
    }
    return copy_out(n, out, size);
}

int GetCurrencyFormatA(LCID, DWORD, LPCSTR value, const CURRENCYFMTA* format, LPSTR out, int size)
{
    const locale_row& l = user_locale();
    CURRENCYFMTA f;
    if (format) {
        f = *format;
    } else {
        f = CURRENCYFMTA{locale_uint(l, LOCALE_ICURRDIGITS), locale_uint(l, LOCALE_ILZERO),
                         grouping_number(l.mon_grouping), const_cast<LPSTR>(l.mon_decimal),
                         const_cast<LPSTR>(l.mon_thousand), locale_uint(l, LOCALE_INEGCURR),
                         locale_uint(l, LOCALE_ICURRENCY), const_cast<LPSTR>(l.currency)};
    }
    bool negative = false;
    std::string whole, fraction;
    // 15 and 3 are the last indexes of negatives and positive. Under de-DE, "-1234.5" becomes
    // "1.234,50" and, with order 8, "-1.234,50 €".
    if (f.NumDigits > 100 || f.NegativeOrder > 15 || f.PositiveOrder > 3 ||
        !split_number(value, f.NumDigits, negative, whole, fraction)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string n = plain_number(whole, fraction, f.LeadingZero, f.Grouping, f.lpDecimalSep, f.lpThousandSep);
    // '#' the number, '$' the symbol.
    static const char* const positive[] = {"$#", "#$", "$ #", "# $"};
    static const char* const negatives[] = {"($#)", "-$#", "$-#", "$#-", "(#$)", "-#$", "#-$", "#$-",
                                            "-# $", "-$ #", "# $-", "$ #-", "$ -#", "#- $", "($ #)", "(# $)"};
    // A value that rounded to zero takes the positive pattern, since split_number cleared
    // negative.
    std::string p = negative ? negatives[f.NegativeOrder] : positive[f.PositiveOrder];
    std::string symbol = f.lpCurrencySymbol ? f.lpCurrencySymbol : "";
    std::string result;
    // Only the pattern is scanned for '#' and '$', so a symbol or number holding those characters
    // is copied as it is.
    for (char c : p) {
        if (c == '#') result += n;
        else if (c == '$') result += symbol;
        else result += c;
    }
    return copy_out(result, out, size);
}
