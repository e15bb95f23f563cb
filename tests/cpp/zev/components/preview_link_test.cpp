// The library's drive of the preview: an imager made for a frame, the selection and the component
// streamed in, and pictures rendered again and again as the placement changes.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "zev/base/zev_globals.h"
#include "zev/components/zev_component_preview_link.h"
#include "zev/components/zev_opengl_imager.h"

namespace {

void cube(cl_opengl_imager& imager, bool selection, double at)
{
    const fpt c[8] = {{at, 0, 0}, {at + 1, 0, 0}, {at + 1, 1, 0}, {at, 1, 0},
                      {at, 0, 1}, {at + 1, 0, 1}, {at + 1, 1, 1}, {at, 1, 1}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    const fpt n{0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        if (selection)
            imager.add_selection_line(c[i], c[i + 4], 0);
        else
            imager.add_edge_line(c[i], c[i + 4], 0);
    }
    for (auto& f : faces) {
        if (selection)
            imager.add_selection_triangle(c[f[0]], c[f[1]], c[f[2]], n, n, n, 0xC0C0C0, 0);
        else
            imager.add_triangle(c[f[0]], c[f[1]], c[f[2]], n, n, n, 0xC0C0C0, 0);
    }
}

TEST(PreviewLink, PicturesAreRenderedAgainAsThePlacementChanges)
{
    preview_prepare_imager(60, fpt{0, 1, 0});
    ASSERT_TRUE(preview_has_imager());
    cl_opengl_imager& imager = *get_component_preview_data().active_imager;
    preview_begin_selection();
    cube(imager, true, 0);
    preview_end_selection();
    cube(imager, false, 5);
    EXPECT_EQ(32, preview_geometry_count());
    cl_component_preview_view& view = component_view_state();
    for (int round = 0; round < 3; ++round) {
        view.adjacent_panel_shown = round > 0;
        view.rotation = 90.0 * round;
        ASSERT_TRUE(preview_render()) << "round " << round;
        ASSERT_NE(nullptr, view.picture);
        EXPECT_EQ(120, view.picture->GetWidth());
        // Placed front left of the selection cube (which each rendering re-centres): in front of it,
        // left edges flush, bottoms level.
        EXPECT_DOUBLE_EQ(imager.selection_min.y, imager.component_max.y) << "round " << round;
        EXPECT_DOUBLE_EQ(imager.selection_min.x, imager.component_min.x);
        EXPECT_DOUBLE_EQ(imager.selection_min.z, imager.component_min.z);
        EXPECT_DOUBLE_EQ(1, imager.component_size.z);
    }
    double hw = 0, hd = 0;
    preview_selection_half_extents(hw, hd);
    EXPECT_DOUBLE_EQ(0.5, hw);
    preview_destroy();
    EXPECT_FALSE(preview_has_imager());
    EXPECT_EQ(nullptr, view.picture);
}

}  // namespace
