// TIFF: peer files in each layout, photometric, depth and orientation; round trips through
// every compression; pages; broken files.
#include <cstring>

#include "image/raster_tif.h"
#include "codecs_test_util.h"

using namespace codectest;
using imgtest::Rgba;

namespace {

// One file made by convert, together with the largest per-channel difference allowed against the
// peer's decode.
struct PeerTiff {
    const char* name;
    const char* make;  // convert arguments before the output name
    int tolerance;
};

// Besides matching the peer within each case's tolerance, every file must also load with format 0
// and report itself as TIFF.
TEST(Tif, PeerFilesDecodeLikeThePeer)
{
    REQUIRE_PEER("convert");
    const PeerTiff cases[] = {
        {"rgb8.tif", "-size 37x23 plasma:fractal -depth 8", 0},
        {"rgb_lzw.tif", "-size 37x23 plasma:fractal -compress lzw -depth 8", 0},
        {"rgb_zip_tiled.tif", "-size 70x45 plasma:fractal -compress zip -define tiff:tile-geometry=16x16", 1},
        {"rgba8.tif", "-size 30x20 gradient:red-blue -alpha set -channel A -fx 'i/w' +channel -depth 8", 0},
        {"rgba16.tif", "-size 30x20 gradient:red-blue -alpha set -channel A -fx '0.2+i/w/2' +channel", 3},
        {"rgb16.tif", "-size 30x20 gradient:red-blue -depth 16", 1},
        {"grey8.tif", "-size 33x21 gradient: -colorspace gray -depth 8", 0},
        {"grey8_strips.tif", "-size 33x61 gradient: -colorspace gray -depth 8 -define tiff:rows-per-strip=7", 0},
        {"grey8_tiled.tif", "-size 50x40 gradient: -colorspace gray -depth 8 -define tiff:tile-geometry=16x16", 0},
        {"grey16.tif", "-size 33x21 gradient: -colorspace gray -depth 16", 1},
        {"grey4.tif", "-size 33x21 gradient: -colorspace gray -depth 4", 0},
        {"grey2.tif", "-size 33x21 gradient: -colorspace gray -depth 2", 0},
        {"bilevel.tif", "-size 33x21 pattern:checkerboard -monochrome", 0},
        {"g4.tif", "-size 35x21 pattern:checkerboard -monochrome -compress group4", 0},
        {"miniswhite.tif", "-size 33x21 pattern:checkerboard -monochrome -define quantum:polarity=min-is-white", 0},
        {"palette.tif", "-size 40x20 plasma:fractal -colors 100 -type palette", 0},
        {"palette4.tif", "-size 40x20 plasma:fractal -colors 12 -type palette -depth 4", 0},
        {"cmyk.tif", "-size 20x20 xc:orange -colorspace cmyk -depth 8", 1},
        {"jpeg.tif", "-size 48x32 plasma:fractal -compress jpeg -quality 95", 6},
        {"orient3_rgb.tif", "-size 30x20 gradient:red-blue -orient bottom-right", 1},
        {"orient3_grey.tif", "-size 30x20 gradient: -colorspace gray -depth 8 -orient bottom-right", 0},
        {"orient6_grey.tif", "-size 30x20 gradient: -colorspace gray -depth 8 -orient right-top", 0},
        {"orient8_pal.tif", "-size 30x20 plasma:fractal -colors 50 -type palette -orient left-bottom", 0},
    };
    for (const PeerTiff& c : cases) {
        std::string path = imgtest::scratch(c.name);
        ASSERT_TRUE(imgtest::run(std::string("convert ") + c.make + " '" + path + "'")) << c.name;
        CRasterImage img;
        ASSERT_TRUE(img.Load(path.c_str(), RIMG_FORMAT_TIF)) << c.name << ": " << img.GetLastError();
        Rgba peer;
        // The peer applies the orientation itself.
        ASSERT_TRUE(peer_rgba(path, &peer, "-auto-orient")) << c.name;
        EXPECT_LE(imgtest::max_diff(imgtest::ours(img), peer, img.AlphaIsValid()), c.tolerance) << c.name;
        CRasterImage guessed;
        EXPECT_TRUE(guessed.Load(path.c_str(), 0)) << c.name;
        EXPECT_EQ(guessed.GetType(), RIMG_FORMAT_TIF) << c.name;
    }
}

// compression is the value given to SetEncodeOption. A nonzero tolerance only switches both
// comparisons from an exact match to a PSNR above 30, and its size is not used.
struct TifEncodeCase {
    int bpp;
    DWORD compression;  // 0: the default of the depth
    int tolerance;
};

class TifRoundTrip : public ::testing::TestWithParam<TifEncodeCase> {};

// Encodes a 45 x 31 picture with the case's compression and compares the read-back first here and
// then in convert.
TEST_P(TifRoundTrip, ReadsBackHereAndInThePeer)
{
    const TifEncodeCase c = GetParam();
    CRasterImage src;
    if (c.bpp == 24) {
        make_rgb(src, 45, 31);
    } else {
        make_indexed(src, 45, 31, c.bpp);
    }
    if (c.bpp == 1) {
        // Two levels of grey are what a bilevel file holds; white first exercises the inversion.
        src.SetPaletteColor(0, 255, 255, 255);
        src.SetPaletteColor(1, 0, 0, 0);
    }
    src.SetEncodeOption(c.compression);
    // The quality matters only for JPEG output, which in these cases is the 24-bit default.
    src.SetJpegQuality(95);
    std::vector<unsigned char> bytes = encode(src, RIMG_FORMAT_TIF);
    ASSERT_FALSE(bytes.empty()) << src.GetLastError();
    CRasterImage back;
    ASSERT_TRUE(decode(back, bytes, RIMG_FORMAT_TIF)) << back.GetLastError();
    if (c.tolerance == 0) EXPECT_EQ(imgtest::max_diff(imgtest::ours(src), imgtest::ours(back)), 0);
    else EXPECT_GT(imgtest::psnr(imgtest::ours(src), imgtest::ours(back)), 30);
    if (!imgtest::have_tool("convert")) return;
    std::string path = save_bytes("enc" + std::to_string(c.bpp) + "_" + std::to_string(c.compression) + ".tif", bytes);
    Rgba peer;
    ASSERT_TRUE(peer_rgba(path, &peer));
    if (c.tolerance == 0) EXPECT_EQ(imgtest::max_diff(imgtest::ours(src), peer), 0);
    else EXPECT_GT(imgtest::psnr(imgtest::ours(src), peer), 30);
}

// The option values are TIFF compression codes: 1 none, 5 LZW, 8 Deflate, 32773 PackBits. Option 0
// at 24 bits gives JPEG (code 7, as DefaultCompressionsByDepth checks), so that is the only case
// with a tolerance.
INSTANTIATE_TEST_SUITE_P(Compressions, TifRoundTrip,
                         ::testing::Values(TifEncodeCase{1, 0, 0}, TifEncodeCase{1, 1, 0}, TifEncodeCase{1, 5, 0},
                                           TifEncodeCase{4, 0, 0}, TifEncodeCase{4, 5, 0}, TifEncodeCase{8, 0, 0},
                                           TifEncodeCase{8, 5, 0}, TifEncodeCase{8, 8, 0}, TifEncodeCase{24, 0, 4},
                                           TifEncodeCase{24, 1, 0}, TifEncodeCase{24, 5, 0},
                                           TifEncodeCase{24, 32773, 0}));

// For an 8-bit grey picture and a 24-bit one, an alpha ramp written with option 5 must come back
// unchanged. x * 8 + y * 3 reaches 289 at the far corner and wraps through the BYTE cast.
TEST(Tif, AlphaChannelsRoundTrip)
{
    for (int bpp : {8, 24}) {
        CRasterImage src;
        if (bpp == 24) {
            make_rgb(src, 30, 20);
        } else {
            src.Create(30, 20, 8, 0);
            src.SetGrayPalette();
            for (long y = 0; y < 20; ++y)
                for (long x = 0; x < 30; ++x) src.SetPixelIndex(x, y, BYTE(x * 8 + y));
        }
        src.AlphaCreate();
        for (long y = 0; y < 20; ++y)
            for (long x = 0; x < 30; ++x) src.AlphaSet(x, y, BYTE(x * 8 + y * 3));
        src.SetEncodeOption(5);
        std::vector<unsigned char> b = encode(src, RIMG_FORMAT_TIF);
        ASSERT_FALSE(b.empty()) << bpp << ": " << src.GetLastError();
        CRasterImage back;
        ASSERT_TRUE(decode(back, b, RIMG_FORMAT_TIF)) << back.GetLastError();
        ASSERT_TRUE(back.AlphaIsValid());
        EXPECT_EQ(imgtest::max_diff(imgtest::ours(src), imgtest::ours(back), true), 0) << bpp;
    }
}

// Encoding with no option must pick a compression for each depth: 4 at 1 bit, 32773 at 8, 7 at 24
// and 1 (none) at 4.
TEST(Tif, DefaultCompressionsByDepth)
{
    struct {
        int bpp;
        uint16_t compression;
    } cases[] = {{1, 4}, {8, 32773}, {24, 7}, {4, 1}};
    for (auto c : cases) {
        CRasterImage src;
        if (c.bpp == 24) {
            make_rgb(src, 16, 16);
        } else {
            make_indexed(src, 16, 16, c.bpp);
        }
        std::vector<unsigned char> b = encode(src, RIMG_FORMAT_TIF);
        ASSERT_FALSE(b.empty());
        // The first directory's compression tag (259), little-endian file.
        uint32_t ifd = b[4] | (b[5] << 8) | (b[6] << 16) | (uint32_t(b[7]) << 24);
        // A directory starts with a 2-byte entry count followed by 12-byte entries holding tag,
        // type, count and a 4-byte value. A SHORT value such as the compression sits in the
        // value's first two bytes, e[8] and e[9].
        unsigned n = b[ifd] | (b[ifd + 1] << 8);
        // The value stays -1 if no entry has tag 259, and -1 fails the comparison.
        int found = -1;
        for (unsigned i = 0; i < n; ++i) {
            const unsigned char* e = &b[ifd + 2 + 12 * i];
            if ((e[0] | (e[1] << 8)) == 259) found = e[8] | (e[9] << 8);
        }
        EXPECT_EQ(found, c.compression) << c.bpp;
    }
}

// Encoding a 1-bit picture with black at index 0 must leave the source's pixel bytes and palette
// as they were, even though the file is written min-is-white.
TEST(Tif, OneBitImageWithBlackFirstIsWrittenWithoutChangingIt)
{
    CRasterImage src;
    make_indexed(src, 20, 10, 1);
    src.SetPaletteColor(0, 0, 0, 0);
    src.SetPaletteColor(1, 255, 255, 255);
    CRasterImage before(src);
    std::vector<unsigned char> b = encode(src, RIMG_FORMAT_TIF);
    // Compares every byte from the first pixel to the end of the DIB: GetSize minus the offset of
    // the bits from the DIB's start.
    EXPECT_EQ(memcmp(before.GetBits(0), src.GetBits(0), src.GetSize() - (src.GetBits(0) - (BYTE*)src.GetDIB())), 0);
    EXPECT_EQ(src.GetPaletteColor(0).rgbRed, 0);
    CRasterImage back;
    ASSERT_TRUE(decode(back, b, RIMG_FORMAT_TIF));
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(src), imgtest::ours(back)), 0);
    // back has white at index 0 where src has black, so for the colours to be equal the decoded
    // indices must be the inverse of the source's.
    EXPECT_EQ(back.GetPaletteColor(0).rgbRed, 255);  // min-is-white
}

