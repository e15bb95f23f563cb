// Placing a library component beside the model's selection in the preview.
#include "zev_adjacent_placement.h"

#include <algorithm>

#include "zev/base/zev_globals.h"
#include "zev/imaging/zev_point_rotation.h"

cl_place_box place_box_of(const std::vector<fpt*>& points)
{
    cl_place_box box;
    // An empty selection has no box: both corners are the origin, never a box left from before.
    if (points.empty()) return box;
    // The box starts at the first point rather than the origin. Points all at x of 5 or more give
    // a minimum x of 5, not 0.
    box.minimum = box.maximum = *points.front();
    for (const fpt* p : points) {
        box.minimum.x = std::min(box.minimum.x, p->x);
        box.minimum.y = std::min(box.minimum.y, p->y);
        box.minimum.z = std::min(box.minimum.z, p->z);
        box.maximum.x = std::max(box.maximum.x, p->x);
        box.maximum.y = std::max(box.maximum.y, p->y);
        box.maximum.z = std::max(box.maximum.z, p->z);
    }
    return box;
}

void adjacent_side_offset(int side, const fpt& s, const fpt& c, double g, double o, double& dx, double& dy,
                          double& extra_height)
{
    extra_height = 0;
    // Half the sum of the two widths is the distance between centres when the boxes touch.
    // Example: s.x 4, c.x 2 and g 0.5 give dx 3.5 for the right sides.
    const double beside_x = (s.x + c.x) / 2, beside_y = (s.y + c.y) / 2;
    switch (side) {
    case SIDE_FRONT_RIGHT: dx = o + (s.x - c.x) / 2; dy = -g - beside_y; break;
    case SIDE_RIGHT_FRONT: dx = g + beside_x; dy = -o + (c.y - s.y) / 2; break;
    case SIDE_RIGHT_BACK: dx = g + beside_x; dy = o + (s.y - c.y) / 2; break;
    case SIDE_BACK_RIGHT: dx = o + (s.x - c.x) / 2; dy = g + beside_y; break;
    case SIDE_BACK_LEFT: dx = -o + (c.x - s.x) / 2; dy = g + beside_y; break;
    case SIDE_LEFT_BACK: dx = -g - beside_x; dy = o + (s.y - c.y) / 2; break;
    case SIDE_LEFT_FRONT: dx = -g - beside_x; dy = -o + (c.y - s.y) / 2; break;
    // On top, the gap and offset become plain x and y shifts, and the selection's height is added
    // to the height mode.
    case SIDE_TOP: dx = g; dy = o; extra_height = s.z; break;
    // Example: s.x 4 and c.x 2 give dx -1, so the component's left edge lies at -2, level with the
    // selection's left edge.
    default: dx = -o + (c.x - s.x) / 2; dy = -g - beside_y; break;  // front left
    }
}

double adjacent_height_of(int mode, const fpt& s, const fpt& c)
{
    switch (mode) {
    case HEIGHT_ON_TOP: return s.z;
    // Example: s.z 3 and c.z 1 give 2, so the component's top lies at 3, level with the
    // selection's top.
    case HEIGHT_TOPS_LEVEL: return s.z - c.z;
    case HEIGHT_BELOW: return -c.z;
    default: return 0;
    }
}

cl_adjacent_result place_adjacent_points(const std::vector<fpt*>& component, const std::vector<fpt*>& selection,
                                         const cl_adjacent_request& request)
{
    cl_global_variable_array& store = get_global_variable_array();
    double rotation = request.rotation;
    // The rotation is stored even when the panel is hidden and no rotation is applied.
    store.set_global_double("rvostools_place_rotation", &rotation, 0);

    cl_adjacent_result r;
    if (request.panel_shown) {
        // Only x and y are turned, about the selection box's centre. The z values stay as they
        // are.
        const fpt centre = place_box_of(selection).centre();
        for (fpt* p : component) {
            fpt local{p->x - centre.x, p->y - centre.y, 0};
            rotate_point_about_z(local, local, rotation);
            p->x = local.x + centre.x;
            p->y = local.y + centre.y;
        }
    }
    r.selection = place_box_of(selection);
    r.component = place_box_of(component);
    // Taken after the rotation and before the component is centred.
    r.negated_component_minimum = {-r.component.minimum.x, -r.component.minimum.y, -r.component.minimum.z};

    // The component centred on the origin.
    const fpt centre = r.component.centre();
    // The stored centre is the one before centring.
    store.set_global_fpt("pcv_pnew_component_center", &centre, 0);
    for (fpt* p : component) {
        p->x -= centre.x;
        p->y -= centre.y;
        p->z -= centre.z;
    }
    r.component = place_box_of(component);
    const fpt s = r.selection.size(), c = r.component.size();

    double gap = store.get_global_double("rvostools_place_gap", true, 0);
    double offset = store.get_global_double("rvostools_place_offset", true, 0);
    double z_offset = store.get_global_double("rvostools_place_z_offset", true, 0);
    // With offsets off, the gap and both offsets are treated as zero.
    if (!store.get_global_bool("bvostools_use_offsets", true, 0)) gap = offset = z_offset = 0;
    double dx = 0, dy = 0, extra = 0;
    adjacent_side_offset(request.direction, s, c, gap, offset, dx, dy, extra);
    const double height = adjacent_height_of(request.height_mode, s, c) + z_offset + extra;

    const fpt to = r.selection.centre();
    for (fpt* p : component) {
        p->x += to.x + dx;
        p->y += to.y + dy;
        // The centred component's bottom lies at -c.z/2, so adding c.z/2 puts the bottom at the
        // selection's lowest z plus height. Example: height 2 and c.z 1 put the bottom at 2 and
        // the top at 3.
        p->z += r.selection.minimum.z + height + c.z / 2;
    }
    r.selection = place_box_of(selection);
    r.component = place_box_of(component);
    r.component_size = r.component.size();
    return r;
}
