// CZipperAutoBuffer: allocation, release and copying of an owned block.
#include "zip/ZipperAutoBuffer.h"

#include <cstring>
#include <new>

#include "zip/ZipperException.h"

// Copy construction goes through the copy assignment, which starts from the default null block, so
// copying an unallocated buffer leaves this one unallocated as well.
CZipperAutoBuffer::CZipperAutoBuffer(const CZipperAutoBuffer& other)
{
    *this = other;
}

CZipperAutoBuffer& CZipperAutoBuffer::operator=(const CZipperAutoBuffer& other)
{
    // Without this check, Allocate would release this block before memcpy reads from it.
    if (this == &other) return *this;
    if (other.m_pBuffer) {
        // Allocate releases any old block and makes one of the source's size. A zero-size source
        // still gets a one-byte block, so the copy stays allocated while memcpy is skipped.
        Allocate(other.m_iSize);
        if (m_iSize) std::memcpy(m_pBuffer, other.m_pBuffer, m_iSize);
    } else {
        Release();
    }
    return *this;
}

CZipperAutoBuffer::CZipperAutoBuffer(CZipperAutoBuffer&& other) noexcept
    : m_pBuffer(other.m_pBuffer), m_iSize(other.m_iSize)
{
    // The source is left empty so that its destructor does not free the block this object now
    // owns.
    other.m_pBuffer = nullptr;
    other.m_iSize = 0;
}

CZipperAutoBuffer& CZipperAutoBuffer::operator=(CZipperAutoBuffer&& other) noexcept
{
    if (this != &other) {
        // The block held before the move is freed here, since this object stops owning it.
        Release();
        m_pBuffer = other.m_pBuffer;
        m_iSize = other.m_iSize;
        other.m_pBuffer = nullptr;
        other.m_iSize = 0;
    }
    return *this;
}

char* CZipperAutoBuffer::Allocate(DWORD size, bool zero)
{
    Release();
    // A block of size 0 still exists, so that "allocated" and "empty" stay distinct.
    m_pBuffer = new (std::nothrow) char[size ? size : 1];
    if (!m_pBuffer) CZipperException::Throw(CZipperException::memError);
    m_iSize = size;
    // For size 0 the single byte is cleared too, so the whole block is zeroed.
    if (zero) std::memset(m_pBuffer, 0, size ? size : 1);
    return m_pBuffer;
}

void CZipperAutoBuffer::Release()
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_iSize = 0;
}
