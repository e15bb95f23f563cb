// The small value types of points, vectors and colours that the module and Ruby exchange.
#pragma once

// A 3-D point or vector in inches.
struct fpt {
    double x = 0.0, y = 0.0, z = 0.0;
    // Scales the vector in place to the given length; a zero vector stays zero.
    void make_unit(double length);
};
struct fpt32 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
// A colour as three doubles, in the order red, green, blue.
struct cl_double_color {
    double r = 0.0, g = 0.0, b = 0.0;
};

// Inline: the preview's geometry stream calls both for every triangle.
inline fpt fpt_cross(const fpt& a, const fpt& b)
{
    return fpt{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double fpt_dot(const fpt& a, const fpt& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
int side_of_line_xy(const fpt& a, const fpt& b, const fpt& p);
fpt fpt_scaled(const fpt& v, double length);
