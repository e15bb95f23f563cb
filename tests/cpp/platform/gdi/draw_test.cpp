// Drawing primitives read back as pixels: lines, styled and wide pens, rectangles, ellipses,
// rounded rectangles, arcs, pies, chords, polygons with fill modes, mix modes and paths.
#include <cmath>

#include "gdi_fixture.h"

namespace {

struct Tools {
    HDC dc;
    HGDIOBJ old_pen, old_brush;
    HPEN pen;
    HBRUSH brush;
    Tools(HDC d, HPEN p, HBRUSH b) : dc(d), pen(p), brush(b)
    {
        old_pen = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
        old_brush = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    }
    ~Tools()
    {
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        if (pen) DeleteObject(pen);
        if (brush) DeleteObject(brush);
    }
};

bool symmetric(const Canvas& c, COLORREF col, int x0, int y0, int x1, int y1)
{
    // Mirror symmetry about the centre of the box [x0, x1) x [y0, y1).
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            bool p = c.At(x, y) == col;
            if (p != (c.At(x1 - 1 - (x - x0), y) == col) || p != (c.At(x, y1 - 1 - (y - y0)) == col)) return false;
        }
    return true;
}

}  // namespace

TEST(Draw, LinesLightOnePixelPerStepAndLeaveTheEndPoint)
{
    struct Case { int x0, y0, x1, y1; int count; POINT first, last; };
    const Case cases[] = {
        {2, 5, 12, 5, 10, {2, 5}, {11, 5}},    // horizontal
        {12, 5, 2, 5, 10, {12, 5}, {3, 5}},    // backwards
        {4, 1, 4, 9, 8, {4, 1}, {4, 8}},       // vertical
        {1, 1, 9, 9, 8, {1, 1}, {8, 8}},       // diagonal
        {0, 0, 13, 4, 13, {0, 0}, {12, 4}},    // shallow
        {3, 0, 5, 11, 11, {3, 0}, {5, 10}},    // steep
        {6, 6, 6, 6, 0, {-1, -1}, {-1, -1}},   // nothing at all
    };
    Canvas c(16, 12);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x0 << "," << k.y0 << " -> " << k.x1 << "," << k.y1);
        c.Clear(kWhite);
        MoveToEx(c.dc, k.x0, k.y0, nullptr);
        ASSERT_TRUE(LineTo(c.dc, k.x1, k.y1));
        EXPECT_EQ(c.Count(BLACK), k.count);
        if (k.count) {
            EXPECT_EQ(c.At(k.first.x, k.first.y), BLACK);
            EXPECT_EQ(c.At(k.last.x, k.last.y), BLACK);
            EXPECT_EQ(c.At(k.x1, k.y1), kWhite);
        }
        POINT cur;
        GetCurrentPositionEx(c.dc, &cur);
        EXPECT_EQ(cur.x, k.x1);
        EXPECT_EQ(cur.y, k.y1);
    }
}

TEST(Draw, LinesFarOutsideTheBitmapAreClippedQuickly)
{
    Canvas c(20, 20);
    MoveToEx(c.dc, -1000000000, 10, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 1000000000, 10));
    EXPECT_EQ(c.Count(BLACK), 20);
    MoveToEx(c.dc, INT32_MIN, INT32_MIN, nullptr);
    EXPECT_TRUE(LineTo(c.dc, INT32_MAX, INT32_MAX));
    EXPECT_GT(c.Count(BLACK), 20);
}

