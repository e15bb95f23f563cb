// The profile file and registry access of the module: path rule, "XX9999", the registry
// fallback, company-tree keys, plain INI files, texts that must read back as written, registry
// value strings, the WOW6432Node second try, type mismatches, writers and the product location.
#include "settings_env.h"

#include "zev/base/zev_std_profile.h"
#include "zev/base/zev_std_registry.h"

namespace {

// Fixture that adds a profile-file path helper and a registry writer to the temporary root,
// identity and cleared trace of SettingsTest.
class ProfileAccess : public SettingsTest {
protected:
    // Gives the host-side path of a file in the profile folder, so tests can check the exact bytes
    // that the Windows-style profile calls wrote; the default is the shared Profile.ini.
    std::filesystem::path profile(const char* name = "Profile.ini") const { return profile_folder() / name; }
    // Creates or opens the key and stores the text as REG_SZ; the length includes the terminating
    // zero, as REG_SZ data expects. ASSERT_EQ in a void helper leaves only this helper, not the
    // calling test.
    void set_registry_text(HKEY root, const char* key, const char* name, const char* text)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
        RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text) + 1));
        RegCloseKey(k);
    }
};

}  // namespace

// The profile folder is the ZEV_APPDATA folder plus the company name, with a trailing backslash. A
// given file name gets ".ini" added. An empty file name falls back to the product name, and an
// empty product name falls back to Profile.ini.
TEST_F(ProfileAccess, FileRule)
{
    EXPECT_EQ(get_profile_folder(), "C:\\AppData\\Quorvane Systems\\");
    EXPECT_TRUE(std::filesystem::is_directory(profile_folder()));  // made before use
    // Row 1 shows that an explicit name wins over the product name; row 3 shows that with both
    // empty the result is Profile.ini.
    struct Case { const char* file; const char* product; const char* want; } cases[] = {
        {"Profile", "VosTools", "Profile.ini"}, {"", "VosTools", "VosTools.ini"}, {"", "", "Profile.ini"},
        {"Other", "", "Other.ini"},
    };
    for (const Case& c : cases) {
        // product_name lives in the global application data, so each case changes it before
        // asking; SetUp restores the identity for the next test.
        current_application_data.product_name = c.product;
        EXPECT_EQ(get_profile_file_name(c.file), CString("C:\\AppData\\Quorvane Systems\\") + c.want) << c.file;
    }
}

// An empty entry in the file is a stored value, so it reads as "", 0 or 0.0 and the default is
// never used. "XX9999" counts as absent and sends the read to HKEY_CURRENT_USER under Software,
// then the company, then Profile, then the section. A name found in neither place gives the
// default.
TEST_F(ProfileAccess, TypedReadsAndTheRegistryFallback)
{
    write_file(profile(), "[Globals]\r\nsempty=\r\niempty=\r\nrempty=\r\nsabsent=XX9999\r\nrthird=0.333333333\r\n");
    // The registry key mirrors the file: profile name "Profile" and section "Globals" become the
    // last two key parts.
    set_registry_text(HKEY_CURRENT_USER, "Software\\Quorvane Systems\\Profile\\Globals", "sabsent", "from registry");
    set_registry_text(HKEY_CURRENT_USER, "Software\\Quorvane Systems\\Profile\\Globals", "sonly", "registry only");
    EXPECT_EQ(get_profile_string("Globals", "sempty", "dflt", 1), "");
    // iempty reads as 0 and not the default 5, so an empty number text parses as zero rather than
    // counting as missing.
    EXPECT_EQ(get_profile_int("Globals", "iempty", 5, 1), 0);
    EXPECT_EQ(get_profile_double("Globals", "rempty", 2.5, 1), 0.0);
    EXPECT_EQ(get_profile_string("Globals", "sabsent", "dflt", 1), "from registry");
    EXPECT_EQ(get_profile_string("Globals", "sonly", "dflt", 1), "registry only");
    EXPECT_EQ(get_profile_string("Globals", "snowhere", "dflt", 1), "dflt");
    // The file holds nine decimals; the parsed double must equal the literal with that same text
    // exactly.
    EXPECT_EQ(get_profile_double("Globals", "rthird", 0, 1), 0.333333333);
    EXPECT_EQ(read_file(profile()).find("sonly"), std::string::npos);  // nothing copied into the file

    // Writing 1/3 replaces the existing rthird line in place with nine significant digits, and the
    // new icount entry is appended after it. The find below checks both the order and the format.
    write_profile_double("Globals", "rthird", 1.0 / 3.0);
    write_profile_int("Globals", "icount", -4);
    EXPECT_NE(read_file(profile()).find("rthird=0.333333333\r\nicount=-4\r\n"), std::string::npos);
}

