// What the preview tests share: a unit cube as triangles, the picture of an imager read back, and
// pixel statistics over it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/debug.h"
#include "zev/base/zev_globals.h"
#include "zev/components/zev_component_preview.h"
#include "zev/components/zev_opengl_imager.h"
#include "zev/zev_test_support.h"

// Joins every captured debug output line into one string, each line followed by a newline, so a
// test can search or print the whole trace at once.
inline std::string debug_text()
{
    std::string all;
    for (const std::string& line : zev_debug_output_lines()) all += line + "\n";
    return all;
}

// One normal is stored for the whole triangle and is later given to all three corners.
struct test_triangle {
    fpt v[3];
    fpt n;
};

// The cube [-h, h]^3 around the centre, two triangles a side, wound outward.
inline std::vector<test_triangle> cube_triangles(double h = 0.5, fpt c = {})
{
    // Each quad takes four corners given as unit-cube signs, scales them by h and shifts them by
    // c. With the defaults h = 0.5 and c at the origin, the cube spans -0.5 to 0.5 on each axis.
    // The lambda's third parameter is named cc so it does not hide the centre c.
    std::vector<test_triangle> out;
    auto quad = [&](fpt a, fpt b, fpt cc, fpt d, fpt n) {
        auto at = [&](fpt p) { return fpt{c.x + p.x * h, c.y + p.y * h, c.z + p.z * h}; };
        out.push_back({{at(a), at(b), at(cc)}, n});
        out.push_back({{at(a), at(cc), at(d)}, n});
    };
    // The faces come in the order top, bottom, +x, -x, -y, +y. Each face is split into (a, b, cc)
    // and (a, cc, d), which gives twelve triangles in all.
    quad({-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {0, 0, 1});
    quad({-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {0, 0, -1});
    quad({1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, 0, 0});
    quad({-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 0, 0});
    quad({-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, {0, -1, 0});
    quad({1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {0, 1, 0});
    return out;
}

// A picture as BGRA words, rows from the top.
struct test_picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // Pixels are stored row-major, so x must be below width and y below height.
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // As a little-endian BGRA word, blue sits in bits 0-7, green in 8-15 and red in 16-23; the top
    // (alpha) byte is never read.
    static int red(uint32_t p) { return (p >> 16) & 0xFF; }
    static int green(uint32_t p) { return (p >> 8) & 0xFF; }
    static int blue(uint32_t p) { return p & 0xFF; }
    // Masking off the top byte means only pure white (255, 255, 255) counts, whatever alpha the
    // renderer wrote.
    bool is_background(int x, int y) const { return (at(x, y) & 0xFFFFFF) == 0xFFFFFF; }
};

// Reads a 32-bit bottom-up DIB (and deletes it).
inline test_picture read_dib(HBITMAP bitmap)
{
    test_picture p;
    DIBSECTION ds{};
    // GetObject fills a whole DIBSECTION only for a DIB section. A null handle or any other bitmap
    // yields a 0 x 0 picture and is not deleted.
    if (!bitmap || GetObjectA(bitmap, sizeof ds, &ds) != sizeof ds) return p;
    p.width = ds.dsBmih.biWidth;
    p.height = ds.dsBmih.biHeight;
    const auto* bits = static_cast<const uint32_t*>(ds.dsBm.bmBits);
    // Memory row height-1-y becomes picture row y, turning bottom-up storage into rows from the
    // top; with height 80, picture row 0 is memory row 79. 32-bit rows need no padding, so the
    // stride is just width.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.pixels.push_back(bits[size_t(p.height - 1 - y) * p.width + x]);
    // The handle is deleted once copied, so the caller must not use it again.
    DeleteObject(bitmap);
    return p;
}

// The box around every pixel that is not the white background.
struct test_extent {
    // The huge left/top and the -1 right/bottom let the first non-background pixel set all four
    // values. If there is no such pixel, right stays -1, which empty() tests.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};
inline test_extent drawn_extent(const test_picture& p)
{
    test_extent e;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (!p.is_background(x, y)) {
                e.left = std::min(e.left, x), e.right = std::max(e.right, x);
                e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
            }
    return e;
}

// An imager as the library's preview makes one: lit at 0.7 and 0.5, reset once.
inline void open_imager(cl_opengl_imager& m, int w, int h)
{
    // Lights and size are set before reset. If reset fails, the fatal assertion returns only from
    // this helper, so the calling test goes on unless it checks for a fatal failure.
    m.set_lights(0.7, 0.5);
    m.set_size(w, h);
    ASSERT_TRUE(m.reset(false));
    // This stores the address of the caller's imager in the shared preview data.
    // PreviewTest::TearDown clears it again, because the imagers are locals of the tests.
    get_component_preview_data().active_imager = &m;
}

inline void add_cube(cl_opengl_imager& m, COLORREF colour, double h = 0.5, fpt c = {})
{
    // Each corner gets the face's normal, so every face is shaded flat.
    for (const test_triangle& t : cube_triangles(h, c)) m.add_triangle(t.v[0], t.v[1], t.v[2], t.n, t.n, t.n, colour, 0);
}

inline test_picture render_picture(cl_opengl_imager& m, int azimuth = -45, int elevation = -45)
{
    // The angles are written into the shared view state, and view_direction() derives the
    // direction from them. They stay changed after this returns.
    cl_component_preview_data& data = get_component_preview_data();
    data.view.azimuth = azimuth;
    data.view.elevation = elevation;
    m.make_current();
    m.set_view_direction(data.view_direction());
    m.discard_display_list();
    return read_dib(m.render_to_bitmap(true));
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The preview data outlives each test, so the view and the imager pointer are reset here
        // to give every test the same starting state.
        zev_test_trace_everything();
        get_component_preview_data().reset_view();
        get_component_preview_data().active_imager = nullptr;
    }
    // Only the pointer is cleared: it refers to an imager that was a local of the finished test.
    void TearDown() override { get_component_preview_data().active_imager = nullptr; }
};
