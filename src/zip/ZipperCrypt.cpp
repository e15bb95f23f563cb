// CZipperCrypt: key setup, encoding and decoding of the traditional cipher.
#include "zip/ZipperCrypt.h"

#include <zlib.h>

namespace {

// One CRC-32 step with zlib's table: the low byte of crc xor c picks the table entry, which is
// xored with crc shifted right by 8.
inline DWORD crc_byte(const z_crc_t* table, DWORD crc, BYTE c)
{
    return DWORD(table[(crc ^ c) & 0xFF]) ^ (crc >> 8);
}

}  // namespace

void CZipperCrypt::Init(const char* password, size_t length)
{
    m_keys[0] = 0x12345678;
    m_keys[1] = 0x23456789;
    m_keys[2] = 0x34567890;
    // Every byte up to length advances the keys, zero bytes included; a length of 0 leaves the
    // three starting values.
    for (size_t i = 0; i < length; ++i) UpdateKeys(BYTE(password[i]));
}

void CZipperCrypt::UpdateKeys(BYTE c)
{
    static const z_crc_t* table = get_crc_table();
    m_keys[0] = crc_byte(table, m_keys[0], c);
    m_keys[1] += m_keys[0] & 0xFF;
    // Multiply-and-add step that wraps modulo 2^32 in the DWORD.
    m_keys[1] = m_keys[1] * 134775813 + 1;
    m_keys[2] = crc_byte(table, m_keys[2], BYTE(m_keys[1] >> 24));
}

void CZipperCrypt::Decode(char* buffer, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        BYTE c = BYTE(buffer[i]) ^ DecryptByte();
        // The keys are updated with the decoded byte.
        UpdateKeys(c);
        buffer[i] = char(c);
    }
}

void CZipperCrypt::Encode(char* buffer, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        BYTE t = DecryptByte();
        // The keystream byte is taken before the update, and the update uses the plain byte. This
        // feeds the keys the same bytes that Decode feeds them, so both sides stay in step.
        UpdateKeys(BYTE(buffer[i]));
        buffer[i] = char(BYTE(buffer[i]) ^ t);
    }
}
