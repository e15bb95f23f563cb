// PNG pictures: a drawn bitmap written and read back, a device context's visible part,
// alpha, and files that are not PNGs.
#include <filesystem>

#include "gdi_fixture.h"
#include "platform/gdi_png.h"
#include "png_cases.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Reads one pixel straight from a 32-bit DIB section's memory. Row y starts y strides past bmBits,
// and each pixel is four bytes in blue, green, red, alpha order, so the colour is rebuilt as
// RGB(p[2], p[1], p[0]). The fourth byte is written to alpha only when a pointer is given. Rows
// are counted in memory order from bmBits.
COLORREF pixel(HBITMAP h, int x, int y, BYTE* alpha = nullptr)
{
    DIBSECTION ds{};
    // The DIBSECTION size makes GetObjectA fill dsBm with bmBits and bmWidthBytes. The result is
    // not checked, so h must be a 32-bit DIB section or p is meaningless.
    GetObjectA(h, sizeof ds, &ds);
    auto* p = static_cast<uint8_t*>(ds.dsBm.bmBits) + size_t(y) * ds.dsBm.bmWidthBytes + size_t(x) * 4;
    if (alpha) *alpha = p[3];
    return RGB(p[2], p[1], p[0]);
}

}  // namespace

TEST(Png, DrawnPixelsSurviveARoundTrip)
{
    zev_temp_root dir("png");
    Canvas c(7, 5);
    // Two opposite corners and one inner pixel are marked. Every other pixel is expected to come
    // back as kWhite, which is checked at (1,1).
    SetPixel(c.dc, 0, 0, RED);
    SetPixel(c.dc, 6, 4, BLUE);
    SetPixel(c.dc, 3, 2, RGB(12, 34, 56));
    ASSERT_TRUE(zev_png_save_bitmap(c.bm, (dir / "a.png").c_str()));
    HBITMAP back = zev_png_load((dir / "a.png").c_str());
    ASSERT_NE(back, nullptr);
    BITMAP b{};
    GetObjectA(back, sizeof b, &b);
    EXPECT_EQ(b.bmWidth, 7);
    EXPECT_EQ(b.bmHeight, 5);
    BYTE a = 0;
    EXPECT_EQ(pixel(back, 0, 0, &a), RED);
    // Pixels saved without the alpha flag read back with alpha 255.
    EXPECT_EQ(a, 255);  // opaque when saved without alpha
    EXPECT_EQ(pixel(back, 6, 4), BLUE);
    EXPECT_EQ(pixel(back, 3, 2), RGB(12, 34, 56));
    EXPECT_EQ(pixel(back, 1, 1), kWhite);
    DeleteObject(back);

    // With alpha, the fourth byte is kept.
    c.bits[0] = 0x40FF0000u;
    ASSERT_TRUE(zev_png_save_bitmap(c.bm, (dir / "alpha.png").c_str(), true));
    back = zev_png_load((dir / "alpha.png").c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pixel(back, 0, 0, &a), RED);
    EXPECT_EQ(a, 0x40);
    DeleteObject(back);
}

TEST(Png, SavesTheVisiblePartOfADeviceContext)
{
    zev_temp_root dir("png");
    Canvas c(10, 10);
    // RECT right and bottom are exclusive, so {2,2,5,4} is 3 wide and 2 tall, which is the size
    // expected back.
    RECT r{2, 2, 5, 4};
    HBRUSH red = CreateSolidBrush(RED);
    FillRect(c.dc, &r, red);
    DeleteObject(red);
    ASSERT_TRUE(zev_png_save_dc(c.dc, &r, (dir / "part.png").c_str()));
    HBITMAP back = zev_png_load((dir / "part.png").c_str());
    ASSERT_NE(back, nullptr);
    BITMAP b{};
    GetObjectA(back, sizeof b, &b);
    EXPECT_EQ(b.bmWidth, 3);
    EXPECT_EQ(b.bmHeight, 2);
    // Picture pixel (2,1) is canvas pixel (4,3), the bottom-right corner of the filled area. This
    // shows the crop starts at the rectangle's corner, not at the canvas origin.
    EXPECT_EQ(pixel(back, 2, 1), RED);
    DeleteObject(back);
    RECT outside{20, 20, 30, 30};
    // A rectangle wholly outside the 10 x 10 canvas leaves nothing to save. The call must fail
    // without creating a file.
    EXPECT_FALSE(zev_png_save_dc(c.dc, &outside, (dir / "none.png").c_str()));
    EXPECT_FALSE(fs::exists((dir / "none.png")));
}

