// TGA, PCX and WBMP: peer files of each depth and layout, round trips read by the peer, and
// the files' own edge cases and broken data.
#include <cstring>

#include "codecs_test_util.h"

using namespace codectest;
using imgtest::Rgba;

namespace {

// One generated file: the scratch file name, the convert arguments placed before the output path,
// and the format code handed to Load.
struct PeerFile {
    const char* name;
    const char* make;
    DWORD type;
};

// Each case is made by convert, loaded here with its explicit format, decoded again by the peer,
// and must match the peer with a largest difference of 0.
TEST(SmallCodecs, PeerFilesDecodeLikeThePeer)
{
    REQUIRE_PEER("convert");
    // The cases cover raw and RLE Targa at 24 and 32 bits, palette and greyscale Targa, and a
    // top-left row order; PCX in RGB, with 8- and 4-bit palettes, monochrome and with alpha; and a
    // narrow WBMP and one 200 pixels wide.
    const PeerFile cases[] = {
        {"raw24.tga", "-size 37x23 plasma:fractal -depth 8 -compress none", RIMG_FORMAT_TGA},
        {"rle24.tga", "-size 37x23 plasma:fractal -depth 8 -compress rle", RIMG_FORMAT_TGA},
        {"raw32.tga", "-size 30x20 gradient:red-blue -alpha set -channel A -fx 'i/w' +channel -depth 8 -compress none",
         RIMG_FORMAT_TGA},
        {"rle32.tga", "-size 30x20 gradient:red-blue -alpha set -channel A -fx 'j/h' +channel -depth 8 -compress rle",
         RIMG_FORMAT_TGA},
        {"pal.tga", "-size 40x20 plasma:fractal -colors 60 -type palette -compress none", RIMG_FORMAT_TGA},
        {"palrle.tga", "-size 40x20 plasma:fractal -colors 60 -type palette -compress rle", RIMG_FORMAT_TGA},
        {"grey.tga", "-size 33x21 gradient: -type grayscale -compress none", RIMG_FORMAT_TGA},
        {"greyrle.tga", "-size 33x21 gradient: -type grayscale -compress rle", RIMG_FORMAT_TGA},
        {"topleft.tga", "-size 37x23 plasma:fractal -depth 8 -orient top-left", RIMG_FORMAT_TGA},
        {"rgb.pcx", "-size 37x23 plasma:fractal -depth 8", RIMG_FORMAT_PCX},
        {"pal8.pcx", "-size 40x20 plasma:fractal -colors 100 -type palette", RIMG_FORMAT_PCX},
        {"pal4.pcx", "-size 41x20 plasma:fractal -colors 16 -type palette -depth 4", RIMG_FORMAT_PCX},
        {"mono.pcx", "-size 33x21 pattern:checkerboard -monochrome", RIMG_FORMAT_PCX},
        {"rgba.pcx", "-size 30x20 gradient:red-blue -alpha set -channel A -fx 'i/w' +channel -depth 8",
         RIMG_FORMAT_PCX},
        {"pic.wbmp", "-size 33x21 pattern:checkerboard -monochrome", RIMG_FORMAT_WBMP},
        {"wide.wbmp", "-size 200x130 pattern:checkerboard -monochrome", RIMG_FORMAT_WBMP},
    };
    for (const PeerFile& c : cases) {
        std::string path = imgtest::scratch(c.name);
        ASSERT_TRUE(imgtest::run(std::string("convert ") + c.make + " '" + path + "'")) << c.name;
        CRasterImage img;
        ASSERT_TRUE(img.Load(path.c_str(), c.type)) << c.name << ": " << img.GetLastError();
        Rgba peer;
        // The peer keeps a Targa file's row order as a tag; -auto-orient applies it.
        ASSERT_TRUE(peer_rgba(path, &peer, c.type == RIMG_FORMAT_TGA ? "-auto-orient" : "")) << c.name;
        EXPECT_EQ(imgtest::max_diff(imgtest::ours(img), peer, img.AlphaIsValid()), 0) << c.name;
    }
}

struct EncodeCase {
    DWORD type;
    int bpp;
    bool alpha;
};

class SmallRoundTrip : public ::testing::TestWithParam<EncodeCase> {};

// Encodes a synthetic picture and requires an exact match when the bytes are decoded here. Then,
// only if convert exists, it stores the bytes in a file and requires the peer to read the same
// pixels.
TEST_P(SmallRoundTrip, ReadsBackHereAndInThePeer)
{
    const EncodeCase c = GetParam();
    CRasterImage src;
    if (c.bpp == 24) {
        make_rgb(src, 45, 31);
    } else {
        // WBMP pictures are 130 wide instead of 45, so their width is 128 or more and takes the
        // two-byte size form checked in Wbmp.HeaderSizesAndLimits.
        make_indexed(src, c.type == RIMG_FORMAT_WBMP ? 130 : 45, 31, c.bpp);
    }
    if (c.bpp == 1) {
        src.SetPaletteColor(0, 255, 255, 255);
        src.SetPaletteColor(1, 0, 0, 0);
    }
    // Alpha is the ramp x * 5 + y over 45 x 31, at most 44 * 5 + 30 = 250, so it fits a byte.
    if (c.alpha) {
        src.AlphaCreate();
        for (long y = 0; y < 31; ++y)
            for (long x = 0; x < 45; ++x) src.AlphaSet(x, y, BYTE(x * 5 + y));
    }
    std::vector<unsigned char> bytes = encode(src, c.type);
    ASSERT_FALSE(bytes.empty()) << src.GetLastError();
    CRasterImage back;
    ASSERT_TRUE(decode(back, bytes, c.type)) << back.GetLastError();
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(src), imgtest::ours(back), c.alpha), 0);
    if (!imgtest::have_tool("convert")) return;
    const char* ext = c.type == RIMG_FORMAT_TGA ? ".tga" : c.type == RIMG_FORMAT_PCX ? ".pcx" : ".wbmp";
    std::string path = save_bytes("small" + std::to_string(c.type) + "_" + std::to_string(c.bpp) +
                                      (c.alpha ? "a" : "") + ext, bytes);
    Rgba peer;
    if (c.type == RIMG_FORMAT_PCX && c.bpp == 1) {
        // ImageMagick reads 1-bit PCX files with the header's two colours swapped; netpbm
        // follows the header.
        if (!imgtest::have_tool("pcxtoppm")) return;
        ASSERT_EQ(std::system(("pcxtoppm '" + path + "' > '" + path + ".ppm' 2>/dev/null").c_str()), 0);
        path += ".ppm";
    }
    ASSERT_TRUE(peer_rgba(path, &peer, c.type == RIMG_FORMAT_TGA ? "-auto-orient" : ""));
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(src), peer, c.alpha), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, SmallRoundTrip,
                         ::testing::Values(EncodeCase{RIMG_FORMAT_TGA, 8, false}, EncodeCase{RIMG_FORMAT_TGA, 24, false},
                                           EncodeCase{RIMG_FORMAT_TGA, 24, true}, EncodeCase{RIMG_FORMAT_PCX, 1, false},
                                           EncodeCase{RIMG_FORMAT_PCX, 4, false}, EncodeCase{RIMG_FORMAT_PCX, 8, false},
                                           EncodeCase{RIMG_FORMAT_PCX, 24, false}, EncodeCase{RIMG_FORMAT_PCX, 24, true},
                                           EncodeCase{RIMG_FORMAT_WBMP, 1, false}));

