// User-interface drawing (edges, focus rectangles, frame controls), image lists, window
// device contexts through the window-system hooks, and the framework classes over them.
#include <cstring>
#include <vector>

#include "gdi_fixture.h"
#include "platform/gdi_mfc.h"
#include "platform/rect.h"

namespace {

// EqualRect compares all four sides and returns a BOOL, converted here to bool.
bool same_rect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

}  // namespace

TEST(Ui, EdgesUseTheThreeDimensionalSystemColours)
{
    // Each case names the system colour indices of the outer top-left, outer bottom-right, inner
    // top-left and inner bottom-right lines.
    struct Case { UINT edge; int outer_tl, outer_br, inner_tl, inner_br; };
    const Case cases[] = {
        {EDGE_RAISED, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
        {EDGE_SUNKEN, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
        {EDGE_ETCHED, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
        {EDGE_BUMP, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
    };
    Canvas c(10, 10, RED);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.edge);
        c.Clear(RED);
        RECT r{0, 0, 10, 10};
        // BF_ADJUST shrinks r past the two-pixel edge to {2,2,8,8}, and BF_MIDDLE fills the inside
        // with the button face colour. Row 0 and column 0 are the outer ring, and row 1 and column
        // 8 are the inner ring.
        ASSERT_TRUE(DrawEdge(c.dc, &r, k.edge, BF_RECT | BF_ADJUST | BF_MIDDLE));
        EXPECT_EQ(c.At(3, 0), GetSysColor(k.outer_tl));
        EXPECT_EQ(c.At(0, 3), GetSysColor(k.outer_tl));
        EXPECT_EQ(c.At(9, 3), GetSysColor(k.outer_br));
        EXPECT_EQ(c.At(3, 9), GetSysColor(k.outer_br));
        EXPECT_EQ(c.At(9, 0), GetSysColor(k.outer_br));  // the far corners belong to the bottom-right colour
        EXPECT_EQ(c.At(3, 1), GetSysColor(k.inner_tl));
        EXPECT_EQ(c.At(8, 3), GetSysColor(k.inner_br));
        EXPECT_EQ(c.At(5, 5), GetSysColor(COLOR_BTNFACE));
        EXPECT_TRUE(same_rect(r, {2, 2, 8, 8}));
    }
    // Only the sides asked for.
    c.Clear(RED);
    RECT r{0, 0, 10, 10};
    // r was reset to the full 10 x 10 just above. Only the top side is drawn, so the left column
    // keeps the red ground.
    DrawEdge(c.dc, &r, EDGE_SUNKEN, BF_TOP);
    EXPECT_EQ(c.At(5, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(c.At(0, 5), RED);
    // A diagonal edge is refused.
    EXPECT_FALSE(DrawEdge(c.dc, &r, EDGE_SUNKEN, BF_DIAGONAL));
}

TEST(Ui, FocusRectangleDrawnTwiceVanishes)
{
    // The canvas has 12 x 8 = 96 pixels, written below as 64 + 32.
    Canvas c(12, 8, RGB(10, 200, 30));
    RECT r{1, 1, 11, 7};
    DrawFocusRect(c.dc, &r);
    int changed = 64 + 32 - c.Count(RGB(10, 200, 30));
    // The border of the 10 x 6 rectangle is 2 x 10 + 2 x 6 - 4 = 28 pixels.
    EXPECT_EQ(changed, 14);  // every other pixel of the 28-pixel border
    // The focus pixel is the ground inverted: 255 - 10, 255 - 200, 255 - 30. That is why a second
    // draw restores every pixel.
    EXPECT_EQ(c.At(1, 1), RGB(245, 55, 225));
    EXPECT_EQ(c.At(2, 1), RGB(10, 200, 30));
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(c.Count(RGB(10, 200, 30)), 96);
}

TEST(Ui, FrameControlsDrawTheirParts)
{
    Canvas c(16, 16, RED);
    RECT r{0, 0, 13, 13};
    // A 13 x 13 checked box. Unchecked, it draws no black at all.
    ASSERT_TRUE(DrawFrameControl(c.dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
    EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_GT(c.Count(BLACK), 5);            // the tick
    EXPECT_GT(c.Count(kWhite), 20);           // the box's window colour
    c.Clear(RED);
    ASSERT_TRUE(DrawFrameControl(c.dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK));
    EXPECT_EQ(c.Count(BLACK), 0);
    c.Clear(RED);
    ASSERT_TRUE(DrawFrameControl(c.dc, &r, DFC_SCROLL, DFCS_SCROLLUP));
    // The arrow's tip is at (6,5), and the pixel above it keeps the face colour.
    EXPECT_EQ(c.At(6, 5), GetSysColor(COLOR_BTNTEXT));  // the arrow's tip
    EXPECT_EQ(c.At(6, 4), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    // Frame control type 99 is unknown and fails.
    EXPECT_FALSE(DrawFrameControl(c.dc, &r, 99, 0));
    RECT adj{0, 0, 10, 10};
    // DFCS_ADJUSTRECT shrinks the rectangle by two pixels on each side.
    DrawFrameControl(c.dc, &adj, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
    EXPECT_TRUE(same_rect(adj, {2, 2, 8, 8}));
}

TEST(Ui, SystemColoursHaveTheDefaultsAndCanChange)
{
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), kWhite);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(160, 160, 160));
    // The unknown index 99 gives 0.
    EXPECT_EQ(GetSysColor(99), 0u);
    // The brush is fetched while the colour is still white and then used after the change.
    HBRUSH b = GetSysColorBrush(COLOR_WINDOW);
    INT idx = COLOR_WINDOW;
    COLORREF grey = RGB(200, 200, 200);
    ASSERT_TRUE(SetSysColors(1, &idx, &grey));
    Canvas c(2, 2);
    RECT r{0, 0, 2, 2};
    FillRect(c.dc, &r, b);  // the brush follows the colour
    EXPECT_EQ(c.At(0, 0), grey);
    COLORREF white = kWhite;
    // Puts white back so later tests see the default window colour.
    SetSysColors(1, &idx, &white);
    // DeleteObject reports success, yet the handle is still a brush afterwards.
    EXPECT_TRUE(DeleteObject(b));  // a system brush is never really deleted
    EXPECT_EQ(GetObjectType(b), DWORD(OBJ_BRUSH));
}

TEST(ImageLists, MasksKeysReplacementAndDrawing)
{
    // Two 2 x 2 images side by side: the first red with a key-coloured corner, the second blue.
    const COLORREF key = RGB(255, 0, 255);
    Canvas strip(4, 2, RED);
    SetPixel(strip.dc, 0, 0, key);
    RECT right{2, 0, 4, 2};
    HBRUSH blue = CreateSolidBrush(BLUE);
    FillRect(strip.dc, &right, blue);
    DeleteObject(blue);

    // Images are 2 x 2 with a mask. The list starts with room for 0 and grows by 1.
    HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 0, 1);
    ASSERT_NE(list, nullptr);
    // The 4-wide strip is cut into two images. AddMasked returns the index of the first one, and
    // pixels of the key colour become masked.
    EXPECT_EQ(ImageList_AddMasked(list, strip.bm, key), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    COLORREF col;
    BOOL transparent;
    // Reads pixel (x, y) of the given image index: the corner that had the key colour is
    // transparent.
    ASSERT_TRUE(zev_imagelist_pixel(list, 0, 0, 0, &col, &transparent));
    EXPECT_TRUE(transparent);
    ASSERT_TRUE(zev_imagelist_pixel(list, 1, 1, 1, &col, &transparent));
    EXPECT_EQ(col, BLUE);
    EXPECT_FALSE(transparent);

    // Drawn transparently, the masked pixel shows the destination; with a background, its colour.
    Canvas d(4, 4, GREEN);
    // Drawn at (1,1), image pixel (0,0) is masked and lets the green show. Image pixel (1,0) lands
    // at (2,1) as red.
    ASSERT_TRUE(ImageList_Draw(list, 0, d.dc, 1, 1, ILD_TRANSPARENT));
    EXPECT_EQ(d.At(1, 1), GREEN);
    EXPECT_EQ(d.At(2, 1), RED);
    ImageList_SetBkColor(list, kWhite);
    // With a background colour set, ILD_NORMAL fills the masked pixel with white.
    ImageList_Draw(list, 0, d.dc, 1, 1, ILD_NORMAL);
    EXPECT_EQ(d.At(1, 1), kWhite);

    // Replacing with the picture given as its own mask: its white pixels turn transparent.
    Canvas pic(2, 2, BLACK);
    SetPixel(pic.dc, 1, 1, kWhite);
    // The same bitmap serves as the mask. Its white pixel at (1,1) becomes transparent, and its
    // black pixels stay opaque and black.
    ASSERT_TRUE(ImageList_Replace(list, 1, pic.bm, pic.bm));
    zev_imagelist_pixel(list, 1, 1, 1, &col, &transparent);
    EXPECT_TRUE(transparent);
    zev_imagelist_pixel(list, 1, 0, 0, &col, &transparent);
    EXPECT_FALSE(transparent);
    EXPECT_EQ(col, BLACK);
    // Only images 0 and 1 exist, so index 2 cannot be replaced.
    EXPECT_FALSE(ImageList_Replace(list, 2, pic.bm, nullptr));

    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    EXPECT_TRUE(ImageList_SetImageCount(list, 5));
    EXPECT_EQ(ImageList_GetImageCount(list), 5);
    // Index -1 removes every image.
    EXPECT_TRUE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    // A null bitmap is refused with -1.
    EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
    EXPECT_TRUE(ImageList_Destroy(list));
    // A second destroy fails. Afterwards the handle reports 0 images and cannot draw.
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_FALSE(ImageList_Draw(list, 0, d.dc, 0, 0, ILD_NORMAL));
    // A zero width and a height of 100000 are both refused.
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR24, 0, 1), nullptr);
    EXPECT_EQ(ImageList_Create(16, 100000, ILC_COLOR24, 0, 1), nullptr);
}

TEST(ImageLists, UnmaskedTwentyFourAndThirtyTwoBitPicturesAreCutAtEachImagesColumn)
{
    // Each pixel's colour depends on its x and y, so a read-back pixel shows which column and row
    // it came from.
    auto colour = [](int x, int y) { return RGB(10 + x * 20, 100 + y * 50, 7 * x + y); };
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        // A DIB section of the depth, bottom-up, each pixel its own colour.
        auto picture = [&](int w, int h, HDC dc) {
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bi.bmiHeader.biWidth = w;
            bi.bmiHeader.biHeight = h;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = WORD(bits);
            void* pixels = nullptr;
            HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
            HGDIOBJ old = SelectObject(dc, bm);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) SetPixel(dc, x, y, colour(x, y));
            SelectObject(dc, old);
            return bm;
        };
        HDC dc = CreateCompatibleDC(nullptr);
        // Two 3 x 2 images side by side and two columns over; a picture smaller than an image.
        HBITMAP strip = picture(8, 2, dc), small = picture(2, 1, dc);
        HIMAGELIST list = ImageList_Create(3, 2, bits == 32 ? ILC_COLOR32 : ILC_COLOR24, 0, 1);
        EXPECT_EQ(ImageList_Add(list, strip, nullptr), 0);
        ASSERT_EQ(ImageList_GetImageCount(list), 2);
        ASSERT_TRUE(ImageList_Replace(list, 1, small, nullptr));
        COLORREF col;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                ASSERT_TRUE(zev_imagelist_pixel(list, 0, x, y, &col, nullptr));
                EXPECT_EQ(col, colour(x, y)) << x << "," << y;
                ASSERT_TRUE(zev_imagelist_pixel(list, 1, x, y, &col, nullptr));
                EXPECT_EQ(col, x < 2 && y < 1 ? colour(x, y) : BLACK) << x << "," << y;
            }
        ASSERT_TRUE(ImageList_Replace(list, 1, strip, nullptr));
        // After image 1 is restored, adding the strip again appends images 2 and 3. Image 3's
        // pixel (2,1) comes from strip column 3 + 2 = 5, row 1.
        ASSERT_EQ(ImageList_Add(list, strip, nullptr), 2);
        ASSERT_TRUE(zev_imagelist_pixel(list, 3, 2, 1, &col, nullptr));
        EXPECT_EQ(col, colour(5, 1));
        ImageList_Destroy(list);
        DeleteDC(dc);
        DeleteObject(strip);
        DeleteObject(small);
    }
}

