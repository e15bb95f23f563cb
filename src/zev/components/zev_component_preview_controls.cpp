// The preview side of the component library dialog: loading the component's and the selection's
// geometry into the preview, the view and rotation buttons, the placement panel with its
// direction wheel and height modes, Place Adjacent, the drawing of the owner-drawn buttons and
// the layout of the whole dialog.
#include <cmath>

#include "platform/gdi.h"
#include "zev/app/zev_host.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_trace.h"
#include "zev/dialogs/zev_button_drawing.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/imaging/zev_point_rotation.h"
#include "zev/materials/zev_material_list.h"
#include "zev/materials/zev_script_functions.h"
#include "zev_component_preview_link.h"
#include "zev_skp_lib_select_dlg.h"

namespace {

// Degrees per radian; multiplying by it converts radians to degrees, and dividing by it converts
// back.
constexpr double DEGREES = 180.0 / 3.14159265358979323846;
// Clicks closer than 13 pixels to the wheel's centre pick no side.
constexpr int WHEEL_DEAD_CENTRE = 13;

cl_global_variable_array& store() { return get_global_variable_array(); }

// An unset variable counts as OpenGL on here.
bool use_opengl() { return store().get_global_bool("bvos_use_opengl", true, 0) != 0; }

double into_turn(double a)
{
    // fmod keeps the sign of its input, so negative results are shifted up to land in [0, 360).
    // Example: -30 gives 330, and 725 gives 5.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

// The images of the dialog's owner-drawn buttons, in the order they are loaded.
enum picture {
    // These values index m_images, so their order must match the order in which the images are
    // loaded.
    P_VIEW_ISO, P_VIEW_ISO2, P_VIEW_TOP, P_VIEW_LEFT, P_VIEW_RIGHT, P_VIEW_FRONT, P_VIEW_BACK, P_CCW, P_CW,
    P_PLACE, P_SPRAY, P_EXPAND, P_SHRINK, P_WEB, P_SEARCH, P_REFRESH, P_WIREFRAME, P_SOLID, P_ZOOM_IN, P_ZOOM_OUT,
    P_TB, P_TB_ON, P_TT, P_TT_ON, P_BB, P_BB_ON, P_BT, P_BT_ON
};

}  // namespace

const char* adjacent_command_text(int direction)
{
    static const char* const texts[] = {"place-l-yn", "place-r-yn", "place-l-xp", "place-r-xp", "place-l-yp",
                                        "place-r-yp", "place-l-xn", "place-r-xn", "place-top"};
    // Directions outside 0..8 fall back to the first text. Index 8 is the marker that draw_wheel
    // places at the wheel's centre.
    return direction >= 0 && direction <= 8 ? texts[direction] : texts[0];
}

int direction_wheel_side(int dx, int dy, int half_wheel, double view_angle, double half_width, double half_depth)
{
    // Distances are measured from the wheel's centre. A click outside the radius or inside the
    // dead centre gives -1.
    const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
    if (d > half_wheel || d < WHEEL_DEAD_CENTRE) return -1;
    // Screen y grows downward, so 180 minus the screen angle, minus the preview's view angle,
    // gives the click's angle in the model's frame, kept in [0, 360).
    double a = into_turn(180 - std::atan2(double(dy), double(dx)) * DEGREES - view_angle);
    // Without a footprint there are eight 45° sectors shifted by 45. Example: a = 100 gives
    // into_turn(55) / 45 = 1, and a = 30 gives 345 / 45 = 7. The result is always in 0..7, never
    // 8.
    if (half_width == 0 || half_depth == 0) return int(into_turn(a - 45) / 45) % 8;
    // b is the angle of the footprint's corner, so sector borders run through the corners as well
    // as along the axes. Example: half sizes 20 by 10 give b ≈ 26.6, so a = 10 gives 7, a = 60
    // gives 0 and a = 120 gives 1.
    const double b = std::atan2(half_depth, half_width) * DEGREES;
    if (a < b) return 7;
    if (a < 90) return 0;
    if (a < 180 - b) return 1;
    if (a < 180) return 2;
    if (a < 180 + b) return 3;
    if (a < 270) return 4;
    if (a < 360 - b) return 5;
    return 6;
}

void cl_skp_lib_select_dlg::set_adjacent_direction(int direction)
{
    // Without an imager, neither the direction nor the command text changes.
    if (!preview_has_imager()) return;
    component_view_state().adjacent_direction = direction;
    // The chosen side is also stored as a command text in a global variable.
    store().set_global_String("sff_adjacent_cmd", adjacent_command_text(direction), 0);
}

void cl_skp_lib_select_dlg::display_opengl()
{
    CWnd* frame = GetDlgItem(IDC_CL_PREVIEW);
    if (!use_opengl() || !preview_has_imager()) return;
    // The placement pane's values are fetched before each render.
    if (m_place_pane && m_place_pane->GetSafeHwnd()) m_place_pane->do_getvals(0);
    if (!preview_render(&m_window_box))
        ZERROR("Could not make opengl bitmap for SketchUp Component:\n %s.\n hbmp: %d", m_full_path.GetString(), 0);
    if (frame) frame->Invalidate();
    if (m_window_box.GetSafeHwnd()) m_window_box.Invalidate();
    // Place is enabled after every render attempt, including a failed one.
    if (CWnd* place = GetDlgItem(IDC_CL_PLACE)) place->EnableWindow(TRUE);
}

// A preview imager sized for the frame, looking from the stored angles.
static void prepare_preview_imager(CWnd* frame)
{
    // This builds the same direction as view_direction: +y tilted about x by the elevation, then
    // turned about z by the azimuth.
    const cl_component_preview_view& view = component_view_state();
    fpt direction{0, 1, 0};
    rotate_point_about_x(direction, direction, view.elevation);
    rotate_point_about_z(direction, direction, view.azimuth);
    int side = 0;
    if (frame) {
        CRect r;
        frame->GetClientRect(&r);
        // The imager is prepared for the shorter client side of the frame; without a frame the
        // side is 0.
        side = std::min(r.Width(), r.Height());
    }
    preview_prepare_imager(side, direction);
}

void cl_skp_lib_select_dlg::load_selection_geometry()
{
    CWnd* frame = GetDlgItem(IDC_CL_PREVIEW);
    if (!frame) return;
    prepare_preview_imager(frame);
    // Preparing can leave no imager, and then nothing is loaded.
    if (!preview_has_imager()) return;
    // Geometry exported between begin and end counts as the selection's. The component's geometry
    // is only fetched after selection mode ends, so the two stay apart.
    preview_begin_selection();
    run_script_function(zev_script::EXPORT_SELECTION_TO_OPENGL);
    preview_end_selection();
    run_script_function(zev_script::GET_COMPONENT_GEOMETRY);
    if (!preview_render(&m_window_box))
        ZERROR("Could not make opengl bitmap for SketchUp Component:\n %s.\n hbmp: %d", m_full_path.GetString(), 0);
    // The thumbnail is dropped, so a preview without OpenGL paints only white after this.
    component_view_state().thumbnail.Destroy();
    frame->Invalidate();
    if (m_window_box.GetSafeHwnd()) m_window_box.Invalidate();
}

void cl_skp_lib_select_dlg::refresh_selection_geometry()
{
    // The reload runs only while the panel is shown and no Place Adjacent command is in progress
    // (m_in_adjacent_command).
    if (m_adjacent_shown && !m_in_adjacent_command && preview_has_imager()) load_selection_geometry();
}

void cl_skp_lib_select_dlg::set_view_from_camera()
{
    cl_zev_host* ruby = zev_host();
    if (!ruby) return;
    try {
        // With no active model, the angles keep their current values.
        if (zev_host_is_nil(ruby->get_active_model())) return;
        fpt32 d = ruby->get_sketchup_camera_direction(), up = ruby->get_sketchup_camera_up();
        cl_component_preview_view& view = component_view_state();
        // The camera direction and the up vector's x and y are turned into the stored azimuth and
        // elevation; no render follows here.
        view_angles_from_camera(d.x, d.y, d.z, up.x, up.y, view.azimuth, view.elevation);
    } catch (const zev_ruby_unwind&) {
        // The unwind exception is passed on unchanged. Any other failure is only traced, and the
        // angles stay as they were.
        throw;
    } catch (...) {
        ZTRACE("The camera cannot be read");
    }
}

// ---- the view and rotation buttons ----

void cl_skp_lib_select_dlg::set_view(int azimuth, int elevation)
{
    cl_component_preview_view& view = component_view_state();
    view.azimuth = azimuth;
    view.elevation = elevation;
    // The angles are stored even without an imager or box, so the next render uses them. Nothing
    // wraps them here; the next drag does.
    if (preview_has_imager() && m_window_box.GetSafeHwnd()) m_window_box.relayout_preview(true);
}

// Each view button stores a fixed pair of angles. Iso2 (-45, -45) is the same pair reset_view
// sets.
void cl_skp_lib_select_dlg::OnViewFront() { set_view(0, 0); }
void cl_skp_lib_select_dlg::OnViewBack() { set_view(180, 0); }
void cl_skp_lib_select_dlg::OnViewLeft() { set_view(90, 0); }
void cl_skp_lib_select_dlg::OnViewRight() { set_view(-90, 0); }
void cl_skp_lib_select_dlg::OnViewTop() { set_view(0, -90); }
void cl_skp_lib_select_dlg::OnViewIso() { set_view(45, -45); }
void cl_skp_lib_select_dlg::OnViewIso2() { set_view(-45, -45); }

void cl_skp_lib_select_dlg::OnRotatePlus()
{
    if (!preview_has_imager()) return;
    double& r = component_view_state().rotation;
    // Rotation steps by 90 and stays in [0, 360). Example: 270 + 90 = 360, which becomes 0.
    r += 90;
    if (r >= 360) r -= 360;
    display_opengl();
}

void cl_skp_lib_select_dlg::OnRotateMinus()
{
    if (!preview_has_imager()) return;
    double& r = component_view_state().rotation;
    r -= 90;
    // Example: 0 - 90 = -90, which becomes 270.
    if (r < 0) r += 360;
    display_opengl();
}

void cl_skp_lib_select_dlg::OnCamera()
{
    if (!preview_has_imager()) return;
    // The camera's angles are taken first, so the reload that follows renders from them.
    set_view_from_camera();
    load_selection_geometry();
}

void cl_skp_lib_select_dlg::after_toggle(std::initializer_list<int> repaint)
{
    if (preview_has_imager()) {
        // With an imager the preview is rendered twice: once by display_opengl and once by
        // relayout_preview at the box's own doubled size.
        display_opengl();
        if (m_window_box.GetSafeHwnd()) m_window_box.relayout_preview(true);
    }
    // The listed buttons are repainted even without an imager, so their pictures follow the new
    // state that button_picture reads.
    for (int id : repaint)
        if (CWnd* w = GetDlgItem(id)) w->Invalidate();
}

void cl_skp_lib_select_dlg::OnWireframe()
{
    // The Wireframe button then shows the opposite picture and draws as pressed.
    component_view_state().wireframe = !component_view_state().wireframe;
    after_toggle({IDC_CL_WIREFRAME});
}

void cl_skp_lib_select_dlg::OnZoom()
{
    component_view_state().zoom = !component_view_state().zoom;
    after_toggle({IDC_CL_ZOOM});
}

void cl_skp_lib_select_dlg::set_height_mode(int mode)
{
    // Modes 0 to 3 belong to the TB, TT, BB and BT buttons. All four are repainted, so only the
    // chosen one shows its "on" picture.
    component_view_state().height_mode = mode;
    after_toggle({IDC_CL_HEIGHT_TB, IDC_CL_HEIGHT_TT, IDC_CL_HEIGHT_BB, IDC_CL_HEIGHT_BT});
}

void cl_skp_lib_select_dlg::OnHeightTB() { set_height_mode(0); }
void cl_skp_lib_select_dlg::OnHeightTT() { set_height_mode(1); }
void cl_skp_lib_select_dlg::OnHeightBB() { set_height_mode(2); }
void cl_skp_lib_select_dlg::OnHeightBT() { set_height_mode(3); }

// ---- the placement panel ----

bool cl_skp_lib_select_dlg::wheel_click(bool)
{
    CWnd* wheel = GetDlgItem(IDC_CL_WHEEL);
    if (!wheel || !preview_has_imager()) return false;
    CPoint at;
    // The cursor is read at handling time and converted to the wheel's client coordinates, then
    // measured from the wheel's centre, with half its width as the radius.
    GetCursorPos(&at);
    wheel->ScreenToClient(&at);
    CRect r;
    wheel->GetClientRect(&r);
    const int side = direction_wheel_side(at.x - r.Width() / 2, at.y - r.Height() / 2, r.Width() / 2, preview_view_angle(),
                                          m_footprint_half_width, m_footprint_half_depth);
    // Example: on a 160-wide wheel, a click at (85,80) is 5 pixels from the centre, inside the
    // dead centre, so it returns false.
    if (side < 0) return false;
    cl_component_preview_view& view = component_view_state();
    // Clicking the side already chosen still returns true, but nothing is rendered again.
    if (side != view.adjacent_direction) {
        set_adjacent_direction(side);
        view.adjacent_panel_shown = true;
        display_opengl();
        wheel->Invalidate();
    }
    return true;
}

void cl_skp_lib_select_dlg::OnWheel() { wheel_click(false); }

void cl_skp_lib_select_dlg::OnWheelDouble()
{
    // A double-click places only when the click landed on a side.
    if (wheel_click(true)) OnPlaceAdjacent();
}

void cl_skp_lib_select_dlg::OnPlaceAdjacent()
{
    if (!preview_has_imager() || m_in_adjacent_command) return;
    // The flag is set before the script runs, so refresh_selection_geometry and a second Place
    // Adjacent do nothing while it is set.
    m_in_adjacent_command = true;
    run_script_function(zev_script::PLACE_ADJACENT);
    load_selection_geometry();
}

void cl_skp_lib_select_dlg::OnAdjacentPanel()
{
    // The selection is checked on every click, whether the panel is opening or closing.
    run_script_function(zev_script::CHECK_SELECTION_SET);
    cl_component_preview_view& view = component_view_state();
    if (m_adjacent_shown) {
        CWnd* title = GetDlgItem(IDC_CL_PANEL_TITLE);
        CPoint at;
        GetCursorPos(&at);
        CRect r;
        if (title) {
            title->GetWindowRect(&r);
            // While the panel is shown, only a click in the close mark's corner closes it.
            // Example: with the title's top at 200 and right edge at 400, a click at (380,210)
            // closes it, while one at (360,210) is 40 pixels from the edge and does not. Without a
            // title control, any click closes the panel.
            if (!(at.y - r.top < 24 && r.right - at.x < 30 && at.y >= r.top && at.x <= r.right)) return;
        }
        m_adjacent_shown = false;
        if (preview_has_imager()) {
            view.adjacent_panel_shown = false;
            display_opengl();
        }
        position_buttons();
        run_script_function(zev_script::CLEAR_PLACE_ADJACENT_OBSERVERS);
        return;
    }
    run_script_function(zev_script::LIBRARY_STOP);
    m_adjacent_shown = true;
    position_buttons();
    if (preview_has_imager()) {
        // The stored direction is written back, so its command text is set again when the panel
        // opens.
        set_adjacent_direction(view.adjacent_direction);
        view.adjacent_panel_shown = true;
        // The selection is exported only when the imager holds no geometry yet.
        if (preview_geometry_count() == 0) {
            // The selection is finished and the loading mode ends, so that the component's
            // geometry that follows is the component's.
            preview_begin_selection();
            run_script_function(zev_script::EXPORT_SELECTION_TO_OPENGL);
            preview_end_selection();
        }
        display_opengl();
        for (int id : {IDC_CL_WIREFRAME, IDC_CL_ZOOM})
            if (CWnd* w = GetDlgItem(id)) w->Invalidate();
    }
    // Observers are set when the panel opens and cleared when it closes.
    run_script_function(zev_script::SET_PLACE_ADJACENT_OBSERVERS);
}

// ---- drawing ----

cl_ext_image* cl_skp_lib_select_dlg::button_picture(int id, bool& selected)
{
    const cl_component_preview_view& view = component_view_state();
    // Buttons that are not toggles never draw as pressed.
    selected = false;
    switch (id) {
    case IDC_CL_VIEW_ISO: return &m_images[P_VIEW_ISO];
    case IDC_CL_VIEW_ISO2: return &m_images[P_VIEW_ISO2];
    case IDC_CL_VIEW_TOP: return &m_images[P_VIEW_TOP];
    case IDC_CL_VIEW_LEFT: return &m_images[P_VIEW_LEFT];
    case IDC_CL_VIEW_RIGHT: return &m_images[P_VIEW_RIGHT];
    case IDC_CL_VIEW_FRONT: return &m_images[P_VIEW_FRONT];
    case IDC_CL_VIEW_BACK: return &m_images[P_VIEW_BACK];
    case IDC_CL_ROTATE_PLUS: return &m_images[P_CCW];
    case IDC_CL_ROTATE_MINUS: return &m_images[P_CW];
    case IDC_CL_SPRAY: return &m_images[P_SPRAY];
    case IDC_CL_EXPAND: return &m_images[P_EXPAND];
    case IDC_CL_COLLAPSE: return &m_images[P_SHRINK];
    case IDC_CL_WEB_SEARCH: return &m_images[P_WEB];
    case IDC_CL_PART_SEARCH: return &m_images[P_SEARCH];
    case IDC_CL_REFRESH:
    // Refresh and Camera share one picture.
    case IDC_CL_CAMERA: return &m_images[P_REFRESH];
    // The toggles show the picture of the state a click switches to, and draw as pressed while
    // they are on.
    case IDC_CL_WIREFRAME: selected = view.wireframe; return &m_images[view.wireframe ? P_SOLID : P_WIREFRAME];
    case IDC_CL_ZOOM: selected = view.zoom; return &m_images[view.zoom ? P_ZOOM_OUT : P_ZOOM_IN];
    case IDC_CL_HEIGHT_TB: selected = view.height_mode == 0; return &m_images[selected ? P_TB_ON : P_TB];
    case IDC_CL_HEIGHT_TT: selected = view.height_mode == 1; return &m_images[selected ? P_TT_ON : P_TT];
    case IDC_CL_HEIGHT_BB: selected = view.height_mode == 2; return &m_images[selected ? P_BB_ON : P_BB];
    case IDC_CL_HEIGHT_BT: selected = view.height_mode == 3; return &m_images[selected ? P_BT_ON : P_BT];
    case IDC_CL_PLACE_ADJACENT2: return &m_component_image;
    // Unknown ids get no picture, and OnDrawItem leaves them to default drawing.
    default: return nullptr;
    }
}

void cl_skp_lib_select_dlg::draw_wheel(HDC dc, const RECT& r)
{
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_BUMP, BF_RECT);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int cx = r.left + w / 2, cy = r.top + h / 2;
    HPEN circle_pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, circle_pen);
    // The null brush leaves the ring unfilled, so the face colour shows inside it.
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, r.left + 4, r.top + 4, r.right - 4, r.bottom - 4);
    // The selection's footprint, its half sizes kept for the click test.
    double hw = 0, hd = 0;
    preview_selection_half_extents(hw, hd);
    // Example: a 160-wide wheel gives limit = 152 / 3 * 7 / 4 / 2 ≈ 44.3. The footprint's larger
    // half size is scaled to about 22.2; half sizes 2 and 1 give 22.2 and 11.1, each at least 1.
    const double limit = (w - 8) / 3.0 * 7 / 4 / 2;
    const double largest = std::max(hw, hd);
    if (largest > 0) {
        m_footprint_half_width = std::max(1.0, hw / largest * limit / 2);
        m_footprint_half_depth = std::max(1.0, hd / largest * limit / 2);
    } else {
        // Zero half sizes make direction_wheel_side use plain 45° sectors, and the footprint
        // rectangle shrinks to a point.
        m_footprint_half_width = m_footprint_half_depth = 0;
    }
    HBRUSH grey = CreateSolidBrush(0xC0C0C0);
    SelectObject(dc, grey);
    const int fw = int(m_footprint_half_width), fd = int(m_footprint_half_depth);
    Rectangle(dc, cx - fw, cy - fd, cx + fw, cy + fd);
    SelectObject(dc, old_brush);
    DeleteObject(grey);
    // The axes: red x, green y.
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), green = CreatePen(PS_SOLID, 1, RGB(0, 160, 0));
    SelectObject(dc, red);
    MoveToEx(dc, cx, cy, nullptr);
    LineTo(dc, r.right - 6, cy);
    SelectObject(dc, green);
    MoveToEx(dc, cx, cy, nullptr);
    LineTo(dc, cx, r.top + 6);
    // One marker a side; the current one in the highlight colour.
    cl_zev_host* ruby = zev_host();
    // The fallback colour is used when there is no host.
    const COLORREF highlight = ruby ? ruby->get_rendering_option_COLORREF("HighlightColor", 0x00FFFF) : 0x00FFFF;
    // Example: width 160 gives radius max(3, 152 / 16) = 9 and reach 76 - 9 - 2 = 65.
    const int radius = std::max(3, (w - 8) / 16);
    const double reach = (w - 8) / 2.0 - radius - 2;
    for (int side = 0; side < 9; ++side) {
        int mx = cx, my = cy;
        if (side < 8) {
            // The middle of the side's sector of the click test, turned with the preview.
            const double a = (side * 45 + 67.5 + preview_view_angle() - 180) / DEGREES;
            mx = cx + int(std::cos(a) * reach);
            my = cy - int(std::sin(a) * reach);
        }
        // Each marker gets its own brush, which is deselected and deleted right after use.
        HBRUSH fill = CreateSolidBrush(side == component_view_state().adjacent_direction ? highlight : 0xA0A0A0);
        SelectObject(dc, fill);
        // The circle pen is selected again because the red and green axis pens are still selected
        // at this point.
        SelectObject(dc, circle_pen);
        Ellipse(dc, mx - radius, my - radius, mx + radius, my + radius);
        SelectObject(dc, old_brush);
        DeleteObject(fill);
    }
    // The old pen is restored before the pens are deleted, so none of them is still selected into
    // the DC when deleted.
    SelectObject(dc, old_pen);
    DeleteObject(circle_pen);
    DeleteObject(red);
    DeleteObject(green);
}

