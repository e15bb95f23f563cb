// PNG codec against the peer: every colour type and depth, palettes, transparency and interlacing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <ctime>

#include "blank_png.h"
#include "image/raster_file.h"
#include "image/raster_image.h"
#include "image_test_util.h"
#include "png_cases.h"

namespace {

// The length of the first chunk of the kind in a PNG stream; -1 without one.
long png_chunk_length(const std::string& png, const char* kind)
{
    for (size_t at = 8; at + 8 <= png.size();) {
        long length = (long(BYTE(png[at])) << 24) | (long(BYTE(png[at + 1])) << 16) | (long(BYTE(png[at + 2])) << 8) |
                      long(BYTE(png[at + 3]));
        if (png.compare(at + 4, 4, kind) == 0) return length;
        at += 12 + size_t(length);
    }
    return -1;
}

// A pixel's alpha as the image holds it: its alpha plane, its palette's alphas or its
// transparent index.
int alpha_of(const CRasterImage& img, long x, long y)
{
    if (img.AlphaIsValid()) return img.AlphaGet(x, y);
    if (img.GetBpp() <= 8) {
        const BYTE i = img.GetPixelIndex(x, y);
        if (img.AlphaPaletteIsEnabled()) return img.GetPaletteColor(i).rgbReserved;
        if (img.GetTransIndex() == long(i)) return 0;
    }
    return 255;
}

std::string base_rgba()
{
    return imgtest::peer_drawn("base_rgba.png",
                               "-size 41x27 -seed 5 plasma:fractal -alpha set -channel A -fx 'i/w' +channel");
}
}  // namespace

TEST(RasterPng, PeerFilesOfEveryColourTypeAndDepth)
{
    REQUIRE_PEER("convert");
    struct Case {
        const char* name;
        const char* options;
        WORD bits;
        bool alpha;    // decoded with an alpha plane
        bool compare;  // the colours match the peer's unblended decode
    };
    const Case cases[] = {
        {"rgb8", "-alpha off png24", 24, false, true},
        {"rgba8", "-alpha on png32", 24, true, true},
        {"rgb16", "-alpha off -depth 16 png48", 24, false, true},
        {"grey8", "-alpha off -colorspace gray -depth 8 png", 8, false, true},
        {"grey16", "-alpha off -colorspace gray -depth 16 png", 8, false, true},
        {"grey4", "-alpha off -colorspace gray -depth 4 png", 4, false, true},
        {"grey2", "-alpha off -colorspace gray -depth 2 png", 4, false, true},
        {"grey1", "-alpha off -monochrome png", 1, false, true},
        {"pal8", "-alpha off -colors 200 png8", 8, false, true},
        {"pal4", "-alpha off -colors 12 -define png:bit-depth=4 -define png:color-type=3 png", 4, false, true},
        {"rgb8i", "-alpha off -interlace PNG png24", 24, false, true},
        {"rgba8i", "-interlace PNG png32", 24, true, true},
        {"grey2i", "-alpha off -colorspace gray -depth 2 -interlace PNG png", 4, false, true},
        {"pal8i", "-alpha off -colors 50 -interlace PNG png8", 8, false, true},
        {"greyalpha16", "-colorspace gray -alpha on -depth 16 -define png:color-type=4 png", 24, true, true},
    };
    for (const Case& c : cases) {
        std::string file = imgtest::scratch(std::string("png_") + c.name + ".png");
        std::string opts = c.options;
        std::string format = opts.substr(opts.rfind(' ') + 1);
        opts = opts.substr(0, opts.rfind(' '));
        ASSERT_TRUE(imgtest::run("convert '" + base_rgba() + "' " + opts + " " + format + ":'" + file + "'")) << c.name;
        CRasterImage img;
        ASSERT_TRUE(img.Load(file.c_str(), RIMG_FORMAT_PNG)) << c.name << ": " << img.GetLastError();
        EXPECT_EQ(img.GetBpp(), c.bits) << c.name;
        EXPECT_EQ(img.AlphaIsValid(), c.alpha) << c.name;
        imgtest::Rgba peer;
        ASSERT_TRUE(imgtest::peer_decode(file, &peer)) << c.name;
        // 16-bit samples are cut to their high byte; the peer rounds.
        int tolerance = std::string(c.name).find("16") != std::string::npos ? 1 : 0;
        EXPECT_LE(imgtest::max_diff(imgtest::ours(img), peer, c.alpha), tolerance) << c.name;
    }
}

