// Rotation of points about the x and z axes, exact at right angles.
#include "zev/imaging/zev_point_rotation.h"

#include <cmath>

namespace {

constexpr double radians_per_degree = 0.017453292519943295;

// Cosine and sine of the angle, with the zero of right angles made exact.
void cos_sin(double degrees, double& c, double& s)
{
    c = std::cos(degrees * radians_per_degree);
    s = std::sin(degrees * radians_per_degree);
    double reduced = degrees;
    if (std::isfinite(reduced)) reduced = std::fmod(reduced, 360.0);
    if (reduced < 0) reduced += 360.0;
    if (reduced == 90.0 || reduced == 270.0) c = 0.0;
    if (reduced == 0.0 || reduced == 180.0) s = 0.0;
}

}  // namespace

fpt& rotate_point_about_x(const fpt& point, fpt& out, double degrees)
{
    double c, s;
    cos_sin(degrees, c, s);
    const fpt turned{point.x, point.y * c - point.z * s, point.y * s + point.z * c};
    out = turned;
    return out;
}

fpt& rotate_point_about_z(const fpt& point, fpt& out, double degrees)
{
    double c, s;
    cos_sin(degrees, c, s);
    const fpt turned{point.x * c - point.y * s, point.x * s + point.y * c, point.z};
    out = turned;
    return out;
}
