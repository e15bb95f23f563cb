// Strings and numbers: conversions, the point reader and the numeric locale.
#include "zev_std_strings.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

double zev_atof(const char* text) { return text ? std::atof(text) : 0.0; }

int zev_atoi(const char* text)
{
    if (!text) return 0;
    // The value is read in base 10 into a wider type and then clamped. For example, "3000000000"
    // gives INT_MAX and "-3000000000" gives INT_MIN.
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

unsigned zev_strtoul32(const char* text, int base)
{
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // A second sign or a blank after the sign gives 0, because strtoull would otherwise accept
    // that sign or blank itself.
    if (*p == '-' || *p == '+' || *p == ' ' || (*p >= '\t' && *p <= '\r')) return 0;  // "--5", "- 5"
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(p, &end, base);
    if (end == p) return 0;
    // A magnitude that does not fit in 32 bits saturates to 0xFFFFFFFF, whatever the sign.
    if (errno == ERANGE || v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    unsigned u = unsigned(v);
    // A negative value wraps around in 32 bits. For example, "-1" gives 0xFFFFFFFF and "-5" gives
    // 0xFFFFFFFB.
    return negative ? 0u - u : u;
}

bool is_zero(double x) { return std::fabs(x) <= 1e-7; }

fpt string_to_fpt(const char* text)
{
    fpt p;
    // sscanf stops at the first mismatch, so "(1,2)" sets only x and y, and "1,2,3" without the
    // parenthesis sets nothing.
    if (text) std::sscanf(text, "(%lg,%lg,%lg)", &p.x, &p.y, &p.z);
    return p;
}

void set_c_numeric_locale() { std::setlocale(LC_NUMERIC, "C"); }

CString format_double_9g(double value)
{
    // A value such as 3e-8 is written as "0" rather than "3e-08". "%.9g" keeps at most nine
    // significant digits.
    if (std::fabs(value) < 1e-7) value = 0.0;
    CString text;
    text.Format("%.9g", value);
    return text;
}
