// Strings and numbers: the name escape, numbers and currency in both user locales, feet and
// inches, colour texts and product macros.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "test_support.h"

namespace {

// The currency sign is cleared around each test. use() sets or removes ZEV_LOCALE: removed gives
// the English format, "de-DE" the German one.
class Strings : public ::testing::Test {
protected:
    void SetUp() override { set_global_String("squarn_currency_sign", "", 0); }
    void TearDown() override { set_global_String("squarn_currency_sign", "", 0); }
    zev_environment_guard env;  // no locale from outside
    static void use(const char* locale)
    {
        if (locale) setenv("ZEV_LOCALE", locale, 1);
        else unsetenv("ZEV_LOCALE");
    }
};

// Each byte other than a letter, digit, '-' or '_' becomes '%' plus two lower-case hex digits,
// with a blank instead of a leading zero: a tab becomes "% 9".
TEST_F(Strings, EscapeTable)
{
    struct {
        const char* plain;
        const char* escaped;
    } rows[] = {
        {"a b", "a%20b"},
        {"a\tb", "a% 9b"},
        {"abc-_XYZ09", "abc-_XYZ09"},
        {"", ""},
        // A "%" whose rest does not lie between "0" and "9" is escaped like any other byte.
        {"x%9A", "x%259A"},
        {"100%", "100%25"},
        {"%zz", "%25zz"},
        {"C:\\a\"b'", "C%3a%5ca%22b%27"},
        {"\xC3\xA9", "%c3%a9"},
    };
    for (auto& r : rows) {
        EXPECT_EQ(r.escaped, escape_bad_chars(r.plain).str()) << r.plain;
        EXPECT_EQ(r.plain, unescape_bad_chars(r.escaped).str()) << r.escaped;
    }
}

TEST_F(Strings, TextsThatLookEscapedComeBackUnchanged)
{
    // The rest after the first "%" compares between "0" and "9" as a whole text.
    for (const char* text : {"50%25 off", "a%20b", "%0", "x%9", "%8zz", "%2x%zz"})
        EXPECT_EQ(text, escape_bad_chars(text).str()) << text;
    // So escaping what was escaped once changes nothing.
    for (const char* plain : {"a b", "C:\\temp\\x.skp", "50% off"}) {
        // A '%' is kept when the text after it compares between "0" and "9". "x%9" stays because
        // "9" is not above "9", while "x%9A" is escaped because "9A" sorts above "9". Escaped
        // output passes that test at every '%', so a second escape changes nothing.
        CString once = escape_bad_chars(plain);
        EXPECT_EQ(once.str(), escape_bad_chars(once).str()) << plain;
        EXPECT_EQ(plain, unescape_bad_chars(escape_bad_chars(once)).str()) << plain;
    }
}

TEST_F(Strings, EscapeRoundTripOfEveryByte)
{
    std::string all;
    for (int c = 0; c < 256; ++c) all += char(c);
    CString escaped = escape_bad_chars(CString(all));
    // Only letters, digits, '-', '_', '%' and blanks are left.
    const std::string kept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_% ";
    EXPECT_EQ(escaped.str().find_first_not_of(kept), std::string::npos) << escaped.str();
    EXPECT_EQ(all, unescape_bad_chars(escaped).str());
    // Each byte is placed between letters to show its escape never eats a neighbour.
    for (int c = 0; c < 256; ++c) {
        std::string one = std::string("a") + char(c) + "z";
        EXPECT_EQ(one, unescape_bad_chars(escape_bad_chars(CString(one))).str()) << c;
    }
}

TEST_F(Strings, UnescapeLeavesMalformedPercentsAlone)
{
    struct {
        const char* in;
        const char* out;
    } rows[] = {{"100%", "100%"}, {"%zz", "%zz"}, {"a%4", "a%4"}, {"% a", "\n"}, {"%41%42", "AB"}, {"%%41", "%A"}};
    for (auto& r : rows) EXPECT_EQ(r.out, unescape_bad_chars(r.in).str()) << r.in;
}

// Decimals -1 keeps the digits as given, 2 rounds, and a non-number is returned unchanged; the
// German format swaps the separators.
TEST_F(Strings, NumbersForTheLocale)
{
    struct {
        const char* number;
        int decimals;
        const char* en;
        const char* de;
    } rows[] = {
        {"1234567.5", 2, "1,234,567.50", "1.234.567,50"},
        {"1234.5", -1, "1,234.5", "1.234,5"},
        {"1234.500000", -1, "1,234.500000", "1.234,500000"},
        {"-1234", -1, "-1,234", "-1.234"},
        {"0.125", 2, "0.13", "0,13"},
        {"abc", 2, "abc", "abc"},
    };
    for (auto& r : rows) {
        CString out;
        use(nullptr);
        EXPECT_EQ(r.en, format_number_for_locale(&out, r.number, r.decimals)->str()) << r.number;
        use("de-DE");
        EXPECT_EQ(r.de, format_number_for_locale(&out, r.number, r.decimals)->str()) << r.number;
    }
}

// Only the integer part of each number gets separators, feet included. The German format also
// turns the decimal point into a comma, and a blank follows the foot mark.
TEST_F(Strings, ThousandsSeparatorsAndReadingBack)
{
    struct {
        const char* text;
        const char* en;
        const char* de;
    } rows[] = {
        {"1234567.5", "1,234,567.5", "1.234.567,5"},
        {"-1234m", "-1,234m", "-1.234m"},
        {"12'5\"", "12' 5\"", "12' 5\""},
        {"1234'5.25\"", "1,234' 5.25\"", "1.234' 5,25\""},
        {"123", "123", "123"},
        {"1234", "1,234", "1.234"},
        {"", "", ""},
    };
    for (auto& r : rows) {
        use(nullptr);
        CString t = r.text;
        add_thousands_separators(t);
        EXPECT_EQ(r.en, t.str()) << r.text;
        use("de-DE");
        t = r.text;
        add_thousands_separators(t);
        EXPECT_EQ(r.de, t.str()) << r.text;
    }
    // Text that was formatted and separated reads back to the same double in either locale.
    for (const char* locale : {static_cast<const char*>(nullptr), "de-DE"}) {
        use(locale);
        for (double v : {1234567.5, -98765.25, 0.5, 12.0}) {
            CString t;
            t.Format("%.2f", v);
            add_thousands_separators(t);
            CString typed = t;
            EXPECT_DOUBLE_EQ(v, locale_atof(typed)) << t.str();
        }
    }
    use("de-DE");
    // locale_atof rewrites its argument in place to a plain number, and in German "12.345" is
    // twelve thousand.
    CString de = " 1.234,5 ";
    EXPECT_DOUBLE_EQ(1234.5, locale_atof(de));
    EXPECT_EQ("1234.5", de.str());
    CString i = "12.345";
    EXPECT_EQ(12345, locale_atoi(i));
    use(nullptr);
    CString en = "1,234.5";
    EXPECT_DOUBLE_EQ(1234.5, locale_atof(en));
}

// An empty sign uses the locale's own: English puts "$" in front and wraps negatives in
// parentheses, while German puts the sign after a blank and uses a minus. Blanks around a set sign
// are trimmed, and "@" becomes a blank at its place.
TEST_F(Strings, CurrencyForTheLocaleAndTheSetting)
{
    struct {
        const char* sign;
        double amount;
        const char* en;
        const char* de;
    } rows[] = {
        {"", 1234.5, "$1,234.50", "1.234,50 \xE2\x82\xAC"},
        {"", -1234.5, "($1,234.50)", "-1.234,50 \xE2\x82\xAC"},
        {"", 0.004, "$0.00", "0,00 \xE2\x82\xAC"},
        {"EUR@", 1234.5, "EUR 1,234.50", "1.234,50 EUR "},
        {"  CHF  ", 2.5, "CHF2.50", "2,50 CHF"},
    };
    for (auto& r : rows) {
        set_global_String("squarn_currency_sign", r.sign, 0);
        use(nullptr);
        EXPECT_EQ(r.en, format_currency(r.amount).str()) << r.sign << r.amount;
        use("de-DE");
        EXPECT_EQ(r.de, format_currency(r.amount).str()) << r.sign << r.amount;
    }
}

// Under a foot the result shows inches with '"', two decimals when fractional. Feet get "'",
// followed by any remaining inches without a mark. 71.999 is 5 feet 11.999 inches, which rounds to
// 12.00 inches and so shows as "6'".
TEST_F(Strings, FeetAndInchesInBothLocales)
{
    struct {
        double inches;
        const char* text;
    } rows[] = {
        {66, "5'6"},     {66.25, "5'6.25"}, {60, "5'"},      {6, "6\""},       {0.00005, "0"},
        {-66, "-5'6"},   {12, "1'"},        {0.5, "0.50\""}, {-0.5, "-0.50\""}, {144.5, "12'0.50"},
        // Inches that show as 12 at two places are a foot more.
        {71.999, "6'"},  {11.999, "1'"},    {23.995, "2'"},  {71.99999, "6'"},
    };
    for (const char* locale : {static_cast<const char*>(nullptr), "de-DE"}) {
        use(locale);
        for (auto& r : rows) EXPECT_EQ(r.text, format_feet_inches(r.inches).str()) << r.inches;
    }
}

// A macro is an upper-case word between two percent signs.
TEST_F(Strings, MacrosColoursAndDebugTexts)
{
    EXPECT_TRUE(has_text_macro("Version %VER%"));
    EXPECT_TRUE(has_text_macro("  %APP%  "));
    EXPECT_FALSE(has_text_macro("100%"));
    EXPECT_FALSE(has_text_macro("%ver%"));

    EXPECT_EQ("(255, 128, 0)", format_color(0x0080FF).str());
    COLORREF c = 1;
    parse_color_text(&c, "#0080ff");
    EXPECT_EQ(0x0080FFu, c);
    // parse_color_text leaves a missing part at 0 and masks each part to a byte.
    parse_color_text(&c, "255,128");
    EXPECT_EQ(0x80FFu, c);
    parse_color_text(&c, "300,0,0");
    EXPECT_EQ(300u & 0xFF, c);
    EXPECT_EQ(0x0080FFu, get_color_from_string("(255, 128, 0)"));
    // get_color_from_string fills a missing blue with 255, giving 0xFF0A0A; 16777216 is past 24
    // bits and reads as 0.
    EXPECT_EQ(0xFF0A0Au, get_color_from_string("(10,10)"));
    EXPECT_EQ(0x123456u, get_color_from_string("#123456"));
    EXPECT_EQ(0u, get_color_from_string("16777216"));
    EXPECT_EQ(255u, get_color_from_string("255"));

    // Tiny parts print as 0, and floats show about four digits, so 3.14159 prints as 3.142.
    double v[3] = {1.5, 1e-8, -2};
    EXPECT_EQ("(1.5, 0, -2)", double3_to_text(v).str());
    float f[3] = {0.00001f, 3.14159f, 2};
    EXPECT_EQ("(0, 3.142, 2)", float3_to_text(f).str());
    RECT r{1, 2, 11, 22};
    // The size is right minus left by bottom minus top: 11 - 1 = 10 and 22 - 2 = 20.
    EXPECT_EQ("RC: box: 1,2 11,22 size: 10 x 20", rect_to_text(r, "box").str());
    CString t = "a-b-c";
    // replace_text returns the number of replacements made.
    EXPECT_EQ(2, replace_text(t, "-", "+"));
    EXPECT_EQ("a+b+c", t.str());
}

// An empty suffix always matches, and a non-ASCII byte before an ASCII suffix does not stop the
// case-blind match.
TEST(Suffix, CaseBlindTable)
{
    struct {
        const char* text;
        const char* suffix;
        bool expected;
    } cases[] = {
        {"wood.SKM", ".skm", true},   {"Wood.kwoMaterial", ".kwomaterial", true},
        {"a.png", ".PNG", true},      {"", "", true},
        {"x.jpg", "", true},          {"skm", ".skm", false},
        {"", ".skm", false},          {"wood.skm.bak", ".skm", false},
        {"\xC9.SKM", ".skm", true},   {"a.pn", ".png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, ends_with_nocase(c.text, c.suffix)) << c.text << " " << c.suffix;
}

}  // namespace
