// The sign data: when the document is stored compressed, the chunks it is cut into, and stored
// texts that do not make a document.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "documents_fixture.h"
#include "zev/documents/skp_dll_rtf.h"
#include "zev/documents/zev_hex_encode.h"

namespace {

class RtfData : public documents_test {
protected:
    // Reads the document through a file as the sign dialog leaves it.
    cl_rtf_data stored(const std::string& document)
    {
        std::string p = temp.c("sign.rtf").string();
        zev_test_write_file(p, document);
        cl_rtf_data d;
        EXPECT_TRUE(d.read_and_compress(p.c_str()));
        return d;
    }
};

std::string noise(size_t n, unsigned seed)
{
    std::mt19937 g(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(g());
    return s;
}

// An RTF document of about n bytes that compresses well.
std::string rtf_document(size_t n)
{
    std::string s = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 ";
    for (int i = 0; s.size() < n; ++i) s += "Line " + std::to_string(i) + " of the sign\\par\n";
    return s + "}";
}

}  // namespace

TEST_F(RtfData, ADocumentIsStoredCompressedOnlyWhenThatHalvesIt)
{
    std::string text = rtf_document(1000);
    cl_rtf_data d = stored(text);
    EXPECT_TRUE(d.compressed);
    EXPECT_EQ(d.string_length, int(text.size()));
    EXPECT_EQ(d.stored_text.rfind("[Compressed RTF][", 0), 0u);
    EXPECT_TRUE(d.text.empty());
    cl_rtf_data back;
    ASSERT_TRUE(back.set_from_stored_text(d.stored_text, d.string_length, true));
    EXPECT_EQ(back.text, text);

    // Half of it incompressible: stored as it is.
    std::string mixed = text.substr(0, 500) + noise(500, 1);
    cl_rtf_data plain = stored(mixed);
    EXPECT_FALSE(plain.compressed);
    EXPECT_EQ(plain.stored_text, mixed);
}

TEST_F(RtfData, StoredTextsAreCutIntoChunksOfFourHundredThousandCharacters)
{
    cl_rtf_data d;
    for (auto [size, count] : {std::pair{0, 0}, {1, 1}, {400000, 1}, {400001, 2}, {1200000, 3}}) {
        d.stored_text.assign(size_t(size), 'x');
        EXPECT_EQ(d.chunk_count(), count) << size;
    }
    d.stored_text = std::string(400000, 'a') + "b";
    EXPECT_EQ(d.get_chunk_from_buffer(0), std::string(400000, 'a'));
    EXPECT_EQ(d.get_chunk_from_buffer(1), "b");
    EXPECT_EQ(d.get_chunk_from_buffer(2), "");
    EXPECT_TRUE(reported("Cannot get chunk: 2 size: 400000 buffer_length: 400001"));
}

TEST_F(RtfData, LargeDocumentsOfEitherKindSurviveTheRoundTrip)
{
    // A large incompressible document is stored plain (its compressed form is larger).
    std::string big_noise = noise(1500000, 2);
    cl_rtf_data plain = stored(big_noise);
    EXPECT_FALSE(plain.compressed);
    EXPECT_EQ(plain.chunk_count(), 4);

    std::string big = rtf_document(5 << 20);
    cl_rtf_data d = stored(big);
    ASSERT_TRUE(d.compressed);
    // The stored length is only a first guess for the decompression.
    for (int length : {d.string_length, 0, 17}) {
        cl_rtf_data back;
        ASSERT_TRUE(back.set_from_stored_text(d.stored_text, length, true)) << length;
        EXPECT_EQ(back.text, big);
        EXPECT_EQ(back.string_length, int(big.size()));
    }
}

TEST_F(RtfData, StoredTextsThatMakeNoDocumentFail)
{
    std::string text = rtf_document(3000);
    cl_rtf_data d = stored(text);
    const std::string& good = d.stored_text;
    cl_hex_encode coder;
    struct row {
        const char* name;
        std::string stored;
        bool compressed;
        int length;
        const char* report;
    } rows[] = {
        {"truncated", good.substr(0, good.size() - 10) + "]", true, d.string_length, "Cannot uncompress RTF file"},
        {"middle_chunk_missing", good.substr(0, 40) + good.substr(80), true, d.string_length, "Cannot uncompress RTF file"},
        {"not_zlib", coder.encode_hex_string(RTF_HEX_NAME, reinterpret_cast<const BYTE*>("not a zlib stream"), 17), true,
         17, "Cannot uncompress RTF file"},
        {"other_name", "[Other][       2][00]", true, 1, "Cannot uncompress RTF file"},
        {"plain_short", "{\\rtf1 x}", false, 40, "holds 9 characters, not 40"},
    };
    for (const row& r : rows) {
        zev_test_error_messages().clear();
        cl_rtf_data back;
        EXPECT_FALSE(back.set_from_stored_text(r.stored, r.length, r.compressed)) << r.name;
        EXPECT_TRUE(reported(r.report)) << r.name;
    }
}
