// CZipperCrypt: the traditional stream cipher of zip archives (three keys over the CRC-32 table).
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

class CZipperCrypt {
public:
    enum { HEADER_SIZE = 12 };

    // Keys from their starting values, updated with every byte of the password.
    void Init(const char* password, size_t length);
    void Decode(char* buffer, size_t length);
    void Encode(char* buffer, size_t length);

private:
    void UpdateKeys(BYTE c);
    BYTE DecryptByte() const
    {
        DWORD temp = (m_keys[2] | 2) & 0xFFFF;
        return BYTE((temp * (temp ^ 1)) >> 8);
    }

    DWORD m_keys[3] = {0, 0, 0};
};
