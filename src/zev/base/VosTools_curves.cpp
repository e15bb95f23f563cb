// Cubic Bezier curves: sampling by the nested Bernstein sum, and the curve list.
#include "VosTools_curves.h"

void cl_bezier_curve_data::get_bezier_points(int segments, CArray<fpt>& out) const
{
    out.RemoveAll();
    if (segments < 0) return;
    out.SetSize(segments + 1);
    const fpt* polygon[4] = {&pt1, &control1, &control2, &pt2};
    const int m = 3;
    // With no segment the step is taken as 0: the one point is the start.
    double dt = segments > 0 ? 1.0 / segments : 0.0;
    for (int i = 0; i <= segments; ++i) {
        double t = i * dt, s = 1.0 - t;
        fpt v{s * polygon[0]->x, s * polygon[0]->y, s * polygon[0]->z};
        double tk = 1.0, c = 1.0;
        for (int k = 1; k <= m - 1; ++k) {
            tk *= t;
            c = c * (m - k + 1) / k;
            v.x = (c * tk * polygon[k]->x + v.x) * s;
            v.y = (c * tk * polygon[k]->y + v.y) * s;
            v.z = (c * tk * polygon[k]->z + v.z) * s;
        }
        tk *= t;
        v.x += tk * polygon[m]->x;
        v.y += tk * polygon[m]->y;
        v.z += tk * polygon[m]->z;
        out[i] = v;
    }
}

cl_bezier_curve_list::~cl_bezier_curve_list() { clear(); }

void cl_bezier_curve_list::clear()
{
    for (int i = 0; i < curves.GetSize(); ++i) delete curves[i];
    curves.RemoveAll();
    points.RemoveAll();
}

cl_bezier_curve_list& get_bezier_curve_list()
{
    static cl_bezier_curve_list list;
    return list;
}
