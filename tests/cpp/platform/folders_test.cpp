// Well-known folders, the shell's path helpers, modules and version blocks, system names,
// UUIDs and MulDiv.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>

#include "platform/folders.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/shell_paths.h"
#include "platform/sysinfo.h"
#include "platform/uuid.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A fresh temporary root with no folder variable set: the C: drive is the root's own default.
class Folders : public ::testing::Test {
protected:
    // Each test gets its own temporary root named "folders", held in root, so the drive mapping
    // the tests check lies under that root for the test's lifetime.
    Folders() : root("folders") {}
    void SetUp() override
    {
        // Clearing ZEV_DRIVE_C leaves C: at the root's default, which the tests reach as root /
        // "drive_c". Setting ZEV_USER_NAME to Ann fixes the user part of every per-user default
        // and the name GetUserNameA returns.
        unsetenv("ZEV_DRIVE_C");
        setenv("ZEV_USER_NAME", "Ann", 1);
    }
    zev_temp_root root;
};

}  // namespace

TEST_F(Folders, DefaultsLieInsideTheDriveMappingAndExist)
{
    // Each case pairs a CSIDL with the Windows path expected. CSIDL_FLAG_CREATE on the x86 case
    // does not change the path returned.
    struct Case { int csidl; const char* path; } cases[] = {
        {CSIDL_APPDATA, "C:\\Users\\Ann\\AppData\\Roaming"},
        {CSIDL_LOCAL_APPDATA, "C:\\Users\\Ann\\AppData\\Local"},
        {CSIDL_COMMON_APPDATA, "C:\\ProgramData"},
        {CSIDL_PERSONAL, "C:\\Users\\Ann\\Documents"},
        {CSIDL_PROGRAM_FILES, "C:\\Program Files"},
        {CSIDL_PROGRAM_FILESX86 | CSIDL_FLAG_CREATE, "C:\\Program Files (x86)"},
        {CSIDL_WINDOWS, "C:\\Windows"},
        {CSIDL_SYSTEM, "C:\\Windows\\System32"},
    };
    for (const auto& k : cases) {
        char path[MAX_PATH];
        // The defaults come back as S_OK and already exist on the host: zev_os_path maps each
        // returned Windows path to a host directory, even without CSIDL_FLAG_CREATE.
        EXPECT_EQ(SHGetFolderPathA(nullptr, k.csidl, nullptr, 0, path), S_OK) << k.path;
        EXPECT_STREQ(path, k.path);
        EXPECT_TRUE(fs::is_directory(zev_os_path(path))) << k.path;
    }
    // Documents of user Ann lands at root/drive_c/Users/Ann/Documents, so C: is the drive_c folder
    // of the temporary root.
    EXPECT_TRUE(fs::is_directory(root / "drive_c" / "Users" / "Ann" / "Documents"));
    char path[MAX_PATH];
    // An id that is not in the table gives E_INVALIDARG.
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x77, nullptr, 0, path), E_INVALIDARG);

    char buf[MAX_PATH];
    // When the text fits, the return is its length without the terminator: "C:\\Windows" is 10
    // characters.
    EXPECT_EQ(GetWindowsDirectoryA(buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "C:\\Windows");
    // With a buffer of 5 the return is 11, the 10 characters plus the terminator, which is the
    // size to ask for.
    EXPECT_EQ(GetWindowsDirectoryA(buf, 5), 11u);  // too small: the size needed
}