void cl_skp_lib_select_dlg::OnDrawItem(int id, LPDRAWITEMSTRUCT draw)
{
    HDC dc = draw->hDC;
    RECT button = draw->rcItem;
    switch (id) {
    case IDC_CL_PREVIEW:
        // The box paints the preview; under it the frame shows the same.
        FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
        if (m_window_box.GetSafeHwnd()) {
            CDC frame_dc;
            frame_dc.Attach(dc);
            m_window_box.draw_preview(&frame_dc);
            frame_dc.Detach();
            m_window_box.Invalidate();
        }
        return;
    case IDC_CL_WHEEL: draw_wheel(dc, button); return;
    case IDC_CL_PANEL_TITLE: {
        FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &button, EDGE_RAISED, BF_RECT);
        SetBkMode(dc, TRANSPARENT);
        RECT text = button;
        DrawTextA(dc, "Place Adjacent Wizard", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The close mark spans 6 to 14 pixels from the right edge, inside the 30 by 24 pixel
        // corner that OnAdjacentPanel tests for clicks.
        if (m_adjacent_shown) {
            // The close mark in the corner that closes the panel.
            MoveToEx(dc, button.right - 14, button.top + 4, nullptr);
            LineTo(dc, button.right - 6, button.top + 12);
            MoveToEx(dc, button.right - 6, button.top + 4, nullptr);
            LineTo(dc, button.right - 14, button.top + 12);
        }
        return;
    }
    case IDC_CL_PLACE:
    case IDC_CL_PLACE_ADJACENT: {
        cl_ext_image& picture = id == IDC_CL_PLACE ? m_images[P_PLACE] : m_component_image;
        CString caption = id == IDC_CL_PLACE ? CString("Place   ")
                          : m_full_path.IsEmpty() ? CString("Place Adjacent      ")
                                                  : component_base_name(m_full_path) + "      ";
        FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
        if (picture.IsValid()) draw_cbutton_image(dc, button, nullptr, draw->itemState, picture, false, false, "", "");
        DrawEdge(dc, &button, (draw->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor((draw->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        RECT text = button;
        DrawTextA(dc, caption.GetString(), caption.GetLength(), &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    default: break;
    }
    bool selected = false;
    cl_ext_image* picture = button_picture(id, selected);
    if (!picture) {
        Default();
        return;
    }
    FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
    if (picture->IsValid())
        draw_cbutton_image(dc, button, hover_button(id), draw->itemState | (selected ? ODS_SELECTED : 0), *picture, false, false,
                           "", "");
    else
        DrawEdge(dc, &button, selected ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

// ---- the layout ----

void cl_skp_lib_select_dlg::position_buttons()
{
    CWnd* place = GetDlgItem(IDC_CL_PLACE);
    // Layout needs the dialog's window and the Place button, whose height sets the height of every
    // button.
    if (!GetSafeHwnd() || !place) return;
    CWnd* close = GetDlgItem(IDCANCEL);
    if (!close) {
        ZERROR("Cannot resize Close button.");
        return;
    }
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    CRect pr;
    place->GetWindowRect(&pr);
    // Example: with no Place height yet, the bottom row is 22 high and its top is H - 24.
    const int bh = pr.Height() > 0 ? pr.Height() : 22;
    const int bottom = H - 2, row_top = bottom - bh;
    const bool opengl = use_opengl();
    // Controls are moved without repainting; the whole dialog is invalidated once at the end.
    // Negative sizes are clamped to 0.
    auto put = [&](int id, int x, int y, int w, int h, bool show = true) {
        if (CWnd* c = GetDlgItem(id)) {
            c->MoveWindow(x, y, std::max(0, w), std::max(0, h), FALSE);
            c->ShowWindow(show ? SW_SHOW : SW_HIDE);
        }
    };
    // The bottom line, from the right.
    const int close_left = W - 14 - 68;
    put(IDCANCEL, close_left, row_top, 68, bh);
    int right_start = close_left;
    const bool adjacent_button = m_adjacent_shown && opengl;
    if (CWnd* adj = GetDlgItem(IDC_CL_PLACE_ADJACENT)) {
        CRect ar;
        adj->GetWindowRect(&ar);
        const int aw = ar.Width() > 0 ? ar.Width() : 90;
        // Place Adjacent keeps its current width (90 if it has none). It is shown only while the
        // panel is open and OpenGL is on, and only then does Place move left of it.
        put(IDC_CL_PLACE_ADJACENT, close_left - 2 - aw, row_top, aw, bh, adjacent_button);
        if (adjacent_button) right_start = close_left - 2 - aw;
    }
    const int place_left = right_start - 70;
    put(IDC_CL_PLACE, place_left, row_top, 68, bh);
    // Spray is always hidden.
    put(IDC_CL_SPRAY, place_left - 2 - bh, row_top, bh, bh, false);

    // The dialog has three columns of width c. When the pane is wider than c, the first two
    // columns shrink so the third column fits the pane. Example: W = 608 gives c = 200, and a
    // 260-wide pane gives c = 170. The width is never below 80.
    int c = (W - 8) / 3;
    if (m_place_pane && c < m_pane_width) c = (W - m_pane_width - 8) / 2;
    c = std::max(c, 80);
    // The tree and its buttons.
    const int tree_bottom = H >= 150 ? row_top - 2 - bh - 2 : row_top - 2;
    put(IDC_CL_TREE, 2, 2, c - 2, tree_bottom - 2);
    const int tree_buttons_y = H >= 150 ? tree_bottom + 2 : 2;
    put(IDC_CL_EXPAND, 2, tree_buttons_y, bh, bh);
    put(IDC_CL_COLLAPSE, 4 + bh, tree_buttons_y, bh, bh);
    put(IDC_CL_REFRESH, 6 + 2 * bh, tree_buttons_y, bh, bh);
    // The search controls at the foot (or the head) of the second column.
    const int col2 = c + 4, col2_end = 2 * c + 4;
    const int search_h = bh + 18;
    // At 200 or more pixels high, the search group sits at the foot of the second column with the
    // view radios at its top. Lower than that, the group goes to the top and the radios follow it.
    const int search_top = H >= 200 ? row_top - 2 - search_h : 2;
    put(IDC_CL_SEARCH_GROUP, col2, search_top, col2_end - col2, search_h);
    put(IDC_CL_PART_SEARCH, col2_end - 4 - bh, search_top + 14, bh, bh);
    put(IDC_CL_WEB_SEARCH, col2_end - 6 - 2 * bh, search_top + 14, bh, bh);
    put(IDC_CL_SEARCH_TEXT, c + 8, search_top + 14, col2_end - 6 - 2 * bh - 2 - (c + 8), bh);
    // The view choice and the list.
    const int radio_top = H >= 200 ? 2 : search_top + search_h + 2;
    // The list radio is at most 50 wide. Example: c = 200 gives min(83, 50) = 50, and the
    // thumbnails radio is 112 wide.
    const int list_w = std::min(3 * c / 7 - 2, 50);
    put(IDC_CL_SHOW_LIST, col2, radio_top, list_w, 16);
    put(IDC_CL_SHOW_THUMBNAILS, col2 + list_w + 2, radio_top, 4 * c / 7 - 2, 16);
    const int list_bottom = H >= 200 ? search_top - 2 : row_top - 2;
    put(IDC_CL_LIST, col2, radio_top + 18, col2_end - col2, list_bottom - radio_top - 18);
    // In thumbnail mode the icons are rearranged to fit the list's new size.
    if (m_view_mode == 1) m_list.Arrange(LVA_DEFAULT);
    put(IDC_CL_DESCRIPTION, 2 * c + 6, row_top - 2 - 16, W - 2 - (2 * c + 6), 16);
    // The preview column: the view buttons along its top.
    const int col3 = 2 * c + 8, col3_end = W - 2;
    int y = 2;
    const int views[] = {IDC_CL_VIEW_ISO, IDC_CL_VIEW_ISO2, IDC_CL_VIEW_TOP, IDC_CL_VIEW_LEFT,
                         IDC_CL_VIEW_RIGHT, IDC_CL_VIEW_FRONT, IDC_CL_VIEW_BACK};
    if (opengl) {
        int x = col3 + 4, rows = 1;
        for (int id : views) {
            // View buttons wrap into rows. Example: col3 = 408, col3_end = 598 and bh = 22 fit all
            // seven in one row, so the group is 42 high and y becomes 46.
            if (x + bh > col3_end - 4) {
                x = col3 + 4;
                ++rows;
            }
            put(id, x, y + 14 + (rows - 1) * (bh + 2), bh, bh);
            x += bh + 2;
        }
        put(IDC_CL_VIEW_GROUP, col3, y, col3_end - col3, 14 + rows * (bh + 2) + 4);
        y += 14 + rows * (bh + 2) + 6;
    } else {
        // Without OpenGL, the view buttons and their group are hidden at zero size.
        for (int id : views) put(id, 0, 0, 0, 0, false);
        put(IDC_CL_VIEW_GROUP, 0, 0, 0, 0, false);
    }
    // The frame and, while the panel is shown, the wheel and the pane under it.
    const int description_top = row_top - 2 - 16;
    // The panel's title is always there (it opens the panel); the wheel and pane only while shown.
    const int title_h = 24;
    const int pane_space = m_adjacent_shown ? std::max(0, m_pane_height) + 2 : 0;
    int frame_w = col3_end - col3;
    // The wheel is square, up to 160 wide, and has no size while the panel is closed.
    int s = m_adjacent_shown ? std::min(frame_w, 160) : 0;
    int frame_h = description_top - 2 - y - title_h - pane_space - s;
    // If the frame would be less than half its width tall, the wheel gives up half the shortfall,
    // but stays at least 24. Example: frame_w = 190, s = 160 and frame_h = 60 give overlap 35, s =
    // 143 and frame_h = 77.
    if (s > 0 && frame_h < frame_w / 2) {
        const int overlap = frame_w / 2 - frame_h;
        s = std::max(24, s - overlap / 2);
        frame_h = description_top - 2 - y - title_h - pane_space - s;
    }
    frame_h = std::max(frame_h, 24);
    put(IDC_CL_PREVIEW, col3, y, frame_w, frame_h);
    // The box takes exactly the frame's rectangle, so it paints over it.
    if (m_window_box.GetSafeHwnd()) m_window_box.MoveWindow(col3, y, frame_w, frame_h, FALSE);
    m_wheel_size = s;
    const int strip_ids[] = {IDC_CL_WIREFRAME, IDC_CL_ZOOM, IDC_CL_ROTATE_PLUS, IDC_CL_ROTATE_MINUS, IDC_CL_CAMERA,
                             IDC_CL_HEIGHT_TB, IDC_CL_HEIGHT_TT, IDC_CL_HEIGHT_BB, IDC_CL_HEIGHT_BT};
    const int h2 = bh + 2;
    // Each strip button shows only when the wheel is tall enough for its row. Example: with bh =
    // 22, Wireframe needs s > 24, Zoom s > 48, Camera and the heights s > 72, and rotate-minus s >
    // 96. Rotate-plus shows whenever the panel is shown.
    const bool shown_by_size[] = {s > bh + 2, s > 2 * bh + 4, true, s > 4 * bh + 8, s > 3 * h2,
                                  s > 3 * h2, s > 3 * h2, s > 3 * h2, s > 3 * h2};
    int panel_y = y + frame_h + 2;
    put(IDC_CL_PANEL_TITLE, col3, panel_y, frame_w, 22, true);
    panel_y += 24;
    for (int i = 0; i < 9; ++i) {
        // The first five strip buttons stack in the rightmost column; the four height buttons fill
        // rows 0 to 3 of the column to its left.
        const int column = i < 5 ? 0 : 1;
        const int row = i < 5 ? i : i - 5;
        put(strip_ids[i], col3_end - (column + 1) * (bh + 2), panel_y + 4 + row * (bh + 2), bh, bh,
            m_adjacent_shown && shown_by_size[i]);
    }
    // The wheel is centred in the frame's width left over after the two button columns.
    put(IDC_CL_WHEEL, col3 + std::max(0, (frame_w - 2 * (bh + 2) - s) / 2), panel_y, s, s, m_adjacent_shown);
    put(IDC_CL_PLACE_ADJACENT2, 0, 0, 0, 0, false);
    if (m_place_pane && m_place_pane->GetSafeHwnd()) {
        if (m_adjacent_shown) {
            // The pane goes under the wheel, no wider than the frame.
            m_place_pane->MoveWindow(col3, panel_y + s + 2, std::min(frame_w, m_pane_width), m_pane_height, FALSE);
            m_place_pane->ShowWindow(SW_SHOW);
        } else {
            m_place_pane->ShowWindow(SW_HIDE);
        }
    }
    Invalidate();
    // The placement is saved after every layout.
    save_window_placement();
}
