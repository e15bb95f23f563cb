// Placing a library component beside the model's selection in the preview: the component's
// points are turned about the selection's centre, centred, and moved to one of nine sides of
// the selection's box at one of four heights, with the gap and offsets of the settings.
#pragma once

#include <vector>

#include "zev/base/zev_fpt.h"

// The sides of the selection a component can stand on (the first word) and the edge it lines up
// with (the second). Front is -y, right is +x.
enum adjacent_side {
    SIDE_FRONT_LEFT,
    SIDE_FRONT_RIGHT,
    SIDE_RIGHT_FRONT,
    SIDE_RIGHT_BACK,
    SIDE_BACK_RIGHT,
    SIDE_BACK_LEFT,
    SIDE_LEFT_BACK,
    SIDE_LEFT_FRONT,
    SIDE_TOP,
    SIDE_COUNT
};

// The heights of the component's bottom, from the selection box's lowest z.
enum adjacent_height {
    HEIGHT_ON_TOP,         // standing on the selection (sz)
    HEIGHT_TOPS_LEVEL,     // top level with the selection's top (sz - cz)
    HEIGHT_BOTTOMS_LEVEL,  // bottom level with the selection's bottom (0), the default
    HEIGHT_BELOW           // hanging below the selection (-cz)
};

// An axis-aligned box; with no points both corners are the origin.
struct cl_place_box {
    fpt minimum, maximum;
    fpt size() const { return {maximum.x - minimum.x, maximum.y - minimum.y, maximum.z - minimum.z}; }
    fpt centre() const
    {
        return {(minimum.x + maximum.x) / 2, (minimum.y + maximum.y) / 2, (minimum.z + maximum.z) / 2};
    }
};

// The box of the points (both corners at the origin when there are none).
cl_place_box place_box_of(const std::vector<fpt*>& points);

// What the placement reads besides the settings.
struct cl_adjacent_request {
    double rotation = 0;     // degrees about the vertical through the selection's centre
    int direction = 0;       // adjacent_side; anything outside 0 to 8 counts as front left
    bool panel_shown = false;  // the rotation is applied only while the placement panel is shown
    int height_mode = HEIGHT_BOTTOMS_LEVEL;
};

// What it leaves for the dialog's labels.
struct cl_adjacent_result {
    cl_place_box selection, component;
    fpt component_size;
    fpt negated_component_minimum;
};

// Moves the component's points (vertices of its triangles and ends of its lines, already fresh
// copies of the source) beside the selection whose points are given. Writes the settings
// rvostools_place_rotation (the rotation) and pcv_pnew_component_center (the component's centre
// before the move); reads rvostools_place_gap, rvostools_place_offset, rvostools_place_z_offset
// and bvostools_use_offsets.
cl_adjacent_result place_adjacent_points(const std::vector<fpt*>& component, const std::vector<fpt*>& selection,
                                         const cl_adjacent_request& request);

// The move of the component's centre from the selection box's centre for a side, and the extra
// height of that side, for selection size s, component size c, gap g and offset o.
void adjacent_side_offset(int side, const fpt& s, const fpt& c, double g, double o, double& dx, double& dy,
                          double& extra_height);
// The height of the component's bottom above the selection box's lowest z for a height mode.
double adjacent_height_of(int mode, const fpt& s, const fpt& c);
