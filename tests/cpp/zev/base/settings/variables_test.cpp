// Typed variables: conversions between the types, colour texts, point comparison, display
// names, save types and persistence of one variable.
#include "settings_env.h"

#include <cmath>
#include <memory>

#include "zev/base/zev_std_profile.h"
#include "zev/base/zev_std_strings.h"

namespace {
// No members of its own; uses the SettingsTest environment.
class Variables : public SettingsTest {};
}  // namespace

// Double to int is floor(x + 0.49999): 2.5 becomes 2, 2.50001 becomes 3, and -2.5 becomes -3.
// Texts use nine significant digits, magnitudes below 1e-7 print as "0", huge values clamp to
// INT_MAX, and NaN reads 0. Strings parse a leading number; one past 32 bits gives -1 as an int
// but is exact as a double.
TEST_F(Variables, ConversionTable)
{
    struct Case {
        const char* what;
        std::unique_ptr<cl_variable_base> v;
        int as_int;
        const char* as_text;
        double as_double;
    };
    auto d = [](double x) { return std::make_unique<cl_variable_double>("rx", 0, x); };
    auto s = [](const char* x) { return std::make_unique<cl_variable_string>("sx", 0, x); };
    Case cases[] = {
        {"2.5 rounds with 0.49999", d(2.5), 2, "2.5", 2.5},
        {"2.50001", d(2.50001), 3, "2.50001", 2.50001},
        {"1.5", d(1.5), 1, "1.5", 1.5},
        {"-2.4", d(-2.4), -2, "-2.4", -2.4},
        {"-2.5", d(-2.5), -3, "-2.5", -2.5},
        {"tiny double prints 0", d(5e-8), 0, "0", 5e-8},
        {"1e-7 itself", d(1e-7), 0, "1e-07", 1e-7},
        {"nine digits", d(1.0 / 3.0), 0, "0.333333333", 1.0 / 3.0},
        {"huge double clamps", d(1e300), 2147483647, "1e+300", 1e300},
        {"nan reads 0", d(std::nan("")), 0, "nan", std::nan("")},
        {"text 12abc", s("12abc"), 12, "12abc", 12.0},
        {"text abc", s("abc"), 0, "abc", 0.0},
        {"text -5", s("-5"), -5, "-5", -5.0},
        {"text out of 32 bits", s("99999999999"), -1, "99999999999", 99999999999.0},
        {"int", std::make_unique<cl_variable_int>("ix", 0, -7), -7, "-7", -7.0},
        {"colour has no text", std::make_unique<cl_variable_COLORREF>("cx", 0, 0x123456), 0x123456, "", 0.0},
        {"point", std::make_unique<cl_variable_fpt>("px", 0, fpt{1, 0.00000005, -2}), 0, "(1, 0, -2)", 0.0},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.v->get_int_value(), c.as_int) << c.what;
        EXPECT_STREQ(c.v->get_String_value(), c.as_text) << c.what;
        double got = c.v->get_double_value();
        // NaN never equals itself, so it is checked with isnan.
        if (std::isnan(c.as_double)) EXPECT_TRUE(std::isnan(got)) << c.what;
        else EXPECT_DOUBLE_EQ(got, c.as_double) << c.what;
    }
}

// The double setter truncates toward zero (-3.7 becomes -3), unlike the rounding of get_int_value.
TEST_F(Variables, SettersConvertAndMask)
{
    cl_variable_int i("ix", 0, 0);
    i.set_variable_value_double(-3.7);
    EXPECT_EQ(i.value, -3);
    i.set_variable_value_String("42 apples");
    EXPECT_EQ(i.value, 42);

    cl_variable_string s("sx", 0, "");
    s.set_variable_value_double(1e-8);
    EXPECT_EQ(s.value, "0");
    s.set_variable_value_double(0.1);
    EXPECT_EQ(s.value, "0.1");
    s.set_variable_value_int(-12);
    EXPECT_EQ(s.value, "-12");

    cl_variable_COLORREF c("cx", 0, 0);
    // Both colour setters keep only the low 24 bits of the value, while get_int_value returns the
    // full int that was set; the default setter stores all 32 bits.
    c.set_variable_value_COLORREF(0xAB123456);
    EXPECT_EQ(c.value, 0x123456u);
    c.set_variable_value_int(int(0xAB123456));
    EXPECT_EQ(c.get_COLORREF_value(), 0x123456u);
    EXPECT_EQ(c.get_int_value(), int(0xAB123456));
    c.set_default_value_COLORREF(0xFF000001);
    EXPECT_EQ(c.default_value, 0xFF000001u);

    cl_variable_fpt p("px", 0, fpt{});
    // Point text takes optional blanks and exponents. A cut-off text sets the parts it parsed and
    // leaves the rest at 0, so "(7, oops" gives x 7 and y 0.
    p.set_variable_value_String("(1.5, -2,3e2)");
    EXPECT_EQ(p.value.x, 1.5);
    EXPECT_EQ(p.value.y, -2);
    EXPECT_EQ(p.value.z, 300);
    p.set_variable_value_String("(7, oops");
    EXPECT_EQ(p.value.x, 7);
    EXPECT_EQ(p.value.y, 0);
    p.set_variable_value_fpt(fpt{1.0 / 3, 2, 3});
    p.set_variable_value_String(p.get_String_value());  // printed form reads back
    EXPECT_NEAR(p.value.x, 1.0 / 3, 1e-9);
}

