// Time: CTime, CTimeSpan, SYSTEMTIME and FILETIME conversions, tick counts.
#include "platform/wintime.h"

#include <locale.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "platform/exceptions.h"

namespace {

// The gap between 1601-01-01 and 1970-01-01 in 100 ns units: 134774 days × 86400 s × 10^7.
// FILETIME values below this are earlier than 1970.
constexpr ULONGLONG k_1601_to_1970 = 116444736000000000ULL;  // 100 ns intervals
constexpr ULONGLONG k_ticks_per_second = 10000000ULL;

const char* const k_day_names[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday"};
const char* const k_month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
long long days_from_civil(long long y, unsigned m, unsigned d)
{
    // The year is counted from March, so the leap day falls at the end. Trace for 1970-01-01: y
    // becomes 1969, era 4, yoe 369, doy (153 × 10 + 2) / 5 = 306, doe 134685 + 92 − 3 + 306 =
    // 135080, and 4 × 146097 + 135080 − 719468 = 0.
    y -= m <= 2;
    // Floors toward minus infinity, so years before 0 land in the era below instead of era 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the year counted from 1 March. January and February take shifted months 10 and 11,
    // the others m − 3.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

void civil_from_days(long long z, long long& y, unsigned& m, unsigned& d)
{
    // Shifts day 0 to 0000-03-01. Trace for z = 0: z 719468, era 4, doe 135080, yoe 369, doy 306,
    // mp 10, d 1, m 1, and y goes from 1969 to 1970.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Removes the leap days that fall every 4, 100 and 400 years inside the era, so a plain
    // division by 365 gives the year of the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

// Built once and shared by every caller. Formatting through it keeps names and layouts in the C
// locale, whatever locale the process has set.
locale_t c_locale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// strftime_l returns 0 when the text would not fit in 256 bytes, so an oversized conversion yields
// "".
std::string strftime_c(const char* conv, const struct tm& tm)
{
    char buf[256];
    size_t n = strftime_l(buf, sizeof buf, conv, &tm, c_locale());
    return std::string(buf, n);
}

// Always keeps the last character: "07" becomes "7", "00" becomes "0", "2017" stays.
std::string strip_leading_zeros(std::string s)
{
    size_t i = 0;
    while (i + 1 < s.size() && s[i] == '0') ++i;
    return s.substr(i);
}

// Names are always English. A weekday or month index out of range gives an empty name, leaving for
// example ", April 28, 2017".
std::string long_date(const struct tm& tm)
{
    std::string out;
    out += (tm.tm_wday >= 0 && tm.tm_wday < 7) ? k_day_names[tm.tm_wday] : "";
    out += ", ";
    out += (tm.tm_mon >= 0 && tm.tm_mon < 12) ? k_month_names[tm.tm_mon] : "";
    out += " " + std::to_string(tm.tm_mday) + ", " + std::to_string(tm.tm_year + 1900);
    return out;
}

// Uses the reentrant localtime_r, so no static record is shared between threads. Returns false
// when the system cannot convert t.
bool local_tm(__time64_t t, struct tm& out)
{
    time_t tt = t;
    return ::localtime_r(&tt, &out) != nullptr;
}

// tm_wday already counts 0 = Sunday, as SYSTEMTIME does. Milliseconds come in separately because
// struct tm holds whole seconds only.
void fill_systemtime(const struct tm& tm, int ms, SYSTEMTIME& st)
{
    st.wYear = WORD(tm.tm_year + 1900);
    st.wMonth = WORD(tm.tm_mon + 1);
    st.wDayOfWeek = WORD(tm.tm_wday);
    st.wDay = WORD(tm.tm_mday);
    st.wHour = WORD(tm.tm_hour);
    st.wMinute = WORD(tm.tm_min);
    st.wSecond = WORD(tm.tm_sec);
    st.wMilliseconds = WORD(ms);
}

}  // namespace

// ---- C run-time calls ----

void _ftime64(struct __timeb64* tb)
{
    if (!tb) return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    local_tm(ts.tv_sec, tm);
    tb->time = ts.tv_sec;
    tb->millitm = (unsigned short)(ts.tv_nsec / 1000000);
    // Minutes west of UTC for standard time, as the run-time gives it.
    long std_offset = tm.tm_isdst > 0 ? tm.tm_gmtoff - 3600 : tm.tm_gmtoff;
    // tm_gmtoff is seconds east, so the sign flips to get minutes west. In UTC+1 with daylight
    // saving on: gmtoff 7200, std_offset 3600, timezone −60.
    tb->timezone = short(-std_offset / 60);
    tb->dstflag = short(tm.tm_isdst > 0 ? 1 : 0);
}

void _ftime(struct _timeb* tb)
{
    if (!tb) return;
    __timeb64 t;
    _ftime64(&t);
    tb->time = t.time;
    tb->millitm = t.millitm;
    tb->timezone = t.timezone;
    tb->dstflag = t.dstflag;
}

__time64_t _time64(__time64_t* out)
{
    __time64_t t = ::time(nullptr);
    if (out) *out = t;
    return t;
}

// A null tm gives −1, the same value mktime and timegm return on failure.
__time64_t _mktime64(struct tm* tm) { return tm ? ::mktime(tm) : -1; }
__time64_t _mkgmtime64(struct tm* tm) { return tm ? ::timegm(tm) : -1; }

struct tm* _localtime64(const __time64_t* t)
{
    // Thread-local, so a returned pointer stays valid until the same thread calls again. Negative
    // times are refused before the system sees them.
    static thread_local struct tm result;
    if (!t || *t < 0) return nullptr;
    return local_tm(*t, result) ? &result : nullptr;
}

struct tm* _gmtime64(const __time64_t* t)
{
    static thread_local struct tm result;
    if (!t || *t < 0) return nullptr;
    time_t tt = *t;
    return ::gmtime_r(&tt, &result);
}

int _localtime64_s(struct tm* out, const __time64_t* t)
{
    if (!out || !t) return EINVAL;
    if (*t < 0 || !local_tm(*t, *out)) {
        // On failure every byte is 0xff, so each int field reads −1.
        std::memset(out, 0xff, sizeof *out);
        return EINVAL;
    }
    return 0;
}

int _gmtime64_s(struct tm* out, const __time64_t* t)
{
    if (!out || !t) return EINVAL;
    time_t tt = *t;
    if (*t < 0 || !::gmtime_r(&tt, out)) {
        std::memset(out, 0xff, sizeof *out);
        return EINVAL;
    }
    return 0;
}

// ---- Formatting ----

CString zev_format_time(const char* format, const struct tm& tm)
{
    std::string out;
    if (!format) return CString();
    // Text outside conversions is copied as is. Each conversion is produced in the C locale.
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        bool alt = false;
        // The '#' flag is consumed before the conversion letter is read.
        if (p[1] == '#') {
            alt = true;
            ++p;
        }
        char c = p[1];
        // A '%' or "%#" at the very end of the format is dropped.
        if (!c) break;
        ++p;
        switch (c) {
        // Without '#', "%x" is the short form "04/28/17". With '#', it is the long English date.
        case 'x':
            out += alt ? long_date(tm) : strftime_c("%m/%d/%y", tm);
            break;
        case 'X':
            out += strftime_c("%H:%M:%S", tm);
            break;
        case 'c':
            out += alt ? long_date(tm) + " " + strftime_c("%H:%M:%S", tm) : strftime_c("%m/%d/%y %H:%M:%S", tm);
            break;
        // Text conversions ignore '#' and go straight to strftime.
        case 'a': case 'A': case 'b': case 'B': case 'p': case 'Z': case 'z':
            out += strftime_c((std::string("%") + c).c_str(), tm);
            break;
        // With '#', numeric conversions lose leading zeros: "%#d" on the 5th gives "5", "%#j" on
        // day 032 gives "32".
        case 'd': case 'H': case 'I': case 'j': case 'm': case 'M': case 'S':
        case 'U': case 'w': case 'W': case 'y': case 'Y': {
            std::string v = strftime_c((std::string("%") + c).c_str(), tm);
            out += alt ? strip_leading_zeros(v) : v;
            break;
        }
        case '%':
            out += '%';
            break;
        default:
            // Not a conversion the run-time knows: kept as written.
            out += '%';
            out += c;
            break;
        }
    }
    return CString(out);
}

// Days are unpadded and the other fields are two digits: 90061 seconds with "%D:%H:%M:%S" gives
// "1:01:01:01". Unlike zev_format_time, a trailing lone '%' is kept.
CString CTimeSpan::Format(const char* format) const
{
    std::string out;
    if (!format) return CString();
    char buf[32];
    for (const char* p = format; *p; ++p) {
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case 'D': std::snprintf(buf, sizeof buf, "%lld", (long long)GetDays()); out += buf; break;
        case 'H': std::snprintf(buf, sizeof buf, "%02ld", (long)GetHours()); out += buf; break;
        case 'M': std::snprintf(buf, sizeof buf, "%02ld", (long)GetMinutes()); out += buf; break;
        case 'S': std::snprintf(buf, sizeof buf, "%02ld", (long)GetSeconds()); out += buf; break;
        case '%': out += '%'; break;
        default: out += '%'; out += *p; break;
        }
    }
    return CString(out);
}

// ---- CTime ----

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
{
    // Only ranges are checked, not month lengths. April 31 passes and mktime normalizes it to May
    // 1.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        AfxThrowInvalidArgException();
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = dst;
    m_time = ::mktime(&tm);
    // mktime signals failure with −1, and the constructor turns that into an exception.
    if (m_time == -1) AfxThrowInvalidArgException();
}

CTime::CTime(const SYSTEMTIME& st, int dst)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, dst)
{
}