TEST(ImageLists, ListsSizedInAdvanceHoldBlankImagesUntilDrawn)
{
    // 200,000 thumbnails of 66 x 66 would be 3.5 GB of pixels: the slots hold none until set.
    HIMAGELIST list = ImageList_Create(66, 66, ILC_COLOR24, 0, 1);
    ASSERT_TRUE(ImageList_SetImageCount(list, 200000));
    EXPECT_EQ(ImageList_GetImageCount(list), 200000);
    COLORREF col = kWhite;
    BOOL transparent = TRUE;
    // A slot that was never set reads as opaque black.
    ASSERT_TRUE(zev_imagelist_pixel(list, 123456, 65, 65, &col, &transparent));
    EXPECT_EQ(col, BLACK);
    EXPECT_FALSE(transparent);
    Canvas pic(66, 66, RED);
    ASSERT_TRUE(ImageList_Replace(list, 123456, pic.bm, nullptr));
    ASSERT_TRUE(zev_imagelist_pixel(list, 123456, 65, 65, &col, nullptr));
    EXPECT_EQ(col, RED);
    Canvas d(70, 70, GREEN);
    // Image 7 was never set, so it draws black at (1,1) and leaves (0,0) green.
    ASSERT_TRUE(ImageList_Draw(list, 7, d.dc, 1, 1, ILD_NORMAL));
    EXPECT_EQ(d.At(1, 1), BLACK);
    EXPECT_EQ(d.At(0, 0), GREEN);
    // Pictures that are set still count against the list's bound.
    EXPECT_FALSE(ImageList_SetImageCount(list, (1u << 20) + 1));
    ImageList_Destroy(list);
}

