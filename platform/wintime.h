// Time: CTime and CTimeSpan, SYSTEMTIME and FILETIME conversions, tick counts and the C run-time's
// 64-bit time calls.
#pragma once

#include <ctime>

#include "platform/cstring.h"
#include "platform/wintypes.h"

// The C run-time's 64-bit time type (time_t is 64 bits here).
typedef time_t zev_time64;
#ifndef __time64_t
typedef time_t __time64_t;
#endif

struct __timeb64 {
    __time64_t time;
    unsigned short millitm;
    short timezone;  // minutes west of UTC
    short dstflag;   // nonzero while daylight saving time is in effect
};
struct _timeb {
    time_t time;
    unsigned short millitm;
    short timezone;
    short dstflag;
};
void _ftime64(struct __timeb64* tb);
void _ftime(struct _timeb* tb);

__time64_t _time64(__time64_t* out);
__time64_t _mktime64(struct tm* tm);
__time64_t _mkgmtime64(struct tm* tm);
// Each returns a pointer to a per-thread record, or null for a time the system cannot show.
struct tm* _localtime64(const __time64_t* t);
struct tm* _gmtime64(const __time64_t* t);
int _localtime64_s(struct tm* out, const __time64_t* t);
int _gmtime64_s(struct tm* out, const __time64_t* t);

class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(__time64_t seconds) : m_span(seconds) {}
    CTimeSpan(LONG days, int hours, int minutes, int seconds)
        : m_span(((LONGLONG(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}

    LONGLONG GetDays() const { return m_span / (24 * 3600); }
    LONGLONG GetTotalHours() const { return m_span / 3600; }
    LONG GetHours() const { return LONG(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return m_span / 60; }
    LONG GetMinutes() const { return LONG(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return m_span; }
    LONG GetSeconds() const { return LONG(m_span - GetTotalMinutes() * 60); }
    __time64_t GetTimeSpan() const { return m_span; }

    // "%D" days, "%H" hours, "%M" minutes, "%S" seconds (two digits each but days), "%%".
    CString Format(const char* format) const;

    CTimeSpan operator+(CTimeSpan o) const { return CTimeSpan(m_span + o.m_span); }
    CTimeSpan operator-(CTimeSpan o) const { return CTimeSpan(m_span - o.m_span); }
    CTimeSpan& operator+=(CTimeSpan o) { m_span += o.m_span; return *this; }
    CTimeSpan& operator-=(CTimeSpan o) { m_span -= o.m_span; return *this; }
    bool operator==(CTimeSpan o) const { return m_span == o.m_span; }
    bool operator!=(CTimeSpan o) const { return m_span != o.m_span; }
    bool operator<(CTimeSpan o) const { return m_span < o.m_span; }
    bool operator>(CTimeSpan o) const { return m_span > o.m_span; }
    bool operator<=(CTimeSpan o) const { return m_span <= o.m_span; }
    bool operator>=(CTimeSpan o) const { return m_span >= o.m_span; }

private:
    LONGLONG m_span = 0;
};

// A point in time, in seconds since 1970 UTC, shown in local time.
class CTime {
public:
    CTime() = default;
    CTime(__time64_t t) : m_time(t) {}
    // Local fields; dst -1 lets the system decide whether daylight saving time applies.
    // Fields out of range (year before 1900, month 0, ...) throw CInvalidArgException*.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
    CTime(const SYSTEMTIME& local, int dst = -1);
    // A file time is an instant (UTC); it is kept as that instant.
    CTime(const FILETIME& ft, int dst = -1);

    static CTime GetCurrentTime();
    static BOOL IsValidFILETIME(const FILETIME& ft);

    __time64_t GetTime() const { return m_time; }
    struct tm* GetLocalTm(struct tm* out) const;
    struct tm* GetGmtTm(struct tm* out) const;
    int GetYear() const;
    int GetMonth() const;      // 1..12
    int GetDay() const;        // 1..31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday .. 7 = Saturday
    bool GetAsSystemTime(SYSTEMTIME& st) const;  // local fields

    // strftime conversions in local time, with the run-time's forms: "%x" is "04/28/17",
    // "%#x" the long date "Friday, April 28, 2017", "%c" "04/28/17 01:01:01", "%#c" the long
    // date and the time; "#" before a numeric conversion drops its leading zeros.
    CString Format(const char* format) const;
    CString FormatGmt(const char* format) const;

    CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
    CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
    CTimeSpan operator-(CTime o) const { return CTimeSpan(m_time - o.m_time); }
    CTime& operator+=(CTimeSpan s) { m_time += s.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan s) { m_time -= s.GetTimeSpan(); return *this; }
    bool operator==(CTime o) const { return m_time == o.m_time; }
    bool operator!=(CTime o) const { return m_time != o.m_time; }
    bool operator<(CTime o) const { return m_time < o.m_time; }
    bool operator>(CTime o) const { return m_time > o.m_time; }
    bool operator<=(CTime o) const { return m_time <= o.m_time; }
    bool operator>=(CTime o) const { return m_time >= o.m_time; }

private:
    __time64_t m_time = 0;
};

// strftime over a broken-down time with the run-time's forms (see CTime::Format).
CString zev_format_time(const char* format, const struct tm& tm);

// FILETIME: 100-nanosecond intervals since 1 January 1601 (UTC).
ULONGLONG zev_filetime_to_u64(const FILETIME& ft);
FILETIME zev_u64_to_filetime(ULONGLONG v);
FILETIME zev_unix_to_filetime(__time64_t seconds, long nanoseconds = 0);
__time64_t zev_filetime_to_unix(const FILETIME& ft);

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
void GetSystemTimeAsFileTime(FILETIME* ft);
void GetLocalTime(SYSTEMTIME* st);
void GetSystemTime(SYSTEMTIME* st);

// Milliseconds since the system started (wraps after 49.7 days).
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);
