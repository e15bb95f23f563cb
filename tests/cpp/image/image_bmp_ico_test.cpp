// BMP and ICO codecs against the peer (ImageMagick), and hand-made files for what it cannot write.
#include <gtest/gtest.h>

#include <cstring>

#include "image/raster_file.h"
#include "image/raster_image.h"
#include "image_test_util.h"

namespace {

// The peer draws a 37 x 23 plasma. The width makes a 24-bit row 111 bytes, which the BMP writer
// pads to 112.
std::string base_picture() { return imgtest::peer_drawn("base.png", "-size 37x23 -seed 3 plasma:fractal"); }

// Decodes a file with our library and with the peer; the largest channel difference.
int decode_against_peer(const std::string& file, DWORD type, bool with_alpha = false, CRasterImage* keep = nullptr)
{
    CRasterImage img;
    // EXPECT rather than ASSERT, because the function returns a value. A failed load is recorded
    // and the difference is still computed.
    EXPECT_TRUE(img.Load(file.c_str(), type)) << file << ": " << img.GetLastError();
    imgtest::Rgba peer;
    EXPECT_TRUE(imgtest::peer_decode(file, &peer)) << file;
    int d = imgtest::max_diff(imgtest::ours(img), peer, with_alpha);
    // Handing the decoded image to the caller lets it check what bit depth the decoder chose.
    if (keep) keep->Transfer(img);
    return d;
}

void put32(std::vector<unsigned char>& v, size_t at, uint32_t x)
{
    // Little-endian: x = 0x11223344 is written as 44 33 22 11.
    for (int i = 0; i < 4; ++i) v[at + i] = (unsigned char)(x >> (8 * i));
}

// A 2 x 2 bit-field BMP: an information header of `header` bytes, the masks from its byte 40
// (inside a longer header, behind a 40-byte one), then the pixel words given top row first.
std::vector<unsigned char> bitfield_bmp(WORD bits, uint32_t header, uint32_t compression,
                                        const std::vector<uint32_t>& masks, const uint32_t (&words)[4])
{
    // Two pixels of 16 bits fill 4 bytes and two of 32 bits fill 8. Both are already multiples of
    // 4, so the rows carry no padding.
    const size_t row = bits == 16 ? 4 : 8;
    // With a 40-byte header, the masks follow it and push the pixel data back, e.g. three masks
    // give 14 + 40 + 12 = 66. A longer header already holds the masks, e.g. 124 gives 14 + 124 =
    // 138.
    const size_t data = 14 + header + (header == 40 ? masks.size() * 4 : 0);
    std::vector<unsigned char> f(data + 2 * row, 0);
    f[0] = 'B';
    f[1] = 'M';
    put32(f, 2, uint32_t(f.size()));
    // The offset of the pixel data from the start of the file.
    put32(f, 10, uint32_t(data));
    put32(f, 14, header);
    put32(f, 18, 2);
    put32(f, 22, 2);
    // Planes. Byte 28 holds the bit count and byte 30 the compression.
    f[26] = 1;
    f[28] = (unsigned char)bits;
    put32(f, 30, compression);
    // The masks start at byte 54 (14 + 40) in both layouts: right behind a 40-byte header, or at
    // byte 40 of a longer one.
    for (size_t i = 0; i < masks.size(); ++i) put32(f, 54 + 4 * i, masks[i]);
    for (int y = 0; y < 2; ++y)  // the bottom row first
        for (int x = 0; x < 2; ++x) {
            // File row 0 is the picture's bottom row, so it takes words 2 and 3 of the top-first
            // list.
            uint32_t v = words[(1 - y) * 2 + x];
            // x * bits / 8 is the pixel's byte offset in the row: 2 per pixel at 16 bits, 4 at 32
            // bits.
            size_t at = data + y * row + x * bits / 8;
            if (bits == 16) {
                f[at] = (unsigned char)v;
                f[at + 1] = (unsigned char)(v >> 8);
            } else {
                put32(f, at, v);
            }
        }
    return f;
}

// A pixel as 0xRRGGBBAA text, alpha 255 where the image has no alpha plane.
std::string rgba_text(const CRasterImage& img, long x, long y)
{
    RGBQUAD c = img.GetPixelColor(x, y);
    char s[16];
    // Eight hex digits and the terminator fit in s. The alpha byte reads 255 when AlphaIsValid is
    // false, so images with and without a plane compare alike.
    snprintf(s, sizeof s, "%02X%02X%02X%02X", c.rgbRed, c.rgbGreen, c.rgbBlue, img.AlphaIsValid() ? img.AlphaGet(x, y) : 255);
    return s;
}

// The compression code under which a 40-byte header is followed by four masks, the fourth being
// alpha.
const uint32_t BMP_ALPHABITFIELDS = 6;

}  // namespace

