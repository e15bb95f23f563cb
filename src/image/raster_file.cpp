// The C-stream and memory-block byte streams of the raster image library.
#include "image/raster_file.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/paths.h"

// ---- CRasterIOFile ----

CRasterIOFile::CRasterIOFile(FILE* stream) : m_fp(stream), m_bCloseFile(stream == nullptr) {}

// The move does not reset other's m_bCloseFile; once m_fp is null, the moved-from object's
// destructor and Close do nothing.
CRasterIOFile::CRasterIOFile(CRasterIOFile&& other) noexcept
    : m_fp(std::exchange(other.m_fp, nullptr)), m_bCloseFile(other.m_bCloseFile)
{
}

CRasterIOFile& CRasterIOFile::operator=(CRasterIOFile&& other) noexcept
{
    if (this != &other) {
        // Any stream this object owns is closed first, so taking other's stream does not leak it.
        Close();
        m_fp = std::exchange(other.m_fp, nullptr);
        m_bCloseFile = other.m_bCloseFile;
    }
    return *this;
}

CRasterIOFile::~CRasterIOFile()
{
    if (m_fp && m_bCloseFile) fclose(m_fp);
}

bool CRasterIOFile::Open(const char* name, const char* mode)
{
    // A second Open on an object that already holds a stream, owned or not, is refused instead of
    // replacing it.
    if (m_fp || !name || !mode) return false;
    // Regular files only: a pipe is refused rather than waited on.
    m_fp = zev_fopen(name, mode);
    if (!m_fp) return false;
    // A stream opened here is always owned, even if the object was built around a caller's stream
    // that has since been closed.
    m_bCloseFile = true;
    return true;
}

bool CRasterIOFile::Close()
{
    // A stream the caller passed in is left open and still attached; only a stream this object
    // owns is closed and detached.
    if (!m_fp || !m_bCloseFile) return true;
    int r = fclose(m_fp);
    m_fp = nullptr;
    return r == 0;
}

size_t CRasterIOFile::Read(void* buffer, size_t size, size_t count)
{
    if (!m_fp) return 0;
    return fread(buffer, size, count, m_fp);
}

size_t CRasterIOFile::Write(const void* buffer, size_t size, size_t count)
{
    if (!m_fp) return 0;
    return fwrite(buffer, size, count, m_fp);
}

bool CRasterIOFile::Seek(long offset, int origin)
{
    if (!m_fp) return false;
    return fseek(m_fp, offset, origin) == 0;
}

long CRasterIOFile::Tell()
{
    if (!m_fp) return 0;
    return ftell(m_fp);
}

long CRasterIOFile::Size()
{
    if (!m_fp) return -1;
    // Size seeks to the end and back, so it moves and then restores the read position. It also
    // clears the end-of-file flag as a side effect of fseek.
    long pos = ftell(m_fp);
    fseek(m_fp, 0, SEEK_END);
    long size = ftell(m_fp);
    fseek(m_fp, pos, SEEK_SET);
    return size;
}

bool CRasterIOFile::Flush()
{
    if (!m_fp) return false;
    return fflush(m_fp) == 0;
}

bool CRasterIOFile::Eof()
{
    if (!m_fp) return true;
    return feof(m_fp) != 0;
}

long CRasterIOFile::Error()
{
    if (!m_fp) return -1;
    return ferror(m_fp);
}

bool CRasterIOFile::PutC(unsigned char c)
{
    if (!m_fp) return false;
    return fputc(c, m_fp) == c;
}

long CRasterIOFile::GetC()
{
    if (!m_fp) return -1;
    return getc(m_fp);
}

// ---- CRasterMemFile ----

