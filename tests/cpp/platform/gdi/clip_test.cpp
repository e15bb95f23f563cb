// Regions, clipping, mapping modes and saved device-context states.
#include "gdi_fixture.h"

namespace {

// Starts zeroed so a call that writes nothing still returns a defined box.
RECT box_of(HRGN r)
{
    RECT b{};
    GetRgnBox(r, &b);
    return b;
}

// Compares field by field because RECT has no equality operator.
bool same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(Regions, CombineModesGiveTheExpectedAreas)
{
    // Two overlapping 4 x 4 squares: [0,4) and [2,6) on both axes.
    struct Case { int mode; int kind; int area; RECT box; };
    // The areas follow from a = [0,4)² and b = [2,6)² with a 2 x 2 overlap: AND 4, OR 16+16-4 =
    // 28, XOR 28-4 = 24, DIFF 16-4 = 12, COPY 16. DIFF keeps a's box because the L shape still
    // spans [0,4) on both axes.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, 4, {2, 2, 4, 4}},
        {RGN_OR, COMPLEXREGION, 28, {0, 0, 6, 6}},
        {RGN_XOR, COMPLEXREGION, 24, {0, 0, 6, 6}},
        {RGN_DIFF, COMPLEXREGION, 12, {0, 0, 4, 4}},
        {RGN_COPY, SIMPLEREGION, 16, {0, 0, 4, 4}},
    };
    // out begins empty and is the destination for every case, so each CombineRgn replaces what the
    // previous case left.
    HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), out = CreateRectRgn(0, 0, 0, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        EXPECT_EQ(CombineRgn(out, a, b, k.mode), k.kind);
        int area = 0;
        // Probes each unit pixel from -1 to 7, past both squares on every side, so a region
        // reaching too far would raise the count; right and bottom edges are exclusive.
        for (int y = -1; y < 8; ++y)
            for (int x = -1; x < 8; ++x) area += PtInRegion(out, x, y) ? 1 : 0;
        EXPECT_EQ(area, k.area);
        EXPECT_TRUE(same(box_of(out), k.box));
    }
    EXPECT_EQ(CombineRgn(out, a, a, RGN_DIFF), NULLREGION);
    // Moves a in place, so every later use of a sees the shifted [10,14) x [0,4) square.
    EXPECT_EQ(OffsetRgn(a, 10, 0), SIMPLEREGION);
    EXPECT_TRUE(same(box_of(a), RECT{10, 0, 14, 4}));
    RECT q{11, 1, 12, 2};
    EXPECT_TRUE(RectInRegion(a, &q));
    HRGN copy = CreateRectRgn(10, 0, 14, 4);
    // Compares the shapes, not the handles, which differ here.
    EXPECT_TRUE(EqualRgn(a, copy));
    // Elliptic and polygon regions hold the pixels a filled shape would.
    HRGN e = CreateEllipticRgn(0, 0, 10, 10);
    EXPECT_TRUE(PtInRegion(e, 5, 5));
    // (0,0) is the corner of the bounding box, which lies outside the ellipse.
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    const POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(t, 1, 1));
    // (8,8) lies beyond the hypotenuse x + y = 10.
    EXPECT_FALSE(PtInRegion(t, 8, 8));
    for (HRGN r : {a, b, out, copy, e, t}) EXPECT_TRUE(DeleteObject(r));
    // Every handle was deleted just above, so combining them must fail.
    EXPECT_EQ(CombineRgn(out, a, b, RGN_OR), ERROR);  // deleted
}

