// The registry store: missing key vs missing value, types and sizes, key creation, names without
// regard to case, persistence, other writers, damaged files, provided values and faults.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/fault.h"
#include "platform/registry.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Hives live in a temporary folder. A fixed computer name and documents path make the provided
// values predictable, and faults are cleared and the registry reloaded so each test starts from
// disk.
class Registry : public ::testing::Test {
protected:
    Registry() : root("registry") {}
    void SetUp() override
    {
        setenv("ZEV_REGISTRY_DIR", (root / "reg").c_str(), 1);
        setenv("ZEV_COMPUTER_NAME", "buildbox", 1);
        setenv("ZEV_DOCUMENTS", "C:\\Users\\Ann\\Documents", 1);
        zev_fault_clear();
        zev_registry_reload();
    }
    void TearDown() override { zev_fault_clear(); }
    // Creates or opens a key with full access and fails the test unless the call returns
    // ERROR_SUCCESS; the disposition, when asked for, says whether the key was new.
    HKEY create(HKEY parent, const char* path, DWORD* disposition = nullptr)
    {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExA(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, disposition),
                  ERROR_SUCCESS)
            << path;
        return k;
    }
    void set_text(HKEY k, const char* name, const char* text)
    {
        // The size counts the terminating NUL, as REG_SZ writers pass it.
        EXPECT_EQ(RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text) + 1)),
                  ERROR_SUCCESS);
    }
    // The text of a REG_SZ value, or "<error n>".
    std::string text(HKEY parent, const char* path, const char* name)
    {
        HKEY k = nullptr;
        LSTATUS rc = RegOpenKeyExA(parent, path, 0, KEY_QUERY_VALUE, &k);
        // A key that cannot be opened gives "<open rc>", a missing value "<query rc>" and another
        // type "<type n>". ERROR_FILE_NOT_FOUND is 2, hence the "<open 2>" and "<query 2>" checks
        // in the tests.
        if (rc != ERROR_SUCCESS) return "<open " + std::to_string(rc) + ">";
        // Zero-filled so a short value read without its own NUL still ends inside the buffer.
        char buf[4096] = {};
        DWORD size = sizeof buf, type = 0;
        rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
        RegCloseKey(k);
        if (rc != ERROR_SUCCESS) return "<query " + std::to_string(rc) + ">";
        if (type != REG_SZ) return "<type " + std::to_string(type) + ">";
        return std::string(buf);
    }
    // Each root key keeps one hive file, named after it with ".hive", in the registry folder.
    fs::path hive_file(const char* name) const { return root / "reg" / (std::string(name) + ".hive"); }
    zev_temp_root root;
};

}  // namespace

