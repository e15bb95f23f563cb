// The hover button (its strip's three pictures, hover tracking, its own tool tip) and button
// picture drawing (looks, edges, the pressed offset, fitting, captions, greying).
#include "dialogs_fixture.h"

#include <cstring>

#include "zev/dialogs/zev_button_drawing.h"
#include "zev/dialogs/zev_hover_button.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev/imaging/zev_fast_image.h"

namespace {

// A 32-bit top-down DIB section filled by `color(x, y)`.
template <class F>
HBITMAP make_dib(int width, int height, F color)
{
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<BYTE*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            COLORREF c = color(x, y);
            BYTE* q = p + (size_t(y) * width + x) * 4;
            q[0] = GetBValue(c);
            q[1] = GetGValue(c);
            q[2] = GetRValue(c);
            q[3] = 255;
        }
    return b;
}

// A packed 24-bit DIB resource of three 10 x 8 pictures: red, green, blue.
void register_strip(UINT id)
{
    const int w = 30, h = 8, stride = (w * 3 + 3) & ~3;
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + size_t(stride * h));
    BITMAPINFOHEADER head{sizeof head, w, h, 1, 24, BI_RGB, DWORD(stride * h), 0, 0, 0, 0};
    std::memcpy(dib.data(), &head, sizeof head);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = dib.data() + sizeof head + y * stride + x * 3;
            p[2 - x / 10] = 255;  // blue, green, red bytes: red first
        }
    zev_register_bitmap(MAKEINTRESOURCEA(id), dib.data(), dib.size());
}

// A surface to draw on and read back.
struct canvas {
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
    canvas(int w, int h, COLORREF fill) : bitmap(make_dib(w, h, [&](int, int) { return fill; })), dc(CreateCompatibleDC(nullptr))
    {
        old = SelectObject(dc, bitmap);
    }
    ~canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

// A picture that records its recolouring and undoes it.
class recording_picture : public cl_button_picture {
public:
    int width() const override { return 10; }
    int height() const override { return 10; }
    void draw(HDC dc, const RECT& where) override
    {
        drawn = where;
        HBRUSH b = CreateSolidBrush(current);
        FillRect(dc, &where, b);
        DeleteObject(b);
    }
    bool begin_recolor(int mode) override
    {
        modes.push_back(mode);
        current = mode == BUTTON_RECOLOR_DISABLED ? RGB(128, 128, 128) : RGB(0, 0, 200);
        return true;
    }
    void end_recolor() override { current = RGB(0, 0, 200); }
    COLORREF get_pixel(int, int) override { return current; }
    void set_pixel(int, int, COLORREF) override {}
    COLORREF current = RGB(0, 0, 200);
    RECT drawn{};
    std::vector<int> modes;
};

}  // namespace

class ButtonsTest : public DialogTest {
protected:
    CHoverButton* make_button()
    {
        host.CreateEx(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0);
        auto* b = new CHoverButton;
        b->CreateEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 20, 18}, &host, 1234);
        buttons.emplace_back(b);
        return b;
    }
    CWnd host;
    std::vector<std::unique_ptr<CHoverButton>> buttons;
};

TEST_F(ButtonsTest, TheStripShowsThePictureOfTheState)
{
    register_strip(52001);
    CHoverButton* b = make_button();
    // Without a strip its owner draws it; with one it draws itself.
    canvas blank(20, 20, RGB(255, 255, 255));
    DRAWITEMSTRUCT item{ODT_BUTTON, 1234, 0, ODA_DRAWENTIRE, 0, b->GetSafeHwnd(), blank.dc, RECT{0, 0, 10, 8}, 0};
    LRESULT drawn = 0;
    EXPECT_FALSE(b->OnChildNotify(WM_DRAWITEM, 1234, reinterpret_cast<LPARAM>(&item), &drawn));
    ASSERT_TRUE(b->LoadStrip(52001));
    EXPECT_TRUE(b->OnChildNotify(WM_DRAWITEM, 1234, reinterpret_cast<LPARAM>(&item), &drawn));
    EXPECT_EQ(b->button_width, 10);
    EXPECT_EQ(b->button_height, 8);
    struct row {
        bool hover;
        UINT state;
        COLORREF shown;
    } rows[] = {
        {false, 0, RGB(255, 0, 0)}, {false, ODS_SELECTED, RGB(0, 255, 0)}, {true, 0, RGB(0, 0, 255)},
        {true, ODS_SELECTED, RGB(0, 255, 0)},  // pressed while hovered: the pressed picture
    };
    for (const row& r : rows) {
        canvas c(20, 20, RGB(255, 255, 255));
        b->hover = r.hover;
        DRAWITEMSTRUCT d{ODT_BUTTON, 1234, 0, ODA_DRAWENTIRE, r.state, b->GetSafeHwnd(), c.dc, RECT{0, 0, 10, 8}, 0};
        b->DrawItem(&d);
        EXPECT_EQ(c.at(5, 4), r.shown) << r.hover << " " << r.state;
        EXPECT_EQ(c.at(12, 4), RGB(255, 255, 255));  // only one picture's width is copied
    }
}