// Every colour type and depth, with and without tRNS, plain and interlaced, decoded to the colours
// and alphas its samples stand for. Transparency is kept as alpha, but for 8-bit grey with alpha
// and 16-bit RGBA, which are composed onto grey 192 (rounded either way by a unit).
TEST(RasterPng, EveryColourTypeAndDepthReadsTheColoursItsSamplesStandFor)
{
    for (const zev_png_case& c : zev_png_cases()) {
        SCOPED_TRACE(c.name());
        const zev_png_picture pic = zev_png_make(c);
        CRasterImage img;
        ASSERT_TRUE(img.Decode(reinterpret_cast<BYTE*>(const_cast<char*>(pic.bytes.data())), DWORD(pic.bytes.size()),
                               RIMG_FORMAT_PNG))
            << img.GetLastError();
        ASSERT_EQ(img.GetWidth(), DWORD(pic.width));
        ASSERT_EQ(img.GetHeight(), DWORD(pic.height));
        const bool composed = (c.color_type == PNG_COLOR_TYPE_GRAY_ALPHA && c.bit_depth == 8) ||
                              (c.color_type == PNG_COLOR_TYPE_RGB_ALPHA && c.bit_depth == 16);
        int wrong = 0;
        for (int y = 0; y < pic.height && wrong < 5; ++y)
            for (int x = 0; x < pic.width && wrong < 5; ++x) {
                const uint8_t* want = pic.at(x, y);
                std::vector<int> expected{want[0], want[1], want[2], want[3]};
                if (composed) {
                    for (size_t k = 0; k < 3; ++k)
                        expected[k] = (want[k] * want[3] + 192 * (255 - want[3]) + 127) / 255;
                    expected[3] = 255;
                }
                const long row = long(pic.height - 1 - y);  // the image's rows go from the bottom
                const RGBQUAD got = img.GetPixelColor(x, row);
                const std::vector<int> actual{got.rgbRed, got.rgbGreen, got.rgbBlue, alpha_of(img, x, row)};
                bool same = actual[3] == expected[3];
                for (size_t k = 0; k < 3; ++k) same = same && std::abs(actual[k] - expected[k]) <= (composed ? 1 : 0);
                if (same) continue;
                ++wrong;
                ADD_FAILURE() << "at " << x << "," << y << ": got " << ::testing::PrintToString(actual) << ", want "
                              << ::testing::PrintToString(expected);
            }
    }
}

TEST(RasterPng, TransparencyComposedOrKeptAsTheFileSays)
{
    REQUIRE_PEER("convert");
    // 16-bit RGBA: composed onto grey 192, no alpha plane.
    std::string f16 = imgtest::scratch("rgba16.png");
    ASSERT_TRUE(imgtest::run("convert '" + base_rgba() + "' -depth 16 -define png:exclude-chunk=bKGD png64:'" + f16 + "'"));
    CRasterImage a;
    ASSERT_TRUE(a.Load(f16.c_str(), RIMG_FORMAT_PNG));
    EXPECT_FALSE(a.AlphaIsValid());
    imgtest::Rgba flat;
    std::string flattened = imgtest::scratch("rgba16_flat.png");
    ASSERT_TRUE(imgtest::run("convert '" + f16 + "' -background 'rgb(192,192,192)' -flatten -depth 8 png24:'" + flattened + "'"));
    ASSERT_TRUE(imgtest::peer_decode(flattened, &flat));
    EXPECT_LE(imgtest::max_diff(imgtest::ours(a), flat), 1);

    // 8-bit grey with alpha: composed onto grey 192 into an 8-bit grey image.
    std::string fga = imgtest::scratch("ga8.png");
    ASSERT_TRUE(imgtest::run("convert '" + base_rgba() + "' -colorspace gray -depth 8 -define png:color-type=4 -define png:exclude-chunk=bKGD png:'" + fga + "'"));
    CRasterImage ga;
    ASSERT_TRUE(ga.Load(fga.c_str(), RIMG_FORMAT_PNG));
    EXPECT_EQ(ga.GetBpp(), 8);
    EXPECT_FALSE(ga.AlphaIsValid());
    std::string gaflat = imgtest::scratch("ga8_flat.png");
    ASSERT_TRUE(imgtest::run("convert '" + fga + "' -background 'rgb(192,192,192)' -flatten -depth 8 png24:'" + gaflat + "'"));
    ASSERT_TRUE(imgtest::peer_decode(gaflat, &flat));
    EXPECT_LE(imgtest::max_diff(imgtest::ours(ga), flat), 1);
}

