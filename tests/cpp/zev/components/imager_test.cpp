// The off-screen preview imager: lit faces, the automatic view, the colour rules, the display
// list, and geometry it must refuse.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "preview_fixture.h"

namespace {

TEST_F(PreviewTest, CubeShowsThreeLitGreysCentred)
{
    cl_opengl_imager m;
    open_imager(m, 200, 200);
    add_cube(m, RGB(200, 200, 200), 0.5, fpt{40, -12, 7});  // off the origin: the view re-centres it
    test_picture p = render_picture(m);
    ASSERT_EQ(p.width, 200);
    ASSERT_EQ(p.height, 200);
    // Flat faces: every drawn pixel is a grey, and the three faces facing the eye show three
    // clearly different levels, each over a good area.
    std::map<int, int> greys;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (p.is_background(x, y)) continue;
            uint32_t c = p.at(x, y);
            EXPECT_EQ(test_picture::red(c), test_picture::green(c));
            EXPECT_EQ(test_picture::green(c), test_picture::blue(c));
            ++greys[test_picture::red(c)];
        }
    std::vector<int> large;
    for (auto [level, count] : greys)
        if (count > 400) large.push_back(level);
    ASSERT_EQ(large.size(), 3u) << "levels over 400 pixels";
    EXPECT_GT(large[1] - large[0], 8);
    EXPECT_GT(large[2] - large[1], 8);
    // Centred, and filling a fair part of the picture.
    test_extent e = drawn_extent(p);
    ASSERT_FALSE(e.empty());
    EXPECT_NEAR((e.left + e.right) / 2.0, 99.5, 2.0);
    EXPECT_NEAR((e.top + e.bottom) / 2.0, 99.5, 2.0);
    EXPECT_GT(e.right - e.left, 60);
}

// The same triangles drawn by a program of the test's own: its own context and buffer, vertex
// arrays, and the view and lights worked out here from the rules of the automatic view.
test_picture reference_render(const std::vector<test_triangle>& tris, int w, int h, int azimuth, int elevation,
                              double diffuse, double ambient, double grey)
{
    const double pi = 3.14159265358979323846;
    const double a = azimuth * pi / 180, e = elevation * pi / 180;
    // (0, 1, 0) turned about x by the elevation, then about z by the azimuth.
    const double dy0 = std::cos(e), dz = std::sin(e);
    const double dx = -dy0 * std::sin(a), dy = dy0 * std::cos(a);
    // side = d x z, up = side x d
    double sx = dy, sy = -dx, sz = 0;
    double sl = std::hypot(sx, sy);
    sx /= sl, sy /= sl;
    double ux = sy * dz - sz * dy, uy = sz * dx - sx * dz, uz = sx * dy - sy * dx;
    double ul = std::sqrt(ux * ux + uy * uy + uz * uz);
    ux /= ul, uy /= ul, uz /= ul;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    fpt centre;
    {
        double bl[3] = {1e300, 1e300, 1e300}, bh[3] = {-1e300, -1e300, -1e300};
        for (auto& t : tris)
            for (auto& v : t.v) {
                double c[3] = {v.x, v.y, v.z};
                for (int i = 0; i < 3; ++i) bl[i] = std::min(bl[i], c[i]), bh[i] = std::max(bh[i], c[i]);
            }
        centre = fpt{(bl[0] + bh[0]) / 2, (bl[1] + bh[1]) / 2, (bl[2] + bh[2]) / 2};
    }
    std::vector<float> verts, norms;
    for (auto& t : tris)
        for (auto& v : t.v) {
            double p[3] = {v.x - centre.x, v.y - centre.y, v.z - centre.z};
            double s = p[0] * sx + p[1] * sy, u = p[0] * ux + p[1] * uy + p[2] * uz, d = p[0] * dx + p[1] * dy + p[2] * dz;
            double q[3] = {s, u, d};
            for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], q[i]), hi[i] = std::max(hi[i], q[i]);
            verts.insert(verts.end(), {float(p[0]), float(p[1]), float(p[2])});
            norms.insert(norms.end(), {float(t.n.x), float(t.n.y), float(t.n.z)});
        }
    double size = 0;
    for (int i = 0; i < 3; ++i) size = std::max(size, std::fabs(std::max(hi[i], 0.0) - lo[i]) + 1);
    double hw = (hi[0] - lo[0]) * 0.55, hh = (hi[1] - lo[1]) * 0.55;
    if (double(w / h) > hw / hh) hw = (w / h) * hh;
    if (w < h) hw = std::max(hw / (double(w) / h), hh);
    const double dist = size * 7;

    test_picture out;
    std::vector<uint32_t> buffer(size_t(w) * h);
    OSMesaContext previous = OSMesaGetCurrentContext();
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_BGRA, 24, 8, 0, nullptr);
    if (!ctx || !OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, w, h)) return out;
    glViewport(0, 0, w, h);
    glClearColor(1, 1, 1, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float la[4] = {float(ambient), float(ambient), float(ambient), 1}, ld[4] = {float(diffuse), float(diffuse), float(diffuse), 1};
    const float lp[4] = {1, 1, 1, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, la);
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, ld);
    glLightfv(GL_LIGHT0, GL_POSITION, lp);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(2 * std::atan2(hw, dist) * 180 / pi, double(w) / h, 1.0, size * 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(-dist * dx, -dist * dy, -dist * dz, 0, 0, 0, ux, uy, uz);
    glColor4d(grey, grey, grey, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, verts.data());
    glNormalPointer(GL_FLOAT, 0, norms.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size() / 3));
    glFinish();
    OSMesaDestroyContext(ctx);
    (void)previous;
    out.width = w;
    out.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.pixels.push_back(buffer[size_t(h - 1 - y) * w + x]);
    return out;
}

