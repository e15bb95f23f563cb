// cl_hex_encode: a byte buffer as the self-describing text "[name][%8d][HEX]" and back.
//
// The text names its content and states its number of hexadecimal digits, so a reader checks
// that it holds what it expects before it decodes. Encoding writes every byte (texts written by
// older versions may have had repeats of their last 8-byte word dropped; they still decode, to
// the bytes they hold). Decoding is strict: the digit count must be even, lie within the text
// and be followed at once by the closing "]" at the text's end; every digit must be hexadecimal.
#pragma once

#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/wintypes.h"

// Digits the "%8d" field can state: a buffer of more than half this many bytes is not encoded.
constexpr int HEX_ENCODE_MAX_DIGITS = 99999999;

class cl_hex_encode {
public:
    cl_hex_encode() = default;
    virtual ~cl_hex_encode() { clear(); }
    cl_hex_encode(const cl_hex_encode&) = delete;
    cl_hex_encode& operator=(const cl_hex_encode&) = delete;

    // The text of the bytes under the name; owned by the coder until the next clear. Null (with
    // an error line) for a negative length or a buffer too large for the digit field.
    const char* encode_hex_string(const CString& hex_name, const BYTE* bytes, int length);
    // The number of bytes decoded into the coder's buffer (kept until the next clear), or 0 for
    // a malformed text or one under another name (a developer error line says why).
    int decode_hex_string(const CString& hex_name, const char* encoded, int encoded_length = -1);
    int decode_hex_string(const CString& hex_name, const CString& encoded)
    {
        return decode_hex_string(hex_name, encoded.GetString(), encoded.GetLength());
    }
    // Frees what the coder owns; the name stays.
    void clear();

    const BYTE* get_buffer() const { return buffer; }
    int get_buffer_length() const { return buffer_length; }
    const char* get_text() const { return text; }
    int get_text_size() const { return text_size; }

    CString name;
    const BYTE* buffer = nullptr;
    bool buffer_owned = false;
    int buffer_length = 0;
    const char* text = nullptr;
    bool text_owned = false;
    int digit_count = 0;
    int text_size = 0;

private:
    std::vector<BYTE> m_buffer;
    std::string m_text;
};

// Decodes `count` hexadecimal digits (either case) into `out`, which holds `*byte_count` bytes:
// 1 with the number written in `*byte_count`, 0 for a null pointer, a buffer too small or a
// character that is not a digit (the bytes before it stay written).
int hex_string_to_bytes(const char* digits, int count, BYTE* out, int* byte_count);
