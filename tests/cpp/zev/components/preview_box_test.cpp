// The preview box and the process-wide preview state: turning the view by dragging, rendering at
// twice the inner side, and what the box paints.
#include "platform/ui/afxwin.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/uidriver.h"
#include "preview_fixture.h"

#ifndef MK_LBUTTON
#define MK_LBUTTON 0x0001  // the left button is held (a mouse message's flags)
#endif

namespace {

TEST_F(PreviewTest, DraggingTurnsAndWrapsTheView)
{
    struct drag_case {
        int azimuth, elevation, dx, dy;  // dy: pixels the mouse moved up
        int want_azimuth, want_elevation;
    };
    const drag_case cases[] = {
        {-45, -45, 0, 10, -45, -35},     // up raises the elevation
        {-45, -45, 10, 0, -55, -45},     // right lowers the azimuth
        {-45, -150, 10, 0, -35, -150},   // ... and raises it upside down
        {0, -91, 10, 0, 10, -91},
        {0, -90, 10, 0, -10, -90},
        {0, 85, 0, 5, 0, -270},          // 90 becomes -270
        {0, 85, 0, 20, 0, -255},
        {0, -265, 0, -10, 0, 85},        // below -270 comes round from the top
        {175, 0, -5, 0, -180, 0},        // 180 becomes -180
        {-175, 0, 10, 0, 175, 0},        // below -180 comes round from the other side
    };
    cl_component_preview_data& data = get_component_preview_data();
    for (const drag_case& c : cases) {
        data.view.azimuth = c.azimuth;
        data.view.elevation = c.elevation;
        data.turn_by_drag(c.dx, c.dy);
        EXPECT_EQ(data.view.azimuth, c.want_azimuth) << c.azimuth << " " << c.elevation << " by " << c.dx << ", " << c.dy;
        EXPECT_EQ(data.view.elevation, c.want_elevation) << c.azimuth << " " << c.elevation << " by " << c.dx << ", " << c.dy;
    }
}

class PreviewBoxTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        zev_destroy_all_windows();
        zev_ui_clear();
        BYTE on = 1;
        get_global_variable_array().set_global_bool("bvos_use_opengl", &on, 0);
        zev_dialog_template t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 200, 140, "Preview host");
        t.add_item(ZEV_DLG_STATIC, "", ZEV_IDC_PREVIEW_FRAME, 2, 2, 10, 10, WS_VISIBLE);
        ASSERT_TRUE(dialog.CreateIndirect(t.get()));
        ASSERT_TRUE(box.Create(&dialog, CRect(10, 10, 80, 70)));
        box.MoveWindow(20, 30, 104, 84);
    }
    void TearDown() override
    {
        get_component_preview_data().reset_view();
        box.DestroyWindow();
        dialog.DestroyWindow();
        zev_destroy_all_windows();
        PreviewTest::TearDown();
    }
    // What draw_preview paints, read from a DIB the size of the box.
    test_picture paint_box()
    {
        CRect r;
        box.GetClientRect(&r);
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), r.Width(), r.Height(), 1, 32, BI_RGB};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(bitmap);
        box.draw_preview(&dc);
        dc.SelectObject(old);
        return read_dib(bitmap);
    }
    CDialog dialog;
    cl_d1_window_box box;
};

