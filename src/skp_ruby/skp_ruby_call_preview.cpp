// Ruby methods of the preview geometry stream (a component's or the selection's triangles and
// edges, one call at a time, into the active preview imager) and the aim directions.
#include <cstring>

#include "skp_ruby_call.h"
#include "skp_ruby_packed.h"
#include "zev/components/zev_component_preview.h"
#include "zev/components/zev_opengl_imager.h"

namespace {

// The face buffer: the three vertices of the face being streamed, kept for the whole process.
struct face_buffer {
    fpt position[3];
    fpt normal[3];
    int count = 0;
};
face_buffer g_face_buffer;

cl_opengl_imager* active_imager() { return get_component_preview_data().active_imager; }

// A coordinate: a Float read here (three hundred thousand a mesh), anything else as the bridge
// converts it.
double coordinate(cl_ruby& r, VALUE v) { return RB_FLOAT_TYPE_P(v) ? RFLOAT_VALUE(v) : r.value_to_double(v); }

// A selection face moves a third of the way towards the host's highlight colour; a light face
// (every channel above 128) keeps its own.
COLORREF highlighted(COLORREF face, COLORREF highlight)
{
    auto r = GetRValue(face), g = GetGValue(face), b = GetBValue(face);
    if (r > 128 && g > 128 && b > 128) return face;
    auto third = [](int c, int h) { return c + (h - c) / 3; };
    return RGB(third(r, GetRValue(highlight)), third(g, GetGValue(highlight)), third(b, GetBValue(highlight)));
}

}  // namespace

// call-seq: dll_call_start_new_mesh -> true
//
// Marks the start of a component's geometry; nothing to do.
static VALUE dll_call_start_new_mesh(VALUE self)
{
    return VOSTOOLS_CALL(dll_call_start_new_mesh, [&] { return Qtrue; });
}
ZEV_RUBY_METHOD(dll_call_start_new_mesh, 0);

// call-seq: dll_call_start_new_face(unused) -> true
//
// Empties the face buffer: the next three vertices make the next face.
static VALUE dll_call_start_new_face(VALUE self, VALUE unused)
{
    return VOSTOOLS_CALL(dll_call_start_new_face, [&] {
        g_face_buffer.count = 0;
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_start_new_face, 1);

// call-seq: dll_call_add_vertex_full(x, y, z, nx, ny, nz) -> nil
//
// Holds the vertex and its normal in the next free slot of the face buffer; a vertex after the
// third is ignored.
static VALUE dll_call_add_vertex_full(VALUE self, VALUE x, VALUE y, VALUE z, VALUE nx, VALUE ny, VALUE nz)
{
    return VOSTOOLS_CALL(dll_call_add_vertex_full, [&] {
        if (g_face_buffer.count >= 3) return Qnil;
        cl_ruby& r = *get_cl_ruby();
        g_face_buffer.position[g_face_buffer.count] = fpt{coordinate(r, x), coordinate(r, y), coordinate(r, z)};
        g_face_buffer.normal[g_face_buffer.count] = fpt{coordinate(r, nx), coordinate(r, ny), coordinate(r, nz)};
        ++g_face_buffer.count;
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_add_vertex_full, 6);

// call-seq: dll_call_add_face(color) -> true
//
// With exactly three vertices held, gives the active imager one triangle of the colour (a
// COLORREF, red in the low byte): to the selection while the imager loads the selection, a dark
// face tinted towards the highlight colour, else to the component. The buffer stays as it is.
static VALUE dll_call_add_face(VALUE self, VALUE color)
{
    return VOSTOOLS_CALL(dll_call_add_face, [&] {
        cl_opengl_imager* imager = active_imager();
        if (!imager || g_face_buffer.count != 3) return Qtrue;
        cl_ruby& r = *get_cl_ruby();
        COLORREF c = r.value_to_COLORREF(color) & 0xFFFFFF;
        const face_buffer& f = g_face_buffer;
        if (imager->selection_loading) {
            c = highlighted(c, r.get_rendering_option_COLORREF("HighlightColor", 0x00FFFF));
            imager->add_selection_triangle(f.position[0], f.position[1], f.position[2], f.normal[0], f.normal[1],
                                           f.normal[2], c, 0);
        } else {
            imager->add_triangle(f.position[0], f.position[1], f.position[2], f.normal[0], f.normal[1], f.normal[2], c, 0);
        }
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_add_face, 1);

// call-seq: dll_call_add_edge(x1, y1, z1, x2, y2, z2) -> true
//
// Gives the active imager one black edge, to the selection while it loads the selection.
static VALUE dll_call_add_edge(VALUE self, VALUE x1, VALUE y1, VALUE z1, VALUE x2, VALUE y2, VALUE z2)
{
    return VOSTOOLS_CALL(dll_call_add_edge, [&] {
        cl_opengl_imager* imager = active_imager();
        if (!imager) return Qtrue;
        cl_ruby& r = *get_cl_ruby();
        fpt a{r.value_to_double(x1), r.value_to_double(y1), r.value_to_double(z1)};
        fpt b{r.value_to_double(x2), r.value_to_double(y2), r.value_to_double(z2)};
        if (imager->selection_loading) imager->add_selection_line(a, b, 0);
        else imager->add_edge_line(a, b, 0);
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_add_edge, 6);

// call-seq: dll_call_send_transform(unused1, unused2) -> true
//
// Geometry arrives in model coordinates already; nothing to do.
static VALUE dll_call_send_transform(VALUE self, VALUE unused1, VALUE unused2)
{
    return VOSTOOLS_CALL(dll_call_send_transform, [&] { return Qtrue; });
}
ZEV_RUBY_METHOD(dll_call_send_transform, 2);

// call-seq: dll_call_get_aim_parameters(aim_text, vector) -> true
//
// Writes the unit vector of the aim ("s" or "z+" up, "z-", "x+", "x-", "y+", "y-"; anything
// else the zero vector) as three little-endian doubles into the first 24 bytes of the String
// `vector`, which must be a String of at least 24 bytes and not frozen; nothing is written
// otherwise.
static VALUE dll_call_get_aim_parameters(VALUE self, VALUE aim_text, VALUE vector)
{
    return VOSTOOLS_CALL(dll_call_get_aim_parameters, [&] {
        CString aim = get_cl_ruby()->value_to_string(aim_text);
        zev_prepare_packed_point_write(vector, "vector");
        struct aim_row {
            const char* text;
            fpt v;
        };
        static const aim_row rows[] = {{"s", {0, 0, 1}},  {"z+", {0, 0, 1}}, {"z-", {0, 0, -1}}, {"x+", {1, 0, 0}},
                                       {"x-", {-1, 0, 0}}, {"y+", {0, 1, 0}}, {"y-", {0, -1, 0}}};
        fpt v;
        for (const aim_row& row : rows)
            if (aim == row.text) v = row.v;
        zev_store_packed_point(vector, v);
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_get_aim_parameters, 2);
