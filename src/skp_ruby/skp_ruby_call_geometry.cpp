// Ruby methods for geometry: Bezier points of a curve, and the up and in vectors at a corner of
// a path given as packed points.
#include "zev/base/VosTools_curves.h"
#include "skp_ruby_call.h"
#include "skp_ruby_packed.h"
#include "zev/base/zev_math.h"

namespace {

// The most segments one curve is sampled into.
constexpr int bezier_segment_limit = 1000000;

}  // namespace

// call-seq: dll_call_get_bezier_pts(curve, segments, points) -> true
//
// Samples the cubic curve (an object answering pt1, pt2, control1 and control2 with points)
// into segments + 1 Geom::Point3d from pt1 to pt2, which replace the contents of the Array
// `points`. A negative count leaves the Array empty; 0 gives the start point alone.
static VALUE dll_call_get_bezier_pts(VALUE self, VALUE curve, VALUE segments, VALUE points)
{
    return VOSTOOLS_CALL(dll_call_get_bezier_pts, [&] {
        cl_ruby& r = *get_cl_ruby();
        if (!RB_TYPE_P(points, T_ARRAY)) zev_raise_ruby_error(rb_eTypeError, "points must be an Array");
        cl_bezier_curve_data data;
        r.value_to_fpt(data.pt1, r.get_class_member(curve, "pt1"));
        r.value_to_fpt(data.pt2, r.get_class_member(curve, "pt2"));
        r.value_to_fpt(data.control1, r.get_class_member(curve, "control1"));
        r.value_to_fpt(data.control2, r.get_class_member(curve, "control2"));
        int count = r.value_to_int(segments);
        if (count > bezier_segment_limit) {
            CString m;
            m.Format("%d segments asked for; at most %d", count, bezier_segment_limit);
            zev_raise_ruby_error(rb_eArgError, m);
        }
        CArray<fpt> sampled;
        data.get_bezier_points(count, sampled);
        zev_protect([&] { return rb_ary_clear(points); });
        for (int i = 0; i < sampled.GetSize(); ++i) {
            VALUE p = r.fpt_to_value(sampled[i]);
            zev_protect([&] { return rb_ary_push(points, p); });
        }
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_get_bezier_pts, 3);

// call-seq: dll_call_get_bezier_curves(curves, points) -> true
//
// Reads nothing and changes nothing.
static VALUE dll_call_get_bezier_curves(VALUE self, VALUE curves, VALUE points)
{
    return VOSTOOLS_CALL(dll_call_get_bezier_curves, [&] { return Qtrue; });
}
ZEV_RUBY_METHOD(dll_call_get_bezier_curves, 2);

// call-seq: dll_call_get_up_and_in_vectors(p1, p2, p3, in, up) -> true
//
// p1, p2 and p3 are Strings whose first 24 bytes hold three little-endian doubles. At p2 the
// in vector (in plan, along the bisector of the edges, lengthened as a mitre) is written into
// the first 24 bytes of `in`, the up vector (the mean of the edges' upward normals) into those
// of `up`. Every argument must be a String of at least 24 bytes, `in` and `up` not frozen;
// nothing is written otherwise.
static VALUE dll_call_get_up_and_in_vectors(VALUE self, VALUE p1, VALUE p2, VALUE p3, VALUE in, VALUE up)
{
    return VOSTOOLS_CALL(dll_call_get_up_and_in_vectors, [&] {
        fpt a = zev_read_packed_point(p1, "p1");
        fpt b = zev_read_packed_point(p2, "p2");
        fpt c = zev_read_packed_point(p3, "p3");
        zev_prepare_packed_point_write(in, "in");
        zev_prepare_packed_point_write(up, "up");
        fpt w, u;
        get_up_and_in_vectors(a, b, c, w, u);
        zev_store_packed_point(in, w);
        zev_store_packed_point(up, u);
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_get_up_and_in_vectors, 5);
