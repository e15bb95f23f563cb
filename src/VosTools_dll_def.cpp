// The extension's entry: the four exported initialisers, the class ZEV_VosTools and the module's
// own methods.
#include <ruby.h>

#include "zev/app/VosTools.h"
#include "skp_ruby/skp_ruby_call.h"
#include "zev/base/zev_trace.h"

namespace {

// Registered by start_module through rb_set_end_proc, so the application is shut down when the
// Ruby interpreter ends; the Qnil argument given at registration is ignored.
void exit_application(VALUE) { zev_exit_application(); }

// The process-wide start-up: the Ruby access object first (its lookups are not traced), then
// the application object's start, which switches tracing on. Runs once.
bool start_module() noexcept
{
    // A function-local flag, so a call from any of the four exported initialisers after the first
    // returns true at once. It is set only after all three starts succeed, so a start that threw
    // is tried again on the next call.
    static bool started = false;
    if (started) return true;
    try {
        get_vostools_app();
        zev_start_ruby_access();
        zev_start_application();
        started = true;
    } catch (...) {
        // Any exception from the three starts becomes false, which do_init_VosTools turns into a
        // Ruby LoadError; the end proc is then not registered.
        return false;
    }
    rb_set_end_proc(exit_application, Qnil);
    return true;
}

void trace_text(const char* format, const char* value) noexcept
{
    try {
        // The gate is checked before cl_trace so that nothing is formatted while tracing is off,
        // and anything thrown while tracing is swallowed so that a trace cannot stop the load.
        if (zev_trace_gate(0)) cl_trace(__FILE__, __LINE__, "do_init_VosTools", 0, 0)(format, value);
    } catch (...) {
    }
}

}  // namespace

// Defines ZEV_VosTools and binds the shared and the module's own methods.
void Init_ZEV_VosTools()
{
    trace_text("%s", "INIT VosTools");
    VALUE klass = rb_define_class("ZEV_VosTools", rb_cObject);
    // Binds the shared calls, then each row of zev_own_methods with the argument count listed
    // beside its name.
    Init_DLL_calls(klass);
    zev_bind_ruby_methods(klass, zev_own_methods, zev_own_method_count);
    zev_define_bridge_probe();
    zev_define_headless();
    zev_define_controls_probe();
    zev_define_preview_probe();
}

static void do_init_VosTools(const char* initialiser)
{
    // rb_raise leaves by a Ruby exception, so when the start fails the class is never defined and
    // the traces below never run.
    if (!start_module()) rb_raise(rb_eLoadError, "ZEV_VosTools: the module could not start");
    trace_text("%s calling: do_init_VosTools()", initialiser);
    trace_text("%s", "before register_dll_calls");
    Init_ZEV_VosTools();
    trace_text("%s", "after register_dll_calls");
    trace_text("End of do_init_Vos3dPdf: %s", initialiser);
}

extern "C" {
// The four exported names differ only by build flavour; each does the same work and passes its own
// name only so that the trace shows which one the interpreter called.
__attribute__((visibility("default"))) void Init_ZEV_VosTools_22_2015() { do_init_VosTools("Init_ZEV_VosTools_22_2015"); }
__attribute__((visibility("default"))) void Init_ZEV_VosTools_22_2015_debug()
{
    do_init_VosTools("Init_ZEV_VosTools_22_2015_debug");
}
__attribute__((visibility("default"))) void Init_ZEV_VosTools_22_2015_x64()
{
    do_init_VosTools("Init_ZEV_VosTools_22_2015_x64");
}
__attribute__((visibility("default"))) void Init_ZEV_VosTools_22_2015_x64_debug()
{
    do_init_VosTools("Init_ZEV_VosTools_22_2015_x64_debug");
}
}

// Each row pairs a Ruby method name with the number of arguments that zev_bind_ruby_methods binds
// it with.
const zev_ruby_method_row zev_own_methods[] = {
    {"dll_call_select_component", 0},
    {"dll_call_display_component", 0},
    {"dll_call_redisplay_selection", 0},
    {"dll_call_reload_selection", 0},
    {"dll_call_set_in_adjacent_place_command", 1},
    {"dll_call_add_edge", 6},
    {"dll_call_add_face", 1},
    {"dll_call_send_transform", 2},
    {"dll_call_add_vertex_full", 6},
    {"dll_call_start_new_face", 1},
    {"dll_call_start_new_mesh", 0},
    {"dll_call_get_aim_parameters", 2},
    {"dll_call_define_shortcuts", 0},
    {"dll_call_rtf_to_png", 3},
    {"dll_call_edit_sign", 2},
    {"dll_call_plot_to_pdf", 0},
    {"dll_call_add_alpha", 5},
    {"dll_call_merge_shadows", 3},
    {"dll_call_merge_images", 4},
    {"dll_call_merge_edges", 5},
    {"dll_call_combine_images", 4},
    {"dll_call_trim_image2", 3},
    {"dll_call_test_image", 3},
    {"dll_call_get_cursor_color", 0},
    {"dll_call_get_cursor_position", 2},
    {"dll_call_get_dialog_size", 2},
    {"dll_call_get_up_and_in_vectors", 5},
    {"dll_call_store_chunks_in_sketchup", 1},
    {"dll_call_get_chunks_from_sketchup", 1},
    {"dll_call_select_material", 0},
    {"dll_call_set_model_material", 2},
    {"dll_call_get_bezier_curves", 2},
    {"dll_call_get_bezier_pts", 3},
};
// Derived from the array's size, so a row added above needs no other change; the 33 rows give 33.
const int zev_own_method_count = int(sizeof zev_own_methods / sizeof zev_own_methods[0]);