TEST_F(PreviewTest, MatchesAnIndependentRenderOfTheSameTriangles)
{
    struct view_case {
        int azimuth, elevation, width, height;
        double h;
        fpt centre;
    };
    const view_case cases[] = {{-45, -45, 160, 160, 0.5, {}},
                               {30, -20, 160, 160, 12.0, {100, 5, -3}},
                               {-120, -60, 240, 120, 3.0, {0, 0, 40}},
                               {60, -30, 120, 200, 2.0, {}}};
    for (const view_case& c : cases) {
        cl_opengl_imager m;
        open_imager(m, c.width, c.height);
        add_cube(m, RGB(180, 180, 180), c.h, c.centre);
        test_picture ours = render_picture(m, c.azimuth, c.elevation);
        get_component_preview_data().active_imager = nullptr;
        test_picture ref = reference_render(cube_triangles(c.h, c.centre), c.width, c.height, c.azimuth, c.elevation,
                                            0.7, 0.5, 180 / 255.0);
        ASSERT_EQ(ours.pixels.size(), ref.pixels.size());
        int differing = 0, drawn = 0;
        for (size_t i = 0; i < ours.pixels.size(); ++i) {
            uint32_t a = ours.pixels[i], b = ref.pixels[i];
            if ((b & 0xFFFFFF) != 0xFFFFFF) ++drawn;
            for (int sh : {0, 8, 16})
                if (std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)) > 2) {
                    ++differing;
                    break;
                }
        }
        SCOPED_TRACE(testing::Message() << "azimuth " << c.azimuth << " elevation " << c.elevation);
        EXPECT_GT(drawn, int(ours.pixels.size() / 20));
        EXPECT_LE(differing, int(ours.pixels.size() / 200)) << "pixels differing by more than 2 of 255";
    }
}

TEST_F(PreviewTest, DefaultSurfaceAndColourRules)
{
    cl_opengl_imager m;
    ASSERT_TRUE(m.reset(false));  // never sized: 100 x 100 at 32 bits
    EXPECT_EQ(m.header.biWidth, 100);
    EXPECT_EQ(m.header.biHeight, 100);
    EXPECT_EQ(m.header.biBitCount, 32);
    struct colour_case {
        bool selection;
        COLORREF in, out;
    };
    const colour_case cases[] = {
        {false, RGB(255, 255, 255), RGB(225, 225, 225)},  // near-white components are greyed
        {false, RGB(226, 230, 240), RGB(226 * 225 / 255, 230 * 225 / 255, 240 * 225 / 255)},
        {false, RGB(225, 255, 255), RGB(225, 255, 255)},  // one channel below 226: kept
        {true, RGB(255, 255, 255), RGB(255, 255, 255)},   // selection faces keep their colour
        {false, 0xFF102030, 0x00102030},                   // a high byte is not a colour
    };
    for (const colour_case& c : cases) {
        cl_opengl_face_data f;
        f.selection = c.selection;
        f.vertex[1] = fpt{1, 0, 0};
        f.vertex[2] = fpt{0, 1, 0};
        f.colour = c.in;
        ASSERT_TRUE(m.add_face(f));
        const auto& arr = c.selection ? m.selection_triangles : m.component_triangles;
        EXPECT_EQ(arr[arr.GetSize() - 1].colour, c.out) << std::hex << c.in;
    }
    // Edges: near-white edges are greyed like faces; selection edges keep theirs.
    m.add_edge_line(fpt{}, fpt{1, 0, 0}, RGB(255, 255, 255));
    m.add_selection_line(fpt{}, fpt{1, 0, 0}, RGB(255, 255, 255));
    EXPECT_EQ(m.component_lines[0].colour, RGB(225, 225, 225));
    EXPECT_EQ(m.selection_lines[0].colour, RGB(255, 255, 255));
    // Component geometry is copied to the sources; selection geometry is not.
    EXPECT_EQ(m.source_component_triangles.GetSize(), m.component_triangles.GetSize());
    EXPECT_EQ(m.source_component_lines.GetSize(), 1);
}