namespace {

// A stand-in window system: one window whose client area is a 20 x 10 area at (5, 4)
// of a shared surface.
struct FakeWindows {
    // Static members let the plain function pointers in the hooks struct reach shared state.
    static inline HBITMAP surface = nullptr;
    static inline int paints = 0;
    // Only handle 0x100 is a window. Its client area is 20 x 10 at surface (5,4). Its whole window
    // is 24 x 14 at (3,2), two columns left of and two rows above the client area.
    static bool surface_of(HWND w, bool whole, ZevWindowSurface* out)
    {
        if (w != reinterpret_cast<HWND>(0x100)) return false;
        out->target = surface;
        out->origin = whole ? POINT{3, 2} : POINT{5, 4};
        out->visible = whole ? RECT{0, 0, 24, 14} : RECT{0, 0, 20, 10};
        return true;
    }
    // Every call reports a 10 x 10 update rectangle with no erase, and counts itself.
    static void begin_paint(HWND, HDC, RECT* update, BOOL* erase)
    {
        *update = {0, 0, 10, 10};
        *erase = FALSE;
        ++paints;
    }
    static HWND hwnd_of(const CWnd*) { return reinterpret_cast<HWND>(0x100); }
};

}  // namespace

TEST(WindowDCs, DrawIntoTheSurfaceTheWindowSystemNames)
{
    Canvas surface(40, 20);
    FakeWindows::surface = surface.bm;
    ZevGdiWindowHooks hooks{FakeWindows::surface_of, FakeWindows::begin_paint, nullptr};
    zev_gdi_set_window_hooks(&hooks);
    HWND w = reinterpret_cast<HWND>(0x100);

    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), w);
    RECT all{-100, -100, 100, 100};
    HBRUSH red = CreateSolidBrush(RED);
    FillRect(dc, &all, red);
    // The client area is 20 x 10, so 200 pixels turn red. The oversized fill is clipped to that
    // area.
    EXPECT_EQ(surface.Count(RED), 200);  // only the client area
    EXPECT_EQ(surface.At(5, 4), RED);
    // (4,4) lies just left of the client origin and stays white.
    EXPECT_EQ(surface.At(4, 4), kWhite);
    RECT box;
    GetClipBox(dc, &box);
    // The clip box is given in client coordinates, starting at 0,0.
    EXPECT_TRUE(same_rect(box, {0, 0, 20, 10}));
    EXPECT_EQ(ReleaseDC(w, dc), 1);

    // BeginPaint clips to the update rectangle.
    surface.Clear(kWhite);
    PAINTSTRUCT ps;
    HDC pdc = BeginPaint(w, &ps);
    ASSERT_NE(pdc, nullptr);
    EXPECT_EQ(ps.rcPaint.right, 10);
    FillRect(pdc, &all, red);
    // The 10 x 10 update rectangle limits the fill to 100 pixels.
    EXPECT_EQ(surface.Count(RED), 100);
    EXPECT_TRUE(EndPaint(w, &ps));

    // The framework classes resolve the window through the hook.
    zev_gdi_set_hwnd_of(FakeWindows::hwnd_of);
    surface.Clear(kWhite);
    {
        // The CWnd pointer 0x1 is only mapped to 0x100 by hwnd_of and is never dereferenced.
        // CPaintDC starts painting through the begin_paint hook.
        CPaintDC paint(reinterpret_cast<CWnd*>(0x1));
        ASSERT_NE(paint.m_hDC, nullptr);
        CBrush brush(BLUE);
        paint.FillRect(&all, &brush);
    }
    EXPECT_EQ(surface.Count(BLUE), 100);
    {
        CWindowDC whole(reinterpret_cast<CWnd*>(0x1));
        whole.SetPixel(0, 0, GREEN);
    }
    // The window DC's origin is (3,2), so its pixel (0,0) lands at surface (3,2).
    EXPECT_EQ(surface.At(3, 2), GREEN);
    // Two paints: the explicit BeginPaint call and the CPaintDC.
    EXPECT_EQ(FakeWindows::paints, 2);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x200)), nullptr);  // not a window
    DeleteObject(red);
    // Clearing both hooks lets the following code, and later tests, fall back to the screen.
    zev_gdi_set_window_hooks(nullptr);
    zev_gdi_set_hwnd_of(nullptr);
    {
        CClientDC screen(nullptr);  // no window: the screen
        EXPECT_EQ(screen.GetDeviceCaps(HORZRES), zev_screen_width());
    }
}