TEST(Draw, PenStylesAndWidths)
{
    Canvas c(60, 9);
    {
        Tools t(c.dc, CreatePen(PS_DASH, 1, BLACK), nullptr);
        SetBkMode(c.dc, TRANSPARENT);
        MoveToEx(c.dc, 0, 1, nullptr);
        LineTo(c.dc, 48, 1);
        // 18 on, 6 off, repeated.
        EXPECT_EQ(c.Picture(BLACK, 0, 1, 48, 2), "##################......##################......\n");
        SetBkMode(c.dc, OPAQUE);
        SetBkColor(c.dc, RED);
        MoveToEx(c.dc, 0, 3, nullptr);
        LineTo(c.dc, 24, 3);
        EXPECT_EQ(c.Picture(RED, 0, 3, 24, 4), "..................######\n");
    }
    {
        Tools t(c.dc, CreatePen(PS_DOT, 1, BLUE), nullptr);
        SetBkMode(c.dc, TRANSPARENT);
        MoveToEx(c.dc, 0, 5, nullptr);
        LineTo(c.dc, 12, 5);
        EXPECT_EQ(c.Picture(BLUE, 0, 5, 12, 6), "###...###...\n");
    }
    c.Clear(kWhite);
    {
        // A 3-pixel pen is centred on the line, and its round ends reach past both points.
        Tools t(c.dc, CreatePen(PS_SOLID, 3, BLACK), nullptr);
        MoveToEx(c.dc, 10, 4, nullptr);
        LineTo(c.dc, 30, 4);
        EXPECT_EQ(c.Picture(BLACK, 8, 2, 33, 7),
                  ".........................\n"
                  ".#######################.\n"
                  ".#######################.\n"
                  ".#######################.\n"
                  ".........................\n");
    }
    // A styled pen wider than one pixel is solid.
    HPEN wide_dash = CreatePen(PS_DASH, 4, BLACK);
    LOGPEN lp{};
    GetObjectA(wide_dash, sizeof lp, &lp);
    EXPECT_EQ(lp.lopnStyle, UINT(PS_SOLID));
    DeleteObject(wide_dash);
}

TEST(Draw, RectanglesFrameWithThePenAndFillWithTheBrush)
{
    Canvas c(10, 8);
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 1, BLACK), CreateSolidBrush(RED));
        Rectangle(c.dc, 1, 1, 7, 6);
    }
    EXPECT_EQ(c.Picture(BLACK),
              "..........\n"
              ".######...\n"
              ".#....#...\n"
              ".#....#...\n"
              ".#....#...\n"
              ".######...\n"
              "..........\n"
              "..........\n");
    EXPECT_EQ(c.Count(RED), 12);
    // Without a pen the filled area is one pixel smaller to the right and below.
    c.Clear(kWhite);
    {
        Tools t(c.dc, nullptr, CreateSolidBrush(RED));
        Rectangle(c.dc, 1, 1, 7, 6);
    }
    EXPECT_EQ(c.Count(RED), 5 * 4);
    EXPECT_EQ(c.At(1, 1), RED);
    EXPECT_EQ(c.At(6, 1), kWhite);
    // A 2-pixel pen reaches one pixel outside the box.
    c.Clear(kWhite);
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 2, BLACK), nullptr);
        Rectangle(c.dc, 2, 2, 8, 7);
    }
    EXPECT_EQ(c.At(1, 1), BLACK);
    EXPECT_EQ(c.At(2, 2), BLACK);
    EXPECT_EQ(c.At(3, 3), kWhite);
    EXPECT_EQ(c.At(0, 0), kWhite);
    // FillRect leaves right and bottom edges out and ignores the mix mode.
    c.Clear(kWhite);
    SetROP2(c.dc, R2_NOT);
    RECT r{2, 2, 5, 4};
    HBRUSH b = CreateSolidBrush(BLUE);
    FillRect(c.dc, &r, b);
    DeleteObject(b);
    SetROP2(c.dc, R2_COPYPEN);
    EXPECT_EQ(c.Count(BLUE), 6);
    // A system colour brush: (HBRUSH)(COLOR_x + 1).
    FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(c.At(2, 2), COLORREF(GetSysColor(COLOR_BTNFACE)));
}