TEST_F(PreviewTest, SecondRenderReplaysTheCompiledPicture)
{
    cl_opengl_imager m;
    open_imager(m, 120, 120);
    add_cube(m, RGB(200, 200, 200));
    cl_component_preview_data& data = get_component_preview_data();
    m.set_view_direction(data.view_direction());
    test_picture first = read_dib(m.render_to_bitmap(true));
    add_cube(m, RGB(200, 0, 0), 0.5, fpt{3, 0, 0});  // added, but the list is not discarded
    test_picture again = read_dib(m.render_to_bitmap(false));
    EXPECT_EQ(first.pixels, again.pixels);
    m.discard_display_list();
    test_picture fresh = read_dib(m.render_to_bitmap(true));
    EXPECT_NE(first.pixels, fresh.pixels);
}

TEST_F(PreviewTest, RoomHiddenEdgedAndTexturedTrianglesDrawAsTheirFlagsSay)
{
    auto drawn_pixels = [](const test_picture& p) {
        int n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) n += !p.is_background(x, y);
        return n;
    };
    auto set_room = [](BYTE shown) { get_global_variable_array().set_global_bool("blx_show_auto_room", &shown, 0); };
    cl_opengl_imager m;
    open_imager(m, 120, 120);
    add_cube(m, RGB(200, 40, 40));
    // Hidden while the room is not shown: nothing drawn until the room shows.
    for (int i = 0; i < m.component_triangles.GetSize(); ++i) m.component_triangles[i].hide_without_room = 1;
    set_room(0);
    EXPECT_EQ(drawn_pixels(render_picture(m)), 0);
    set_room(1);
    const int whole = drawn_pixels(render_picture(m));
    EXPECT_GT(whole, 1000);
    set_room(0);
    // Black edges on a white-grey cube: drawn over the faces.
    cl_opengl_imager edged;
    open_imager(edged, 120, 120);
    add_cube(edged, RGB(200, 200, 200));
    const test_picture plain = render_picture(edged);
    for (int i = 0; i < edged.component_triangles.GetSize(); ++i) {
        edged.component_triangles[i].edge_mask = 7;
        edged.component_triangles[i].colour = 0;
    }
    const test_picture lined = render_picture(edged);
    EXPECT_NE(plain.pixels, lined.pixels);
    // A textured face is drawn in white (lit, so partly as light as the background), never in its
    // own colour.
    m.textures.Add(new cl_opengl_texture);
    for (int i = 0; i < m.component_triangles.GetSize(); ++i) {
        m.component_triangles[i].hide_without_room = 0;
        m.component_triangles[i].texture = m.textures[0];
    }
    const test_picture textured = render_picture(m);
    EXPECT_GT(drawn_pixels(textured), 1000);
    for (int y = 0; y < textured.height; ++y)
        for (int x = 0; x < textured.width; ++x) {
            if (textured.is_background(x, y)) continue;
            const uint32_t c = textured.at(x, y);
            ASSERT_EQ(test_picture::red(c), test_picture::green(c)) << x << "," << y;
        }
}