CRasterMemFile::CRasterMemFile(unsigned char* block, uint32_t size)
    : m_pBuffer(block), m_Size(size), m_bFreeOnClose(block == nullptr), m_Position(0),
      m_Edge(int32_t(size > uint32_t(INT32_MAX) ? INT32_MAX : size))
{
    // Positions are int32_t, so a block is used only up to INT32_MAX bytes.
    if (m_Size > uint32_t(INT32_MAX)) m_Size = uint32_t(INT32_MAX);
}

CRasterMemFile::CRasterMemFile(CRasterMemFile&& other) noexcept
    : m_pBuffer(std::exchange(other.m_pBuffer, nullptr)), m_Size(std::exchange(other.m_Size, 0)),
      m_bFreeOnClose(other.m_bFreeOnClose), m_Position(std::exchange(other.m_Position, 0)),
      m_Edge(std::exchange(other.m_Edge, 0))
{
}

CRasterMemFile& CRasterMemFile::operator=(CRasterMemFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_pBuffer = std::exchange(other.m_pBuffer, nullptr);
        m_Size = std::exchange(other.m_Size, 0);
        m_bFreeOnClose = other.m_bFreeOnClose;
        m_Position = std::exchange(other.m_Position, 0);
        m_Edge = std::exchange(other.m_Edge, 0);
    }
    return *this;
}

CRasterMemFile::~CRasterMemFile()
{
    if (m_pBuffer && m_bFreeOnClose) free(m_pBuffer);
    m_pBuffer = nullptr;
    m_Size = 0;
}

bool CRasterMemFile::Open()
{
    // Open starts an empty growable block and refuses when a block is already attached. The
    // one-byte malloc gives a non-null buffer, while m_Edge stays 0, so the first write goes
    // through Alloc.
    if (m_pBuffer) return false;
    m_Position = 0;
    m_Size = 0;
    m_Edge = 0;
    m_pBuffer = static_cast<unsigned char*>(malloc(1));
    m_bFreeOnClose = true;
    return m_pBuffer != nullptr;
}

unsigned char* CRasterMemFile::GetBuffer(bool detach)
{
    // With detach true, the caller becomes the owner: Close and the destructor leave the block
    // alone, and a later growth copies it into a new block instead of reallocating it.
    m_bFreeOnClose = !detach;
    return m_pBuffer;
}

bool CRasterMemFile::Close()
{
    if (m_pBuffer && m_bFreeOnClose) {
        free(m_pBuffer);
        m_pBuffer = nullptr;
        m_Size = 0;
        m_Edge = 0;
        m_Position = 0;
    }
    return true;
}

size_t CRasterMemFile::Read(void* buffer, size_t size, size_t count)
{
    if (!m_pBuffer || !buffer || size == 0 || count == 0) return 0;
    // A position left past the end by Seek reads nothing.
    if (m_Position < 0 || uint32_t(m_Position) >= m_Size) return 0;
    uint64_t n = uint64_t(size) * count;
    // If the multiplication wraps, n is clamped, and the remaining bytes then limit the copy.
    if (count != 0 && n / count != size) n = UINT64_MAX;
    uint64_t left = m_Size - uint32_t(m_Position);
    if (n > left) n = left;
    memcpy(buffer, m_pBuffer + m_Position, size_t(n));
    m_Position += int32_t(n);
    // Only whole items are counted, but partial bytes are still copied and consumed. For example,
    // size 4, count 3 and 10 bytes left copies 10 bytes, advances by 10 and returns 2.
    return size_t(n / size);
}

size_t CRasterMemFile::Write(const void* buffer, size_t size, size_t count)
{
    if (!m_pBuffer || !buffer || size == 0 || count == 0) return 0;
    uint64_t n = uint64_t(size) * count;
    if (n / count != size || m_Position < 0) return 0;
    uint64_t end = uint64_t(m_Position) + n;
    // The end of the write has to stay within INT32_MAX, the largest position this stream can
    // hold.
    if (end > uint64_t(INT32_MAX)) return 0;
    if (end > uint64_t(m_Edge) && !Alloc(uint32_t(end))) return 0;
    // A write past the end leaves zeros in the gap, not old heap bytes.
    if (uint32_t(m_Position) > m_Size) memset(m_pBuffer + m_Size, 0, uint32_t(m_Position) - m_Size);
    memcpy(m_pBuffer + m_Position, buffer, size_t(n));
    m_Position = int32_t(end);
    if (uint32_t(m_Position) > m_Size) m_Size = uint32_t(m_Position);
    return count;
}