TEST_F(Registry, MissingKeyAndMissingValueAreDistinctFailures)
{
    HKEY k = nullptr;
    // A failed open leaves the output handle null.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
    HKEY made = create(HKEY_CURRENT_USER, "Software\\Maker");
    DWORD type = 0, size = 0;
    // A missing value in an existing key also gives ERROR_FILE_NOT_FOUND; only the failing call
    // tells the two cases apart.
    EXPECT_EQ(RegQueryValueExA(made, "absent", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Nobody", "x"), "<open 2>");
    EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Maker", "x"), "<query 2>");
    EXPECT_EQ(RegCloseKey(made), ERROR_SUCCESS);
    // A second close of the same handle, and any use after the close, gives ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegCloseKey(made), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(made, "x", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, TypesAndSizes)
{
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Maker\\Types");
    const char* t = "hello";
    DWORD d = 0xC0FFEE;
    double x = 1.0 / 3.0;
    EXPECT_EQ(RegSetValueExA(k, "text", 0, REG_SZ, reinterpret_cast<const BYTE*>(t), 6), ERROR_SUCCESS);
    // Stored without a NUL; the query reports 6 for "NOZERO", so a terminator is added and the
    // name matched without case.
    EXPECT_EQ(RegSetValueExA(k, "nozero", 0, REG_SZ, reinterpret_cast<const BYTE*>(t), 5), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(k, "dword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(k, "double", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&x), 8), ERROR_SUCCESS);
    // An empty name sets the key's default value, which a null name reads too.
    EXPECT_EQ(RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("dflt"), 5), ERROR_SUCCESS);
    // A REG_DWORD given 2 bytes keeps its size of 2; nothing pads it to 4.
    EXPECT_EQ(RegSetValueExA(k, "short", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), 2), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(k, "qword", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&x), 8), ERROR_SUCCESS);

    struct Case { const char* name; DWORD type; DWORD size; } cases[] = {
        {"text", REG_SZ, 6}, {"NOZERO", REG_SZ, 6}, {"dword", REG_DWORD, 4}, {"double", REG_BINARY, 8},
        {nullptr, REG_SZ, 5}, {"", REG_SZ, 5}, {"short", REG_DWORD, 2}, {"qword", REG_QWORD, 8},
    };
    // The second round runs after zev_registry_reload, so types and sizes must survive the trip
    // through the hive file.
    for (int round = 0; round < 2; ++round) {  // the second round reads the file again
        for (const Case& c : cases) {
            DWORD type = 0, size = 0;
            EXPECT_EQ(RegQueryValueExA(k, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << c.name;
            EXPECT_EQ(type, c.type) << (c.name ? c.name : "(null)");
            EXPECT_EQ(size, c.size) << (c.name ? c.name : "(null)");
        }
        zev_registry_reload();
    }

    char small[3] = {'#', '#', '#'};
    DWORD size = sizeof small, type = 0;
    // A 3-byte buffer for a 6-byte value gives ERROR_MORE_DATA, sets size to the 6 bytes needed
    // and copies nothing.
    EXPECT_EQ(RegQueryValueExA(k, "text", nullptr, &type, reinterpret_cast<LPBYTE>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(small[0], '#');  // untouched
    DWORD got = 0;
    size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "dword", nullptr, &type, reinterpret_cast<LPBYTE>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(got, d);
    double y = 0;
    size = 8;
    EXPECT_EQ(RegQueryValueExA(k, "double", nullptr, &type, reinterpret_cast<LPBYTE>(&y), &size), ERROR_SUCCESS);
    EXPECT_EQ(y, x);  // all eight bytes survive the text file
    // A data buffer without a size pointer is refused.
    EXPECT_EQ(RegQueryValueExA(k, "text", nullptr, &type, reinterpret_cast<LPBYTE>(small), nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(k);
}

TEST_F(Registry, CreatesKeysAndMatchesNamesWithoutCase)
{
    DWORD disposition = 0;
    HKEY top = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quorvane Systems", 0, KEY_READ, &top),
              ERROR_FILE_NOT_FOUND);
    // All missing levels are made in one call; the disposition describes the last key, which is
    // new.
    HKEY deep = create(HKEY_LOCAL_MACHINE, "Software\\Quorvane Systems\\Deep\\Er", &disposition);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    set_text(deep, "Location", "C:\\Program Files\\X");
    RegCloseKey(deep);

    // Opened for reading, a key still takes new sub-keys (one level at a time, as callers do).
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &top), ERROR_SUCCESS);
    // A path in other case reaches the key made above, so the disposition says it was opened.
    HKEY again = create(top, "quorvane systems\\DEEP\\er", &disposition);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    HKEY sub = create(top, "quorvane systems\\New", &disposition);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    set_text(again, "LOCATION", "D:\\y");  // same value, first spelling kept
    RegCloseKey(again);
    RegCloseKey(sub);
    RegCloseKey(top);

    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, "software\\QUORVANE SYSTEMS\\deep\\er", "location"), "D:\\y");
    // The hive is text: a version header, a comment naming the hive, a bracketed line for each
    // stored key, and a "name" = type "data" line for each value. Backslashes in the data appear
    // as single backslashes.
    std::string disk = zev_test_read_file(hive_file("HKEY_LOCAL_MACHINE"));
    // The provided key "SOFTWARE" keeps its spelling; keys above a written key are implied.
    EXPECT_EQ(disk, "ZEV-REGISTRY 1\n; registry hive HKEY_LOCAL_MACHINE\n"
                    "[SOFTWARE\\Quorvane Systems\\Deep\\Er]\n\"Location\" = sz \"D:\\y\"\n"
                    "[SOFTWARE\\Quorvane Systems\\New]\n");  // an empty key persists

    HKEY bad = nullptr;
    // A leading backslash or an empty component gives ERROR_BAD_PATHNAME, while one trailing
    // backslash is accepted.
    for (const char* path : {"\\Software", "Software\\\\X"})
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &bad), ERROR_BAD_PATHNAME) << path;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\", 0, KEY_READ, &bad), ERROR_SUCCESS);
    RegCloseKey(bad);
}

TEST_F(Registry, PersistsAndSeesOtherWriters)
{
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Maker");
    // Quotes, a percent sign, brackets, a tab, a newline and a high byte must come back unchanged
    // after the reload from disk.
    set_text(k, "q", "a \"quoted\" 100% [text]\twith\nbreaks \xe9");
    RegCloseKey(k);
    zev_registry_reload();
    EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Maker", "q"), "a \"quoted\" 100% [text]\twith\nbreaks \xe9");

    // Another process (a stand-in program) writes the file in the documented form.
    fs::path tmp = root / "reg" / "other";
    // These lines end in CRLF, where the store itself writes LF. "%22" in sz data reads back as a
    // double quote.
    zev_test_write_file(tmp, "ZEV-REGISTRY 1\r\n[Software\\Maker]\r\n\"q\" = sz \"from %22outside%22\"\r\n"
                             "\"n\" = dword 4294967295\r\n");
    // The rename puts the new hive in place in one step, and the next query sees it without a
    // reload.
    fs::rename(tmp, hive_file("HKEY_CURRENT_USER"));
    EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Maker", "q"), "from \"outside\"");
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker", 0, KEY_READ, &again), ERROR_SUCCESS);
    DWORD n = 0, size = 4, type = 0;
    // Written as "n" and read as "N": value names match without case.
    EXPECT_EQ(RegQueryValueExA(again, "N", nullptr, &type, reinterpret_cast<LPBYTE>(&n), &size), ERROR_SUCCESS);
    // 4294967295 is the largest 32-bit value, so it fits a dword exactly.
    EXPECT_EQ(n, 0xFFFFFFFFu);
    RegCloseKey(again);
}