TEST_F(PreviewTest, AClosedImagersContextServesTheNextAsIfNew)
{
    osmesa_context* closed = nullptr;
    {
        cl_opengl_imager lit;
        open_imager(lit, 100, 100);
        add_cube(lit, RGB(30, 160, 90));
        get_component_preview_data().view.adjacent_panel_shown = true;  // the axis cross, stippled
        EXPECT_FALSE(render_picture(lit).pixels.empty());
        get_component_preview_data().view.adjacent_panel_shown = false;
        closed = lit.gl_context;
    }
    // Unlit imagers: one on the kept context, one on a new context made while it is in use.
    auto unlit = [](cl_opengl_imager& m) {
        m.set_size(100, 100);
        ASSERT_TRUE(m.reset(false));
        get_component_preview_data().active_imager = &m;
        add_cube(m, RGB(200, 120, 40));
    };
    cl_opengl_imager reused, fresh;
    unlit(reused);
    unlit(fresh);
    EXPECT_EQ(reused.gl_context, closed);
    EXPECT_NE(fresh.gl_context, closed);
    const test_picture a = render_picture(reused), b = render_picture(fresh);
    EXPECT_EQ(a.pixels, b.pixels);
    // Unlit: every drawn pixel is the face colour itself.
    ASSERT_FALSE(drawn_extent(a).empty());
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!a.is_background(x, y)) ASSERT_EQ(a.at(x, y) & 0xFFFFFF, 0xC87828u) << x << "," << y;
}

TEST_F(PreviewTest, ClosingAPreviewKeepsTheOthersContextCurrentAndTakesItsListsAlong)
{
    auto open_cube = [](cl_opengl_imager& m) {
        open_imager(m, 60, 60);
        add_cube(m, RGB(90, 140, 200));
        EXPECT_FALSE(drawn_extent(render_picture(m)).empty());
    };
    auto current = [] { return static_cast<osmesa_context*>(OSMesaGetCurrentContext()); };
    auto second = std::make_unique<cl_opengl_imager>();
    osmesa_context* closed = nullptr;
    GLuint closed_list = 0;
    {
        cl_opengl_imager first;
        open_cube(first);
        open_cube(*second);
        ASSERT_EQ(current(), second->gl_context);
        closed = first.gl_context;
        closed_list = first.display_list;
        ASSERT_NE(closed_list, 0u);
    }
    EXPECT_EQ(current(), second->gl_context) << "closing a preview that was not current changes nothing";
    if (current() == second->gl_context) EXPECT_TRUE(glIsList(second->display_list));

    cl_opengl_imager next;
    open_imager(next, 60, 60);
    ASSERT_EQ(next.gl_context, closed) << "the closed preview's context serves the next";
    EXPECT_FALSE(glIsList(closed_list)) << "and holds none of its lists";
    add_cube(next, RGB(90, 140, 200));
    EXPECT_FALSE(drawn_extent(render_picture(next)).empty());

    // Closing the current one makes current the one that was before it was opened.
    next.discard_context();
    EXPECT_EQ(current(), second->gl_context);
    second.reset();
    EXPECT_EQ(current(), nullptr);
}