// Builds an 18-byte Targa header with the ID length and colour-map type at zero. The image type
// goes in byte 2, the low bytes of width and height in 12 and 14, the depth in 16 and the
// descriptor in 17. The high bytes stay zero, so w and h must be below 256.
std::vector<unsigned char> tga_header(int type, int depth, int w, int h, int desc)
{
    std::vector<unsigned char> b(18, 0);
    b[2] = BYTE(type);
    b[12] = BYTE(w);
    b[14] = BYTE(h);
    b[16] = BYTE(depth);
    b[17] = BYTE(desc);
    return b;
}

TEST(Tga, RunCrossingARowAndFiveBitPixels)
{
    // A 3 x 2 16-bit picture: one run of 4 pixels 0x7FFF crosses the row end, then 2 raw pixels.
    std::vector<unsigned char> b = tga_header(10, 16, 3, 2, 0);
    // 0x83 is a run packet, with the high bit set, of 3 + 1 = 4 pixels, each the little-endian
    // value 0x7FFF. 0x01 is a raw packet of 1 + 1 = 2 pixels, 0x001F and 0x03E0. Together the six
    // pixels fill the 3 x 2 picture exactly.
    b.insert(b.end(), {0x83, 0xFF, 0x7F, 0x01, 0x1F, 0x00, 0xE0, 0x03});
    CRasterImage img;
    ASSERT_TRUE(decode(img, b, RIMG_FORMAT_TGA)) << img.GetLastError();
    // 0x7FFF has 31 in each five-bit channel, which is widened to 31 << 3 = 248. The run's fourth
    // pixel starts the second file row, which is read here at y 1.
    RGBQUAD c = img.GetPixelColor(0, 1);
    EXPECT_EQ(c.rgbRed, 248);
    EXPECT_EQ(c.rgbGreen, 248);
    EXPECT_EQ(c.rgbBlue, 248);
    EXPECT_EQ(img.GetPixelColor(0, 1).rgbRed, 248);  // the run's 4th pixel is row 1, x 0
    // 0x001F holds blue 31 alone and 0x03E0 holds green 31 alone. So x 1 is blue 248, and x 2 has
    // green 248 and no blue.
    EXPECT_EQ(img.GetPixelColor(1, 1).rgbBlue, 248);
    EXPECT_EQ(img.GetPixelColor(2, 1).rgbGreen, 248);
    EXPECT_EQ(img.GetPixelColor(2, 1).rgbBlue, 0);
}