bool CRasterMemFile::Seek(long offset, int origin)
{
    if (!m_pBuffer) return false;
    long long target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = (long long)m_Position + offset; break;
    case 2: target = (long long)m_Size + offset; break;
    default: return false;
    }
    // Seeking past the end is allowed. Reads there return nothing, and Error reports 1 until a
    // write fills the gap.
    if (target < 0 || target > INT32_MAX) return false;
    m_Position = int32_t(target);
    return true;
}

long CRasterMemFile::Tell()
{
    if (!m_pBuffer) return -1;
    return m_Position;
}

long CRasterMemFile::Size()
{
    if (!m_pBuffer) return -1;
    return long(m_Size);
}

bool CRasterMemFile::Flush()
{
    return m_pBuffer != nullptr;
}

bool CRasterMemFile::Eof()
{
    if (!m_pBuffer) return true;
    return uint32_t(m_Position) >= m_Size;
}

long CRasterMemFile::Error()
{
    if (!m_pBuffer) return -1;
    // Error is 1 only while a Seek has left the position beyond the data.
    return uint32_t(m_Position) > m_Size ? 1 : 0;
}

bool CRasterMemFile::PutC(unsigned char c)
{
    // At INT32_MAX, the position cannot advance without overflowing int32_t.
    if (!m_pBuffer || m_Position < 0 || m_Position == INT32_MAX) return false;
    uint32_t end = uint32_t(m_Position) + 1;
    if (end > uint32_t(m_Edge) && !Alloc(end)) return false;
    if (uint32_t(m_Position) > m_Size) memset(m_pBuffer + m_Size, 0, uint32_t(m_Position) - m_Size);
    m_pBuffer[m_Position++] = c;
    if (uint32_t(m_Position) > m_Size) m_Size = uint32_t(m_Position);
    return true;
}

long CRasterMemFile::GetC()
{
    // Eof also covers a detached or empty stream, so the byte read below is always within m_Size.
    if (Eof()) return -1;
    return m_pBuffer[m_Position++];
}

bool CRasterMemFile::Alloc(uint32_t needed)
{
    if (needed <= uint32_t(m_Edge)) return true;
    uint64_t edge = uint64_t(uint32_t(m_Edge));
    // The capacity grows by 4096 plus whole 4096-byte steps. For example, edge 4096 and needed
    // 5000 give 8192; needed 9000 gives 12288; edge 0 and needed 1 give 4096.
    uint64_t new_edge = edge + 4096 + ((uint64_t(needed) - edge - 1) & ~uint64_t(4095));
    if (new_edge > uint64_t(INT32_MAX)) new_edge = uint64_t(INT32_MAX);
    // Only an end beyond INT32_MAX can still exceed the capped capacity.
    if (new_edge < needed) return false;
    unsigned char* block;
    if (m_pBuffer && !m_bFreeOnClose) {
        // A block the caller keeps: copy it into a block of our own rather than reallocate theirs.
        block = static_cast<unsigned char*>(malloc(size_t(new_edge)));
        if (block && m_Size) memcpy(block, m_pBuffer, m_Size);
    } else {
        block = static_cast<unsigned char*>(realloc(m_pBuffer, size_t(new_edge)));
    }
    if (!block) return false;
    m_pBuffer = block;
    // From here on the block is always this object's own, whether it came from malloc or realloc.
    m_bFreeOnClose = true;
    m_Edge = int32_t(new_edge);
    return true;
}
