// The platform image class: DIB layout, device-context pixels, loading depths, files that
// ImageMagick reads back, PNG files whose chunks and zlib stream hold up on their own, and
// transparency kept by palette and key colour loaded as alpha.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "image/image_test_util.h"
#include "image/raster_image.h"
#include "atl/atlimage.h"

namespace {

using imgtest::scratch;

// A smooth gradient, so that JPEG's loss stays small.
void paint(CImage& img)
{
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) img.SetPixel(x, y, RGB(x * 12, y * 20, 100));
}

TEST(AtlImage, BottomUpLayoutWithPaddedRowsAndNegativePitch)
{
    CImage img;
    ASSERT_TRUE(img.Create(3, 2, 24));
    EXPECT_FALSE(img.Create(3, 2, 24)) << "a second Create on a full image";
    // Three 24-bit pixels take 9 bytes and a row is padded to a multiple of 4, so 12 bytes; the
    // pitch is negative because rows are stored bottom-up and GetBits points at the top row.
    EXPECT_EQ(img.GetPitch(), -12);
    EXPECT_TRUE(img.IsDIBSection());
    img.SetPixel(0, 0, RGB(1, 2, 3));  // top-left: the last stored row
    const BYTE* top = static_cast<const BYTE*>(img.GetBits());
    // Pixel bytes are stored blue, green, red, so RGB(1, 2, 3) reads back as 3, 2, 1.
    EXPECT_EQ(top[0], 3);
    EXPECT_EQ(top[1], 2);
    EXPECT_EQ(top[2], 1);
    // Going one row down steps back one pitch: the second row starts 12 bytes before the first.
    EXPECT_EQ(img.GetPixelAddress(0, 1), top - 12);
    EXPECT_EQ(img.GetPixel(0, 0), RGB(1, 2, 3));
    HDC a = img.GetDC();
    HDC b = img.GetDC();
    EXPECT_EQ(a, b);
    // GetDC was called twice, so after one release the context must still hold the image for the
    // ::GetPixel check below.
    img.ReleaseDC();
    EXPECT_EQ(::GetPixel(a, 0, 0), RGB(1, 2, 3)) << "the context lives until the last release";
    img.ReleaseDC();
    img.Destroy();
    // Destroy leaves a null image whose width reads 0.
    EXPECT_TRUE(img.IsNull());
    EXPECT_EQ(img.GetWidth(), 0);
}

TEST(AtlImage, SavedFilesReadBackByImageMagick)
{
    REQUIRE_PEER("convert");
    CImage img;
    ASSERT_TRUE(img.Create(17, 9, 24));
    paint(img);
    const struct {
        const char* name;
        int tolerance;
    } cases[] = {{"a.png", 0}, {"a.bmp", 0}, {"a.tif", 0}, {"a.TIFF", 0}, {"a.jpg", 24}, {"a.gif", 0}};
    for (const auto& c : cases) {
        std::string path = scratch(c.name);
        ASSERT_EQ(img.Save(path.c_str()), S_OK) << c.name;
        imgtest::Rgba peer;
        ASSERT_TRUE(imgtest::peer_decode(path, &peer)) << c.name;
        ASSERT_EQ(peer.width, 17);
        ASSERT_EQ(peer.height, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 17; ++x) {
                COLORREF want = img.GetPixel(x, y);
                const unsigned char* p = peer.at(x, y);
                EXPECT_NEAR(p[0], GetRValue(want), c.tolerance) << c.name << " " << x << "," << y;
                EXPECT_NEAR(p[1], GetGValue(want), c.tolerance) << c.name << " " << x << "," << y;
                EXPECT_NEAR(p[2], GetBValue(want), c.tolerance) << c.name << " " << x << "," << y;
            }
    }
    std::string tiff = scratch("a.tif");
    // The '%C' format prints the TIFF's compression with no newline, so the string read below
    // compares exactly.
    FILE* p = popen(("identify -format '%C' '" + tiff + "'").c_str(), "r");
    char compression[64] = {};
    ASSERT_TRUE(p);
    ASSERT_TRUE(fgets(compression, sizeof compression, p));
    pclose(p);
    EXPECT_STREQ(compression, "LZW");
}

