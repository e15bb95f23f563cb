// Time: CTime from local fields across daylight saving, the run-time's formats, FILETIME and
// SYSTEMTIME conversions, spans.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/exceptions.h"
#include "platform/wintime.h"

namespace {

// Runs the test body in a fixed time zone and restores the old one.
class Zone : public ::testing::Test {
protected:
    // Sets a zone with daylight saving, and calls tzset so the C runtime rereads TZ before any
    // conversion.
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        had = tz != nullptr;
        if (tz) old = tz;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override
    {
        // had separates an unset TZ, which is unset again, from one that held a value.
        if (had) setenv("TZ", old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    bool had = false;
    std::string old;
};

}  // namespace

TEST_F(Zone, LocalFieldsLeaveDaylightSavingToTheSystem)
{
    CTime summer(2017, 4, 28, 1, 1, 1);
    EXPECT_EQ(summer.GetTime(), 1493334061);  // 23:01:01 UTC the day before (CEST)
    CTime winter(2017, 1, 28, 1, 1, 1);
    EXPECT_EQ(winter.GetTime(), 1485561661);  // 00:01:01 UTC (CET)
    EXPECT_EQ(summer.GetYear(), 2017);
    EXPECT_EQ(summer.GetMonth(), 4);
    EXPECT_EQ(summer.GetDay(), 28);
    EXPECT_EQ(summer.GetHour(), 1);
    EXPECT_EQ(summer.GetDayOfWeek(), 6);  // Friday

    SYSTEMTIME st{};
    ASSERT_TRUE(summer.GetAsSystemTime(st));
    EXPECT_EQ(CTime(st).GetTime(), summer.GetTime());

    FILETIME ft = zev_unix_to_filetime(summer.GetTime());
    FILETIME local;
    ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &local));
    // In summer the local file time is 7200 s, two hours, ahead of UTC.
    EXPECT_EQ(zev_filetime_to_unix(local) - summer.GetTime(), 7200);
    FILETIME back;
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(CompareFileTime(&back, &ft), 0);
    EXPECT_EQ(CTime(ft), summer);

    // Month 0 or 13, a year before 1900 and hour 24 must each make the constructor throw.
    struct Bad { int y, mo, d, h, mi, s; } bad[] = {{2017, 0, 1, 0, 0, 0}, {2017, 13, 1, 0, 0, 0},
                                                   {1899, 12, 31, 0, 0, 0}, {2017, 1, 1, 24, 0, 0}};
    for (const auto& k : bad) {
        bool thrown = false;
        try {
            CTime(k.y, k.mo, k.d, k.h, k.mi, k.s);
        } catch (CInvalidArgException* e) {
            thrown = true;
            // The exception is thrown as a pointer, and Delete releases it.
            e->Delete();
        }
        EXPECT_TRUE(thrown) << k.y << "-" << k.mo << "-" << k.d << " " << k.h;
    }
}

TEST_F(Zone, FormatsAsTheRunTimeDoes)
{
    CTime t(2017, 4, 28, 1, 1, 1);
    struct Case { const char* fmt; const char* out; } cases[] = {
        {"%#x", "Friday, April 28, 2017"},
        {"%x", "04/28/17"},
        {"%X", "01:01:01"},
        {"%c", "04/28/17 01:01:01"},
        {"%#c", "Friday, April 28, 2017 01:01:01"},
        {"%Y:%m:%d %H:%M:%S", "2017:04:28 01:01:01"},
        {"%#d.%#m.%#y %#H", "28.4.17 1"},
        {"%a %b %%", "Fri Apr %"},
        {"%Q", "%Q"},
        {"", ""},
    };
    // %# drops leading zeros or gives the long form, an unknown conversion such as %Q is copied
    // unchanged, and an empty format gives an empty string.
    for (const auto& k : cases) EXPECT_EQ(t.Format(k.fmt), k.out) << k.fmt;
    // FormatGmt shows UTC, so the 01:01 local summer time becomes 23:01.
    EXPECT_EQ(t.FormatGmt("%H:%M"), "23:01");
    EXPECT_EQ(CTime(2017, 1, 2, 3, 4, 5).Format("%#x"), "Monday, January 2, 2017");
}

TEST(FileTime, ConvertsCalendarFieldsBothWays)
{
    // Fields run year, month, day of week, day, hour, minute, second, millisecond; ticks count 100
    // ns steps.
    struct Case { SYSTEMTIME st; ULONGLONG ticks; } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
        {{2000, 2, 2, 29, 23, 59, 59, 999}, 125963423999990000ULL},
    };
    for (const auto& k : cases) {
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&k.st, &ft));
        EXPECT_EQ(zev_filetime_to_u64(ft), k.ticks);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, k.st.wYear);
        EXPECT_EQ(back.wMonth, k.st.wMonth);
        EXPECT_EQ(back.wDay, k.st.wDay);
        EXPECT_EQ(back.wDayOfWeek, k.st.wDayOfWeek);
        EXPECT_EQ(back.wHour, k.st.wHour);
        EXPECT_EQ(back.wMilliseconds, k.st.wMilliseconds);
    }
    // Refused: day 29 in a February outside a leap year, month 13, a year before 1601, and hour
    // 24.
    SYSTEMTIME bad[] = {{2017, 2, 0, 29, 0, 0, 0, 0}, {2017, 13, 0, 1, 0, 0, 0, 0}, {1600, 1, 0, 1, 0, 0, 0, 0},
                        {2017, 1, 0, 1, 24, 0, 0, 0}};
    FILETIME ft;
    for (const auto& st : bad) EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth;
    FILETIME huge = zev_u64_to_filetime(0x8000000000000000ULL);
    SYSTEMTIME out;
    // A file time with its top bit set does not convert.
    EXPECT_FALSE(FileTimeToSystemTime(&huge, &out));
    // The second argument does not change the whole seconds read back.
    EXPECT_EQ(zev_filetime_to_unix(zev_unix_to_filetime(1234567890, 5000)), 1234567890);
}

TEST(Clock, TicksMillisecondsAndSpans)
{
    __timeb64 tb;
    _ftime64(&tb);
    EXPECT_LT(tb.millitm, 1000);
    EXPECT_LE(std::abs(double(tb.time - std::time(nullptr))), 2.0);
    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2024);

    ULONGLONG a = GetTickCount64();
    Sleep(20);
    EXPECT_GE(GetTickCount64() - a, 20u);

    CTimeSpan s(1, 2, 3, 4);
    EXPECT_EQ(s.Format("%D %H:%M:%S"), "1 02:03:04");
    // One day, two hours and three minutes give 1440 + 120 + 3 = 1563 minutes.
    EXPECT_EQ(s.GetTotalMinutes(), 24 * 60 + 2 * 60 + 3);
    EXPECT_EQ(s.GetHours(), 2);
    CTime t(1000);
    // Adding a span and subtracting the start gives the same span back.
    EXPECT_EQ((t + s - t).GetTotalSeconds(), s.GetTotalSeconds());
}
