// Length units: conversions, the text of a length in each model unit (feet and inches with the
// roll-over into the next foot), and the reading of every typed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "zev/dialogs/zev_length_units.h"

namespace {

// Saves the current unit code before the constructor body sets the new one, because the default
// member initializer runs first, and puts it back in the destructor so each test or row leaves the
// shared units as it found them.
struct units_guard {
    int saved = get_current_units().unit_code;
    explicit units_guard(int code) { get_current_units().unit_code = code; }
    ~units_guard() { get_current_units().unit_code = saved; }
};

}  // namespace

TEST(LengthUnits, TheFactorIsTheDoubleProduct)
{
    // The constant is the double product of 12 and 25.4, which the next line shows lies just below
    // the literal 304.8.
    EXPECT_EQ(LENGTH_MM_PER_FOOT, 12 * 25.4);
    EXPECT_LT(LENGTH_MM_PER_FOOT, 304.8);
    units_guard g(LENGTH_UNIT_INCHES);
    const cl_length_units& u = get_current_units();
    EXPECT_DOUBLE_EQ(u.convert(LENGTH_UNIT_INCHES, LENGTH_UNIT_MILLIMETRES, 1), 25.4);
    // One metre is 1000 mm over the millimetres per foot, which gives feet, times 12 for inches.
    EXPECT_DOUBLE_EQ(u.convert(LENGTH_UNIT_METRES, LENGTH_UNIT_INCHES, 1), 1000 / LENGTH_MM_PER_FOOT * 12);
    EXPECT_DOUBLE_EQ(u.convert(LENGTH_UNIT_CENTIMETRES, LENGTH_UNIT_FEET, 30.48), 30.48 * 10 / LENGTH_MM_PER_FOOT);
    // The model's unit and the inch code resolve; an unknown code counts as feet.
    EXPECT_EQ(u.convert(LENGTH_UNIT_MODEL, LENGTH_UNIT_INCHES_OR_MM, 7.5), 7.5);
    // Code 42 is no known unit, so it is read as feet: 2 feet is 24 inches.
    EXPECT_DOUBLE_EQ(u.convert(42, LENGTH_UNIT_INCHES, 2), 24);
    EXPECT_EQ(u.convert(LENGTH_UNIT_FEET, LENGTH_UNIT_FEET, 3), 3);
}

TEST(LengthUnits, LengthsAreWrittenInTheModelUnit)
{
    // Each row gives the model unit, a length in inches and the text expected; 30 inches is 2 feet
    // 6, whole feet drop the inches part, 35.999999 rounds up to "3'" rather than showing 12
    // inches, and negative zero has no sign.
    struct row {
        int unit;
        double inches;
        const char* text;
    } rows[] = {
        {LENGTH_UNIT_INCHES, 30, "2' 6\""},       {LENGTH_UNIT_INCHES, 24, "2'"},
        {LENGTH_UNIT_INCHES, 5.5, "5.5\""},       {LENGTH_UNIT_INCHES, -30, "-2' 6\""},
        {LENGTH_UNIT_INCHES, 35.999999, "3'"},    {LENGTH_UNIT_INCHES, 10.125, "10.125\""},
        {LENGTH_UNIT_INCHES, 22.125, "1' 10.1\""}, {LENGTH_UNIT_INCHES, -0.0, "0\""},
        {LENGTH_UNIT_INCHES, 1.2e11, "10000000000'"},
        {LENGTH_UNIT_MILLIMETRES, 1, "25.4mm"},   {LENGTH_UNIT_METRES, 1, "0.0254m"},
        {LENGTH_UNIT_CENTIMETRES, 1, "2.54cm"},   {LENGTH_UNIT_FEET, 6, "0.5'"},
        {LENGTH_UNIT_MILLIMETRES, -1, "-25.4mm"},
    };
    for (const row& r : rows) {
        units_guard g(r.unit);
        // format_length takes inches and writes them in the current model unit set by the guard.
        EXPECT_EQ(get_current_units().format_length(r.inches), r.text) << r.unit << " " << r.inches;
    }
}