TEST(AtlImage, AlphaIsWrittenOnlyWithTheAlphaChannel)
{
    REQUIRE_PEER("convert");
    for (bool with_alpha : {true, false}) {
        CImage img;
        ASSERT_TRUE(img.Create(2, 1, 32, with_alpha ? CImage::createAlphaChannel : 0));
        EXPECT_EQ(img.HasAlphaChannel(), with_alpha);
        BYTE* px = static_cast<BYTE*>(img.GetBits());
        // Two pixels in blue, green, red, alpha order: the second is red 60, green 50, blue 40
        // with alpha 128.
        const BYTE bytes[8] = {10, 20, 30, 0, 40, 50, 60, 128};
        std::memcpy(px, bytes, 8);
        std::string path = scratch(with_alpha ? "alpha.png" : "opaque.png");
        ASSERT_EQ(img.Save(path.c_str()), S_OK);
        imgtest::Rgba peer;
        ASSERT_TRUE(imgtest::peer_decode(path, &peer));
        // Without the alpha channel the fourth bytes are not written, and the reader sees both
        // pixels as opaque (255).
        EXPECT_EQ(peer.at(0, 0)[3], with_alpha ? 0 : 255);
        EXPECT_EQ(peer.at(1, 0)[3], with_alpha ? 128 : 255);
        // Premultiplied output would give about 60 * 128 / 255 = 30 for red; 60 shows that the
        // colour is written straight.
        EXPECT_EQ(peer.at(1, 0)[0], 60) << "straight, not premultiplied";
        // And back: a picture with alpha loads as 32 bits with the channel.
        CImage back;
        ASSERT_EQ(back.Load(path.c_str()), S_OK);
        // A PNG saved without alpha loads back as 24 bits, not 32.
        EXPECT_EQ(back.GetBPP(), with_alpha ? 32 : 24);
        EXPECT_EQ(back.HasAlphaChannel(), with_alpha);
        if (with_alpha) EXPECT_EQ(static_cast<const BYTE*>(back.GetPixelAddress(1, 0))[3], 128);
    }
}

