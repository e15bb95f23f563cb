// Button pictures: the look by hover button or item state, edges, the pressed offset, the
// picture fitted to the button, captions, and the pixel work on pictures over DIB sections.
#include "zev_button_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev_hover_button.h"

// ---- pictures over DIB sections --------------------------------------------------------------------

cl_dib_picture::cl_dib_picture(HBITMAP dib) : bitmap(dib)
{
    // GetObjectA returns the full DIBSECTION size only for a DIB section. A device-dependent
    // bitmap or a null handle leaves info zeroed, so width and height are 0 and valid() is false.
    DIBSECTION section{};
    if (dib && GetObjectA(dib, sizeof section, &section) == int(sizeof section)) {
        // dsBm supplies the bits pointer, row stride and bits per pixel that pixel_at relies on.
        info = section.dsBm;
        // The height's sign keeps the row order: negative for rows from the top.
        int h = std::abs(section.dsBmih.biHeight);
        info.bmHeight = section.dsBmih.biHeight < 0 ? -h : h;
    }
}

void cl_dib_picture::draw(HDC dc, const RECT& where)
{
    if (!bitmap) return;
    // The bitmap is selected into a memory DC and stretched from its full size into the rectangle.
    // The old object is selected back before the DC is deleted, so the bitmap is not left
    // selected.
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, where.left, where.top, where.right - where.left, where.bottom - where.top, memory, 0, 0, width(), height(),
               SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

namespace {

// The bytes of pixel (x, y), rows counted from the top.
BYTE* pixel_at(const BITMAP& info, int x, int y)
{
    // Example for a bottom-up picture 10 rows high: y = 0 maps to stored row 9. Each pixel takes
    // bmBitsPixel / 8 bytes, which is 3 or 4 for the depths valid() accepts.
    int h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    int row = info.bmHeight < 0 ? y : h - 1 - y;  // a positive height is bottom-up
    return static_cast<BYTE*>(info.bmBits) + size_t(row) * size_t(info.bmWidthBytes) + size_t(x) * (info.bmBitsPixel / 8);
}

}  // namespace

COLORREF cl_dib_picture::get_pixel(int x, int y)
{
    // Invalid pictures and out-of-range points read as 0 (black) and ignore writes, so the
    // whole-picture loops need no checks of their own.
    if (!valid() || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    const BYTE* p = pixel_at(info, x, y);
    // Stored bytes run blue, green, red, so byte 2 is red.
    return RGB(p[2], p[1], p[0]);
}

void cl_dib_picture::set_pixel(int x, int y, COLORREF c)
{
    if (!valid() || x < 0 || y < 0 || x >= width() || y >= height()) return;
    BYTE* p = pixel_at(info, x, y);
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
}

// ---- the pixel work of the direct-pixel form --------------------------------------------------------

void cl_button_picture::grey_to_button_face()
{
    // Only exact matches change: a near-grey such as (191, 192, 192) keeps its colour.
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            if (get_pixel(x, y) == BUTTON_PICTURE_GREY) set_pixel(x, y, face);
}

void cl_button_picture::grey_out()
{
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            COLORREF c = get_pixel(x, y);
            if (c == face) continue;
            // Worked example with face (240, 240, 240) and pixel (128, 0, 0): brightness is 128 /
            // 765 ≈ 0.167, so the pixel becomes (40, 40, 40). White becomes the face colour
            // itself.
            double brightness = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 765.0;
            set_pixel(x, y, RGB(int(GetRValue(face) * brightness), int(GetGValue(face) * brightness), int(GetBValue(face) * brightness)));
        }
}

void cl_button_picture::save_pixels()
{
    saved.clear();
    // Negative sizes are clamped to zero, so reserve never gets a wrapped count.
    saved.reserve(size_t(std::max(0, width())) * size_t(std::max(0, height())));
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) saved.push_back(get_pixel(x, y));
}

void cl_button_picture::restore_pixels()
{
    // Restores only when the kept count equals width times height: a 16 by 16 picture needs
    // exactly 256 kept pixels. Clearing afterwards makes a second call do nothing.
    if (saved.size() != size_t(std::max(0, width())) * size_t(std::max(0, height()))) return;
    size_t i = 0;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) set_pixel(x, y, saved[i++]);
    saved.clear();
}

