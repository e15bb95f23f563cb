// File classes over mapped paths: case-insensitive opens, text mode, share modes, status,
// exceptions and fault hooks; the file-system calls.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/fileapi.h"
#include "platform/filefind.h"
#include "platform/files.h"
#include "fifo_watchdog.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/winerror.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a Data folder under its own temporary root, reached as C:\Data. Faults are
// cleared on both sides so an injected one never carries over.
class Files : public ::testing::Test {
protected:
    Files() : root("files") {}
    void SetUp() override
    {
        fs::create_directories(root.c("Data"));
        zev_fault_clear();
    }
    void TearDown() override { zev_fault_clear(); }
    zev_temp_root root;
};

// The read asks for 16 bytes more than the file's length, and the string is cut to the count
// actually read.
CString read_all(CFile& f)
{
    std::string out(size_t(f.GetLength()) + 16, '\0');
    UINT n = f.Read(out.data(), UINT(out.size()));
    out.resize(n);
    return CString(out);
}

}  // namespace

TEST_F(Files, OpensWindowsPathsWithoutRegardToCase)
{
    {
        CFile f;
        // The name keeps the case it was created with, as the check of the stored file shows.
        ASSERT_TRUE(f.Open("C:\\Data\\Notes.TXT", CFile::modeCreate | CFile::modeWrite));
        f.Write("hello", 5);
        EXPECT_EQ(f.GetFilePath(), "C:\\Data\\Notes.TXT");
        EXPECT_EQ(f.GetFileName(), "Notes.TXT");
        EXPECT_EQ(f.GetFileTitle(), "Notes");
    }
    EXPECT_EQ(zev_test_read_file(root.c() / "Data" / "Notes.TXT"), "hello");

    // Different case, a forward slash and a doubled separator still open the same file.
    CFile f("c:/DATA//notes.txt", CFile::modeRead | CFile::shareDenyWrite);
    EXPECT_EQ(read_all(f), "hello");
    // Separators are normalized, but the case as given is kept.
    EXPECT_EQ(f.GetFilePath(), "c:\\DATA\\notes.txt");  // the full path as given, not as stored
}

TEST_F(Files, FullPathResolvesDotsSeparatorsAndTheCurrentFolder)
{
    // . and .. collapse, slashes become single backslashes, and a trailing separator stays. A UNC
    // path or a rooted path without a drive keeps its form, and .. above the root stops at C:\.
    struct Case { const char* in; const char* out; } cases[] = {
        {"C:\\a\\.\\b\\..\\c.txt", "C:\\a\\c.txt"},
        {"C:/a//b/", "C:\\a\\b\\"},
        {"\\\\server\\share\\x", "\\\\server\\share\\x"},
        {"\\home\\u\\..\\v", "\\home\\v"},
        {"C:\\..\\..\\x", "C:\\x"},
    };
    for (const auto& k : cases) EXPECT_EQ(zev_full_path(k.in), k.out) << k.in;

    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir((root.c() / "Data").c_str()), 0);
    // A relative name resolves against the current folder, which is C:\Data here.
    EXPECT_EQ(zev_full_path("sub\\f.txt"), "C:\\Data\\sub\\f.txt");
    char buf[MAX_PATH];
    // The return value is the length without the terminator: "C:\Data" is 7 characters.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buf, buf), 7u);
    EXPECT_STREQ(buf, "C:\\Data");
    ASSERT_EQ(::chdir(cwd), 0);
}

