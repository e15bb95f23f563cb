// cl_hex_encode: encoding a byte buffer as "[name][%8d][HEX]" and the strict decoding back.
#include "zev_hex_encode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zev/base/zev_trace.h"

namespace {

// Indexed by a nibble, high nibble first: a byte 0xA7 is written "A7".
constexpr char k_hex_digits[] = "0123456789ABCDEF";
// "[" name "][" count "][" digits "]": the count field starts at the name's length plus 3, the
// digits at the name's length plus 13.
constexpr int HEX_HEADER_EXTRA = 13;
// The width of the right-aligned decimal count. "%8d" writes it, and it is read back as blanks
// followed by digits.
constexpr int HEX_COUNT_FIELD = 8;
// Texts shorter than this are traced whole.
constexpr int HEX_FULL_TRACE_SIZE = 50;
// Characters of a malformed text shown in its error line.
constexpr int HEX_SHOWN_CHARACTERS = 20;

// The value of one hexadecimal digit in either case, or -1 for any other character, which
// hex_string_to_bytes treats as an error.
int digit_value(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Releases both owned stores (shrink_to_fit gives their memory back) and resets every pointer and
// count. Pointers taken from an earlier encode or decode are no longer valid after this.
void cl_hex_encode::clear()
{
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_text.clear();
    m_text.shrink_to_fit();
    buffer = nullptr;
    buffer_owned = false;
    buffer_length = 0;
    text = nullptr;
    text_owned = false;
    digit_count = 0;
    text_size = 0;
}

const char* cl_hex_encode::encode_hex_string(const CString& hex_name, const BYTE* bytes, int length)
{
    clear();
    name = hex_name;
    // Refused before anything is written: a negative length, null bytes for a nonzero length, or
    // more than 49999999 bytes, whose digit count would not fit in eight places.
    if (length < 0 || (length > 0 && !bytes) || length > HEX_ENCODE_MAX_DIGITS / 2) {
        ZERROR("Cannot encode %s: %d bytes", name.GetString(), length);
        return nullptr;
    }
    // The buffer points at the caller's bytes and is not owned.
    buffer = bytes;
    buffer_length = length;
    digit_count = 2 * length;
    // For name "ab" and 3 bytes: 6 digits, a 22-character text "[ab][       6][......]", and
    // text_size 23.
    text_size = digit_count + 15 + name.GetLength();

    CString header;
    header.Format("[%s][%8d][", name.GetString(), digit_count);
    m_text.reserve(size_t(text_size));
    m_text = header.str();
    size_t at = m_text.size();
    // The digits are written in place after the header, two per byte.
    m_text.resize(at + size_t(digit_count));
    char* out = m_text.data() + at;
    for (int i = 0; i < length; ++i) {
        *out++ = k_hex_digits[bytes[i] >> 4];
        *out++ = k_hex_digits[bytes[i] & 0x0F];
    }
    m_text += ']';
    // text stays valid until the coder's next clear, encode or decode.
    text = m_text.c_str();
    text_owned = true;
    if (text_size < HEX_FULL_TRACE_SIZE) ZTRACE("FULL STRING: |%s|", text);
    return text;
}

int cl_hex_encode::decode_hex_string(const CString& hex_name, const char* encoded, int encoded_length)
{
    clear();
    name = hex_name;
    // A null text is treated as empty and fails the first check. A negative length measures the
    // text up to its terminating null.
    if (!encoded) encoded = "";
    size_t size = encoded_length >= 0 ? size_t(encoded_length) : std::strlen(encoded);
    text_size = int(std::min<size_t>(size, size_t(INT32_MAX)));
    // At most the first 20 characters go into each error line.
    CString shown(encoded, int(std::min<size_t>(size, HEX_SHOWN_CHARACTERS)));
    // Every failure empties the coder and returns 0.
    auto fail = [&] {
        clear();
        return 0;
    };
    const size_t name_length = size_t(name.GetLength());

    if (size < 1 || encoded[0] != '[') {
        ZDEVERROR("encoded string for %s does not start with '['): ( %s )", name.GetString(), shown.GetString());
        return fail();
    }
    if (size < 1 + name_length || std::memcmp(encoded + 1, name.GetString(), name_length) != 0) {
        ZDEVERROR("encoded string hex_name %s does not match: ( %s )", name.GetString(), shown.GetString());
        return fail();
    }
    if (size < 2 + name_length || encoded[1 + name_length] != ']') {
        ZDEVERROR("encoded string for %s does not end with ']': ( %s )", name.GetString(), shown.GetString());
        return fail();
    }
    // For name "ab", the count field spans indexes 5 to 12, "]" is at 13, "[" at 14, and the
    // digits start at 15. The size check below first makes index 14 readable.
    const size_t count_at = name_length + 3;
    const size_t digits_at = name_length + HEX_HEADER_EXTRA;
    if (size < digits_at || encoded[2 + name_length] != '[' || encoded[count_at + HEX_COUNT_FIELD] != ']' ||
        encoded[count_at + HEX_COUNT_FIELD + 1] != '[') {
        ZDEVERROR("encoded string for %s does not have buffer length: ( %s )", name.GetString(), shown.GetString());
        return fail();
    }
    // The count field: blanks, then decimal digits only.
    long long count = 0;
    bool seen_digit = false, bad_field = false;
    // Blanks are allowed only before the first digit: "      12" reads 12, while "   1 2  " or an
    // all-blank field fails.
    for (size_t i = count_at; i < count_at + HEX_COUNT_FIELD; ++i) {
        char c = encoded[i];
        if (c == ' ' && !seen_digit) continue;
        if (c < '0' || c > '9') {
            bad_field = true;
            break;
        }
        seen_digit = true;
        count = count * 10 + (c - '0');
    }
    // An odd count cannot make whole bytes, so it fails here.
    if (bad_field || !seen_digit || count % 2 != 0) {
        ZDEVERROR("encoded string for %s has a bad digit count: ( %s )", name.GetString(), shown.GetString());
        return fail();
    }
    const size_t available = size - digits_at;
    if (available < 1 || encoded[size - 1] != ']') {
        ZDEVERROR("encoded string for %s has no ']' after its digits: ( %s )", name.GetString(), shown.GetString());
        return fail();
    }
    // The digits must run exactly up to the final "]". "[ab][       6][0A0B0C]" has 22 characters,
    // 7 of them from index 15, which is 6 digits plus the "]".
    if (available != size_t(count) + 1) {
        ZDEVERROR("encoded string for %s holds %lld digits, not %lld: ( %s )", name.GetString(),
                  (long long)(available - 1), count, shown.GetString());
        return fail();
    }

    digit_count = int(count);
    // The byte buffer is sized from the checked count, and written starts as its capacity for
    // hex_string_to_bytes.
    m_buffer.resize(size_t(count / 2));
    int written = int(m_buffer.size());
    if (!hex_string_to_bytes(encoded + digits_at, digit_count, m_buffer.data(), &written)) {
        ZDEVERROR("encoded string for %s has a character that is not a hexadecimal digit: ( %s )", name.GetString(),
                  shown.GetString());
        return fail();
    }
    // The owned buffer is published only after every check has passed. buffer_length is the number
    // of bytes written, which is count/2 for a whole text.
    buffer = m_buffer.data();
    buffer_owned = true;
    buffer_length = written;
    return buffer_length;
}

int hex_string_to_bytes(const char* digits, int count, BYTE* out, int* byte_count)
{
    // The capacity in *byte_count must hold count/2 bytes.
    if (!digits || !out || !byte_count || *byte_count < count / 2) return 0;
    // No digits means success with no bytes written.
    if (count < 1) {
        *byte_count = 0;
        return 1;
    }
    int written = 0;
    // Pairs are read while both digits exist. A bad digit stops the loop, and the bytes so far are
    // counted in *byte_count.
    for (int i = 0; i + 1 < count; i += 2) {
        int high = digit_value(static_cast<unsigned char>(digits[i]));
        int low = digit_value(static_cast<unsigned char>(digits[i + 1]));
        if (high < 0 || low < 0) {
            *byte_count = written;
            return 0;
        }
        out[written++] = BYTE(high * 16 + low);
    }
    *byte_count = written;
    // An odd count leaves a digit without its pair: the text is not whole.
    return count % 2 == 0 ? 1 : 0;
}
