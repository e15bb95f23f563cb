// Text: font metrics and extents, placement by alignment, opaque and clipped output,
// escapement, DrawText layout (wrapping, prefixes, ellipses, tabs) and dialog base units.
#include <cstring>
#include <string>

#include "gdi_fixture.h"

namespace {

// Builds a font from LOGFONTA fields. strncpy copies at most LF_FACESIZE - 1 bytes into the zeroed
// struct, so the last byte stays 0 and the name stays terminated even for a longer face.
// Escapement is in tenths of a degree; the 900 used below is 90 degrees.
HFONT make_font(const char* face, int height, int weight = FW_NORMAL, bool underline = false, int escapement = 0)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfUnderline = underline;
    lf.lfEscapement = escapement;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// Selects a font for one scope. The destructor puts the previous object back before deleting the
// font, so the font is no longer selected into the DC when it is deleted. A copy would delete the
// same font twice.
struct Selected {
    HDC dc;
    HFONT font;
    HGDIOBJ old;
    Selected(HDC d, HFONT f) : dc(d), font(f), old(SelectObject(d, f)) {}
    ~Selected()
    {
        SelectObject(dc, old);
        DeleteObject(font);
    }
};

SIZE extent(HDC dc, const std::string& s)
{
    // The size starts at {-1,-1}, so a failed call shows up as a width of -1 in later checks.
    // EXPECT_TRUE records the failure but still returns.
    SIZE sz{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, s.data(), int(s.size()), &sz));
    return sz;
}

// The box of pixels that are not `ground`.
RECT ink_box(const Canvas& c, COLORREF ground)
{
    // The box starts inverted (left w, top h, right -1, bottom -1), so the first ink pixel sets
    // every side. With no ink it comes back inverted, with right < left. Right and bottom end one
    // past the last ink pixel.
    RECT r{c.w, c.h, -1, -1};
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.At(x, y) != ground) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

}  // namespace

TEST(Text, HeightsFollowTheLogicalFontRules)
{
    Canvas c(4, 4);
    // Each height is checked twice, once as a positive cell height and once as a negative em
    // height.
    for (int h : {8, 11, 13, 14, 16, 20, 32}) {
        SCOPED_TRACE(h);
        {
            // A positive height is the cell height.
            Selected s(c.dc, make_font("Arial", h));
            TEXTMETRICA tm{};
            ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
            EXPECT_EQ(tm.tmHeight, h);
            EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
            EXPECT_GT(tm.tmAveCharWidth, 0);
            EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
            // The extent of even one short character is the full cell height, not the glyph's own
            // height.
            EXPECT_EQ(extent(c.dc, "x").cy, h);
        }
        {
            // A negative height is the character (em) height: the cell adds internal leading.
            Selected s(c.dc, make_font("Arial", -h));
            TEXTMETRICA tm{};
            GetTextMetricsA(c.dc, &tm);
            // Cell height minus internal leading gives the em height. For -16 the cell is 16 plus
            // the internal leading.
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, h);
        }
    }
}

