// Unit vectors, cross and dot products, and the side of a line, for the point type.
#include "zev_fpt.h"

#include <cmath>

void fpt::make_unit(double length)
{
    double l = std::sqrt(x * x + y * y + z * z);
    if (l == 0.0 || !std::isfinite(l)) return;
    double f = length / l;
    x *= f;
    y *= f;
    z *= f;
}

fpt fpt_scaled(const fpt& v, double length)
{
    fpt r = v;
    r.make_unit(length);
    return r;
}

int side_of_line_xy(const fpt& a, const fpt& b, const fpt& p)
{
    double d = (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
    double len = std::hypot(b.x - a.x, b.y - a.y);
    double tol = (len > 0.0 && len < 1.0) ? 1e-6 * len : 1e-6;
    if (d < -tol) return -1;
    if (d > tol) return 1;
    return 0;
}
