// Number helpers: the module's rounding, the int range, and vectors at a corner.
#include "zev_math.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "zev_std_strings.h"
#include "zev_trace.h"

double round_nearest(double v) { return std::floor(v + 0.49999); }

// NaN maps to 0 pulled into [low, high]. Values at or past a bound give that bound, and others
// truncate toward zero, so 3.7 gives 3.
int clamp_to_int(double v, int low, int high)
{
    if (std::isnan(v)) return std::clamp(0, low, high);
    if (v >= double(high)) return high;
    if (v <= double(low)) return low;
    return int(v);
}

int round_nearest_int(double v) { return clamp_to_int(round_nearest(v)); }

// Temporaries let out be the same array as a or b.
void cross_product(double out[3], const double a[3], const double b[3])
{
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Turns v a quarter turn counter-clockwise in plan, so (1, 0, 5) gives (0, 1, 0) before scaling. A
// vertical v uses (v.z, 0, 0).
fpt make_perpendicular_xy(const fpt& v, double length)
{
    fpt p{-v.y, v.x, 0.0};
    if (v.x == 0.0 && v.y == 0.0) p = fpt{v.z, 0.0, 0.0};
    p.make_unit(length);
    return p;
}

namespace {

fpt sub(const fpt& a, const fpt& b) { return fpt{a.x - b.x, a.y - b.y, a.z - b.z}; }
double length(const fpt& v) { return std::sqrt(fpt_dot(v, v)); }
CString text(const fpt& v)
{
    double d[3] = {v.x, v.y, v.z};
    return double3_to_text(d);
}

}  // namespace

void get_up_and_in_vectors(const fpt& p1, const fpt& p2, const fpt& p3, fpt& in, fpt& up)
{
    const fpt z_axis{0.0, 0.0, 1.0};
    ZTRACE("p1: %s p2: %s p3: %s", text(p1).GetString(), text(p2).GetString(), text(p3).GetString());
    fpt d1 = fpt_scaled(sub(p1, p2), 1.0);
    fpt d3 = fpt_scaled(sub(p3, p2), 1.0);
    ZTRACE("vdel21: %s vdel23: %s", text(d1).GetString(), text(d3).GetString());
    fpt f1{d1.x, d1.y, 0.0};
    fpt f3{d3.x, d3.y, 0.0};
    ZTRACE("vdel_xy_1 (flat): %s vdel_xy_3: %s", text(f1).GetString(), text(f3).GetString());

    fpt w;
    // Edges that are not parallel in plan are bisected by adding their directions. Straight or
    // folded-back edges take f3 × z, and a vertical edge falls back to the x axis.
    if (length(fpt_cross(f1, f3)) >= 1e-6) {
        w = fpt{f1.x + f3.x, f1.y + f3.y, 0.0};
    } else {
        w = fpt_cross(f3, z_axis);
        if (length(w) < 1e-6) {
            ZTRACE("pswin: %s", text(w).GetString());
            w = fpt{1.0, 0.0, 0.0};
            ZTRACE("pswin: %s", text(w).GetString());
        }
    }
    w = fpt_scaled(w, 1.0);
    if (side_of_line_xy(p1, p2, p3) == -1) {
        ZTRACE("REVERSE CONCAVE: %s %s %s: --> %s", text(p1).GetString(), text(p2).GetString(), text(p3).GetString(),
               text(w).GetString());
        w = fpt{-w.x, -w.y, -w.z};
    }
    // Dividing by the sine of the angle between bisector and edge makes w a mitre. At a
    // right-angle corner c = 0.707 and s2 = 0.5, so w grows by 1.414.
    double r = fpt_dot(w, f3);
    ZTRACE("RDOT (plan): %g", r);
    if (r != 0.0 && length(w) > 1e-6 && length(f3) > 1e-6) {
        double c = r / (length(w) * length(f3));
        double s2 = 1.0 - c * c;
        // Edges that fold back on each other have no mitre: the bisector stays a unit vector.
        if (s2 > 0.0) {
            w = fpt_scaled(w, 1.0 / std::sqrt(s2));
            ZTRACE("pswin (adjusted): %s", text(w).GetString());
        }
    }

    // For d = (1, 0, 0), h = (0, -1, 0) and v = (0, 0, 1): v is square to the edge in its vertical
    // plane.
    fpt h1 = fpt_cross(d1, z_axis), h3 = fpt_cross(d3, z_axis);
    fpt v1 = fpt_cross(h1, d1), v3 = fpt_cross(h3, d3);
    ZTRACE("vxy21: %s vxy23: %s", text(h1).GetString(), text(h3).GetString());
    ZTRACE("pre unit: vrise21: %s vrise23: %s ", text(v1).GetString(), text(v3).GetString());
    fpt e1 = fpt_scaled(v1, 1.0), e3 = fpt_scaled(v3, 1.0);
    fpt u{(e1.x + e3.x) * 0.5, (e1.y + e3.y) * 0.5, (e1.z + e3.z) * 0.5};
    // The mean rise is flipped so it never points down, and it is not rescaled to unit length.
    if (u.z < 0.0) u = fpt{-u.x, -u.y, -u.z};
    ZTRACE("PSWIN: %s PSWUP: %s", text(w).GetString(), text(u).GetString());
    in = w;
    up = u;
}