CTime::CTime(const FILETIME& ft, int)
{
    // The dst argument is unused. The instant is floored to whole seconds.
    m_time = zev_filetime_to_unix(ft);
}

CTime CTime::GetCurrentTime() { return CTime(::time(nullptr)); }

BOOL CTime::IsValidFILETIME(const FILETIME& ft)
{
    // Only file times at or after 1970-01-01 count as valid.
    return zev_filetime_to_u64(ft) >= k_1601_to_1970 ? TRUE : FALSE;
}

struct tm* CTime::GetLocalTm(struct tm* out) const
{
    if (!out) return nullptr;
    return local_tm(m_time, *out) ? out : nullptr;
}

struct tm* CTime::GetGmtTm(struct tm* out) const
{
    if (!out) return nullptr;
    time_t tt = m_time;
    return ::gmtime_r(&tt, out);
}

namespace {
// If conversion fails, the zeroed record makes the getters report year 1900, month 1 and day 0.
// Each getter converts the time again.
struct tm local_fields(__time64_t t)
{
    struct tm tm {};
    local_tm(t, tm);
    return tm;
}
}  // namespace

int CTime::GetYear() const { return local_fields(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return local_fields(m_time).tm_mon + 1; }
int CTime::GetDay() const { return local_fields(m_time).tm_mday; }
int CTime::GetHour() const { return local_fields(m_time).tm_hour; }
int CTime::GetMinute() const { return local_fields(m_time).tm_min; }
int CTime::GetSecond() const { return local_fields(m_time).tm_sec; }
// Shifted by one so that Sunday is 1.
int CTime::GetDayOfWeek() const { return local_fields(m_time).tm_wday + 1; }

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm tm;
    if (!local_tm(m_time, tm)) return false;
    // CTime holds whole seconds, so wMilliseconds is always 0.
    fill_systemtime(tm, 0, st);
    return true;
}