TEST_F(PreviewBoxTest, RendersAtTwiceTheInnerSideAndPaintsIt)
{
    cl_opengl_imager m;
    open_imager(m, 10, 10);
    add_cube(m, RGB(200, 200, 200));
    box.relayout_preview(true);
    CImage* picture = get_component_preview_data().view.picture;
    ASSERT_NE(picture, nullptr);
    // Twice the inner size each way, so that the box's shape does not squeeze the picture.
    EXPECT_EQ(picture->GetWidth(), 200);
    EXPECT_EQ(picture->GetHeight(), 160);
    // The box: a sunken frame, the picture stretched inside it with the cube in the middle.
    test_picture p = paint_box();
    ASSERT_EQ(p.width, 104);
    EXPECT_NE(p.at(0, 40) & 0xFFFFFF, 0xFFFFFFu);  // the shadow edge
    EXPECT_FALSE(p.is_background(52, 42));
    EXPECT_TRUE(p.is_background(4, 4));
    // Its shape is the cube's own: as in a square picture of the same view, not squeezed.
    cl_opengl_imager square;
    open_imager(square, 160, 160);
    add_cube(square, RGB(200, 200, 200));
    test_extent want = drawn_extent(render_picture(square));
    get_component_preview_data().active_imager = &m;
    test_picture inner = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (x < 3 || y < 3 || x >= p.width - 2 || y >= p.height - 2) inner.pixels[size_t(y) * p.width + x] = 0xFFFFFF;
    test_extent got = drawn_extent(inner);
    const double want_ratio = double(want.right - want.left + 1) / (want.bottom - want.top + 1);
    const double got_ratio = double(got.right - got.left + 1) / (got.bottom - got.top + 1);
    EXPECT_NEAR(got_ratio, want_ratio, 0.08 * want_ratio);
    // The dialog's snapshot shows it too.
    std::string png = ::testing::TempDir() + "preview_box.png";
    ASSERT_TRUE(zev_ui_snapshot(dialog.m_hWnd, png.c_str()));
    cl_ext_image shot(png.c_str());
    ASSERT_GT(shot.GetWidth(), 0);
    POINT centre{20 + 52, 30 + 42};
    ::ClientToScreen(dialog.m_hWnd, &centre);
    RECT window;
    ::GetWindowRect(dialog.m_hWnd, &window);
    RGBQUAD c = shot.GetPixelColor(centre.x - window.left, shot.GetHeight() - 1 - (centre.y - window.top));
    EXPECT_FALSE(c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255);
    EXPECT_EQ(c.rgbRed, c.rgbGreen);
    get_component_preview_data().active_imager = nullptr;
}

TEST_F(PreviewBoxTest, DraggingInTheBoxTurnsAndRendersAgain)
{
    cl_opengl_imager m;
    open_imager(m, 10, 10);
    add_cube(m, RGB(200, 200, 200));
    cl_component_preview_data& data = get_component_preview_data();
    ::SendMessageA(box.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    EXPECT_TRUE(cl_d1_window_box::dragging);
    ::SendMessageA(box.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 40));
    EXPECT_EQ(data.view.azimuth, -55);
    EXPECT_EQ(data.view.elevation, -35);
    ASSERT_NE(data.view.picture, nullptr);
    ::SendMessageA(box.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(90, 10));  // no button: the drag ends
    EXPECT_FALSE(cl_d1_window_box::dragging);
    EXPECT_EQ(data.view.azimuth, -55);
    data.active_imager = nullptr;
}

TEST_F(PreviewBoxTest, NoGeometryShowsTheMessageAndNoOpenGLShowsTheThumbnail)
{
    cl_opengl_imager m;
    open_imager(m, 10, 10);
    get_global_variable_array().set_global_String("sff_skp_scomponent", "Chair", 0);
    box.relayout_preview(true);
    ASSERT_NE(get_component_preview_data().view.picture, nullptr);
    test_picture p = paint_box();
    int blue = 0;
    for (uint32_t px : p.pixels)
        if (test_picture::blue(px) > 128 && test_picture::red(px) < 100) ++blue;
    EXPECT_GT(blue, 20) << "the blue message";
    // OpenGL off: the thumbnail, centred at its own proportions.
    BYTE off = 0;
    get_global_variable_array().set_global_bool("bvos_use_opengl", &off, 0);
    cl_ext_image& thumb = get_component_preview_data().view.thumbnail;
    thumb = cl_ext_image(40, 20, 24);
    thumb.fill_rect(0, 0, 40, 20, RGB(255, 0, 0));
    p = paint_box();
    EXPECT_EQ(test_picture::red(p.at(52, 42)), 255);
    EXPECT_EQ(test_picture::green(p.at(52, 42)), 0);
    EXPECT_TRUE(p.is_background(52, 8));  // above the 2:1 picture
    get_component_preview_data().active_imager = nullptr;
}

}  // namespace
