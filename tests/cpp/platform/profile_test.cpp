// INI profile files: lookups (case, blanks, quotes, comments, duplicates, empty values, missing
// file/section/key, long values, bytes), lists, and edits that keep every other line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/fault.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/winerror.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary root holding a cfg folder, with the Windows and registry
// folders pointed inside it. The fault switch, the profile cache and the registry state are reset,
// so nothing read or written by an earlier test carries over.
class Profile : public ::testing::Test {
protected:
    Profile() : root("profile") {}
    void SetUp() override
    {
        fs::create_directories(root.c("cfg"));
        // ZEV_WINDOWS_DIR decides where a bare file name is placed; CreatesFilesButNotFolders
        // expects "Bare" to appear under root.c() / "Windows".
        setenv("ZEV_WINDOWS_DIR", "C:\\Windows", 1);
        setenv("ZEV_REGISTRY_DIR", (root / "registry").c_str(), 1);
        zev_fault_clear();
        // Cleared so a value cached from an earlier test's file of the same name cannot answer a
        // read in this one.
        zev_profile_cache_clear();
        zev_registry_reload();
        // Host path of the file that the API calls reach as "C:\cfg\test.ini"; tests write through
        // either form and read the same file.
        file = root.c("cfg/test.ini").string();
    }
    void TearDown() override { zev_fault_clear(); }
    // Reads one value into a buffer filled with '#', checks that the returned count equals the
    // length up to the first NUL, and returns that text. The defaults match the common call: "DEF"
    // as default, 4096 bytes, and the fixture file by its drive-letter name.
    std::string get(const char* section, const char* key, const char* def = "DEF", DWORD size = 4096,
                    const char* name = nullptr)
    {
        // The '#' fill leaves no stray NUL, so an unterminated result would show up as a count
        // that differs from strlen.
        std::string buf(size ? size : 1, '#');
        DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, name ? name : "C:\\cfg\\test.ini");
        EXPECT_EQ(n, std::strlen(buf.c_str())) << section << "/" << key;
        return std::string(buf.c_str());
    }
    zev_temp_root root;
    std::string file;
};

// One file packing every parsing case: a key before any section, comments, blanks around names and
// values, matched and unmatched quotes, empty and duplicate keys, a line with no '=', LF-only and
// CR-only line ends, text after a section's closing bracket, raw bytes, and a second spelling of
// an earlier section.
const std::string FIXTURE =
    "orphan=before any section\r\n"
    "; a comment\r\n"
    "[Globals]\r\n"
    "Name = Value  \r\n"
    "quoted=\"  padded  \"\r\n"
    "single='x'\r\n"
    "mixed=\"x'\r\n"
    "inner=a \"b\" c\r\n"
    "empty=\r\n"
    "dup=first\r\n"
    "DUP=second\r\n"
    "a line without equals\r\n"
    "\t spaced key \t= spaced value\r\n"
    ";hidden=commented\r\n"
    "eq=a=b\n"
    "lf=only\n"
    "cr=only\r"
    "[ Other ] trailing text\r\n"
    "key=other\r\n"
    "bytes=\x01\xff\x80 end\r\n"
    "[globals]\r\n"
    "late=in a repeated section\r\n";

}  // namespace

TEST_F(Profile, ReadsEntriesAsDocumented)
{
    zev_test_write_file(file, FIXTURE);
    // "DEF" in a case means the key must not be found. Of the uncommented cases: Name's trailing
    // blanks are cut, eq splits at the first '=', both spellings of the commented line give the
    // default, and orphan, which sits above any section, belongs to none.
    struct Case { const char* section; const char* key; const char* want; } cases[] = {
        {"Globals", "Name", "Value"},
        {"GLOBALS", "nAmE", "Value"},                  // names without regard to case
        {"Globals", "quoted", "  padded  "},           // one pair of quotes removed, inside kept
        {"Globals", "single", "x"},
        {"Globals", "mixed", "\"x'"},                  // quotes must match
        {"Globals", "inner", "a \"b\" c"},
        {"Globals", "empty", ""},                      // present but empty: not the default
        {"Globals", "dup", "first"},                   // the first duplicate wins
        {"Globals", "a line without equals", "DEF"},
        {"Globals", "spaced key", "spaced value"},
        {"Globals", ";hidden", "DEF"},
        {"Globals", "hidden", "DEF"},
        {"Globals", "eq", "a=b"},
        {"Globals", "lf", "only"},
        {"Globals", "cr", "only"},
        {"Other", "key", "other"},                     // "[ Other ] text": name trimmed
        {"Other", "bytes", "\x01\xff\x80 end"},
        {"Globals", "late", "DEF"},                    // a repeated section is not searched
        {"Globals", "orphan", "DEF"},
        {"Missing", "Name", "DEF"},
        {"Globals", "missing", "DEF"},
    };
    for (const Case& c : cases) EXPECT_EQ(get(c.section, c.key), c.want) << c.section << "/" << c.key;
    // A file that does not exist reads as if every key were missing.
    EXPECT_EQ(get("Globals", "Name", "DEF", 4096, "C:\\cfg\\nofile.ini"), "DEF");
}