// ---- the look ----------------------------------------------------------------------------------------------

cl_button_look get_button_look(const CHoverButton* hover, UINT item_state, bool flat)
{
    cl_button_look look;
    look.flat = flat;
    // Pressed always comes from the item state. A hover button supplies hovered and enabled;
    // without one, hovered stays false.
    look.pressed = (item_state & ODS_SELECTED) != 0;
    if (hover) {
        look.hovered = hover->hover;
        look.enabled = hover->enabled_look;
    } else {
        look.enabled = (item_state & ODS_DISABLED) == 0;
    }
    return look;
}

UINT button_edge(const cl_button_look& look)
{
    // A flat button has no edge when disabled or at rest, a sunken edge when pressed and a raised
    // edge when hovered. A non-flat button keeps a raised edge even when disabled.
    if (look.flat) {
        if (!look.enabled) return 0;
        if (look.pressed) return EDGE_SUNKEN;
        return look.hovered ? EDGE_RAISED : 0;
    }
    if (!look.enabled) return EDGE_RAISED;
    return look.pressed ? EDGE_SUNKEN : EDGE_RAISED;
}

int button_recolor_mode(const cl_button_look& look)
{
    // Disabled wins over every other state. Pressed and hovered recolour only flat buttons; a
    // plain button uses the normal mode.
    if (!look.enabled) return BUTTON_RECOLOR_DISABLED;
    if (look.flat && look.pressed) return BUTTON_RECOLOR_PRESSED;
    if (look.flat && look.hovered) return BUTTON_RECOLOR_HOVERED;
    return BUTTON_RECOLOR_NORMAL;
}