TEST(RasterPng, PaletteTransparencyAsTheFileSays)
{
    // A 4-entry palette with a tRNS chunk: a single 0 for entry 0 makes it the transparent
    // index; anything else switches the palette's alpha on, entries past the chunk opaque.
    struct Case {
        const char* file;
        bool alpha_palette;
        long trans_index;
        BYTE alphas[4];  // with the palette's alpha on
    } cases[] = {
        {"pal_trns_zero.png", false, 0, {}},
        {"pal_trns_half.png", true, -1, {128, 255, 255, 255}},
        {"pal_trns_many.png", true, -1, {0, 128, 255, 255}},
    };
    for (const Case& c : cases) {
        CRasterImage p;
        ASSERT_TRUE(p.Load(zev_test_data(std::string("image/") + c.file).c_str(), RIMG_FORMAT_PNG)) << c.file;
        EXPECT_EQ(p.GetBpp(), 8) << c.file;
        EXPECT_EQ(p.AlphaPaletteIsEnabled(), c.alpha_palette) << c.file;
        EXPECT_EQ(p.GetTransIndex(), c.trans_index) << c.file;
        for (BYTE i = 0; i < 4 && c.alpha_palette; ++i)
            EXPECT_EQ(p.GetPaletteColor(i).rgbReserved, c.alphas[i]) << c.file << " " << int(i);
        EXPECT_EQ(p.GetPaletteColor(1).rgbGreen, 255) << c.file;
    }
}

TEST(RasterPng, ResolutionFromPhysOrTheDefault)
{
    CRasterImage img(4, 4, 24);
    img.SetXDPI(72);
    img.SetYDPI(300);
    CRasterMemFile f;
    f.Open();
    ASSERT_TRUE(img.Encode(&f, RIMG_FORMAT_PNG));
    CRasterImage back;
    ASSERT_TRUE(back.Decode(f.GetBuffer(false), DWORD(f.Size()), RIMG_FORMAT_PNG));
    EXPECT_EQ(back.GetXDPI(), 72);
    EXPECT_EQ(back.GetYDPI(), 300);
    // No absolute resolution in the file (no pHYs, or an aspect ratio only): the default, never 0.
    for (const char* file : {"rgb_no_phys.png", "rgb_aspect_phys.png"}) {
        CRasterImage n;
        ASSERT_TRUE(n.Load(zev_test_data(std::string("image/") + file).c_str(), RIMG_FORMAT_PNG)) << file;
        EXPECT_EQ(n.GetXDPI(), 96) << file;
        EXPECT_EQ(n.GetYDPI(), 96) << file;
    }
}