CString CTime::Format(const char* format) const
{
    struct tm tm;
    // Gives an empty string when the time has no local form.
    if (!local_tm(m_time, tm)) return CString();
    return zev_format_time(format, tm);
}

CString CTime::FormatGmt(const char* format) const
{
    struct tm tm;
    time_t tt = m_time;
    if (!::gmtime_r(&tt, &tm)) return CString();
    return zev_format_time(format, tm);
}

// ---- FILETIME and SYSTEMTIME ----

ULONGLONG zev_filetime_to_u64(const FILETIME& ft)
{
    // The high half fills the upper 32 bits.
    return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME zev_u64_to_filetime(ULONGLONG v)
{
    FILETIME ft;
    ft.dwLowDateTime = DWORD(v & 0xFFFFFFFFu);
    ft.dwHighDateTime = DWORD(v >> 32);
    return ft;
}

FILETIME zev_unix_to_filetime(__time64_t seconds, long nanoseconds)
{
    // Nanoseconds are truncated to 100 ns units. Times before 1601 clamp to FILETIME 0.
    long long ticks = (long long)seconds * (long long)k_ticks_per_second + nanoseconds / 100;
    long long v = ticks + (long long)k_1601_to_1970;
    return zev_u64_to_filetime(v < 0 ? 0 : ULONGLONG(v));
}

__time64_t zev_filetime_to_unix(const FILETIME& ft)
{
    long long v = (long long)zev_filetime_to_u64(ft);
    // Values with the top bit set, negative as signed, are read as the largest positive value.
    if (v < 0) v = 0x7FFFFFFFFFFFFFFFLL;
    long long rel = v - (long long)k_1601_to_1970;
    // Floor division, so times before 1970 round down to the whole second.
    long long q = rel / (long long)k_ticks_per_second;
    // Truncation alone would give 0 for half a second before 1970 (rel −5000000). The negative
    // remainder lowers q to −1.
    if (rel % (long long)k_ticks_per_second < 0) --q;
    return __time64_t(q);
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st)
{
    if (!ft || !st) return FALSE;
    ULONGLONG v = zev_filetime_to_u64(*ft);
    // Values with the top bit set are refused, keeping the signed day count in range.
    if (v >= 0x8000000000000000ULL) return FALSE;
    ULONGLONG secs = v / k_ticks_per_second;
    ULONGLONG rest = v % k_ticks_per_second;
    // Rebases whole days from 1601 to 1970, which civil_from_days counts from.
    long long days = (long long)(secs / 86400) - 134774;  // days from 1601-01-01 to 1970-01-01
    ULONGLONG sod = secs % 86400;
    long long y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    st->wYear = WORD(y);
    st->wMonth = WORD(m);
    st->wDay = WORD(d);
    // Adding 7 keeps days before 1970 non-negative, and adding 4 puts day 0 on Thursday. Days −1
    // gives (−1 + 7 + 4) % 7 = 3, Wednesday.
    st->wDayOfWeek = WORD(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    st->wHour = WORD(sod / 3600);
    st->wMinute = WORD((sod / 60) % 60);
    st->wSecond = WORD(sod % 60);
    // rest is in 100 ns units; 10000 of them make a millisecond.
    st->wMilliseconds = WORD(rest / 10000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft)
{
    if (!st || !ft) return FALSE;
    // February allows 29 here; the leap-year test just below rejects 29 February in other years.
    // wDayOfWeek is never checked.
    static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
        st->wDay > mdays[st->wMonth - 1] || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
        st->wMilliseconds > 999) {
        return FALSE;
    }
    bool leap = (st->wYear % 4 == 0 && st->wYear % 100 != 0) || st->wYear % 400 == 0;
    if (st->wMonth == 2 && st->wDay == 29 && !leap) return FALSE;
    // Rebases from 1970 to 1601: 1601-01-01 gives −134774 + 134774 = 0, which is FILETIME 0.
    long long days = days_from_civil(st->wYear, st->wMonth, st->wDay) + 134774;
    ULONGLONG secs = ULONGLONG(days) * 86400 + st->wHour * 3600ULL + st->wMinute * 60ULL + st->wSecond;
    *ft = zev_u64_to_filetime(secs * k_ticks_per_second + st->wMilliseconds * 10000ULL);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local)
{
    if (!utc || !local) return FALSE;
    struct tm tm;
    if (!local_tm(zev_filetime_to_unix(*utc), tm)) return FALSE;
    // tm_gmtoff is the offset in force at that instant, in seconds east. In UTC+2 it adds 7200 ×
    // 10^7 ticks.
    long long v = (long long)zev_filetime_to_u64(*utc) + (long long)tm.tm_gmtoff * (long long)k_ticks_per_second;
    *local = zev_u64_to_filetime(v < 0 ? 0 : ULONGLONG(v));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc)
{
    if (!local || !utc) return FALSE;
    // The offset in force at that local time: ask the system with the fields as local time.
    __time64_t as_utc = zev_filetime_to_unix(*local);
    struct tm g;
    time_t tt = as_utc;
    if (!::gmtime_r(&tt, &g)) return FALSE;
    // −1 lets mktime decide whether daylight saving applies at that local time.
    g.tm_isdst = -1;
    time_t real = ::mktime(&g);
    if (real == -1) return FALSE;
    long long offset = (long long)as_utc - (long long)real;
    long long v = (long long)zev_filetime_to_u64(*local) - offset * (long long)k_ticks_per_second;
    *utc = zev_u64_to_filetime(v < 0 ? 0 : ULONGLONG(v));
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    // A null pointer compares as FILETIME 0.
    ULONGLONG x = a ? zev_filetime_to_u64(*a) : 0, y = b ? zev_filetime_to_u64(*b) : 0;
    return x < y ? -1 : (x > y ? 1 : 0);
}

void GetSystemTimeAsFileTime(FILETIME* ft)
{
    if (!ft) return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    *ft = zev_unix_to_filetime(ts.tv_sec, ts.tv_nsec);
}

void GetLocalTime(SYSTEMTIME* st)
{
    if (!st) return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    local_tm(ts.tv_sec, tm);
    fill_systemtime(tm, int(ts.tv_nsec / 1000000), *st);
}

void GetSystemTime(SYSTEMTIME* st)
{
    if (!st) return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    ::gmtime_r(&ts.tv_sec, &tm);
    fill_systemtime(tm, int(ts.tv_nsec / 1000000), *st);
}

ULONGLONG GetTickCount64()
{
    struct timespec ts;
    // The monotonic clock does not jump when the wall clock is set.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ULONGLONG(ts.tv_sec) * 1000ULL + ULONGLONG(ts.tv_nsec / 1000000);
}

// Keeps the low 32 bits of the 64-bit count.
DWORD GetTickCount() { return DWORD(GetTickCount64()); }

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