TEST(RasterBmp, EveryDepthAndCompressionTheMatchesPeer)
{
    REQUIRE_PEER("convert");
    struct Case { const char* name; const char* options; const char* format; WORD bits; };
    const Case cases[] = {
        {"mono", "-monochrome", "bmp3", 1},
        {"c16", "-colors 16", "bmp3", 4},
        {"c200", "-colors 200", "bmp3", 8},
        {"rle8", "-colors 200 -compress RLE", "bmp3", 8},
        {"rgb24", "-type truecolor", "bmp3", 24},
        {"rgb565", "-define bmp:subtype=RGB565", "bmp", 24},
        {"rgb555", "-define bmp:subtype=RGB555", "bmp", 24},
        {"argb32", "-alpha set -channel A -fx 0.5", "bmp", 24},
        {"os2_24", "", "bmp2", 24},
        {"os2_8", "-colors 100", "bmp2", 8},
    };
    for (const Case& c : cases) {
        // The peer converts the base picture with each case's options into the named BMP variant.
        std::string file = imgtest::scratch(std::string("bmp_") + c.name + ".bmp");
        ASSERT_TRUE(imgtest::run("convert '" + base_picture() + "' " + c.options + " " + c.format + ":'" + file + "'"))
            << c.name;
        CRasterImage img;
        int d = decode_against_peer(file, RIMG_FORMAT_BMP, true, &img);
        // 5-bit channels: the peer widens them by repeating their high bits, we shift them.
        int tolerance = std::string(c.name).rfind("rgb5", 0) == 0 ? 7 : 0;
        EXPECT_LE(d, tolerance) << c.name;
        // The expected depths show 16- and 32-bit files coming back at 24 bits, with any alpha
        // held in a separate plane.
        EXPECT_EQ(img.GetBpp(), c.bits) << c.name;
    }
}

TEST(RasterBmp, OurFilesDecodeTheSameInThePeer)
{
    REQUIRE_PEER("convert");
    for (DWORD bpp : {1u, 4u, 8u, 24u}) {
        CRasterImage img(29, 17, bpp);
        if (bpp == 24) {
            imgtest::fill_pattern(img);
        } else {
            // GetNumColors is 2, 16 or 256 by depth. BYTE(i * 37) and BYTE(i * 11) wrap, giving
            // each entry a distinct-looking colour.
            for (DWORD i = 0; i < img.GetNumColors(); ++i) img.SetPaletteColor(BYTE(i), BYTE(i * 37), BYTE(255 - i), BYTE(i * 11));
            for (long y = 0; y < 17; ++y)
                for (long x = 0; x < 29; ++x) img.SetPixelIndex(x, y, BYTE((x + 3 * y) % img.GetNumColors()));
        }
        std::string file = imgtest::scratch("ours_" + std::to_string(bpp) + ".bmp");
        ASSERT_TRUE(img.Save(file.c_str(), RIMG_FORMAT_BMP));
        imgtest::Rgba peer;
        ASSERT_TRUE(imgtest::peer_decode(file, &peer));
        // The peer must read our file as we wrote it.
        EXPECT_EQ(imgtest::max_diff(imgtest::ours(img), peer), 0) << bpp;
        CRasterImage back;
        ASSERT_TRUE(back.Load(file.c_str(), RIMG_FORMAT_BMP));
        // Reading it back ourselves must give the same pixels too.
        EXPECT_EQ(imgtest::max_diff(imgtest::ours(img), imgtest::ours(back)), 0) << bpp;
    }
}