namespace {

// Steps 4 to 7 of both forms: the picture fitted (unless its size is kept), then drawn alone,
// above a centred caption, or at the top left with the caption at the right.
void place_picture_and_caption(HDC dc, RECT content, cl_button_picture& picture, bool keep_size, const CString& caption,
                               const CString& align, bool trace_rect)
{
    // With keep_size the rectangle keeps the picture's own size at the DC origin. Otherwise the
    // content rectangle is fitted against the picture's size by fit_rect_to_aspect.
    RECT image{0, 0, picture.width(), picture.height()};
    if (!keep_size) {
        RECT fitted = content;
        fit_rect_to_aspect(fitted, image, "");
        image = fitted;
    }
    if (caption.IsEmpty()) {
        picture.draw(dc, image);
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    if (align != "right") {
        // Only the vertical position moves: the picture's top goes to the content's top, leaving
        // the bottom of the content for the caption.
        OffsetRect(&image, 0, content.top - image.top);
        if (trace_rect) ZTRACE("rect: %d, %d, %d, %d", image.left, image.top, image.right, image.bottom);
        picture.draw(dc, image);
        DrawTextA(dc, caption.GetString(), caption.GetLength(), &content, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
        return;
    }
    // For right alignment the picture sits 2 pixels in from the DC origin at its fitted size. The
    // caption goes to the bottom right of the content shrunk by 2 pixels on each side.
    OffsetRect(&image, 2 - image.left, 2 - image.top);
    picture.draw(dc, image);
    InflateRect(&content, -2, -2);
    DrawTextA(dc, caption.GetString(), caption.GetLength(), &content, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
}

// Steps 1 and 2's edge: the content rectangle, moved when pressed and enabled.
RECT content_of(HDC dc, RECT button, const cl_button_look& look)
{
    // The edge is drawn on the whole button and the content sits 2 pixels inside it. For example,
    // button (0, 0, 40, 24) pressed and enabled gives content (3, 3, 39, 23).
    if (UINT edge = button_edge(look)) DrawEdge(dc, &button, edge, BF_RECT);
    RECT content = button;
    InflateRect(&content, -2, -2);
    if (look.pressed && look.enabled) OffsetRect(&content, 1, 1);
    return content;
}

}  // namespace

void draw_cbutton_picture(HDC dc, RECT button, const CHoverButton* hover, UINT item_state, cl_button_picture& picture,
                          bool flat, bool keep_size, const CString& caption, const CString& align)
{
    if (!dc) return;
    cl_button_look look = get_button_look(hover, item_state, flat);
    RECT content = content_of(dc, button, look);
    // end_recolor runs only when begin_recolor reported recolouring. The base class declines, so
    // pictures without modes are drawn unchanged.
    bool recolored = picture.begin_recolor(button_recolor_mode(look));
    place_picture_and_caption(dc, content, picture, keep_size, caption, align, true);
    if (recolored) picture.end_recolor();
}

void draw_cbutton_dib(HDC dc, RECT button, const CHoverButton* hover, UINT item_state, cl_button_picture& picture, bool flat,
                      bool keep_size, bool grey_when_disabled, const CString& caption, const CString& align)
{
    if (!dc) return;
    cl_button_look look = get_button_look(hover, item_state, flat);
    RECT content = content_of(dc, button, look);
    // Grey-to-face is written into the picture and never undone, unlike the greying below, which
    // is restored after drawing.
    if (look.flat && look.enabled && !look.pressed && !look.hovered) picture.grey_to_button_face();
    bool greyed = grey_when_disabled && !look.enabled;
    // The pixels are kept before greying so that restore_pixels can put the original picture back
    // after it is drawn.
    if (greyed) {
        picture.save_pixels();
        picture.grey_out();
    }
    place_picture_and_caption(dc, content, picture, keep_size, caption, align, false);
    if (greyed) picture.restore_pixels();
}

// ---- the module's image classes ----------------------------------------------------------------------

namespace {

// A fast image as a button picture: its own pixel access and grey-to-face, HALFTONE stretching.
class fast_image_picture : public cl_button_picture {
public:
    explicit fast_image_picture(cl_fast_image& i) : image(i) {}
    int width() const override { return image.GetWidth(); }
    int height() const override { return image.GetHeight(); }
    void draw(HDC dc, const RECT& where) override
    {
        if (image.IsNull()) return;
        // The image's DC is borrowed only for the blit and released right after it.
        HDC source = image.GetDC();
        SetStretchBltMode(dc, HALFTONE);
        ::StretchBlt(dc, where.left, where.top, where.right - where.left, where.bottom - where.top, source, 0, 0, width(), height(),
                     SRCCOPY);
        image.ReleaseDC();
    }
    COLORREF get_pixel(int x, int y) override { return image.GetPixel(x, y); }
    void set_pixel(int x, int y, COLORREF color) override { image.set_pixel(x, y, color); }
    void grey_to_button_face() override { image.grey_to_button_face(); }

private:
    cl_fast_image& image;
};

// An extended image as a button picture: drawn by the raster image, recoloured with its colour
// swaps on the image itself and put back from a copy.
class ext_image_picture : public cl_button_picture {
public:
    explicit ext_image_picture(cl_ext_image& i) : image(i) {}
    int width() const override { return static_cast<int>(image.GetWidth()); }
    int height() const override { return static_cast<int>(image.GetHeight()); }
    void draw(HDC dc, const RECT& where) override { image.Draw(dc, where); }
    bool begin_recolor(int mode) override
    {
        // A copy is taken before the colours are swapped, and end_recolor assigns it back. Because
        // this always returns true, every draw puts the image back.
        kept = image;
        image.swap_colors(mode);
        return true;
    }
    void end_recolor() override { image = kept; }
    // Pixel access does nothing here; this picture is drawn only through the recolouring form,
    // which never reads or writes pixels.
    COLORREF get_pixel(int, int) override { return 0; }
    void set_pixel(int, int, COLORREF) override {}

private:
    cl_ext_image& image;
    cl_ext_image kept;
};

}  // namespace

void draw_cbutton_fast_image(HDC dc, RECT button, const CHoverButton* hover, UINT item_state, cl_fast_image& image, bool flat,
                             bool keep_size, bool grey_when_disabled, const CString& caption, const CString& align)
{
    // The wrapper holds a reference to the image and lives only for this call.
    fast_image_picture picture(image);
    draw_cbutton_dib(dc, button, hover, item_state, picture, flat, keep_size, grey_when_disabled, caption, align);
}

void draw_cbutton_image(HDC dc, RECT button, const CHoverButton* hover, UINT item_state, cl_ext_image& image, bool flat,
                        bool keep_size, const CString& caption, const CString& align)
{
    ext_image_picture picture(image);
    draw_cbutton_picture(dc, button, hover, item_state, picture, flat, keep_size, caption, align);
}
