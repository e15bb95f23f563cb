// The process-wide preview state and the preview box: painting the last picture (or the
// thumbnail), rendering a new one at twice the box's inner side, and turning the view by dragging.
#include "zev/components/zev_component_preview.h"

#include <algorithm>

#include "zev/base/zev_globals.h"
#include "zev/base/zev_trace.h"
#include "zev/components/zev_opengl_imager.h"
#include "zev/imaging/zev_point_rotation.h"

// The view cannot be copied, so it is the only owner of its picture; clearing the picture here
// releases the bitmap and the CImage together.
cl_component_preview_view::~cl_component_preview_view() { set_picture(nullptr); }

void cl_component_preview_view::set_picture(HBITMAP bitmap)
{
    // The old bitmap is detached and deleted with DeleteObject before its CImage is deleted, so
    // each bitmap is freed exactly once, and only here.
    if (picture) {
        HBITMAP old = picture->Detach();
        if (old) DeleteObject(old);
        delete picture;
        picture = nullptr;
    }
    // A null bitmap leaves picture null, and draw_preview then fills the inner area white.
    if (bitmap) {
        picture = new CImage;
        picture->Attach(bitmap);
    }
}

// These are the same values as the field initializers in the header. active_imager is left alone,
// so an owner can reset the view without losing its imager.
void cl_component_preview_data::reset_view()
{
    view.set_picture(nullptr);
    view.thumbnail = cl_ext_image();
    view.azimuth = -45;
    view.elevation = -45;
    view.rotation = 0.0;
    view.adjacent_direction = 0;
    view.adjacent_panel_shown = false;
    view.wireframe = false;
    view.zoom = false;
    view.height_mode = 2;
}

// Starts from +y, tilts it about x by the elevation, then spins it about z by the azimuth. The
// order matters: the z turn must come last so that it carries the tilted vector around. With both
// angles 0 the direction stays (0, 1, 0).
fpt cl_component_preview_data::view_direction() const
{
    fpt d{0.0, 1.0, 0.0};
    rotate_point_about_x(d, d, double(view.elevation));
    rotate_point_about_z(d, d, double(view.azimuth));
    return d;
}

void cl_component_preview_data::turn_by_drag(int dx, int dy)
{
    int& elevation = view.elevation;
    int& azimuth = view.azimuth;
    // dy is applied first, so the upside-down test below sees the new elevation.
    elevation += dy;
    // Upside down, a drag to the right turns the other way.
    if (elevation >= -270 && elevation < -90) dx = -dx;
    // Outside the upside-down band, a drag to the right (dx > 0) lowers the azimuth.
    azimuth -= dx;
    // Keeps elevation in [-270, 90). Example: 80 + 15 = 95, and 95 - ((95 + 270) / 360) * 360 = 95
    // - 360 = -265.
    if (elevation >= 90) elevation -= ((elevation + 270) / 360) * 360;
    // Example: -265 - 10 = -275, and -275 + ((-271 + 275) / 360) * 360 + 360 = -275 + 0 + 360 =
    // 85.
    if (elevation < -270) elevation += ((-271 - elevation) / 360) * 360 + 360;
    // Keeps azimuth in [-180, 180). Example: 170 - (-15) = 185, and 185 - ((185 + 180) / 360) *
    // 360 = -175. A view stored at 180 (Back) wraps to -180 on its next drag.
    if (azimuth >= 180) azimuth -= ((azimuth + 180) / 360) * 360;
    // Example: -175 - 10 = -185, and -185 + ((-181 + 185) / 360) * 360 + 360 = 175.
    if (azimuth < -180) azimuth += ((-181 - azimuth) / 360) * 360 + 360;
}

cl_component_preview_data& get_component_preview_data()
{
    // Never destroyed: a picture left at exit must not outlive the bitmaps' own tables.
    static cl_component_preview_data* data = new cl_component_preview_data;
    return *data;
}

// ---- the box ------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(cl_d1_window_box, CWnd)

bool cl_d1_window_box::dragging = false;
// Both members are static, so every box shares one drag flag and one last point.
CPoint cl_d1_window_box::last_point;

