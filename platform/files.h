// File classes: CFile, CStdioFile (text mode in the Windows form on disk), CFileException and
// CFileStatus. Paths are Windows-style and mapped through platform/paths.h.
//
// Share modes are kept in a process-wide table of open files, so a second open that the first
// one's share mode forbids fails with a sharing violation, as on Windows (permission bits would
// not stop a writer running as root). As with the framework, an open without a share flag
// (shareCompat) is exclusive.
#pragma once

#include <cstdio>

#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/wintime.h"
#include "platform/wintypes.h"

class CFileException : public CException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    CFileException(int cause = none, LONG os_error = -1, LPCSTR file_name = nullptr)
        : m_cause(cause), m_lOsError(os_error), m_strFileName(file_name) {}

    void Clear() { m_cause = none; m_lOsError = -1; m_strFileName.Empty(); }

    // "<file> was not found." and the like; the file shows as "an unnamed file" when unknown.
    BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* help_context = nullptr) const override;

    static int OsErrorToException(LONG os_error);
    static int ErrnoToException(int err);
    [[noreturn]] static void ThrowOsError(LONG os_error, LPCSTR file_name = nullptr);
    [[noreturn]] static void ThrowErrno(int err, LPCSTR file_name = nullptr);

    int m_cause;
    LONG m_lOsError;  // Windows error code, -1 when none
    CString m_strFileName;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG os_error = -1, LPCSTR file_name = nullptr);

struct CFileStatus {
    CTime m_ctime;            // creation
    CTime m_mtime;            // last write
    CTime m_atime;            // last access
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;     // CFile::Attribute bits
    BYTE m_padding = 0;
    char m_szFullName[MAX_PATH] = {};
};

class CFile {
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };
    enum Attribute {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

    static const HANDLE hFileNull;

    CFile();
    // Opens at once; throws CFileException* on failure.
    CFile(LPCSTR file_name, UINT open_flags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, with the cause in *error when given.
    virtual BOOL Open(LPCSTR file_name, UINT open_flags, CFileException* error = nullptr);
    // Reads up to count bytes; 0 at the end of the file. Throws CFileException* on failure.
    virtual UINT Read(void* buffer, UINT count);
    // Writes all the bytes or throws CFileException*.
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG new_length);
    virtual ULONGLONG GetPosition() const;
    // Written bytes go straight to the system; nothing is held back in-process.
    virtual void Flush();
    virtual void Close();
    // Closes without reporting errors.
    virtual void Abort();

    // Full path in the Windows form, the name part, and the name without extension.
    virtual CString GetFilePath() const { return m_strFileName; }
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual void SetFilePath(LPCSTR path) { m_strFileName = path; }

    BOOL GetStatus(CFileStatus& status) const;
    // FALSE when the file or folder does not exist. A name ending in a separator or holding
    // a wildcard is not found, as on Windows, nor is one whose full path has MAX_PATH characters
    // or more (the last error is then ERROR_FILENAME_EXCED_RANGE).
    static BOOL GetStatus(LPCSTR file_name, CFileStatus& status);
    // Both throw CFileException* on failure.
    static void Remove(LPCSTR file_name);
    static void Rename(LPCSTR old_name, LPCSTR new_name);

    bool IsOpen() const { return m_hFile != hFileNull; }
    operator HANDLE() const { return m_hFile; }

    HANDLE m_hFile;

protected:
    int fd() const { return m_fd; }
    // Releases the share-table entry and forgets the descriptor (which the caller has closed).
    void forget_descriptor();
    [[noreturn]] void throw_errno(int err) const;

    int m_fd = -1;
    long m_share_id = 0;
    bool m_close_on_delete = true;
    CString m_strFileName;
    UINT m_open_flags = 0;
};

// A buffered file; in text mode (the default, or typeText) "\n" is written as CR LF and a CR
// before LF is dropped on reading, so the bytes on disk are those Windows writes.
class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    // Wraps a stream the caller opened: not entered in the share table; Close closes it,
    // the destructor does not.
    explicit CStdioFile(FILE* stream);
    CStdioFile(LPCSTR file_name, UINT open_flags);
    ~CStdioFile() override;

    BOOL Open(LPCSTR file_name, UINT open_flags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG new_length) override;
    ULONGLONG GetPosition() const override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    // Writes the text (up to its terminator).
    virtual void WriteString(LPCSTR text);
    // Reads one line into buffer (at most max - 1 characters, the "\n" kept). Null at the end.
    virtual LPSTR ReadString(LPSTR buffer, UINT max);
    // Reads one line without its "\n". FALSE only at the end of the file with nothing read.
    virtual BOOL ReadString(CString& line);

    FILE* m_pStream = nullptr;

private:
    int get_char();  // one character in the file's mode, EOF at the end
    void check_stream_error();
    bool m_text = true;
};

// The full Windows form of a path: relative paths are taken from the current folder,
// "/" becomes "\", doubled separators count as one (a leading "\\" stays), and "." and ".."
// are resolved.
CString zev_full_path(const char* path);

// The share table: true when `os_path` is open in this process in a way that forbids
// deleting or renaming it (every open file does, as on Windows).
bool zev_file_is_open(const char* path);