TEST(LengthUnits, TypedLengthsAreRead)
{
    // The same metre-to-inches derivation as in the conversion test, used for the "1m" and "1.68m"
    // rows.
    const double metre = 1000 / LENGTH_MM_PER_FOOT * 12;
    // default_unit covers a number with no suffix: the rows show that with 100 a bare "100" is
    // read in the model unit, for example 1200 inches when the model is in feet.
    struct row {
        int model;
        const char* text;
        int default_unit;
        double inches;
    } rows[] = {
        {LENGTH_UNIT_INCHES, "5'6\"", 101, 66},     {LENGTH_UNIT_INCHES, "5-6", 101, 66},
        {LENGTH_UNIT_INCHES, "-5'6\"", 101, -66},   {LENGTH_UNIT_INCHES, "-5-6", 101, -66},
        {LENGTH_UNIT_INCHES, "5' 6", 101, 66},      {LENGTH_UNIT_INCHES, "5'", 101, 60},
        {LENGTH_UNIT_INCHES, "66\"", 101, 66},      {LENGTH_UNIT_INCHES, "25.4mm", 101, 1},
        {LENGTH_UNIT_INCHES, "2.54cm", 101, 1},     {LENGTH_UNIT_INCHES, "1m", 101, metre},
        {LENGTH_UNIT_INCHES, "1.68m", 101, 1.68 * metre},
        {LENGTH_UNIT_INCHES, "100", 101, 100},      {LENGTH_UNIT_FEET, "100", 101, 100},
        {LENGTH_UNIT_MILLIMETRES, "100", 101, 100 / 25.4},
        {LENGTH_UNIT_FEET, "100", 100, 1200},       {LENGTH_UNIT_CENTIMETRES, "100", 100, 100 * 10 / LENGTH_MM_PER_FOOT * 12},
        {LENGTH_UNIT_INCHES, "3", LENGTH_UNIT_FEET, 36},
        // Suffixes are case-sensitive: "CM" is no unit, so the default applies.
        {LENGTH_UNIT_INCHES, "2CM", 101, 2},
        {LENGTH_UNIT_INCHES, " 1,234.5\" ", 101, 1234.5},
        {LENGTH_UNIT_INCHES, "abc", 101, 0},        {LENGTH_UNIT_INCHES, "", 101, 0},
        {LENGTH_UNIT_INCHES, "-", 101, 0},          {LENGTH_UNIT_INCHES, "'", 101, 0},
        // No infinity, NaN, hexadecimal number or overflow comes through as a length.
        {LENGTH_UNIT_INCHES, "inf", 101, 0},        {LENGTH_UNIT_INCHES, "nan\"", 101, 0},
        {LENGTH_UNIT_INCHES, "0x10", 101, 0},       {LENGTH_UNIT_INCHES, "1e999", 101, 0},
        {LENGTH_UNIT_INCHES, "1e308'", 101, 0},
        // The sign of an exponent is not the dash between feet and inches.
        {LENGTH_UNIT_MILLIMETRES, "1e-05mm", 101, 1e-5 / 25.4},
        {LENGTH_UNIT_INCHES, "2.5e-1\"", 101, 0.25},
    };
    // Each row sets its own model unit, and the guard restores it when the iteration ends.
    for (const row& r : rows) {
        units_guard g(r.model);
        double got = get_current_units().parse_length(r.text, r.default_unit);
        // The tolerance scales with the size of the expected length but is never below 1e-9, so
        // the rows that expect zero must read as zero.
        EXPECT_NEAR(got, r.inches, 1e-9 * std::max(1.0, std::fabs(r.inches))) << r.model << " \"" << r.text << "\"";
    }
}

TEST(LengthUnits, TypedLengthsFollowTheUserLocale)
{
    // ZEV_LOCALE set to de-DE makes a comma the decimal mark and a dot the thousands mark; it is
    // unset afterwards so the later tests read dots again.
    units_guard g(LENGTH_UNIT_INCHES);
    setenv("ZEV_LOCALE", "de-DE", 1);
    EXPECT_DOUBLE_EQ(get_current_units().parse_length("2,5\"", 101), 2.5);
    EXPECT_DOUBLE_EQ(get_current_units().parse_length("1.000,5mm", 101), 1000.5 / 25.4);
    unsetenv("ZEV_LOCALE");
}

TEST(LengthUnits, WrittenLengthsReadBackInEveryUnit)
{
    // Each length is written in each unit and read back, with LENGTH_UNIT_MODEL as the default so
    // that text with no suffix is read in the unit it was written in.
    const int units[] = {LENGTH_UNIT_FEET, LENGTH_UNIT_INCHES, LENGTH_UNIT_METRES, LENGTH_UNIT_MILLIMETRES, LENGTH_UNIT_CENTIMETRES};
    const double lengths[] = {0, 1, 12, 66, -30, 1e-4, 250.5, 39.37};
    for (int unit : units) {
        units_guard g(unit);
        for (double inches : lengths) {
            // The round trip allows 0.06 absolute plus 1e-5 of the length, because the written
            // text is rounded.
            CString text = get_current_units().format_length(inches);
            // Feet and inches keep three digits of the inches; the other forms six of the number.
            EXPECT_NEAR(get_current_units().parse_length(text, LENGTH_UNIT_MODEL), inches, 0.06 + std::fabs(inches) * 1e-5)
                << unit << " " << text.GetString();
        }
    }
}
