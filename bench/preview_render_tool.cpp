// The render half of the component preview, timed: a mesh of N triangles (a wavy sheet of
// quads) added to the imager and rendered at 512 x 512 for the first time (view, compiled drawing
// and draw), beside a minimal off-screen program that draws the same triangles from vertex arrays
// with the same view and lights. Prints the median milliseconds of each and their ratio, the time of drawing
// the compiled list again, and the median page faults of each first render: on a loaded machine
// a fault costs tens of microseconds, and the GL library's first draw in a new context can meet
// thousands of them, on either side.
//   preview_render_tool [triangles] [runs]
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "zev/base/zev_trace.h"
#include "zev/components/zev_component_preview.h"
#include "zev/components/zev_opengl_imager.h"

namespace {

constexpr int side = 512;

struct mesh {
    std::vector<float> vertices, normals;
};

mesh make_mesh(int triangles)
{
    mesh m;
    const int quads = std::max(1, triangles / 2);
    const int n = int(std::ceil(std::sqrt(double(quads))));
    auto height = [](double x, double y) { return 3.0 * std::sin(x * 0.3) * std::cos(y * 0.2); };
    int made = 0;
    for (int i = 0; i < n && made < triangles; ++i)
        for (int j = 0; j < n && made < triangles; ++j) {
            double p[4][3] = {{double(i), double(j), 0}, {i + 1.0, double(j), 0}, {i + 1.0, j + 1.0, 0}, {double(i), j + 1.0, 0}};
            for (auto& v : p) v[2] = height(v[0], v[1]);
            for (int t = 0; t < 2 && made < triangles; ++t, ++made) {
                const int idx[3] = {0, t + 1, t + 2};
                double a[3], b[3];
                for (int k = 0; k < 3; ++k) a[k] = p[idx[1]][k] - p[idx[0]][k], b[k] = p[idx[2]][k] - p[idx[0]][k];
                double nn[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
                double l = std::sqrt(nn[0] * nn[0] + nn[1] * nn[1] + nn[2] * nn[2]);
                for (int k : idx) {
                    for (int c = 0; c < 3; ++c) m.vertices.push_back(float(p[k][c]));
                    for (int c = 0; c < 3; ++c) m.normals.push_back(float(nn[c] / l));
                }
            }
        }
    return m;
}

long page_faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double ms_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The imager: geometry in, the picture out, as the preview box asks for it.
double run_ours(const mesh& m, fpt& eye, fpt& up, double& fov, double& replay, double& faults)
{
    cl_opengl_imager imager;
    imager.set_lights(0.7, 0.5);
    imager.set_size(side, side);
    imager.reset(false);
    get_component_preview_data().active_imager = &imager;
    auto added = std::chrono::steady_clock::now();
    for (size_t i = 0; i + 9 <= m.vertices.size(); i += 9) {
        fpt v[3], n[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = fpt{m.vertices[i + 3 * k], m.vertices[i + 3 * k + 1], m.vertices[i + 3 * k + 2]};
            n[k] = fpt{m.normals[i + 3 * k], m.normals[i + 3 * k + 1], m.normals[i + 3 * k + 2]};
        }
        imager.add_triangle(v[0], v[1], v[2], n[0], n[1], n[2], RGB(200, 200, 200), 0);
    }
    std::printf("added in %.1f ms\n", ms_since(added));
    imager.make_current();
    imager.set_view_direction(get_component_preview_data().view_direction());
    const long faults_before = page_faults();
    auto t = std::chrono::steady_clock::now();
    HBITMAP picture = imager.render_to_bitmap(true);
    double ms = ms_since(t);
    faults = double(page_faults() - faults_before);
    // The compiled list drawn again, as a repaint without a change does.
    if (picture) DeleteObject(picture);
    t = std::chrono::steady_clock::now();
    picture = imager.render_to_bitmap(false);
    replay = ms_since(t);
    eye = imager.eye;
    up = imager.up_vector;
    GLdouble proj[16];
    imager.make_current();
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    fov = 2.0 * std::atan(1.0 / proj[5]) * 57.29577951308232;
    if (picture) DeleteObject(picture);
    get_component_preview_data().active_imager = nullptr;
    return ms;
}

// The peer: its own context and buffer, the mesh centred, one glDrawArrays.
double run_peer(const mesh& m, const fpt& eye, const fpt& up, double fov, double& faults)
{
    std::vector<float> v = m.vertices;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < v.size(); ++i) lo[i % 3] = std::min(lo[i % 3], v[i]), hi[i % 3] = std::max(hi[i % 3], v[i]);
    // One context for every run, as the imager keeps one for the next: a new context's first
    // draw faults in the GL library's working memory, which is no part of drawing the triangles.
    static std::vector<unsigned> buffer(size_t(side) * side);
    static OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_BGRA, 24, 8, 0, nullptr);
    OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, side, side);
    const long faults_before = page_faults();
    auto t = std::chrono::steady_clock::now();
    for (size_t i = 0; i < v.size(); ++i) v[i] -= (lo[i % 3] + hi[i % 3]) / 2;
    glViewport(0, 0, side, side);
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float a[4] = {0.5f, 0.5f, 0.5f, 1}, d[4] = {0.7f, 0.7f, 0.7f, 1}, p[4] = {1, 1, 1, 0};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, a);
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, d);
    glLightfv(GL_LIGHT0, GL_POSITION, p);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double dist = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
    gluPerspective(fov, 1.0, 1.0, dist / 7.0 * 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, 0, 0, 0, up.x, up.y, up.z);
    glColor4f(200 / 255.f, 200 / 255.f, 200 / 255.f, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, v.data());
    glNormalPointer(GL_FLOAT, 0, m.normals.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size() / 3));
    glFinish();
    double ms = ms_since(t);
    faults = double(page_faults() - faults_before);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int triangles = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const mesh m = make_mesh(triangles);
    std::vector<double> ours, peer, replays, our_faults, peer_faults;
    fpt eye, up;
    double fov = 45;
    for (int r = 0; r < runs; ++r) {
        double replay = 0, faults = 0;
        ours.push_back(run_ours(m, eye, up, fov, replay, faults));
        replays.push_back(replay);
        our_faults.push_back(faults);
        peer.push_back(run_peer(m, eye, up, fov, faults));
        peer_faults.push_back(faults);
    }
    const double o = median(ours), p = median(peer);
    const double r = median(replays);
    std::printf("render %d triangles at %dx%d: imager %.1f ms (list compiled and drawn), vertex-array program %.1f ms, ratio %.2f\n",
                int(m.vertices.size() / 9), side, side, o, p, o / p);
    std::printf("the compiled list drawn again: %.1f ms, ratio %.2f\n", r, r / p);
    std::printf("page faults in the first render: imager %.0f, vertex-array program %.0f\n", median(our_faults),
                median(peer_faults));
    return 0;
}
