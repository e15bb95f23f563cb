// Turning a point or direction about the x or the z axis by an angle in degrees.
#pragma once

#include "zev/base/zev_fpt.h"

// Counter-clockwise when the axis points at the viewer; right angles (after reducing the angle
// into [0, 360)) give exact results. The turned point is written into out and out is returned;
// out may be the point itself.
fpt& rotate_point_about_x(const fpt& point, fpt& out, double degrees);
fpt& rotate_point_about_z(const fpt& point, fpt& out, double degrees);
