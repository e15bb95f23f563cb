// Locale: the two user locales, the number and currency patterns, rounding, grouping, and
// refused inputs and buffers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/locale.h"
#include "platform/winerror.h"
#include "test_support.h"

namespace {

// No locale from outside: each test sets the one it means, and the environment is put back.
class Locale : public ::testing::Test {
protected:
    zev_environment_guard env;
    // Formats value in the user-default locale into a 128-byte buffer and turns a zero return into
    // the text "<failed>", so a refusal compares in EXPECT_EQ like any other result; a null f
    // means the locale's own pattern.
    static std::string number(const char* value, const NUMBERFMTA* f = nullptr)
    {
        char out[128];
        return GetNumberFormatA(LOCALE_USER_DEFAULT, 0, value, f, out, sizeof out) ? out : "<failed>";
    }
    // Same as number(), but through the currency pattern, so a refused call also reads as
    // "<failed>".
    static std::string currency(const char* value, const CURRENCYFMTA* f = nullptr)
    {
        char out[128];
        return GetCurrencyFormatA(LOCALE_USER_DEFAULT, 0, value, f, out, sizeof out) ? out : "<failed>";
    }
};

TEST_F(Locale, UserLocaleIsChosenByTheEnvironment)
{
    struct {
        const char* env;
        const char* name;
    } rows[] = {{nullptr, "en-US"}, {"de-DE", "de-DE"}, {"de_DE.UTF-8", "de-DE"}, {"German (Germany)", "de-DE"},
                {"fr-FR", "en-US"}, {"", "en-US"}};
    // Each row either sets or unsets ZEV_LOCALE and reads the name back: a tag, a name with an
    // encoding suffix and a display name all give de-DE, while fr-FR and an empty value fall back
    // to en-US.
    for (auto& r : rows) {
        if (r.env) setenv("ZEV_LOCALE", r.env, 1);
        else unsetenv("ZEV_LOCALE");
        // The streamed text names the row in a failure message, with "(unset)" standing for the
        // null row.
        EXPECT_STREQ(r.name, zev_user_locale_name()) << (r.env ? r.env : "(unset)");
    }
}

TEST_F(Locale, LocaleInfoTextsAndBufferSizes)
{
    char buf[8];
    // Returned counts include the terminating NUL: "$" is one byte, plus one, gives 2.
    EXPECT_EQ(2, GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SCURRENCY, buf, sizeof buf));
    EXPECT_STREQ("$", buf);
    // A null buffer with size 0 asks only for the needed size, so 4 means three bytes of grouping
    // text plus the NUL.
    EXPECT_EQ(4, GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, nullptr, 0));
    setenv("ZEV_LOCALE", "de-DE", 1);
    EXPECT_EQ(2, GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf));
    EXPECT_STREQ(",", buf);
    // The euro sign is three bytes: it fits 4 but not 3.
    EXPECT_EQ(4, GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SCURRENCY, buf, 4));
    EXPECT_STREQ("\xE2\x82\xAC", buf);
    // Cleared first so the check below sees the error set by this call and not one left over.
    SetLastError(0);
    EXPECT_EQ(0, GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SCURRENCY, buf, 3));
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    // An info type value outside those used above gives 0.
    EXPECT_EQ(0, GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, buf, sizeof buf));
}

TEST_F(Locale, NumbersInBothLocales)
{
    struct {
        const char* value;
        const char* en;
        const char* de;
    } rows[] = {
        {"1234567.891", "1,234,567.89", "1.234.567,89"}, {"-1234.5", "-1,234.50", "-1.234,50"},
        {"0.5", "0.50", "0,50"},                         {"0.995", "1.00", "1,00"},
        {"999.995", "1,000.00", "1.000,00"},             {"-0.001", "0.00", "0,00"},
        {"123", "123.00", "123,00"},                     {".5", "0.50", "0,50"},
        {"0001234", "1,234.00", "1.234,00"},
    };
    // Every row is checked in both locales; the rows cover two decimals with rounding up at a half
    // that carries into the whole part (999.995 gives 1,000.00), a negative that rounds to zero
    // losing its sign, an added leading zero for .5 and dropped leading zeros for 0001234.
    for (auto& r : rows) {
        // Unset inside the loop because the previous row left de-DE set.
        unsetenv("ZEV_LOCALE");
        EXPECT_EQ(r.en, number(r.value)) << r.value;
        setenv("ZEV_LOCALE", "de-DE", 1);
        EXPECT_EQ(r.de, number(r.value)) << r.value;
    }
}

