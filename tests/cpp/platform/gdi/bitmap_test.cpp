// Bitmaps: DIB sections of every depth, GetObject, pixel round trips, GetDIBits/SetDIBits
// conversions, compatible bitmaps, bitmap resources and files, and malformed headers.
#include <cstring>
#include <filesystem>
#include <vector>

#include "gdi_fixture.h"
#include "test_support.h"

namespace {

// A header followed by room for a full 256-entry colour table, laid out so the whole struct can be
// passed where a BITMAPINFO with its colour table is expected.
struct Info {
    BITMAPINFOHEADER h{};
    RGBQUAD colors[256]{};
};

// Builds an uncompressed, single-plane header with the other fields zero. At 8 bits or fewer it
// fills the first 2^bpp colour entries with an even grey ramp.
Info make_info(int w, int h, int bpp, DWORD compression = BI_RGB)
{
    Info i;
    i.h.biSize = sizeof(BITMAPINFOHEADER);
    i.h.biWidth = w;
    i.h.biHeight = h;
    i.h.biPlanes = 1;
    i.h.biBitCount = WORD(bpp);
    i.h.biCompression = compression;
    if (bpp <= 8) {
        for (int k = 0; k < (1 << bpp); ++k) {
            // Each step of the ramp is 255 / (2^bpp - 1). At 4 bits that step is 17, so entry 8 is
            // 136. At 1 bit the two entries are black and white.
            BYTE v = BYTE(k * 255 / ((1 << bpp) - 1));
            i.colors[k] = {v, v, v, 0};  // a grey ramp
        }
    }
    return i;
}

// Passes the header plus its colour table to calls that take a BITMAPINFO.
const BITMAPINFO* bi(const Info& i) { return reinterpret_cast<const BITMAPINFO*>(&i); }

}  // namespace

TEST(Bitmaps, DibSectionsOfEveryDepthReportTheirFormat)
{
    struct Case { int bpp; int height; int stride; };
    // Each expected stride is the row of 10 pixels rounded up to four bytes. For example, at 1
    // bit, 10 bits round up to 4 bytes, and at 24 bits, 30 bytes round up to 32. The negative
    // height makes the 32-bit case top-down.
    const Case cases[] = {{1, 5, 4}, {4, 5, 8}, {8, 5, 12}, {16, 5, 20}, {24, 5, 32}, {32, -5, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        Info info = make_info(10, c.height, c.bpp);
        void* bits = nullptr;
        HBITMAP h = CreateDIBSection(nullptr, bi(info), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(bits, nullptr);
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectA(h, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmWidth, 10);
        // The BITMAP part reports the height as positive even for the top-down case, while the
        // header copy below keeps the sign.
        EXPECT_EQ(ds.dsBm.bmHeight, 5);
        EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride);
        EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bpp);
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biHeight, c.height);
        EXPECT_EQ(ds.dsBmih.biSizeImage, DWORD(c.stride * 5));
        BITMAP b{};
        EXPECT_EQ(GetObjectA(h, sizeof b, &b), int(sizeof b));
        // With no buffer, GetObject reports the size of a plain BITMAP, not of the larger
        // DIBSECTION.
        EXPECT_EQ(GetObjectA(h, 0, nullptr), int(sizeof(BITMAP)));
        EXPECT_EQ(GetObjectType(h), DWORD(OBJ_BITMAP));
        EXPECT_TRUE(DeleteObject(h));
        // Once the bitmap is deleted, its handle no longer has an object type.
        EXPECT_EQ(GetObjectType(h), 0u);
    }
}

