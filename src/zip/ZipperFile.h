// CZipperFile: an archive file on disk (the framework's file, shared for reading only) with read-ahead.
#pragma once

#include <memory>

#include "platform/files.h"
#include "zip/ZipperAbstractFile.h"

class CZipperFile : public CZipperAbstractFile, public CFile {
public:
    CZipperFile() = default;
    ~CZipperFile() override;
    CZipperFile(const CZipperFile&) = delete;
    CZipperFile& operator=(const CZipperFile&) = delete;

    // Opens with the framework's flags plus deny-write sharing. On failure throws
    // CFileException when asked to, else returns false.
    bool Open(const char* path, UINT flags, bool throw_on_failure) override;
    // The framework's form, with the same sharing added.
    BOOL Open(LPCSTR path, UINT flags, CFileException* error = nullptr) override;
    void Close() override;
    void Flush() override {}
    ULONGLONG GetPosition() const override { return m_pos; }
    ULONGLONG Seek(LONGLONG offset, int from) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override { return Seek(offset, int(from)); }
    ULONGLONG SeekToBegin() override { return Seek(0, CZipperAbstractFile::begin); }
    ULONGLONG SeekToEnd() override { return Seek(0, CZipperAbstractFile::end); }
    ULONGLONG GetLength() const override { return CFile::GetLength(); }
    void SetLength(ULONGLONG length) override;
    CString GetFilePath() const override { return CFile::GetFilePath(); }
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    bool IsClosed() const override { return !IsOpen(); }

    int GetDescriptor() const { return fd(); }

private:
    UINT ReadDirect(void* buffer, UINT count, ULONGLONG at);

    ULONGLONG m_pos = 0;
    // Read-ahead window: many small reads (headers, small members) cost one system call.
    std::unique_ptr<char[]> m_window;
    ULONGLONG m_windowStart = 0;
    UINT m_windowLength = 0;
};
