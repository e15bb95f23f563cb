// Number helpers: the module's rounding, doubles held to the int range, and vector helpers.
#pragma once

#include <climits>

#include "zev_fpt.h"

// The module's rounding to a whole number: floor(v + 0.49999), so an exact half goes down.
double round_nearest(double v);
// A double cut toward zero into an int held to [low, high]; out of range gives the nearest bound,
// NaN 0 held to the range. Every double read from outside data becomes an int through this.
int clamp_to_int(double v, int low = INT_MIN, int high = INT_MAX);
// round_nearest held to the int range.
int round_nearest_int(double v);

// out := a x b.
void cross_product(double out[3], const double a[3], const double b[3]);
// (-v.y, v.x, 0) scaled to the length; for a vertical v, (v.z, 0, 0) scaled instead.
fpt make_perpendicular_xy(const fpt& v, double length);

// At the middle point p2 of the path p1, p2, p3: the "in" vector (in plan, along the bisector
// of the two edges, lengthened as a mitre) and the "up" vector (the mean of the edges' upward
// normals). Traces each step.
void get_up_and_in_vectors(const fpt& p1, const fpt& p2, const fpt& p3, fpt& in, fpt& up);
