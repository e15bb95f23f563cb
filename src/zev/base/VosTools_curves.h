// Cubic Bezier curves sampled into points, and the process-wide curve list.
#pragma once

#include "platform/containers.h"
#include "zev/base/zev_fpt.h"

class cl_bezier_curve_data {
public:
    fpt pt1;       // start point
    fpt pt2;       // end point
    fpt control1;  // control point next to the start
    fpt control2;  // control point next to the end

    // segments + 1 points from pt1 to pt2 at equal steps of the parameter. A count of 0 gives
    // the start point alone; a negative count leaves out empty.
    void get_bezier_points(int segments, CArray<fpt>& out) const;
};

// The curve list: points and owned curves (nothing fills it yet; it empties itself at exit).
class cl_bezier_curve_list {
public:
    ~cl_bezier_curve_list();
    void clear();
    CArray<fpt> points;
    CArray<cl_bezier_curve_data*> curves;
};
cl_bezier_curve_list& get_bezier_curve_list();
