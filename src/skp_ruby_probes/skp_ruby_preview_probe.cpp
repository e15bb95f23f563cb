// ZEV_Bridge's hands on the component preview, for the tests, the demo and the benchmark: an
// imager made active as the component library makes it, rendered at a chosen size and saved.
#include "skp_ruby/skp_ruby_call.h"
#include "skp_ruby/skp_ruby_packed.h"
#include "zev/components/zev_component_preview.h"
#include "zev/components/zev_opengl_imager.h"

namespace {

// Closed by preview_close or the next preview_open, never at exit (after the GL library).
cl_opengl_imager* g_probe_imager = nullptr;

void close_probe_imager()
{
    cl_component_preview_data& data = get_component_preview_data();
    if (g_probe_imager && data.active_imager == g_probe_imager) data.active_imager = nullptr;
    delete g_probe_imager;
    g_probe_imager = nullptr;
}

// ZEV_Bridge.preview_open(width, height) -> true: a new active imager of that size, lit as the
// library's preview is (diffuse 0.7, ambient 0.5), with no geometry.
VALUE probe_preview_open(VALUE, VALUE width, VALUE height)
{
    return ZUZE_CALL(ZEV_Bridge.preview_open, [&]() -> VALUE {
        cl_ruby& r = *get_cl_ruby();
        const int w = r.value_to_int(width), h = r.value_to_int(height);
        if (w < 1 || h < 1 || w > 4096 || h > 4096) zev_raise_ruby_error(rb_eArgError, "a preview is 1 to 4096 pixels each way");
        close_probe_imager();
        get_component_preview_data().reset_view();
        g_probe_imager = new cl_opengl_imager;
        g_probe_imager->set_lights(0.7, 0.5);
        g_probe_imager->set_size(w, h);
        if (!g_probe_imager->reset(false)) {
            close_probe_imager();
            return Qfalse;
        }
        get_component_preview_data().active_imager = g_probe_imager;
        return Qtrue;
    });
}

// ZEV_Bridge.preview_selection_loading(flag) -> true: geometry streamed while set is the selection.
VALUE probe_preview_selection_loading(VALUE, VALUE flag)
{
    return ZUZE_CALL(ZEV_Bridge.preview_selection_loading, [&]() -> VALUE {
        if (!g_probe_imager) zev_raise_ruby_error(rb_eRuntimeError, "no preview is open");
        g_probe_imager->selection_loading = RTEST(flag);
        if (!RTEST(flag)) g_probe_imager->finish_selection_geometry();
        return Qtrue;
    });
}

// ZEV_Bridge.preview_render(png_path_or_nil, azimuth, elevation) -> true or false: renders from
// the angles (degrees) into the preview's picture, which is saved as PNG when a path is given.
VALUE probe_preview_render(VALUE, VALUE path, VALUE azimuth, VALUE elevation)
{
    return ZUZE_CALL(ZEV_Bridge.preview_render, [&]() -> VALUE {
        if (!g_probe_imager) zev_raise_ruby_error(rb_eRuntimeError, "no preview is open");
        cl_ruby& r = *get_cl_ruby();
        cl_component_preview_data& data = get_component_preview_data();
        data.view.azimuth = r.value_to_int(azimuth);
        data.view.elevation = r.value_to_int(elevation);
        data.view.set_picture(nullptr);
        g_probe_imager->make_current();
        g_probe_imager->set_view_direction(data.view_direction());
        g_probe_imager->discard_display_list();
        HBITMAP bitmap = g_probe_imager->render_to_bitmap(true);
        if (!bitmap) return Qfalse;
        data.view.set_picture(bitmap);
        if (!NIL_P(path)) return data.view.picture->Save(r.value_to_string(path)) == S_OK ? Qtrue : Qfalse;
        return Qtrue;
    });
}

// ZEV_Bridge.preview_info -> Hash of what the open preview holds.
VALUE probe_preview_info(VALUE)
{
    return ZUZE_CALL(ZEV_Bridge.preview_info, [&]() -> VALUE {
        VALUE h = rb_hash_new();
        if (!g_probe_imager) return h;
        const cl_opengl_imager& m = *g_probe_imager;
        auto put = [&](const char* key, long v) { zev_protect([&] { return rb_hash_aset(h, ID2SYM(rb_intern(key)), LONG2NUM(v)); }); };
        put("triangles", long(m.component_triangles.GetSize()));
        put("lines", long(m.component_lines.GetSize()));
        put("selection_triangles", long(m.selection_triangles.GetSize()));
        put("selection_lines", long(m.selection_lines.GetSize()));
        put("refused_faces", m.refused_faces);
        put("refused_lines", m.refused_lines);
        VALUE colours = rb_ary_new();
        for (int i = 0; i < m.component_triangles.GetSize(); ++i) zev_protect([&] { return rb_ary_push(colours, ULONG2NUM(m.component_triangles[i].colour)); });
        zev_protect([&] { return rb_hash_aset(h, ID2SYM(rb_intern("colours")), colours); });
        VALUE sel = rb_ary_new();
        for (int i = 0; i < m.selection_triangles.GetSize(); ++i) zev_protect([&] { return rb_ary_push(sel, ULONG2NUM(m.selection_triangles[i].colour)); });
        zev_protect([&] { return rb_hash_aset(h, ID2SYM(rb_intern("selection_colours")), sel); });
        return h;
    });
}

// ZEV_Bridge.preview_close -> true: the imager is gone and nothing is active.
VALUE probe_preview_close(VALUE)
{
    return ZUZE_CALL(ZEV_Bridge.preview_close, [&]() -> VALUE {
        close_probe_imager();
        get_component_preview_data().view.set_picture(nullptr);
        return Qtrue;
    });
}

}  // namespace

// Adds the preview methods to ZEV_Bridge.
void zev_define_preview_probe()
{
    VALUE m = rb_define_module("ZEV_Bridge");
    rb_define_module_function(m, "preview_open", RUBY_METHOD_FUNC(probe_preview_open), 2);
    rb_define_module_function(m, "preview_selection_loading", RUBY_METHOD_FUNC(probe_preview_selection_loading), 1);
    rb_define_module_function(m, "preview_render", RUBY_METHOD_FUNC(probe_preview_render), 3);
    rb_define_module_function(m, "preview_info", RUBY_METHOD_FUNC(probe_preview_info), 0);
    rb_define_module_function(m, "preview_close", RUBY_METHOD_FUNC(probe_preview_close), 0);
}
