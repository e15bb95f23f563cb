// The library dialog's lasting preview settings.
#include "zev_component_preview_link.h"

#include <cmath>

cl_component_view_state& component_view_state()
{
    static cl_component_view_state state;
    return state;
}

int wrap_azimuth(int degrees)
{
    degrees %= 360;
    if (degrees >= 180) degrees -= 360;
    if (degrees < -180) degrees += 360;
    return degrees;
}

int wrap_elevation(int degrees)
{
    degrees %= 360;
    if (degrees >= 90) degrees -= 360;
    if (degrees < -270) degrees += 360;
    return degrees;
}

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

// ---- the preview imager ----
// (connected to the imager of the preview box)
bool preview_has_imager() { return false; }
void preview_prepare_imager(int, const fpt&) {}
void preview_begin_selection() {}
void preview_end_selection() {}
int preview_geometry_count() { return 0; }
bool preview_render(CWnd*) { return false; }
double preview_view_angle() { return 0; }
void preview_selection_half_extents(double& half_width, double& half_depth) { half_width = half_depth = 0; }
void preview_destroy() {}