TEST(Regions, ClippingLimitsEveryKindOfDrawing)
{
    Canvas c(10, 10);
    // Clipping narrows to [2,8)², then the [4,6)² hole turns the region complex while the clip box
    // stays the outer rectangle.
    EXPECT_EQ(IntersectClipRect(c.dc, 2, 2, 8, 8), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(c.dc, 4, 4, 6, 6), COMPLEXREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    EXPECT_TRUE(same(box, RECT{2, 2, 8, 8}));
    RECT all{0, 0, 10, 10};
    HBRUSH red = CreateSolidBrush(RED);
    FillRect(c.dc, &all, red);
    // 6 x 6 = 36 visible pixels minus the 2 x 2 hole.
    EXPECT_EQ(c.Count(RED), 36 - 4);
    EXPECT_EQ(c.At(5, 5), kWhite);
    // The bits show the untouched white pixel, but reading through the DC fails because the point
    // is outside the clip.
    EXPECT_EQ(GetPixel(c.dc, 5, 5), CLR_INVALID);
    RECT inside{4, 4, 6, 6}, outside{0, 0, 2, 2}, edge{7, 7, 9, 9};
    EXPECT_FALSE(RectVisible(c.dc, &inside));
    EXPECT_FALSE(RectVisible(c.dc, &outside));
    // Only the edge rectangle shares a pixel, (7,7), with the visible area.
    EXPECT_TRUE(RectVisible(c.dc, &edge));
    // Lines, text and blits are clipped too.
    c.Clear(kWhite);
    MoveToEx(c.dc, 0, 3, nullptr);
    LineTo(c.dc, 10, 3);
    // Row 3 is above the hole, so only x = 2..7 of the ten pixels survive the clip.
    EXPECT_EQ(c.Count(BLACK), 6);
    Canvas src(10, 10, BLUE);
    BitBlt(c.dc, 0, 0, 10, 10, src.dc, 0, 0, SRCCOPY);
    // The blit is clipped to the same 32 pixels as the fill.
    EXPECT_EQ(c.Count(BLUE), 32);
    // Removing the clipping region frees the whole surface.
    SelectClipRgn(c.dc, nullptr);
    FillRect(c.dc, &all, red);
    EXPECT_EQ(c.Count(RED), 100);
    DeleteObject(red);
}

TEST(Regions, ClipBoxRememberedAndAddedBackRestoresTheClipping)
{
    // Remember the clip box, narrow the clipping to a rectangle, then OR the box back in.
    Canvas c(10, 10);
    RECT saved;
    GetClipBox(c.dc, &saved);
    // With no clipping selected, the clip box is the whole bitmap.
    EXPECT_TRUE(same(saved, RECT{0, 0, 10, 10}));
    HRGN narrow = CreateRectRgn(3, 3, 5, 5);
    EXPECT_EQ(ExtSelectClipRgn(c.dc, narrow, RGN_AND), SIMPLEREGION);
    RECT now;
    GetClipBox(c.dc, &now);
    EXPECT_TRUE(same(now, RECT{3, 3, 5, 5}));
    HRGN back = CreateRectRgnIndirect(&saved);
    // ORing the remembered box with the narrow clip widens it back to the full surface.
    ExtSelectClipRgn(c.dc, back, RGN_OR);
    GetClipBox(c.dc, &now);
    EXPECT_TRUE(same(now, saved));
    // A null region is only accepted with RGN_COPY, where it removes the clipping.
    EXPECT_EQ(ExtSelectClipRgn(c.dc, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(ExtSelectClipRgn(c.dc, nullptr, RGN_COPY), SIMPLEREGION);
    DeleteObject(narrow);
    DeleteObject(back);
}

TEST(Mapping, ModesScaleAndFlipLogicalUnits)
{
    Canvas c(100, 100);
    struct Case { int mode; POINT logical; POINT device; };
    // Device values assume 96 pixels per inch: 100 hundredths of an inch, 254 tenths of a
    // millimetre, 2540 hundredths of a millimetre and 1440 twips are each one inch, that is 96
    // pixels. Negative logical y maps to positive device y because these modes point y upward.
    const Case cases[] = {
        {MM_TEXT, {10, 20}, {10, 20}},
        {MM_LOENGLISH, {100, -100}, {96, 96}},     // hundredths of an inch, y up
        {MM_LOMETRIC, {254, -508}, {96, 192}},     // tenths of a millimetre
        {MM_HIMETRIC, {2540, 0}, {96, 0}},
        {MM_TWIPS, {1440, -720}, {96, 48}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        SetMapMode(c.dc, k.mode);
        POINT p = k.logical;
        ASSERT_TRUE(LPtoDP(c.dc, &p, 1));
        EXPECT_EQ(p.x, k.device.x);
        EXPECT_EQ(p.y, k.device.y);
        // The round trip is exact only because every chosen value maps to whole pixels.
        ASSERT_TRUE(DPtoLP(c.dc, &p, 1));
        EXPECT_EQ(p.x, k.logical.x);
        EXPECT_EQ(p.y, k.logical.y);
    }
    // Anisotropic: a 10 x 10 window onto a 100 x 50 viewport moved by (5, 5).
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 10, 10, nullptr);
    SetViewportExtEx(c.dc, 100, 50, nullptr);
    SetViewportOrgEx(c.dc, 5, 5, nullptr);
    HBRUSH red = CreateSolidBrush(RED);
    RECT r{0, 0, 1, 1};
    FillRect(c.dc, &r, red);
    // The x scale is 100/10 = 10 and the y scale 50/10 = 5, so logical [0,1)² becomes device
    // [5,15) x [5,10), which is 50 pixels.
    EXPECT_EQ(c.Count(RED), 10 * 5);
    EXPECT_EQ(c.At(5, 5), RED);
    EXPECT_EQ(c.At(14, 9), RED);
    EXPECT_EQ(c.At(15, 5), kWhite);
    // Text sizes are logical too: twice the scale, twice the extent.
    SIZE small, large;
    SetViewportExtEx(c.dc, 10, 10, nullptr);
    GetTextExtentPoint32A(c.dc, "Wide text", 9, &small);
    SetViewportExtEx(c.dc, 20, 20, nullptr);
    GetTextExtentPoint32A(c.dc, "Wide text", 9, &large);
    // The window extent is still 10 x 10, and the extent is reported in logical units, so doubling
    // the viewport leaves the width nearly unchanged; the tolerance of 2 absorbs rounding.
    EXPECT_NEAR(double(large.cx), double(small.cx), 2.0);  // measured back in logical units
    // Isotropic keeps both axes at the same scale: the smaller one wins.
    SetMapMode(c.dc, MM_ISOTROPIC);
    SetWindowExtEx(c.dc, 100, 100, nullptr);
    SetViewportExtEx(c.dc, 50, 80, nullptr);
    SIZE vp;
    GetViewportExtEx(c.dc, &vp);
    EXPECT_EQ(vp.cx, 50);
    // The x scale 50/100 is smaller than the y scale 80/100, so the y viewport extent is cut to 50
    // to match.
    EXPECT_EQ(vp.cy, 50);
    // Fixed modes ignore extents; a zero extent is refused.
    SetMapMode(c.dc, MM_ANISOTROPIC);
    EXPECT_FALSE(SetWindowExtEx(c.dc, 0, 5, nullptr));
    SetMapMode(c.dc, MM_TEXT);
    EXPECT_TRUE(SetWindowExtEx(c.dc, 7, 7, nullptr));
    SIZE we;
    GetWindowExtEx(c.dc, &we);
    // MM_TEXT accepts the call but keeps its fixed extent of 1.
    EXPECT_EQ(we.cx, 1);
    DeleteObject(red);
}

TEST(Mapping, SaveAndRestoreBringBackObjectsClippingAndMapping)
{
    Canvas c(10, 10);
    HPEN red = CreatePen(PS_SOLID, 1, RED);
    // The first save on a fresh DC is level 1, and every change after it belongs to the saved
    // state's successors.
    int level = SaveDC(c.dc);
    EXPECT_EQ(level, 1);
    HGDIOBJ before = GetCurrentObject(c.dc, OBJ_PEN);
    SelectObject(c.dc, red);
    IntersectClipRect(c.dc, 0, 0, 2, 2);
    SetMapMode(c.dc, MM_LOMETRIC);
    SetTextColor(c.dc, BLUE);
    EXPECT_EQ(SaveDC(c.dc), 2);
    SetTextColor(c.dc, GREEN);
    // -1 pops only the most recent save, bringing back BLUE.
    ASSERT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetTextColor(c.dc), BLUE);
    // Restoring to level 1 discards both saves and every change made after the first one.
    ASSERT_TRUE(RestoreDC(c.dc, level));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), before);
    EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
    EXPECT_EQ(GetTextColor(c.dc), BLACK);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 10);
    EXPECT_FALSE(RestoreDC(c.dc, -1));  // nothing saved any more
    // Level 5 was never saved.
    EXPECT_FALSE(RestoreDC(c.dc, 5));
    DeleteObject(red);
}

