// The library dialog's hold on the preview: the lasting view settings of the preview state, the
// view angles of a camera, and the preview imager as the dialog drives it.
#pragma once

#include "zev/base/zev_fpt.h"
#include "zev_component_preview.h"

class CWnd;
class cl_opengl_imager;

// The lasting view settings (angles, rotation, placement side, toggles, height mode, thumbnail).
cl_component_preview_view& component_view_state();

// Angles brought into their ranges by whole turns: azimuth [-180, 180), elevation [-270, 90).
int wrap_azimuth(int degrees);
int wrap_elevation(int degrees);
// The azimuth and elevation that look along a camera's direction (up decides when it looks
// straight up or down).
void view_angles_from_camera(double dx, double dy, double dz, double ux, double uy, int& azimuth, int& elevation);

// Rebuilds the imager's drawn component from its source copies and places it beside the
// selection as the view's rotation, side, panel and height mode say (see zev_adjacent_placement).
void place_adjacent_geometry(cl_opengl_imager& imager, const cl_component_preview_view& view);

// ---- the preview imager, as the library dialog drives it ----

// True while a preview imager exists.
bool preview_has_imager();
// A new imager (the old one goes) rendering at twice the side, looking along the direction,
// lights 0.7 and 0.5, white background, no geometry.
void preview_prepare_imager(int side, const fpt& direction);
// Geometry streamed from Ruby between these two goes to the selection; the end finishes it.
void preview_begin_selection();
void preview_end_selection();
// The number of triangles and lines the imager holds.
int preview_geometry_count();
// Places the component beside the selection, renders (at the box's size and angles when a box is
// given), and keeps the picture for the preview box. False when nothing could be rendered (the
// old picture is gone then too).
bool preview_render(cl_d1_window_box* box = nullptr);
// The imager's view angle of the x axis on the screen (degrees) and the selection's half extents.
double preview_view_angle();
void preview_selection_half_extents(double& half_width, double& half_depth);
// The imager and the picture go.
void preview_destroy();