TEST(Draw, EllipsesAreSymmetricAtEverySize)
{
    for (int w = 1; w <= 21; w += 2)
        for (int h : {1, 2, 5, 8, 13}) {
            Canvas c(w + 4, h + 4);
            {
                Tools t(c.dc, CreatePen(PS_SOLID, 1, BLACK), CreateSolidBrush(RED));
                Ellipse(c.dc, 2, 2, 2 + w, 2 + h);
            }
            SCOPED_TRACE(testing::Message() << w << "x" << h << "\n" << c.Picture(BLACK));
            EXPECT_TRUE(symmetric(c, BLACK, 2, 2, 2 + w, 2 + h));
            EXPECT_TRUE(symmetric(c, RED, 2, 2, 2 + w, 2 + h));
            // Touches every side of its box (flat ones only top and bottom), never beyond.
            EXPECT_EQ(c.At(2 + w / 2, 2), BLACK);
            if (h >= 5) {
                EXPECT_EQ(c.At(2, 2 + h / 2), BLACK);
                EXPECT_EQ(c.At(1 + w, 2 + h / 2), BLACK);
            }
            EXPECT_EQ(c.Count(BLACK) + c.Count(RED) + c.Count(kWhite), (w + 4) * (h + 4));
            for (int x = 0; x < w + 4; ++x) {
                EXPECT_EQ(c.At(x, 1), kWhite);
                EXPECT_EQ(c.At(x, 2 + h), kWhite);
            }
        }
    Canvas c(12, 10);
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 1, BLACK), CreateSolidBrush(RED));
        Ellipse(c.dc, 0, 0, 12, 10);
    }
    EXPECT_EQ(c.Picture(BLACK),
              "...######...\n"
              "..#......#..\n"
              ".#........#.\n"
              "#..........#\n"
              "#..........#\n"
              "#..........#\n"
              "#..........#\n"
              ".#........#.\n"
              "..#......#..\n"
              "...######...\n");
}

TEST(Draw, RoundRectanglesCutTheirCorners)
{
    Canvas c(14, 10);
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 1, BLACK), CreateSolidBrush(RED));
        RoundRect(c.dc, 0, 0, 14, 10, 6, 6);
    }
    EXPECT_EQ(c.At(0, 0), kWhite);
    EXPECT_EQ(c.At(13, 9), kWhite);
    EXPECT_EQ(c.At(7, 0), BLACK);
    EXPECT_EQ(c.At(0, 5), BLACK);
    EXPECT_EQ(c.At(7, 5), RED);
    EXPECT_TRUE(symmetric(c, BLACK, 0, 0, 14, 10));
    // Corners as large as the box make an ellipse; zero corners a rectangle.
    Canvas e(12, 10), r(12, 10);
    {
        Tools t(e.dc, CreatePen(PS_SOLID, 1, BLACK), nullptr);
        Ellipse(e.dc, 0, 0, 12, 10);
    }
    {
        Tools t(r.dc, CreatePen(PS_SOLID, 1, BLACK), nullptr);
        RoundRect(r.dc, 0, 0, 12, 10, 12, 10);
    }
    EXPECT_EQ(e.Picture(BLACK), r.Picture(BLACK));
}

TEST(Draw, ArcsPiesAndChordsFollowTheirRadials)
{
    // The upper-right quarter, counter-clockwise from 3 o'clock to 12 o'clock.
    Canvas c(21, 21);
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 1, BLACK), CreateSolidBrush(RED));
        Arc(c.dc, 0, 0, 21, 21, 20, 10, 10, 0);
    }
    EXPECT_EQ(c.At(20, 10), BLACK);
    EXPECT_EQ(c.At(10, 0), BLACK);
    EXPECT_EQ(c.At(0, 10), kWhite);
    EXPECT_EQ(c.At(10, 20), kWhite);
    EXPECT_EQ(c.Count(RED), 0);
    // Clockwise, the same radials give the other three quarters.
    c.Clear(kWhite);
    SetArcDirection(c.dc, AD_CLOCKWISE);
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 1, BLACK), nullptr);
        Arc(c.dc, 0, 0, 21, 21, 20, 10, 10, 0);
    }
    SetArcDirection(c.dc, AD_COUNTERCLOCKWISE);
    EXPECT_EQ(c.At(0, 10), BLACK);
    EXPECT_EQ(c.At(10, 20), BLACK);
    EXPECT_EQ(c.At(17, 3), kWhite);

    c.Clear(kWhite);
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 1, BLACK), CreateSolidBrush(RED));
        Pie(c.dc, 0, 0, 21, 21, 20, 10, 10, 0);
    }
    EXPECT_EQ(c.At(14, 6), RED);      // inside the quarter
    EXPECT_EQ(c.At(6, 14), kWhite);    // the opposite quarter
    EXPECT_EQ(c.At(15, 10), BLACK);   // the radial to 3 o'clock
    EXPECT_EQ(c.At(10, 5), BLACK);    // the radial to 12 o'clock

    c.Clear(kWhite);
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 1, BLACK), CreateSolidBrush(RED));
        Chord(c.dc, 0, 0, 21, 21, 20, 10, 10, 0);
    }
    EXPECT_EQ(c.At(16, 4), RED);      // between the arc and the chord
    EXPECT_EQ(c.At(12, 8), kWhite);    // on the centre's side of the chord
    EXPECT_EQ(c.At(15, 5), BLACK);    // on the chord

    // Radials that coincide draw the whole ellipse.
    c.Clear(kWhite);
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 1, BLACK), nullptr);
        Arc(c.dc, 0, 0, 20, 20, 20, 20, 19, 19);
    }
    Canvas full(21, 21);
    {
        Tools t(full.dc, CreatePen(PS_SOLID, 1, BLACK), nullptr);
        Ellipse(full.dc, 0, 0, 20, 20);
    }
    EXPECT_EQ(c.Picture(BLACK), full.Picture(BLACK));
}