TEST(DeviceContexts, ScreenAndDefaults)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), zev_screen_width());
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), zev_screen_height());
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    // A memory DC reports the screen it is compatible with.
    HDC mem = CreateCompatibleDC(screen);
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 32);
    EXPECT_EQ(GetObjectType(mem), DWORD(OBJ_MEMDC));
    EXPECT_EQ(GetObjectType(screen), DWORD(OBJ_DC));
    EXPECT_EQ(GetBkColor(mem), kWhite);
    EXPECT_EQ(GetBkMode(mem), OPAQUE);
    EXPECT_EQ(GetROP2(mem), R2_COPYPEN);
    EXPECT_EQ(GetCurrentObject(mem, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(mem, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    // The screen has pixels.
    SetPixel(screen, 3, 4, RED);
    EXPECT_EQ(GetPixel(screen, 3, 4), RED);
    // The third value shows up as LOGPIXELSY; it is put back to 96 so the rest of the tests see
    // the usual resolution.
    zev_screen_configure(0, 0, 144);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 144);
    zev_screen_configure(0, 0, 96);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // ReleaseDC returns 0 for a DC that did not come from GetDC.
    EXPECT_EQ(ReleaseDC(nullptr, mem), 0);  // not from GetDC
    EXPECT_TRUE(DeleteDC(mem));
    // The first DeleteDC freed the handle, so the second one fails.
    EXPECT_FALSE(DeleteDC(mem));
    // Without a window system, a window has no device context.
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x1234)), nullptr);
}