TEST_F(Folders, EnvironmentNamesFoldersThatAreMadeOnlyWhenAsked)
{
    fs::path docs = root / "My Docs";
    // ZEV_DOCUMENTS takes a host path and ZEV_APPDATA takes a Windows path; each overrides its
    // default.
    setenv("ZEV_DOCUMENTS", docs.c_str(), 1);
    setenv("ZEV_APPDATA", "D:\\Roaming\\", 1);
    char path[MAX_PATH];
    // The named folder is not there yet, so the call returns S_FALSE. It still fills in the
    // Windows form of docs and makes nothing.
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, path), S_FALSE);
    EXPECT_EQ(std::string(path), zev_windows_path(docs.string()));
    EXPECT_FALSE(fs::exists(docs));
    // With CSIDL_FLAG_CREATE the folder is made and the result becomes S_OK.
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_TRUE(fs::is_directory(docs));
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path), S_FALSE);
    // The variable's trailing backslash is dropped from the returned path.
    EXPECT_STREQ(path, "D:\\Roaming");

    // Pointing the drive elsewhere moves every default.
    setenv("ZEV_DRIVE_C", (root / "other").c_str(), 1);
    // Once ZEV_DRIVE_C points at root/other, the Program Files default is made under that folder
    // instead.
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, path), S_OK);
    EXPECT_TRUE(fs::is_directory(root / "other" / "Program Files"));
}

TEST_F(Folders, TempPathEndsInABackslash)
{
    char buf[MAX_PATH];
    DWORD n = GetTempPathA(sizeof buf, buf);
    // The default temp folder sits under the user's Local AppData and ends in a backslash. The
    // return is its length without the terminator.
    EXPECT_STREQ(buf, "C:\\Users\\Ann\\AppData\\Local\\Temp\\");
    EXPECT_EQ(n, std::strlen(buf));
    EXPECT_TRUE(fs::is_directory(root / "drive_c" / "Users" / "Ann" / "AppData" / "Local" / "Temp"));
    // A host path in TEMP comes back with its slashes turned into backslashes, keeping the
    // trailing one.
    setenv("TEMP", "/var/tmp/", 1);
    GetTempPathA(sizeof buf, buf);
    EXPECT_STREQ(buf, "\\var\\tmp\\");
    // "\\var\\tmp\\" is 9 characters, so a 3-byte buffer gets 10 back, the size including the
    // terminator.
    EXPECT_EQ(GetTempPathA(3, buf), 10u);
}

TEST(ShellPaths, EditTheTextAsTheShellDoes)
{
    // A trailing backslash is cut alone ("C:\\dir\\"), the root backslash after a drive stays, a
    // bare name empties with TRUE, forward slashes count as separators, and FALSE means nothing
    // changed ("C:\\", "").
    struct Case { const char* in; const char* out; BOOL changed; } remove_spec[] = {
        {"C:\\dir\\file.txt", "C:\\dir", TRUE}, {"C:\\file.txt", "C:\\", TRUE}, {"C:\\", "C:\\", FALSE},
        {"\\file", "\\", TRUE},                 {"file", "", TRUE},             {"C:\\dir\\", "C:\\dir", TRUE},
        {"/home/u/x.so", "/home/u", TRUE},      {"", "", FALSE},
    };
    for (const auto& k : remove_spec) {
        char buf[MAX_PATH];
        std::strcpy(buf, k.in);
        EXPECT_EQ(PathRemoveFileSpecA(buf), k.changed) << k.in;
        EXPECT_STREQ(buf, k.out) << k.in;
    }
    // The last component is kept with any trailing backslash ("sub\\"), and a drive prefix without
    // a backslash is stripped too.
    struct Pair { const char* in; const char* out; } strip[] = {
        {"C:\\dir\\file.txt", "file.txt"}, {"C:\\dir\\sub\\", "sub\\"}, {"file", "file"}, {"C:x.txt", "x.txt"},
    };
    for (const auto& k : strip) {
        char buf[MAX_PATH];
        std::strcpy(buf, k.in);
        PathStripPathA(buf);
        EXPECT_STREQ(buf, k.out) << k.in;
    }
    // Only a dot in the final component counts: the dot in folder "a.b" is ignored, ".gz" is
    // removed, and a trailing bare dot goes.
    Pair ext[] = {{"C:\\a.b\\c.tar.gz", "C:\\a.b\\c.tar"}, {"C:\\a.b\\c", "C:\\a.b\\c"}, {"x.", "x"}};
    for (const auto& k : ext) {
        char buf[MAX_PATH];
        std::strcpy(buf, k.in);
        PathRemoveExtensionA(buf);
        EXPECT_STREQ(buf, k.out) << k.in;
    }
    char buf[MAX_PATH] = "C:\\dir";
    // "C:\\dir" is 6 characters. The backslash goes at index 6, and the return points at the
    // terminator after it, buf + 7.
    EXPECT_EQ(PathAddBackslashA(buf), buf + 7);
    EXPECT_STREQ(buf, "C:\\dir\\");
    PathAddBackslashA(buf);
    EXPECT_STREQ(buf, "C:\\dir\\");
    // MAX_PATH-1 characters plus the terminator already fill the buffer, so there is no room and
    // the call returns nullptr.
    std::string longest(MAX_PATH - 1, 'a');
    std::strcpy(buf, longest.c_str());
    EXPECT_EQ(PathAddBackslashA(buf), nullptr);

    // max counts the terminator, so the output holds at most max-1 characters.
    // "C:\\pa...\\sample.txt" is 19 characters for a max of 20. A name too long alone is cut to
    // "a_very_l..." (11 characters), and a max of 3 leaves only two dots.
    struct Compact { const char* in; UINT max; const char* out; } compact[] = {
        {"C:\\short.txt", 20, "C:\\short.txt"},
        {"C:\\path1\\path2\\sample.txt", 20, "C:\\pa...\\sample.txt"},
        {"C:\\path1\\path2\\a_very_long_name.txt", 12, "a_very_l..."},
        {"C:\\x\\y", 3, ".."},
    };
    for (const auto& k : compact) {
        char out[64];
        EXPECT_TRUE(PathCompactPathExA(out, k.in, k.max, 0));
        EXPECT_STREQ(out, k.out) << k.in;
        EXPECT_LT(std::strlen(out), k.max);
    }
}

