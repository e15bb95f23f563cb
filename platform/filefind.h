// Folder searches: FindFirstFileA/FindNextFileA and CFileFind, with "*" and "?" masks matched
// without regard to case. Entries come sorted by name without regard to case (the order NTFS
// gives), "." and ".." first in a folder that is not a drive root.
#pragma once

#include "platform/cstring.h"
#include "platform/wintime.h"
#include "platform/wintypes.h"

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

// INVALID_HANDLE_VALUE when nothing matches (ERROR_FILE_NOT_FOUND) or the folder is missing
// (ERROR_PATH_NOT_FOUND).
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE search);

// Windows mask matching: "*" any run, "?" one character, "*.*" everything, a mask ending in
// ".*" also matches a name without extension, one ending in "." only names without one.
bool zev_mask_match(const char* mask, const char* name);

class CFileFind {
public:
    CFileFind() = default;
    virtual ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Starts a search ("*.*" when name is null). TRUE when something matched; then call
    // FindNextFile before reading the first entry.
    virtual BOOL FindFile(LPCSTR name = nullptr, DWORD unused = 0);
    // Moves to the next entry; FALSE when it is the last one (its data can still be read).
    virtual BOOL FindNextFile();
    void Close();

    ULONGLONG GetLength() const;
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;
    virtual CString GetFileTitle() const;
    virtual CString GetFileURL() const;
    virtual CString GetRoot() const;

    virtual BOOL GetLastWriteTime(FILETIME* time) const;
    virtual BOOL GetLastAccessTime(FILETIME* time) const;
    virtual BOOL GetCreationTime(FILETIME* time) const;
    virtual BOOL GetLastWriteTime(CTime& time) const;
    virtual BOOL GetLastAccessTime(CTime& time) const;
    virtual BOOL GetCreationTime(CTime& time) const;

    virtual BOOL MatchesMask(DWORD mask) const;
    virtual BOOL IsDots() const;
    BOOL IsReadOnly() const { return MatchesMask(0x01); }
    BOOL IsDirectory() const { return MatchesMask(0x10); }
    BOOL IsCompressed() const { return MatchesMask(0x800); }
    BOOL IsSystem() const { return MatchesMask(0x04); }
    BOOL IsHidden() const { return MatchesMask(0x02); }
    BOOL IsTemporary() const { return MatchesMask(0x100); }
    BOOL IsNormal() const { return MatchesMask(0x80); }
    BOOL IsArchived() const { return MatchesMask(0x20); }

private:
    HANDLE m_search = nullptr;
    WIN32_FIND_DATAA m_found{};
    WIN32_FIND_DATAA m_next{};
    bool m_have_found = false;
    bool m_have_next = false;
    CString m_root;
};
