// The global variable store: types by first letter, name checks, getters and setters with
// write-through, the preset rules (profile, application INI, default, zero_means_default,
// skip_default, set_only, sentinels), save-type conflicts and the name list.
#include "settings_env.h"

#include "zev/base/zev_std_profile.h"

namespace {

// Paths to the shared profile and to the application INI, which is named after the application in
// the Windows folder with no ".ini".
class Store : public SettingsTest {
protected:
    std::filesystem::path profile() const { return profile_folder() / "Profile.ini"; }
    std::filesystem::path application_ini() const { return temp.c("Windows") / "VosTools"; }
};

}  // namespace

// The type code comes from the first letter, case-sensitive: b and i give 1, s gives 2, r gives 3,
// p gives 4 and c gives 5. Upper-case letters, other letters and the empty name all give 3.
TEST_F(Store, TypeComesFromTheFirstLetter)
{
    struct Case { const char* name; UINT type; } cases[] = {
        {"bflag", 1}, {"iwidth", 1}, {"cback", 5}, {"pcorner", 4}, {"sname", 2},
        {"rwidth", 3}, {"Sname", 3}, {"Rwidth", 3}, {"xother", 3}, {"", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(store().make_new_global(c.name, 0)->type_code, c.type) << c.name;
}

TEST_F(Store, NameChecksAndUnknownNames)
{
    // An integer getter on an r-name returns 0, traces a note and creates nothing.
    EXPECT_EQ(store().get_global_int("rwidth", true, 0), 0);
    EXPECT_EQ(store().lookup_global("rwidth"), nullptr);  // integer operations stop on a wrong letter
    EXPECT_TRUE(traced("Integer globals should start with 'i': 'rwidth'"));

    int seven = 7;
    store().set_global_int("iflag", &seven, 0);
    // The stored 7 comes back as 1 through the bool getter.
    EXPECT_EQ(store().get_global_bool("iflag", true, 0), 1);  // warns, reads the integer
    EXPECT_TRUE(traced("bool globals should start with 'b': 'iflag'"));

    // The string getter on an empty name returns "" without creating an entry; the double getter
    // below does create one, with type 3.
    EXPECT_EQ(store().get_global_String("", true, 0), "");
    EXPECT_EQ(store().lookup_global(""), nullptr);
    EXPECT_EQ(store().get_global_double("", true, 0), 0.0);
    ASSERT_NE(store().lookup_global(""), nullptr);  // the double getter makes the empty name
    EXPECT_EQ(store().lookup_global("")->type_code, 3u);

    zev_debug_output_clear();
    // Reading an unknown name with save type 0 traces that it was not preset.
    EXPECT_EQ(store().get_global_String("snever", true, 0), "");
    EXPECT_TRUE(traced("Global not preset properly: snever"));
    zev_debug_output_clear();
    EXPECT_EQ(store().get_global_String("splain", true, 1), "");
    EXPECT_FALSE(traced("Global not preset properly"));  // save type 1 makes no note
    // Asking for the save type of an unknown name gives 0 and does not create the name.
    EXPECT_EQ(store().get_global_save_type("nothing"), 0);
    EXPECT_EQ(store().lookup_global("nothing"), nullptr);
}

TEST_F(Store, SettersWriteThroughAndGettersWriteBack)
{
    double third = 1.0 / 3.0;
    // A SAVE_PROFILE setter writes to the file at once with nine significant digits and marks the
    // variable as set.
    store().set_global_double("rthird", &third, SAVE_PROFILE);
    EXPECT_NE(read_file(profile()).find("rthird=0.333333333\r\n"), std::string::npos);
    EXPECT_EQ(store().lookup_global("rthird")->set_flag, 1);

    // Reading a profile double writes it back (here: the file was edited under our feet).
    write_file(profile(), "[Globals]\r\nrthird=2\r\n");
    // Once set, the in-memory 1/3 wins over the edited 2, and the getter writes it back to the
    // file.
    EXPECT_EQ(store().get_global_double("rthird", true, 0), third);
    EXPECT_NE(read_file(profile()).find("rthird=0.333333333"), std::string::npos);

    // A new profile setting is loaded before the value is set.
    write_file(profile(), "[Globals]\r\nsname=stored\r\n");
    EXPECT_EQ(store().get_global_String("sname", true, SAVE_PROFILE), "stored");
    // A setter with save type 0 keeps the profile save type, so the text is written through. After
    // delete_all the reload returns it with the newline and trailing blank intact.
    store().set_global_String("sname", "line one\nline two ", 0);
    store().delete_all();
    EXPECT_EQ(store().get_global_String("sname", true, SAVE_PROFILE), "line one\nline two ");

    // The high byte is dropped, and red is the low byte: 0x0080FF is stored as red ff, green 80,
    // blue 00, so the file holds "#ff8000".
    COLORREF c = 0xFF0080FF;
    store().set_global_COLORREF("cback", &c, SAVE_PROFILE);
    EXPECT_NE(read_file(profile()).find("cback=#ff8000"), std::string::npos);
    fpt p{1, 2, 3};
    store().set_global_fpt("pcorner", &p, SAVE_PROFILE);
    EXPECT_EQ(store().get_global_fpt("pcorner", true, 0).z, 3.0);
    BYTE on = 1;
    // OPTION_NON_DATABASE_GLOBAL also writes to the profile; SAVE_DATABASE below writes nothing.
    store().set_global_bool("bon", &on, OPTION_NON_DATABASE_GLOBAL);
    EXPECT_NE(read_file(profile()).find("bon=1"), std::string::npos);
    int unsaved = 5;
    store().set_global_int("imodel", &unsaved, SAVE_DATABASE);
    EXPECT_EQ(read_file(profile()).find("imodel"), std::string::npos);
}

// Lookup order is the profile, then the application INI, then the default. "XX9999" counts as
// absent, zero_means_default turns a stored zero into the default, SAVE_DATABASE does no lookup,
// and skip leaves default_value at 0 while value still takes the passed 5.
TEST_F(Store, PresetRules)
{
    write_file(profile(), "[Globals]\r\ni12=12\r\nizero=0\r\nimissing=XX9999\r\ncblack=#000000\r\n"
                          "sempty=\r\nrzero=0\r\n");
    write_file(application_ini(), "[Globals]\r\niapp=7\r\nsapp=from app\r\ncapp=#0000ff\r\nrapp=9\r\n");
    int five = 5;
    struct Case {
        const char* name;
        int save_type;
        int skip, zero_means_default;
        int want_value, want_default;
    } cases[] = {
        {"i12", SAVE_PROFILE, 0, 0, 12, 5},          // a profile value wins
        {"inone", SAVE_PROFILE, 0, 0, 5, 5},         // nothing stored: the default
        {"izero", SAVE_PROFILE, 0, 1, 5, 5},         // zero means the default
        {"izero", OPTION_NON_DATABASE_GLOBAL, 0, 0, 0, 5},
        {"iapp", SAVE_PROFILE, 0, 0, 7, 5},          // then the application INI
        {"imissing", SAVE_PROFILE, 0, 0, 5, 5},      // "XX9999" stored is absent
        {"iapp", SAVE_DATABASE, 0, 0, 5, 5},         // not persisted: no lookup at all
        {"iskip", 0, 1, 0, 5, 0},                    // skip_default leaves the default at 0
    };
    for (const Case& c : cases) {
        store().delete_all();
        // The arguments are name, save type, pointer to the default, skip, zero_means_default, an
        // unused false, and set_only 0.
        store().preset_global_int(c.name, c.save_type, &five, c.skip, c.zero_means_default, false, 0);
        auto* v = static_cast<cl_variable_int*>(store().lookup_global(c.name));
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->value, c.want_value) << c.name << " " << c.save_type;
        EXPECT_EQ(v->default_value, c.want_default) << c.name;
        EXPECT_EQ(v->set_flag, 0) << c.name;
        EXPECT_EQ(int(v->save_type), c.save_type) << c.name;
    }

    store().delete_all();
    // Doubles skip the application INI, so rapp=9 is ignored; a missing entry or a stored zero
    // with zero_means_default gives 2.5.
    store().preset_global_double("rmissing", SAVE_PROFILE, 2.5, 0, 0, false, 0);
    EXPECT_EQ(store().get_global_double("rmissing", false, 0), 2.5);
    store().preset_global_double("rapp", SAVE_PROFILE, 2.5, 0, 0, false, 0);
    EXPECT_EQ(store().get_global_double("rapp", false, 0), 2.5);  // doubles have no INI fallback
    store().preset_global_double("rzero", SAVE_PROFILE, 2.5, 0, 1, false, 0);
    EXPECT_EQ(store().get_global_double("rzero", false, 0), 2.5);

    store().preset_global_String("sempty", SAVE_PROFILE, "dflt", 0, 0, false, 0);
    EXPECT_EQ(store().get_global_String("sempty", false, 0), "");  // an empty entry is a value
    store().delete_all();
    store().preset_global_String("sempty", SAVE_PROFILE, "dflt", 0, 1, false, 0);
    // With zero_means_default an empty text counts as zero and yields the default.
    EXPECT_EQ(store().get_global_String("sempty", false, 0), "dflt");
    // Strings, unlike doubles, do fall back to the application INI.
    store().preset_global_String("sapp", SAVE_PROFILE, "dflt", 0, 0, false, 0);
    EXPECT_EQ(store().get_global_String("sapp", false, 0), "from app");

    COLORREF white = 0xFFFFFF;
    store().preset_global_COLORREF("cblack", SAVE_PROFILE, &white, 0, 1, false, 0);
    EXPECT_EQ(store().get_global_COLORREF("cblack", false, 0), 0u);  // zero_means_default is ignored
    store().preset_global_COLORREF("capp", SAVE_PROFILE, &white, 0, 0, false, 0);
    // "#0000ff" in the application INI is blue, which sits in the third byte: 0xFF0000.
    EXPECT_EQ(store().get_global_COLORREF("capp", false, 0), 0xFF0000u);
    // Save type 0 does no lookup, so the default white stays.
    store().preset_global_COLORREF("cnew", 0, &white, 0, 0, false, 0);
    EXPECT_EQ(store().get_global_COLORREF("cnew", false, 0), 0xFFFFFFu);
}

// A repeat preset keeps the current value 9. SAVE_DATABASE is taken and replaces both the save
// type and the default, but 1 is not taken.
TEST_F(Store, PresetOfAnExistingSetting)
{
    int five = 5, nine = 9;
    store().preset_global_int("iwidth", SAVE_PROFILE, &five, 0, 0, false, 0);
    store().set_global_int("iwidth", &nine, 0);
    store().preset_global_int("iwidth", 1, &five, 0, 0, false, 0);  // 1 is not taken
    auto* v = static_cast<cl_variable_int*>(store().lookup_global("iwidth"));
    EXPECT_EQ(v->value, 9);
    EXPECT_EQ(int(v->save_type), SAVE_PROFILE);
    int six = 6;
    store().preset_global_int("iwidth", SAVE_DATABASE, &six, 0, 0, false, 0);
    EXPECT_EQ(v->value, 9);
    EXPECT_EQ(v->default_value, 6);
    EXPECT_EQ(int(v->save_type), SAVE_DATABASE);

    // set_only acts as the setter: value, set flag and write-through.
    store().preset_global_int("iset", SAVE_PROFILE, &six, 0, 0, false, 1);
    EXPECT_EQ(store().lookup_global("iset")->set_flag, 1);
    EXPECT_NE(read_file(profile()).find("iset=6"), std::string::npos);
    store().preset_global_int("rbad", SAVE_PROFILE, &six, 0, 0, false, 0);
    EXPECT_EQ(store().lookup_global("rbad"), nullptr);  // the integer preset stops on a wrong letter
}

// find_global never changes an existing save type. Asking with OPTION_GLOBAL or
// OPTION_NON_DATABASE_GLOBAL traces a note; SAVE_DATABASE and 0 are silent.
TEST_F(Store, SaveTypeConflictsAreTracedNotApplied)
{
    store().make_new_global("iprof", SAVE_PROFILE);
    struct Case { int asked; const char* trace; } cases[] = {
        {OPTION_GLOBAL, "OPTION_GLOBAL NOT SET PROPERLY: iprof"},
        {OPTION_NON_DATABASE_GLOBAL, "OPTION_NON_DATABASE_GLOBAL NOT SET PROPERLY: iprof"},
        {SAVE_DATABASE, nullptr},
        {0, nullptr},
    };
    for (const Case& c : cases) {
        zev_debug_output_clear();
        cl_variable_base* v = store().find_global("iprof", c.asked, true);
        EXPECT_EQ(int(v->save_type), SAVE_PROFILE);
        if (c.trace) EXPECT_TRUE(traced(c.trace)) << c.asked;
        else EXPECT_FALSE(traced("NOT SET PROPERLY")) << c.asked;
    }
    zev_debug_output_clear();
    // An unknown name here traces "not defined", unlike the getter's "not preset properly".
    store().find_global("inew", 0, true);
    EXPECT_TRUE(traced("Global not defined: inew"));
}

// The stale entry is cleared first, and names sort by byte value: 'Z' comes before '_', which
// comes before lower-case letters, giving Zeta, _x, alpha, beta.
TEST_F(Store, SortedNamesAndSaveAll)
{
    for (const char* n : {"alpha", "Zeta", "beta", "_x"}) store().make_new_global(n, 0);
    CArray<CString> names;
    names.Add("stale");
    store().get_sorted_global_names(names);
    ASSERT_EQ(names.GetSize(), 4);
    EXPECT_EQ(names[0], "Zeta");
    EXPECT_EQ(names[1], "_x");
    EXPECT_EQ(names[2], "alpha");
    EXPECT_EQ(names[3], "beta");

    double x = 1.5;
    store().set_global_double("rsaved", &x, SAVE_PROFILE);
    std::string before = read_file(profile());
    // Saving everything again leaves the file byte-for-byte the same.
    store().save_all_globals();
    EXPECT_EQ(read_file(profile()), before);
}

TEST_F(Store, FailedLoadKeepsTheInitialValue)
{
    write_file(profile(), "[Globals]\r\nrvalue=4\r\n");
    // The cache is cleared so the read must open the file written outside the module; the injected
    // open faults then make that read fail.
    zev_profile_cache_clear();
    zev_fault_inject(zev_fault::open, 10);
    double v = store().get_global_double("rvalue", true, SAVE_PROFILE);
    zev_fault_clear();
    EXPECT_EQ(v, 0.0);  // the file could not be read: the registry fallback found nothing either
    EXPECT_EQ(read_file(profile()), "[Globals]\r\nrvalue=4\r\n");  // and nothing was overwritten
}