TEST_F(ButtonsTest, HoverIsTrackedAndTheTipIsTheButtonsOwn)
{
    CHoverButton* b = make_button();
    CString none;
    b->SetToolTipText(nullptr);
    EXPECT_FALSE(b->tool_tip.GetSafeHwnd());
    CHoverButton unmade;
    CString text = "Pick a colour";
    unmade.SetToolTipText(&text);
    EXPECT_FALSE(unmade.tool_tip.GetSafeHwnd());

    b->SetToolTipText(&text);
    CString second = "Pick a material";
    b->SetToolTipText(&second);
    EXPECT_EQ(b->tool_tip.GetToolCount(), 1);  // the tool is added once, then only its text changes
    MSG move{b->GetSafeHwnd(), WM_MOUSEMOVE, 0, 0, 0, POINT{15, 12}};
    b->PreTranslateMessage(&move);
    std::vector<std::string> events = zev_ui_events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "tip: Pick a material");

    b->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_TRUE(b->tracking);
    b->SendMessage(WM_MOUSEHOVER, 0, 0);
    EXPECT_TRUE(b->hover);
    b->SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(b->hover);
    EXPECT_FALSE(b->tracking);
}

TEST_F(ButtonsTest, LooksGiveTheEdgesAndRecolouring)
{
    struct row {
        bool flat, enabled, pressed, hovered;
        UINT edge;
        int mode;
    } rows[] = {
        {true, true, true, false, EDGE_SUNKEN, BUTTON_RECOLOR_PRESSED},  {true, true, false, true, EDGE_RAISED, BUTTON_RECOLOR_HOVERED},
        {true, true, false, false, 0, BUTTON_RECOLOR_NORMAL},            {true, false, true, true, 0, BUTTON_RECOLOR_DISABLED},
        {false, true, true, false, EDGE_SUNKEN, BUTTON_RECOLOR_NORMAL},  {false, true, false, true, EDGE_RAISED, BUTTON_RECOLOR_NORMAL},
        {false, false, false, false, EDGE_RAISED, BUTTON_RECOLOR_DISABLED},
    };
    for (const row& r : rows) {
        cl_button_look look{r.pressed, r.hovered, r.enabled, r.flat};
        EXPECT_EQ(button_edge(look), r.edge) << r.flat << r.enabled << r.pressed << r.hovered;
        EXPECT_EQ(button_recolor_mode(look), r.mode) << r.flat << r.enabled << r.pressed << r.hovered;
    }
    // The look comes from the hover button when there is one, else from the item state.
    CHoverButton* b = make_button();
    b->hover = true;
    b->enabled_look = false;
    cl_button_look from_button = get_button_look(b, ODS_SELECTED, true);
    EXPECT_TRUE(from_button.hovered && from_button.pressed && !from_button.enabled);
    cl_button_look from_state = get_button_look(nullptr, ODS_DISABLED, false);
    EXPECT_FALSE(from_state.enabled || from_state.hovered || from_state.pressed);
}