TEST(RasterPng, OurFilesRoundTripThroughThePeerAndLeaveTheImageAlone)
{
    REQUIRE_PEER("convert");
    // 8-bit palette image with transparent index 7 and pixels using 0-9.
    CRasterImage pal(16, 16, 8);
    for (int i = 0; i < 256; ++i) pal.SetPaletteColor(BYTE(i), BYTE(i), BYTE(255 - i), BYTE(i * 3));
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 16; ++x) pal.SetPixelIndex(x, y, BYTE((x + y) % 10));
    pal.SetTransIndex(7);
    CRasterImage before(pal);
    std::string file = imgtest::scratch("ours_pal.png");
    ASSERT_TRUE(pal.Save(file.c_str(), RIMG_FORMAT_PNG)) << pal.GetLastError();
    // Saving does not change the caller's image.
    EXPECT_EQ(pal.GetTransIndex(), 7);
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(pal), imgtest::ours(before)), 0);
    EXPECT_EQ(pal.GetPaletteColor(7).rgbRed, 7);

    CRasterImage back;
    ASSERT_TRUE(back.Load(file.c_str(), RIMG_FORMAT_PNG));
    EXPECT_EQ(back.GetTransIndex(), 0);
    EXPECT_EQ(back.GetPaletteColor(0).rgbRed, 7);  // the transparent entry moved to 0 in the file
    imgtest::Rgba peer;
    ASSERT_TRUE(imgtest::peer_decode(file, &peer));
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(back), peer), 0);
    int transparent = 0;
    for (size_t i = 3; i < peer.px.size(); i += 4) transparent += peer.px[i] == 0;
    int sevens = 0;
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 16; ++x) sevens += (x + y) % 10 == 7;
    EXPECT_EQ(transparent, sevens);
    // PLTE cut to the highest index used + 1: entries 0-9, three bytes each.
    std::string bytes = zev_test_read_file(file);
    EXPECT_EQ(png_chunk_length(bytes, "PLTE"), 30);

    // 24-bit with an alpha plane and alpha maximum: RGBA in the peer.
    CRasterImage rgba(20, 10, 24);
    imgtest::fill_pattern(rgba);
    rgba.AlphaCreate();
    for (long y = 0; y < 10; ++y)
        for (long x = 0; x < 20; ++x) rgba.AlphaSet(x, y, BYTE(x * 12));
    std::string f2 = imgtest::scratch("ours_rgba.png");
    ASSERT_TRUE(rgba.Save(f2.c_str(), RIMG_FORMAT_PNG));
    ASSERT_TRUE(imgtest::peer_decode(f2, &peer));
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(rgba), peer, true), 0);

    // 24-bit with a transparent colour: that colour gets alpha 0 in the file only.
    CRasterImage key(6, 6, 24);
    imgtest::fill_pattern(key);
    key.SetPixelColor(2, 2, RGB(1, 2, 3));
    key.SetTransIndex(0);
    key.SetTransColor(RGBQUAD{3, 2, 1, 0});
    std::string f3 = imgtest::scratch("ours_key.png");
    ASSERT_TRUE(key.Save(f3.c_str(), RIMG_FORMAT_PNG));
    EXPECT_FALSE(key.AlphaIsValid());
    ASSERT_TRUE(imgtest::peer_decode(f3, &peer));
    EXPECT_EQ(peer.at(2, 3)[3], 0);
    EXPECT_EQ(peer.at(3, 3)[3], 255);
}

TEST(RasterPng, PaletteCutToTheHighestIndexUsed)
{
    CRasterImage pal(16, 16, 8);
    pal.SetGrayPalette();
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 16; ++x) pal.SetPixelIndex(x, y, BYTE((x * y) % 10));
    CRasterMemFile f;
    f.Open();
    ASSERT_TRUE(pal.Encode(&f, RIMG_FORMAT_PNG));
    std::string bytes(reinterpret_cast<const char*>(f.GetBuffer(false)), size_t(f.Size()));
    EXPECT_EQ(png_chunk_length(bytes, "PLTE"), 30);
}