// Erasing the background does nothing (OnEraseBkgnd returns TRUE); each paint draws the frame and
// the inner area itself.
BEGIN_MESSAGE_MAP(cl_d1_window_box, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL cl_d1_window_box::Create(CWnd* parent, const CRect& dialog_units_rect)
{
    // MapDialogRect needs the parent's window to turn dialog units into pixels, so creation fails
    // without one.
    if (!parent || !parent->GetSafeHwnd()) return FALSE;
    CRect r = dialog_units_rect;
    ::MapDialogRect(parent->GetSafeHwnd(), &r);
    // An owner-drawn button makes its parent receive WM_DRAWITEM; per the header, that message
    // comes back reflected to zev_reflect_draw_item, which paints the box.
    return CreateEx(WS_EX_NOPARENTNOTIFY | WS_EX_ACCEPTFILES, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, parent, 0);
}

void cl_d1_window_box::OnLButtonDown(UINT flags, CPoint point)
{
    // The press point is where the first drag delta is measured from; OnMouseMove then turns the
    // view only while dragging is set.
    last_point = point;
    dragging = true;
    ZTRACE("OnLButtonDown nFlags  %d  point  %d, %d", int(flags), int(point.x), int(point.y));
    Default();
}

void cl_d1_window_box::OnMouseMove(UINT flags, CPoint point)
{
    // A flags value of 0 means no mouse button or modifier key is held, so the drag ends. A move
    // with any flag set keeps turning while dragging is on.
    if (flags == 0) {
        dragging = false;
        Default();
        return;
    }
    if (dragging) {
        // The y delta is reversed, so moving the mouse up raises the elevation. Example: going
        // from (100,100) to (110,95) gives dx = 10 and dy = 5, so elevation rises by 5 and azimuth
        // falls by 10 (unless the view is upside down).
        get_component_preview_data().turn_by_drag(point.x - last_point.x, last_point.y - point.y);
        // Each move event renders a whole new picture at the new angles.
        relayout_preview(true);
        // The point is updated after the render, so each delta is measured from the previous event
        // rather than from the press.
        last_point = point;
    }
    Default();
}

void cl_d1_window_box::relayout_preview(bool recompute)
{
    cl_component_preview_data& data = get_component_preview_data();
    cl_opengl_imager* imager = data.active_imager;
    // Without an imager or a window there is nothing to render, and the old picture stays.
    if (!imager || !GetSafeHwnd()) return;
    CRect r;
    GetWindowRect(&r);
    // The old picture is dropped before rendering, so a failed render leaves no picture and the
    // box paints white.
    data.view.set_picture(nullptr);
    const fpt direction = data.view_direction();
    imager->make_current();
    // Twice the inner size: the picture is shrunk into the box, which smooths its edges. Both
    // sides are doubled, so that a box that is not square shows the model undistorted.
    imager->set_size(std::max(1, (r.Width() - 4) * 2), std::max(1, (r.Height() - 4) * 2));
    imager->set_view_direction(direction);
    // On success the view takes ownership of the returned bitmap.
    if (HBITMAP bitmap = imager->render_to_bitmap(recompute)) data.view.set_picture(bitmap);
    if (CWnd* parent = GetParent()) {
        for (int id : {ZEV_IDC_PREVIEW_FRAME, ZEV_IDC_PREVIEW_LABEL}) {
            if (CWnd* w = parent->GetDlgItem(id)) {
                w->Invalidate();
                w->UpdateWindow();
            }
        }
    }
    // The box is invalidated without erasing and painted at once, so the new picture shows before
    // the next drag event.
    Invalidate(FALSE);
    UpdateWindow();
}

void cl_d1_window_box::draw_preview(CDC* dc)
{
    if (!dc) return;
    cl_component_preview_data& data = get_component_preview_data();
    CRect r;
    GetClientRect(&r);
    CPen frame_pen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    CPen shadow_pen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen window_pen(PS_SOLID, 1, GetSysColor(COLOR_WINDOW));
    const COLORREF white = RGB(255, 255, 255);
    CPen* old_pen = dc->SelectObject(&shadow_pen);
    // The outer ring is the shadow colour along the top and left and the window colour along the
    // bottom and right; the inner ring is the frame colour along the top and left, giving a sunken
    // edge.
    dc->MoveTo(r.left, r.bottom - 1);
    dc->LineTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
    dc->SelectObject(&window_pen);
    dc->MoveTo(r.left, r.bottom - 1);
    dc->LineTo(r.right - 1, r.bottom - 1);
    dc->LineTo(r.right - 1, r.top);
    InflateRect(&r, -1, -1);
    dc->SelectObject(&frame_pen);
    dc->MoveTo(r.left, r.bottom - 1);
    dc->LineTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
    // After these steps the fill area starts 2 pixels in at top and left and 1 pixel in at bottom
    // and right. Example: a client of (0,0,100,100) becomes (2,2,99,99).
    r.left += 1;
    r.top += 1;
    dc->SelectObject(old_pen);

    if (get_global_variable_array().get_global_bool("bvos_use_opengl", false, 0)) {
        CImage* picture = data.view.picture;
        if (picture && data.active_imager) {
            // The imager holds no component geometry, so a message naming the component stands in
            // for the picture.
            if (!data.active_imager->has_component_geometry()) {
                dc->FillSolidRect(&r, white);
                CString text;
                text.Format("Could not load geometry in this component:\r\n\r\n%s\r\nfor preview.",
                            (const char*)get_global_variable_array().get_global_String("sff_skp_scomponent", false, 0));
                CRect t = r;
                InflateRect(&t, -10, -10);
                HGDIOBJ old_font = dc->SelectObject(GetStockObject(ANSI_VAR_FONT));
                dc->SetTextColor(RGB(0, 0, 255));
                dc->SetBkColor(white);
                dc->DrawText(text, &t, DT_WORDBREAK | DT_NOPREFIX);
                dc->SelectObject(old_font);
            } else {
                CRect c;
                GetClientRect(&c);
                // The picture is stretched into the client area minus 2 pixels on every side, past
                // both frame lines. Example: a 100x100 client gives a 96x96 target at (2,2).
                const int w = c.Width() - 4, h = c.Height() - 4;
                if (w >= 1 && h >= 1) {
                    // HALFTONE averages source pixels, so the doubled render is smoothed as it
                    // shrinks; the previous mode is restored afterwards.
                    int old_mode = dc->SetStretchBltMode(HALFTONE);
                    picture->StretchBlt(dc->m_hDC, 2, 2, w, h, SRCCOPY);
                    dc->SetStretchBltMode(old_mode);
                }
            }
        } else if (!picture) {
            // No picture at all (for example, a failed render) shows a white area.
            dc->FillSolidRect(&r, white);
        }
        return;
    }
    dc->FillSolidRect(&r, white);
    cl_ext_image& thumb = data.view.thumbnail;
    if (thumb.GetWidth() > 0 && thumb.GetHeight() > 0) {
        // The largest rectangle of the thumbnail's proportions that fits, centred.
        const double sx = double(r.Width()) / thumb.GetWidth(), sy = double(r.Height()) / thumb.GetHeight();
        const double s = std::min(sx, sy);
        const int w = int(thumb.GetWidth() * s), h = int(thumb.GetHeight() * s);
        RECT target{r.left + (r.Width() - w) / 2, r.top + (r.Height() - h) / 2, 0, 0};
        target.right = target.left + w;
        target.bottom = target.top + h;
        thumb.Draw(dc->m_hDC, target);
    }
}

BOOL cl_d1_window_box::zev_reflect_draw_item(LPDRAWITEMSTRUCT draw)
{
    // FALSE tells the caller the item was not painted.
    if (!draw || !draw->hDC) return FALSE;
    CDC dc;
    // The caller's DC is wrapped only for this call and detached afterwards, so the temporary CDC
    // does not release it.
    dc.Attach(draw->hDC);
    draw_preview(&dc);
    dc.Detach();
    return TRUE;
}
