// The pickers' list pictures: colour swatches, texture thumbnails and the transparency mark.
#include "zev/imaging/zev_list_thumbnails.h"

#include <algorithm>

#include "platform/ui/afxcmn.h"
#include "zev/imaging/zev_ext_image.h"

namespace {

constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF grey = RGB(128, 128, 128);
constexpr COLORREF white = RGB(255, 255, 255);
// Red 254, green and blue 255: white one step off in red, the same nudge the thumbnails give pure
// white.
constexpr COLORREF near_white = 0xFFFFFE;
constexpr COLORREF green = RGB(0, 255, 0);
constexpr COLORREF dark_green = RGB(0, 128, 0);
constexpr int thumbnail_side = 15;

// A colour one step off in red, so that it never equals the list's mask colour.
COLORREF off_by_one_red(COLORREF c)
{
    int r = GetRValue(c);
    // Red 0 becomes 1, and any other red drops by one: 200 gives 199.
    return RGB(r == 0 ? 1 : r - 1, GetGValue(c), GetBValue(c));
}

// Masked to 24 bits so it compares with the masked swatch and list colours; it is also the mask
// colour given to ImageList_AddMasked.
COLORREF window_colour() { return GetSysColor(COLOR_WINDOW) & 0xFFFFFF; }

void frame(HDC dc, int width, int height)
{
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, width - 1, 0);
    LineTo(dc, width - 1, height - 1);
    LineTo(dc, 0, height - 1);
    LineTo(dc, 0, 0);
}

void line(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// Puts the picture's square, resampled to 15 x 15, at x0 of the thumbnail; pure white pixels
// are written one step off white so the list's mask does not take them.
void put_thumbnail(cl_ext_image& thumb, cl_ext_image& picture, long x0)
{
    // The picture is cut to a square in place, so the caller's image changes: 40 x 30 becomes 30 x
    // 30 before it is resampled.
    const long side = long(std::min(picture.GetWidth(), picture.GetHeight()));
    picture.Crop(0, 0, side, side);
    picture.Resample(thumbnail_side, thumbnail_side, 1);
    for (long y = 0; y < thumbnail_side; ++y)
        for (long x = 0; x < thumbnail_side; ++x) {
            RGBQUAD c = picture.GetPixelColor(x, y);
            if (c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255) c.rgbRed = 254;
            c.rgbReserved = 0;
            thumb.SetPixelColor(x0 + x, y, c);
        }
}

}  // namespace