TEST_F(Profile, DefaultsAndBufferSizes)
{
    std::string longv(5000, 'v');
    zev_test_write_file(file, "[S]\r\nlong=" + longv + "\r\nshort=abc\r\n");
    // A 5000-byte value in a 4096-byte buffer comes back cut to 4095 bytes plus the NUL, and get
    // checks that the count is 4095.
    EXPECT_EQ(get("S", "long"), std::string(4095, 'v'));
    // Size 3 holds two characters and the NUL, so "abc" becomes "ab"; with size 1 there is room
    // only for the NUL.
    EXPECT_EQ(get("S", "short", "", 3), "ab");
    EXPECT_EQ(get("S", "short", "", 1), "");
    EXPECT_EQ(get("S", "none", "dflt  \t"), "dflt");   // trailing blanks of the default go
    // A null default behaves as an empty one.
    EXPECT_EQ(get("S", "none", nullptr), "");
    // The default is cut like a found value: four bytes hold "XX9" and its NUL.
    EXPECT_EQ(get("S", "none", "XX9999", 4), "XX9");
    char buf[4] = {'#', '#', '#', '#'};
    // With size 0 the call returns 0 and writes nothing, not even a NUL.
    EXPECT_EQ(GetPrivateProfileStringA("S", "short", "", buf, 0, file.c_str()), 0u);
    EXPECT_EQ(buf[0], '#');                                // size 0 touches nothing
    // A null buffer with a nonzero size also returns 0.
    EXPECT_EQ(GetPrivateProfileStringA("S", "short", "", nullptr, 10, file.c_str()), 0u);
}

TEST_F(Profile, ListsSectionsAndKeys)
{
    zev_test_write_file(file, FIXTURE);
    char buf[256];
    // With both names null the call lists sections, each NUL-terminated, plus one closing NUL. n
    // stops before that last NUL, so n + 1 bytes cover the list: 8 + 6 + 1 = 15. "Globals" appears
    // once although "[globals]" repeats it, and "Other" shows trimmed.
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, file.c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("Globals\0Other\0", 15));
    // The section is matched without case, and its keys come back in file order.
    n = GetPrivateProfileStringA("other", nullptr, "", buf, sizeof buf, file.c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("key\0bytes\0", 11));
    // Six bytes hold "Glob", its NUL and the closing NUL, so the count is 4, the cut name without
    // its terminators.
    n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, 6, file.c_str());  // cut to fit
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(buf, 6), std::string("Glob\0\0", 6));
    // A missing section lists nothing: the count is 0 and the buffer still starts with a NUL.
    n = GetPrivateProfileStringA("Missing", nullptr, "", buf, sizeof buf, file.c_str());
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], '\0');
}

TEST_F(Profile, WritesKeepEveryOtherLine)
{
    // base has a comment line, a CRLF section with a padded, indented key and a trailing blank
    // line, and an LF-only section, so each case shows which bytes around the edit stay as they
    // were.
    const std::string base = "; head\r\n[A]\r\nk1=v1\r\n  Key2 = v2 \r\n\r\n[B]\nb=1\n";
    // A replaced line loses its padding but keeps the file's spelling of the key and that line's
    // own line end. A new key goes before the section's trailing blank line. Deleting a section
    // takes its blank line too. An unchanged value or a missing key leaves the file byte for byte.
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        std::string want;
    } cases[] = {
        {"replace in place, spelling and line end kept", "a", "KEY2", "new",
         "; head\r\n[A]\r\nk1=v1\r\nKey2=new\r\n\r\n[B]\nb=1\n"},
        {"replace in an LF section", "B", "b", "2", "; head\r\n[A]\r\nk1=v1\r\n  Key2 = v2 \r\n\r\n[B]\nb=2\n"},
        {"append after the section's last line", "A", "k3", "v3",
         "; head\r\n[A]\r\nk1=v1\r\n  Key2 = v2 \r\nk3=v3\r\n\r\n[B]\nb=1\n"},
        {"new section at the end", "C", "c", "x", base + "[C]\r\nc=x\r\n"},
        {"empty value", "A", "k1", "", "; head\r\n[A]\r\nk1=\r\n  Key2 = v2 \r\n\r\n[B]\nb=1\n"},
        {"delete a key", "A", "k1", nullptr, "; head\r\n[A]\r\n  Key2 = v2 \r\n\r\n[B]\nb=1\n"},
        {"delete a section", "A", nullptr, nullptr, "; head\r\n[B]\nb=1\n"},
        {"delete a missing key", "A", "none", nullptr, base},
        {"unchanged value", "a", "key2", "v2", base},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of base, and each write must report success even when
        // it changes nothing.
        zev_test_write_file(file, base);
        EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, file.c_str())) << c.what;
        EXPECT_EQ(zev_test_read_file(file), c.want) << c.what;
    }
}