TEST(Modules, NamesComeFromTheLoadedObjects)
{
    char self[MAX_PATH];
    // The layer is linked into the test program, so the module of this code and the main
    // executable report the same name.
    DWORD n = GetModuleFileNameA(zev_this_module(), self, sizeof self);
    ASSERT_GT(n, 0u);
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    EXPECT_STREQ(self, exe);  // this layer is linked into the test program
    // The name comes back as a Windows path, and zev_os_path maps it to the file /proc/self/exe
    // resolves to.
    EXPECT_NE(std::string(self).find("\\test_platform"), std::string::npos);
    EXPECT_EQ(zev_os_path(self), fs::canonical("/proc/self/exe").string());

    char small[5];
    // With 5 bytes the name is cut to 4 characters plus the terminator, the return equals the
    // buffer size, and the last error is ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::strlen(small), 4u);

    EXPECT_EQ(GetModuleHandleA(nullptr), zev_this_module());
    // The lookup matches the executable's name in upper case with .EXE, and it finds the loaded
    // libc under a .dll name.
    EXPECT_EQ(GetModuleHandleA("TEST_PLATFORM.EXE"), zev_this_module());
    EXPECT_NE(GetModuleHandleA("libc.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleA("no_such_module.dll"), nullptr);
    // An address that is no module, here a local variable, gives 0.
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(&n), exe, sizeof exe), 0u);

    // Loaded with DONT_RESOLVE_DLL_REFERENCES, the handle reports the path passed. FreeLibrary
    // succeeds once and fails on the released handle.
    HMODULE data = LoadLibraryExA(self, nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(data, nullptr);
    char name[MAX_PATH];
    GetModuleFileNameA(data, name, sizeof name);
    EXPECT_STREQ(name, self);
    EXPECT_TRUE(FreeLibrary(data));
    EXPECT_FALSE(FreeLibrary(data));
    // Without that flag, loading is refused with ERROR_NOT_SUPPORTED.
    EXPECT_EQ(LoadLibraryExA(self, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));

    // A Linux binary has no version block.
    DWORD handle = 7;
    // handle starts at 7 to show that the call zeroes it when no block is found.
    EXPECT_EQ(GetFileVersionInfoSizeA(self, &handle), 0u);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
    EXPECT_EQ(GetFileVersionInfoSizeA("C:\\no\\such.dll", &handle), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(Folders, VersionAndNamesAreConfigured)
{
    // With no variables set, the version reads 10.0 build 19045 with an empty service pack string.
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExA(&v));
    EXPECT_EQ(v.dwMajorVersion, 10u);
    EXPECT_EQ(v.dwMinorVersion, 0u);
    EXPECT_EQ(v.dwBuildNumber, 19045u);
    EXPECT_EQ(v.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    EXPECT_STREQ(v.szCSDVersion, "");

    // ZEV_WINDOWS_VERSION gives major, minor and build, ZEV_WINDOWS_CSD fills szCSDVersion, and
    // the extended struct reports service pack major 1.
    setenv("ZEV_WINDOWS_VERSION", "6.1.7601", 1);
    setenv("ZEV_WINDOWS_CSD", "Service Pack 1", 1);
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExA(&ex));
    EXPECT_EQ(ex.dwMajorVersion, 6u);
    EXPECT_EQ(ex.dwMinorVersion, 1u);
    EXPECT_EQ(ex.dwBuildNumber, 7601u);
    EXPECT_EQ(ex.wServicePackMajor, 1);
    EXPECT_STREQ(ex.szCSDVersion, "Service Pack 1");
    // A size field that matches neither struct makes the call fail.
    v.dwOSVersionInfoSize = 3;
    EXPECT_FALSE(GetVersionExA(&v));

    setenv("ZEV_COMPUTER_NAME", "builder-one.example.org", 1);
    char name[32];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    // The size comes back as 15, the length without the terminator.
    EXPECT_STREQ(name, "BUILDER-ONE.EXA");  // upper case, at most 15 characters
    EXPECT_EQ(size, 15u);
    size = 4;
    // A 4-byte buffer fails and sets size to 16, the 15 characters plus the terminator.
    EXPECT_FALSE(GetComputerNameA(name, &size));
    EXPECT_EQ(size, 16u);

    size = sizeof name;
    // Unlike the computer name, the returned size counts the terminator: "Ann" gives 4.
    ASSERT_TRUE(GetUserNameA(name, &size));
    EXPECT_STREQ(name, "Ann");
    EXPECT_EQ(size, 4u);
}

TEST(Uuids, AreRandomVersionFourInLowerCase)
{
    // Lower-case hex with a version digit of 4 and a variant digit of 8, 9, a or b.
    std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        UUID u;
        ASSERT_EQ(UuidCreate(&u), RPC_S_OK);
        RPC_CSTR text = nullptr;
        ASSERT_EQ(UuidToStringA(&u, &text), RPC_S_OK);
        std::string s(reinterpret_cast<char*>(text));
        EXPECT_TRUE(std::regex_match(s, form)) << s;
        seen.insert(s);
        UUID back;
        // Parsing the text back must give the same bytes, and RpcStringFreeA then nulls the
        // pointer.
        ASSERT_EQ(UuidFromStringA(text, &back), RPC_S_OK);
        EXPECT_EQ(std::memcmp(&back, &u, sizeof u), 0);
        RpcStringFreeA(&text);
        EXPECT_EQ(text, nullptr);
    }
    EXPECT_EQ(seen.size(), 50u);
    UUID u;
    EXPECT_EQ(UuidFromStringA(reinterpret_cast<RPC_CSTR>(const_cast<char*>("not-a-uuid")), &u), RPC_S_INVALID_STRING_UUID);
}

TEST(MulDivision, RoundsHalfAwayFromZero)
{
    // a*b/c rounds halves away from zero: 30/4 gives 8, -5/2 gives -3, and 14/-4 gives -4. A zero
    // divisor gives -1. 0x7FFFFFFF*2/2 shows the product does not overflow, and a quotient that
    // cannot fit in int, 0x7FFFFFFF*2/1, gives -1.
    struct Case { int a, b, c, r; } cases[] = {
        {10, 3, 4, 8},    {5, 1, 2, 3},       {-5, 1, 2, -3},        {7, 2, -4, -4},
        {1, 1, 0, -1},    {0x7FFFFFFF, 2, 2, 0x7FFFFFFF}, {0x7FFFFFFF, 2, 1, -1}, {96, 72, 96, 72},
    };
    for (const auto& k : cases) EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.r) << k.a << "*" << k.b << "/" << k.c;
}