TEST(Text, ExtentsAreStableAdditiveAndGrowWithTheText)
{
    Canvas c(4, 4);
    Selected s(c.dc, make_font("MS Shell Dlg", -11));
    const std::string text = "The quick brown fox jumps over the lazy dog";
    int last = 0;
    // Every prefix from empty to the whole sentence is measured. A width may never shrink as a
    // character is added.
    for (size_t n = 0; n <= text.size(); ++n) {
        SIZE e = extent(c.dc, text.substr(0, n));
        EXPECT_GE(e.cx, last);
        last = e.cx;
    }
    EXPECT_EQ(extent(c.dc, "").cx, 0);
    // The two pieces must sum exactly to the joined string, so nothing is added or lost at the
    // join for this font.
    EXPECT_EQ(extent(c.dc, "Hello, ").cx + extent(c.dc, "world").cx, extent(c.dc, "Hello, world").cx);
    EXPECT_EQ(extent(c.dc, text).cx, extent(c.dc, text).cx);
    // Per-character extents end at the whole extent; the fit count stops before max_extent.
    int fit = -1, ext[5];
    SIZE whole;
    // The maximum extent is the width of "abc". The fit count is the number of characters whose
    // running width stays within it, here 3. ext[i] is the running width through character i, so
    // ext[4] is the whole string.
    ASSERT_TRUE(GetTextExtentExPointA(c.dc, "abcde", 5, extent(c.dc, "abc").cx, &fit, ext, &whole));
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(ext[4], whole.cx);
    int widths[3];
    // The character range is inclusive, so 'a' to 'c' fills three entries.
    ASSERT_TRUE(GetCharWidth32A(c.dc, 'a', 'c', widths));
    EXPECT_EQ(widths[0] + widths[1] + widths[2], extent(c.dc, "abc").cx);
    // Extra character spacing adds to each character.
    SetTextCharacterExtra(c.dc, 2);
    // Two extra pixels for each of three characters add 6.
    EXPECT_EQ(extent(c.dc, "abc").cx, widths[0] + widths[1] + widths[2] + 6);
    SetTextCharacterExtra(c.dc, 0);
}

TEST(Text, FacesMapToTheirFamilies)
{
    Canvas c(4, 4);
    // Each call selects a new 16-pixel-em font and frees it when the lambda returns, so calls do
    // not affect one another.
    auto width_of = [&](const char* face, int weight, const char* text) {
        Selected s(c.dc, make_font(face, -16, weight));
        return extent(c.dc, text).cx;
    };
    // Courier New is fixed pitch; the UI faces share one family.
    EXPECT_EQ(width_of("Courier New", FW_NORMAL, "iiii"), width_of("Courier New", FW_NORMAL, "WWWW"));
    EXPECT_LT(width_of("Arial", FW_NORMAL, "iiii"), width_of("Arial", FW_NORMAL, "WWWW"));
    EXPECT_EQ(width_of("Tahoma", FW_NORMAL, "Dialog"), width_of("Segoe UI", FW_NORMAL, "Dialog"));
    EXPECT_NE(width_of("Times New Roman", FW_NORMAL, "Dialog text"), width_of("Arial", FW_NORMAL, "Dialog text"));
    EXPECT_GT(width_of("Arial", FW_BOLD, "Dialog text"), width_of("Arial", FW_NORMAL, "Dialog text"));
    // An unknown face must fall back to metrics identical to Arial's for this text.
    EXPECT_EQ(width_of("No Such Face", FW_NORMAL, "Dialog"), width_of("Arial", FW_NORMAL, "Dialog"));
    Selected s(c.dc, make_font("Courier New", 12));
    TEXTMETRICA tm{};
    GetTextMetricsA(c.dc, &tm);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // the bit means variable pitch
    char face[LF_FACESIZE];
    // The return value 11 is the length of "Courier New".
    EXPECT_EQ(GetTextFaceA(c.dc, sizeof face, face), 11);
    EXPECT_STREQ(face, "Courier New");
}