// "#rrggbb" puts red in the low byte, and only lower-case "rgb(" is read. Each rgb part is masked
// to eight bits: 300, -1 and 256 give 0x2C, 0xFF and 0, which is 0x00FF2C. Decimal texts are taken
// whole, as 4294967295 shows.
TEST_F(Variables, ColourTexts)
{
    struct Case { const char* text; COLORREF want; } cases[] = {
        {"#ff8000", 0x0080FF}, {"rgb(255,128,0)", 0x0080FF}, {"rgb(255)", 0}, {"rgb(255,128)", 0xFF},
        {"RGB(255,0,0)", 0},   {"16711680", 0xFF0000},       {"#12", 0x000012}, {"#", 0},
        {"", 0},               {"#gg0000", 0},               {"rgb(300,-1,256)", 0x00FF2C}, {"4294967295", 0xFFFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(string_to_COLORREF(c.text), c.want) << c.text;
}

// A reset replaces the value with the default only when they differ beyond a tolerance that grows
// with size. At zero a gap of 0.001 resets, while at a million the same gap does not and 0.1 does.
TEST_F(Variables, PointComparisonAndReset)
{
    struct Case { fpt value, def; bool reset; } cases[] = {
        {{0, 0, 1e-8}, {0, 0, 0}, false},
        {{0, 0, 0}, {0, 0, 0.001}, true},
        {{1000000, 0, 0}, {1000000.001, 0, 0}, false},
        {{1000000, 0, 0}, {1000000.1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        cl_variable_fpt p("px", 3, c.value);
        p.set_default_value_fpt(c.def);
        p.reset_global_for_new_database();
        // No row has value equal to default, so equality here means the reset happened.
        EXPECT_EQ(p.value.x == c.def.x && p.value.z == c.def.z, c.reset) << c.value.x << "," << c.value.z;
    }
    cl_variable_string s("sx", 3, "Abc");
    s.set_default_value_String("abc");
    s.reset_global_for_new_database();
    EXPECT_EQ(s.value, "abc");  // texts compare with case
}

// The display name is the text after the first underscore, with underscores turned into blanks and
// the first letter capitalised: "scomm_project_folder" gives "Project folder". With no underscore
// the whole name is used, so "iwidth" gives "Iwidth".
TEST_F(Variables, DisplayNamesAndSaveTypes)
{
    struct Case { const char* name; const char* display; } cases[] = {
        {"scomm_project_folder", "Project folder"}, {"iwidth", "Iwidth"}, {"b_", ""}, {"s__x", " x"}, {"", ""},
    };
    for (const Case& c : cases) {
        cl_variable_string v(c.name, 0, "");
        EXPECT_EQ(v.get_display_name(), c.display) << c.name;
        EXPECT_EQ(v.keyword, c.display) << c.name;
    }

    cl_variable_int v("iflag", 2, 0);
    // Save type 6 is ignored silently; moving to 3 and back to 2 traces both changes.
    v.set_save_type(6);
    EXPECT_EQ(v.save_type, 2u);
    EXPECT_FALSE(traced("Setting save type"));
    v.set_save_type(3);
    EXPECT_EQ(v.save_type, 3u);
    EXPECT_TRUE(traced("Setting save type to SAVE_DATABASE: iflag"));
    v.set_save_type(2);
    EXPECT_TRUE(traced("Setting save type to SAVE_PROFILE from (3): iflag"));
}

// save_global writes save types 2 and 5 but not 3. A point is written as three entries with _x, _y
// and _z added to its name.
TEST_F(Variables, PersistOnlyProfileSaveTypes)
{
    cl_variable_double model("rmodel", 3, 1.5);
    model.save_global();
    EXPECT_EQ(get_profile_string("Globals", "rmodel", "none", 1), "none");

    cl_variable_double r("rthird", 2, 1.0 / 3.0);
    r.save_global();
    cl_variable_fpt p("pcorner", 5, fpt{1, 2.5, -3});
    p.save_global();
    cl_variable_COLORREF c("cback", 2, 0x0080FF);
    c.save_global();
    std::string ini = read_file(profile_folder() / "Profile.ini");
    EXPECT_NE(ini.find("rthird=0.333333333\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("pcorner_x=1\r\npcorner_y=2.5\r\npcorner_z=-3\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("cback=#ff8000\r\n"), std::string::npos) << ini;

    cl_variable_fpt q("pcorner", 2, fpt{9, 9, 9});
    q.load_global();
    EXPECT_EQ(q.value.y, 2.5);
    cl_variable_COLORREF k("cback", 2, 0);
    k.load_global();
    EXPECT_EQ(k.value, 0x0080FFu);
    cl_variable_int missing("imissing", 2, 5);
    missing.load_global();
    // The variable started at 5, yet loading a missing entry leaves 0.
    EXPECT_EQ(missing.value, 0);  // a missing entry loads the type's zero, not the default
}