TEST(AtlImage, LoadKeepsIndexedDepthsAndRefusesWhatIsNoPicture)
{
    std::string palette = zev_test_data("image/pal8_red_blue_dot.png").string();
    CImage img;
    ASSERT_EQ(img.Load(palette.c_str()), S_OK);
    EXPECT_EQ(img.GetBPP(), 8);
    EXPECT_TRUE(img.IsIndexed());
    EXPECT_EQ(img.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(img.GetPixel(3, 1), RGB(0, 0, 255));
    // Load refuses an image that already holds a picture and leaves it as it was.
    EXPECT_EQ(img.Load(palette.c_str()), E_FAIL) << "Load needs an empty image";

    std::string junk = scratch("junk.png");
    imgtest::write_bytes(junk, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    // A non-picture, a missing file and an empty path must all fail and leave the image null.
    for (std::string bad : {junk, scratch("missing.png"), std::string()}) {
        CImage none;
        EXPECT_TRUE(FAILED(none.Load(bad.c_str()))) << bad;
        EXPECT_TRUE(none.IsNull());
    }
}

TEST(AtlImage, FailedLoadsKeepTheDecodersReason)
{
    const std::string good = zev_test_data("image/pal8_red_blue_dot.png").string();
    std::vector<unsigned char> bytes = imgtest::read_bytes(good);
    ASSERT_GT(bytes.size(), 60u);
    // Dropping 20 bytes removes the 12-byte IEND chunk and 8 bytes of the chunk before it.
    bytes.resize(bytes.size() - 20);  // the image data cut short
    const std::string truncated = scratch("truncated.png");
    imgtest::write_bytes(truncated, bytes);
    const std::string junk = scratch("junk_reason.png");
    imgtest::write_bytes(junk, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});

    for (const std::string& bad : {truncated, junk, scratch("missing_reason.png"), std::string()}) {
        CImage img;
        EXPECT_TRUE(FAILED(img.Load(bad.c_str()))) << bad;
        // Each kind of failure, including a missing file and an empty path, must leave a reason
        // behind.
        EXPECT_FALSE(img.GetLoadError().empty()) << bad;
    }
    CImage img;
    // The failed load leaves the image empty, so the next Load on the same object is allowed.
    ASSERT_TRUE(FAILED(img.Load(truncated.c_str())));
    ASSERT_EQ(img.Load(good.c_str()), S_OK);
    EXPECT_TRUE(img.GetLoadError().empty()) << "a load that succeeds clears the reason";
}

TEST(AtlImage, UnknownExtensionWritesNothing)
{
    CImage img;
    ASSERT_TRUE(img.Create(2, 2, 24));
    std::string path = scratch("picture.xyz");
    // An unknown extension fails before a file is created, so no empty or partial file is left.
    EXPECT_EQ(img.Save(path.c_str()), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(img.Save(path.c_str(), ImageFormatPNG), S_OK) << "the type given wins over the extension";
    CImage empty;
    // Saving an image that was never created fails.
    EXPECT_EQ(empty.Save(scratch("empty.png").c_str()), E_FAIL);
}

// The chunks of a PNG file checked one by one (length, CRC, order) and its IDAT data inflated as
// one zlib stream (which checks the Adler sum); the inflated size, or -1 for a fault.
long png_structure(const std::vector<unsigned char>& b, std::string& fault)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The comma expression records the fault and returns -1 in one statement; this pattern is used
    // for every fault below.
    if (b.size() < 8 || std::memcmp(b.data(), signature, 8)) return fault = "signature", -1;
    auto be32 = [&b](size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
    };
    std::vector<unsigned char> idat;
    std::string order;
    size_t at = 8;
    // Each chunk needs at least 12 bytes: 4 for the length, 4 for the type and 4 for the CRC.
    while (at + 12 <= b.size()) {
        const uint32_t n = be32(at);
        // The length is compared with what remains, not added to `at`, so a huge length cannot
        // overflow the sum.
        if (n > b.size() - at - 12) return fault = "chunk length", -1;
        const std::string type(reinterpret_cast<const char*>(&b[at + 4]), 4);
        // The CRC covers the type and the data, n + 4 bytes, and is stored right after the data.
        if (uint32_t(crc32(0, &b[at + 4], uInt(n + 4))) != be32(at + 8 + n)) return fault = "CRC of " + type, -1;
        if (type == "IDAT") idat.insert(idat.end(), b.begin() + long(at + 8), b.begin() + long(at + 8 + n));
        // Back-to-back IDAT chunks are recorded once. IHDR, IDAT, IDAT, IEND gives "IHDRIDATIEND",
        // while an IDAT split by another chunk is recorded twice and fails the order check.
        if (type != "IDAT" || order.size() < 4 || order.substr(order.size() - 4) != "IDAT") order += type;
        at += 12 + n;
        if (type == "IEND") break;
    }
    // Bytes after IEND fail here, and so does a tail too short to be a chunk.
    if (at != b.size()) return fault = "bytes after IEND", -1;
    const size_t data = order.find("IDAT");
    // IHDR must come first, there must be exactly one run of IDAT, and IEND must come last.
    if (order.rfind("IHDR", 0) != 0 || data == std::string::npos || order.find("IDAT", data + 4) != std::string::npos ||
        order.substr(order.size() - 4) != "IEND")
        return fault = "chunk order " + order, -1;
    z_stream z{};
    inflateInit(&z);
    // One 64 KiB window is reused for every inflate call; only the count of bytes produced is
    // kept.
    std::vector<unsigned char> out(size_t(1) << 16);
    long total = 0;
    z.next_in = idat.data();
    z.avail_in = uInt(idat.size());
    int r = Z_OK;
    // The loop stops on Z_STREAM_END, or on an error such as Z_BUF_ERROR when the input ends
    // before the stream does.
    while (r == Z_OK) {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        r = inflate(&z, Z_NO_FLUSH);
        total += long(out.size() - z.avail_out);
    }
    // The stream must end and use all the IDAT bytes; anything left after the zlib stream counts
    // as a fault.
    const bool whole = r == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) return fault = "zlib stream (" + std::to_string(r) + ", " + std::to_string(z.avail_in) + " left)", -1;
    return total;
}