TEST(Bitmaps, PixelsRoundTripThroughEachDepth)
{
    // Indexed depths take the nearest palette entry; 16 bits keeps five bits per channel.
    struct Case { int bpp; COLORREF in, out; };
    // The indexed cases use the grey ramp. For instance, at 4 bits, 130 lies between entries 119
    // and 136, and 136 is nearer. At 16 bits each channel keeps its top five bits, widened by
    // repeating its high bits: 128 becomes 16, then 128 | 4 = 132, and 7 becomes 0.
    const Case cases[] = {
        {1, RGB(200, 200, 200), RGB(255, 255, 255)}, {1, RGB(20, 40, 60), RGB(0, 0, 0)},
        {4, RGB(130, 130, 130), RGB(136, 136, 136)}, {8, RGB(10, 10, 10), RGB(10, 10, 10)},
        {16, RGB(255, 128, 7), RGB(255, 132, 0)}, {24, RGB(1, 2, 3), RGB(1, 2, 3)}, {32, RGB(250, 5, 99), RGB(250, 5, 99)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        Info info = make_info(3, 3, c.bpp);
        void* bits = nullptr;
        HBITMAP h = CreateDIBSection(nullptr, bi(info), DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, h);
        EXPECT_EQ(SetPixel(dc, 1, 2, c.in), c.out);
        EXPECT_EQ(GetPixel(dc, 1, 2), c.out);
        // x = 3 is one past the last column of the 3-pixel-wide bitmap. Reads and writes outside
        // the bitmap both give CLR_INVALID.
        EXPECT_EQ(GetPixel(dc, 3, 0), CLR_INVALID);
        EXPECT_EQ(SetPixel(dc, -1, 0, c.in), CLR_INVALID);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(h);
    }
}

TEST(Bitmaps, RowsAreBottomUpUnlessTheHeightIsNegative)
{
    for (int sign : {1, -1}) {
        Info info = make_info(2, 3 * sign, 32);
        void* bits = nullptr;
        HBITMAP h = CreateDIBSection(nullptr, bi(info), DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, h);
        SetPixel(dc, 0, 0, RGB(1, 2, 3));  // the top row
        auto* p = static_cast<uint32_t*>(bits);
        // Each row holds two 32-bit pixels. For a bottom-up image the top row is the last of
        // three, at element 2 * 2 = 4. For a top-down image it is element 0.
        int first_row_index = sign > 0 ? 2 * 2 : 0;
        // In memory the pixel is stored blue, green, red, so RGB(1, 2, 3) reads back as 0x010203.
        EXPECT_EQ(p[first_row_index], 0x010203u) << sign;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(h);
    }
}

TEST(Bitmaps, GetDIBitsConvertsToTheCallersFormat)
{
    Canvas c(3, 2);
    SetPixel(c.dc, 0, 0, RGB(10, 20, 30));
    SetPixel(c.dc, 2, 1, RGB(200, 100, 50));
    // The extra high byte on this pixel checks that the conversions below ignore it.
    c.bits[1] |= 0xFF000000u;  // a fourth byte is not a colour
    HDC screen = GetDC(nullptr);

    // A query fills the header.
    Info q{};
    q.h.biSize = sizeof(BITMAPINFOHEADER);
    // With no bits buffer and a zero bit count, GetDIBits only fills in the header. The expected
    // biSizeImage of 24 is 3 pixels * 4 bytes * 2 rows.
    ASSERT_NE(GetDIBits(screen, c.bm, 0, 2, nullptr, reinterpret_cast<BITMAPINFO*>(&q), DIB_RGB_COLORS), 0);
    EXPECT_EQ(q.h.biWidth, 3);
    EXPECT_EQ(q.h.biHeight, 2);
    EXPECT_EQ(q.h.biBitCount, 32);
    EXPECT_EQ(q.h.biSizeImage, 24u);

    // 24-bit bottom-up rows, padded to four bytes.
    Info i24 = make_info(3, 2, 24);
    // Two rows of 9 bytes, each padded to 12. The 0xEE fill shows which bytes the call overwrites.
    std::vector<uint8_t> rows(24, 0xEE);
    ASSERT_EQ(GetDIBits(screen, c.bm, 0, 2, rows.data(), reinterpret_cast<BITMAPINFO*>(&i24), DIB_RGB_COLORS), 2);
    const uint8_t top_left[3] = {30, 20, 10}, bottom_right[3] = {50, 100, 200};
    EXPECT_EQ(std::memcmp(rows.data() + 12, top_left, 3), 0);      // second stored row is the top
    // The bottom-right pixel lies in the first stored row, at x = 2, which is 2 * 3 = 6 bytes in.
    EXPECT_EQ(std::memcmp(rows.data() + 6, bottom_right, 3), 0);
    EXPECT_EQ(rows[3], 255);                                       // white, not the fourth byte

    // One band of rows: scan 1 is the top row of a bottom-up image.
    std::vector<uint8_t> band(12, 0);
    // Starting scan 1 with a count of 1 returns only one 12-byte row.
    ASSERT_EQ(GetDIBits(screen, c.bm, 1, 1, band.data(), reinterpret_cast<BITMAPINFO*>(&i24), DIB_RGB_COLORS), 1);
    EXPECT_EQ(std::memcmp(band.data(), top_left, 3), 0);

    // 8 bits: the caller receives a colour table and indexes into it.
    Info i8 = make_info(3, -2, 8);
    std::vector<uint8_t> idx(8, 0);
    ASSERT_EQ(GetDIBits(screen, c.bm, 0, 2, idx.data(), reinterpret_cast<BITMAPINFO*>(&i8), DIB_RGB_COLORS), 2);
    // The header is top-down, so idx[1] is the untouched second pixel of the top row. Its entry in
    // the colour table returned by the call must be white.
    const RGBQUAD& white = i8.colors[idx[1]];
    EXPECT_EQ(RGB(white.rgbRed, white.rgbGreen, white.rgbBlue), kWhite);
    ReleaseDC(nullptr, screen);
}

TEST(Bitmaps, SetDIBitsWritesRowsFromAnyDepth)
{
    Canvas c(2, 2);
    Info i8 = make_info(2, 2, 8);
    // RGBQUAD stores blue, green, red, so {0, 0, 255} is red.
    i8.colors[5] = {0, 0, 255, 0};  // red
    i8.colors[9] = {255, 0, 0, 0};  // blue
    // Rows of two indexes are padded to four bytes. The bottom row is red then blue, and the top
    // row is blue then red, which the checks read at y = 1 and y = 0.
    uint8_t rows[8] = {5, 9, 0, 0, 9, 5, 0, 0};  // bottom row first
    HDC screen = GetDC(nullptr);
    ASSERT_EQ(SetDIBits(screen, c.bm, 0, 2, rows, bi(i8), DIB_RGB_COLORS), 2);
    EXPECT_EQ(c.At(0, 1), RED);
    EXPECT_EQ(c.At(1, 1), BLUE);
    EXPECT_EQ(c.At(0, 0), BLUE);
    ReleaseDC(nullptr, screen);
}

TEST(Bitmaps, CompatibleBitmapsFollowTheDeviceContext)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAP b{};
    // A fresh memory DC holds a 1 x 1 monochrome bitmap, so its compatible bitmaps are monochrome.
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 4);
    GetObjectA(mono, sizeof b, &b);
    EXPECT_EQ(b.bmBitsPixel, 1);
    // A bitmap compatible with a device, as opposed to a DIB section, exposes no bits pointer.
    EXPECT_EQ(b.bmBits, nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 8, 4);
    GetObjectA(colour, sizeof b, &b);
    EXPECT_EQ(b.bmBitsPixel, 32);
    // With a DIB section selected, the compatible bitmap is a DIB section of its format.
    Info info = make_info(4, 4, 24);
    // A null bits pointer is accepted here, because the section's pixels are not needed directly.
    HBITMAP dib = CreateDIBSection(screen, bi(info), DIB_RGB_COLORS, nullptr, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    HBITMAP like = CreateCompatibleBitmap(mem, 5, 5);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectA(like, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
    EXPECT_NE(ds.dsBm.bmBits, nullptr);
    // A bitmap selected into a DC cannot be deleted or selected into a second DC.
    EXPECT_FALSE(DeleteObject(dib));
    HDC other = CreateCompatibleDC(nullptr);
    // Selecting the bitmap into a second DC fails and returns null, so `other` keeps its original
    // bitmap.
    EXPECT_EQ(SelectObject(other, dib), nullptr);
    SelectObject(mem, old);
    // Once the DIB section is deselected from `mem`, the same delete that failed above succeeds.
    EXPECT_TRUE(DeleteObject(dib));
    for (HBITMAP h : {mono, colour, like}) EXPECT_TRUE(DeleteObject(h));
    DeleteDC(other);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST(Bitmaps, MonochromeBitmapsTakeWordPaddedRows)
{
    // 0xA0 gives the bits 1 0 1 for the first row and 0x40 gives 0 1 0 for the second. A set bit
    // reads back as white.
    const uint8_t bits[4] = {0xA0, 0x00, 0x40, 0x00};  // two rows of 3 pixels, padded to 16 bits
    HBITMAP h = CreateBitmap(3, 2, 1, 1, bits);
    ASSERT_NE(h, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, h);
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 1, 0), BLACK);
    EXPECT_EQ(GetPixel(dc, 2, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 1, 1), kWhite);
    uint8_t back[4] = {};
    // GetBitmapBits returns the same word-padded rows, byte for byte.
    EXPECT_EQ(GetBitmapBits(h, sizeof back, back), 4);
    EXPECT_EQ(std::memcmp(back, bits, 4), 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(h);
}

TEST(Bitmaps, BadHeadersAreRefused)
{
    struct Case { const char* what; int w, h, bpp, planes; DWORD comp; DWORD size; DWORD used; };
    // The "short header" size of 12 is less than a BITMAPINFOHEADER. "huge" needs about 40 billion
    // bytes of pixels. "too many colours" asks for 17 entries where 4 bits allow 16.
    const Case cases[] = {
        {"zero width", 0, 4, 24, 1, BI_RGB, 40, 0},
        {"negative width", -4, 4, 24, 1, BI_RGB, 40, 0},
        {"zero height", 4, 0, 24, 1, BI_RGB, 40, 0},
        {"odd depth", 4, 4, 7, 1, BI_RGB, 40, 0},
        {"two planes", 4, 4, 24, 2, BI_RGB, 40, 0},
        {"short header", 4, 4, 24, 1, BI_RGB, 12, 0},
        {"huge", 100000, 100000, 32, 1, BI_RGB, 40, 0},
        {"too many colours", 4, 4, 4, 1, BI_RGB, 40, 17},
        {"run-length in a section", 4, 4, 8, 1, BI_RLE8, 40, 0},
        {"run-length at 24 bits", 4, 4, 24, 1, BI_RLE8, 40, 0},
        {"unknown compression", 4, 4, 24, 1, 9, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Depths above 8 are built as 24-bit, so no colour table is made for them. The case's real
        // depth, planes, size and colour count then overwrite the header.
        Info info = make_info(c.w, c.h, c.bpp > 8 ? 24 : c.bpp, c.comp);
        info.h.biBitCount = WORD(c.bpp);
        info.h.biPlanes = WORD(c.planes);
        info.h.biSize = c.size;
        info.h.biClrUsed = c.used;
        // A non-null starting value lets the next check confirm that a refused call clears the
        // output pointer.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, bi(info), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
        Canvas canvas(4, 4);
        uint8_t data[256] = {};
        // The same header must also be refused by both drawing calls, which report 0 lines.
        EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 4, 4, 0, 0, 4, 4, data, bi(info), DIB_RGB_COLORS, SRCCOPY), 0);
        EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 0, 0, 4, 4, 0, 0, 0, 4, data, bi(info), DIB_RGB_COLORS), 0);
    }
    // Besides bad headers, a null header, a negative width and a null DC are each refused.
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(CreateBitmap(-1, 4, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 4, 4), nullptr);
}