TEST(DeviceContexts, ObjectsDeletedWhileSelectedStayUsable)
{
    Canvas c(5, 5);
    HPEN pen = CreatePen(PS_SOLID, 1, RED);
    HGDIOBJ old = SelectObject(c.dc, pen);
    // Deletion succeeds while the pen is selected, and the pen keeps drawing until it is
    // deselected.
    EXPECT_TRUE(DeleteObject(pen));
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 5, 0);
    EXPECT_EQ(c.At(2, 0), RED);
    // Once deleted, the handle cannot be selected again.
    EXPECT_EQ(SelectObject(c.dc, pen), nullptr);  // the handle is gone
    // Putting back the old pen returns the deleted pen's handle, since it was still the selected
    // one.
    EXPECT_EQ(SelectObject(c.dc, old), pen);
    // Stock objects survive DeleteObject.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), DWORD(OBJ_PEN));
    EXPECT_EQ(GetStockObject(99), nullptr);
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_EQ(SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(0x12345678)), nullptr);
}

TEST(DeviceContexts, NoObjectsLeakFromDrawing)
{
    // The canvas lives in an inner scope, so its DC and bitmap are freed before the second count,
    // and any temporary objects the drawing helpers create must also be released for the counts to
    // match.
    int before = zev_gdi_object_count();
    {
        Canvas c(20, 20);
        RECT r{0, 0, 20, 20};
        DrawEdge(c.dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        DrawFrameControl(c.dc, &r, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
        DrawTextA(c.dc, "x", 1, &r, DT_CENTER);
    }
    EXPECT_EQ(zev_gdi_object_count(), before);
}