TEST(AtlImage, PngFilesHoldUpAndReadBackExactly)
{
    // Tall enough for the rows to be cut into several bands, and small pictures in one; odd
    // widths pad the 24-bit rows.
    const struct {
        int w, h, bpp;
        bool alpha;
    } cases[] = {{301, 517, 24, false}, {301, 517, 32, true}, {256, 700, 32, false},
                 {1, 1, 24, false},     {67, 45, 32, true},   {5, 130, 24, false}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.bpp) +
                                 (c.alpha ? "a" : "");
        SCOPED_TRACE(name);
        CImage img;
        ASSERT_TRUE(img.Create(c.w, c.h, c.bpp, c.alpha ? CImage::createAlphaChannel : 0));
        // The bytes vary with x, y and channel, so no two neighbouring rows or channels are alike;
        // the x*y term adds nothing for channel 0.
        auto value = [](int x, int y, int i) {
            return BYTE((x * (7 + i) + y * (3 + 2 * i) + (x * y >> 4) * i) & 0xFF);
        };
        for (int y = 0; y < c.h; ++y) {
            // Rows are filled through GetPixelAddress because they are stored bottom-up with
            // padding, not as one run from GetBits.
            BYTE* p = static_cast<BYTE*>(img.GetPixelAddress(0, y));
            for (int x = 0; x < c.w; ++x)
                for (int i = 0; i < c.bpp / 8; ++i) p[x * (c.bpp / 8) + i] = value(x, y, i);
        }
        const std::string path = scratch(name + ".png");
        ASSERT_EQ(img.Save(path.c_str()), S_OK);
        std::string fault;
        const int channels = c.alpha ? 4 : 3;
        // Each row is one filter byte plus its samples. For 301 x 517 at 24 bits that is 517 * (1
        // + 903) = 467368. For 256 x 700 at 32 bits without alpha it is 700 * (1 + 768) = 538300,
        // since only three channels are written.
        EXPECT_EQ(png_structure(imgtest::read_bytes(path), fault), long(c.h) * (1 + c.w * channels)) << fault;

        CImage back;
        ASSERT_EQ(back.Load(path.c_str()), S_OK);
        ASSERT_EQ(back.GetWidth(), c.w);
        ASSERT_EQ(back.GetHeight(), c.h);
        ASSERT_EQ(back.GetBPP(), c.alpha ? 32 : 24);
        imgtest::Rgba peer;
        // Without a peer decoder the comparison with ImageMagick is skipped, not failed.
        const bool with_peer = imgtest::peer_decode(path, &peer);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const BYTE* want = static_cast<const BYTE*>(img.GetPixelAddress(x, y));
                const BYTE* got = static_cast<const BYTE*>(back.GetPixelAddress(x, y));
                // For 32 bits without alpha only the colour bytes are compared; the image loads
                // back as 24 bits.
                const int n = c.alpha ? 4 : 3;
                ASSERT_EQ(std::memcmp(want, got, size_t(n)), 0) << x << "," << y;
                if (!with_peer) continue;
                const unsigned char* p = peer.at(x, y);
                // The peer gives red, green, blue, alpha, while the DIB stores blue, green, red,
                // so the colour bytes are swapped; an image without alpha must read as opaque.
                ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                          (std::vector<int>{want[2], want[1], want[0], c.alpha ? want[3] : 255}))
                    << "ImageMagick at " << x << "," << y;
            }
    }
}