TEST_F(Registry, DamagedFileIsReadAsFarAsItMakesSense)
{
    fs::create_directories(root / "reg");
    // A value before any key, a dword with trailing letters or beyond 32 bits, binary with a
    // non-hex digit, an unterminated string, a junk line and a last line cut short must each read
    // as missing, while the sound value "a" still reads.
    const std::string damaged =
        "ZEV-REGISTRY 1\n"
        "\"orphan\" = sz \"no key yet\"\n"
        "[Software\\Good]\n"
        "\"a\" = sz \"kept\"\n"
        "\"b\" = dword 12x\n"
        "\"c\" = binary 0g\n"
        "garbage line \x01\x02\xff\n"
        "\"d\" = dword 99999999999\n"
        "\"e\" = sz \"unterminated\n"
        "\"f\" = binary 0102\n"
        "[Software\\\\Bad]\n"
        "\"x\" = sz \"lost\"\n"
        "[Software\\Cut]\n"
        "\"g\" = sz \"tr";  // a truncated last line
    zev_test_write_file(hive_file("HKEY_CURRENT_USER"), damaged);
    EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Good", "a"), "kept");
    for (const char* name : {"b", "c", "d", "e", "orphan"})
        EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Good", name), "<query 2>") << name;
    EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Cut", "g"), "<query 2>");

    // The first write keeps the damaged original aside and everything readable survives.
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Good");
    set_text(k, "new", "1");
    RegCloseKey(k);
    EXPECT_EQ(zev_test_read_file(hive_file("HKEY_CURRENT_USER").string() + ".damaged"), damaged);
    // Reloading from disk shows the rewritten hive holds both the old readable value and the new
    // one.
    zev_registry_reload();
    EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Good", "a"), "kept");
    EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Good", "new"), "1");
}