TEST(RasterBmp, TopDownPackedAndShortPaletteFiles)
{
    CRasterImage img(6, 4, 8);
    for (DWORD i = 0; i < 16; ++i) img.SetPaletteColor(BYTE(i), BYTE(i * 16), BYTE(i), BYTE(255 - i * 16));
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 6; ++x) img.SetPixelIndex(x, y, BYTE((x + y * 5) % 16));
    CRasterMemFile f;
    f.Open();
    ASSERT_TRUE(img.Encode(&f, RIMG_FORMAT_BMP));
    std::vector<unsigned char> bmp(f.GetBuffer(false), f.GetBuffer(false) + f.Size());
    // 1078 is where this encoder puts the pixels: 14 + 40 + 256 palette entries of 4 bytes each. A
    // 6-pixel row of 8 bits pads to 8 bytes.
    const size_t pixels = 14 + 40 + 256 * 4, row = 8;

    // Top-down: negative height and rows from the top.
    std::vector<unsigned char> td = bmp;
    // A height of -4 marks a top-down file. The rows are then copied in reverse, so file row y
    // takes bottom-up row 3 - y.
    put32(td, 22, uint32_t(-4));
    for (int y = 0; y < 4; ++y) memcpy(&td[pixels + y * row], &bmp[pixels + (3 - y) * row], row);
    CRasterImage a;
    ASSERT_TRUE(a.Decode(td.data(), DWORD(td.size()), RIMG_FORMAT_BMP)) << a.GetLastError();
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(a), imgtest::ours(img)), 0);

    // A packed bitmap (no file header) listing 16 colours: the pixels follow those 16 entries.
    std::vector<unsigned char> packed(bmp.begin() + 14, bmp.begin() + 14 + 40 + 16 * 4);
    // Offset 32 of the information header is the number of colours used. At 16 the decoder must
    // look for the pixels at 40 + 64 = 104, not behind 256 entries.
    put32(packed, 32, 16);
    // The pixel rows move up to sit right behind the 16 entries.
    packed.insert(packed.end(), bmp.begin() + long(pixels), bmp.end());
    CRasterImage b;
    ASSERT_TRUE(b.Decode(packed.data(), DWORD(packed.size()), RIMG_FORMAT_BMP)) << b.GetLastError();
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(b), imgtest::ours(img)), 0);
}

TEST(RasterBmp, Rle4RunsAndPadding)
{
    // 8 x 2, 4 bits: row 0 = encoded run of 8 pixels alternating 1/2; row 1 = absolute run of 3
    // (two data bytes, no padding) then absolute run of 5 (three data bytes and one padding byte).
    std::vector<unsigned char> data = {8, 0x12, 0, 0,
                                       0, 3, 0x34, 0x50,
                                       0, 5, 0x67, 0x89, 0xA0, 0x00,
                                       0, 1};
    // A 16-entry palette. The file-size field is left 0.
    std::vector<unsigned char> file(14 + 40 + 64, 0);
    file[0] = 'B';
    file[1] = 'M';
    // Pixels start at 118, right behind that palette.
    put32(file, 10, 14 + 40 + 64);
    put32(file, 14, 40);
    put32(file, 18, 8);
    put32(file, 22, 2);
    file[26] = 1;
    file[28] = 4;
    put32(file, 30, 2);  // RLE4
    // Only the blue byte of each entry is set.
    for (int i = 0; i < 16; ++i) file[54 + 4 * i] = (unsigned char)(i * 16);
    file.insert(file.end(), data.begin(), data.end());
    CRasterImage img;
    ASSERT_TRUE(img.Decode(file.data(), DWORD(file.size()), RIMG_FORMAT_BMP)) << img.GetLastError();
    const int row0[8] = {1, 2, 1, 2, 1, 2, 1, 2};
    const int row1[8] = {3, 4, 5, 6, 7, 8, 9, 10};
    // The first run-length line fills row 0, the bottom row, since the file stores the bottom row
    // first and the library counts y from the bottom.
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(img.GetPixelIndex(x, 0), row0[x]) << x;
        EXPECT_EQ(img.GetPixelIndex(x, 1), row1[x]) << x;
    }
}