TEST(Framework, WrappersOwnTheirHandlesAndFindThemAgain)
{
    // The object count is taken first, so the check after the block shows the wrappers freed
    // everything they made.
    int before = zev_gdi_object_count();
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bm;
        // FromHandle on the DC's own handle returns the CDC itself.
        CDC* screen_like = CDC::FromHandle(dc.m_hDC);
        EXPECT_EQ(screen_like, &dc);
        ASSERT_TRUE(bm.CreateBitmap(8, 8, 1, 32, nullptr));
        CBitmap* old_bm = dc.SelectObject(&bm);
        ASSERT_NE(old_bm, nullptr);  // a temporary wrapper of the stock bitmap
        CPen pen(PS_SOLID, 1, RED);
        CPen* old_pen = dc.SelectObject(&pen);
        ASSERT_NE(old_pen, nullptr);
        EXPECT_EQ(old_pen->m_hObject, GetStockObject(BLACK_PEN));
        // Selecting the old pen back returns &pen, the wrapper the test owns, not a new temporary.
        EXPECT_EQ(dc.SelectObject(old_pen), &pen);  // the permanent wrapper comes back
        CBrush brush(BLUE);
        dc.SelectObject(&brush);
        // The pen is back to the stock black one and the brush is blue. So the border pixel (0,0)
        // is black and the inside is blue.
        dc.Rectangle(0, 0, 8, 8);
        EXPECT_EQ(dc.GetPixel(4, 4), BLUE);
        EXPECT_EQ(dc.GetPixel(0, 0), BLACK);
        dc.FillSolidRect(1, 1, 2, 2, GREEN);
        EXPECT_EQ(dc.GetPixel(1, 1), GREEN);
        EXPECT_EQ(dc.GetBkColor(), GREEN);  // as the framework leaves it
        // The top-left colour covers the top and left sides. The top-right corner (7,0) belongs to
        // the bottom-right colour.
        dc.Draw3dRect(0, 0, 8, 8, kWhite, RED);
        EXPECT_EQ(dc.GetPixel(0, 0), kWhite);
        EXPECT_EQ(dc.GetPixel(7, 7), RED);
        EXPECT_EQ(dc.GetPixel(7, 0), RED);
        CSize e = dc.GetTextExtent(CString("abc"));
        EXPECT_GT(e.cx, 0);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(90, "Arial"));
        LOGFONTA lf{};
        font.GetLogFont(&lf);
        // 90 is in tenths of a point: 9 points x 96 / 72 = 12 pixels, given as a negative em
        // height.
        EXPECT_EQ(lf.lfHeight, -12);  // 9 points at 96 dpi
        // Putting the stock brush and the old bitmap back means the test's objects are no longer
        // selected when their wrappers are destroyed at the end of the block.
        dc.SelectStockObject(BLACK_BRUSH);
        dc.SelectObject(old_bm);
        CRgn a, b;
        a.CreateRectRgn(0, 0, 4, 4);
        b.CreateRectRgn(2, 2, 6, 6);
        // The union of the two overlapping squares is not a rectangle. (5,5) lies only in b, so it
        // shows b's part is included.
        EXPECT_EQ(a.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
        EXPECT_TRUE(a.PtInRegion(5, 5));
    }
    // Temporary wrappers, such as the one returned for the stock bitmap, are freed before the
    // objects are counted.
    zev_gdi_free_temp_objects();
    EXPECT_EQ(zev_gdi_object_count(), before);
    // A temporary wrapper goes away with its handle.
    HPEN raw = CreatePen(PS_SOLID, 1, RED);
    CPen* temp = CPen::FromHandle(raw);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hObject, raw);
    DeleteObject(raw);
    // Once the handle is deleted, FromHandle no longer finds a wrapper for it.
    EXPECT_EQ(CPen::FromHandle(raw), nullptr);
    zev_gdi_free_temp_objects();
}

