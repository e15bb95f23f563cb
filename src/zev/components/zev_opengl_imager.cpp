// cl_opengl_imager: the off-screen OpenGL preview, rendered by Mesa's off-screen contexts into
// the imager's own DIB section (bottom-up BGRA rows, as the DIB stores them).
#include "zev/components/zev_opengl_imager.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev/components/zev_component_preview.h"
#include "zev/imaging/zev_point_rotation.h"

// Renders a component preview off-screen through Mesa into a DIB section the imager owns, and
// hands that bitmap to the caller. Callers feed triangles and lines through the add_ methods,
// which refuse non-finite or zero-area input and cap each array at geometry_limit. setup_view
// recentres the stored geometry on its bounding box, measures its view-space extents into
// g_opengl_view_cache (one cache for every imager of the process), and sets the camera from the
// vectors set_view_direction computed, so that call must come first. render compiles triangles and
// lines into a display list once and then replays it; discard_display_list forces a rebuild. GL
// contexts, their bound buffers, freed geometry blocks and the pixel format are process-wide state
// shared by all imagers.
cl_opengl_view_cache g_opengl_view_cache;

namespace {

// Freed geometry blocks kept for reuse: enough for the two arrays of a mesh of about 140,000
// triangles; what is freed beyond goes back to the system.
constexpr size_t GEOMETRY_BLOCKS_KEPT = 32;

// Blocks given back by cl_opengl_geometry_block_give, each of cl_opengl_geometry_block_bytes as
// take allocates them. The mutex serialises take, give and the count.
struct geometry_block_pool {
    std::mutex lock;
    std::vector<void*> blocks;
};
// A function-local static, so it is built on first use by whichever caller comes first, and C++
// makes that initialisation happen once.
geometry_block_pool& block_pool()
{
    // Never destroyed: arrays may be freed during exit. Room for every kept block is made once,
    // so that giving a block back never allocates.
    static auto* pool = [] {
        auto* p = new geometry_block_pool;
        p->blocks.reserve(GEOMETRY_BLOCKS_KEPT);
        return p;
    }();
    return *pool;
}

// The pixel format every imager of the process uses, fixed by the first one that makes a context.
struct pixel_format_record {
    // Set by the first create_context of the process. Every later imager's bit_count is then
    // compared against colour_bits.
    bool filled = false;
    int colour_bits = 32;
    // The depth and stencil sizes passed to OSMesaCreateContextExt; nothing in this file changes
    // them.
    int depth_bits = 24;
    int stencil_bits = 8;
};
pixel_format_record g_pixel_format;

// The buffer each live context is bound to, so that the context that was current before an
// imager made its own can be made current again.
struct context_binding {
    void* buffer = nullptr;
    int width = 0, height = 0;
};
// Entries are added or overwritten by bind_context and removed in discard_context, so a context
// found here belongs to an imager that is still open.
std::map<OSMesaContext, context_binding>& bindings()
{
    static std::map<OSMesaContext, context_binding> m;
    return m;
}

// Null, sizeless or zero-sized requests are turned away before OSMesa sees them. The binding is
// recorded only after OSMesaMakeCurrent succeeds, so rebind_context only ever reuses a buffer that
// was accepted once, for example the 1x1 scratch pixels.
bool bind_context(OSMesaContext context, void* buffer, int width, int height)
{
    if (!context || !buffer || width < 1 || height < 1) return false;
    if (!OSMesaMakeCurrent(context, buffer, GL_UNSIGNED_BYTE, width, height)) return false;
    bindings()[context] = context_binding{buffer, width, height};
    return true;
}

// Makes an imager's context current again on the buffer it was last bound to; false for one that
// is closed or no imager's.
bool rebind_context(OSMesaContext context)
{
    // A null context maps to end(), so it yields false without a map lookup.
    auto b = context ? bindings().find(context) : bindings().end();
    return b != bindings().end() &&
           OSMesaMakeCurrent(context, b->second.buffer, GL_UNSIGNED_BYTE, b->second.width, b->second.height);
}

// Makes the context current again, or none where it cannot be.
void restore_current(OSMesaContext context)
{
    if (!rebind_context(context)) OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
}

// The GL context of a closed imager, kept for the next one: a new context's first draw faults in
// megabytes of the GL library's working memory (thousands of page faults, on a loaded machine
// several times the draw itself), which a kept context has in place. Every context is made with
// its initial attributes pushed; a kept one gets them back, with its matrices reset and its list
// deleted, so the next imager meets it as if new.
struct kept_context_slot {
    std::mutex lock;
    OSMesaContext context = nullptr;
};
kept_context_slot& kept_context()
{
    static auto* slot = new kept_context_slot;  // never destroyed: imagers may close during exit
    return *slot;
}
unsigned int g_kept_context_pixels[4] = {};  // what a kept context draws into

// The slot is emptied under the lock, so two imagers opening at once can never both receive the
// same kept context.
OSMesaContext take_kept_context()
{
    kept_context_slot& slot = kept_context();
    std::lock_guard<std::mutex> hold(slot.lock);
    return std::exchange(slot.context, nullptr);
}

// A new context, or the kept one, current on the buffer, in its initial state with that state
// pushed; null when none can be had.
OSMesaContext make_context(void* buffer, int width, int height)
{
    // A kept context already has its initial state pushed by keep_context, so it is not pushed
    // again here. One that cannot be made current on the new buffer is destroyed and a fresh one
    // is made instead.
    if (OSMesaContext kept = take_kept_context()) {
        if (OSMesaMakeCurrent(kept, buffer, GL_UNSIGNED_BYTE, width, height)) return kept;
        OSMesaDestroyContext(kept);
    }
    // BGRA matches the byte order of the 32-bit DIB rows. There are no accumulation bits and no
    // context to share lists with.
    OSMesaContext context =
        OSMesaCreateContextExt(OSMESA_BGRA, g_pixel_format.depth_bits, g_pixel_format.stencil_bits, 0, nullptr);
    // The state is pushed only once the context is current. That pushed state is what keep_context
    // pops back to when the imager closes.
    if (context && OSMesaMakeCurrent(context, buffer, GL_UNSIGNED_BYTE, width, height)) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    }
    return context;
}

