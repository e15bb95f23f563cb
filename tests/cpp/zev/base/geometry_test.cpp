// Bezier sampling against a direct evaluation, vector helpers, and the up and in vectors at a
// corner for the worked examples.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "zev/base/VosTools_curves.h"
#include "zev/base/zev_math.h"

namespace {

// Evaluates the cubic curve at t in Bernstein form with weights (1-t)^3, 3(1-t)^2 t, 3(1-t) t^2
// and t^3. The sampled points are checked against it.
fpt direct(const cl_bezier_curve_data& c, double t)
{
    double s = 1 - t;
    double a = s * s * s, b = 3 * s * s * t, d = 3 * s * t * t, e = t * t * t;
    return fpt{a * c.pt1.x + b * c.control1.x + d * c.control2.x + e * c.pt2.x,
               a * c.pt1.y + b * c.control1.y + d * c.control2.y + e * c.pt2.y,
               a * c.pt1.z + b * c.control1.z + d * c.control2.z + e * c.pt2.z};
}

// Compares each coordinate within 1e-9 and names the case when it fails.
void expect_near(const fpt& want, const fpt& got, const char* what)
{
    EXPECT_NEAR(want.x, got.x, 1e-9) << what;
    EXPECT_NEAR(want.y, got.y, 1e-9) << what;
    EXPECT_NEAR(want.z, got.z, 1e-9) << what;
}

// The control points are not on one line or plane, so each coordinate gets a different weighting.
cl_bezier_curve_data curve()
{
    cl_bezier_curve_data c;
    c.pt1 = {0, 0, 0};
    c.control1 = {1, 3, -2};
    c.control2 = {4, 5, 7};
    c.pt2 = {6, -1, 2};
    return c;
}

TEST(Bezier, PointsMatchTheDirectEvaluation)
{
    cl_bezier_curve_data c = curve();
    for (int segments : {1, 2, 3, 7, 64}) {
        CArray<fpt> out;
        c.get_bezier_points(segments, out);
        // n segments give n + 1 points, and sample i lies at t = i / n.
        ASSERT_EQ(segments + 1, out.GetSize());
        for (int i = 0; i <= segments; ++i) expect_near(direct(c, double(i) / segments), out[i], "sample");
    }
    CArray<fpt> two;
    c.get_bezier_points(2, two);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8. For x that gives (0 + 3 + 12 + 6) / 8 =
    // 2.625.
    expect_near(fpt{(0 + 3 * 1 + 3 * 4 + 6) / 8.0, (0 + 9 + 15 - 1) / 8.0, (0 - 6 + 21 + 2) / 8.0}, two[1], "midpoint");
}

TEST(Bezier, NoAndNegativeSegmentCounts)
{
    cl_bezier_curve_data c = curve();
    CArray<fpt> out;
    // The stale point shows the output is cleared before it is filled.
    out.Add(fpt{9, 9, 9});
    // Zero segments give only the start point; a negative count, below, gives no points.
    c.get_bezier_points(0, out);
    ASSERT_EQ(1, out.GetSize());
    expect_near(c.pt1, out[0], "start");
    c.get_bezier_points(-3, out);
    EXPECT_EQ(0, out.GetSize());
}

TEST(Vectors, CrossProductPerpendicularAndUnit)
{
    double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, out[3];
    cross_product(out, a, b);
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(0, out[1]);
    EXPECT_EQ(1, out[2]);
    cross_product(a, a, b);  // the output may be an input
    EXPECT_EQ(1, a[2]);
    // The result is perpendicular in the xy plane and scaled to the given length, so (1,0,0) with
    // 2 gives (0,2,0). A vector with no xy part gives (1,0,0).
    expect_near(fpt{0, 2, 0}, make_perpendicular_xy(fpt{1, 0, 0}, 2), "(1,0,0)");
    expect_near(fpt{1, 0, 0}, make_perpendicular_xy(fpt{0, 0, 5}, 1), "(0,0,5)");
    fpt zero;
    // A zero vector made unit stays zero instead of being divided by its zero length.
    zero.make_unit(3);
    expect_near(fpt{}, zero, "zero");
}

TEST(Vectors, UpAndInAtACorner)
{
    // With r2 at 1, the expected in vectors of the turns are not normalised, for example (1,1,0).
    const double r2 = 1.0;
    struct {
        fpt p1, p2, p3, in, up;
        const char* what;
    } rows[] = {
        {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {r2, r2, 0}, {0, 0, 1}, "left turn"},
        {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-r2, -r2, 0}, {0, 0, 1}, "right turn: reversed"},
        {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, "straight on"},
        {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0.5}, "second edge vertical"},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, "all points equal"},
        {{5, 5, 2}, {3, 5, 2}, {3, 9, 2}, {-r2, -r2, 0}, {0, 0, 1}, "right turn away from the origin"},
    };
    // The rows show that a right turn reverses the in vector, a straight run gives (0,-1,0), a
    // vertical second edge gives an up of length 0.5, and equal points give an up of zero.
    for (auto& r : rows) {
        fpt in, up;
        get_up_and_in_vectors(r.p1, r.p2, r.p3, in, up);
        expect_near(r.in, in, r.what);
        expect_near(r.up, up, r.what);
    }
    // A sloping edge: the up vector is shorter than 1 and points up.
    fpt in, up;
    get_up_and_in_vectors(fpt{-1, 0, -1}, fpt{0, 0, 0}, fpt{1, 0, 0}, in, up);
    EXPECT_GT(up.z, 0);
    EXPECT_LT(std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z), 1.0);
}

TEST(Rounding, HalvesGoDownAndIntsAreClamped)
{
    struct {
        double v;
        double rounded;
        int as_int;
    } cases[] = {
        {0.5, 0.0, 0},          {0.50001, 1.0, 1},     {-0.5, -1.0, -1},     {2.4, 2.0, 2},
        {-2.6, -3.0, -3},       {1e12, 1e12, INT_MAX}, {-1e12, -1e12, INT_MIN},
    };
    // Exact halves go down, so 0.5 gives 0 and -0.5 gives -1. Values beyond the int range clamp to
    // INT_MAX or INT_MIN in the int result.
    for (const auto& c : cases) {
        EXPECT_EQ(c.rounded, round_nearest(c.v)) << c.v;
        EXPECT_EQ(c.as_int, round_nearest_int(c.v)) << c.v;
    }
    // NaN gives 0.
    EXPECT_EQ(0, round_nearest_int(std::nan("")));
    // clamp_to_int truncates toward zero: 7.9 gives 7 and -7.9 gives -7.
    EXPECT_EQ(7, clamp_to_int(7.9));
    EXPECT_EQ(-7, clamp_to_int(-7.9));
}

}  // namespace
