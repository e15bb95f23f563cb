// CZipperMemFile: growth, reading, writing and seeking of an in-memory file.
#include "zip/ZipperMemFile.h"

#include <cstdlib>
#include <cstring>

#include "platform/big_blocks.h"
#include "zip/ZipperException.h"

// The pointer this block held is freed first, then the other's is taken and left null, so one data
// block is never held by two blocks. Self-assignment is skipped because Release would otherwise
// free the data about to be kept.
CZipperMemBlock& CZipperMemBlock::operator=(CZipperMemBlock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pData = std::exchange(other.m_pData, nullptr);
    }
    return *this;
}

void CZipperMemBlock::Release()
{
    big_block_free(m_pData);
    m_pData = nullptr;
}

CZipperMemFile::CZipperMemFile(size_t grow_by) : m_nGrowBy(grow_by) {}

CZipperMemFile::CZipperMemFile(char* buffer, size_t size, size_t grow_by, bool auto_delete)
    : m_nGrowBy(grow_by), m_nBufSize(size), m_nFileSize(size), m_lpBuf(buffer), m_bAutoDelete(auto_delete)
{
}

CZipperMemFile::~CZipperMemFile()
{
    Close();
}

void CZipperMemFile::Close()
{
    // A borrowed buffer is left to its owner. Afterwards the flag is back to true, so a later
    // write allocates a block this file owns.
    if (m_bAutoDelete) big_block_free(m_lpBuf);
    m_lpBuf = nullptr;
    m_nBufSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
}

void CZipperMemFile::Grow(size_t needed)
{
    if (needed <= m_nBufSize) return;
    // Growth is refused when grow_by is 0 or the buffer is borrowed; the borrowing constructor's
    // default grow_by is 0.
    if (m_nGrowBy == 0 || (m_lpBuf && !m_bAutoDelete)) CZipperException::Throw(CZipperException::memError);
    // Whole steps, and at least half as much again as held, so that a long run of small
    // writes costs a logarithmic number of reallocations.
    size_t capacity = m_nBufSize + m_nBufSize / 2;
    if (capacity < needed) capacity = needed;
    // The limit keeps the rounding sum below from wrapping.
    if (capacity > SIZE_MAX - m_nGrowBy) CZipperException::Throw(CZipperException::memError);
    // Rounds up to whole steps. With 1024 held, grow_by 1024 and 1100 needed: 1536 is more than
    // 1100, and rounding up gives 2048.
    capacity = (capacity + m_nGrowBy - 1) / m_nGrowBy * m_nGrowBy;
    Resize(capacity);
}

void CZipperMemFile::Resize(size_t capacity)
{
    // The data length is passed along with the new capacity; a null result throws the memory
    // error.
    char* moved = static_cast<char*>(big_block_realloc(m_lpBuf, m_nFileSize, capacity));
    if (!moved) CZipperException::Throw(CZipperException::memError);
    m_lpBuf = moved;
    m_nBufSize = capacity;
}

void CZipperMemFile::Reserve(size_t capacity)
{
    if (capacity <= m_nBufSize) return;
    if (m_lpBuf && !m_bAutoDelete) CZipperException::Throw(CZipperException::memError);
    Resize(capacity);
}

CZipperMemBlock CZipperMemFile::Detach()
{
    // The file forgets its buffer and resets as after Close.
    CZipperMemBlock block = m_bAutoDelete ? CZipperMemBlock(m_lpBuf) : CZipperMemBlock();
    m_lpBuf = nullptr;
    m_nBufSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
    return block;
}

ULONGLONG CZipperMemFile::Seek(LONGLONG offset, int from)
{
    LONGLONG base = 0;
    // Any `from` other than current or end counts from the start.
    if (from == current) base = LONGLONG(m_nPosition);
    else if (from == end) base = LONGLONG(m_nFileSize);
    LONGLONG target = base + offset;
    // Only a negative target is refused.
    if (target < 0) CZipperException::Throw(CZipperException::generic);
    m_nPosition = size_t(target);
    return m_nPosition;
}

void CZipperMemFile::SetLength(ULONGLONG length)
{
    // The same half-address-range limit that Write and PrepareWrite check.
    if (length > SIZE_MAX / 2) CZipperException::Throw(CZipperException::memError);
    size_t n = size_t(length);
    // Growing past the buffer zero-fills the new tail and keeps the position. Otherwise the
    // position moves to the new length.
    if (n > m_nBufSize) {
        Grow(n);
        std::memset(m_lpBuf + m_nFileSize, 0, n - m_nFileSize);
        m_nFileSize = n;
        return;
    }
    if (n > m_nFileSize) std::memset(m_lpBuf + m_nFileSize, 0, n - m_nFileSize);
    m_nFileSize = m_nPosition = n;
}

UINT CZipperMemFile::Read(void* buffer, UINT count)
{
    if (m_nPosition >= m_nFileSize || count == 0) return 0;
    size_t n = m_nFileSize - m_nPosition;
    if (n > count) n = count;
    std::memcpy(buffer, m_lpBuf + m_nPosition, n);
    m_nPosition += n;
    return UINT(n);
}

void CZipperMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0) return;
    // The limit is written as a subtraction so that the check cannot overflow itself.
    if (m_nPosition > SIZE_MAX / 2 - count) CZipperException::Throw(CZipperException::memError);
    size_t end_pos = m_nPosition + count;
    if (end_pos > m_nBufSize) Grow(end_pos);
    // After a seek past the data, the gap is zeroed so that no old buffer bytes become file data.
    // With 10 bytes of data, a position of 16 and a write of 4 bytes, bytes 10-15 become zeros and
    // the length is 20.
    if (m_nPosition > m_nFileSize) std::memset(m_lpBuf + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memcpy(m_lpBuf + m_nPosition, buffer, count);
    m_nPosition = end_pos;
    if (end_pos > m_nFileSize) m_nFileSize = end_pos;
}

char* CZipperMemFile::PrepareWrite(size_t count)
{
    if (m_nPosition > SIZE_MAX / 2 - count) CZipperException::Throw(CZipperException::memError);
    size_t end_pos = m_nPosition + count;
    if (end_pos > m_nBufSize) Grow(end_pos);
    // The gap becomes file data at once, so the length reaches the returned pointer even if fewer
    // bytes are committed.
    if (m_nPosition > m_nFileSize) {
        std::memset(m_lpBuf + m_nFileSize, 0, m_nPosition - m_nFileSize);
        m_nFileSize = m_nPosition;
    }
    return m_lpBuf + m_nPosition;
}

void CZipperMemFile::CommitWrite(size_t count)
{
    // Only the position and the length move. The count must not exceed what PrepareWrite made room
    // for, because nothing checks it here.
    m_nPosition += count;
    if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}