TEST(RasterBmp, DamagedHeadersFailCleanly)
{
    CRasterImage img(4, 4, 24);
    CRasterMemFile f;
    f.Open();
    ASSERT_TRUE(img.Encode(&f, RIMG_FORMAT_BMP));
    std::vector<unsigned char> good(f.GetBuffer(false), f.GetBuffer(false) + f.Size());
    struct Case { size_t at; uint32_t value; };
    // The cases: width 0; height 0; a width of 0x7FFFFFFF; a height of 0x80000000, the most
    // negative 32-bit value; bit counts 0 and 64; an information header of only 8 bytes.
    const Case cases[] = {{18, 0}, {22, 0}, {18, 0x7FFFFFFF}, {22, 0x80000000u}, {28, 0}, {28, 64}, {14, 8}};
    for (const Case& c : cases) {
        std::vector<unsigned char> bad = good;
        // The bit count is a 16-bit field. Writing two bytes leaves the compression field at 30 as
        // the encoder wrote it.
        if (c.at == 28) { bad[28] = (unsigned char)c.value; bad[29] = 0; }
        else put32(bad, c.at, c.value);
        CRasterImage out;
        EXPECT_FALSE(out.Decode(bad.data(), DWORD(bad.size()), RIMG_FORMAT_BMP)) << c.at;
        // A refusal must always come with a message.
        EXPECT_NE(out.GetLastError()[0], 0) << c.at;
    }
    // Every seventh prefix length, from 0 up. The result is ignored; the call need only return.
    for (size_t n = 0; n < good.size(); n += 7) {
        CRasterImage out;
        out.Decode(good.data(), DWORD(n), RIMG_FORMAT_BMP);  // any prefix: no crash
    }
}

// The picture is allocated only when the data behind the header could fill it.
TEST(RasterBmp, HeadersClaimingMoreThanTheDataHoldsAreRefused)
{
    CRasterImage img(5, 4, 24);  // rows of 15 bytes and one of padding
    CRasterMemFile f;
    f.Open();
    ASSERT_TRUE(img.Encode(&f, RIMG_FORMAT_BMP));
    std::vector<unsigned char> good(f.GetBuffer(false), f.GetBuffer(false) + f.Size());
    CRasterImage out;
    // The last row's padding may be missing; a byte of the row may not.
    EXPECT_TRUE(out.Decode(good.data(), DWORD(good.size() - 1), RIMG_FORMAT_BMP)) << out.GetLastError();
    // Two bytes short cuts into a pixel byte of the top row.
    EXPECT_FALSE(out.Decode(good.data(), DWORD(good.size() - 2), RIMG_FORMAT_BMP));
    EXPECT_STREQ(out.GetLastError(), "BMP pixel data shorter than the picture it claims");
    // 16384 by 16384 at 24 bits from a few bytes.
    std::vector<unsigned char> huge = good;
    put32(huge, 18, 16384);
    put32(huge, 22, 16384);
    // 16384 x 16384 x 3 bytes is 768 MiB claimed from about 118 bytes of file.
    EXPECT_FALSE(out.Decode(huge.data(), DWORD(huge.size()), RIMG_FORMAT_BMP));
    // Run-length data: a small picture from two bytes, not a large one.
    std::vector<unsigned char> rle = good;
    // The file ends with the two RLE bytes at 1078, behind a 256-entry palette region. That region
    // is whatever bytes the 24-bit file held there, then zeros.
    rle.resize(54 + 1024 + 2);
    put32(rle, 10, 54 + 1024);
    put32(rle, 18, 512);
    put32(rle, 22, 512);
    rle[28] = 8;
    put32(rle, 30, 1);  // BI_RLE8
    rle[54 + 1024] = 0;
    rle[54 + 1024 + 1] = 1;  // end of bitmap
    // A 512 x 512 picture is accepted from just an end-of-bitmap code. The same two bytes claiming
    // 4096 x 4096 are refused.
    EXPECT_TRUE(out.Decode(rle.data(), DWORD(rle.size()), RIMG_FORMAT_BMP)) << out.GetLastError();
    put32(rle, 18, 4096);
    EXPECT_FALSE(out.Decode(rle.data(), DWORD(rle.size()), RIMG_FORMAT_BMP));
    EXPECT_STREQ(out.GetLastError(), "BMP run-length data too short for the picture it claims");
}

