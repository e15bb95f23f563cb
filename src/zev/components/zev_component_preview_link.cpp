// The library dialog's hold on the preview.
#include "zev_component_preview_link.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zev_adjacent_placement.h"
#include "zev_opengl_imager.h"

// Keeps the library dialog's preview in the shared preview data: one imager pointer, the view
// settings and the picture. The dialog calls preview_prepare_imager, which replaces any earlier
// imager. It then streams selection geometry between preview_begin_selection and
// preview_end_selection. Next, preview_render rebuilds the component from its source copies,
// places it beside the selection and stores a new picture. Finally, preview_destroy deletes the
// imager and clears the picture. The other preview calls read the imager and give zero or false
// when none exists, and the angle helpers turn a camera direction into whole-degree azimuth and
// elevation.
cl_component_preview_view& component_view_state() { return get_component_preview_data().view; }

// C++ % keeps the sign of the dividend, so after it the value lies in (-360, 360), and one
// whole-turn shift brings it into [-180, 180); 530 gives 170, and -190 stays -190 after % and then
// becomes 170.
int wrap_azimuth(int degrees)
{
    degrees %= 360;
    if (degrees >= 180) degrees -= 360;
    if (degrees < -180) degrees += 360;
    return degrees;
}

// Same scheme with the window moved to [-270, 90): 100 becomes -260, and -300 becomes 60.
int wrap_elevation(int degrees)
{
    degrees %= 360;
    if (degrees >= 90) degrees -= 360;
    if (degrees < -270) degrees += 360;
    return degrees;
}

// atan2(dy, dx) is 90 for a camera looking along +y, so subtracting 90 makes that heading azimuth
// 0. When the direction is vertical its horizontal part is zero and gives no heading, so the up
// vector's x and y supply the azimuth and elevation is set to -90. The int casts truncate toward
// zero before wrapping.
void view_angles_from_camera(double dx, double dy, double dz, double ux, double uy, int& azimuth, int& elevation)
{
    constexpr double DEGREES = 180.0 / 3.14159265358979323846;
    double a, e;
    if (dx != 0 || dy != 0) {
        a = std::atan2(dy, dx) * DEGREES - 90;
        e = std::atan2(dz, std::sqrt(dx * dx + dy * dy)) * DEGREES;
    } else {
        a = std::atan2(uy, ux) * DEGREES - 90;
        e = -90;
    }
    azimuth = wrap_azimuth(int(a));
    elevation = wrap_elevation(int(e));
}

// Copying from the source arrays on every call means repeated renders start from the unplaced
// component. Non-const pointers to every triangle vertex and line end of both the component and
// the selection are gathered after the copies, so they address the arrays that get drawn.
void place_adjacent_geometry(cl_opengl_imager& imager, const cl_component_preview_view& view)
{
    imager.component_triangles.Copy(imager.source_component_triangles);
    imager.component_lines.Copy(imager.source_component_lines);
    std::vector<fpt*> component, selection;
    for (int i = 0; i < imager.component_triangles.GetSize(); ++i)
        for (fpt& v : imager.component_triangles[i].vertex) component.push_back(&v);
    for (int i = 0; i < imager.component_lines.GetSize(); ++i) {
        component.push_back(&imager.component_lines[i].from);
        component.push_back(&imager.component_lines[i].to);
    }
    for (int i = 0; i < imager.selection_triangles.GetSize(); ++i)
        for (fpt& v : imager.selection_triangles[i].vertex) selection.push_back(&v);
    for (int i = 0; i < imager.selection_lines.GetSize(); ++i) {
        selection.push_back(&imager.selection_lines[i].from);
        selection.push_back(&imager.selection_lines[i].to);
    }
    cl_adjacent_request request;
    request.rotation = view.rotation;
    request.direction = view.adjacent_direction;
    request.panel_shown = view.adjacent_panel_shown;
    request.height_mode = view.height_mode;
    // The placed bounds and sizes are written back onto the imager; selection_size is what
    // preview_selection_half_extents later halves.
    const cl_adjacent_result r = place_adjacent_points(component, selection, request);
    imager.selection_min = r.selection.minimum;
    imager.selection_max = r.selection.maximum;
    imager.selection_size = r.selection.size();
    imager.component_min = r.component.minimum;
    imager.component_max = r.component.maximum;
    imager.component_size = r.component_size;
    imager.negated_component_min = r.negated_component_minimum;
}

// ---- the preview imager ----

namespace {
// Null before the first prepare and after preview_destroy.
cl_opengl_imager* imager() { return get_component_preview_data().active_imager; }
}  // namespace

bool preview_has_imager() { return imager() != nullptr; }

// Destroying first also clears the old picture. The side is clamped to at least 1 before doubling,
// so 0 or a negative side gives a 2 by 2 target, and 100 gives 200 by 200.
void preview_prepare_imager(int side, const fpt& direction)
{
    preview_destroy();
    auto* made = new cl_opengl_imager;
    get_component_preview_data().active_imager = made;
    made->set_lights(0.7, 0.5);
    made->set_size(2 * std::max(side, 1), 2 * std::max(side, 1));
    made->set_view_direction(direction);
    made->set_clear_color(1.0, 1.0, 1.0);
    made->reset(false);
}

void preview_begin_selection()
{
    // Without an imager these do nothing; selection_loading stays set until preview_end_selection
    // clears it.
    if (cl_opengl_imager* i = imager()) i->selection_loading = true;
}

void preview_end_selection()
{
    if (cl_opengl_imager* i = imager()) {
        i->finish_selection_geometry();
        i->selection_loading = false;
    }
}

int preview_geometry_count()
{
    cl_opengl_imager* i = imager();
    if (!i) return 0;
    return int(i->component_triangles.GetSize() + i->component_lines.GetSize() + i->selection_triangles.GetSize() +
               i->selection_lines.GetSize());
}

// Placement runs on every render, so view setting changes take effect here. The picture is cleared
// before drawing, so any failure leaves none. With a live box window, the box lays out and renders
// itself, and success means it stored a picture. Otherwise the imager renders to a bitmap that is
// handed to the view.
bool preview_render(cl_d1_window_box* box)
{
    cl_component_preview_data& data = get_component_preview_data();
    cl_opengl_imager* i = data.active_imager;
    if (!i) return false;
    place_adjacent_geometry(*i, data.view);
    i->make_current();
    i->discard_display_list();
    data.view.set_picture(nullptr);
    if (box && box->GetSafeHwnd()) {
        // At the box's size and angles, so that the picture fits the box undistorted.
        box->relayout_preview(true);
        return data.view.picture != nullptr;
    }
    HBITMAP bitmap = i->render_to_bitmap(true);
    if (!bitmap) return false;
    data.view.set_picture(bitmap);
    return true;
}

double preview_view_angle()
{
    cl_opengl_imager* i = imager();
    return i ? i->x_axis_screen_angle : 0.0;
}

void preview_selection_half_extents(double& half_width, double& half_depth)
{
    cl_opengl_imager* i = imager();
    half_width = i ? i->selection_size.x / 2 : 0;
    half_depth = i ? i->selection_size.y / 2 : 0;
}

// Deleting a null pointer does nothing, so this may run with no imager; the pointer is cleared so
// the other calls see none.
void preview_destroy()
{
    cl_component_preview_data& data = get_component_preview_data();
    delete data.active_imager;
    data.active_imager = nullptr;
    data.view.set_picture(nullptr);
}