TEST(Framework, ImageListFromAResourceBitmap)
{
    // A 32 x 16 24-bit resource: two 16-pixel images, white as the mask colour.
    std::vector<uint8_t> dib(40 + 32 * 16 * 3, 0);
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 32, 16, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(dib.data(), &h, sizeof h);
    // Pixels are in blue, green, red order, so the byte at offset +2 is red.
    for (int i = 0; i < 32 * 16; ++i) dib[40 + size_t(i) * 3 + 2] = 255;  // red everywhere
    // The first three pixel bytes are the first pixel of the bottom row in this bottom-up DIB,
    // which is (0,15) when counted from the top.
    std::memset(dib.data() + 40, 0xFF, 3);                                // but white at the bottom left
    ASSERT_TRUE(zev_register_bitmap(MAKEINTRESOURCEA(5030), dib.data(), dib.size()));
    CImageList list;
    // Images are 16 wide, so the 32-wide resource gives two images. The list grows by 1, and white
    // marks masked pixels.
    ASSERT_TRUE(list.Create(5030, 16, 1, kWhite));
    EXPECT_EQ(list.GetImageCount(), 2);
    BOOL transparent = FALSE;
    zev_imagelist_pixel(list, 0, 0, 15, nullptr, &transparent);
    EXPECT_TRUE(transparent);
    EXPECT_EQ(CImageList::FromHandle(list.m_hImageList), &list);
    CImageList missing;
    // Resource 5999 was never registered, so Create fails.
    EXPECT_FALSE(missing.Create(5999, 16, 1, kWhite));
    // Removes the registered bitmap so later tests do not find resource 5030.
    zev_unregister_bitmaps();
}
