// cl_hex_encode: the text form, every byte kept, and the strict decoding with its reasons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents_fixture.h"
#include "zev/documents/zev_hex_encode.h"

namespace {

// Runs a fresh coder and copies its text at once. A null result becomes "<null>" so that a failed
// encode shows up in the comparison, since a std::string cannot be built from a null pointer.
std::string encode(const std::string& name, const std::string& bytes)
{
    cl_hex_encode coder;
    const char* text = coder.encode_hex_string(name.c_str(), reinterpret_cast<const BYTE*>(bytes.data()),
                                               int(bytes.size()));
    return text ? std::string(text) : std::string("<null>");
}

// The decoded bytes, or "<fail>".
std::string decode(const std::string& name, const std::string& text)
{
    // A returned count of zero counts as failure. In that case the coder must also hold no buffer.
    // This means an encoded empty byte string would come back from this helper as "<fail>".
    cl_hex_encode coder;
    int n = coder.decode_hex_string(name.c_str(), CString(text));
    if (n == 0) {
        EXPECT_EQ(coder.get_buffer(), nullptr);
        return "<fail>";
    }
    // Copies exactly n bytes, so zero bytes inside the data survive.
    return std::string(reinterpret_cast<const char*>(coder.get_buffer()), size_t(n));
}

class HexEncode : public documents_test {};

}  // namespace

TEST_F(HexEncode, WritesTheNamedHeaderAndUpperCaseDigits)
{
    // The count field is padded to eight characters. Three bytes give 6 digits, written as seven
    // spaces and a 6.
    EXPECT_EQ(encode("abc", "\x01\xAB\xFF"), "[abc][       6][01ABFF]");
    EXPECT_EQ(encode("Compressed RTF", ""), "[Compressed RTF][       0][]");
}

TEST_F(HexEncode, EveryByteSurvivesTheRoundTripAlsoRepeatedTrailingWords)
{
    std::string repeated = std::string(16, 'a') + std::string(24, '\0');  // three equal words at the end
    std::string zeros(128, '\0');
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    for (const std::string& bytes : {repeated, zeros, all, std::string("x"), std::string(16, 'q')}) {
        std::string text = encode("sFrameRect", bytes);
        // Each byte takes two digits. 14 covers the six brackets plus the eight-character count,
        // and 10 is the length of "sFrameRect". For example, "x" gives 2 + 14 + 10 = 26
        // characters.
        EXPECT_EQ(text.size(), bytes.size() * 2 + 14 + 10);
        EXPECT_EQ(decode("sFrameRect", text), bytes);
    }
}

TEST_F(HexEncode, DecodesLowerCaseAndTextsThatOlderVersionsShortened)
{
    // Lower-case digits decode to the same bytes as upper-case ones.
    EXPECT_EQ(decode("abc", "[abc][       6][01abff]"), "\x01\xAB\xFF");
    // A text stored with its repeated last words dropped decodes to what it holds.
    EXPECT_EQ(decode("n", "[n][      48][" + std::string(32, '6') + std::string(16, '0') + "]"),
              std::string(16, 'f') + std::string(8, '\0'));
}

TEST_F(HexEncode, MalformedTextsFailWithTheirReason)
{
    struct row {
        const char* text;
        const char* reason;
    } rows[] = {
        {"abc][       6][01ABFF]", "does not start with '['"},
        {"[abd][       6][01ABFF]", "hex_name abc does not match"},
        {"[ab", "hex_name abc does not match"},
        {"[abc)[       6][01ABFF]", "does not end with ']'"},
        {"[abc][      6][01ABFF]", "does not have buffer length"},
        {"[abc][       6]", "does not have buffer length"},
        {"[abc][       5][01ABF]", "bad digit count"},
        {"[abc][      -6][01ABFF]", "bad digit count"},
        {"[abc][   6 000][01ABFF]", "bad digit count"},
        {"[abc][       8][01ABFF]", "holds 6 digits, not 8"},
        {"[abc][       4][01ABFF]", "holds 6 digits, not 4"},
        {"[abc][99999998][01]", "holds 2 digits, not 99999998"},
        {"[abc][       6][01ABFF", "no ']' after its digits"},
        {"[abc][       6][01ABFF]]", "holds 7 digits, not 6"},
        {"[abc][       6][01AGFF]", "not a hexadecimal digit"},
        {"[abc][       6][01 BFF]", "not a hexadecimal digit"},
    };
    // The debug output is cleared for each row, so the trace check only sees the reason this row
    // produced. In the row with a doubled closing bracket, the reason shows the stray ']' counted
    // as a seventh digit.
    for (const row& r : rows) {
        zev_debug_output_clear();
        EXPECT_EQ(decode("abc", r.text), "<fail>") << r.text;
        EXPECT_TRUE(traced(r.reason)) << r.text << "\n" << debug_text();
    }
}

TEST_F(HexEncode, DigitPairsStopAtTheFirstBadCharacterAndNeverPassTheCount)
{
    // n goes in as the room in out and comes back as the number of bytes written. The result is 0
    // on failure and 1 on success.
    BYTE out[4] = {0, 0, 0, 0};
    int n = 4;
    // Decoding stops at "zz" but keeps the two pairs already done: 0x0A and 0xFF (mixed case),
    // with n = 2.
    EXPECT_EQ(hex_string_to_bytes("0aFfzz", 6, out, &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(out[1], 0xFF);
    // n is set again before each call because it carries the capacity in.
    n = 1;
    EXPECT_EQ(hex_string_to_bytes("0a0b", 4, out, &n), 0);  // buffer too small
    n = 4;
    out[1] = 0;
    EXPECT_EQ(hex_string_to_bytes("0a0", 3, out, &n), 0);  // a digit without its pair
    EXPECT_EQ(n, 1);
    n = 4;
    // An empty text succeeds and writes nothing.
    EXPECT_EQ(hex_string_to_bytes("", 0, out, &n), 1);
    EXPECT_EQ(n, 0);
}
