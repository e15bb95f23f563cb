// WMF and EMF: metafiles written record by record here, played into pictures whose pixels are
// known; the placeable header's checks, sizes, the size limit and malformed records.
#include <cstring>

#include "image/raster_wmf.h"
#include "codecs_test_util.h"
#include "platform/gdi.h"

using namespace codectest;

namespace {

struct Bytes {
    std::vector<unsigned char> b;
    void u16(unsigned v)
    {
        b.push_back((unsigned char)v);
        b.push_back((unsigned char)(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
};

// A 16-bit metafile record: size in words, function, parameters.
void record(Bytes& out, unsigned fn, std::initializer_list<int> words)
{
    out.u32(uint32_t(3 + words.size()));
    out.u16(fn);
    for (int w : words) out.u16(unsigned(w) & 0xFFFF);
}

// A placeable metafile with the given box and units per inch around `records`.
std::vector<unsigned char> placeable(int left, int top, int right, int bottom, int upi, const Bytes& records,
                                     bool bad_checksum = false)
{
    Bytes h;
    h.u32(0x9AC6CDD7);
    h.u16(0);
    h.u16(unsigned(left));
    h.u16(unsigned(top));
    h.u16(unsigned(right));
    h.u16(unsigned(bottom));
    h.u16(unsigned(upi));
    h.u32(0);
    unsigned sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= h.b[i] | (h.b[i + 1] << 8);
    h.u16(bad_checksum ? sum ^ 1 : sum);
    Bytes m;
    size_t words = 9 + records.b.size() / 2 + 3;
    m.u16(1);
    m.u16(9);
    m.u16(0x300);
    m.u32(uint32_t(words));
    m.u16(4);
    m.u32(16);
    m.u16(0);
    h.b.insert(h.b.end(), m.b.begin(), m.b.end());
    h.b.insert(h.b.end(), records.b.begin(), records.b.end());
    record(h, 0, {});  // end of file
    return h.b;
}

// Red fill over the box's top-left quarter, without an outline.
Bytes red_quarter(int right, int bottom)
{
    Bytes r;
    record(r, 0x02FC, {0, 0x00FF, 0x0000, 0});      // brush: solid, colour 0x000000FF (red)
    record(r, 0x012D, {0});                         // select it
    record(r, 0x02FA, {5, 0, 0, 0, 0});             // pen: null
    record(r, 0x012D, {1});
    record(r, 0x041B, {bottom / 2, right / 2, 0, 0});  // rectangle: bottom, right, top, left
    return r;
}

RGBQUAD at_top(const CRasterImage& img, long x, long y)
{
    return img.GetPixelColor(x, long(img.GetHeight()) - 1 - y);
}

TEST(Wmf, PlaceableMetafileIsSizedForTheScreenAndPlayed)
{
    std::vector<unsigned char> f = placeable(0, 0, 11520, 2880, 1440, red_quarter(11520, 2880));
    CRasterImage img;
    ASSERT_TRUE(decode(img, f, RIMG_FORMAT_WMF)) << img.GetLastError();
    ASSERT_EQ(img.GetWidth(), 768u);
    ASSERT_EQ(img.GetHeight(), 192u);
    EXPECT_EQ(img.GetBpp(), 24);
    RGBQUAD red = at_top(img, 10, 10), window = at_top(img, 700, 150), edge = at_top(img, 380, 93);
    EXPECT_EQ(red.rgbRed, 255);
    EXPECT_EQ(red.rgbGreen, 0);
    EXPECT_EQ(edge.rgbRed, 255);
    COLORREF w = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(window.rgbRed, GetRValue(w));
    EXPECT_EQ(window.rgbGreen, GetGValue(w));
    EXPECT_EQ(window.rgbBlue, GetBValue(w));
    EXPECT_NE(at_top(img, 390, 10).rgbGreen, 0);
    // Type 0 finds it too.
    CRasterImage guessed;
    ASSERT_TRUE(decode(guessed, f, 0));
    EXPECT_EQ(guessed.GetType(), RIMG_FORMAT_WMF);
}

TEST(Wmf, WindowRecordsChooseTheLogicalRectangle)
{
    // The records set their own window: 0..100 across, so a rectangle to 50 fills the left half.
    Bytes r;
    record(r, 0x020B, {0, 0});
    record(r, 0x020C, {100, 100});
    record(r, 0x02FC, {0, 0xFF00, 0x0000, 0});  // green
    record(r, 0x012D, {0});
    record(r, 0x02FA, {5, 0, 0, 0, 0});
    record(r, 0x012D, {1});
    record(r, 0x041B, {100, 50, 0, 0});
    std::vector<unsigned char> f = placeable(0, 0, 1440, 1440, 1440, r);
    CRasterImage img;
    ASSERT_TRUE(decode(img, f, RIMG_FORMAT_WMF));
    ASSERT_EQ(img.GetWidth(), 96u);
    EXPECT_EQ(at_top(img, 20, 50).rgbGreen, 255);
    EXPECT_EQ(at_top(img, 20, 50).rgbRed, 0);
    EXPECT_NE(at_top(img, 70, 50).rgbRed, 0);
}

TEST(Wmf, HeaderChecksAndSizes)
{
    Bytes none;
    struct {
        std::vector<unsigned char> f;
        const char* error;
    } cases[] = {
        {placeable(0, 0, 1440, 1440, 1440, none, true), "corrupted WMF"},
        {placeable(0, 0, 1440, 1440, 2541, none), "corrupted WMF"},
        {placeable(0, 0, 1440, 1440, 0, none), "corrupted WMF"},
        {placeable(100, 0, 100, 1440, 1440, none), "empty WMF"},
        {placeable(500, 0, 100, 1440, 1440, none), "empty WMF"},
        {{1, 2, 3}, "corrupted WMF"},
    };
    for (auto& c : cases) {
        CRasterImage img;
        EXPECT_FALSE(decode(img, c.f, RIMG_FORMAT_WMF));
        EXPECT_STREQ(img.GetLastError(), c.error);
    }
    // 10000 x 5000 pixels becomes 4000 x 2000.
    CRasterImage big;
    ASSERT_TRUE(decode(big, placeable(0, 0, 10000, 5000, 96, none), RIMG_FORMAT_WMF));
    EXPECT_EQ(big.GetWidth(), 4000u);
    EXPECT_EQ(big.GetHeight(), 2000u);
    long w = 3000, h = 9000;
    CRasterImageWMF::ShrinkToLimit(w, h);
    EXPECT_EQ(w, 1333);
    EXPECT_EQ(h, 4000);
}

TEST(Wmf, MalformedRecordsEndThePlayback)
{
    for (uint32_t size : {0u, 1u, 2u, 0xFFFFFFFFu, 1000u}) {
        Bytes r = red_quarter(1440, 1440);
        Bytes bad;
        bad.u32(size);
        bad.u16(0x041B);
        r.b.insert(r.b.begin(), bad.b.begin(), bad.b.end());
        std::vector<unsigned char> f = placeable(0, 0, 1440, 1440, 1440, r);
        CRasterImage img;
        ASSERT_TRUE(decode(img, f, RIMG_FORMAT_WMF));
        EXPECT_NE(at_top(img, 10, 10).rgbGreen, 0) << size;  // nothing after it is drawn
    }
}

TEST(Wmf, EnhancedMetafile)
{
    Bytes e;
    // Header: type 1, size 108, bounds 0,0,99,49, frame, signature, version, bytes, records,
    // handles, reserved, description, palette entries, device sizes.
    e.u32(1);
    e.u32(108);
    for (int v : {0, 0, 99, 49, 0, 0, 2645, 1322}) e.u32(uint32_t(v));
    e.u32(0x464D4520);
    e.u32(0x10000);
    e.u32(0);  // total size, patched below
    e.u32(6);
    e.u16(3);
    e.u16(0);
    e.u32(0);
    e.u32(0);
    e.u32(0);
    for (int v : {1920, 1080, 508, 286}) e.u32(uint32_t(v));
    e.b.resize(108, 0);
    // Brush in slot 1 (blue), selected; null pen from the stock objects; rectangle.
    for (uint32_t v : {39u, 24u, 1u, 0u, 0x00FF0000u, 0u}) e.u32(v);
    for (uint32_t v : {37u, 12u, 1u}) e.u32(v);
    for (uint32_t v : {37u, 12u, 0x80000008u}) e.u32(v);  // NULL_PEN
    for (uint32_t v : {43u, 24u, 50u, 0u, 100u, 50u}) e.u32(v);
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) e.u32(v);
    uint32_t total = uint32_t(e.b.size());
    memcpy(&e.b[48], &total, 4);
    CRasterImage img;
    ASSERT_TRUE(decode(img, e.b, RIMG_FORMAT_WMF)) << img.GetLastError();
    EXPECT_EQ(img.GetWidth(), 100u);
    EXPECT_EQ(img.GetHeight(), 50u);
    EXPECT_EQ(at_top(img, 75, 25).rgbBlue, 255);
    EXPECT_EQ(at_top(img, 75, 25).rgbRed, 0);
    EXPECT_NE(at_top(img, 25, 25).rgbRed, 0);
    // A record of size 0 in an enhanced metafile.
    std::vector<unsigned char> bad = e.b;
    memset(&bad[108 + 4], 0, 4);
    EXPECT_TRUE(decode(img, bad, RIMG_FORMAT_WMF));
}

TEST(Wmf, EnhancedMetafileMappingRecords)
{
    // Bounds 0..99 x 0..49; the records draw in a window of 1000 x 500 logical units.
    Bytes e;
    e.u32(1);
    e.u32(108);
    for (int v : {0, 0, 99, 49, 0, 0, 2645, 1322}) e.u32(uint32_t(v));
    e.u32(0x464D4520);
    e.u32(0x10000);
    e.u32(0);
    e.u32(9);
    e.u16(3);
    e.u16(0);
    e.u32(0);
    e.u32(0);
    e.u32(0);
    for (int v : {1920, 1080, 508, 286}) e.u32(uint32_t(v));
    e.b.resize(108, 0);
    for (uint32_t v : {17u, 12u, 8u}) e.u32(v);                 // MM_ANISOTROPIC
    for (uint32_t v : {9u, 16u, 1000u, 500u}) e.u32(v);         // window extent
    for (uint32_t v : {11u, 16u, 100u, 50u}) e.u32(v);          // viewport extent
    for (uint32_t v : {39u, 24u, 1u, 0u, 0x0000FF00u, 0u}) e.u32(v);
    for (uint32_t v : {37u, 12u, 1u}) e.u32(v);
    for (uint32_t v : {37u, 12u, 0x80000008u}) e.u32(v);
    for (uint32_t v : {43u, 24u, 0u, 0u, 250u, 500u}) e.u32(v);  // the left quarter
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) e.u32(v);
    uint32_t total = uint32_t(e.b.size());
    memcpy(&e.b[48], &total, 4);
    CRasterImage img;
    ASSERT_TRUE(decode(img, e.b, RIMG_FORMAT_WMF)) << img.GetLastError();
    ASSERT_EQ(img.GetWidth(), 100u);
    EXPECT_EQ(at_top(img, 10, 25).rgbGreen, 255);
    EXPECT_EQ(at_top(img, 10, 25).rgbRed, 0);
    EXPECT_NE(at_top(img, 40, 25).rgbRed, 0);
}

TEST(Wmf, EncodingIsRefused)
{
    CRasterImage img;
    make_rgb(img, 4, 4);
    EXPECT_TRUE(encode(img, RIMG_FORMAT_WMF).empty());
    EXPECT_STREQ(img.GetLastError(), "Save WMF not supported");
}

}  // namespace