// Each mask places its channel wherever it lies in the word; a channel of other than 8 bits is
// shifted to 8 (as the usual 5-bit ones always were), an alpha channel reaches 255 when full.
TEST(RasterBmp, BitFieldMasksPlaceEachChannel)
{
    struct Case {
        const char* what;
        WORD bits;
        uint32_t header, compression;
        std::vector<uint32_t> masks;  // red, green, blue (, alpha)
        uint32_t words[4];            // top row first
        const char* rgba[4];          // RRGGBBAA
        bool alpha;
        bool peer;                    // the peer reads it alike
    };
    // Worked case: with 10-bit colour and 2-bit alpha, 0x5552ABFC gives red 0x155 >> 2 = 0x55,
    // green 0x0AA >> 2 = 0x2A and blue 0x3FC >> 2 = 0xFF. Its alpha of 1 out of 3 becomes 0x55, so
    // alpha is scaled to reach 255, not shifted.
    const Case cases[] = {
        {"RGBA from the top byte down, version 5 header", 32, 124, BI_BITFIELDS,
         {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
         {0x11223344, 0xFF000080, 0x00FF00FF, 0x0000FFFF},
         {"11223344", "FF000080", "00FF00FF", "0000FFFF"}, true, true},
        {"RGB from byte 0 up behind a 40-byte header", 32, 40, BI_BITFIELDS,
         {0x000000FF, 0x0000FF00, 0x00FF0000},
         {0x00332211, 0xFF0000FF, 0x0000FF00, 0x80FF0000},
         {"112233FF", "FF0000FF", "00FF00FF", "0000FFFF"}, false, true},
        {"four masks behind a 40-byte header", 32, 40, BMP_ALPHABITFIELDS,
         {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF},
         {0xCCBBAA40, 0x000000FF, 0x0000FF80, 0xFF000001},
         {"AABBCC40", "000000FF", "FF000080", "0000FF01"}, true, false},
        {"usual masks: the fourth byte is no alpha", 32, 40, BI_BITFIELDS,
         {0x00FF0000, 0x0000FF00, 0x000000FF},
         {0x80112233, 0x00FF0000, 0xFF00FF00, 0x000000FF},
         {"112233FF", "FF0000FF", "00FF00FF", "0000FFFF"}, false, true},
        {"masks all 0: the usual ones", 32, 40, BI_BITFIELDS, {0, 0, 0},
         {0x80112233, 0x00FF0000, 0xFF00FF00, 0x000000FF},
         {"112233FF", "FF0000FF", "00FF00FF", "0000FFFF"}, false, false},
        {"usual masks with alpha, version 4 header", 32, 108, BI_BITFIELDS,
         {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
         {0x80112233, 0xFFFF0000, 0x0100FF00, 0x400000FF},
         {"11223380", "FF0000FF", "00FF0001", "0000FF40"}, true, true},
        {"an alpha mask over bytes all 0 leaves the picture opaque", 32, 108, BI_BITFIELDS,
         {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
         {0x00112233, 0x00FF0000, 0x0000FF00, 0x000000FF},
         {"112233FF", "FF0000FF", "00FF00FF", "0000FFFF"}, false, false},
        {"10 bits a colour and 2 of alpha, version 3 header", 32, 56, BI_BITFIELDS,
         {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
         {0xFFF80001, 0x5552ABFC, 0xBFF00000, 0x000003FF},
         {"FF8000FF", "552AFF55", "FF0000AA", "0000FF00"}, true, false},
        {"RGB masks ignored without bit-field compression", 32, 124, BI_RGB,
         {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
         {0x80112233, 0x00FF0000, 0xFF00FF00, 0x000000FF},
         {"112233FF", "FF0000FF", "00FF00FF", "0000FFFF"}, false, false},
        {"16 bits 5-6-5", 16, 40, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F},
         {0xFFFF, 0x8410, 0xF800, 0x001F},
         {"F8FCF8FF", "808080FF", "F80000FF", "0000F8FF"}, false, false},
        {"16 bits 5-5-5 without masks", 16, 40, BI_RGB, {},
         {0x7FFF, 0x4210, 0x7C00, 0x001F},
         {"F8F8F8FF", "808080FF", "F80000FF", "0000F8FF"}, false, false},
        {"16 bits 5-5-5 with blue on top", 16, 40, BI_BITFIELDS, {0x001F, 0x03E0, 0x7C00},
         {0x7C00, 0x03E0, 0x001F, 0x4210},
         {"0000F8FF", "00F800FF", "F80000FF", "808080FF"}, false, false},
        {"16 bits 4-4-4-4 with alpha, version 5 header", 16, 124, BI_BITFIELDS,
         {0x0F00, 0x00F0, 0x000F, 0xF000},
         {0xF123, 0x8FFF, 0x1F00, 0xF0F0},
         {"102030FF", "F0F0F088", "F0000011", "00F000FF"}, true, false},
    };
    for (const Case& c : cases) {
        // Each case is a 2 x 2 file built with the given header size, compression and masks.
        std::vector<unsigned char> file = bitfield_bmp(c.bits, c.header, c.compression, c.masks, c.words);
        CRasterImage img;
        ASSERT_TRUE(imgtest::decode(img, file, RIMG_FORMAT_BMP)) << c.what << ": " << img.GetLastError();
        // Alpha is valid only where the masks include alpha and some pixel's alpha bits are
        // non-zero.
        EXPECT_EQ(img.AlphaIsValid(), c.alpha) << c.what;
        // Pixel i lies at column i % 2 and, with rows counted from the bottom, row 1 - i / 2. So i
        // = 0 is the top-left pixel.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rgba_text(img, i % 2, 1 - i / 2), c.rgba[i]) << c.what << ", pixel " << i;
        // Only the cases the peer reads alike are compared with it. Without the tool the
        // comparison is skipped and the test does not stop.
        if (c.peer && imgtest::have_tool("convert")) {
            std::string path = imgtest::scratch("bitfields.bmp");
            imgtest::write_bytes(path, file);
            imgtest::Rgba peer;
            ASSERT_TRUE(imgtest::peer_decode(path, &peer)) << c.what;
            EXPECT_EQ(imgtest::max_diff(imgtest::ours(img), peer, true), 0) << c.what;
        }
    }
}

TEST(RasterBmp, BitFieldMasksThatAreNoChannelsAreRefusedSayingWhy)
{
    const char* run = "Bit-field mask is not one run of bits";
    const char* overlap = "Bit-field masks overlap";
    struct Case {
        const char* what;
        WORD bits;
        uint32_t compression;
        std::vector<uint32_t> masks;
        const char* error;
    } cases[] = {
        {"red in two runs", 32, BI_BITFIELDS, {0x00FF00FF, 0x0000FF00, 0xFF000000}, run},
        {"16 bits, red in two runs", 16, BI_BITFIELDS, {0xF00F, 0x0F00, 0x00F0}, run},
        {"alpha in two runs", 32, BMP_ALPHABITFIELDS, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x81000000}, run},
        {"green over red", 32, BI_BITFIELDS, {0x00FF0000, 0x00FFFF00, 0x000000FF}, overlap},
        {"alpha over blue", 32, BMP_ALPHABITFIELDS, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x0000FFFF}, overlap},
        {"16 bits, red past the word", 16, BI_BITFIELDS, {0x000F8000, 0x07E0, 0x001F},
         "Bit-field mask reaches past the pixel's 16 bits"},
        {"no red", 32, BI_BITFIELDS, {0, 0x0000FF00, 0x000000FF}, "Bit-field mask of a colour is empty"},
    };
    // The masks alone must decide the refusal; these words are arbitrary.
    const uint32_t words[4] = {0x12345678, 0x9ABCDEF0, 0x0F0F0F0F, 0xF0F0F0F0};
    for (const auto& c : cases) {
        // A 40-byte header, so the masks sit behind it and are read under both compression codes.
        std::vector<unsigned char> file = bitfield_bmp(c.bits, 40, c.compression, c.masks, words);
        CRasterImage img;
        EXPECT_FALSE(imgtest::decode(img, file, RIMG_FORMAT_BMP)) << c.what;
        EXPECT_STREQ(img.GetLastError(), c.error) << c.what;
    }
}

TEST(RasterIco, PeerIconsWithSeveralSizesAndAlpha)
{
    REQUIRE_PEER("convert");
    std::string file = imgtest::scratch("multi.ico");
    // The alpha ramps across columns (i / w). Auto-resize writes three entries: 16, 32 and 48
    // pixels.
    ASSERT_TRUE(imgtest::run("convert '" + base_picture() + "' -alpha set -channel A -fx 'i/w' -define icon:auto-resize=16,32,48 '" + file + "'"));
    for (long frame = 0; frame < 3; ++frame) {
        CRasterImage img;
        // The frame is chosen before loading and picks which directory entry is decoded.
        img.SetFrame(frame);
        ASSERT_TRUE(img.Load(file.c_str(), RIMG_FORMAT_ICO)) << img.GetLastError();
        EXPECT_EQ(img.GetNumFrames(), 3);
        imgtest::Rgba peer;
        std::string one = imgtest::scratch("multi_" + std::to_string(frame) + ".png");
        // The [n] suffix makes the peer write just entry n as a PNG for comparison.
        ASSERT_TRUE(imgtest::run("convert '" + file + "[" + std::to_string(frame) + "]' '" + one + "'"));
        ASSERT_TRUE(imgtest::peer_decode(one, &peer));
        EXPECT_EQ(imgtest::max_diff(imgtest::ours(img), peer, true), 0) << frame;
    }
    CRasterImage none;
    // Frame 3 does not exist among 0 to 2. The decode fails, yet the frame count is still filled
    // in.
    none.SetFrame(3);
    EXPECT_FALSE(none.Decode(imgtest::read_bytes(file).data(), DWORD(imgtest::read_bytes(file).size()), RIMG_FORMAT_ICO));
    EXPECT_EQ(none.GetNumFrames(), 3);
}

TEST(RasterIco, MaskBecomesBackgroundIndexOrTransparentColourAndBack)
{
    REQUIRE_PEER("convert");
    // A 4-bit icon using indexes 0-3 with a masked corner: index 4 becomes the background.
    CRasterImage pal(32, 32, 4);
    for (BYTE i = 0; i < 16; ++i) pal.SetPaletteColor(i, BYTE(i * 15), BYTE(i * 7), 0);
    for (long y = 0; y < 32; ++y)
        for (long x = 0; x < 32; ++x) pal.SetPixelIndex(x, y, BYTE((x / 8) % 4));
    pal.AlphaCreate();
    pal.AlphaSet(255);
    // Rows are counted from the bottom, so the transparent 5 x 5 block is the bottom-left corner.
    for (long y = 0; y < 5; ++y)
        for (long x = 0; x < 5; ++x) pal.AlphaSet(x, y, 0);
    std::string file = imgtest::scratch("pal.ico");
    // A palette image with an alpha plane writes its mask from the plane.
    ASSERT_TRUE(pal.Save(file.c_str(), RIMG_FORMAT_ICO)) << pal.GetLastError();
    CRasterImage back;
    ASSERT_TRUE(back.Load(file.c_str(), RIMG_FORMAT_ICO));
    // The icon's AND mask is turned back into the first unused index rather than into an alpha
    // plane.
    EXPECT_EQ(back.GetTransIndex(), 4);
    EXPECT_FALSE(back.AlphaIsValid());
    EXPECT_EQ(back.GetPixelIndex(0, 0), 4);
    // 31 / 8 = 3, the band index at the top-right.
    EXPECT_EQ(back.GetPixelIndex(31, 31), 3);
    imgtest::Rgba peer;
    ASSERT_TRUE(imgtest::peer_decode(file, &peer));
    // The peer counts rows from the top, so its (0, 31) is our (0, 0), inside the masked corner.
    EXPECT_EQ(peer.at(0, 31)[3], 0);
    EXPECT_EQ(peer.at(31, 0)[3], 255);

    // A 24-bit icon whose masked pixels are all black: black becomes the transparent colour.
    CRasterImage rgb(16, 16, 24);
    imgtest::fill_pattern(rgb);
    // With transparency set to black, only pixel (0, 0) is black, so it alone is masked.
    rgb.SetPixelColor(0, 0, RGB(0, 0, 0));
    rgb.SetTransIndex(0);
    rgb.SetTransColor(RGBQUAD{0, 0, 0, 0});
    std::string f2 = imgtest::scratch("rgb.ico");
    ASSERT_TRUE(rgb.Save(f2.c_str(), RIMG_FORMAT_ICO));
    CRasterImage b2;
    ASSERT_TRUE(b2.Load(f2.c_str(), RIMG_FORMAT_ICO));
    // On reading, black masked pixels yield transparent index 0 and no alpha plane, with every
    // pixel as saved.
    EXPECT_EQ(b2.GetTransIndex(), 0);
    EXPECT_FALSE(b2.AlphaIsValid());
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(b2), imgtest::ours(rgb)), 0);

    // A side of 256 is refused and 255 accepted: the widest this writer stores.
    CRasterImage big(256, 256, 24), ok(255, 255, 24);
    EXPECT_FALSE(big.Save(imgtest::scratch("big.ico").c_str(), RIMG_FORMAT_ICO));
    EXPECT_STREQ(big.GetLastError(), "Can't save this image as icon");
    EXPECT_TRUE(ok.Save(imgtest::scratch("ok.ico").c_str(), RIMG_FORMAT_ICO));
}

