// UUIDs: version-4 random identifiers and their text form.
#include "platform/uuid.h"

#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Fills all sixteen bytes from getrandom, then sets the version and variant bits, so 122 of the
// 128 bits stay random.
RPC_STATUS UuidCreate(UUID* uuid)
{
    if (!uuid) return RPC_S_INVALID_ARG;
    unsigned char b[16];
    size_t got = 0;
    // getrandom may hand back fewer bytes than asked for, so the loop resumes at the offset
    // already filled until all 16 bytes are in.
    while (got < sizeof b) {
        ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
        if (n < 0) {
            // A call cut short by a signal is retried; any other failure is reported as
            // RPC_S_OUT_OF_MEMORY.
            if (errno == EINTR) continue;
            return RPC_S_OUT_OF_MEMORY;
        }
        got += size_t(n);
    }
    // Bytes are read most significant first: 12 34 56 78 gives Data1 0x12345678.
    uuid->Data1 = DWORD(b[0]) << 24 | DWORD(b[1]) << 16 | DWORD(b[2]) << 8 | b[3];
    uuid->Data2 = WORD(b[4] << 8 | b[5]);
    // The top four bits become 0100, so a random 0xABCD turns into 0x4BCD.
    uuid->Data3 = WORD(((b[6] << 8 | b[7]) & 0x0FFF) | 0x4000);  // version 4
    std::memcpy(uuid->Data4, b + 8, 8);
    // The top two bits become 10: 0xFF turns into 0xBF and 0x00 into 0x80.
    uuid->Data4[0] = BYTE((uuid->Data4[0] & 0x3F) | 0x80);    // the standard variant
    return RPC_S_OK;
}

RPC_STATUS UuidToStringA(const UUID* uuid, RPC_CSTR* text)
{
    if (!uuid || !text) return RPC_S_INVALID_ARG;
    // 36 characters plus the terminator; the caller releases the block with RpcStringFreeA.
    char* out = static_cast<char*>(std::malloc(37));
    if (!out) return RPC_S_OUT_OF_MEMORY;
    std::snprintf(out, 37, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(uuid->Data1),
                  unsigned(uuid->Data2), unsigned(uuid->Data3), uuid->Data4[0], uuid->Data4[1], uuid->Data4[2],
                  uuid->Data4[3], uuid->Data4[4], uuid->Data4[5], uuid->Data4[6], uuid->Data4[7]);
    *text = reinterpret_cast<RPC_CSTR>(out);
    return RPC_S_OK;
}

RPC_STATUS UuidFromStringA(RPC_CSTR text, UUID* uuid)
{
    if (!uuid) return RPC_S_INVALID_ARG;
    // A null text yields the all-zero UUID and reports success.
    if (!text) {
        std::memset(uuid, 0, sizeof *uuid);
        return RPC_S_OK;
    }
    const char* s = reinterpret_cast<const char*>(text);
    if (std::strlen(s) != 36) return RPC_S_INVALID_STRING_UUID;
    for (int i = 0; i < 36; ++i) {
        // Dashes must sit at 8, 13, 18 and 23 and every other character must be a hex digit in
        // either case, so the parsing below never meets a bad character.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return RPC_S_INVALID_STRING_UUID;
    }
    // Reads n hex digits from offset at: "1F" gives 1*16+15 = 31.
    auto hex = [&](int at, int n) {
        unsigned long v = 0;
        for (int i = 0; i < n; ++i) {
            char c = s[at + i];
            v = v * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
        }
        return v;
    };
    uuid->Data1 = DWORD(hex(0, 8));
    uuid->Data2 = WORD(hex(9, 4));
    uuid->Data3 = WORD(hex(14, 4));
    uuid->Data4[0] = BYTE(hex(19, 2));
    uuid->Data4[1] = BYTE(hex(21, 2));
    // The last six bytes are the digit pairs at offsets 24, 26, 28, 30, 32 and 34.
    for (int i = 0; i < 6; ++i) uuid->Data4[2 + i] = BYTE(hex(24 + 2 * i, 2));
    return RPC_S_OK;
}

RPC_STATUS RpcStringFreeA(RPC_CSTR* text)
{
    if (!text) return RPC_S_INVALID_ARG;
    // The pointer is cleared afterwards, so a second call frees a null pointer, which std::free
    // ignores.
    std::free(*text);
    *text = nullptr;
    return RPC_S_OK;
}