TEST(Text, OutputLandsWhereTheAlignmentSays)
{
    Canvas c(200, 60);
    Selected s(c.dc, make_font("Arial", 20));
    SIZE e = extent(c.dc, "Mile");
    SetBkColor(c.dc, RED);
    TEXTMETRICA tm{};
    GetTextMetricsA(c.dc, &tm);
    // Each case gives the reference point and the expected cell. TA_RIGHT ends the cell at x.
    // TA_CENTER starts it e.cx / 2 left of x. TA_BASELINE puts y on the baseline, so the cell
    // spans tmAscent above and tmDescent below. TA_BOTTOM puts y at the cell's bottom. Integer
    // halving matters for odd widths: with e.cx = 41, centring at 100 gives 80 to 121.
    struct Case { UINT align; int x, y; RECT cell; };
    const Case cases[] = {
        {TA_LEFT | TA_TOP, 10, 10, {10, 10, 10 + e.cx, 10 + e.cy}},
        {TA_RIGHT | TA_TOP, 100, 10, {100 - e.cx, 10, 100, 10 + e.cy}},
        {TA_CENTER | TA_TOP, 100, 10, {100 - e.cx / 2, 10, 100 - e.cx / 2 + e.cx, 10 + e.cy}},
        {TA_LEFT | TA_BASELINE, 10, 40, {10, 40 - tm.tmAscent, 10 + e.cx, 40 + tm.tmDescent}},
        {TA_LEFT | TA_BOTTOM, 10, 40, {10, 40 - e.cy, 10 + e.cx, 40}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.align);
        // The red opaque background fills the whole cell, so the ink box is the cell itself. That
        // is why top and bottom are exact, while left and right may differ by one pixel.
        c.Clear(kWhite);
        SetTextAlign(c.dc, k.align);
        ASSERT_TRUE(TextOutA(c.dc, k.x, k.y, "Mile", 4));
        RECT box = ink_box(c, kWhite);
        EXPECT_NEAR(box.left, k.cell.left, 1);
        EXPECT_EQ(box.top, k.cell.top);
        EXPECT_NEAR(box.right, k.cell.right, 1);
        EXPECT_EQ(box.bottom, k.cell.bottom);
        // More than 20 black pixels show that the glyphs themselves were drawn over the red.
        EXPECT_GT(c.Count(BLACK), 20);
    }
    // Transparent output paints only the glyphs; the current position moves with TA_UPDATECP.
    c.Clear(kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    // With TA_UPDATECP the text starts at the current position (5,5) and ignores the (0,0) passed
    // in. Afterwards the position has moved on by the text's width.
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 5, 5, nullptr);
    TextOutA(c.dc, 0, 0, "Mile", 4);
    POINT cur;
    GetCurrentPositionEx(c.dc, &cur);
    EXPECT_EQ(cur.x, 5 + e.cx);
    // The background colour is still RED, but transparent mode paints no background.
    EXPECT_EQ(c.Count(RED), 0);
    RECT box = ink_box(c, kWhite);
    EXPECT_GE(box.left, 5);
    EXPECT_LT(box.right, 5 + e.cx + 1);
    // Returns the DC to left and top alignment without TA_UPDATECP.
    SetTextAlign(c.dc, TA_LEFT | TA_TOP);
}