TEST_F(ButtonsTest, PicturesAreFittedAndTheCaptionsPlaced)
{
    // A disabled button recolours a working copy and leaves the caller's picture as it was.
    recording_picture picture;
    {
        canvas c(44, 44, RGB(255, 255, 255));
        draw_cbutton_picture(c.dc, RECT{0, 0, 44, 44}, nullptr, ODS_DISABLED, picture, false, false, "", "");
        EXPECT_EQ(picture.modes, std::vector<int>{BUTTON_RECOLOR_DISABLED});
        EXPECT_EQ(picture.current, RGB(0, 0, 200));
        EXPECT_EQ(c.at(22, 22), RGB(128, 128, 128));
    }
    struct row {
        UINT state;
        bool keep_size;
        const char* caption;
        const char* align;
        RECT drawn;
    } rows[] = {
        {0, false, "", "", RECT{2, 2, 42, 42}},                  // fitted into the content
        {ODS_SELECTED, false, "", "", RECT{3, 3, 43, 43}},       // pressed: one pixel right and down
        {0, true, "", "", RECT{0, 0, 10, 10}},                   // its own size
        {0, false, "Oak", "", RECT{2, 2, 42, 42}},               // above the caption
        {0, true, "Oak", "right", RECT{2, 2, 12, 12}},           // at the top left, caption at the right
    };
    for (const row& r : rows) {
        canvas c(44, 44, RGB(255, 255, 255));
        draw_cbutton_picture(c.dc, RECT{0, 0, 44, 44}, nullptr, r.state, picture, false, r.keep_size, r.caption, r.align);
        EXPECT_EQ(picture.drawn.left, r.drawn.left) << r.caption << r.keep_size;
        EXPECT_EQ(picture.drawn.top, r.drawn.top) << r.caption << r.keep_size;
        EXPECT_EQ(picture.drawn.right, r.drawn.right) << r.caption << r.keep_size;
        EXPECT_EQ(picture.drawn.bottom, r.drawn.bottom) << r.caption << r.keep_size;
    }
    EXPECT_TRUE(traced("rect: 2, 2, 42, 42"));
}

TEST_F(ButtonsTest, DirectPixelPicturesGreyAsTheLookAsks)
{
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A 20 x 10 picture: grey on the left half, red on the right.
    HBITMAP dib = make_dib(20, 10, [](int x, int) { return x < 10 ? BUTTON_PICTURE_GREY : RGB(200, 0, 0); });
    cl_dib_picture picture(dib);
    ASSERT_TRUE(picture.valid());
    {
        // Disabled and greyed: drawn in the face colour by brightness, the picture kept.
        canvas c(44, 44, RGB(255, 255, 255));
        draw_cbutton_dib(c.dc, RECT{0, 0, 44, 44}, nullptr, ODS_DISABLED, picture, false, false, true, "", "");
        double k = 200 / 765.0;
        EXPECT_EQ(c.at(32, 22), RGB(int(GetRValue(face) * k), int(GetGValue(face) * k), int(GetBValue(face) * k)));
        EXPECT_EQ(picture.get_pixel(15, 5), RGB(200, 0, 0));
        EXPECT_EQ(c.at(22, 3), RGB(255, 255, 255));  // fitted 40 x 20, centred: the top stays
    }
    EXPECT_EQ(picture.get_pixel(5, 5), BUTTON_PICTURE_GREY);
    {
        // A flat button at rest shows its grey as the button face, for good.
        canvas c(44, 44, RGB(255, 255, 255));
        draw_cbutton_dib(c.dc, RECT{0, 0, 44, 44}, nullptr, 0, picture, true, false, false, "", "");
        EXPECT_EQ(c.at(10, 22), face);
        EXPECT_EQ(c.at(32, 22), RGB(200, 0, 0));
    }
    EXPECT_EQ(picture.get_pixel(5, 5), face);
    DeleteObject(dib);
}

TEST_F(ButtonsTest, TheModulesImagesDrawInTheirForms)
{
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The extended image is recoloured for a disabled button and given back unchanged.
    cl_ext_image icon(10, 10, 24);
    icon.fill_rect(0, 0, 10, 10, ZEV_ICON_KEY_COLOR);
    icon.fill_rect(0, 0, 5, 10, RGB(0, 0, 160));
    {
        canvas c(44, 44, RGB(255, 255, 255));
        draw_cbutton_image(c.dc, RECT{0, 0, 44, 44}, nullptr, ODS_DISABLED, icon, false, false, "", "");
        EXPECT_EQ(c.at(32, 22), face);  // the key colour shows as the face colour
    }
    RGBQUAD key = icon.GetPixelColor(8, 5), blue = icon.GetPixelColor(1, 5);
    EXPECT_EQ(RGB(key.rgbRed, key.rgbGreen, key.rgbBlue), ZEV_ICON_KEY_COLOR);
    EXPECT_EQ(RGB(blue.rgbRed, blue.rgbGreen, blue.rgbBlue), RGB(0, 0, 160));

    // The fast image of a flat button at rest shows its grey as the face.
    cl_fast_image glyph(10, 10, 24);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) glyph.set_pixel(x, y, x < 5 ? BUTTON_PICTURE_GREY : RGB(0, 0, 0));
    canvas c(44, 44, RGB(255, 255, 255));
    draw_cbutton_fast_image(c.dc, RECT{0, 0, 44, 44}, nullptr, 0, glyph, true, false, false, "", "");
    EXPECT_EQ(c.at(10, 22), face);
    EXPECT_EQ(c.at(34, 22), RGB(0, 0, 0));
    EXPECT_EQ(glyph.GetPixel(1, 1), face);
}