TEST(Tga, BadHeadersAndShortData)
{
    struct {
        std::vector<unsigned char> bytes;
        const char* error;
    } cases[] = {
        {{1, 2, 3}, "Not a TGA"},
        {tga_header(4, 24, 2, 2, 0), "Unknown TGA image type"},
        {tga_header(2, 24, 0, 2, 0), "bad TGA header"},
        {tga_header(2, 12, 2, 2, 0), "bad TGA header"},
        {tga_header(2, 24, 2, 2, 0), "corrupted TGA"},
        {tga_header(10, 24, 4, 4, 0), "corrupted TGA"},
    };
    // Case 5 is a 4 x 4 RLE picture whose first packet, 0xFF, is a run of 0x7F + 1 = 128 pixels of
    // one 3-byte colour, far beyond the 16 pixels the picture holds.
    cases[5].bytes.insert(cases[5].bytes.end(), {0xFF, 1, 2, 3});  // a run of 128 past the picture's end
    for (auto& c : cases) {
        CRasterImage img;
        EXPECT_FALSE(decode(img, c.bytes, RIMG_FORMAT_TGA));
        EXPECT_STREQ(img.GetLastError(), c.error);
    }
    // A colour map past 256 entries.
    std::vector<unsigned char> m = tga_header(1, 8, 2, 2, 0);
    // Colour-map type 1 goes in byte 1, the first entry 200 in bytes 3-4, the length 100 in bytes
    // 5-6 and the 24-bit entry size in byte 7, so the map would end at entry 300.
    m[1] = 1;
    m[3] = 200;
    m[5] = 100;
    m[7] = 24;
    CRasterImage img;
    EXPECT_FALSE(decode(img, m, RIMG_FORMAT_TGA));
    EXPECT_STREQ(img.GetLastError(), "bad TGA header");
}

TEST(Tga, OnlyEightAndTwentyFourBitPicturesAreWritten)
{
    CRasterImage img;
    make_indexed(img, 8, 8, 4);
    EXPECT_TRUE(encode(img, RIMG_FORMAT_TGA).empty());
    EXPECT_STREQ(img.GetLastError(), "Bit depth must be 8 or 24");
}

// A lone pixel 0xC5 has both top bits set, so written plainly it would read back as a run count.
// It must instead come out as a run of one, 0xC1 0xC5, right after the 128-byte header, and
// decoding must give back 0xC5.
TEST(Pcx, RunsOfSingleHighBytes)
{
    CRasterImage img;
    img.Create(1, 1, 8, 0);
    img.SetPixelIndex(0, 0, 0xC5);
    std::vector<unsigned char> b = encode(img, RIMG_FORMAT_PCX);
    ASSERT_GT(b.size(), 130u);
    EXPECT_EQ(b[128], 0xC1);
    EXPECT_EQ(b[129], 0xC5);
    CRasterImage back;
    ASSERT_TRUE(decode(back, b, RIMG_FORMAT_PCX));
    EXPECT_EQ(back.GetPixelIndex(0, 0), 0xC5);
}