TEST_F(PreviewTest, RefusesWhatItCannotDraw)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct bad_face {
        const char* what;
        fpt v[3];
        bool kept;
    };
    const bad_face faces[] = {
        {"NaN", {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false},
        {"infinite", {{0, 0, 0}, {inf, 0, 0}, {0, 1, 0}}, false},
        {"huge but finite", {{0, 0, 0}, {1e300, 0, 0}, {0, 1e300, 0}}, false},  // its area overflows
        {"all three at one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, false},
        {"three on a line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, false},
        {"a sliver", {{0, 0, 0}, {1, 0, 0}, {0, 1e-9, 0}}, true},
    };
    cl_opengl_imager m;
    open_imager(m, 100, 100);
    int refused = 0;
    for (const bad_face& b : faces) {
        bool added = m.add_face(cl_opengl_face_data{false, {b.v[0], b.v[1], b.v[2]}, {}, 0, RGB(10, 20, 30)});
        EXPECT_EQ(added, b.kept) << b.what;
        refused += !b.kept;
    }
    EXPECT_EQ(m.refused_faces, refused);
    EXPECT_NE(debug_text().find("Preview face refused"), std::string::npos);
    // A normal that is NaN or zero takes the face's own.
    cl_opengl_face_data f{false, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{nan, 0, 0}, {0, 0, 0}, {0, 0, 5}}, 0, 0};
    ASSERT_TRUE(m.add_face(f));
    const cl_opengl_image_triangle& t = m.component_triangles[m.component_triangles.GetSize() - 1];
    for (const fpt& n : t.normal) EXPECT_DOUBLE_EQ(n.z, 1.0);
    // Edges with a coordinate that is not finite are refused; the rest are kept.
    m.add_edge_line(fpt{nan, 0, 0}, fpt{}, 0);
    m.add_edge_line(fpt{}, fpt{0, 0, -inf}, 0);
    EXPECT_EQ(m.refused_lines, 2);
    // Beyond the bound, faces are refused with one trace and the picture still renders.
    m.geometry_limit = 3;
    for (int i = 0; i < 10; ++i) add_cube(m, RGB(90, 90, 90), 0.5, fpt{double(i), 0, 0});
    EXPECT_EQ(m.component_triangles.GetSize(), 3);
    EXPECT_NE(debug_text().find("Preview geometry refused: more than 3 faces"), std::string::npos);
    test_picture p = render_picture(m);
    EXPECT_FALSE(drawn_extent(p).empty());
}

TEST_F(PreviewTest, TheWholeComponentShowsInAFrameOfAnyShape)
{
    // Flat rectangles seen straight down, in frames wide, square and tall: nothing drawn touches
    // the picture's border, and the picture is still well filled.
    struct shape {
        double x, y;  // the rectangle's sides
    };
    for (shape s : {shape{10, 10}, shape{2, 10}, shape{10, 2}})
        for (auto [w, h] : {std::pair{420, 695}, std::pair{695, 420}, std::pair{200, 200}, std::pair{60, 300}}) {
            SCOPED_TRACE(testing::Message() << s.x << " x " << s.y << " in " << w << " x " << h);
            cl_opengl_imager m;
            open_imager(m, w, h);
            const fpt a{0, 0, 0}, b{s.x, 0, 0}, c{s.x, s.y, 0}, d{0, s.y, 0}, up{0, 0, 1};
            m.add_triangle(a, b, c, up, up, up, RGB(120, 120, 120), 0);
            m.add_triangle(a, c, d, up, up, up, RGB(120, 120, 120), 0);
            test_picture p = render_picture(m, 0, -90);
            test_extent e = drawn_extent(p);
            ASSERT_FALSE(e.empty());
            EXPECT_GT(e.left, 0);
            EXPECT_GT(e.top, 0);
            EXPECT_LT(e.right, w - 1);
            EXPECT_LT(e.bottom, h - 1);
            const double filled = std::max(double(e.right - e.left + 1) / w, double(e.bottom - e.top + 1) / h);
            EXPECT_GT(filled, 0.5);
        }
}

TEST_F(PreviewTest, EdgesAloneAndAPointStillGetAView)
{
    BYTE on = 1;
    get_global_variable_array().set_global_bool("b_show_skp_edges", &on, 0);
    cl_opengl_imager m;
    open_imager(m, 100, 100);
    // A square of edges far from the origin, without faces: drawn, and centred.
    const fpt c{500, 500, 20};
    const fpt corner[4] = {{c.x - 5, c.y - 5, c.z}, {c.x + 5, c.y - 5, c.z}, {c.x + 5, c.y + 5, c.z}, {c.x - 5, c.y + 5, c.z}};
    for (int i = 0; i < 4; ++i) m.add_edge_line(corner[i], corner[(i + 1) % 4], 0);
    test_picture p = render_picture(m, 0, -90);  // straight down
    test_extent e = drawn_extent(p);
    ASSERT_FALSE(e.empty());
    EXPECT_NEAR((e.left + e.right) / 2.0, 49.5, 3.0);
    EXPECT_NEAR((e.top + e.bottom) / 2.0, 49.5, 3.0);
    // One edge of no length: nothing to fit, nothing breaks.
    cl_opengl_imager point;
    open_imager(point, 50, 50);
    point.add_edge_line(fpt{1, 2, 3}, fpt{1, 2, 3}, 0);
    EXPECT_EQ(render_picture(point).pixels.size(), 2500u);
    BYTE off = 0;
    get_global_variable_array().set_global_bool("b_show_skp_edges", &off, 0);
}

TEST_F(PreviewTest, ViewDirectionGivesSideAndUp)
{
    cl_opengl_imager m;
    cl_component_preview_data& data = get_component_preview_data();
    struct dir_case {
        int azimuth, elevation;
        fpt direction, side, up;
    };
    const dir_case cases[] = {
        {0, 0, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {90, 0, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {0, -90, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},     // straight down: up follows the azimuth
        {90, -90, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}},
        {0, -135, {0, -0.7071067811865476, -0.7071067811865476}, {-1, 0, 0}, {0, 0.7071067811865476, -0.7071067811865476}},
    };
    for (const dir_case& c : cases) {
        data.view.azimuth = c.azimuth;
        data.view.elevation = c.elevation;
        m.set_view_direction(data.view_direction());
        SCOPED_TRACE(testing::Message() << c.azimuth << " " << c.elevation);
        for (auto [got, want] : {std::pair{m.view_direction, c.direction}, {m.side_vector, c.side}, {m.up_vector, c.up}}) {
            EXPECT_NEAR(got.x, want.x, 1e-9);
            EXPECT_NEAR(got.y, want.y, 1e-9);
            EXPECT_NEAR(got.z, want.z, 1e-9);
        }
    }
}

TEST_F(PreviewTest, SelectionBoxAndAnEmptySelection)
{
    cl_opengl_imager m;
    m.add_selection_triangle(fpt{0, 0, 0}, fpt{4, 0, 0}, fpt{0, 2, 1}, fpt{0, 0, 1}, fpt{0, 0, 1}, fpt{0, 0, 1}, 0, 0);
    m.add_selection_line(fpt{-1, 0, 0}, fpt{0, 0, 7}, 0);
    m.finish_selection_geometry();
    EXPECT_DOUBLE_EQ(m.selection_min.x, -1);
    EXPECT_DOUBLE_EQ(m.selection_max.x, 4);
    EXPECT_DOUBLE_EQ(m.selection_max.z, 7);
    EXPECT_DOUBLE_EQ(m.selection_size.y, 2);
    // With nothing selected the box is empty at the origin, not the old selection's corner.
    m.selection_triangles.RemoveAll();
    m.selection_lines.RemoveAll();
    m.finish_selection_geometry();
    EXPECT_DOUBLE_EQ(m.selection_max.x, 0);
    EXPECT_DOUBLE_EQ(m.selection_size.z, 0);
}

TEST_F(PreviewTest, GeometryArraysKeepEveryElementAcrossBlocks)
{
    const int block = cl_opengl_geometry_array<cl_opengl_image_line>::block_size;
    cl_opengl_geometry_array<cl_opengl_image_line> a, b;
    for (int i = 0; i < 2 * block + 5; ++i) {
        cl_opengl_image_line l;
        l.from.x = i;
        EXPECT_EQ(a.Add(l), i);
    }
    const cl_opengl_image_line* first = &a[0];
    for (int i : {0, block - 1, block, 2 * block, 2 * block + 4}) EXPECT_EQ(a[i].from.x, i);
    EXPECT_EQ(&a[0], first);  // elements stay where they are as the array grows
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer build keeps every block on the heap
    // Each block is one whole huge page, whatever the element's size.
    constexpr uintptr_t huge_page = uintptr_t(2) << 20;
    EXPECT_EQ(uintptr_t(&a[0]) % huge_page, 0u);
    EXPECT_EQ(uintptr_t(&a[block]) % huge_page, 0u);
    cl_opengl_geometry_array<cl_opengl_image_triangle> triangles;
    triangles.Add(cl_opengl_image_triangle{});
    EXPECT_EQ(uintptr_t(&triangles[0]) % huge_page, 0u);
#endif
    b.Copy(a);
    b.Append(a);
    EXPECT_EQ(b.GetSize(), 2 * a.GetSize());
    EXPECT_EQ(b[a.GetSize() + block].from.x, block);
    b.RemoveAll();
    EXPECT_TRUE(b.IsEmpty());
    b.Add(a[7]);
    EXPECT_EQ(b[0].from.x, 7);
}

TEST_F(PreviewTest, FreedGeometryBlocksServeTheNextMesh)
{
    const cl_opengl_image_triangle* first = nullptr;
    {
        cl_opengl_geometry_array<cl_opengl_image_triangle> a;
        a.Add(cl_opengl_image_triangle{});
        first = &a[0];
    }
    EXPECT_GE(cl_opengl_geometry_blocks_kept(), 1);
    // The next array writes to the block already in place, not to pages faulted in afresh.
    cl_opengl_geometry_array<cl_opengl_image_line> b;
    b.Add(cl_opengl_image_line{});
    EXPECT_EQ(static_cast<const void*>(&b[0]), static_cast<const void*>(first));
    // The pool is bounded: freeing far more than it keeps returns the rest to the system.
    {
        cl_opengl_geometry_array<cl_opengl_image_line> many;
        for (int i = 0; i < 40 * cl_opengl_geometry_array<cl_opengl_image_line>::block_size; ++i) many.Add(cl_opengl_image_line{});
    }
    EXPECT_LE(cl_opengl_geometry_blocks_kept(), 32);
}

}  // namespace