TEST_F(Registry, ProvidedValuesAreNotStoredUntilSet)
{
    // The computer name comes from ZEV_COMPUTER_NAME set in SetUp and is given upper-cased.
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName",
                   "ComputerName"),
              "BUILDBOX");
    const char* shell_folders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    // The documents path is offered only once its folder exists under the root.
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, shell_folders, "Personal"), "<query 2>");  // no such folder yet
    fs::create_directories(root.c("Users/Ann/Documents"));
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, shell_folders, "Personal"), "C:\\Users\\Ann\\Documents");
    EXPECT_EQ(text(HKEY_CLASSES_ROOT, ".PNG", "Content Type"), "image/png");
    // A seeded value reads like a stored one, with the name matched without case.
    zev_registry_seed(HKEY_LOCAL_MACHINE, "Software\\Maker", "Product_location", "C:\\Maker\\Product");
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, "Software\\Maker", "product_location"), "C:\\Maker\\Product");

    HKEY k = create(HKEY_LOCAL_MACHINE, "Software\\Other");
    RegCloseKey(k);
    // Creating an unrelated key forces a hive write; the file must hold none of the provided or
    // seeded names.
    std::string disk = zev_test_read_file(hive_file("HKEY_LOCAL_MACHINE"));
    EXPECT_EQ(disk.find("ComputerName"), std::string::npos) << disk;
    EXPECT_EQ(disk.find("Maker"), std::string::npos) << disk;

    k = create(HKEY_LOCAL_MACHINE, "Software\\Maker");
    // Once it is set explicitly, the value is stored in the hive and survives a reload.
    set_text(k, "Product_location", "E:\\Moved");
    RegCloseKey(k);
    zev_registry_reload();
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, "Software\\Maker", "product_location"), "E:\\Moved");
    EXPECT_NE(zev_test_read_file(hive_file("HKEY_LOCAL_MACHINE")).find("\"Product_location\" = sz \"E:\\Moved\""),
              std::string::npos);
}

TEST_F(Registry, FaultsAndFailedWrites)
{
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Maker");
    set_text(k, "v", "old");
    // The registry fault makes exactly the next call fail with ERROR_ACCESS_DENIED; the read that
    // follows succeeds.
    zev_fault_inject(zev_fault::registry);
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker", 0, KEY_READ, &other), ERROR_ACCESS_DENIED);
    EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Maker", "v"), "old");  // one call only

    std::string before = zev_test_read_file(hive_file("HKEY_CURRENT_USER"));
    zev_fault_inject(zev_fault::write);
    EXPECT_NE(RegSetValueExA(k, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("new"), 4), ERROR_SUCCESS);
    // A failed set leaves the hive file byte for byte as it was, and the value in memory stays
    // old.
    EXPECT_EQ(zev_test_read_file(hive_file("HKEY_CURRENT_USER")), before);
    EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Maker", "v"), "old");  // memory follows the file

    // A hive file that cannot be read is never replaced by a write.
    zev_registry_reload();
    zev_fault_inject(zev_fault::open);
    EXPECT_NE(RegSetValueExA(k, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("new"), 4), ERROR_SUCCESS);
    EXPECT_EQ(zev_test_read_file(hive_file("HKEY_CURRENT_USER")), before);
    RegCloseKey(k);
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int EACH = 40;
    // The key is opened before fork, so each process writes through its own copy of the handle.
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Shared");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const char* who = child == 0 ? "child" : "parent";
    for (int i = 0; i < EACH; ++i) {
        std::string name = std::string(who) + std::to_string(i);
        LSTATUS rc = RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
        // The child reports a failed set through its exit code, since its gtest failures would not
        // reach the parent.
        if (rc != ERROR_SUCCESS && child == 0) ::_exit(1);
    }
    if (child == 0) ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    RegCloseKey(k);
    for (const char* w : {"child", "parent"})
        for (int i = 0; i < EACH; ++i)
            EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Shared", (w + std::to_string(i)).c_str()), "1") << w << i;
}

TEST_F(Registry, HugeHiveIsNotReadNorReplaced)
{
    zev_test_write_file(hive_file("HKEY_CURRENT_USER"), "ZEV-REGISTRY 1\n[Software\\Big]\n\"a\" = sz \"x\"\n");
    fs::resize_file(hive_file("HKEY_CURRENT_USER"), (uintmax_t(64) << 20) + 1);
    // Past 64 MiB the hive is not read, so even the key reads as missing.
    EXPECT_EQ(text(HKEY_CURRENT_USER, "Software\\Big", "a"), "<open 2>");
    HKEY k = nullptr;
    // Creating a key in that hive is refused with ERROR_ACCESS_DENIED, and the oversized file
    // keeps its size.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Big", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(fs::file_size(hive_file("HKEY_CURRENT_USER")), (uintmax_t(64) << 20) + 1);
}