// Each text goes through two stores, the cached Profile.ini and a plain INI file at an absolute
// path. Both must return the text unchanged, including edge blanks, quotes, bare CR and LF,
// percent signs, a lone quote, and texts shaped like an INI section or key line.
TEST_F(ProfileAccess, TextsReadBackAsWritten)
{
    const char* texts[] = {
        "plain", "", "  blanks around  ", "\"quoted\"", "'single'", "line\r\nbreaks\nand\rmore", "100% sure",
        "~zev~not encoded", "\"half", std::string(10000, 'x').c_str(), "[Section]", "key=value",
    };
    std::string long_text(10000, 'x');
    // Entry 9 becomes the 10000-character text held by long_text, which lives until the test ends.
    texts[9] = long_text.c_str();
    for (const char* t : texts) {
        write_profile_string("Globals", "stext", t);
        EXPECT_EQ(get_profile_string("Globals", "stext", "dflt", 1), t) << t;
        // C:\AppData maps into the temporary root, whose AppData folder SetUp creates, so this
        // plain file has a folder to go into.
        write_ini_string("S", "k", t, "C:\\AppData\\plain.ini");
        EXPECT_EQ(get_ini_string("S", "k", "dflt", "C:\\AppData\\plain.ini"), t) << t;
    }
    // A text with line breaks cannot add sections or keys to the file.
    write_profile_string("Globals", "sinject", "x\r\n[Globals]\r\nsevil=1");
    // Had the breaks been written raw, the file would hold a second [Globals] line with sevil=1;
    // reading "none" shows the whole text stayed inside one value.
    EXPECT_EQ(get_profile_string("Globals", "sevil", "none", 1), "none");
}

// With an empty file name the INI calls use a file named after the application name, not the
// product name, in the Windows folder. Unreadable or missing files give the default.
TEST_F(ProfileAccess, PlainIniFilesAndEmptyNames)
{
    // The name and the product name differ only in blank versus underscore, so the path checked
    // below shows which one is used.
    current_application_data.name = "Vos Tools";
    current_application_data.product_name = "Vos_Tools";
    write_ini_string("S", "k", "put", "");
    EXPECT_EQ(get_ini_string("S", "k", "dflt", ""), "put");  // the same file both ways
    EXPECT_EQ(read_file(temp.c("Windows") / "Vos Tools"), "[S]\r\nk=put\r\n");  // no ".ini" added
    EXPECT_EQ(get_ini_string("S", "missing", "dflt", "nofile.ini"), "dflt");
    // A file in a folder that does not exist reads as missing and gives the default.
    EXPECT_EQ(get_ini_string("S", "k", "dflt", "C:\\AppData\\none\\x.ini"), "dflt");
    write_ini_string("S", "k", "v", "C:\\AppData\\none\\x.ini");  // no folder: nothing, no crash
    EXPECT_FALSE(std::filesystem::exists(temp.c("AppData/none")));
}