TEST_F(Profile, DeletingAKeyThatStandsTwiceLeavesItAbsent)
{
    // The second copy would read once the first is gone; a repeated section is never read.
    zev_test_write_file(file, std::string("[Fuzz]\r\nwritten=1\r\n\0\0=x\r\nkept=2\r\n WRITTEN = 3\r\n"
                                          "[fuzz]\r\nwritten=4\r\n", 66));
    // Both lines that match "written" without case in the first [Fuzz] section go, " WRITTEN = 3"
    // included. The line whose key is two NUL bytes and the repeated [fuzz] section stay. The
    // lengths 66 and 41 are passed because the contents hold NUL bytes, where a plain literal
    // would end.
    EXPECT_TRUE(WritePrivateProfileStringA("Fuzz", "written", nullptr, file.c_str()));
    // written=4 still exists in the repeated section, but only the first section is searched, so
    // the default comes back.
    EXPECT_EQ(get("Fuzz", "written"), "DEF");
    EXPECT_EQ(get("Fuzz", "kept"), "2");
    EXPECT_EQ(zev_test_read_file(file), std::string("[Fuzz]\r\n\0\0=x\r\nkept=2\r\n[fuzz]\r\nwritten=4\r\n", 41));
}

TEST_F(Profile, NamesThatCouldNotBeReadBackAreRefused)
{
    const std::string base = "[S]\r\nk=v\r\n";
    struct {
        const char* section;
        const char* key;
    } names[] = {{"S", "a=b"}, {"S", "[T]"}, {"S", ";c"}, {"S", "x]"}, {"S", "line\r\n[Evil]"}, {"S", "lf\nk"},
                 {"S]x", "k"}, {"S[", "k"}, {"S=", "k"}, {"S;", "k"}, {"S\r\nk=v", "k"}, {"S\n", nullptr}};
    // Every name holds a character that would change how its line parses: '=', a bracket, ';' or a
    // line break. The write must fail with ERROR_INVALID_PARAMETER and leave the file untouched.
    for (const auto& n : names) {
        zev_test_write_file(file, base);
        // Cleared first so a code left by an earlier call cannot satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(n.section, n.key, "v", file.c_str())) << n.section << "/" << n.key;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << n.section;
        EXPECT_EQ(zev_test_read_file(file), base) << n.section;
        // In each case one name is bad: the section when it is not "S", else the key.
        const bool section_ok = std::string(n.section) == "S";
        EXPECT_EQ(zev_profile_name_is_writable(n.section), section_ok) << n.section;
        // A null key is the section-delete case, so only the section name is checked there.
        if (n.key) {
            EXPECT_EQ(zev_profile_name_is_writable(n.key), !section_ok) << n.key;
        }
    }
    // Every other byte in a name is written and read back.
    EXPECT_TRUE(WritePrivateProfileStringA("a b.c/d\\e \"q\"", "k'ey (1) \xC3\xA9", "w", file.c_str()));
    EXPECT_EQ(get("A B.C/D\\E \"Q\"", "K'EY (1) \xC3\xA9"), "w");
}

TEST_F(Profile, CreatesFilesButNotFolders)
{
    // A missing file is created in a folder that exists, holding just the section header and the
    // key with CRLF ends.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", "C:\\cfg\\new.ini"));
    EXPECT_EQ(zev_test_read_file(root.c() / "cfg" / "new.ini"), "[S]\r\nk=v\r\n");
    // When the folder is missing, the write fails and no folder is made.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "C:\\nofolder\\new.ini"));
    EXPECT_FALSE(fs::exists(root.c() / "nofolder"));
    // Deleting from a missing file succeeds without creating the file.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, "C:\\cfg\\absent.ini"));  // nothing to delete
    EXPECT_FALSE(fs::exists(root.c() / "cfg" / "absent.ini"));

    // A bare name lives in the Windows folder, and no ".ini" is added.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "w", "Bare"));
    EXPECT_EQ(zev_test_read_file(root.c() / "Windows" / "Bare"), "[S]\r\nk=w\r\n");
    // Reading "bare" finds the file written as "Bare", with section and key in other case too.
    EXPECT_EQ(get("s", "K", "", 100, "bare"), "w");

    // A file without a final line end gets one before the new line.
    zev_test_write_file(file, "[S]\r\na=1");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "b", "2", file.c_str()));
    EXPECT_EQ(zev_test_read_file(file), "[S]\r\na=1\r\nb=2\r\n");
}