TEST_F(Locale, GivenFormatsGroupingLeadingZeroAndNegativeOrders)
{
    char dot[] = ".", comma[] = ",";
    // Fields in order: digits, leading zero, grouping, decimal and thousand separators, negative
    // order. No digits rounds 1234567.5 up to 1234568, and grouping 32 splits off 3 then repeating
    // groups of 2: 12,34,568.
    NUMBERFMTA f{0, 1, 32, dot, comma, 1};
    EXPECT_EQ("12,34,568", number("1234567.5", &f));
    // 30 splits off one group of three with no repeat, leaving 1234 whole.
    f.Grouping = 30;
    EXPECT_EQ("1234,567", number("1234567", &f));
    f.Grouping = 0;
    EXPECT_EQ("1234567", number("1234567", &f));
    // LeadingZero 0 drops the zero before the point.
    f = NUMBERFMTA{2, 0, 3, dot, comma, 1};
    EXPECT_EQ(".50", number("0.5", &f));
    NUMBERFMTA whole{0, 0, 3, dot, comma, 1};
    EXPECT_EQ("0", number("0", &whole));
    // With no decimals -0.4 rounds to 0 and the minus goes with it.
    EXPECT_EQ("0", number("-0.4", &whole));
    // Indexed by NegativeOrder 0 to 4; order 5 is refused in the last test.
    const char* negatives[] = {"(1.5)", "-1.5", "- 1.5", "1.5-", "1.5 -"};
    for (UINT order = 0; order < 5; ++order) {
        NUMBERFMTA g{1, 1, 3, dot, comma, order};
        EXPECT_EQ(negatives[order], number("-1.5", &g)) << order;
    }
}

TEST_F(Locale, CurrencyInBothLocalesAndEveryPattern)
{
    EXPECT_EQ("$1,234.50", currency("1234.5"));
    // The en-US default puts a negative amount in parentheses, while de-DE below uses a minus and
    // puts the euro sign after a blank.
    EXPECT_EQ("($1,234.50)", currency("-1234.5"));
    setenv("ZEV_LOCALE", "de-DE", 1);
    EXPECT_EQ("1.234,50 \xE2\x82\xAC", currency("1234.5"));
    EXPECT_EQ("-1.234,50 \xE2\x82\xAC", currency("-1234.5"));

    char dot[] = ".", comma[] = ",", sym[] = "$";
    // Indexed by NegativeOrder 0 to 15, each with one decimal and the dollar symbol, PositiveOrder
    // left at 0.
    const char* negatives[] = {"($1.1)", "-$1.1", "$-1.1", "$1.1-", "(1.1$)", "-1.1$", "1.1-$", "1.1$-",
                               "-1.1 $", "-$ 1.1", "1.1 $-", "$ 1.1-", "$ -1.1", "1.1- $", "($ 1.1)", "(1.1 $)"};
    for (UINT order = 0; order < 16; ++order) {
        CURRENCYFMTA f{1, 1, 3, dot, comma, order, 0, sym};
        EXPECT_EQ(negatives[order], currency("-1.1", &f)) << order;
    }
    // PositiveOrder 0 to 3: symbol before or after, with or without a blank.
    const char* positives[] = {"$1.1", "1.1$", "$ 1.1", "1.1 $"};
    for (UINT order = 0; order < 4; ++order) {
        CURRENCYFMTA f{1, 1, 3, dot, comma, 0, order, sym};
        EXPECT_EQ(positives[order], currency("1.1", &f)) << order;
    }
}

TEST_F(Locale, TextsOfAnotherFormAndSmallBuffersAreRefused)
{
    // Each of these texts is refused with ERROR_INVALID_PARAMETER: empty or sign-only text,
    // exponents, letters, doubled signs or points, a leading blank, a thousands separator and a
    // plus sign.
    for (const char* bad : {"", "-", "1e5", "12a", "--1", "1.2.3", " 1", "1,000", "+1"}) {
        SetLastError(0);
        EXPECT_EQ("<failed>", number(bad)) << bad;
        EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError()) << bad;
        EXPECT_EQ("<failed>", currency(bad)) << bad;
    }
    // Null value text gives 0.
    EXPECT_EQ(0, GetNumberFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, nullptr, 0));
    // A null buffer with size 0 returns the needed size: eight characters plus the NUL.
    EXPECT_EQ(9, GetNumberFormatA(LOCALE_USER_DEFAULT, 0, "1234.5", nullptr, nullptr, 0));  // "1,234.50"
    char small[8];
    SetLastError(0);
    // Eight bytes hold "1,234.50" but not its NUL, so the call fails.
    EXPECT_EQ(0, GetNumberFormatA(LOCALE_USER_DEFAULT, 0, "1234.5", nullptr, small, sizeof small));
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    char dot[] = ".", comma[] = ",";
    // NegativeOrder 5 is past the orders 0 to 4, so formatting a negative value fails.
    NUMBERFMTA f{2, 1, 3, dot, comma, 5};
    EXPECT_EQ("<failed>", number("-1", &f));
}

}  // namespace