TEST_F(Files, TextModeWritesCrLfAndReadsItBack)
{
    // Text mode writes each LF as CR LF. A CR already before an LF is not merged, so "\r\n"
    // becomes "\r\r\n".
    struct Case { const char* text; const char* bytes; } writes[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"no end", "no end"},
        {"cr\r\nlf", "cr\r\r\nlf"},  // a CR already there is written as is
    };
    for (const auto& k : writes) {
        CStdioFile f;
        ASSERT_TRUE(f.Open("C:\\Data\\t.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeText));
        f.WriteString(k.text);
        f.Close();
        EXPECT_EQ(zev_test_read_file(root.c() / "Data" / "t.txt"), k.bytes) << k.text;
    }

    // Reading: a CR before LF is dropped in text mode, other CRs stay; binary keeps all.
    zev_test_write_file(root.c() / "Data" / "r.txt", "one\r\n\r\ntwo\r\r\nthree\rx\nlast");
    std::vector<std::string> text_lines, binary_lines;
    for (UINT type : {UINT(CFile::typeText), UINT(CFile::typeBinary)}) {
        CStdioFile f("C:\\Data\\r.txt", CFile::modeRead | CFile::shareDenyWrite | type);
        CString line;
        while (f.ReadString(line)) (type == CFile::typeText ? text_lines : binary_lines).push_back(line.str());
        // Once the end has been reached, further reads keep returning false.
        EXPECT_FALSE(f.ReadString(line));
    }
    // In text mode only the CR right before an LF goes, so "two\r\r\n" gives "two\r". Binary
    // splits at LF alone, so "one\r\n" gives "one\r".
    EXPECT_EQ(text_lines, (std::vector<std::string>{"one", "", "two\r", "three\rx", "last"}));
    EXPECT_EQ(binary_lines, (std::vector<std::string>{"one\r", "\r", "two\r\r", "three\rx", "last"}));

    // The buffer form keeps the "\n" and splits a long line; Read translates too.
    CStdioFile f("C:\\Data\\r.txt", CFile::modeRead | CFile::shareDenyWrite);
    char buf[4];
    // A 4-byte buffer takes 3 characters and the zero, so "one" comes first and the translated
    // line end "\n" comes alone on the next call.
    EXPECT_STREQ(f.ReadString(buf, sizeof buf), "one");
    EXPECT_STREQ(f.ReadString(buf, sizeof buf), "\n");
    char block[64] = {};
    UINT n = f.Read(block, sizeof block - 1);
    // Read continues from the same position with the same translation: the second CR LF and
    // "two\r\r\n" come out as "\ntwo\r\n".
    EXPECT_EQ(std::string(block, n), "\ntwo\r\nthree\rx\nlast");
    EXPECT_EQ(f.ReadString(buf, sizeof buf), nullptr);

    // A bare CR read alone, then a length query, loses nothing.
    zev_test_write_file(root.c() / "Data" / "cr.txt", "a\rb");
    CStdioFile cr("C:\\Data\\cr.txt", CFile::modeRead | CFile::shareDenyNone);
    char one[2] = {};
    // The second byte is a bare CR. To know no LF follows, the reader must look ahead. GetLength
    // between reads must neither report the translated size nor drop the byte it looked at, so 'b'
    // still follows.
    ASSERT_EQ(cr.Read(one, 1), 1u);
    ASSERT_EQ(cr.Read(one, 1), 1u);
    EXPECT_EQ(one[0], '\r');
    EXPECT_EQ(cr.GetLength(), 3u);
    ASSERT_EQ(cr.Read(one, 1), 1u);
    EXPECT_EQ(one[0], 'b');

    // A zero byte is part of its line: it neither cuts the line nor ends the file.
    zev_test_write_file(root.c() / "Data" / "nul.txt", std::string("\0lead\r\nmid\0dle\r\nend", 19));
    CStdioFile nul("C:\\Data\\nul.txt", CFile::modeRead);
    std::vector<std::string> nul_lines;
    CString text;
    while (nul.ReadString(text)) nul_lines.push_back(text.str());
    EXPECT_EQ(nul_lines, (std::vector<std::string>{std::string("\0lead", 5), std::string("mid\0dle", 7), "end"}));

    // An empty file has no lines.
    zev_test_write_file(root.c() / "Data" / "empty.txt", "");
    CStdioFile e("C:\\Data\\empty.txt", CFile::modeRead);
    CString line = "x";
    // A failed read leaves the line empty rather than holding its old "x".
    EXPECT_FALSE(e.ReadString(line));
    EXPECT_EQ(line, "");
}

TEST_F(Files, AppendKeepsContentAndSeeksWork)
{
    zev_test_write_file(root.c() / "Data" / "log.txt", "old\r\n");
    {
        // Create with modeNoTruncate keeps the 5 existing bytes, so SeekToEnd returns 5.
        CStdioFile f("C:\\Data\\log.txt", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite |
                                              CFile::shareDenyWrite | CFile::typeText);
        EXPECT_EQ(f.SeekToEnd(), 5u);
        f.WriteString("new\n");
        // "new\n" is written as 5 bytes, "new\r\n", so 5 + 5 = 10.
        EXPECT_EQ(f.GetLength(), 10u);
    }
    EXPECT_EQ(zev_test_read_file(root.c() / "Data" / "log.txt"), "old\r\nnew\r\n");

    CFile f("C:\\Data\\log.txt", CFile::modeReadWrite);
    EXPECT_EQ(f.Seek(3, CFile::begin), 3u);
    EXPECT_EQ(f.GetPosition(), 3u);
    // Cutting to 4 bytes leaves "old\r"; in binary mode that CR is read back as is.
    f.SetLength(4);
    EXPECT_EQ(f.GetLength(), 4u);
    f.SeekToBegin();
    EXPECT_EQ(read_all(f), "old\r");
    char c;
    EXPECT_EQ(f.Read(&c, 1), 0u);  // at the end
    try {
        // A seek to before byte 0 throws a heap CFileException pointer, which the catcher releases
        // with Delete.
        f.Seek(-10, CFile::begin);
        FAIL() << "a seek before the start must throw";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::badSeek);
        e->Delete();
    }
}