TEST(Png, BadFilesAndHandlesFailCleanly)
{
    zev_temp_root dir("png");
    EXPECT_EQ(zev_png_load((dir / "missing.png").c_str()), nullptr);
    // Not a PNG, and a PNG cut short.
    Canvas c(40, 40);
    ASSERT_TRUE(zev_png_save_bitmap(c.bm, (dir / "full.png").c_str()));
    fs::path full = dir / "full.png";
    auto size = fs::file_size(full);
    // The cut lengths are: empty, exactly the 8-byte signature, inside the header chunk (which
    // ends at byte 33), half the file, and one byte short. Each must load as nullptr, never as a
    // partial picture.
    for (size_t keep : {size_t(0), size_t(8), size_t(30), size_t(size / 2), size_t(size - 1)}) {
        SCOPED_TRACE(keep);
        fs::path cut = dir / "cut.png";
        // The file is copied afresh each time because resize_file shortens cut.png in place.
        fs::copy_file(full, cut, fs::copy_options::overwrite_existing);
        fs::resize_file(cut, keep);
        EXPECT_EQ(zev_png_load(cut.c_str()), nullptr);
    }
    zev_test_write_file(dir / "text.png", "just some text, not a picture");
    EXPECT_EQ(zev_png_load((dir / "text.png").c_str()), nullptr);
    EXPECT_FALSE(zev_png_save_bitmap(nullptr, (dir / "x.png").c_str()));
    // The folder does not exist, so the file cannot be created and the save reports failure.
    EXPECT_FALSE(zev_png_save_bitmap(c.bm, (dir / "no_such_folder/x.png").c_str()));
    EXPECT_FALSE(zev_png_save_dc(nullptr, nullptr, (dir / "x.png").c_str()));
}

TEST(Png, DecodesFromMemory)
{
    zev_temp_root dir("png");
    Canvas c(3, 3, BLUE);
    ASSERT_TRUE(zev_png_save_bitmap(c.bm, (dir / "m.png").c_str()));
    std::string bytes = zev_test_read_file(dir / "m.png");
    // Decoding works on bytes already in memory: the file just written, read back as a string.
    HBITMAP h = zev_png_decode(bytes.data(), bytes.size());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(pixel(h, 2, 2), BLUE);
    DeleteObject(h);
    // Twenty bytes hold the signature and only part of the header chunk, too few to decode.
    EXPECT_EQ(zev_png_decode(bytes.data(), 20), nullptr);
    EXPECT_EQ(zev_png_decode(nullptr, 0), nullptr);
}

// Every colour type and depth, with and without tRNS, plain and interlaced, decoded to the colours
// and alphas its samples stand for.
TEST(Png, EveryColourTypeAndDepthReadsTheColoursItsSamplesStandFor)
{
    // Each case builds an encoded picture together with the expected red, green, blue and alpha
    // bytes of every pixel, which pic.at returns.
    for (const zev_png_case& c : zev_png_cases()) {
        SCOPED_TRACE(c.name());
        const zev_png_picture pic = zev_png_make(c);
        HBITMAP h = zev_png_decode(pic.bytes.data(), pic.bytes.size());
        ASSERT_NE(h, nullptr);
        BITMAP b{};
        GetObjectA(h, sizeof b, &b);
        EXPECT_EQ(b.bmWidth, pic.width);
        EXPECT_EQ(b.bmHeight, pic.height);
        // Reporting stops after five wrong pixels per case, as both loops test wrong < 5, so one
        // bad case cannot flood the output.
        int wrong = 0;
        for (int y = 0; y < pic.height && wrong < 5; ++y)
            for (int x = 0; x < pic.width && wrong < 5; ++x) {
                const uint8_t* want = pic.at(x, y);
                BYTE a = 0;
                const COLORREF got = pixel(h, x, y, &a);
                // A pixel passes only when its colour and its alpha both match.
                if (got == RGB(want[0], want[1], want[2]) && a == want[3]) continue;
                ++wrong;
                ADD_FAILURE() << "at " << x << "," << y << ": got " << int(GetRValue(got)) << " " << int(GetGValue(got))
                              << " " << int(GetBValue(got)) << " " << int(a) << ", want " << int(want[0]) << " "
                              << int(want[1]) << " " << int(want[2]) << " " << int(want[3]);
            }
        DeleteObject(h);
    }
}