// Keys under the company's Software tree, matched without regard to case (row 2), are kept in INI
// files in the profile folder under [Common]. An entry directly under the company goes to
// Profile.ini, a product subkey to that product's .ini, and "Location" to the company's .ini.
TEST_F(ProfileAccess, CompanyTreeKeysUseOneFileBothWays)
{
    struct Case { const char* key; const char* file; const char* entry; } cases[] = {
        {"SOFTWARE\\Quorvane Systems\\Company", "Profile.ini", "Company"},
        {"Software\\quorvane systems\\User Name", "Profile.ini", "User Name"},
        {"SOFTWARE\\Quorvane Systems\\ZEV Dravel\\scdoc_pdf_pagesize", "ZEV Dravel.ini", "scdoc_pdf_pagesize"},
        {"SOFTWARE\\Quorvane Systems\\Location", "Quorvane Systems.ini", "Location"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(is_maker_registry_key(c.key));
        // The writer returns 1 when the entry was stored, here in the INI file rather than the
        // registry.
        EXPECT_EQ(set_registry_string_data(HKEY_CURRENT_USER, c.key, "value of " + CString(c.entry), 1), 1) << c.key;
        std::string ini = read_file(profile(c.file));
        // Position 0 means the new file starts with the [Common] section.
        EXPECT_EQ(ini.find("[Common]\r\n"), 0u) << c.key;
        // The leading "\n" anchors the entry name at the start of a line, so it cannot match
        // inside another entry.
        EXPECT_NE(ini.find("\n" + std::string(c.entry) + "=value of"), std::string::npos) << c.key;
        EXPECT_EQ(get_from_registry_both(c.key, "dflt"), "value of " + CString(c.entry)) << c.key;
    }
    EXPECT_FALSE(is_maker_registry_key("SOFTWARE\\Other Maker\\X"));
    HKEY k;
    // After four writes the company key still does not exist under HKEY_CURRENT_USER, which proves
    // that none of the writes reached the registry.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Quorvane Systems", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    // A company-tree key the profile does not hold falls back to the registry.
    set_registry_text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane Systems\\Old", "Where", "in HKLM");
    // Nothing exists under HKEY_CURRENT_USER, so the read finds the HKEY_LOCAL_MACHINE value.
    EXPECT_EQ(get_from_registry_both("SOFTWARE\\Quorvane Systems\\Old\\Where", "dflt"), "in HKLM");
}

// The text splits into a root, a path up to the last backslash, and a value name after it. Only
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE in upper case are accepted, and at least two
// backslashes are needed. A trailing backslash gives an empty name, as in "HKEY_LOCAL_MACHINE\a\".
TEST_F(ProfileAccess, RegistryValueStrings)
{
    struct Case { const char* text; bool ok; const char* path; const char* name; const char* note; } cases[] = {
        {"HKEY_CURRENT_USER\\Software\\X\\v", true, "Software\\X", "v", nullptr},
        {"HKEY_LOCAL_MACHINE\\a\\", true, "a", "", nullptr},
        {"HKEY_CLASSES_ROOT\\.png\\Content Type", false, "", "", "Registry key must start with HKEY: "},
        {"hkey_current_user\\Software\\v", false, "", "", "Registry key must start with HKEY"},
        {"\\Software\\v", false, "", "", "Key must contain a backslash"},
        {"HKEY_CURRENT_USER\\value", false, "", "", "Key must contain a backslash"},
        {"HKEY_CURRENT_USER", false, "", "", "Key must contain a backslash"},
    };
    for (const Case& c : cases) {
        // The trace is cleared per case so traced() sees only this case's note.
        zev_debug_output_clear();
        HKEY root;
        CString path, name;
        // With the last argument 0 a rejected text traces its reason, which the else branch
        // checks.
        EXPECT_EQ(parse_registry_value_string(c.text, root, path, name, 0), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(path, c.path);
            EXPECT_EQ(name, c.name);
        } else {
            EXPECT_TRUE(traced(c.note)) << c.text;
        }
    }
}

// A missed HKEY_LOCAL_MACHINE read is tried again under SOFTWARE\WOW6432Node. The retry happens
// only when the text spells "SOFTWARE" in upper case and the root is HKEY_LOCAL_MACHINE; the next
// two reads show both limits.
TEST_F(ProfileAccess, TypedRegistryReads)
{
    set_registry_text(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Maker", "Location", "D:\\x86");
    EXPECT_EQ(get_string_from_registry("HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Location", "dflt", 1), "D:\\x86");
    EXPECT_EQ(get_string_from_registry("HKEY_LOCAL_MACHINE\\Software\\Maker\\Location", "dflt", 1), "dflt");
    EXPECT_EQ(get_string_from_registry("HKEY_CURRENT_USER\\SOFTWARE\\Maker\\Location", "dflt", 1), "dflt");

    // set_registry_int creates the missing Deep key and returns 1.
    EXPECT_EQ(set_registry_int("HKEY_CURRENT_USER\\Software\\Maker\\Deep\\Count", 42, 0), 1);
    EXPECT_EQ(get_int_from_registry("HKEY_CURRENT_USER\\Software\\Maker\\Deep\\Count", 7, 1), 42);
    EXPECT_EQ(set_registry_double("HKEY_CURRENT_USER\\Software\\Maker\\Deep\\Ratio", 1.0 / 3.0, 0), 1);
    // The double reads back bit-exact, so it is stored with full precision.
    EXPECT_EQ(get_double_from_registry("HKEY_CURRENT_USER\\Software\\Maker\\Deep\\Ratio", 7, 1), 1.0 / 3.0);

    zev_debug_output_clear();
    EXPECT_EQ(get_string_from_registry("HKEY_CURRENT_USER\\Software\\Maker\\Deep\\Count", "dflt", 1), "dflt");
    EXPECT_TRUE(traced("*** ERROR: Cannot parse registry key - Value is not a CString: "
                       "HKEY_CURRENT_USER\\Software\\Maker\\Deep\\Count (4)"));
    EXPECT_EQ(get_double_from_registry("HKEY_CURRENT_USER\\Software\\Maker\\Deep\\Count", 7, 1), 7.0);
    EXPECT_TRUE(traced("Value is not a Double"));
    EXPECT_EQ(get_int_from_registry("HKEY_CURRENT_USER\\Software\\Maker\\Deep\\Ratio", 7, 1), 7);  // too large
    set_registry_text(HKEY_CURRENT_USER, "Software\\Maker", "Text", "abc");
    EXPECT_EQ(get_int_from_registry("HKEY_CURRENT_USER\\Software\\Maker\\Text", 7, 1), 7);
    EXPECT_TRUE(traced("Cannot parse registry key - Value is not a DWORD: Software\\Maker: Text (1)"));

    zev_debug_output_clear();
    // The quiet flag 1 hides the "Cannot locate" note; with 0 it is traced.
    EXPECT_EQ(get_int_from_registry("HKEY_CURRENT_USER\\Software\\Nobody\\x", 3, 1), 3);
    EXPECT_FALSE(traced("Cannot locate"));  // quiet 1
    EXPECT_EQ(get_int_from_registry("HKEY_CURRENT_USER\\Software\\Nobody\\x", 3, 0), 3);
    EXPECT_TRUE(traced("Cannot locate registry entry: Software\\Nobody: x"));

    // Values longer than the classic buffer are read whole.
    std::string big(9000, 'b');
    set_registry_text(HKEY_CURRENT_USER, "Software\\Maker", "Big", big.c_str());
    EXPECT_EQ(get_string_from_registry("HKEY_CURRENT_USER\\Software\\Maker\\Big", "", 1).str(), big);

    zev_fault_inject(zev_fault::registry, 5);
    EXPECT_EQ(get_int_from_registry("HKEY_CURRENT_USER\\Software\\Maker\\Deep\\Count", 7, 1), 7);
    zev_fault_clear();
}

// Writers create missing subkeys only below a key that opens. The first part under the root must
// exist, a text without a backslash has no value name, and HKEY_CLASSES_ROOT is rejected as it is
// in parsing.
TEST_F(ProfileAccess, WritersCreateDeeperKeysOnly)
{
    EXPECT_EQ(set_registry_string_data(HKEY_CURRENT_USER, "NoSuchRoot\\A\\v", "x", 0), 0);
    EXPECT_TRUE(traced("Cannot create registry key: NoSuchRoot\\A\\v:  nextpiece could not be opened"));
    EXPECT_EQ(set_registry_int_data(HKEY_CURRENT_USER, "NoSuchRoot\\A\\v", 1, 1), 0);
    // This makes sure the Software key exists, so that only New and Deeper need creating.
    set_registry_text(HKEY_CURRENT_USER, "Software", "marker", "1");
    EXPECT_EQ(set_registry_string_data(HKEY_CURRENT_USER, "Software\\New\\Deeper\\v", "made", 0), 1);
    EXPECT_EQ(get_string_from_registry("HKEY_CURRENT_USER\\Software\\New\\Deeper\\v", "", 1), "made");
    EXPECT_EQ(set_registry_string_data(HKEY_CURRENT_USER, "novalue", "x", 0), 0);
    EXPECT_EQ(set_registry_int("HKEY_CLASSES_ROOT\\x\\y", 1, 0), 0);

    zev_debug_output_clear();
    zev_fault_inject(zev_fault::registry, 1, 1);  // the open works, creating the key fails
    EXPECT_EQ(set_registry_double_data(HKEY_CURRENT_USER, "Software\\Other\\v", 1.0, 1), 0);
    EXPECT_TRUE(traced("Cannot create registry key 'Software\\Other\\v' - Key value could not be created"));
    zev_fault_inject(zev_fault::registry, 1, 2);  // open and create work, setting the value fails
    EXPECT_EQ(set_registry_string_data(HKEY_CURRENT_USER, "Software\\Other\\v", "x", 1), 0);
    EXPECT_TRUE(traced("Cannot set registry key: Software\\Other\\v: Value cannot be set"));
}

// The location comes from HKEY_LOCAL_MACHINE under Software and the company, value
// "<product>_location". Without that value it is built from ZEV_PROGRAM_FILES_X86 plus the company
// and the product. The first answer per product is kept for the process.
TEST_F(ProfileAccess, ProductLocationPerProduct)
{
    setenv("ZEV_PROGRAM_FILES_X86", "C:\\PF86", 1);
    // This creates the host folder behind C:\PF86 so the built fallback path has an existing base.
    std::filesystem::create_directories(temp.c("PF86"));
    set_registry_text(HKEY_LOCAL_MACHINE, "Software\\Quorvane Systems", "Kwo_location", "E:\\Kwo");
    EXPECT_EQ(get_product_location("Quorvane Systems", "Kwo"), "E:\\Kwo");
    EXPECT_EQ(get_product_location("Quorvane Systems", "Other"), "C:\\PF86\\Quorvane Systems\\Other");
    set_registry_text(HKEY_LOCAL_MACHINE, "Software\\Quorvane Systems", "Kwo_location", "F:\\Moved");
    EXPECT_EQ(get_product_location("Quorvane Systems", "Kwo"), "E:\\Kwo");  // kept for the process
    // The variable is unset so later tests see no x86 folder setting.
    unsetenv("ZEV_PROGRAM_FILES_X86");
}