// Each page is chosen with SetFrame before the same bytes are decoded into the same image. Every
// decode must report 3 frames, the page's own size and its colour at (width - 1, height - 1).
TEST(Tif, PagesAreFrames)
{
    std::vector<unsigned char> bytes = imgtest::read_bytes(zev_test_data("image/three_pages.tif"));
    struct Page {
        DWORD width, height;
        COLORREF colour;
    } pages[] = {{10, 10, RGB(255, 0, 0)}, {20, 5, RGB(0, 255, 0)}, {7, 9, RGB(0, 0, 255)}};
    CRasterImage img;
    for (long frame = 0; frame < 3; ++frame) {
        img.SetFrame(frame);
        ASSERT_TRUE(decode(img, bytes, RIMG_FORMAT_TIF)) << frame << ": " << img.GetLastError();
        EXPECT_EQ(img.GetNumFrames(), 3);
        EXPECT_EQ(img.GetWidth(), pages[frame].width) << frame;
        EXPECT_EQ(img.GetHeight(), pages[frame].height) << frame;
        RGBQUAD c = img.GetPixelColor(long(img.GetWidth()) - 1, long(img.GetHeight()) - 1);
        EXPECT_EQ(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue), pages[frame].colour) << frame;
    }
    // Frame 3 lies past the last of the three pages and must fail with this text.
    img.SetFrame(3);
    EXPECT_FALSE(decode(img, bytes, RIMG_FORMAT_TIF));
    EXPECT_STREQ(img.GetLastError(), "Error: page not present in TIFF file");
}