TEST(Text, ExtTextOutFillsAndClipsToItsRectangle)
{
    Canvas c(100, 40);
    Selected s(c.dc, make_font("Arial", 24));
    SetBkColor(c.dc, BLUE);
    RECT r{10, 5, 60, 30};
    // No text at all: just the opaque fill.
    ASSERT_TRUE(ExtTextOutA(c.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
    EXPECT_EQ(c.Count(BLUE), 50 * 25);
    // Clipped text stays inside the rectangle.
    c.Clear(kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    RECT narrow{10, 5, 30, 30};
    // Six W glyphs at 24 pixels are far wider than the 20-pixel rectangle. ETO_CLIPPED keeps every
    // ink pixel between x = 10 and x = 30.
    ExtTextOutA(c.dc, 10, 5, ETO_CLIPPED, &narrow, "WWWWWW", 6, nullptr);
    RECT box = ink_box(c, kWhite);
    EXPECT_GE(box.left, 10);
    EXPECT_LE(box.right, 30);
    // Explicit advances place the characters.
    c.Clear(kWhite);
    // Each 30-pixel advance replaces the narrow natural width of 'l'. So the three glyphs span at
    // least two advances, 60 pixels.
    const INT dx[3] = {30, 30, 30};
    ExtTextOutA(c.dc, 0, 5, 0, nullptr, "lll", 3, dx);
    box = ink_box(c, kWhite);
    EXPECT_GE(box.right - box.left, 60);
    // A null string with a nonzero count fails, and so does a count of -1 passed to TextOutA.
    EXPECT_FALSE(ExtTextOutA(c.dc, 0, 0, 0, nullptr, nullptr, 3, nullptr));
    EXPECT_FALSE(TextOutA(c.dc, 0, 0, "x", -1));
}

TEST(Text, UnderlineAndEscapement)
{
    Canvas c(120, 120);
    {
        Selected s(c.dc, make_font("Arial", 20, FW_NORMAL, true));
        SetBkMode(c.dc, TRANSPARENT);
        TextOutA(c.dc, 10, 10, "ab", 2);
        SIZE e = extent(c.dc, "ab");
        // An unbroken line of text colour under the whole string.
        int longest = 0;
        // Finds the longest run of black in each row of the text cell. Only a continuous underline
        // gives a run nearly as wide as "ab", and one pixel short is allowed.
        for (int y = 10; y < 10 + e.cy; ++y) {
            int run = 0;
            for (int x = 10; x < 10 + e.cx; ++x) run = c.At(x, y) == BLACK ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_GE(longest, e.cx - 1);
    }
    c.Clear(kWhite);
    {
        // 90 degrees: the text runs upward from the reference point.
        Selected s(c.dc, make_font("Arial", 20, FW_NORMAL, false, 900));
        SetBkMode(c.dc, OPAQUE);
        SetBkColor(c.dc, RED);
        SIZE e = extent(c.dc, "Rotate");
        // With TA_TOP, the top edge of the rotated cell lies on x = 40 and the cell extends
        // rightward. The text starts at y = 100 and runs toward the top of the canvas, so width
        // and height swap relative to the extent.
        TextOutA(c.dc, 40, 100, "Rotate", 6);
        RECT box = ink_box(c, kWhite);
        EXPECT_NEAR(box.right - box.left, e.cy, 1);
        EXPECT_NEAR(box.bottom - box.top, e.cx, 1);
        EXPECT_NEAR(box.bottom, 100, 1);
        EXPECT_NEAR(box.left, 40, 1);
    }
}

TEST(Text, DrawTextMeasuresWrapsAndAligns)
{
    Canvas c(300, 200);
    Selected s(c.dc, make_font("MS Shell Dlg", -11));
    TEXTMETRICA tm{};
    GetTextMetricsA(c.dc, &tm);
    // Every line of DrawText output is expected to take exactly tmHeight.
    const int lh = tm.tmHeight;

    struct Case { const char* text; UINT fmt; int width; int lines; };
    // A width of 1 forces each word onto its own line, but a single long word is never split.
    // "\r\n" and a lone "\r" both break lines, DT_SINGLELINE ignores breaks, and empty text
    // measures zero lines.
    const Case cases[] = {
        {"One line", DT_SINGLELINE, 300, 1},
        {"Two\nlines", 0, 300, 2},
        {"Three\r\nshort\rlines", 0, 300, 3},
        {"Ignored\nbreak", DT_SINGLELINE, 300, 1},
        {"alpha beta gamma delta", DT_WORDBREAK, 1, 4},                // one word per line
        {"alpha beta gamma delta", DT_WORDBREAK, 300, 1},
        {"Supercalifragilistic", DT_WORDBREAK, 10, 1},                  // a long word stays whole
        {"", 0, 300, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // The rectangle starts only 10 pixels tall. DT_CALCRECT keeps left and top and moves the
        // bottom to fit the text, and it also returns that height.
        RECT r{10, 10, 10 + k.width, 20};
        int h = DrawTextA(c.dc, k.text, -1, &r, k.fmt | DT_CALCRECT);
        EXPECT_EQ(h, k.lines * lh);
        EXPECT_EQ(r.bottom - r.top, k.lines * lh);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 10);
    }
    // A single line measures its extent; a wrapped block measures its widest line.
    RECT r{0, 0, 500, 0};
    DrawTextA(c.dc, "Measure me", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.right, extent(c.dc, "Measure me").cx);
    r = {0, 0, 1, 0};
    // At width 1 each word takes its own line, and the right edge grows to the wider of the two
    // words.
    DrawTextA(c.dc, "wide narrow", -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(r.right, std::max(extent(c.dc, "wide").cx, extent(c.dc, "narrow").cx));

    // Horizontal and vertical placement of drawn text.
    SetBkMode(c.dc, TRANSPARENT);
    struct Place { UINT fmt; int expect_left, expect_top; };
    SIZE e = extent(c.dc, "Place");
    // The box is 200 x 100 at (20,20). Centring uses integer halves: with e.cx = 31 and lh = 13,
    // the text lands at left 20 + 84 = 104 and top 20 + 43 = 63. DT_BOTTOM puts the top at 120 -
    // lh.
    const Place places[] = {
        {DT_LEFT | DT_TOP | DT_SINGLELINE, 20, 20},
        {DT_RIGHT | DT_SINGLELINE, 220 - e.cx, 20},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 20 + (200 - e.cx) / 2, 20 + (100 - lh) / 2},
        {DT_BOTTOM | DT_SINGLELINE, 20, 120 - lh},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.fmt);
        c.Clear(kWhite);
        SetBkMode(c.dc, OPAQUE);
        // The opaque green background makes the ink box the line's whole cell, so its top and
        // height match exactly.
        SetBkColor(c.dc, GREEN);
        RECT box{20, 20, 220, 120};
        int ret = DrawTextA(c.dc, "Place", 5, &box, p.fmt);
        RECT ink = ink_box(c, kWhite);
        EXPECT_EQ(ink.left, p.expect_left);
        EXPECT_EQ(ink.top, p.expect_top);
        EXPECT_EQ(ink.bottom - ink.top, lh);
        // When text is placed vertically, the return value is the distance from the rectangle's
        // top to the text's bottom. DT_BOTTOM gives 120 - lh + lh - 20 = 100. Otherwise the return
        // value is the text height.
        if (p.fmt & (DT_VCENTER | DT_BOTTOM)) EXPECT_EQ(ret, p.expect_top + lh - 20);
        else EXPECT_EQ(ret, lh);
    }
    // Without DT_NOCLIP the text stays inside the rectangle.
    c.Clear(kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    RECT tiny{50, 50, 60, 55};
    // The 10 x 5 rectangle is far smaller than the text, and clipping keeps all ink inside it.
    DrawTextA(c.dc, "Clipped text", -1, &tiny, DT_SINGLELINE);
    RECT ink = ink_box(c, kWhite);
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.right, 60);
    EXPECT_LE(ink.bottom, 55);
}

TEST(Text, DrawTextPrefixesTabsAndEllipses)
{
    Canvas c(300, 40);
    Selected s(c.dc, make_font("Arial", -12));
    // Left is 0, so the right edge after measuring is the width of the single line.
    auto calc_width = [&](const char* t, UINT fmt, int width = 1000) {
        RECT r{0, 0, width, 0};
        DrawTextA(c.dc, t, -1, &r, fmt | DT_CALCRECT | DT_SINGLELINE);
        return int(r.right);
    };
    // A single '&' is dropped from the measured text, "&&" measures as one literal '&', and
    // DT_NOPREFIX measures the ampersand as written.
    EXPECT_EQ(calc_width("&File", 0), extent(c.dc, "File").cx);
    EXPECT_EQ(calc_width("&File", DT_NOPREFIX), extent(c.dc, "&File").cx);
    EXPECT_EQ(calc_width("A && B", 0), extent(c.dc, "A & B").cx);
    EXPECT_GT(calc_width("a\tb", DT_EXPANDTABS), calc_width("a b", 0));
    // Ellipses keep the text within the width, and a path keeps its last part.
    int limit = extent(c.dc, "Some long").cx;
    EXPECT_LE(calc_width("Some long text that does not fit", DT_END_ELLIPSIS, limit), limit);
    EXPECT_GT(calc_width("Some long text that does not fit", DT_END_ELLIPSIS, limit), 0);
    EXPECT_LE(calc_width("C:\\Folder\\Sub\\file.txt", DT_PATH_ELLIPSIS, extent(c.dc, "C:\\...\\file.txt").cx),
              extent(c.dc, "C:\\...\\file.txt").cx);
    // The prefixed character is underlined; with DT_HIDEPREFIX it is not.
    SetBkMode(c.dc, TRANSPARENT);
    auto underline_pixels = [&](UINT fmt) {
        c.Clear(kWhite);
        RECT r{0, 0, 300, 40};
        DrawTextA(c.dc, "&File", -1, &r, fmt | DT_SINGLELINE);
        TEXTMETRICA tm{};
        GetTextMetricsA(c.dc, &tm);
        int n = 0;
        // Counts black pixels below the baseline, within the width of "F". 'F' has no descender,
        // so ink in those rows comes from the prefix underline.
        for (int y = tm.tmAscent + 1; y < tm.tmHeight; ++y)
            for (int x = 0; x < extent(c.dc, "F").cx; ++x) n += c.At(x, y) == BLACK;
        return n;
    };
    EXPECT_GT(underline_pixels(0), underline_pixels(DT_HIDEPREFIX));
    // Bad input gives 0.
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(DrawTextA(c.dc, nullptr, 5, &r, 0), 0);
    EXPECT_EQ(DrawTextA(c.dc, "x", 1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextA(nullptr, "x", 1, &r, 0), 0);
}

TEST(Text, DialogBaseUnitsComeFromTheFonts)
{
    // The low word is the average character width and the high word is the height.
    LONG units = GetDialogBaseUnits();
    EXPECT_EQ(LOWORD(units), 9);   // the system font, Liberation Sans Bold for "System"
    EXPECT_EQ(HIWORD(units), 16);
    SIZE su{};
    HFONT shell = make_font("MS Shell Dlg", -11);
    ASSERT_TRUE(zev_font_base_units(shell, &su));
    EXPECT_EQ(su.cx, 6);
    EXPECT_EQ(su.cy, 12);
    HFONT dialog = make_font("MS Shell Dlg", 14);
    ASSERT_TRUE(zev_font_base_units(dialog, &su));
    EXPECT_EQ(su.cx, 7);
    EXPECT_EQ(su.cy, 14);
    DeleteObject(shell);
    DeleteObject(dialog);
    // The font was deleted just above, so the same handle must now be rejected.
    EXPECT_FALSE(zev_font_base_units(dialog, &su));
}

TEST(Text, LongTextsAndHugeFontsStayBounded)
{
    Canvas c(200, 100);
    // A long line with an ellipsis and a long wrapped paragraph: linear work, not quadratic.
    std::string word = "wordy ";
    // About 200,000 characters, some 33,000 repeats of the word.
    std::string text;
    while (text.size() < 200000) text += word;
    RECT r{0, 0, 200, 100};
    // The measured single line with an end ellipsis must fit within the 200-pixel width.
    EXPECT_GT(DrawTextA(c.dc, text.data(), int(text.size()), &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT), 0);
    EXPECT_LE(r.right, 200);
    r = {0, 0, 200, 100};
    EXPECT_GT(DrawTextA(c.dc, text.data(), int(text.size()), &r, DT_WORDBREAK | DT_PATH_ELLIPSIS), 0);
    // An enormous font is limited, and its glyphs are not all kept.
    Selected s(c.dc, make_font("Arial", -1000000));
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
    EXPECT_LE(tm.tmHeight, 2600);
    // Drawing with the capped font must still succeed.
    EXPECT_TRUE(TextOutA(c.dc, 0, 0, "WM", 2));
}
