// CRasterFile, the byte stream the codecs read and write, over a C stream or a memory block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CRasterFile {
public:
    CRasterFile() = default;
    CRasterFile(const CRasterFile&) = delete;
    CRasterFile& operator=(const CRasterFile&) { return *this; }
    virtual ~CRasterFile() = default;

    virtual bool Close() = 0;
    // Whole items read or written.
    virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
    // origin 0 from the start, 1 from the current position, 2 from the end.
    virtual bool Seek(long offset, int origin) = 0;
    virtual long Tell() = 0;
    virtual long Size() = 0;
    virtual bool Flush() = 0;
    virtual bool Eof() = 0;
    virtual long Error() = 0;
    virtual bool PutC(unsigned char c)
    {
        return Write(&c, 1, 1) == 1;
    }
    // The byte value 0 to 255, or -1 at the end.
    virtual long GetC() = 0;
};

// A C stream. A stream given to the constructor stays the caller's; one opened by Open is closed here.
// The object owns what it closes, so it can be moved but not copied.
class CRasterIOFile : public CRasterFile {
public:
    explicit CRasterIOFile(FILE* stream = nullptr);
    CRasterIOFile(CRasterIOFile&& other) noexcept;
    CRasterIOFile& operator=(CRasterIOFile&& other) noexcept;
    ~CRasterIOFile() override;

    bool Open(const char* name, const char* mode);
    bool Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(long offset, int origin) override;
    long Tell() override;
    long Size() override;
    bool Flush() override;
    bool Eof() override;
    long Error() override;
    bool PutC(unsigned char c) override;
    long GetC() override;

    FILE* GetStream() const { return m_fp; }

protected:
    FILE* m_fp;
    bool m_bCloseFile;
};

// A block of the C heap that grows in steps of 4096 bytes on writing. A caller's block is read
// in place and never freed, unless a write has to grow it (it must then come from malloc).
// Sizes and positions are 32-bit; a write that would pass 2 GiB or cannot grow the block fails.
class CRasterMemFile : public CRasterFile {
public:
    explicit CRasterMemFile(unsigned char* block = nullptr, uint32_t size = 0);
    CRasterMemFile(CRasterMemFile&& other) noexcept;
    CRasterMemFile& operator=(CRasterMemFile&& other) noexcept;
    ~CRasterMemFile() override;

    bool Open();
    // The block; with detach the caller takes it over and must free() it.
    unsigned char* GetBuffer(bool detach = true);

    bool Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(long offset, int origin) override;
    long Tell() override;
    long Size() override;
    bool Flush() override;
    bool Eof() override;
    long Error() override;
    bool PutC(unsigned char c) override;
    long GetC() override;

    // Grows the block to cover `needed` bytes; false when that fails (the block stays as it was).
    bool Alloc(uint32_t needed);
    uint32_t GetEdge() const { return uint32_t(m_Edge); }

protected:
    unsigned char* m_pBuffer;
    uint32_t m_Size;
    bool m_bFreeOnClose;
    int32_t m_Position;
    int32_t m_Edge;
};