TEST(RasterIco, EachWayAFileCanBeWrongSaysWhy)
{
    // One 2 x 2 entry whose image header starts at byte 22 (right behind the directory).
    std::vector<unsigned char> good = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 22, 0, 0, 0};
    // Appends a 40-byte image header whose bit count, at its byte 14, is the given value. The
    // other fields stay 0.
    auto with_header = [&](uint16_t bits) {
        std::vector<unsigned char> v = good;
        v.resize(22 + 40, 0);
        put32(v, 22, 40);
        v[22 + 14] = (unsigned char)bits;
        return v;
    };
    std::vector<unsigned char> cursor = good, empty = good, far = good;
    // Type 2 marks a cursor, not an icon.
    cursor[2] = 2;
    empty[4] = 0;
    // The image offset at byte 18 of the file points past the end.
    put32(far, 18, 1000);
    struct {
        const char* what;
        std::vector<unsigned char> bytes;
        long frame;
        const char* error;
    } cases[] = {
        {"three bytes", {0, 0, 1}, 0, "Not an icon file: shorter than an icon header"},
        {"a cursor", cursor, 0, "Not an icon file"},
        {"no image", empty, 0, "Icon file holds no image"},
        {"cut in the directory", std::vector<unsigned char>(good.begin(), good.begin() + 12), 0,
         "Icon file truncated in its directory"},
        {"an image past the last", good, 1, "Icon image 1 not in the file (1 images)"},
        {"an image header past the end", far, 0, "Icon file truncated in an image header"},
        {"2 bits a pixel", with_header(2), 0, "Icon image of an unsupported bit count"},
    };
    for (auto& c : cases) {
        CRasterImage img;
        // The frame is set before decoding so that the case asking for image 1 out of 1 fails on
        // the frame check.
        img.SetFrame(c.frame);
        std::vector<unsigned char> b = c.bytes;
        EXPECT_FALSE(img.Decode(b.data(), DWORD(b.size()), RIMG_FORMAT_ICO)) << c.what;
        EXPECT_STREQ(img.GetLastError(), c.error) << c.what;
    }
}
