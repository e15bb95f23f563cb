// CZipperMemFile: growth, reading, writing and seeking of an in-memory file.
#include "zip/ZipperMemFile.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "zip/ZipperException.h"

namespace {

constexpr size_t kMapThreshold = size_t(4) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

void release_block(char* data, size_t capacity, bool mapped)
{
    if (!data) return;
    if (mapped) ::munmap(data, capacity);
    else std::free(data);
}

}  // namespace

CZipperMemBlock& CZipperMemBlock::operator=(CZipperMemBlock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pData = std::exchange(other.m_pData, nullptr);
        m_nCapacity = std::exchange(other.m_nCapacity, 0);
        m_bMapped = std::exchange(other.m_bMapped, false);
    }
    return *this;
}

void CZipperMemBlock::Release()
{
    release_block(m_pData, m_nCapacity, m_bMapped);
    m_pData = nullptr;
    m_nCapacity = 0;
    m_bMapped = false;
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
    if (m_bAutoDelete) release_block(m_lpBuf, m_nBufSize, m_bMapped);
    m_lpBuf = nullptr;
    m_bMapped = false;
    m_nBufSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
}

void CZipperMemFile::Grow(size_t needed)
{
    if (needed <= m_nBufSize) return;
    if (m_nGrowBy == 0 || (m_lpBuf && !m_bAutoDelete)) CZipperException::Throw(CZipperException::memError);
    // Whole steps, and at least half as much again as held, so that a long run of small
    // writes costs a logarithmic number of reallocations.
    size_t capacity = m_nBufSize + m_nBufSize / 2;
    if (capacity < needed) capacity = needed;
    if (capacity > SIZE_MAX - m_nGrowBy) CZipperException::Throw(CZipperException::memError);
    capacity = (capacity + m_nGrowBy - 1) / m_nGrowBy * m_nGrowBy;
    Resize(capacity);
}

void CZipperMemFile::Resize(size_t capacity)
{
    if (capacity >= kMapThreshold) {
        capacity = (capacity + kHugePage - 1) / kHugePage * kHugePage;
        void* mapped;
        if (m_bMapped) {
            mapped = ::mremap(m_lpBuf, m_nBufSize, capacity, MREMAP_MAYMOVE);
        } else {
            mapped = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped != MAP_FAILED && m_lpBuf) {
                std::memcpy(mapped, m_lpBuf, m_nFileSize);
                std::free(m_lpBuf);
            }
        }
        if (mapped == MAP_FAILED) CZipperException::Throw(CZipperException::memError);
        ::madvise(mapped, capacity, MADV_HUGEPAGE);
        m_lpBuf = static_cast<char*>(mapped);
        m_bMapped = true;
    } else if (m_bMapped) {
        // Shrinking below the mapping threshold keeps the mapping.
        return;
    } else {
        char* grown = static_cast<char*>(std::realloc(m_lpBuf, capacity ? capacity : 1));
        if (!grown) CZipperException::Throw(CZipperException::memError);
        m_lpBuf = grown;
    }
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
    CZipperMemBlock block = m_bAutoDelete ? CZipperMemBlock(m_lpBuf, m_nBufSize, m_bMapped) : CZipperMemBlock();
    m_lpBuf = nullptr;
    m_nBufSize = m_nFileSize = m_nPosition = 0;
    m_bMapped = false;
    m_bAutoDelete = true;
    return block;
}

ULONGLONG CZipperMemFile::Seek(LONGLONG offset, int from)
{
    LONGLONG base = 0;
    if (from == current) base = LONGLONG(m_nPosition);
    else if (from == end) base = LONGLONG(m_nFileSize);
    LONGLONG target = base + offset;
    if (target < 0) CZipperException::Throw(CZipperException::generic);
    m_nPosition = size_t(target);
    return m_nPosition;
}

void CZipperMemFile::SetLength(ULONGLONG length)
{
    if (length > SIZE_MAX / 2) CZipperException::Throw(CZipperException::memError);
    size_t n = size_t(length);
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
    if (m_nPosition > SIZE_MAX / 2 - count) CZipperException::Throw(CZipperException::memError);
    size_t end_pos = m_nPosition + count;
    if (end_pos > m_nBufSize) Grow(end_pos);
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
    if (m_nPosition > m_nFileSize) {
        std::memset(m_lpBuf + m_nFileSize, 0, m_nPosition - m_nFileSize);
        m_nFileSize = m_nPosition;
    }
    return m_lpBuf + m_nPosition;
}

void CZipperMemFile::CommitWrite(size_t count)
{
    m_nPosition += count;
    if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}