// Bytes 66-67 of the PCX header hold the little-endian bytes per line of each plane, and byte 65
// holds the plane count. A 5-pixel RGB row is padded to 6 bytes in each of 3 planes.
TEST(Pcx, OddWidthRowsArePadded)
{
    CRasterImage img;
    make_rgb(img, 5, 2);
    std::vector<unsigned char> b = encode(img, RIMG_FORMAT_PCX);
    ASSERT_GT(b.size(), 128u);
    EXPECT_EQ(b[66] | (b[67] << 8), 6);
    EXPECT_EQ(b[65], 3);
}

TEST(Pcx, BrokenFiles)
{
    CRasterImage src;
    make_indexed(src, 20, 10, 8);
    std::vector<unsigned char> good = encode(src, RIMG_FORMAT_PCX);
    // Each case is a copy of a valid 20 x 10 8-bit file broken in one place and must fail with its
    // own text. The last case is a 3-byte file that begins with the manufacturer byte 10 but has
    // no full header.
    struct {
        std::vector<unsigned char> bytes;
        const char* error;
    } cases[] = {{good, "bad color map signature"}, {good, "Error: Not a PCX file"},
                 {good, "corrupted PCX"}, {good, "corrupted PCX"}, {good, "repeat count spans end of image"},
                 {{10, 5, 1}, "Can't read PCX image"}};
    // An 8-bit PCX ends with a marker byte followed by a 768-byte palette, so size - 769 is the
    // marker, which is replaced here by 11.
    cases[0].bytes[good.size() - 769] = 11;
    cases[1].bytes[0] = 9;
    cases[2].bytes.resize(140);
    cases[3].bytes[66] = 2;  // 2 bytes per line for 20 pixels
    cases[3].bytes[67] = 0;
    // A run of 63 at the last byte of the picture.
    cases[4].bytes.resize(128);
    for (int i = 0; i < 199; ++i) cases[4].bytes.push_back(0);
    cases[4].bytes.push_back(0xFF);
    cases[4].bytes.push_back(1);
    for (auto& c : cases) {
        CRasterImage img;
        EXPECT_FALSE(decode(img, c.bytes, RIMG_FORMAT_PCX)) << c.error;
        EXPECT_STREQ(img.GetLastError(), c.error);
    }
}

TEST(Wbmp, HeaderSizesAndLimits)
{
    CRasterImage img;
    img.Create(200, 100, 1, 0);
    img.SetPaletteColor(0, 0, 0, 0);
    img.SetPaletteColor(1, 255, 255, 255);
    std::vector<unsigned char> b = encode(img, RIMG_FORMAT_WBMP);
    // Sizes of 128 and more take two bytes: 200 = 0x81 0x48.
    ASSERT_GE(b.size(), 6u);
    EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 5), (std::vector<unsigned char>{0, 0, 0x81, 0x48, 100}));
    CRasterImage wide;
    wide.Create(300, 10, 1, 0);
    EXPECT_TRUE(encode(wide, RIMG_FORMAT_WBMP).empty());
    EXPECT_STREQ(wide.GetLastError(), "Can't save this image as WBMP");
    CRasterImage bad;
    EXPECT_FALSE(decode(bad, {0, 0, 0, 5}, RIMG_FORMAT_WBMP));
    EXPECT_STREQ(bad.GetLastError(), "Corrupted WBMP");
    EXPECT_FALSE(decode(bad, {1, 0, 5, 5}, RIMG_FORMAT_WBMP));
    EXPECT_STREQ(bad.GetLastError(), "Unsupported WBMP type");
    // The width bytes FF FF FF 7F chain four 7-bit groups of 0x7F into 2^28 - 1 = 268435455, the
    // height is 0x7F = 127, and only two data bytes follow.
    EXPECT_FALSE(decode(bad, {0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x7F, 1, 2}, RIMG_FORMAT_WBMP));
    EXPECT_STREQ(bad.GetLastError(), "Corrupted WBMP");
}

}  // namespace
