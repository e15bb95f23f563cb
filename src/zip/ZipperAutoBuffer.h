// CZipperAutoBuffer: an owned block of bytes with its size.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

class CZipperAutoBuffer {
public:
    CZipperAutoBuffer() = default;
    explicit CZipperAutoBuffer(DWORD size, bool zero = false) { Allocate(size, zero); }
    CZipperAutoBuffer(const CZipperAutoBuffer& other);
    CZipperAutoBuffer& operator=(const CZipperAutoBuffer& other);
    CZipperAutoBuffer(CZipperAutoBuffer&& other) noexcept;
    CZipperAutoBuffer& operator=(CZipperAutoBuffer&& other) noexcept;
    ~CZipperAutoBuffer() { Release(); }

    // Releases any old block first; throws the library's memory error when allocation fails.
    char* Allocate(DWORD size, bool zero = false);
    void Release();

    char* GetBuffer() const { return m_pBuffer; }
    DWORD GetSize() const { return m_iSize; }
    bool IsAllocated() const { return m_pBuffer != nullptr; }
    operator char*() const { return m_pBuffer; }

private:
    char* m_pBuffer = nullptr;
    DWORD m_iSize = 0;
};
