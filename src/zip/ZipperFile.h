// CZipperFile: an archive file on disk, opened through the path mapping, with a read-ahead window.
#pragma once

#include <memory>

#include "zip/ZipperAbstractFile.h"

class CZipperFile : public CZipperAbstractFile {
public:
    enum {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyWrite = 0x0020,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000
    };

    CZipperFile() = default;
    ~CZipperFile() override;
    CZipperFile(const CZipperFile&) = delete;
    CZipperFile& operator=(const CZipperFile&) = delete;

    // Opens a Windows-style or Linux path. On failure throws CFileException when asked to,
    // else returns false.
    bool Open(const char* path, UINT flags, bool throw_on_failure) override;
    void Close() override;
    void Flush() override {}
    ULONGLONG GetPosition() const override { return m_pos; }
    ULONGLONG Seek(LONGLONG offset, int from) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG length) override;
    CString GetFilePath() const override { return m_path; }
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    bool IsClosed() const override { return m_fd < 0; }

    int GetDescriptor() const { return m_fd; }

private:
    [[noreturn]] void ThrowErrno(int error_number) const;
    UINT ReadDirect(void* buffer, UINT count, ULONGLONG at);

    int m_fd = -1;
    CString m_path;
    ULONGLONG m_pos = 0;
    // Read-ahead window: many small reads (headers, small members) cost one system call.
    std::unique_ptr<char[]> m_window;
    ULONGLONG m_windowStart = 0;
    UINT m_windowLength = 0;
};