// 300 pixels per centimetre becomes 300 * 2.54 = 762 per inch, while 300 per inch stays as it is.
// Both axes are checked.
TEST(Tif, ResolutionFollowsItsUnit)
{
    struct Case {
        const char* file;
        long dpi;
    } cases[] = {{"res_300_per_cm.tif", 762}, {"res_300_per_inch.tif", 300}};
    for (const Case& c : cases) {
        CRasterImage img;
        ASSERT_TRUE(img.Load(zev_test_data(std::string("image/") + c.file).c_str(), RIMG_FORMAT_TIF)) << c.file;
        EXPECT_EQ(img.GetXDPI(), c.dpi) << c.file;
        EXPECT_EQ(img.GetYDPI(), c.dpi) << c.file;
    }
}

// Truncations of a valid file are decoded every 97 bytes, starting at 0 bytes, and their results
// are ignored. What counts is that nothing reaches standard error between CaptureStderr and
// GetCapturedStderr.
TEST(Tif, BrokenFilesFailWithATextAndNoMessageOnStandardError)
{
    CRasterImage src;
    make_rgb(src, 64, 40);
    src.SetEncodeOption(5);
    std::vector<unsigned char> good = encode(src, RIMG_FORMAT_TIF);
    ASSERT_FALSE(good.empty());
    testing::internal::CaptureStderr();
    for (size_t n = 0; n < good.size(); n += 97) {
        std::vector<unsigned char> cut(good.begin(), good.begin() + long(n));
        CRasterImage img;
        decode(img, cut, RIMG_FORMAT_TIF);
    }
    // A directory that points at itself, and a huge strip byte count.
    std::vector<unsigned char> loop = good;
    // The first directory's offset sits at bytes 4-7. Its next-directory offset follows the n
    // entries at ifd + 2 + 12 * n and receives a copy of that same offset, so the chain leads back
    // to the first directory.
    uint32_t ifd = loop[4] | (loop[5] << 8) | (loop[6] << 16) | (uint32_t(loop[7]) << 24);
    unsigned n = loop[ifd] | (loop[ifd + 1] << 8);
    size_t next = ifd + 2 + 12 * n;
    memcpy(&loop[next], &loop[4], 4);
    CRasterImage img;
    // Asking for frame 1 makes the decoder follow the next-directory offset.
    img.SetFrame(1);
    EXPECT_FALSE(decode(img, loop, RIMG_FORMAT_TIF));
    std::vector<unsigned char> huge = good;
    for (unsigned i = 0; i < n; ++i) {
        unsigned char* e = &huge[ifd + 2 + 12 * i];
        // Bytes 8 to 10 of the width entry (tag 256) are set to 0xFF, and byte 11 keeps its value.
        if ((e[0] | (e[1] << 8)) == 256) memset(e + 8, 0xFF, 3);  // width near 16 million
    }
    CRasterImage big;
    EXPECT_FALSE(decode(big, huge, RIMG_FORMAT_TIF));
    EXPECT_NE(big.GetLastError()[0], 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The picture is allocated only when the strips could fill it: uncompressed rows in full, and
// compressed ones within a bound of their size.
TEST(Tif, HeadersClaimingMoreThanTheStripsHoldAreRefused)
{
    CRasterImage src;
    make_rgb(src, 64, 40);
    struct Case {
        DWORD option;  // the compression
        uint32_t width, height;
        const char* error;
    } cases[] = {
        {1, 64, 60, "TIFF pixel data shorter than the picture it claims"},
        {5, 16000, 16000, "TIFF data too short for the picture it claims"},
        {5, 64, 60, nullptr},  // rows beyond the strips: read, then found missing
    };
    // Each case re-encodes the 64 x 40 source with its compression, then rewrites the width (tag
    // 256) and height (tag 257) values in the first directory.
    for (const Case& c : cases) {
        src.SetEncodeOption(c.option);
        std::vector<unsigned char> b = encode(src, RIMG_FORMAT_TIF);
        ASSERT_FALSE(b.empty());
        uint32_t ifd = b[4] | (b[5] << 8) | (b[6] << 16) | (uint32_t(b[7]) << 24);
        unsigned n = b[ifd] | (b[ifd + 1] << 8);
        for (unsigned i = 0; i < n; ++i) {
            unsigned char* e = &b[ifd + 2 + 12 * i];
            unsigned tag = e[0] | (e[1] << 8);
            // A SHORT entry (type 3) takes only the low two bytes, and other entries take all
            // four, little-endian; 16000 = 0x3E80 becomes 0x80, 0x3E.
            uint32_t v = tag == 256 ? c.width : tag == 257 ? c.height : 0;
            if (!v) continue;
            bool is_short = (e[2] | (e[3] << 8)) == 3;
            e[8] = (unsigned char)v;
            e[9] = (unsigned char)(v >> 8);
            if (!is_short) {
                e[10] = (unsigned char)(v >> 16);
                e[11] = (unsigned char)(v >> 24);
            }
        }
        CRasterImage img;
        // Messages on standard error are captured and thrown away here, so only the result and the
        // error text are checked.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(decode(img, b, RIMG_FORMAT_TIF)) << c.option;
        testing::internal::GetCapturedStderr();
        // The third case claims 60 rows where only 40 were written. It must fail, but its text is
        // not fixed.
        if (c.error) {
            EXPECT_STREQ(img.GetLastError(), c.error) << c.option;
        }
    }
}

}  // namespace