// Keeps the context for the next imager (true), back in its initial state and left current on
// the kept pixels; false when one is kept already or the state cannot be restored: the caller
// then destroys it. Its lists are deleted already.
bool keep_context(OSMesaContext context)
{
    {
        kept_context_slot& slot = kept_context();
        std::lock_guard<std::mutex> hold(slot.lock);
        // This first check spares the GL work when a context is kept already. The lock is released
        // for the GL calls, so the slot is checked again before storing.
        if (slot.context) return false;
    }
    // Moves the context off the closing imager's DIB onto pixels that live as long as the process.
    if (!OSMesaMakeCurrent(context, g_kept_context_pixels, GL_UNSIGNED_BYTE, 1, 1)) return false;
    // Popping brings back the attributes pushed when the context was made. Matrices are not on the
    // attribute stacks, so the three matrix modes are reset separately below.
    glPopClientAttrib();
    glPopAttrib();
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    // Pushed again, so the next owner's keep_context can pop back to the same initial state.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    if (glGetError() != GL_NO_ERROR) return false;
    kept_context_slot& slot = kept_context();
    std::lock_guard<std::mutex> hold(slot.lock);
    // Another thread may have kept its own context while the lock was released.
    if (slot.context) return false;
    slot.context = context;
    return true;
}

// Shows a modal box with an OK button and an exclamation icon.
void error_box(const char* text) { do_message_box(text, "ERROR", MB_OK | MB_ICONEXCLAMATION, nullptr); }

bool finite_point(const fpt& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

fpt sub(const fpt& a, const fpt& b) { return fpt{a.x - b.x, a.y - b.y, a.z - b.z}; }

fpt unit(fpt v)
{
    v.make_unit(1.0);
    return v;
}

// White (and near-white) faces are drawn a little grey, so that they stand out from the white
// background.
COLORREF darken_near_white(COLORREF c)
{
    // Only colours with all three channels at 226 or more are scaled by 225/255. For example,
    // RGB(240,240,240) becomes 240*225/255 = 211 in each channel, while RGB(255,255,200) is left
    // unchanged.
    if (GetRValue(c) >= 226 && GetGValue(c) >= 226 && GetBValue(c) >= 226)
        return RGB(GetRValue(c) * 225 / 255, GetGValue(c) * 225 / 255, GetBValue(c) * 225 / 255);
    return c;
}

// Names the standard GL error codes and gives any other code as a decimal number. Each call shows
// its own message box.
void report_gl_error(GLenum e)
{
    CString text;
    switch (e) {
    case GL_INVALID_ENUM: text = "Error rendering triangles. GL_INVALID_ENUM"; break;
    case GL_INVALID_VALUE: text = "Error rendering triangles. GL_INVALID_VALUE"; break;
    case GL_INVALID_OPERATION: text = "Error rendering triangles. GL_INVALID_OPERATION"; break;
    case GL_STACK_OVERFLOW: text = "Error rendering triangles. GL_STACK_OVERFLOW"; break;
    case GL_STACK_UNDERFLOW: text = "Error rendering triangles. GL_STACK_UNDERFLOW"; break;
    case GL_OUT_OF_MEMORY: text = "Error rendering triangles. GL_OUT_OF_MEMORY"; break;
    default: text.Format("Error rendering triangles. %d", int(e)); break;
    }
    error_box(text);
}

// The seed corners are overwritten by the first add. `empty` tells setup_view whether any point
// arrived, so it can fall back to the lines.
struct box3 {
    fpt lo{999999.0, 999999.0, 999999.0};
    fpt hi{-999999.0, -999999.0, -999999.0};
    bool empty = true;
    void add(const fpt& p)
    {
        if (empty) {
            lo = hi = p;
            empty = false;
            return;
        }
        lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
    }
};

// Takes every vertex of every triangle, including triangles that the room flags hide.
template <class A>
void add_triangles(box3& b, const A& triangles)
{
    for (int i = 0; i < triangles.GetSize(); ++i)
        for (const fpt& v : triangles[i].vertex) b.add(v);
}

template <class A>
void add_lines(box3& b, const A& lines)
{
    for (int i = 0; i < lines.GetSize(); ++i) {
        b.add(lines[i].from);
        b.add(lines[i].to);
    }
}

// Two values count as equal within 1e-7 absolutely or 1e-8 relatively. For example, 1000.0 and
// 1000.00001 differ by 1e-5, which equals 1e-8*1000, so they are equal.
bool nearly_equal(double a, double b)
{
    double d = std::fabs(a - b);
    return d <= 1e-7 || d <= 1e-8 * std::max(std::fabs(a), std::fabs(b));
}

// Whether the auto room is shown: a triangle is hidden by the flag of the one state or the other.
bool auto_room_shown() { return get_global_variable_array().get_global_bool("blx_show_auto_room", false, 0) != 0; }
// Only the value 1 hides a triangle; any other value in the flag shows it.
bool hidden_by_room(const cl_opengl_image_triangle& t, bool room)
{
    return room ? t.hide_with_room == 1 : t.hide_without_room == 1;
}

// An untextured triangle in the floats the GL arrays read, whichever way it is drawn.
cl_opengl_imager::drawn_triangle drawn_of(const cl_opengl_image_triangle& t)
{
    const float r = float(GetRValue(t.colour) / 255.0), g = float(GetGValue(t.colour) / 255.0),
                b = float(GetBValue(t.colour) / 255.0);
    cl_opengl_imager::drawn_triangle d;
    for (int k = 0; k < 3; ++k)
        d.vertex[k] = {{float(t.vertex[k].x), float(t.vertex[k].y), float(t.vertex[k].z)},
                       {float(t.normal[k].x), float(t.normal[k].y), float(t.normal[k].z)},
                       {r, g, b, 1.0f}};
    return d;
}

}  // namespace