void draw_transparency_triangle(HDC dc, COLORREF colour, int width, int height)
{
    int channels[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    int light[3];
    // Each channel moves two thirds of the way to 255: 0 gives 170, and 90 gives 255 - 165 / 3 =
    // 200.
    for (int i = 0; i < 3; ++i) light[i] = 255 - (255 - channels[i]) / 3;
    // A near-white colour would give a shade that cannot be seen, so it is taken 15 lower: white
    // gives 240.
    if (light[0] > 250 && light[1] > 250 && light[2] > 250)
        for (int i = 0; i < 3; ++i) light[i] = 240 - (255 - channels[i]) / 3;
    const COLORREF shade = RGB(light[0], light[1], light[2]);
    // Only pixels past the diagonal x + y = height + 2 are filled, within width - 1 by height - 1:
    // for a 15-high swatch, x + y must exceed 17.
    for (int x = 0; x <= width - 2; ++x)
        for (int y = 0; y <= height - 2; ++y)
            if (x + y > height + 2) SetPixel(dc, x, y, shade);
    HPEN pen = CreatePen(PS_SOLID, 1, grey);
    // The old pen is put back before the new one is deleted.
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 1, height - 1, nullptr);
    LineTo(dc, width - 1, height - 1);
    LineTo(dc, width - 1, 1);
    LineTo(dc, 1, height - 1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

bool draw_color_swatch_bitmap(CWnd* window, HIMAGELIST image_list, int index, int, int, COLORREF colour,
                              double transparency, double mark, int width, int height, double shape, bool quartered,
                              bool round, bool framed, bool green_mark)
{
    // An index already inside the list replaces that entry; any higher index appends a new one.
    const bool replace = index < ImageList_GetImageCount(image_list);
    colour &= 0xFFFFFF;
    // A swatch in the exact mask colour would vanish under the list's mask, so it is nudged one
    // step in red.
    if (colour == window_colour()) colour = off_by_one_red(colour);
    const bool light = GetRValue(colour) >= 251 && GetGValue(colour) >= 251 && GetBValue(colour) >= 251;
    // On colours whose three channels are all 251 or more the mark is drawn grey; otherwise it is
    // white.
    const COLORREF mark_colour = light ? grey : white;

    HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
    HDC client = GetDC(hwnd);
    // Without a window DC the screen DC is used, and hwnd is cleared so that ReleaseDC gets the
    // handle the DC came from.
    if (!client) client = GetDC(nullptr), hwnd = nullptr;
    HDC dc = CreateCompatibleDC(client);
    HBITMAP bitmap = CreateCompatibleBitmap(client, width, height);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);

    HBRUSH brushes[] = {CreateSolidBrush(window_colour()), CreateSolidBrush(colour), CreateSolidBrush(white),
                        CreateSolidBrush(near_white),      CreateSolidBrush(mark_colour), CreateSolidBrush(green),
                        CreateSolidBrush(dark_green)};
    HBRUSH swatch_brush = brushes[1], white_brush = brushes[2], mark_brush = brushes[4], green_brush = brushes[5];
    HPEN pens[] = {CreatePen(PS_SOLID, 1, black), CreatePen(PS_SOLID, 2, black), CreatePen(PS_SOLID, 3, mark_colour),
                   CreatePen(PS_SOLID, 1, grey),  CreatePen(PS_SOLID, 2, grey),  CreatePen(PS_SOLID, 1, green),
                   CreatePen(PS_SOLID, 2, dark_green)};
    HPEN black1 = pens[0], black2 = pens[1], mark3 = pens[2], grey1 = pens[3], grey2 = pens[4], dark_green2 = pens[6];
    // The original brush and pen are kept so they can be selected back before the created ones are
    // deleted.
    HGDIOBJ old_brush = SelectObject(dc, white_brush);
    HGDIOBJ old_pen = SelectObject(dc, black1);
    const RECT all{0, 0, width, height};

    // Quartered: filled, framed in one-pixel black, then split at half the width and half the
    // height with a two-pixel pen.
    if (quartered) {
        FillRect(dc, &all, swatch_brush);
        frame(dc, width, height);
        SelectObject(dc, black2);
        line(dc, 0, height / 2, width - 1, height / 2);
        line(dc, width / 2, 0, width / 2, height - 1);
    } else {
        if (shape > 0) {
            SelectObject(dc, grey2);
            SelectObject(dc, swatch_brush);
            BeginPath(dc);
            // An arc whose start and end points coincide traces the whole ellipse; closed as a
            // path, it is filled to make the ball shape.
            Arc(dc, 3, 0, width - 3, height - 5, width - 4, height - 5, width - 4, height - 5);
            EndPath(dc);
            FillPath(dc);
        } else if (round) {
            SelectObject(dc, grey2);
            SelectObject(dc, swatch_brush);
            // The outline is stroked first with the grey pen, then the same ellipse is filled as a
            // path.
            Arc(dc, 0, 0, width - 1, height - 1, width, height, width - 1, height - 1);
            BeginPath(dc);
            Arc(dc, 0, 0, width - 1, height - 1, width, height, width - 1, height - 1);
            EndPath(dc);
            FillPath(dc);
        } else {
            FillRect(dc, &all, swatch_brush);
            if (framed) frame(dc, width, height);
        }
        if (mark > 0.1) {
            SelectObject(dc, mark3);
            SelectObject(dc, mark_brush);
            RoundRect(dc, 4, 3, 7, 6, 3, 3);
        }
        if (transparency > 0.1) draw_transparency_triangle(dc, colour, width, height);
        // After the fill, the ball's outline is drawn again in thin grey, and a small rectangle
        // crossed by black lines is painted at its foot.
        if (shape > 0) {
            SelectObject(dc, grey1);
            Arc(dc, 3, 0, width - 3, height - 5, width - 4, height - 5, width - 4, height - 5);
            RECT cap{5, 9, 10, 15};
            FillRect(dc, &cap, swatch_brush);
            SelectObject(dc, black1);
            line(dc, 5, 11, 10, 12);
            line(dc, 5, 13, 10, 14);
            line(dc, 5, 9, 5, 14);
            line(dc, 9, 9, 9, 14);
        }
    }
    if (green_mark) {
        SelectObject(dc, dark_green2);
        SelectObject(dc, green_brush);
        Rectangle(dc, 0, 8, 15, 15);
    }

    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    // The bitmap is selected out of the memory DC before the image list takes it.
    SelectObject(dc, old_bitmap);
    if (replace)
        ImageList_Replace(image_list, index, bitmap, bitmap);
    else
        ImageList_AddMasked(image_list, bitmap, window_colour());
    DeleteDC(dc);
    ReleaseDC(hwnd, client);
    DeleteObject(bitmap);
    for (HBRUSH b : brushes) DeleteObject(b);
    for (HPEN p : pens) DeleteObject(p);
    return true;
}

bool add_thumbnail_to_image_list(CWnd*, CListCtrl* list, HIMAGELIST image_list, int index, bool replace, COLORREF colour,
                                 int, int, int width, int height, int, int, int, int, int, cl_ext_image* first,
                                 cl_ext_image* second)
{
    // CLR_NONE when there is no list window, so it then never matches the window colour.
    const COLORREF background = list && list->GetSafeHwnd() ? list->GetBkColor() & 0xFFFFFF : CLR_NONE;
    const COLORREF window = window_colour();
    // A width of 32 gives half = 16: the first cell's frame spans columns 0 to 14, and the second
    // cell starts at column 17.
    const int half = width / 2;
    cl_ext_image thumb(width, height, 24);
    // When the list's background is the mask colour, the thumbnail is first filled one step off
    // it, so uncovered pixels are not masked out.
    if (background == window) thumb.fill_rect(0, 0, width, height, off_by_one_red(window));
    if (first && first->GetWidth() != 0) {
        put_thumbnail(thumb, *first, 0);
    } else {
        // White is nudged to red 254 for the same reason as the thumbnail pixels.
        COLORREF block = (colour & 0xFFFFFF) == white ? RGB(254, 255, 255) : colour & 0xFFFFFF;
        thumb.fill_rect(0, 0, half - 2, height - 1, block);
    }
    if (second && second->GetWidth() != 0) put_thumbnail(thumb, *second, half + 1);
    // DrawLine here takes both x values, then both y values: this is the left cell's edge along
    // row 0.
    thumb.DrawLine(0, half - 2, 0, 0, black);
    thumb.DrawLine(0, half - 2, height - 1, height - 1, black);
    thumb.DrawLine(0, 0, 0, height - 1, black);
    thumb.DrawLine(half - 2, half - 2, 0, height - 1, black);
    // The right frame is drawn for any second pointer, even one whose picture is empty.
    if (second) {
        thumb.DrawLine(half + 1, width - 1, 0, 0, black);
        thumb.DrawLine(half + 1, width - 1, height - 1, height - 1, black);
        thumb.DrawLine(half + 1, half + 1, 0, height - 1, black);
        thumb.DrawLine(width - 1, width - 1, 0, height - 1, black);
    }
    HBITMAP bitmap = thumb.MakeBitmap(nullptr);
    if (replace)
        ImageList_Replace(image_list, index, bitmap, bitmap);
    else
        ImageList_AddMasked(image_list, bitmap, window);
    // MakeBitmap's result is handed to the list even when it is null; only a real bitmap is
    // deleted.
    if (bitmap) DeleteObject(bitmap);
    return true;
}
