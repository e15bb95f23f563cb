// What the library dialog keeps of the preview between its windows: the view angles, the
// component's rotation, the placement side, the toggles and the height mode, and the picture of
// the thumbnail preview. They outlive the dialog, so a reopened dialog keeps them.
#pragma once

#include "zev/base/zev_fpt.h"
#include "zev/imaging/zev_ext_image.h"

struct cl_component_view_state {
    int azimuth = 45;    // degrees, [-180, 180)
    int elevation = -45; // degrees, [-270, 90)
    double rotation = 0; // degrees, [0, 360), in steps of 90
    int direction = 0;   // placement side, 0 to 8
    bool adjacent_shown = false;
    bool wireframe = false;
    bool zoom = false;
    int height_mode = 2;
    cl_ext_image thumbnail;  // the thumbnail preview of the selected part (empty: none)
};

cl_component_view_state& component_view_state();

// Angles brought into their ranges by whole turns.
int wrap_azimuth(int degrees);
int wrap_elevation(int degrees);
// The azimuth and elevation that look along a camera's direction (up decides when it looks
// straight up or down).
void view_angles_from_camera(double dx, double dy, double dz, double ux, double uy, int& azimuth, int& elevation);

// ---- the preview imager, as the library dialog drives it ----
class CWnd;

// True while a preview imager exists.
bool preview_has_imager();
// A new imager for a preview frame of the given side (rendering at twice the side), looking
// along the direction, lights 0.7 and 0.5, white background, no geometry.
void preview_prepare_imager(int side, const fpt& direction);
// Geometry streamed from Ruby between these two goes to the selection; the end finishes it.
void preview_begin_selection();
void preview_end_selection();
// The number of geometry pieces the imager holds.
int preview_geometry_count();
// Places the component beside the selection (when the panel is shown), renders, and gives the
// picture to the preview box over the frame. False when nothing could be rendered.
bool preview_render(CWnd* frame);
// The imager's current view angle about the vertical (degrees) and the selection's half extents.
double preview_view_angle();
void preview_selection_half_extents(double& half_width, double& half_depth);
// The imager and the box's picture go.
void preview_destroy();