TEST(Bitmaps, LoadsBitmapFilesAndRegisteredResources)
{
    // A 2 x 2 24-bit .bmp: bottom row blue, green; top row red, white.
    std::vector<uint8_t> file(14 + 40 + 16, 0);
    // 0x4D42 is the BMP signature "BM". The pixel offset of 54 points just past both headers.
    BITMAPFILEHEADER fh{0x4D42, DWORD(file.size()), 0, 0, 54};
    std::memcpy(file.data(), &fh, 14);
    Info info = make_info(2, 2, 24);
    std::memcpy(file.data() + 14, &info.h, 40);
    // The bottom row comes first: blue, green, then two pad bytes. The top row follows: red,
    // white, then two pad bytes. All bytes are in blue, green, red order.
    const uint8_t px[16] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
    std::memcpy(file.data() + 54, px, 16);

    zev_temp_root dir("gdi");
    auto path = dir / "picture.bmp";
    zev_test_write_file(path, std::string(file.begin(), file.end()));

    auto check = [](HBITMAP h, int bpp) {
        ASSERT_NE(h, nullptr);
        BITMAP b{};
        GetObjectA(h, sizeof b, &b);
        EXPECT_EQ(b.bmBitsPixel, bpp);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, h);
        EXPECT_EQ(GetPixel(dc, 0, 0), RED);
        EXPECT_EQ(GetPixel(dc, 1, 0), kWhite);
        EXPECT_EQ(GetPixel(dc, 0, 1), BLUE);
        EXPECT_EQ(GetPixel(dc, 1, 1), GREEN);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(h);
    };
    // LR_CREATEDIBSECTION keeps the file's 24-bit format. Without it, the next call is expected to
    // give a 32-bit device bitmap.
    check(static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)), 24);
    check(static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)), 32);

    ASSERT_TRUE(zev_register_bitmap(MAKEINTRESOURCEA(5030), file.data(), file.size()));
    check(LoadBitmapA(nullptr, MAKEINTRESOURCEA(5030)), 32);
    // "#5030" names the same integer resource ID as MAKEINTRESOURCEA(5030).
    check(static_cast<HBITMAP>(LoadImageA(nullptr, "#5030", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)), 24);
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(5031)), nullptr);

    // A file header whose offset runs past the data, or a truncated file, is refused.
    std::vector<uint8_t> bad = file;
    BITMAPFILEHEADER bh = fh;
    // With an offset of 60, the 16 pixel bytes would end at 76, past the 70-byte file.
    bh.bfOffBits = 60;
    std::memcpy(bad.data(), &bh, 14);
    EXPECT_FALSE(zev_register_bitmap("BAD", bad.data(), bad.size()));
    // Cutting the file to 60 bytes keeps both headers but leaves only 6 of the 16 pixel bytes.
    // Cutting it to 20 bytes, as next, does not even leave the info header.
    EXPECT_FALSE(zev_register_bitmap("BAD", file.data(), 60));
    EXPECT_FALSE(zev_register_bitmap("BAD", file.data(), 20));
    // Unregistering removes the bitmap registered earlier, so ID 5030 no longer loads.
    zev_unregister_bitmaps();
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(5030)), nullptr);
}