void cl_opengl_image_line::center(fpt& out) const
{
    out = fpt{(from.x + to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2};
}

void cl_opengl_image_triangle::center(fpt& out) const
{
    out = fpt{(vertex[0].x + vertex[1].x + vertex[2].x) / 3, (vertex[0].y + vertex[1].y + vertex[2].y) / 3,
              (vertex[0].z + vertex[1].z + vertex[2].z) / 3};
}

// The texture name is deleted in whichever context is current. With none current, nothing is
// deleted.
cl_opengl_texture::~cl_opengl_texture()
{
    if (has_gl_name && OSMesaGetCurrentContext()) glDeleteTextures(1, &gl_name);
}

// Hands back the block given last, if any. Otherwise it allocates a new block outside the lock.
void* cl_opengl_geometry_block_take()
{
    {
        geometry_block_pool& pool = block_pool();
        std::lock_guard<std::mutex> hold(pool.lock);
        if (!pool.blocks.empty()) {
            void* block = pool.blocks.back();
            pool.blocks.pop_back();
            return block;
        }
    }
    return big_block_alloc(cl_opengl_geometry_block_bytes);
}

// The vector's capacity was reserved to the limit, so push_back here never allocates, which keeps
// this noexcept. A block beyond the limit is freed after the lock is released.
void cl_opengl_geometry_block_give(void* block) noexcept
{
    if (!block) return;
    {
        geometry_block_pool& pool = block_pool();
        std::lock_guard<std::mutex> hold(pool.lock);
        if (pool.blocks.size() < GEOMETRY_BLOCKS_KEPT) {
            pool.blocks.push_back(block);
            return;
        }
    }
    big_block_free(block);
}

int cl_opengl_geometry_blocks_kept()
{
    geometry_block_pool& pool = block_pool();
    std::lock_guard<std::mutex> hold(pool.lock);
    return int(pool.blocks.size());
}

cl_opengl_imager::cl_opengl_imager() = default;

// The list and the textures go first, while gl_context still exists for them to be deleted in.
// discard_context then keeps or destroys the context itself.
cl_opengl_imager::~cl_opengl_imager()
{
    discard_display_list();
    clear_textures();
    discard_context();
}

// ---- the drawing surface ------------------------------------------------------------------------

void cl_opengl_imager::bind_scratch()
{
    if (gl_context) bind_context(gl_context, scratch_pixels, 1, 1);
}

// A size below 1 becomes 100. The DIB is selected into memory_dc, and when a context exists it is
// rebound to the new bits with its viewport and projection reset to the new size.
bool cl_opengl_imager::make_dib()
{
    if (width < 1) width = 100;
    if (height < 1) height = 100;
    header = BITMAPINFOHEADER{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;  // positive: bottom-up rows
    header.biPlanes = 1;
    header.biBitCount = WORD(bit_count);
    header.biCompression = BI_RGB;
    BITMAPINFO info{};
    info.bmiHeader = header;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        return false;
    }
    dib = bitmap;
    dib_bits = bits;
    HGDIOBJ old = SelectObject(memory_dc, dib);
    // Only the first selection returns the DC's own bitmap; later ones return this imager's
    // earlier DIB, which must not be the one restored.
    if (!previous_bitmap) previous_bitmap = old;
    if (gl_context) {
        if (!bind_context(gl_context, dib_bits, width, height)) return false;
        resize_gl_view();
    }
    return true;
}

void cl_opengl_imager::delete_dib()
{
    if (!dib) return;
    bind_scratch();  // the context never points at pixels it does not own
    // GDI will not delete a bitmap while it is still selected into a DC, so the original bitmap
    // goes back first.
    if (memory_dc && previous_bitmap) SelectObject(memory_dc, previous_bitmap);
    DeleteObject(dib);
    dib = nullptr;
    dib_bits = nullptr;
}

// The steps run in this order because each needs the one before: the DC, then its DIB, then the
// pixel format check, then the context made current on the DIB's bits, and finally the viewport,
// state and lights. Any failure leaves created false.
bool cl_opengl_imager::create_context()
{
    if (width < 1) width = 100;
    if (height < 1) height = 100;
    memory_dc = CreateCompatibleDC(nullptr);
    if (!memory_dc) {
        error_box("Can't Create A Device Context.");
        return false;
    }
    if (!make_dib()) {
        error_box("Unable to create DIB.");
        return false;
    }
    // The first imager of the process fixes the format, and every later one must then match 32
    // bits.
    if (!g_pixel_format.filled) {
        g_pixel_format.filled = true;
        g_pixel_format.colour_bits = bit_count;
    }
    if (g_pixel_format.colour_bits != 32) {
        error_box("Can't Find A Suitable PixelFormat.");
        return false;
    }
    // Recorded once per imager object, since the flag is never cleared, before its own context
    // becomes current. It may be the kept context that make_context then takes.
    if (!previous_context_recorded) {
        previous_context = OSMesaGetCurrentContext();
        previous_context_recorded = true;
    }
    gl_context = make_context(dib_bits, width, height);
    if (!gl_context) {
        error_box("Can't Create A GL Rendering Context.");
        return false;
    }
    // make_context already made the context current; this call records the binding so that
    // rebind_context can find it later.
    if (!bind_context(gl_context, dib_bits, width, height)) {
        error_box("Can't Activate The GL Rendering Context.");
        return false;
    }
    if (!resize_gl_view()) {
        error_box("Can't Set Up GL Screen.");
        return false;
    }
    if (!init_gl_state()) {
        error_box("Initialization Failed.");
        return false;
    }
    apply_lights();
    // A GL error at this point fails without a message box.
    if (glGetError() != GL_NO_ERROR) return false;
    created = true;
    return true;
}

bool cl_opengl_imager::make_current()
{
    // Uses the DIB's bits while the imager holds a DIB, and the scratch pixels after
    // render_to_bitmap has handed the DIB away.
    bool ok = gl_context && (dib_bits ? bind_context(gl_context, dib_bits, width, height)
                                      : bind_context(gl_context, scratch_pixels, 1, 1));
    if (!ok) error_box("Can't Activate The GL Rendering Context.");
    return ok;
}

void cl_opengl_imager::discard_context()
{
    ZTRACE("hrc 0x%x", unsigned(reinterpret_cast<uintptr_t>(gl_context)));
    ZTRACE("preexisting_hrc 0x%x, preexisting_hdc 0x%x", unsigned(reinterpret_cast<uintptr_t>(previous_context)), 0u);
    if (gl_context) {
        // Another preview's context current now stays current; when this one is, the one that was
        // current before it was made becomes current again (while that preview is open).
        const OSMesaContext current = OSMesaGetCurrentContext();
        const OSMesaContext after = current != gl_context ? current : previous_context;
        // The list is deleted first because keep_context expects a context with no lists left in
        // it.
        discard_display_list();
        const bool kept = keep_context(gl_context);
        // Erased before the restore, so a restore to this same context (when it was also the one
        // current before) finds no binding and leaves none current. keep_context itself left the
        // context current on the kept pixels.
        bindings().erase(gl_context);
        restore_current(after);  // none, where that one is closed
        if (!kept) OSMesaDestroyContext(gl_context);
        gl_context = nullptr;
    }
    if (memory_dc && previous_bitmap) SelectObject(memory_dc, previous_bitmap);
    if (dib) DeleteObject(dib);
    dib = nullptr;
    dib_bits = nullptr;
    previous_bitmap = nullptr;
    header = BITMAPINFOHEADER{};
    if (memory_dc) DeleteDC(memory_dc);
    memory_dc = nullptr;
    // With the size back at 0, the next create_context starts again at 100x100.
    bit_count = 32;
    width = height = 0;
    created = false;
}

// The component arrays, source copies included, survive only when keep_component is set; the
// selection and the refusal counts are always cleared. A created imager gets a fresh DIB at its
// current size, while an uncreated one is built entirely by create_context.
bool cl_opengl_imager::reset(bool keep_component)
{
    if (!keep_component) {
        component_triangles.RemoveAll();
        component_lines.RemoveAll();
        source_component_triangles.RemoveAll();
        source_component_lines.RemoveAll();
    }
    selection_triangles.RemoveAll();
    selection_lines.RemoveAll();
    refused_faces = refused_lines = 0;
    if (!created) return create_context();
    if (width < 1) width = 100;
    if (height < 1) height = 100;
    delete_dib();
    if (!make_dib()) {
        error_box("Error creating bitmap.");
        return false;
    }
    return glGetError() == GL_NO_ERROR;
}

void cl_opengl_imager::set_size(int w, int h)
{
    // Without a DIB only the sizes change, and the next make_dib uses them.
    if (w == width && h == height) return;
    width = w;
    height = h;
    if (dib) {
        delete_dib();
        if (!make_dib()) error_box("Error creating bitmap.");
    }
}

bool cl_opengl_imager::resize_gl_view()
{
    // A height of 0 is taken as 1 so the aspect ratio has no zero divisor. setup_view later
    // replaces this projection with its own.
    int w = width, h = height == 0 ? 1 : height;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(float(w) / float(h)), double(0.1f), 350.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return glGetError() == GL_NO_ERROR;
}

bool cl_opengl_imager::init_gl_state()
{
    glShadeModel(GL_SMOOTH);
    // The colour comes from set_clear_color, but render clears to white before each draw anyway.
    glClearColor(GLclampf(clear_red), GLclampf(clear_green), GLclampf(clear_blue), 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    // Pushes filled faces slightly back in depth, so edges drawn at the same depth pass GL_LEQUAL
    // and show over their faces.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    return glGetError() == GL_NO_ERROR;
}

void cl_opengl_imager::apply_lights()
{
    // With no diffuse light this returns and leaves lighting as it was. GL_LIGHT0 itself is
    // switched on only for the duration of each render.
    if (diffuse <= 0.0) return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    const GLfloat a = GLfloat(ambient), d = GLfloat(diffuse);
    const GLfloat model_ambient[4] = {a, a, a, 1.0f};
    const GLfloat light_diffuse[4] = {d, d, d, 1.0f};
    // A w of 0 makes this a directional light from the (1,1,1) direction rather than a light at a
    // point.
    const GLfloat light_position[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light_diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    // Two-sided lighting lights back faces as well, so faces turned away from the light are not
    // drawn dark.
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1.0f);
}

void cl_opengl_imager::set_lights(double d, double a)
{
    // Non-finite inputs become 0 and the rest are clamped to the 0..1 range; for example, 1.5
    // gives 1 and -0.2 gives 0.
    diffuse = std::isfinite(d) ? std::clamp(d, 0.0, 1.0) : 0.0;
    ambient = std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 0.0;
    if (created) apply_lights();
}

void cl_opengl_imager::set_clear_color(double red, double green, double blue)
{
    clear_red = red;
    clear_green = green;
    clear_blue = blue;
}

void cl_opengl_imager::set_view_direction(const fpt& direction)
{
    const cl_component_preview_view& v = get_component_preview_data().view;
    view_direction = unit(direction);
    const fpt& d = view_direction;
    // A direction straight along z gives no side vector from its product with +z. The side vector
    // is then fixed to x, and the up vector is turned by the preview's azimuth.
    if (d.x == 0.0 && d.y == 0.0) {
        side_vector = fpt{1.0, 0.0, 0.0};
        fpt up = unit(fpt_cross(side_vector, d));
        rotate_point_about_z(up, up_vector, double(v.azimuth));
    } else {
        side_vector = unit(fpt_cross(d, fpt{0.0, 0.0, 1.0}));
        up_vector = unit(fpt_cross(side_vector, d));
        // An elevation below -90 means the view is past vertical, so up is reversed to keep the
        // image the right way up.
        if (v.elevation < -90) up_vector = fpt{-up_vector.x, -up_vector.y, -up_vector.z};
    }
}

// ---- geometry -------------------------------------------------------------------------------------

bool cl_opengl_imager::check_geometry_bound(int count, const char* what)
{
    // The count is the array's size before the add, so an array holds at most geometry_limit
    // items. With a limit of 1000, the add at count 999 passes and the next one is refused.
    if (count < geometry_limit) return true;
    ZDEVERROR("Preview geometry refused: more than %d %s", geometry_limit, what);
    return false;
}

void cl_opengl_imager::refuse_face(const char* why)
{
    // The first refusal of a stream says why; the count is kept for the rest.
    if (++refused_faces == 1) ZDEVERROR("Preview face refused: %s", why);
}

void cl_opengl_imager::add_edge_line(const fpt& from, const fpt& to, COLORREF colour)
{
    if (!finite_point(from) || !finite_point(to)) {
        if (++refused_lines == 1) ZDEVERROR("Preview edge refused: a coordinate is not a finite number");
        return;
    }
    // Only component_lines is counted toward the bound. Each accepted edge also goes into
    // source_component_lines, which setup_view does not recentre.
    if (!check_geometry_bound(int(component_lines.GetSize()), "edges")) {
        ++refused_lines;
        return;
    }
    cl_opengl_image_line line;
    line.from = from;
    line.to = to;
    line.colour = darken_near_white(colour & 0xFFFFFF);
    component_lines.Add(line);
    source_component_lines.Add(line);
}

void cl_opengl_imager::add_selection_line(const fpt& from, const fpt& to, COLORREF colour)
{
    if (!finite_point(from) || !finite_point(to)) {
        if (++refused_lines == 1) ZDEVERROR("Preview edge refused: a coordinate is not a finite number");
        return;
    }
    if (!check_geometry_bound(int(selection_lines.GetSize()), "selection edges")) {
        ++refused_lines;
        return;
    }
    cl_opengl_image_line line;
    line.from = from;
    line.to = to;
    // Selection edges keep their exact colour (only the low 24 bits) and are not darkened.
    line.colour = colour & 0xFFFFFF;
    selection_lines.Add(line);
}

void cl_opengl_imager::add_triangle(const fpt& v1, const fpt& v2, const fpt& v3, const fpt& n1, const fpt& n2,
                                    const fpt& n3, COLORREF colour, int edge_mask)
{
    // With no face record, the triangle has no texture and its hide flags keep their defaults.
    append_triangle(false, {v1, v2, v3}, {n1, n2, n3}, colour, edge_mask, nullptr);
}

void cl_opengl_imager::add_selection_triangle(const fpt& v1, const fpt& v2, const fpt& v3, const fpt& n1,
                                              const fpt& n2, const fpt& n3, COLORREF colour, int edge_mask)
{
    append_triangle(true, {v1, v2, v3}, {n1, n2, n3}, colour, edge_mask, nullptr);
}

bool cl_opengl_imager::add_face(const cl_opengl_face_data& face)
{
    return append_triangle(face.selection, face.vertex, face.normal, face.colour, face.edge_mask, &face);
}

// add_face's work; the texture, its coordinates and the hide flags come from `extras` when given
// (a triangle of the Ruby stream has none, and is built without a face record).
bool cl_opengl_imager::append_triangle(bool selection, const fpt (&vertex)[3], const fpt (&normal)[3],
                                       COLORREF colour, int edge_mask, const cl_opengl_face_data* extras)
{
    for (const fpt& v : vertex) {
        if (!finite_point(v)) {
            refuse_face("a coordinate is not a finite number");
            return false;
        }
    }
    // A face without area draws nothing and has no normal.
    const fpt n = fpt_cross(sub(vertex[1], vertex[0]), sub(vertex[2], vertex[1]));
    const double area2 = std::sqrt(fpt_dot(n, n));
    // The coordinates are checked first, and the negated test also turns away a NaN length.
    if (!(area2 > 0.0) || !std::isfinite(area2)) {
        refuse_face("the face has no area");
        return false;
    }
    auto& target = selection ? selection_triangles : component_triangles;
    if (!check_geometry_bound(int(target.GetSize()), selection ? "selection faces" : "faces")) {
        ++refused_faces;
        return false;
    }
    // The triangle is appended first and then filled in place through the returned reference.
    cl_opengl_image_triangle& t = target.AddNew();
    const COLORREF c = colour & 0xFFFFFF;
    // Only component faces are darkened; selection faces keep their colour.
    t.colour = selection ? c : darken_near_white(c);
    for (int i = 0; i < 3; ++i) {
        t.vertex[i] = vertex[i];
        // A normal that is not a finite, non-zero vector takes the face's own. One of unit length
        // already (the usual case) is kept as it is, which scaling would leave unchanged.
        const double length2 = fpt_dot(normal[i], normal[i]);
        if (!finite_point(normal[i]) || length2 == 0.0) t.normal[i] = unit(n);
        else if (length2 == 1.0) t.normal[i] = normal[i];
        else t.normal[i] = unit(normal[i]);
    }
    if (extras) {
        if (!extras->texture_name.IsEmpty()) {
            // A name not among the loaded textures leaves the texture null and the uv coordinates
            // unset, so the triangle is drawn without texture.
            t.texture = find_texture(extras->texture_name);
            if (t.texture)
                for (int i = 0; i < 3; ++i) t.uv[i][0] = extras->uv[i][0], t.uv[i][1] = extras->uv[i][1];
        }
        t.hide_with_room = extras->hide_with_room;
        t.hide_without_room = extras->hide_without_room;
    }
    t.edge_mask = edge_mask;
    // Copied once all fields are set, so the source array keeps the coordinates from before
    // setup_view recentres them.
    if (!selection) source_component_triangles.Add(t);
    return true;
}

void cl_opengl_imager::add_triangle_points(const fpt& p1, const fpt& p2, const fpt& p3, COLORREF colour, int edge_mask)
{
    // All three vertices share one flat normal. A degenerate triangle is refused later by
    // append_triangle whatever normal this gives.
    fpt n = unit(fpt_cross(sub(p2, p1), sub(p3, p2)));
    add_triangle(p1, p2, p3, n, n, n, colour, edge_mask);
}

void cl_opengl_imager::finish_selection_geometry()
{
    if (selection_triangles.GetSize() == 0 && selection_lines.GetSize() == 0) {
        // Nothing selected: an empty box at the origin, not the last selection's corner.
        selection_min = selection_max = selection_size = fpt{};
        return;
    }
    fpt lo{999999.0, 999999.0, 999999.0}, hi{-999999.0, -999999.0, -999999.0};
    bool first = true;
    auto widen = [&](const fpt& p) {
        lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
    };
    for (int i = 0; i < selection_triangles.GetSize(); ++i)
        for (const fpt& v : selection_triangles[i].vertex) {
            // The first vertex replaces the seed corners. Every later point only widens the box.
            if (first) lo = hi = v, first = false;
            else widen(v);
        }
    for (int i = 0; i < selection_lines.GetSize(); ++i) {
        const cl_opengl_image_line& l = selection_lines[i];
        // With no triangles the seeds are far apart, so the first line widens from them to its own
        // extent. With triangles that gathered to a single point (within nearly_equal), the box
        // restarts at that line.
        if (i == 0 && nearly_equal(lo.x, hi.x) && nearly_equal(lo.y, hi.y) && nearly_equal(lo.z, hi.z)) lo = hi = l.from;
        else widen(l.from);
        widen(l.to);
    }
    selection_min = lo;
    selection_max = hi;
    selection_size = sub(hi, lo);
}

cl_opengl_texture* cl_opengl_imager::find_texture(const CString& name) const
{
    // A linear search that returns the first texture whose name compares equal.
    for (int i = 0; i < textures.GetSize(); ++i)
        if (textures[i]->name == name) return textures[i];
    return nullptr;
}

void cl_opengl_imager::clear_textures()
{
    // The imager owns its textures. Each destructor frees its GL name if a context is current.
    for (int i = 0; i < textures.GetSize(); ++i) delete textures[i];
    textures.RemoveAll();
}

// ---- view and drawing -----------------------------------------------------------------------------

void cl_opengl_imager::setup_view(bool recompute)
{
    const double aspect = width >= 1 && height >= 1 ? double(width) / double(height) : 1.0;
    // Without geometry the matrices and the cache are left as they were.
    if (!has_component_geometry()) return;
    const cl_component_preview_view& v = get_component_preview_data().view;
    // The selection counts toward the view only when the adjacent panel is shown and the preview
    // is not zoomed.
    const bool with_selection = v.adjacent_panel_shown && !v.zoom;
    cl_opengl_view_cache& cache = g_opengl_view_cache;
    // Recentring rewrites the stored coordinates. A later recompute over the same arrays therefore
    // finds its box centred at the origin and moves nothing. Without recompute, the cached extents
    // are reused.
    if (recompute) {
        box3 box;
        add_triangles(box, component_triangles);
        if (with_selection) add_triangles(box, selection_triangles);
        // Edges alone (a wire component) still give a box to look at.
        const bool by_lines = box.empty;
        if (by_lines) {
            add_lines(box, component_lines);
            if (with_selection) add_lines(box, selection_lines);
        }
        const fpt c{(box.lo.x + box.hi.x) / 2, (box.lo.y + box.hi.y) / 2, (box.lo.z + box.hi.z) / 2};
        // The axis cross, from the box before re-centring (the component alone when zoomed).
        const box3& cross_box = box;
        const double dx = cross_box.hi.x - cross_box.lo.x, dy = cross_box.hi.y - cross_box.lo.y;
        // The arms reach ten times the box's xy diagonal from its centre. For a 2 by 1 box, r =
        // 10*sqrt(5), about 22.4. They lie in the plane of the box's lowest z.
        const double r = 10.0 * std::sqrt(dx * dx + dy * dy);
        const double cx = (cross_box.lo.x + cross_box.hi.x) / 2, cy = (cross_box.lo.y + cross_box.hi.y) / 2;
        const double z = cross_box.lo.z;
        cache.cross_center = fpt{cx, cy, z};
        cache.cross_z = z;
        cache.cross_x_minus = fpt{cx - r, cy, z};
        cache.cross_x_plus = fpt{cx + r, cy, z};
        cache.cross_y_minus = fpt{cx, cy - r, z};
        cache.cross_y_plus = fpt{cx, cy + r, z};
        // View-space extents, of the points as re-centred.
        bool first = true;
        // Only the points that made the box are projected: the triangles, or the lines when there
        // are no triangles.
        auto project = [&](const fpt& p) {
            const double s = fpt_dot(p, side_vector), u = fpt_dot(p, up_vector), d = fpt_dot(p, view_direction);
            if (first) {
                cache.side_min = cache.side_max = s;
                cache.up_min = cache.up_max = u;
                cache.depth_min = cache.depth_max = d;
                first = false;
                return;
            }
            cache.side_min = std::min(cache.side_min, s), cache.side_max = std::max(cache.side_max, s);
            cache.up_min = std::min(cache.up_min, u), cache.up_max = std::max(cache.up_max, u);
            cache.depth_min = std::min(cache.depth_min, d), cache.depth_max = std::max(cache.depth_max, d);
        };
        // Re-centring and projecting in one walk over each array (the extents do not depend on
        // the order of the points).
        auto recentre_triangles = [&](cl_opengl_geometry_array<cl_opengl_image_triangle>& triangles, bool projected) {
            for (int i = 0; i < triangles.GetSize(); ++i)
                for (fpt& p : triangles[i].vertex) {
                    p = sub(p, c);
                    if (projected) project(p);
                }
        };
        auto recentre_lines = [&](cl_opengl_geometry_array<cl_opengl_image_line>& lines, bool projected) {
            for (int i = 0; i < lines.GetSize(); ++i) {
                lines[i].from = sub(lines[i].from, c);
                lines[i].to = sub(lines[i].to, c);
                if (projected) project(lines[i].from), project(lines[i].to);
            }
        };
        recentre_triangles(component_triangles, !by_lines);
        recentre_triangles(selection_triangles, !by_lines && with_selection);
        recentre_lines(component_lines, by_lines);
        recentre_lines(selection_lines, by_lines && with_selection);
    }
    // The higher end is clamped to no less than 0, and 1 is added. For example, depth -3..5 gives
    // |5+3|+1 = 9, and -5..-2 gives |0+5|+1 = 6.
    auto extent = [](double lo, double hi) { return std::fabs(std::max(hi, 0.0) - lo) + 1.0; };
    const double size = std::max({extent(cache.depth_min, cache.depth_max), extent(cache.side_min, cache.side_max),
                                  extent(cache.up_min, cache.up_max)});
    // Adding 10% to the half-extents, through the 0.55 factor, leaves a margin around the
    // component.
    double hw = (cache.side_max - cache.side_min) * 0.55;
    const double hh = (cache.up_max - cache.up_min) * 0.55;
    // The integer quotient only widens frames at least twice as wide as tall. For example, 300/200
    // gives 1, so with hw 2 and hh 3 (2/3 < 1), hw becomes 3.
    const int quotient = height != 0 ? width / height : 1;
    if (double(quotient) > hw / hh) hw = quotient * hh;
    if (v.zoom) {
        cl_global_variable_array& store = get_global_variable_array();
        const double gap = store.get_global_double("rvostools_place_gap", false, 0);
        const double offset = store.get_global_double("rvostools_place_offset", false, 0);
        if (gap > 0) hw += gap;
        if (offset > 0) hw += offset;
    }
    // A point, or a line seen end on, still gets a view.
    if (!(hw > 0.0)) hw = 0.55;
    // The field of view is vertical: in a frame taller than wide it must also hold the half-width
    // over the aspect and the half-height, so the whole component stays in view.
    const double half_view = aspect < 1.0 ? std::max({hw, hw / aspect, hh}) : hw;
    // The eye sits on the reverse of the view direction, looking at the origin, which is the
    // centre of the box after recentring.
    const double distance = size * 7.0;
    eye = fpt{-distance * view_direction.x, -distance * view_direction.y, -distance * view_direction.z};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, 0.0, 0.0, 0.0, up_vector.x, up_vector.y, up_vector.z);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The vertical field of view in degrees is 2*atan(half_view/distance). With half_view 5 and
    // distance 70 that is about 8.2 degrees. The far plane is scaled to the size so that large
    // components are not clipped.
    gluPerspective(2.0 * std::atan2(half_view, distance) * 57.29577951308232, aspect, 1.0, size * 1000.0);
    glMatrixMode(GL_MODELVIEW);
    GLdouble model[16], proj[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The window positions of the origin and of (100,0,0) give the on-screen angle of the model's
    // x axis, in degrees counter-clockwise from the window's x axis.
    gluProject(0.0, 0.0, 0.0, model, proj, viewport, &origin_window[0], &origin_window[1], &origin_window[2]);
    gluProject(100.0, 0.0, 0.0, model, proj, viewport, &x100_window[0], &x100_window[1], &x100_window[2]);
    x_axis_screen_angle = std::atan2(x100_window[1] - origin_window[1], x100_window[0] - origin_window[0]) * 57.29577951308232;
}

void cl_opengl_imager::render_triangles()
{
    // render calls this inside glNewList, so every call below is compiled into the display list.
    if (!created || !OSMesaGetCurrentContext()) return;
    glColor4d(0.0, 0.0, 0.0, 1.0);
    const bool room = auto_room_shown();
    const cl_component_preview_view& v = get_component_preview_data().view;
    // Untextured triangles go to the list from arrays, in runs between texture changes: the same
    // triangles, colours and normals as one call a vertex, compiled far faster.
    std::vector<float> vertices, normals, colours;
    // At compile time GL takes the array data into the list, so the vectors can be cleared and
    // refilled right after each draw.
    auto flush = [&] {
        if (vertices.empty()) return;
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        glColorPointer(4, GL_FLOAT, 0, colours.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 3));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        vertices.clear();
        normals.clear();
        colours.clear();
    };
    auto pass = [&](const cl_opengl_geometry_array<cl_opengl_image_triangle>& triangles) {
        bool first = true;
        const cl_opengl_texture* texture = nullptr;
        const size_t count = size_t(triangles.GetSize());
        // The reservation is capped at 1<<20 triangles; larger arrays grow as they are filled.
        vertices.reserve(std::min<size_t>(count, 1 << 20) * 9);
        normals.reserve(std::min<size_t>(count, 1 << 20) * 9);
        colours.reserve(std::min<size_t>(count, 1 << 20) * 12);
        for (size_t i = 0; i < count; ++i) {
            const cl_opengl_image_triangle& t = triangles[int(i)];
            if (hidden_by_room(t, room)) continue;
            // A change of texture flushes the run so far, so each run of triangles shares one
            // binding.
            if (first || t.texture != texture) {
                flush();
                // Untextured triangles, and textures that have no GL name, bind 0.
                glBindTexture(GL_TEXTURE_2D, t.texture && t.texture->has_gl_name ? t.texture->gl_name : 0);
                texture = t.texture;
                first = false;
            }
            if (t.texture) {
                // Textured triangles are drawn in white so the texture's own colours show; they go
                // one vertex call at a time, with their uv coordinates.
                glColor4d(1.0, 1.0, 1.0, 1.0);
                glBegin(GL_TRIANGLES);
                for (int k = 0; k < 3; ++k) {
                    glNormal3d(t.normal[k].x, t.normal[k].y, t.normal[k].z);
                    glTexCoord2d(t.uv[k][0], t.uv[k][1]);
                    glVertex3d(t.vertex[k].x, t.vertex[k].y, t.vertex[k].z);
                }
                glEnd();
                continue;
            }
            const drawn_triangle drawn = drawn_of(t);
            for (const drawn_vertex& d : drawn.vertex) {
                vertices.insert(vertices.end(), std::begin(d.position), std::end(d.position));
                normals.insert(normals.end(), std::begin(d.normal), std::end(d.normal));
                colours.insert(colours.end(), std::begin(d.colour), std::end(d.colour));
            }
        }
        flush();
        GLenum e = glGetError();
        if (e != GL_NO_ERROR) report_gl_error(e);
    };
    // The selection is drawn before the component and only under the same condition that
    // build_drawn_triangles uses.
    if (v.adjacent_panel_shown && !v.wireframe) pass(selection_triangles);
    pass(component_triangles);
}

void cl_opengl_imager::render_lines()
{
    if (!created || !OSMesaGetCurrentContext()) return;
    const cl_component_preview_view& v = get_component_preview_data().view;
    bool have_colour = true;
    COLORREF current = 0;
    glColor4d(0.0, 0.0, 0.0, 1.0);
    // Skips a glColor call when the colour is unchanged. Clearing have_colour forces the next call
    // to set the colour.
    auto colour = [&](COLORREF c) {
        if (have_colour && c == current) return;
        glColor4d(GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0, 1.0);
        current = c;
        have_colour = true;
    };
    auto triangle_edges = [&](const cl_opengl_geometry_array<cl_opengl_image_triangle>& triangles) {
        for (int i = 0; i < triangles.GetSize(); ++i) {
            const cl_opengl_image_triangle& t = triangles[i];
            // Bit k stands for the edge from vertex k to vertex k+1 (with wraparound). For
            // example, a mask of 5 draws edges v0-v1 and v2-v0.
            if (!(t.edge_mask & 7)) continue;
            colour(t.colour);
            for (int k = 0; k < 3; ++k) {
                if (!(t.edge_mask & (1 << k))) continue;
                const fpt& a = t.vertex[k];
                const fpt& b = t.vertex[(k + 1) % 3];
                glVertex3d(a.x, a.y, a.z);
                glVertex3d(b.x, b.y, b.z);
            }
        }
    };
    // Read while the list compiles, so a change shows only after the list is rebuilt.
    const bool edges_shown = get_global_variable_array().get_global_bool("b_show_skp_edges", false, 0) != 0;
    if (v.adjacent_panel_shown) {
        const cl_opengl_view_cache& c = g_opengl_view_cache;
        auto arm = [&](const fpt& a, const fpt& b, bool stippled) {
            if (stippled) {
                glEnable(GL_LINE_STIPPLE);
                // Stippling is enabled only for the negative arm of each axis.
                glLineStipple(8, 0xAAAA);
            }
            glBegin(GL_LINES);
            glVertex3f(GLfloat(a.x), GLfloat(a.y), GLfloat(a.z));
            glVertex3f(GLfloat(b.x), GLfloat(b.y), GLfloat(b.z));
            glEnd();
            if (stippled) glDisable(GL_LINE_STIPPLE);
        };
        glColor4d(1.0, 0.0, 0.0, 1.0);
        arm(c.cross_x_minus, c.cross_center, true);
        arm(c.cross_center, c.cross_x_plus, false);
        glColor4d(0.0, 1.0, 0.0, 1.0);
        arm(c.cross_y_minus, c.cross_center, true);
        arm(c.cross_center, c.cross_y_plus, false);
        // The axis colours were set outside the colour lambda, so the next edge must set its own.
        have_colour = false;
        glBegin(GL_LINES);
        // selection_edges is false only when build_drawn_triangles found no edge bit in the
        // selection, which spares the walk.
        if (selection_edges) triangle_edges(selection_triangles);
        for (int i = 0; i < selection_lines.GetSize(); ++i) {
            const cl_opengl_image_line& l = selection_lines[i];
            colour(l.colour);
            glVertex3d(l.from.x, l.from.y, l.from.z);
            glVertex3d(l.to.x, l.to.y, l.to.z);
        }
        glEnd();
    }
    glBegin(GL_LINES);
    if (component_edges) triangle_edges(component_triangles);
    glEnd();
    if (edges_shown) {
        for (int i = 0; i < component_lines.GetSize(); ++i) {
            const cl_opengl_image_line& l = component_lines[i];
            colour(l.colour);
            // Each component edge gets its own glBegin/glEnd pair.
            glBegin(GL_LINES);
            glVertex3d(l.from.x, l.from.y, l.from.z);
            glVertex3d(l.to.x, l.to.y, l.to.z);
            glEnd();
        }
    }
    GLenum e = glGetError();
    if (e != GL_NO_ERROR) report_gl_error(e);
}

// The untextured triangles as vertex arrays, in the order render_triangles draws them, with the
// same floats; false (and nothing kept) when a triangle has a texture, which only the list draws.
bool cl_opengl_imager::build_drawn_triangles()
{
    drop_drawn_triangles();
    const bool room = auto_room_shown();
    const cl_component_preview_view& v = get_component_preview_data().view;
    auto build = [&](const cl_opengl_geometry_array<cl_opengl_image_triangle>& triangles,
                     cl_opengl_geometry_array<drawn_triangle>* out, bool& edges) {
        // Edge bits are scanned even when `out` is null, so render_lines can skip triangle walks
        // that would draw nothing.
        edges = false;
        for (int i = 0, n = triangles.GetSize(); i < n; ++i) {
            const cl_opengl_image_triangle& t = triangles[i];
            if (t.edge_mask & 7) edges = true;
            if (!out) continue;
            // A single texture anywhere in a built array abandons the whole build, and render then
            // compiles all triangles into the list.
            if (t.texture) return false;
            if (hidden_by_room(t, room)) continue;
            out->Add(drawn_of(t));
        }
        return true;
    };
    // Matches the condition in render_triangles, so both routes draw the same triangles.
    selection_pass = v.adjacent_panel_shown && !v.wireframe;
    if (!build(selection_triangles, selection_pass ? &drawn_selection : nullptr, selection_edges) ||
        !build(component_triangles, &drawn_component, component_edges)) {
        drop_drawn_triangles();
        return false;
    }
    return true;
}

void cl_opengl_imager::drop_drawn_triangles()
{
    drawn_selection.RemoveAll();
    drawn_component.RemoveAll();
    // With no arrays built, render_lines walks every triangle's edges.
    selection_edges = component_edges = true;
}

// Draws the kept arrays, a block at a time, as render_triangles would.
void cl_opengl_imager::draw_drawn_triangles()
{
    if (!created || !OSMesaGetCurrentContext()) return;
    glColor4d(0.0, 0.0, 0.0, 1.0);
    glBindTexture(GL_TEXTURE_2D, 0);
    auto pass = [&](const cl_opengl_geometry_array<drawn_triangle>& triangles) {
        // The geometry array stores its items in blocks of block_size contiguous triangles, so
        // each block is drawn with its own pointers. With a block of 1000 and 2500 triangles, that
        // gives draws of 1000, 1000 and 500.
        constexpr int per_block = cl_opengl_geometry_array<drawn_triangle>::block_size;
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        for (int first = 0, n = triangles.GetSize(); first < n; first += per_block) {
            const drawn_vertex& v = triangles[first].vertex[0];
            // The vertices are interleaved, so each pointer steps by a whole drawn_vertex.
            glVertexPointer(3, GL_FLOAT, sizeof(drawn_vertex), v.position);
            glNormalPointer(GL_FLOAT, sizeof(drawn_vertex), v.normal);
            glColorPointer(4, GL_FLOAT, sizeof(drawn_vertex), v.colour);
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(3 * std::min(per_block, n - first)));
        }
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        GLenum e = glGetError();
        if (e != GL_NO_ERROR) report_gl_error(e);
    };
    if (selection_pass) pass(drawn_selection);
    pass(drawn_component);
}

