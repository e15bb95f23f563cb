// CZipperMemFile: a file held in memory, growing as it is written; extraction writes into it.
#pragma once

#include <cstddef>
#include <utility>

#include "zip/ZipperAbstractFile.h"

// The bytes of a memory file handed on to a new owner, who keeps them until it is destroyed.
class CZipperMemBlock {
public:
    CZipperMemBlock() = default;
    explicit CZipperMemBlock(char* data) : m_pData(data) {}
    CZipperMemBlock(CZipperMemBlock&& other) noexcept { *this = std::move(other); }
    CZipperMemBlock& operator=(CZipperMemBlock&& other) noexcept;
    CZipperMemBlock(const CZipperMemBlock&) = delete;
    CZipperMemBlock& operator=(const CZipperMemBlock&) = delete;
    ~CZipperMemBlock() { Release(); }

    void Release();
    char* GetData() const { return m_pData; }

private:
    char* m_pData = nullptr;
};

class CZipperMemFile : public CZipperAbstractFile {
public:
    explicit CZipperMemFile(size_t grow_by = 1024);
    // Takes over (auto_delete) or borrows a block of `size` bytes, all of them data.
    CZipperMemFile(char* buffer, size_t size, size_t grow_by = 0, bool auto_delete = false);
    ~CZipperMemFile() override;
    CZipperMemFile(const CZipperMemFile&) = delete;
    CZipperMemFile& operator=(const CZipperMemFile&) = delete;

    void Close() override;
    void Flush() override {}
    ULONGLONG GetPosition() const override { return m_nPosition; }
    // The new position is not bounded: reading past the data gives nothing, writing there
    // fills the gap with zeros.
    ULONGLONG Seek(LONGLONG offset, int from) override;
    ULONGLONG GetLength() const override { return m_nFileSize; }
    void SetLength(ULONGLONG length) override;
    CString GetFilePath() const override { return CString(); }
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    bool IsClosed() const override { return m_lpBuf == nullptr; }

    // Makes room for `capacity` bytes in one step, so that a writer that knows its size does not
    // reallocate as it goes. Throws the library's memory error when that fails.
    void Reserve(size_t capacity);

    // Room for `count` bytes at the position, for a writer that fills memory directly; the
    // bytes count as written once CommitWrite says how many were filled.
    char* PrepareWrite(size_t count);
    void CommitWrite(size_t count);

    // Hands the data block (`GetLength()` bytes of data) to a new owner; the file is left
    // empty and closed. A borrowed block is not handed on: the result is then empty.
    CZipperMemBlock Detach();

    const char* GetData() const { return m_lpBuf; }

private:
    void Grow(size_t needed);
    // Moves the data to a block of the given capacity: a big block, so that a member of hundreds
    // of megabytes is written into huge pages without a fault every four kilobytes.
    void Resize(size_t capacity);

    size_t m_nGrowBy;
    size_t m_nPosition = 0;
    size_t m_nBufSize = 0;
    size_t m_nFileSize = 0;
    char* m_lpBuf = nullptr;
    bool m_bAutoDelete = true;
};