TEST_F(Files, ShareModesRefuseConflictingOpens)
{
    zev_test_write_file(root.c() / "Data" / "s.txt", "keep");
    const UINT R = CFile::modeRead, W = CFile::modeWrite, C = CFile::modeCreate;
    // An open succeeds only if it allows what the other open already does, and does not itself do
    // what the other open denies. For example, a writer with shareDenyWrite refuses a later reader
    // that also denies writing, because the first open is already writing.
    struct Case { UINT first, second; bool ok; } cases[] = {
        {R | CFile::shareDenyWrite, W | CFile::shareDenyNone, false},
        {R | CFile::shareDenyWrite, C | W | CFile::shareDenyNone, false},
        {R | CFile::shareDenyWrite, R | CFile::shareDenyWrite, true},
        {R | CFile::shareDenyWrite, R | CFile::shareDenyNone, true},
        {W | CFile::shareDenyWrite, R | CFile::shareDenyNone, true},
        {W | CFile::shareDenyWrite, R | CFile::shareDenyWrite, false},  // would deny the first writer
        {R | CFile::shareDenyNone, W | CFile::shareDenyNone, true},
        {R, R | CFile::shareDenyNone, false},  // no share flag: exclusive
        {R | CFile::shareExclusive, R | CFile::shareDenyNone, false},
        {R | CFile::shareDenyRead, R | CFile::shareDenyNone, false},
        {R | CFile::shareDenyRead, W | CFile::shareDenyNone, true},
    };
    for (const auto& k : cases) {
        CFile first;
        ASSERT_TRUE(first.Open("C:\\Data\\s.txt", k.first));
        CFile second;
        CFileException err;
        // The second open uses a different case for the same file.
        EXPECT_EQ(second.Open("C:\\DATA\\S.TXT", k.second, &err) != FALSE, k.ok) << k.first << " " << k.second;
        if (!k.ok) {
            EXPECT_EQ(err.m_cause, CFileException::sharingViolation);
            EXPECT_EQ(err.m_lOsError, ERROR_SHARING_VIOLATION);
        }
    }
    // A refused create leaves the file untouched; closing the first open frees it.
    EXPECT_EQ(zev_test_read_file(root.c() / "Data" / "s.txt"), "keep");
    CStdioFile reader("C:\\Data\\s.txt", R | CFile::shareDenyWrite);
    // While a shareDenyWrite reader is open, the file can be neither deleted nor moved.
    EXPECT_FALSE(DeleteFileA("C:\\Data\\s.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileA("C:\\Data\\s.txt", "C:\\Data\\t.txt"));
    reader.Close();
    CFile writer;
    EXPECT_TRUE(writer.Open("C:\\Data\\s.txt", W | CFile::shareDenyWrite));
}

TEST_F(Files, OpenFailuresGiveCausesAndTexts)
{
    fs::create_directories(root.c() / "Data" / "sub");
    // The pipe has no writer. An open that waited for one would hang, so each case must fail at
    // once with accessDenied.
    ASSERT_EQ(::mkfifo((root.c() / "Data" / "pipe").c_str(), 0600), 0);  // no program at its other end
    // A folder opened as a file is accessDenied with ERROR_ACCESS_DENIED. A name ending in a
    // separator is ERROR_INVALID_NAME. An empty path is treated as a missing path.
    struct Case { const char* path; UINT flags; int cause; LONG os; } cases[] = {
        {"C:\\Data\\pipe", CFile::modeRead, CFileException::accessDenied, ERROR_OPEN_FAILED},
        {"C:\\Data\\pipe", CFile::modeWrite, CFileException::accessDenied, ERROR_OPEN_FAILED},
        {"C:\\Data\\missing.txt", CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {"C:\\Nowhere\\x.txt", CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {"C:\\Nowhere\\x.txt", CFile::modeCreate | CFile::modeWrite, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {"C:\\Data\\sub", CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {"C:\\Data\\x\\", CFile::modeCreate | CFile::modeWrite, CFileException::badPath, ERROR_INVALID_NAME},
        {"", CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& k : cases) {
        CFile f;
        CFileException err;
        EXPECT_FALSE(f.Open(k.path, k.flags, &err)) << k.path;
        EXPECT_EQ(err.m_cause, k.cause) << k.path;
        EXPECT_EQ(err.m_lOsError, k.os) << k.path;
        // The same OS code is also left in the thread's last error.
        EXPECT_EQ(GetLastError(), DWORD(k.os)) << k.path;
    }

    CFileException e(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, "C:\\Data\\missing.txt");
    char text[256];
    EXPECT_TRUE(e.GetErrorMessage(text, sizeof text));
    EXPECT_STREQ(text, "C:\\Data\\missing.txt was not found.");
    char small[10];
    // The text is cut to fit: 9 characters, "C:\Data\m", plus the zero. The call still returns
    // TRUE.
    EXPECT_TRUE(e.GetErrorMessage(small, sizeof small));
    EXPECT_STREQ(small, "C:\\Data\\m");
    // A null buffer gives FALSE.
    EXPECT_FALSE(e.GetErrorMessage(nullptr, 10));
    CFileException unnamed(CFileException::sharingViolation);
    unnamed.GetErrorMessage(text, sizeof text);
    // With no file name, the message says "an unnamed file".
    EXPECT_STREQ(text, "A sharing violation occurred while accessing an unnamed file.");

    // The constructor form throws.
    try {
        // The constructor form reports failure by throwing instead of returning.
        CStdioFile f("C:\\Data\\missing.txt", CFile::modeRead);
        FAIL();
    } catch (CFileException* ex) {
        EXPECT_EQ(ex->m_cause, CFileException::fileNotFound);
        ex->Delete();
    }
}

// A pipe where a file should be is refused at once by every way the module opens a file,
// instead of waiting for a writer that never comes; a character device too.
TEST_F(Files, PipesAndDevicesAreRefusedWithoutWaiting)
{
    const char* pipe = "C:\\Data\\pipe.txt";
    // Checks the cause and the OS code, and returns whether the open succeeded.
    auto cfile_read = [](const char* path) {
        CFile f;
        CFileException err;
        bool ok = f.Open(path, CFile::modeRead | CFile::shareDenyWrite, &err);
        EXPECT_EQ(err.m_cause, CFileException::accessDenied) << path;
        EXPECT_EQ(err.m_lOsError, LONG(ERROR_OPEN_FAILED)) << path;
        return ok;
    };
    struct Case {
        const char* how;
        std::function<bool(const char*)> open;
    } cases[] = {
        {"CFile", cfile_read},
        {"CFile read-write", [](const char* path) { CFile f; return bool(f.Open(path, CFile::modeReadWrite)); }},
        {"CStdioFile", [](const char* path) {
             CStdioFile f;
             bool ok = f.Open(path, CFile::modeRead | CFile::typeText);
             EXPECT_EQ(GetLastError(), DWORD(ERROR_OPEN_FAILED));
             return ok;
         }},
        {"zev_fopen", [](const char* path) {
             FILE* f = zev_fopen(path, "rb");
             EXPECT_EQ(errno, ENXIO);
             if (f) std::fclose(f);
             return f != nullptr;
         }},
        {"zev_read_file", [](const char* path) { std::string s; return zev_read_file(path, s); }},
        {"profile", [](const char* path) {
             char out[64];
             GetPrivateProfileStringA("s", "k", "dflt", out, sizeof out, path);
             return std::string(out) != "dflt";
         }},
        {"CopyFile", [](const char* path) {
             bool ok = CopyFileA(path, "C:\\Data\\copy.txt", FALSE);
             EXPECT_EQ(GetLastError(), DWORD(ERROR_OPEN_FAILED));
             return ok;
         }},
    };
    for (const auto& c : cases) {
        // A fresh pipe is made for each way of opening. A true result from finish() is reported as
        // the open having waited for a writer.
        fifo_watchdog fifo(root.c("Data/pipe.txt"));
        ASSERT_TRUE(fifo.made());
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(c.open(pipe)) << c.how;
        EXPECT_FALSE(fifo.finish()) << c.how << " waited for a writer";
        // Each refusal must also come within one second.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.how;
    }
    char text[256];
    CFileException(CFileException::accessDenied, ERROR_OPEN_FAILED, pipe).GetErrorMessage(text, sizeof text);
    EXPECT_STREQ(text, "Access to C:\\Data\\pipe.txt was denied.");
    // The refused CopyFileA must not create its target.
    EXPECT_FALSE(fs::exists(root.c("Data/copy.txt")));

    // A device gives no end of file; it is refused the same way.
    if (fs::exists("/dev/zero")) {
        EXPECT_FALSE(cfile_read("/dev/zero"));
        std::string s;
        EXPECT_FALSE(zev_read_file("/dev/zero", s, 1 << 20));
    }
}

TEST_F(Files, ReadOnlyRefusesWritersEvenAsRoot)
{
    zev_test_write_file(root.c() / "Data" / "ro.txt", "x");
    ASSERT_TRUE(SetFileAttributesA("C:\\Data\\ro.txt", FILE_ATTRIBUTE_READONLY));
    // A plain file also carries the archive bit.
    EXPECT_EQ(GetFileAttributesA("C:\\Data\\ro.txt"), DWORD(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
    CFile f;
    CFileException err;
    EXPECT_FALSE(f.Open("C:\\Data\\ro.txt", CFile::modeWrite, &err));
    EXPECT_EQ(err.m_cause, CFileException::accessDenied);
    // _access mode 0 tests existence, 2 write and 6 read-write. Write is refused only while the
    // read-only attribute is set.
    EXPECT_EQ(_access("C:\\Data\\ro.txt", 0), 0);
    EXPECT_EQ(_access("C:\\Data\\ro.txt", 2), -1);
    EXPECT_FALSE(DeleteFileA("C:\\Data\\ro.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(SetFileAttributesA("C:\\Data\\ro.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(_access("C:\\Data\\ro.txt", 6), 0);
    // Once the attribute is cleared, the same object opens for writing.
    EXPECT_TRUE(f.Open("C:\\Data\\ro.txt", CFile::modeWrite));
}

// One rule for every writer: a file without write bits is not replaced and nothing is made in a
// folder without them, whoever runs (CI runs as root, where the system itself would allow it).
TEST_F(Files, EveryWriterRefusesAReadOnlyFileOrFolderEvenAsRoot)
{
    zev_test_write_file(root.c("Data/source.txt"), "new");
    zev_test_write_file(root.c("Data/ro/old.txt"), "old");
    // The file keeps only read bits, for owner, group and others.
    fs::permissions(root.c("Data/ro/old.txt"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directories(root.c("Data/locked"));
    zev_test_write_file(root.c("Data/locked/old.txt"), "old");
    // The folder keeps read and search bits for its owner but no write bit, so its entries can be
    // read but nothing can be added, replaced or removed.
    fs::permissions(root.c("Data/locked"), fs::perms::owner_read | fs::perms::owner_exec);
    struct writer { const char* name; std::function<bool(const char*)> write; };
    const std::vector<writer> writers = {
        {"atomic write", [](const char* to) { return zev_write_file_atomic(to, std::string_view("new")); }},
        {"atomic write by a writer",
         [](const char* to) { return zev_write_file_atomic_with(to, [](FILE* f) { return std::fputs("new", f) >= 0; }); }},
        {"profile", [](const char* to) { return WritePrivateProfileStringA("S", "k", "new", to) != FALSE; }},
        {"copy", [](const char* to) { return CopyFileA("C:\\Data\\source.txt", to, FALSE) != FALSE; }},
        {"move", [&](const char* to) {
             zev_test_write_file(root.c("Data/moved.txt"), "new");
             return MoveFileExA("C:\\Data\\moved.txt", to, MOVEFILE_REPLACE_EXISTING) != FALSE;
         }},
        {"file", [](const char* to) {
             CFile f;
             return f.Open(to, CFile::modeCreate | CFile::modeWrite) != FALSE;
         }},
    };
    struct target { const char* path; fs::path os; const char* before; };
    const std::vector<target> targets = {
        {"C:\\Data\\ro\\old.txt", root.c("Data/ro/old.txt"), "old"},          // a read-only file
        {"C:\\Data\\locked\\new.txt", root.c("Data/locked/new.txt"), nullptr},  // a new file in a read-only folder
        {"C:\\Data\\locked\\old.txt", root.c("Data/locked/old.txt"), "old"},    // replaced in a read-only folder
    };
    for (const writer& w : writers) {
        for (const target& t : targets) {
            // A file opened in place changes no folder: only the read-only file refuses it.
            if (std::string(w.name) == "file" && t.before && t.os.parent_path().filename() == "locked") continue;
            SCOPED_TRACE(std::string(w.name) + " to " + t.path);
            // Both error channels are cleared first, so a value left from an earlier case cannot
            // satisfy the check.
            SetLastError(0);
            errno = 0;
            EXPECT_FALSE(w.write(t.path));
            EXPECT_TRUE(GetLastError() == ERROR_ACCESS_DENIED || errno == EACCES) << GetLastError() << " " << errno;
            // A refused writer must leave an existing file's content unchanged and must not create
            // a new one, not even as a dangling link.
            if (t.before) EXPECT_EQ(zev_test_read_file(t.os), t.before);
            else EXPECT_FALSE(fs::exists(fs::symlink_status(t.os)));
            int entries = 0;
            // Each target folder held one file before the write. A count of 1 shows that no
            // temporary or partly written file is left.
            for (const auto& e : fs::directory_iterator(t.os.parent_path())) entries += !e.path().empty();
            EXPECT_EQ(entries, 1) << "nothing left beside it";
        }
    }
}

TEST_F(Files, StatusOfFilesAndFolders)
{
    zev_test_write_file(root.c() / "Data" / "f.bin", std::string(1234, 'z'));
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus("c:\\data\\F.BIN", st));
    EXPECT_EQ(st.m_size, 1234u);
    // 0x10 is the folder bit, as the C:\Data check shows, and 0x01 the read-only bit, as the check
    // after SetFileAttributesA shows. A fresh file has neither.
    EXPECT_EQ(st.m_attribute & 0x11, 0);
    // The full name keeps the case as given.
    EXPECT_STREQ(st.m_szFullName, "c:\\data\\F.BIN");
    EXPECT_LE(std::abs(double(st.m_mtime.GetTime() - CTime::GetCurrentTime().GetTime())), 5.0);

    ASSERT_TRUE(CFile::GetStatus("C:\\Data", st));
    EXPECT_EQ(st.m_attribute & 0x10, 0x10);
    EXPECT_FALSE(CFile::GetStatus("C:\\Data\\", st));  // a trailing separator is not found
    EXPECT_FALSE(CFile::GetStatus("C:\\Data\\*.bin", st));
    EXPECT_FALSE(CFile::GetStatus("C:\\Data\\none", st));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // A full name of MAX_PATH characters or more is refused as too long, there or not.
    std::string deep = "C:\\Data\\" + std::string(200, 'd') + "\\" + std::string(60, 'n');
    zev_test_write_file(root.c("Data/" + std::string(200, 'd') + "/" + std::string(60, 'n')), "x");
    EXPECT_FALSE(CFile::GetStatus(deep.c_str(), st));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));

    SetFileAttributesA("C:\\Data\\f.bin", FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(CFile::GetStatus("C:\\Data\\f.bin", st));
    EXPECT_EQ(st.m_attribute & 0x01, 0x01);

    struct _stat s;
    ASSERT_EQ(_stat("C:\\Data\\f.bin", &s), 0);
    EXPECT_EQ(s.st_size, 1234);
    // Read-only clears _S_IWRITE.
    EXPECT_EQ(s.st_mode & (_S_IFREG | _S_IWRITE), _S_IFREG);
    EXPECT_EQ(s.st_mtime, st.m_mtime.GetTime());
    ASSERT_EQ(_stat("C:\\Data", &s), 0);
    EXPECT_EQ(s.st_mode & _S_IFMT, _S_IFDIR);
    // A trailing separator after a file name fails.
    EXPECT_EQ(_stat("C:\\Data\\f.bin\\", &s), -1);

    // Setting the last-write time back moves the creation time with it.
    SetFileAttributesA("C:\\Data\\f.bin", 0);
    // Both the access time and the write time are set to the same value. The check after it shows
    // the creation time following the write time.
    __utimbuf64 times{1000000000, 1000000000};
    ASSERT_EQ(_utime64("C:\\Data\\f.bin", &times), 0);
    ASSERT_TRUE(CFile::GetStatus("C:\\Data\\f.bin", st));
    EXPECT_EQ(st.m_mtime.GetTime(), 1000000000);
    EXPECT_EQ(st.m_ctime.GetTime(), 1000000000);
}

TEST_F(Files, FaultHooksFailOpenAndWrite)
{
    // The injected fault fails only the next open, with accessDenied; the second open succeeds.
    zev_fault_inject(zev_fault::open);
    CStdioFile f;
    CFileException err;
    EXPECT_FALSE(f.Open("C:\\Data\\w.txt", CFile::modeCreate | CFile::modeWrite, &err));
    EXPECT_EQ(err.m_cause, CFileException::accessDenied);
    ASSERT_TRUE(f.Open("C:\\Data\\w.txt", CFile::modeCreate | CFile::modeWrite));
    // The write fault makes one write throw diskFull. The following write succeeds, so the file
    // ends up holding only "kept".
    zev_fault_inject(zev_fault::write);
    try {
        f.WriteString("lost");
        FAIL();
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::diskFull);
        e->Delete();
    }
    f.WriteString("kept");
    f.Close();
    EXPECT_EQ(zev_test_read_file(root.c() / "Data" / "w.txt"), "kept");
}

TEST_F(Files, FolderCallsFollowTheSystemRules)
{
    EXPECT_EQ(_mkdir("C:\\Data\\one"), 0);
    EXPECT_EQ(_mkdir("C:\\Data\\one"), -1);
    EXPECT_EQ(errno, EEXIST);
    // _mkdir creates one level: a missing parent gives ENOENT, and CreateDirectoryA gives
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(_mkdir("C:\\Data\\two\\three"), -1);  // one level only
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(CreateDirectoryA("C:\\Data\\one", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryA("C:\\Data\\two\\three", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    zev_test_write_file(root.c() / "Data" / "one" / "f.txt", "1");
    EXPECT_FALSE(RemoveDirectoryA("C:\\Data\\one"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    // A folder is found with a trailing separator and in any case. A file with a trailing
    // separator is not found.
    EXPECT_EQ(GetFileAttributesA("C:\\Data\\ONE\\"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesA("C:\\Data\\one\\f.txt\\"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("C:\\Data\\one\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA("C:\\Nowhere\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    // Copy: refuses to overwrite when asked, keeps the bytes and the time.
    zev_test_write_file(root.c() / "Data" / "one" / "g.txt", "2");
    // G.TXT finds the existing g.txt, so a copy that must not overwrite fails with
    // ERROR_FILE_EXISTS.
    EXPECT_FALSE(CopyFileA("C:\\Data\\one\\f.txt", "C:\\Data\\one\\G.TXT", TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_TRUE(CopyFileA("C:\\Data\\one\\f.txt", "C:\\Data\\one\\G.TXT", FALSE));
    // The overwrite lands in the existing entry, which keeps its lower-case name on disk.
    EXPECT_EQ(zev_test_read_file(root.c() / "Data" / "one" / "g.txt"), "1");
    EXPECT_TRUE(CopyFileA("C:\\Data\\one\\f.txt", "C:\\Data\\copy.txt", TRUE));
    EXPECT_EQ(zev_test_read_file(root.c() / "Data" / "copy.txt"), "1");

    // Move: refuses an existing target unless asked to replace; a case-only rename works.
    EXPECT_FALSE(MoveFileA("C:\\Data\\copy.txt", "C:\\Data\\one\\f.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileExA("C:\\Data\\copy.txt", "C:\\Data\\one\\f.txt", MOVEFILE_REPLACE_EXISTING));
    // A rename that changes only case is not refused as a clash with itself, and the disk name
    // takes the new case.
    EXPECT_TRUE(MoveFileA("C:\\Data\\one\\f.txt", "C:\\Data\\one\\F.txt"));
    EXPECT_TRUE(fs::exists(root.c() / "Data" / "one" / "F.txt"));
    EXPECT_FALSE(fs::exists(root.c() / "Data" / "one" / "f.txt"));
    // rename refuses to replace the existing g.txt.
    EXPECT_EQ(rename(CString("C:\\Data\\one\\F.txt"), CString("C:\\Data\\one\\g.txt")), -1);
    EXPECT_EQ(remove(CString("C:\\Data\\one\\F.txt")), 0);
    EXPECT_EQ(_unlink("C:\\Data\\one\\g.txt"), 0);
    EXPECT_EQ(_unlink("C:\\Data\\one\\g.txt"), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(_rmdir("C:\\Data\\one"), 0);
}

// On a disk that holds "wood" and "Wood", the test before a rename finds what the rename would
// replace: the target as the file calls look it up, unless that is the source itself.
TEST_F(Files, TheTestBeforeARenameFindsWhatTheRenameWouldReplace)
{
    struct Case {
        // Entries to create under Data before each case.
        std::vector<const char*> there;  // under Data; a trailing "/" makes a folder
        const char* from;
        const char* to;
        // Whether the target is expected to count as taken.
        bool taken;
    } cases[] = {
        {{"wood", "Wood"}, "wood", "WOOD", true},   {{"wood", "Wood"}, "wood", "Wood", true},
        {{"wood"}, "wood", "WOOD", false},          {{"wood"}, "wood", "oak", false},
        {{"wood", "oak"}, "wood", "OAK", true},     {{"wood", "Oak/"}, "wood", "oak", true},
        {{"cat/wood"}, "cat\\wood", "CAT\\wood", false},
        // However the target's name ends, it names the same entry.
        {{"wood", "oak"}, "wood", "oak\\", true}, {{"wood", "oak"}, "wood", "oak//", true},
        {{"wood", "Oak"}, "wood", "OAK\\", true}, {{"wood"}, "wood", "oak\\", false},
    };
    fs::path data = root.c("Data");
    for (const Case& c : cases) {
        fs::remove_all(data);
        for (std::string name : c.there) {
            if (name.back() == '/') fs::create_directories(data / name);
            else zev_test_write_file(data / name, name);
        }
        std::string from = std::string("C:\\Data\\") + c.from, to = std::string("C:\\Data\\") + c.to;
        EXPECT_EQ(zev_target_is_taken(from.c_str(), to.c_str()), c.taken) << c.from << " -> " << c.to;
        // The rename agrees: it refuses just what the test found taken.
        EXPECT_EQ(MoveFileExA(from.c_str(), to.c_str(), 0) == FALSE, c.taken) << c.from << " -> " << c.to;
        if (c.taken) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS)) << c.from << " -> " << c.to;
            for (std::string name : c.there) EXPECT_TRUE(fs::exists(data / name)) << name;
        }
    }
    // A replacing rename that fails loses neither: the entry under the other spelling goes only
    // once the renamed one stands.
    fs::remove_all(data);
    zev_test_write_file(data / "wood", "source");
    zev_test_write_file(data / "Wood", "other");
    // With the write fault injected, the replacing rename fails, and both wood and Wood keep their
    // bytes.
    zev_fault_inject(zev_fault::write);
    EXPECT_FALSE(MoveFileExA("C:\\Data\\wood", "C:\\Data\\WOOD", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(zev_test_read_file(data / "Wood"), "other");
    EXPECT_EQ(zev_test_read_file(data / "wood"), "source");
    // Without the fault, the rename succeeds: WOOD holds the source, and neither wood nor Wood
    // remains.
    EXPECT_TRUE(MoveFileExA("C:\\Data\\wood", "C:\\Data\\WOOD", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(zev_test_read_file(data / "WOOD"), "source");
    EXPECT_FALSE(fs::exists(data / "Wood"));
    EXPECT_FALSE(fs::exists(data / "wood"));
    // With no source, any entry the name finds is taken.
    fs::remove_all(data);
    zev_test_write_file(data / "Wood", "w");
    // A missing or empty source is never the entry found, so any match counts as taken, including
    // one reached through a trailing separator.
    EXPECT_TRUE(zev_target_is_taken("C:\\Data\\none", "C:\\Data\\WOOD"));
    EXPECT_TRUE(zev_target_is_taken("", "C:\\Data\\wood"));
    EXPECT_TRUE(zev_target_is_taken("", "C:\\Data\\wood\\"));
    EXPECT_FALSE(zev_target_is_taken("", "C:\\Data\\oak"));
}

// A link is listed with the reparse bit beside what it leads to, and removing it removes only the
// link: a walk that deletes a folder's contents must never reach through it.
TEST_F(Files, LinksAreSeenAndRemovedAsLinks)
{
    fs::path data = root.c("Data");
    fs::create_directories(data / "outside");
    zev_test_write_file(data / "outside" / "keep.txt", "kept");
    fs::create_directories(data / "box");
    fs::create_directory_symlink(data / "outside", data / "box" / "to_folder");
    fs::create_symlink(data / "outside" / "keep.txt", data / "box" / "to_file");
    fs::create_symlink(data / "none", data / "box" / "dangling");

    // A link to a folder reads as folder plus reparse. Links to a file or to nothing read as
    // archive plus reparse. The folder itself has no reparse bit.
    struct Case { const char* path; DWORD attributes; } cases[] = {
        {"C:\\Data\\box\\to_folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
        {"C:\\Data\\box\\to_file", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
        {"C:\\Data\\box\\dangling", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
        {"C:\\Data\\outside", FILE_ATTRIBUTE_DIRECTORY},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFileAttributesA(c.path), c.attributes) << c.path;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA("C:\\Data\\box\\to_f*", &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "to_file");
    EXPECT_TRUE(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    FindClose(h);

    // A link to a folder goes with RemoveDirectoryA, even when its folder is not empty; links to
    // a file or to nothing go with DeleteFileA. What they led to stays.
    EXPECT_TRUE(RemoveDirectoryA("C:\\Data\\box\\to_folder\\"));
    EXPECT_FALSE(RemoveDirectoryA("C:\\Data\\box\\to_file"));
    // RemoveDirectoryA refuses a file link with ERROR_DIRECTORY.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
    EXPECT_TRUE(DeleteFileA("C:\\Data\\box\\to_file"));
    EXPECT_TRUE(DeleteFileA("C:\\Data\\box\\dangling"));
    // With every link gone, box is empty, while the file the links pointed to keeps its content.
    EXPECT_TRUE(fs::is_empty(data / "box"));
    EXPECT_EQ(zev_test_read_file(data / "outside" / "keep.txt"), "kept");
}

TEST_F(Files, SystemTextsForErrorCodes)
{
    char* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER, the call writes a new buffer's address into text, which
    // is freed with LocalFree.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, ERROR_SHARING_VIOLATION, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                             reinterpret_cast<LPSTR>(&text), 0, nullptr);
    ASSERT_GT(n, 0u);
    EXPECT_STREQ(text, "The process cannot access the file because it is being used by another process.\r\n");
    LocalFree(text);
    char buf[8];
    // A text that does not fit 8 bytes gives 0, as does a code with no text.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, sizeof buf, nullptr), 0u);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 987654, 0, buf, sizeof buf, nullptr), 0u);

    struct Case { int err; DWORD code; } cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND}, {EACCES, ERROR_ACCESS_DENIED}, {EEXIST, ERROR_ALREADY_EXISTS},
        {ENOSPC, ERROR_DISK_FULL},      {ENOTEMPTY, ERROR_DIR_NOT_EMPTY}, {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    };
    // Each errno value maps to its matching Win32 code.
    for (const auto& k : cases) EXPECT_EQ(zev_errno_to_win32(k.err), k.code) << k.err;
}

TEST(SplitPath, PartsAsTheRunTimeGivesThem)
{
    // The extension starts at the last dot of the name only: "C:rel/a.b/c" has a dot in its folder
    // and no extension. A UNC path has no drive part, and an empty path gives four empty parts.
    struct Case { const char* in; const char* drive; const char* dir; const char* name; const char* ext; } cases[] = {
        {"C:\\dir\\sub\\file.tar.gz", "C:", "\\dir\\sub\\", "file.tar", ".gz"},
        {"\\\\server\\share\\x", "", "\\\\server\\share\\", "x", ""},
        {"name.txt", "", "", "name", ".txt"},
        {"C:rel/a.b/c", "C:", "rel/a.b/", "c", ""},
        {"", "", "", "", ""},
    };
    for (const auto& k : cases) {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(k.in, drive, dir, name, ext);
        EXPECT_STREQ(drive, k.drive) << k.in;
        EXPECT_STREQ(dir, k.dir) << k.in;
        EXPECT_STREQ(name, k.name) << k.in;
        EXPECT_STREQ(ext, k.ext) << k.in;
    }
    char small[8];
    // "C:\a\long\path" needs 15 bytes with its zero, more than the 8 given, so the result is null.
    EXPECT_EQ(_fullpath(small, "C:\\a\\long\\path", sizeof small), nullptr);
    // With a null buffer, the result is allocated and must be released with free.
    char* full = _fullpath(nullptr, "C:\\a\\.\\b", 0);
    ASSERT_NE(full, nullptr);
    EXPECT_STREQ(full, "C:\\a\\b");
    std::free(full);
}