// Owner-drawn dialog buttons: the frame by state (pressed, at rest, focused or default), no frame
// on a text button, and a frameless colour box whose swatch stops 3 pixels short at top and bottom.
TEST_F(ButtonsTest, OwnerDrawnItemsFrameThemselvesByTheirState)
{
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "F%"; modeless = 1;
        color_button { sid = "swatch"; }
        color_button { sid = "chosen"; is_default = 1; }
        color_box { sid = "bare"; no_frame = 1; }
        text_button { sid = "plain"; label = "Plain"; } })");
    ASSERT_NE(d, nullptr) << debug_text();
    // Distinct system colours, so that each ring shows which colour drew it.
    const int indexes[] = {COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_BTNFACE};
    const COLORREF colors[] = {RGB(250, 250, 250), RGB(220, 220, 220), RGB(120, 120, 120), RGB(40, 40, 40), RGB(200, 190, 180)};
    COLORREF saved[5];
    for (int i = 0; i < 5; ++i) saved[i] = GetSysColor(indexes[i]);
    SetSysColors(5, indexes, colors);
    const COLORREF black = RGB(0, 0, 0), hi = colors[0], light = colors[1], shadow = colors[2], dark = colors[3];
    const COLORREF swatch = RGB(10, 200, 30), canvas_color = RGB(255, 0, 255);
    struct row {
        const char* sid;
        UINT state;
        // The left sides of rings 0, 1 and 2, the right sides of rings 1 and 2, and the pixel at
        // (10, 3), inside every swatch.
        COLORREF top[3], bottom[2], at_10_3;
    } rows[] = {
        {"swatch", 0, {hi, hi, light}, {shadow, shadow}, swatch},
        {"swatch", ODS_SELECTED, {black, dark, light}, {dark, light}, swatch},
        {"swatch", ODS_FOCUS, {black, hi, light}, {shadow, shadow}, swatch},
        {"chosen", 0, {black, hi, light}, {shadow, shadow}, swatch},
        {"bare", 0, {swatch, swatch, swatch}, {swatch, swatch}, swatch},
    };
    for (const row& r : rows) {
        cl_dialog_item* item = d->get_control(r.sid);
        item->color = swatch;
        item->SetWindowText("");
        canvas c(20, 12, canvas_color);
        DRAWITEMSTRUCT draw{ODT_BUTTON, 0, 0, ODA_DRAWENTIRE, r.state, item->GetSafeHwnd(), c.dc, RECT{0, 0, 20, 12}, 0};
        item->draw_item(d, &draw);
        for (int ring = 0; ring < 3; ++ring) EXPECT_EQ(c.at(ring, ring + 4), r.top[ring]) << r.sid << " " << r.state << " ring " << ring;
        for (int ring = 1; ring < 3; ++ring)
            EXPECT_EQ(c.at(19 - ring, 6), r.bottom[ring - 1]) << r.sid << " " << r.state << " ring " << ring;
        EXPECT_EQ(c.at(10, 3), r.at_10_3) << r.sid;
        if (std::string(r.sid) == "bare") {
            // Shrunk by 3 at top and bottom, not at the sides.
            EXPECT_EQ(c.at(10, 2), canvas_color);
            EXPECT_EQ(c.at(10, 9), canvas_color);
            EXPECT_EQ(c.at(10, 8), swatch);
        }
    }
    canvas c(20, 12, canvas_color);
    cl_dialog_item* plain = d->get_control("plain");
    DRAWITEMSTRUCT draw{ODT_BUTTON, 0, 0, ODA_DRAWENTIRE, 0, plain->GetSafeHwnd(), c.dc, RECT{0, 0, 20, 12}, 0};
    plain->draw_item(d, &draw);
    EXPECT_EQ(c.at(0, 0), colors[4]);  // no frame: the face reaches the edge
    SetSysColors(5, indexes, saved);
}