TEST(Bitmaps, LayoutOfPackedDibsFromTheirHeaders)
{
    struct Case { const char* what; int w, h, bpp; DWORD comp, used, size_image; UINT usage; bool ok; size_t header, bits; };
    // The expected header is 40 plus the colour table or masks. For example, 256 four-byte entries
    // give 1064, 5 entries give 60, 256 two-byte palette indexes give 552, and three 4-byte masks
    // give 52. The expected bits are stride times height, except for run-length data, where they
    // are biSizeImage.
    const Case cases[] = {
        {"24 bits", 3, 2, 24, BI_RGB, 0, 0, DIB_RGB_COLORS, true, 40, 24},
        {"8 bits, full table", 5, 1, 8, BI_RGB, 0, 0, DIB_RGB_COLORS, true, 40 + 1024, 8},
        {"8 bits, five colours", 5, 1, 8, BI_RGB, 5, 0, DIB_RGB_COLORS, true, 60, 8},
        {"palette indexes", 5, 1, 8, BI_RGB, 0, 0, DIB_PAL_COLORS, true, 40 + 512, 8},
        {"masks", 2, 2, 16, BI_BITFIELDS, 0, 0, DIB_RGB_COLORS, true, 52, 8},
        {"optional table at 16 bits", 2, 2, 16, BI_RGB, 3, 0, DIB_PAL_COLORS, true, 52, 8},
        {"top-down 32 bits", 2, -3, 32, BI_RGB, 0, 0, DIB_RGB_COLORS, true, 40, 24},
        {"run-length", 8, 8, 8, BI_RLE8, 2, 77, DIB_RGB_COLORS, true, 48, 77},
        {"run-length without size", 8, 8, 8, BI_RLE8, 2, 0, DIB_RGB_COLORS, false, 0, 0},
        // Run-length data must be long enough for the picture it claims, beyond a small one.
        {"small run-length picture, two bytes", 512, 512, 8, BI_RLE8, 2, 2, DIB_RGB_COLORS, true, 48, 2},
        {"large run-length picture, enough data", 4096, 4096, 4, BI_RLE4, 2, 65536, DIB_RGB_COLORS, true, 48, 65536},
        {"run-length claiming more than its data holds", 16384, 8192, 8, BI_RLE8, 1, 22, DIB_RGB_COLORS, false, 0, 0},
        {"run-length just short", 4096, 4096, 4, BI_RLE4, 2, 65535, DIB_RGB_COLORS, false, 0, 0},
        {"too many colours", 5, 1, 1, BI_RGB, 3, 0, DIB_RGB_COLORS, false, 0, 0},
        {"bad usage", 5, 1, 24, BI_RGB, 0, 0, 7, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Info info = make_info(c.w, c.h, c.bpp, c.comp);
        info.h.biClrUsed = c.used;
        info.h.biSizeImage = c.size_image;
        size_t header = 0, bits = 0;
        EXPECT_EQ(zev_dib_layout(bi(info), c.usage, &header, &bits), c.ok);
        // Header and bit sizes are compared only for layouts expected to succeed.
        if (c.ok) {
            EXPECT_EQ(header, c.header);
            EXPECT_EQ(bits, c.bits);
        }
    }
}
