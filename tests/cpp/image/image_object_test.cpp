// Tests of the image object: creation, sizes, copying, ghosts and transfer.
#include <gtest/gtest.h>

#include <cstring>

#include "image/raster_image.h"
#include "image/raster_row_iterator.h"

// Each case gives the width, the requested depth, the depth Create is expected to raise it to, the
// palette entries and the row bytes. Row bytes are the packed row rounded up to a multiple of 4.
// Width 33 at 1 bit is 33 bits, 5 bytes, padded to 8. A request for 16 bits is raised to 24, so
// width 5 takes 15 bytes, padded to 16.
TEST(RasterImageObject, CreateRaisesBitCountsAndSizesRows)
{
    struct Case { DWORD w, bpp; WORD bits; DWORD colors, eff; };
    const Case cases[] = {
        {1, 24, 24, 0, 4}, {33, 1, 1, 2, 8}, {5, 16, 24, 0, 16}, {5, 32, 24, 0, 16},
        {5, 0, 1, 2, 4}, {9, 2, 4, 16, 8}, {3, 5, 8, 256, 4},
    };
    for (const Case& c : cases) {
        CRasterImage img(c.w, 2, c.bpp, 1);
        ASSERT_TRUE(img.IsValid());
        EXPECT_EQ(img.GetBpp(), c.bits) << c.bpp;
        EXPECT_EQ(img.GetNumColors(), c.colors) << c.bpp;
        EXPECT_EQ(img.GetEffWidth(), c.eff) << c.w << "x" << c.bpp;
        // A 40-byte header, 4 bytes per palette entry and two padded rows: for width 33 at 1 bit,
        // 40 + 2 × 4 + 8 × 2 = 64.
        EXPECT_EQ(img.GetSize(), 40 + c.colors * 4 + c.eff * 2);
        EXPECT_EQ(img.GetBits(1), img.GetBits(0) + c.eff);
        EXPECT_EQ(img.GetBits(2), nullptr);
    }
}

TEST(RasterImageObject, DefaultsAndResolution)
{
    CRasterImage img(4, 4, 24, 3);
    EXPECT_EQ(img.GetJpegQuality(), 75);
    EXPECT_EQ(img.GetTransIndex(), -1);
    EXPECT_EQ(img.AlphaGetMax(), 255);
    EXPECT_TRUE(img.IsEnabled());
    EXPECT_EQ(img.GetXDPI(), 96);
    const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(img.GetDIB());
    // 96 DPI is stored as 96 / 0.0254 ≈ 3779.5 pixels per metre, rounded to 3780; 72 DPI gives
    // 2834.6, so 2835.
    EXPECT_EQ(h->biXPelsPerMeter, 3780);
    EXPECT_EQ(h->biYPelsPerMeter, 3780);
    img.SetXDPI(72);
    EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(img.GetDIB())->biXPelsPerMeter, 2835);
}

TEST(RasterImageObject, SizesFromOutsideAreRefusedBeforeAllocating)
{
    struct Case { DWORD w, h, bpp; };
    // Zero sides, and sides whose buffer would run to hundreds of megabytes or past 32 bits, must
    // all fail alike.
    const Case cases[] = {{0, 10, 24}, {10, 0, 8}, {0x80000000u, 1, 24}, {1, 0xFFFFFFFFu, 24},
                          {70000, 70000, 24}, {0x40000000u, 4, 1}};
    for (const Case& c : cases) {
        CRasterImage img;
        EXPECT_EQ(img.Create(c.w, c.h, c.bpp, 1), nullptr) << c.w << "x" << c.h;
        EXPECT_FALSE(img.IsValid());
        EXPECT_EQ(img.GetWidth(), 0u);
        EXPECT_NE(img.GetLastError()[0], 0);
    }
}

TEST(RasterImageObject, CopyAssignAndCopyWithoutPixels)
{
    CRasterImage src(3, 2, 8, 4);
    src.SetPaletteColor(7, 10, 20, 30);
    src.Clear(7);
    src.SetTransIndex(7);
    src.AlphaCreate();
    src.AlphaSet(1, 1, 99);

    CRasterImage full(src);
    EXPECT_EQ(full.GetPixelIndex(2, 1), 7);
    EXPECT_EQ(full.AlphaGet(1, 1), 99);
    EXPECT_EQ(full.GetTransIndex(), 7);
    EXPECT_NE(full.AlphaGetBits(), src.AlphaGetBits());

    // With the three flags false, the copy keeps the palette but gets no alpha plane.
    CRasterImage nopix(src, false, false, false);
    EXPECT_EQ(nopix.GetPaletteColor(7).rgbRed, 10);
    EXPECT_FALSE(nopix.AlphaIsValid());

    full = full;
    EXPECT_EQ(full.GetPixelIndex(0, 0), 7);

    CRasterImage empty, target(2, 2, 24);
    // Assigning an empty image empties the target instead of keeping its old picture.
    target = empty;
    EXPECT_FALSE(target.IsValid());
    EXPECT_EQ(target.GetWidth(), 0u);
}

TEST(RasterImageObject, TransferEmptiesTheSourceAndGhostsOwnNothing)
{
    CRasterImage a(2, 2, 24, 1), b;
    void* dib = a.GetDIB();
    // Transfer hands over the DIB pointer itself and leaves the source invalid, with type 0 and
    // transparent index 0 rather than a fresh image's -1.
    b.Transfer(a);
    EXPECT_EQ(b.GetDIB(), dib);
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(a.GetType(), 0u);
    EXPECT_EQ(a.GetTransIndex(), 0);

    {
        CRasterImage ghost;
        // The ghost shares b's DIB, and its Destroy must leave b's buffers alone, because the
        // write below still uses them.
        ghost.Ghost(&b);
        EXPECT_EQ(ghost.GetDIB(), dib);
        ghost.Destroy();
    }
    // The source's buffers outlive the ghost.
    b.Clear(0x5A);
    EXPECT_EQ(b.GetBits(0)[0], 0x5A);
}

TEST(RasterImageObject, RowIteratorStaysInsideThePixels)
{
    CRasterImage img(3, 4, 8);
    img.Clear(0);
    CRasterRowIterator it(&img);
    it.Upset();
    EXPECT_EQ(it.GetRowPointer(), img.GetBits(3));
    const BYTE row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    it.SetRow(row, sizeof(row));  // cut to the row width
    // A 3-pixel row at 8 bits is padded to 4 bytes, and SetRow copies that many of the 8 given. So
    // byte 3 gets the value 4, while row 2 stays 0.
    EXPECT_EQ(img.GetBits(3)[3], 4);
    EXPECT_EQ(img.GetPixelIndex(0, 2), 0);
    it.SetY(4);  // one past the last row: ignored
    EXPECT_EQ(it.GetY(), 3);
    int steps = 0;
    while (it.PrevRow()) ++steps;
    EXPECT_EQ(steps, 3);
    it.SetRow(row, sizeof(row));  // past the bottom: nothing is written
}