TEST(RasterPng, DamagedFilesFailWithTheLibraryText)
{
    CRasterImage img(9, 7, 24);
    imgtest::fill_pattern(img);
    CRasterMemFile f;
    f.Open();
    ASSERT_TRUE(img.Encode(&f, RIMG_FORMAT_PNG));
    std::vector<unsigned char> good(f.GetBuffer(false), f.GetBuffer(false) + f.Size());
    for (size_t n = 0; n < good.size(); n += 5) {
        CRasterImage out;
        EXPECT_FALSE(out.Decode(good.data(), DWORD(n), RIMG_FORMAT_PNG)) << n;
    }
    std::vector<unsigned char> bad = good;
    bad[20] = 0x7F;  // width far beyond the limit
    CRasterImage out;
    EXPECT_FALSE(out.Decode(bad.data(), DWORD(bad.size()), RIMG_FORMAT_PNG));
    EXPECT_NE(out.GetLastError()[0], 0);
}

// A picture is allocated only when the rest of the file could inflate to its rows: a flat
// picture of nine million pixels decodes from its few kilobytes, the same data under a header
// claiming 30000 by 30000 is refused.
TEST(RasterPng, HeadersClaimingMoreThanTheDataHoldsAreRefused)
{
    CRasterImage flat(3000, 3000, 8);
    flat.SetGrayPalette();
    flat.Clear(0);
    CRasterMemFile f;
    f.Open();
    ASSERT_TRUE(flat.Encode(&f, RIMG_FORMAT_PNG));
    std::vector<unsigned char> png(f.GetBuffer(false), f.GetBuffer(false) + f.Size());
    CRasterImage back;
    ASSERT_TRUE(back.Decode(png.data(), DWORD(png.size()), RIMG_FORMAT_PNG)) << back.GetLastError();
    EXPECT_EQ(back.GetHeight(), 3000u);
    for (size_t at : {16, 20}) {  // width and height in the header
        const unsigned char side[4] = {0, 0, 0x75, 0x30};
        std::copy(side, side + 4, png.begin() + long(at));
    }
    uint32_t crc = uint32_t(::crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = (unsigned char)(crc >> (24 - 8 * i));
    EXPECT_FALSE(back.Decode(png.data(), DWORD(png.size()), RIMG_FORMAT_PNG));
    EXPECT_STREQ(back.GetLastError(), "PNG data too short for the picture it claims");
}


// Image data past the last row is not inflated: a picture of 64 x 64 whose data goes on for a
// gigabyte (seconds of inflating) decodes in the time of its rows, plain or interlaced, and the
// stream is left behind its IEND chunk. Data that ends before the last row is still refused.
TEST(RasterPng, ImageDataPastTheLastRowIsNotInflated)
{
    for (bool interlaced : {false, true}) {
        std::string png = zev_test_png_with_data_past_its_rows(64, 64, 1024, interlaced);
        const long end = long(png.size());
        png += "what follows";
        CRasterMemFile f(reinterpret_cast<unsigned char*>(png.data()), uint32_t(png.size()));
        CRasterImage img;
        const std::clock_t start = std::clock();
        ASSERT_TRUE(img.Decode(&f, RIMG_FORMAT_PNG)) << interlaced << ": " << img.GetLastError();
        EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 0.2) << interlaced;
        EXPECT_EQ(img.GetWidth(), 64u);
        EXPECT_EQ(img.GetHeight(), 64u);
        const RGBQUAD c = img.GetPixelColor(63, 0);
        EXPECT_EQ(c.rgbRed + c.rgbGreen + c.rgbBlue, 0) << interlaced;
        EXPECT_EQ(f.Tell(), end) << interlaced;
    }
    // 63 rows of data under a header claiming 64.
    std::string short_png = zev_test_png_with_data_past_its_rows(64, 63, 0);
    short_png[23] = 64;
    uint32_t crc = uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(short_png.data()) + 12, 17));
    for (int i = 0; i < 4; ++i) short_png[29 + size_t(i)] = char(crc >> (24 - 8 * i));
    CRasterImage img;
    EXPECT_FALSE(img.Decode(reinterpret_cast<BYTE*>(short_png.data()), DWORD(short_png.size()), RIMG_FORMAT_PNG));
    EXPECT_STREQ(img.GetLastError(), "Not enough image data");
}
