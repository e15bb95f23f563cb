// Placing a component beside the selection: the nine sides at every height, the gap and offsets,
// an exact quarter turn, and an empty selection.
#include <gtest/gtest.h>

#include <vector>

#include "zev/base/zev_globals.h"
#include "zev/components/zev_adjacent_placement.h"

namespace {

void set_double(const char* name, double v) { get_global_variable_array().set_global_double(name, &v, 0); }
void set_bool(const char* name, bool v)
{
    BYTE b = v ? 1 : 0;
    get_global_variable_array().set_global_bool(name, &b, 0);
}

// The eight corners of a box.
std::vector<fpt> box(fpt lo, fpt hi)
{
    std::vector<fpt> p;
    for (int i = 0; i < 8; ++i) p.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    return p;
}

std::vector<fpt*> pointers(std::vector<fpt>& v)
{
    std::vector<fpt*> p;
    for (fpt& f : v) p.push_back(&f);
    return p;
}

class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_bool("bvostools_use_offsets", false);
        set_double("rvostools_place_gap", 0);
        set_double("rvostools_place_offset", 0);
        set_double("rvostools_place_z_offset", 0);
    }
    // A 10 x 10 x 10 component (anywhere) beside a 40 x 20 x 5 selection at (100, 50, 3).
    cl_adjacent_result place(int side, int height, double rotation = 0, bool panel = false)
    {
        component = box({-7, 2, 9}, {3, 12, 19});
        selection = box({100, 50, 3}, {140, 70, 8});
        cl_adjacent_request r;
        r.direction = side;
        r.height_mode = height;
        r.rotation = rotation;
        r.panel_shown = panel;
        return place_adjacent_points(pointers(component), pointers(selection), r);
    }
    std::vector<fpt> component, selection;
};

TEST_F(PlacementTest, EverySideAndHeightPutsTheBoxWhereItsWordsSay)
{
    // Expected component box minimum (x, y) for each side; the size stays 10.
    struct {
        int side;
        double x, y;
    } sides[] = {
        {0, 100, 40},   // front, left edges flush
        {1, 130, 40},   // front, right edges flush
        {2, 140, 50},   // right, front edges flush
        {3, 140, 60},   // right, back edges flush
        {4, 130, 70},   // back, right edges flush
        {5, 100, 70},   // back, left edges flush
        {6, 90, 60},    // left, back edges flush
        {7, 90, 50},    // left, front edges flush
        {8, 115, 55},   // top, centred
        {9, 100, 40},   // outside the table: front left
        {-3, 100, 40},
    };
    struct {
        int mode;
        double z;  // the component's bottom
    } heights[] = {{0, 8}, {1, -2}, {2, 3}, {3, -7}};
    for (auto s : sides)
        for (auto h : heights) {
            cl_adjacent_result r = place(s.side, h.mode);
            const double top_extra = s.side == 8 ? 5 : 0;
            EXPECT_DOUBLE_EQ(s.x, r.component.minimum.x) << "side " << s.side;
            EXPECT_DOUBLE_EQ(s.y, r.component.minimum.y) << "side " << s.side;
            EXPECT_DOUBLE_EQ(h.z + top_extra, r.component.minimum.z) << "side " << s.side << " height " << h.mode;
            EXPECT_DOUBLE_EQ(10, r.component_size.x);
        }
    // The component's centre before the move is published.
    const fpt centre = get_global_variable_array().get_global_fpt("pcv_pnew_component_center", false, 0);
    EXPECT_EQ(-2.0, centre.x);
    EXPECT_EQ(7.0, centre.y);
    EXPECT_EQ(14.0, centre.z);
}

TEST_F(PlacementTest, GapOffsetAndZOffsetCountOnlyWhenSwitchedOn)
{
    set_double("rvostools_place_gap", 2);
    set_double("rvostools_place_offset", 3);
    set_double("rvostools_place_z_offset", 4);
    cl_adjacent_result off = place(1, 2);
    EXPECT_DOUBLE_EQ(130, off.component.minimum.x);
    set_bool("bvostools_use_offsets", true);
    cl_adjacent_result on = place(1, 2);  // front right: pushed out along x, away in -y, raised
    EXPECT_DOUBLE_EQ(133, on.component.minimum.x);
    EXPECT_DOUBLE_EQ(38, on.component.minimum.y);
    EXPECT_DOUBLE_EQ(7, on.component.minimum.z);
    cl_adjacent_result top = place(8, 2);
    EXPECT_DOUBLE_EQ(117, top.component.minimum.x);
    EXPECT_DOUBLE_EQ(58, top.component.minimum.y);
}

TEST_F(PlacementTest, AQuarterTurnIsExactAndRecordedInTheSettings)
{
    // A 10 x 4 component turned by 90 degrees becomes 4 x 10, with no residue.
    component = box({0, 0, 0}, {10, 4, 1});
    selection = box({0, 0, 0}, {20, 20, 5});
    cl_adjacent_request r;
    r.rotation = 90;
    r.panel_shown = true;
    r.direction = 1;
    cl_adjacent_result placed = place_adjacent_points(pointers(component), pointers(selection), r);
    EXPECT_EQ(4.0, placed.component_size.x);
    EXPECT_EQ(10.0, placed.component_size.y);
    EXPECT_EQ(16.0, placed.component.minimum.x);
    EXPECT_EQ(-10.0, placed.component.minimum.y);
    EXPECT_EQ(90.0, get_global_variable_array().get_global_double("rvostools_place_rotation", false, 0));
    // Without the panel the rotation is recorded but not applied.
    component = box({0, 0, 0}, {10, 4, 1});
    r.panel_shown = false;
    placed = place_adjacent_points(pointers(component), pointers(selection), r);
    EXPECT_EQ(10.0, placed.component_size.x);
}

TEST_F(PlacementTest, AnEmptySelectionIsABoxAtTheOriginNotALeftover)
{
    std::vector<fpt> none;
    component = box({5, 5, 5}, {7, 7, 7});
    place_adjacent_points(pointers(component), pointers(none), cl_adjacent_request{});
    component = box({5, 5, 5}, {7, 7, 7});
    cl_adjacent_result r = place_adjacent_points(pointers(component), pointers(none), cl_adjacent_request{});
    EXPECT_EQ(0.0, r.selection.maximum.x);
    EXPECT_EQ(0.0, r.selection.maximum.z);
    // Front left of that box: left edges flush at 0, in front of it.
    EXPECT_DOUBLE_EQ(0, r.component.minimum.x);
    EXPECT_DOUBLE_EQ(-2, r.component.minimum.y);
}

}  // namespace
