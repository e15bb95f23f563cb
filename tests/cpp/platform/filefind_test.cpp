// Folder searches: masks, sorted listings, dots entries and CFileFind's walk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/fileapi.h"
#include "platform/filefind.h"
#include "platform/winerror.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// The fixture builds a folder tree under a temporary root, and the tests reach it by its Windows
// name, C:\Lib.
class Find : public ::testing::Test {
protected:
    Find() : root("find") {}
    void SetUp() override
    {
        fs::path d = root.c("Lib");
        fs::create_directories(d / "Zeta");
        // The names test the folding of case (A.txt against b.txt), an upper-case extension, a
        // leading underscore, two dots, and no extension at all.
        for (const char* name : {"b.txt", "A.txt", "c.TXT", "_x", "a.tar.gz", "Readme"}) {
            std::ofstream out(d / name);
            // Each file holds its own name, so b.txt is 5 bytes long, as checked later.
            out << name;
        }
    }

    // Collects every name from FindFirstFileA and FindNextFileA. The walk must end with
    // ERROR_NO_MORE_FILES, and the handle must close.
    std::vector<std::string> list(const char* pattern)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(pattern, &fd);
        // No match gives an empty list.
        if (h == INVALID_HANDLE_VALUE) return names;
        do names.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return names;
    }
    zev_temp_root root;
};

using names = std::vector<std::string>;

}  // namespace

TEST(Masks, MatchAsWindowsDoes)
{
    // * matches any run and ? exactly one character, without regard to case. *.* also matches
    // names with no dot, while *. matches only those. An empty mask matches nothing. The long run
    // of a's checks that backtracking stops with no match.
    struct Case { const char* mask; const char* name; bool match; } cases[] = {
        {"*", "anything.x", true},       {"*.*", "noext", true},        {"*.txt", "A.TXT", true},
        {"*.txt", "a.txt.bak", false},   {"?.txt", "ab.txt", false},    {"?.txt", "b.txt", true},
        {"a*z", "abcz", true},           {"a*z", "abc", false},         {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaa", false},
        {"Readme.*", "readme", true},    {"Readme.*", "readme.md", true}, {"*.", "Readme", true},
        {"*.", "b.txt", false},          {"b.txt", "B.TXT", true},      {"", "x", false},
    };
    for (const auto& k : cases) EXPECT_EQ(zev_mask_match(k.mask, k.name), k.match) << k.mask << " " << k.name;
}

TEST_F(Find, ListingsAreSortedWithoutRegardToCase)
{
    // The sort folds case toward upper case: Zeta ('Z' 90) comes before _x ('_' 95). The dots
    // entries ('.' 46) come first, and a.tar.gz comes before A.txt because 'a' is before 'x' at
    // the fourth character.
    EXPECT_EQ(list("C:\\Lib\\*.*"), (names{".", "..", "a.tar.gz", "A.txt", "b.txt", "c.TXT", "Readme", "Zeta", "_x"}));
    // Forward slashes and a lower-case drive and folder are accepted.
    EXPECT_EQ(list("c:/lib/*.txt"), (names{"A.txt", "b.txt", "c.TXT"}));
    EXPECT_EQ(list("C:\\Lib\\?.txt"), (names{"A.txt", "b.txt", "c.TXT"}));
    EXPECT_EQ(list("C:\\Lib\\*."), (names{".", "..", "Readme", "Zeta", "_x"}));
    EXPECT_EQ(list("C:\\Lib\\readme"), (names{"Readme"}));
    // A pattern without wildcards that names a folder returns the folder itself, not its contents.
    EXPECT_EQ(list("C:\\Lib"), (names{"Lib"}));
    EXPECT_EQ(list("C:\\*"), (names{"Lib"}));  // a drive root has no dots entries

    WIN32_FIND_DATAA fd;
    EXPECT_EQ(FindFirstFileA("C:\\Lib\\*.doc", &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA("C:\\Nowhere\\*.*", &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // A pattern that ends in a separator finds nothing.
    EXPECT_EQ(FindFirstFileA("C:\\Lib\\", &fd), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &fd));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // A pointer that is not a find handle cannot be closed.
    EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(&fd)));
}

TEST_F(Find, EmptyFolderHoldsOnlyTheDots)
{
    EXPECT_EQ(list("C:\\Lib\\Zeta\\*.*"), (names{".", ".."}));
}

TEST_F(Find, CFileFindWalksEntriesWithTheirData)
{
    SetFileAttributesA("C:\\Lib\\b.txt", FILE_ATTRIBUTE_READONLY);
    CFileFind ff;
    // Before FindFile, no entry is loaded, so nothing reads as a folder.
    EXPECT_FALSE(ff.IsDirectory());  // nothing read yet
    BOOL more = ff.FindFile("C:\\lib\\*.*");
    ASSERT_TRUE(more);
    std::vector<std::string> seen;
    while (more) {
        // FindNextFile loads the next entry and returns whether another follows it. The loop
        // therefore still handles the entry loaded by the call that returned FALSE.
        more = ff.FindNextFile();
        if (ff.IsDots()) continue;
        seen.push_back(ff.GetFileName().str());
        if (ff.GetFileName() == "b.txt") {
            EXPECT_TRUE(ff.IsReadOnly());
            EXPECT_EQ(ff.GetLength(), 5u);
            // The path is built from the folder as the pattern gave it, keeping lower-case lib,
            // plus the stored name.
            EXPECT_EQ(ff.GetFilePath(), "C:\\lib\\b.txt");
            EXPECT_EQ(ff.GetFileTitle(), "b");
            CTime t;
            EXPECT_TRUE(ff.GetLastWriteTime(t));
            EXPECT_LE(std::abs(double(t.GetTime() - CTime::GetCurrentTime().GetTime())), 5.0);
        }
        if (ff.GetFileName() == "Zeta") {
            EXPECT_TRUE(ff.IsDirectory());
        }
        if (ff.GetFileName() == "a.tar.gz") {
            // The title drops only the last extension.
            EXPECT_EQ(ff.GetFileTitle(), "a.tar");
        }
    }
    EXPECT_EQ(seen, (names{"a.tar.gz", "A.txt", "b.txt", "c.TXT", "Readme", "Zeta", "_x"}));
    EXPECT_EQ(ff.GetFileName(), "_x");  // the last entry stays readable
    EXPECT_FALSE(ff.FindNextFile());
    ff.Close();
    EXPECT_FALSE(ff.FindFile("C:\\Lib\\*.none"));
    SetFileAttributesA("C:\\Lib\\b.txt", 0);
}

TEST_F(Find, RelativePatternsUseTheCurrentFolder)
{
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir(root.c("Lib").c_str()), 0);
    CFileFind ff;
    ASSERT_TRUE(ff.FindFile("*.gz"));
    // With a single match, the first FindNextFile loads it and at once reports that nothing
    // follows.
    EXPECT_FALSE(ff.FindNextFile());
    // A relative pattern is resolved against the current folder, and the path comes back in
    // Windows form.
    EXPECT_EQ(ff.GetFilePath(), "C:\\Lib\\a.tar.gz");
    ASSERT_EQ(::chdir(cwd), 0);
}