// A 4 x 2 PNG written here with libpng: rows of samples as the colour type stores them, with
// the palette and the tRNS chunk given.
void write_png(const std::string& path, int color_type, const std::vector<std::vector<png_byte>>& rows,
               const std::vector<png_color>& palette, const std::vector<png_byte>& trans_alpha,
               const png_color_16* trans_colour)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_TRUE inside this void function only returns from it; the calling test goes on.
    ASSERT_TRUE(f);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    // The width is always 4, the height is the number of rows and the bit depth is 8, so each row
    // must hold 4 samples per channel.
    png_set_IHDR(png, info, 4, png_uint_32(rows.size()), 8, color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // A tRNS chunk is written when alphas for palette entries or a key colour are given.
    if (!trans_alpha.empty() || trans_colour)
        png_set_tRNS(png, info, trans_alpha.empty() ? nullptr : trans_alpha.data(), int(trans_alpha.size()),
                     const_cast<png_color_16*>(trans_colour));
    png_write_info(png, info);
    for (const auto& r : rows) png_write_row(png, r.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

TEST(AtlImage, PaletteAndKeyTransparencyLoadsAsAlpha)
{
    // Each picture is 4 x 2; the pixels expected as red, green, blue and alpha, rows from the top.
    struct Want {
        int r, g, b, a;
    };
    const std::vector<png_color> palette = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}, {9, 9, 9}};
    // The key fields are index, red, green, blue and grey: this is red 200, green 100, blue 50.
    const png_color_16 rgb_key{0, 200, 100, 50, 0};
    // A grey key of 77.
    const png_color_16 grey_key{0, 0, 0, 0, 77};

    const std::vector<std::vector<png_byte>> indices = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    // Index 0 becomes fully transparent and index 1 half transparent; indices without a tRNS entry
    // stay opaque.
    write_png(scratch("pal_trns.png"), PNG_COLOR_TYPE_PALETTE, indices, palette, {0, 128}, nullptr);
    // With one alpha entry only index 0 is transparent; index 1 is expected at 255.
    write_png(scratch("pal_trns_one.png"), PNG_COLOR_TYPE_PALETTE, indices, palette, {0}, nullptr);
    // Only exact matches of the key 200, 100, 50 turn transparent; 200, 100, 51 differs by one in
    // blue and stays opaque.
    write_png(scratch("rgb_trns.png"), PNG_COLOR_TYPE_RGB,
              {{200, 100, 50, 1, 2, 3, 200, 100, 50, 200, 100, 51}, {9, 9, 9, 200, 100, 50, 0, 0, 0, 255, 255, 255}},
              {}, {}, &rgb_key);
    // Grey 77 matches the key and turns transparent; 78 and the other values stay opaque.
    write_png(scratch("grey_trns.png"), PNG_COLOR_TYPE_GRAY, {{77, 78, 0, 77}, {255, 77, 1, 2}}, {}, {}, &grey_key);
    // The GIF's transparent index is 2.
    {
        CRasterImage gif(4, 2, 8, RIMG_FORMAT_GIF);
        RGBQUAD table[4];
        // RGBQUAD stores blue, green, red and a reserved byte.
        for (size_t i = 0; i < 4; ++i) table[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
        gif.SetPalette(table, 4);
        const BYTE index[2][4] = {{0, 1, 2, 3}, {2, 2, 1, 0}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) gif.SetPixelIndex(x, 1 - y, index[y][x]);
        // Every pixel with index 2 (green) is expected to have alpha 0.
        gif.SetTransIndex(2);
        ASSERT_TRUE(gif.Save(scratch("trans.gif").c_str(), RIMG_FORMAT_GIF));
    }
    const struct {
        const char* file;
        Want px[2][4];
    } cases[] = {
        {"pal_trns.png",
         {{{10, 20, 30, 0}, {200, 100, 50, 128}, {0, 255, 0, 255}, {9, 9, 9, 255}},
          {{9, 9, 9, 255}, {0, 255, 0, 255}, {200, 100, 50, 128}, {10, 20, 30, 0}}}},
        {"pal_trns_one.png",
         {{{10, 20, 30, 0}, {200, 100, 50, 255}, {0, 255, 0, 255}, {9, 9, 9, 255}},
          {{9, 9, 9, 255}, {0, 255, 0, 255}, {200, 100, 50, 255}, {10, 20, 30, 0}}}},
        {"rgb_trns.png",
         {{{200, 100, 50, 0}, {1, 2, 3, 255}, {200, 100, 50, 0}, {200, 100, 51, 255}},
          {{9, 9, 9, 255}, {200, 100, 50, 0}, {0, 0, 0, 255}, {255, 255, 255, 255}}}},
        {"grey_trns.png",
         {{{77, 77, 77, 0}, {78, 78, 78, 255}, {0, 0, 0, 255}, {77, 77, 77, 0}},
          {{255, 255, 255, 255}, {77, 77, 77, 0}, {1, 1, 1, 255}, {2, 2, 2, 255}}}},
        {"trans.gif",
         {{{10, 20, 30, 255}, {200, 100, 50, 255}, {0, 255, 0, 0}, {9, 9, 9, 255}},
          {{0, 255, 0, 0}, {0, 255, 0, 0}, {200, 100, 50, 255}, {10, 20, 30, 255}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CImage img;
        ASSERT_EQ(img.Load(scratch(c.file).c_str()), S_OK);
        // Every transparent picture, whether by palette alpha, key colour or GIF index, must load
        // as 32 bits with an alpha channel.
        ASSERT_EQ(img.GetBPP(), 32);
        EXPECT_TRUE(img.HasAlphaChannel());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const BYTE* p = static_cast<const BYTE*>(img.GetPixelAddress(x, y));
                const Want& w = c.px[y][x];
                // Memory holds blue, green, red, alpha, so the bytes are reordered before
                // comparing them with red, green, blue, alpha.
                EXPECT_EQ((std::vector<int>{p[2], p[1], p[0], p[3]}), (std::vector<int>{w.r, w.g, w.b, w.a}))
                    << x << "," << y;
            }
    }
    // Without transparency a palette picture keeps its depth.
    write_png(scratch("pal_plain.png"), PNG_COLOR_TYPE_PALETTE, indices, palette, {}, nullptr);
    CImage plain;
    ASSERT_EQ(plain.Load(scratch("pal_plain.png").c_str()), S_OK);
    // With no tRNS chunk the palette picture stays 8-bit indexed, with no alpha channel.
    EXPECT_EQ(plain.GetBPP(), 8);
    EXPECT_FALSE(plain.HasAlphaChannel());
}

}  // namespace