TEST(Draw, PolygonFillModesDecideOverlaps)
{
    // A five-pointed star: its centre is covered twice.
    const POINT star[5] = {{20, 1}, {32, 38}, {1, 14}, {39, 14}, {8, 38}};
    Canvas c(40, 40);
    Tools t(c.dc, nullptr, CreateSolidBrush(RED));
    struct Case { int mode; COLORREF centre; };
    for (Case k : {Case{ALTERNATE, kWhite}, Case{WINDING, RED}}) {
        c.Clear(kWhite);
        SetPolyFillMode(c.dc, k.mode);
        ASSERT_TRUE(Polygon(c.dc, star, 5));
        EXPECT_EQ(c.At(20, 22), k.centre) << k.mode;
        EXPECT_EQ(c.At(20, 5), RED);
        EXPECT_EQ(c.At(2, 30), kWhite);
    }
    // A square with a hole, as two polygons.
    c.Clear(kWhite);
    SetPolyFillMode(c.dc, ALTERNATE);
    const POINT rings[8] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {7, 3}, {7, 7}, {3, 7}};
    const INT counts[2] = {4, 4};
    ASSERT_TRUE(PolyPolygon(c.dc, rings, counts, 2));
    EXPECT_EQ(c.Count(RED), 100 - 16);
    EXPECT_EQ(c.At(5, 5), kWhite);
    EXPECT_FALSE(Polygon(c.dc, star, 1));
    EXPECT_FALSE(PolyPolygon(c.dc, rings, counts, 0));
}

TEST(Draw, MixModesCombinePenAndDestination)
{
    struct Case { int rop; COLORREF dest, pen, result; };
    const Case cases[] = {
        {R2_COPYPEN, RGB(10, 20, 30), RGB(1, 2, 3), RGB(1, 2, 3)},
        {R2_XORPEN, RGB(0xF0, 0x0F, 0xFF), RGB(0xFF, 0xFF, 0x0F), RGB(0x0F, 0xF0, 0xF0)},
        {R2_NOT, RGB(0, 255, 16), RGB(1, 2, 3), RGB(255, 0, 239)},
        {R2_MASKPEN, RGB(0xF0, 0xF0, 0xF0), RGB(0x3C, 0x3C, 0x3C), RGB(0x30, 0x30, 0x30)},
        {R2_MERGEPEN, RGB(0xF0, 0, 0), RGB(0x0F, 1, 0), RGB(0xFF, 1, 0)},
        {R2_NOP, RGB(7, 7, 7), RGB(1, 2, 3), RGB(7, 7, 7)},
        {R2_BLACK, RGB(7, 7, 7), RGB(1, 2, 3), BLACK},
        {R2_WHITE, RGB(7, 7, 7), RGB(1, 2, 3), kWhite},
        {R2_NOTCOPYPEN, RGB(7, 7, 7), RGB(0, 255, 1), RGB(255, 0, 254)},
    };
    Canvas c(8, 3);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rop);
        c.Clear(k.dest);
        Tools t(c.dc, CreatePen(PS_SOLID, 1, k.pen), nullptr);
        SetROP2(c.dc, k.rop);
        MoveToEx(c.dc, 0, 1, nullptr);
        LineTo(c.dc, 8, 1);
        SetROP2(c.dc, R2_COPYPEN);
        EXPECT_EQ(c.At(3, 1), k.result);
        EXPECT_EQ(c.At(3, 0), k.dest);
        EXPECT_EQ(c.bits[8 + 3] >> 24, 0u);  // drawing leaves the fourth byte 0
    }
    // Drawing with XOR twice restores the picture, wide pens and fills included.
    c.Clear(RGB(12, 34, 56));
    Tools t(c.dc, CreatePen(PS_SOLID, 3, RED), CreateSolidBrush(GREEN));
    SetROP2(c.dc, R2_XORPEN);
    for (int i = 0; i < 2; ++i) {
        Ellipse(c.dc, 0, 0, 8, 3);
        MoveToEx(c.dc, 0, 0, nullptr);
        LineTo(c.dc, 7, 2);
    }
    EXPECT_EQ(c.Count(RGB(12, 34, 56)), 24);
}

