// Drawing images into device contexts (blending, transparency, clipping) and bitmap conversion.
#include <gtest/gtest.h>

#include <cstring>

#include "image/raster_image.h"
#include "image_test_util.h"
#include "platform/gdi.h"

namespace {

// A 24-bit top-left-origin canvas on a memory device context.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
    int w, h;
    // A positive biHeight makes the bitmap's rows bottom-up in memory. Pixels are read with
    // GetPixel in device coordinates, whose origin is the top left.
    Canvas(int width, int height, COLORREF fill) : w(width), h(height)
    {
        BITMAPINFO bmi;
        memset(&bmi, 0, sizeof(bmi));
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = width;
        bmi.bmiHeader.biHeight = height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 24;
        void* p = nullptr;
        bmp = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        dc = CreateCompatibleDC(nullptr);
        // The device context's first bitmap is kept so the destructor can select it back before
        // deleting the DC and the section.
        old = SelectObject(dc, bmp);
        HBRUSH brush = CreateSolidBrush(fill);
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

}  // namespace

// Image row 1 is the top row, so red lands on device row 1 and blue on row 2. Drawn at 8 x 4, each
// pixel covers a 2 x 2 block. A disabled or empty image draws nothing and returns 0.
TEST(RasterGdi, OpaqueDrawAtOwnSizeAndScaled)
{
    CRasterImage img(4, 2, 24);
    for (long x = 0; x < 4; ++x) {
        img.SetPixelColor(x, 1, RGB(255, 0, 0));  // top row
        img.SetPixelColor(x, 0, RGB(0, 0, 255));
    }
    Canvas c(10, 10, RGB(0, 0, 0));
    EXPECT_EQ(img.Draw(c.dc, 1, 1), 1);
    EXPECT_EQ(c.at(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(c.at(4, 2), RGB(0, 0, 255));
    EXPECT_EQ(c.at(5, 1), RGB(0, 0, 0));
    Canvas s(10, 10, RGB(0, 0, 0));
    EXPECT_EQ(img.Draw(s.dc, 0, 0, 8, 4), 1);
    EXPECT_EQ(s.at(7, 0), RGB(255, 0, 0));
    EXPECT_EQ(s.at(7, 1), RGB(255, 0, 0));
    EXPECT_EQ(s.at(0, 3), RGB(0, 0, 255));
    img.Enable(false);
    EXPECT_EQ(img.Draw(s.dc, 0, 0), 0);
    CRasterImage empty;
    EXPECT_EQ(empty.Draw(s.dc, 0, 0), 0);
}

TEST(RasterGdi, AlphaBlendsAndTransparentIndexes)
{
    CRasterImage white(3, 3, 24);
    white.Clear(255);
    white.AlphaCreate();
    white.AlphaSet(128);
    Canvas c(5, 5, RGB(0, 0, 0));
    EXPECT_EQ(white.Draw(c.dc, 0, 0), 1);
    // White at alpha 128 over black reads back as 127.
    EXPECT_EQ(c.at(1, 1), RGB(127, 127, 127));
    EXPECT_EQ(c.at(4, 4), RGB(0, 0, 0));

    // A maximum alpha of 0 hides the whole image, so the canvas keeps its fill.
    white.AlphaSetMax(0);
    Canvas none(5, 5, RGB(9, 9, 9));
    EXPECT_EQ(white.Draw(none.dc, 0, 0), 1);
    EXPECT_EQ(none.at(1, 1), RGB(9, 9, 9));

    // Index 1 is transparent and index 2 shares its colour: neither is painted.
    CRasterImage pal(3, 1, 8);
    pal.SetPaletteColor(0, RGB(255, 0, 0));
    pal.SetPaletteColor(1, RGB(0, 255, 0));
    pal.SetPaletteColor(2, RGB(0, 255, 0));
    for (long x = 0; x < 3; ++x) pal.SetPixelIndex(x, 0, BYTE(x));
    pal.SetTransIndex(1);
    Canvas t(3, 1, RGB(1, 2, 3));
    // Index 2 is skipped as well as index 1, so transparency follows the colour rather than the
    // index.
    EXPECT_EQ(pal.Draw(t.dc, 0, 0), 1);
    EXPECT_EQ(t.at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(t.at(1, 0), RGB(1, 2, 3));
    EXPECT_EQ(t.at(2, 0), RGB(1, 2, 3));

    Canvas m(3, 1, RGB(1, 2, 3));
    EXPECT_EQ(pal.Draw2(m.dc, 0, 0), 1);
    EXPECT_EQ(m.at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(m.at(1, 0), RGB(1, 2, 3));
}

// The clip rectangle limits the drawing to device pixels 2..3, and the context's clip box
// afterwards matches the one before.
TEST(RasterGdi, ClipRectangleLimitsAndIsGivenBack)
{
    CRasterImage img(6, 6, 24);
    img.Clear(200);
    Canvas c(8, 8, RGB(0, 0, 0));
    RECT before;
    GetClipBox(c.dc, &before);
    RECT clip = {2, 2, 4, 4};
    img.AlphaCreate();
    img.AlphaSet(255);
    EXPECT_EQ(img.Draw(c.dc, 0, 0, -1, -1, &clip), 1);
    EXPECT_EQ(c.at(2, 2), RGB(200, 200, 200));
    EXPECT_EQ(c.at(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(c.at(5, 5), RGB(0, 0, 0));
    RECT after;
    GetClipBox(c.dc, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
}

// A bitmap made from the image converts back with the same pixels and no error text. A 24-bit DIB
// section from a canvas converts to 24 bits with its fill colour intact.
TEST(RasterGdi, BitmapsBothWays)
{
    CRasterImage img(7, 5, 24);
    imgtest::fill_pattern(img);
    HBITMAP bmp = img.MakeBitmap();
    ASSERT_NE(bmp, nullptr);
    CRasterImage back;
    back.CreateFromHBITMAP(bmp);
    EXPECT_STREQ(back.GetLastError(), "");
    EXPECT_EQ(back.GetBpp(), 24);
    EXPECT_EQ(imgtest::max_diff(imgtest::ours(img), imgtest::ours(back)), 0);
    DeleteObject(bmp);

    Canvas c(9, 4, RGB(10, 20, 30));
    CRasterImage from32;
    from32.CreateFromHBITMAP(c.bmp);
    EXPECT_EQ(from32.GetWidth(), 9u);
    EXPECT_EQ(from32.GetBpp(), 24);
    RGBQUAD q = from32.GetPixelColor(3, 2);
    EXPECT_EQ(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), RGB(10, 20, 30));

    Canvas d(9, 9, RGB(0, 0, 0));
    // Given a device context, MakeBitmap must still return a bitmap.
    HBITMAP ddb = img.MakeBitmap(d.dc);
    ASSERT_NE(ddb, nullptr);
    DeleteObject(ddb);
}