TEST_F(Profile, FailedWriteLeavesTheOldFileWhole)
{
    zev_test_write_file(file, "[S]\r\nk=old\r\n");
    // With a write fault the call fails. Both the file and a later read keep the old value, so the
    // in-memory copy did not move ahead of the disk.
    zev_fault_inject(zev_fault::write);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "new", file.c_str()));
    EXPECT_EQ(zev_test_read_file(file), "[S]\r\nk=old\r\n");
    EXPECT_EQ(get("S", "k"), "old");
    // A file that cannot be read is not replaced either.
    zev_profile_cache_clear();
    zev_fault_inject(zev_fault::open);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "new", file.c_str()));
    EXPECT_EQ(zev_test_read_file(file), "[S]\r\nk=old\r\n");
    // Only test.ini may remain in cfg; a failed write must leave no side file there.
    for (const auto& e : fs::directory_iterator(root.c() / "cfg"))
        EXPECT_EQ(e.path().filename(), "test.ini");  // no temporary file left behind
}

TEST_F(Profile, SeesChangesMadeByOthers)
{
    zev_test_write_file(file, "[S]\r\nk=1\r\n");
    EXPECT_EQ(get("S", "k"), "1");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "2", file.c_str()));
    EXPECT_EQ(get("S", "k"), "2");
    fs::path other = root.c() / "cfg" / "other.ini";
    zev_test_write_file(other, "[S]\r\nk=3\r\n");
    // rename swaps the file in one step; the next read must see the new file instead of reusing
    // what it cached after the write.
    fs::rename(other, file);  // another process replaced it
    EXPECT_EQ(get("S", "k"), "3");
}

TEST_F(Profile, ApplicationProfileInTheRegistry)
{
    // Nothing is stored yet, so the given default 7 comes back.
    EXPECT_EQ(zev_app_profile_get_int("Maker", "App", "Options", "WordSel", 7), 7u);
    EXPECT_TRUE(zev_app_profile_write_int("Maker", "App", "Options", "WordSel", -2));
    // Written as -2 and read back through the unsigned result with a cast, with section and key in
    // other case.
    EXPECT_EQ(int(zev_app_profile_get_int("Maker", "App", "options", "wordsel", 7)), -2);
    std::string data;
    EXPECT_FALSE(zev_app_profile_get_binary("Maker", "App", "Options", "Frame", data));
    const char bytes[] = {1, 0, 2, '\xff'};
    EXPECT_TRUE(zev_app_profile_write_binary("Maker", "App", "Options", "Frame", bytes, 4));
    EXPECT_TRUE(zev_app_profile_get_binary("Maker", "App", "Options", "Frame", data));
    EXPECT_EQ(data, std::string(bytes, 4));
    // A value written as an integer is refused by the binary getter.
    EXPECT_FALSE(zev_app_profile_get_binary("Maker", "App", "Options", "WordSel", data));  // not binary
    HKEY k;
    // The values live in the registry under HKEY_CURRENT_USER, at Software followed by the three
    // names passed to each call.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker\\App\\Options", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

TEST_F(Profile, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int EACH = 40;
    // After fork both processes write 40 distinct keys to the same file at once; the parent then
    // checks that all 80 survived each other's writes.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const char* who = child == 0 ? "child" : "parent";
    for (int i = 0; i < EACH; ++i) {
        std::string key = std::string(who) + std::to_string(i);
        // The child reports a failed write through its exit code, since its own gtest failures
        // would not reach the parent.
        if (!WritePrivateProfileStringA("S", key.c_str(), "1", file.c_str()) && child == 0) ::_exit(1);
    }
    // _exit ends the child without running gtest's end-of-run work or static destructors, which
    // belong to the parent.
    if (child == 0) ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const char* w : {"child", "parent"})
        for (int i = 0; i < EACH; ++i) EXPECT_EQ(get("S", (w + std::to_string(i)).c_str()), "1") << w << i;
}

TEST_F(Profile, HugeFileReadsAsMissingAndIsNotReplaced)
{
    zev_test_write_file(file, "[S]\r\nk=v\r\n");
    // One byte past 64 MiB; resize_file leaves the file sparse, and the test expects it to read as
    // missing.
    fs::resize_file(file, (uintmax_t(64) << 20) + 1);  // sparse: cheap to make
    EXPECT_EQ(get("S", "k"), "DEF");
    // The write fails instead of replacing the oversized file, whose size stays as it was.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "new", file.c_str()));
    EXPECT_EQ(fs::file_size(file), (uintmax_t(64) << 20) + 1);
}
