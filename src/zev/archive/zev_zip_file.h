// cl_zip_file: one zip archive open read-only, members found by name and read whole into memory.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"
#include "zip/ZipperArchive.h"

// The largest member open_member reads unless the caller allows more: dialog files, images and
// thumbnails are far smaller, and a member claiming more is refused before it is inflated.
constexpr DWORD ZEV_ZIP_MEMBER_LIMIT = DWORD(256) << 20;

class cl_zip_file {
public:
    cl_zip_file() = default;
    virtual ~cl_zip_file();
    cl_zip_file(const cl_zip_file&) = delete;
    cl_zip_file& operator=(const cl_zip_file&) = delete;

    // 0 when the archive is open, -1 on failure (reported unless quiet). Closes what was open,
    // even the same archive. An empty password means none.
    int open_zip(CString zip_file, int quiet, CString password);
    // 0 when the member's bytes are in the buffer, -1 otherwise. The name is the whole stored
    // path, without regard to case ("/" and "\" alike). A missing member is not reported.
    int open_member(CString member_name, int quiet, CString password, DWORD max_size = ZEV_ZIP_MEMBER_LIMIT);
    void close_member();
    void close_zip();

    // The members in archive order: their number (0 when no archive is open) and the stored
    // name of one, with "\" between folders (empty when there is none).
    int get_member_count() const;
    CString get_member_name(int index) const;
    // Whether an archive is open now.
    bool is_open() const { return !m_archive.IsClosed(); }

    // Archives opened by any object since the process started (for tests and benchmarks of
    // the callers that keep archives open).
    static long archives_opened();

    CZipperArchive m_archive;
    CString m_zip_file_name;     // as last passed to open_zip
    CString m_member_name;       // as last passed to open_member
    const char* m_buffer = nullptr;  // the member's bytes; null when no member is open
    DWORD m_length = 0;

private:
    CZipperMemBlock m_block;
};
