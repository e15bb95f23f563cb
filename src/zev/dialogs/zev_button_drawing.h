// Drawing an owner-drawn button with a picture and a caption in a given look: the look from
// the hover button or the item state, the edge, the pressed offset, the picture fitted into the
// button, and the caption below it or at its right.
//
// The pictures come through cl_button_picture: the module's two image classes, and plain DIB
// sections, stand behind it.
#pragma once

#include <vector>

#include "platform/cstring.h"
#include "platform/gdi.h"

class CHoverButton;
class cl_ext_image;
class cl_fast_image;

// The grey of pictures that flat buttons show in the button face colour.
constexpr COLORREF BUTTON_PICTURE_GREY = RGB(192, 192, 192);
// Recolouring modes of the picture by look (the extended image's colour swaps).
constexpr int BUTTON_RECOLOR_NORMAL = 0;
constexpr int BUTTON_RECOLOR_PRESSED = 1;
constexpr int BUTTON_RECOLOR_HOVERED = 2;
constexpr int BUTTON_RECOLOR_DISABLED = 3;

// What button drawing needs of a picture.
class cl_button_picture {
public:
    virtual ~cl_button_picture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Draws the picture stretched into the rectangle.
    virtual void draw(HDC dc, const RECT& where) = 0;
    // Recolours the picture by the mode (false when the picture has no such modes); the drawing
    // puts the picture back with end_recolor.
    virtual bool begin_recolor(int mode)
    {
        (void)mode;
        return false;
    }
    virtual void end_recolor() {}
    // Pixel access of the direct-pixel form (x from the left, y from the top).
    virtual COLORREF get_pixel(int x, int y) = 0;
    virtual void set_pixel(int x, int y, COLORREF color) = 0;
    // Pixels of exactly BUTTON_PICTURE_GREY take the button face colour.
    virtual void grey_to_button_face();
    // Every pixel that is not the button face colour becomes that colour scaled by the pixel's
    // brightness, (r + g + b) / 765 per channel.
    void grey_out();
    // Keeps the pixels and puts them back.
    void save_pixels();
    void restore_pixels();

private:
    std::vector<COLORREF> saved;
};

// A picture over a 24- or 32-bit DIB section (not owned).
class cl_dib_picture : public cl_button_picture {
public:
    explicit cl_dib_picture(HBITMAP dib);
    int width() const override { return info.bmWidth; }
    int height() const override { return info.bmHeight < 0 ? -info.bmHeight : info.bmHeight; }
    void draw(HDC dc, const RECT& where) override;
    bool valid() const { return info.bmBits && (info.bmBitsPixel == 24 || info.bmBitsPixel == 32); }
    COLORREF get_pixel(int x, int y) override;
    void set_pixel(int x, int y, COLORREF color) override;

private:
    HBITMAP bitmap;
    BITMAP info{};
};

// The look of a button: from its hover button when there is one (hovered, enabled look), else
// from the item state; pressed is the selected bit.
struct cl_button_look {
    bool pressed = false;
    bool hovered = false;
    bool enabled = true;
    bool flat = false;
};
cl_button_look get_button_look(const CHoverButton* hover, UINT item_state, bool flat);
// The edge of the look (EDGE_SUNKEN, EDGE_RAISED or 0) and the recolouring mode of the
// recolouring form.
UINT button_edge(const cl_button_look& look);
int button_recolor_mode(const cl_button_look& look);

// The recolouring form (the picture recoloured by the look and put back afterwards).
void draw_cbutton_picture(HDC dc, RECT button, const CHoverButton* hover, UINT item_state, cl_button_picture& picture,
                          bool flat, bool keep_size, const CString& caption, const CString& align);
// The direct-pixel form: the same edges without recolouring, grey to the button face on a
// flat button at rest, and greyed out when disabled with `grey_when_disabled`.
void draw_cbutton_dib(HDC dc, RECT button, const CHoverButton* hover, UINT item_state, cl_button_picture& picture,
                      bool flat, bool keep_size, bool grey_when_disabled, const CString& caption, const CString& align);

// The two forms for the module's image classes: the fast image (drawn with HALFTONE stretching,
// greyed by its pixels) and the extended image (recoloured with its colour swaps on a copy that
// is put back).
void draw_cbutton_fast_image(HDC dc, RECT button, const CHoverButton* hover, UINT item_state, cl_fast_image& image,
                             bool flat, bool keep_size, bool grey_when_disabled, const CString& caption, const CString& align);
void draw_cbutton_image(HDC dc, RECT button, const CHoverButton* hover, UINT item_state, cl_ext_image& image, bool flat,
                        bool keep_size, const CString& caption, const CString& align);