void cl_opengl_imager::discard_display_list()
{
    if (display_list && gl_context) {
        // The list is this context's, whichever is current: deleted there, or a context kept for
        // the next preview would still hold it.
        const OSMesaContext current = OSMesaGetCurrentContext();
        // The list can be deleted only in its own context. If that context cannot be bound again,
        // the list is not deleted.
        if (current == gl_context || rebind_context(gl_context)) glDeleteLists(display_list, 1);
        if (current != gl_context) restore_current(current);
    }
    display_list = 0;
    triangles_drawn_from_arrays = false;
    // Dropping the arrays means the next render rebuilds the arrays and the list together.
    drop_drawn_triangles();
}

bool cl_opengl_imager::render(bool recompute)
{
    setup_view(recompute);
    // Clears to white whatever set_clear_color was given.
    glClearColor(1.0f, 1.0f, 1.0f, 0.5f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // GL_LIGHT0 is switched on only for this frame, and only when lighting is configured and the
    // light is off, then switched back off.
    const bool light_on = diffuse > 0.0 && !glIsEnabled(GL_LIGHT0);
    if (light_on) glEnable(GL_LIGHT0);
    // The list is built only once. Geometry or settings changed afterwards are not drawn until
    // discard_display_list clears it.
    if (!display_list) {
        display_list = glGenLists(1);
        if (display_list) {
            // Decided before compiling, so the list leaves out the triangles that the arrays draw.
            triangles_drawn_from_arrays = build_drawn_triangles();
            glNewList(display_list, GL_COMPILE);
            if (!triangles_drawn_from_arrays) render_triangles();
            render_lines();
            glEndList();
        }
    }
    if (display_list) {
        // The arrays are drawn outside the list on each render, before the lines the list holds.
        if (triangles_drawn_from_arrays) draw_drawn_triangles();
        glCallList(display_list);
    }
    if (light_on) glDisable(GL_LIGHT0);
    if (refused_faces || refused_lines) ZTRACE("Preview drawn without %d faces and %d edges it refused", refused_faces, refused_lines);
    if (glGetError() != GL_NO_ERROR) {
        ZTRACE("lerr != GL_NO_ERROR ");
        return false;
    }
    return true;
}

HBITMAP cl_opengl_imager::render_to_bitmap(bool recompute)
{
    if (!created) return nullptr;
    // A previous call gave its DIB away, so a new one is made for this call.
    if (!dib && !make_dib()) return nullptr;
    if (!render(recompute)) return nullptr;
    glFinish();  // the rasteriser's threads are done with the pixels
    HBITMAP out = dib;
    bind_scratch();
    // The bitmap is deselected from the imager's DC so that the caller can select it elsewhere or
    // delete it. The imager forgets it, and ownership passes to the caller.
    if (memory_dc && previous_bitmap) SelectObject(memory_dc, previous_bitmap);
    dib = nullptr;
    dib_bits = nullptr;
    return out;
}