TEST(Draw, PathsRecordFiguresUntilTheyAreFilled)
{
    Canvas c(20, 20);
    Tools t(c.dc, CreatePen(PS_SOLID, 1, BLACK), CreateSolidBrush(RED));
    ASSERT_TRUE(BeginPath(c.dc));
    Ellipse(c.dc, 2, 2, 18, 18);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 19, 19);
    EXPECT_EQ(c.Count(kWhite), 400);  // nothing drawn while recording
    ASSERT_TRUE(EndPath(c.dc));
    ASSERT_TRUE(FillPath(c.dc));
    EXPECT_EQ(c.At(10, 10), RED);
    EXPECT_EQ(c.At(1, 10), kWhite);
    EXPECT_EQ(c.Count(BLACK), 0);
    EXPECT_FALSE(FillPath(c.dc));  // the path is used up
    // An arc from a point round to the same point is the whole ellipse.
    c.Clear(kWhite);
    BeginPath(c.dc);
    Arc(c.dc, 2, 2, 18, 18, 17, 10, 17, 10);
    EndPath(c.dc);
    StrokeAndFillPath(c.dc);
    EXPECT_EQ(c.At(10, 10), RED);
    EXPECT_EQ(c.At(10, 2), BLACK);
    EXPECT_FALSE(EndPath(c.dc));
}

TEST(Draw, HatchedBrushesPaintLinesOnTheBackground)
{
    Canvas c(16, 16);
    Tools t(c.dc, nullptr, CreateHatchBrush(HS_CROSS, BLUE));
    SetBkColor(c.dc, GREEN);
    RECT r{0, 0, 16, 16};
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetCurrentObject(c.dc, OBJ_BRUSH)));
    EXPECT_EQ(c.Count(BLUE), 2 * (16 * 2) - 4);
    EXPECT_EQ(c.Count(GREEN), 256 - c.Count(BLUE));
    // Transparent background leaves the gaps alone.
    c.Clear(kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    Rectangle(c.dc, 0, 0, 17, 17);
    EXPECT_EQ(c.Count(GREEN), 0);
    EXPECT_GT(c.Count(BLUE), 0);
    EXPECT_EQ(CreateHatchBrush(9, BLUE), nullptr);
}

TEST(Draw, FloodFillStopsAtTheBorderOrTheSurfaceColour)
{
    Canvas c(12, 10);
    {
        Tools t(c.dc, CreatePen(PS_SOLID, 1, BLACK), nullptr);
        Rectangle(c.dc, 1, 1, 9, 8);
    }
    Tools t(c.dc, nullptr, CreateSolidBrush(RED));
    ASSERT_TRUE(FloodFill(c.dc, 4, 4, BLACK));
    EXPECT_EQ(c.Count(RED), 6 * 5);
    EXPECT_EQ(c.At(10, 9), kWhite);
    // Surface mode replaces the connected pixels of one colour: the outside here.
    ASSERT_TRUE(ExtFloodFill(c.dc, 0, 0, kWhite, FLOODFILLSURFACE));
    EXPECT_EQ(c.Count(kWhite), 0);
    EXPECT_EQ(c.Count(RED), 120 - 26);
    // Starting on the border, outside the clip, or on another colour in surface mode fails.
    EXPECT_FALSE(FloodFill(c.dc, 1, 1, BLACK));
    EXPECT_FALSE(FloodFill(c.dc, 50, 50, BLACK));
    EXPECT_FALSE(ExtFloodFill(c.dc, 4, 4, BLUE, FLOODFILLSURFACE));
}
