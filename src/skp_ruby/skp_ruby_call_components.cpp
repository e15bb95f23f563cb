// Ruby methods of the component library: opening its dialog and telling it what the extension's
// scripts did (the preview to redraw, the selection to reload, a placement running or ended).
#include "skp_ruby_call.h"
#include "zev/components/zev_skp_lib_select_dlg.h"
#include "zev/materials/zev_script_functions.h"

// call-seq: dll_call_select_component -> true
//
// Takes the component folder from sff_skp_component_path, makes sure its index exists and opens
// the component library over the host window; an open library only reloads the selection.
static VALUE dll_call_select_component(VALUE self)
{
    return VOSTOOLS_CALL(dll_call_select_component, [&] { return cl_ruby::bool_to_value(open_component_library()); });
}
ZEV_RUBY_METHOD(dll_call_select_component, 0);

// call-seq: dll_call_display_component -> true
//
// A placement has ended: the open library redraws its preview, the placement observers are set
// again and the library takes placements once more.
static VALUE dll_call_display_component(VALUE self)
{
    return VOSTOOLS_CALL(dll_call_display_component, [&] {
        if (cl_skp_lib_select_dlg* dlg = get_skp_lib_select_dlg()) {
            dlg->display_opengl();
            run_script_function(zev_script::SET_PLACE_ADJACENT_OBSERVERS);
            dlg->m_in_adjacent_command = false;
        }
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_display_component, 0);

// call-seq: dll_call_redisplay_selection -> true
//
// The open library loads the model's selection into its preview again.
static VALUE dll_call_redisplay_selection(VALUE self)
{
    return VOSTOOLS_CALL(dll_call_redisplay_selection, [&] {
        if (cl_skp_lib_select_dlg* dlg = get_skp_lib_select_dlg()) {
            dlg->load_selection_geometry();
            run_script_function(zev_script::SET_PLACE_ADJACENT_OBSERVERS);
        }
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_redisplay_selection, 0);

// call-seq: dll_call_reload_selection -> true
//
// The selection changed: the open library refreshes and reloads it; with none open the
// placement observers go.
static VALUE dll_call_reload_selection(VALUE self)
{
    return VOSTOOLS_CALL(dll_call_reload_selection, [&] {
        if (cl_skp_lib_select_dlg* dlg = get_skp_lib_select_dlg()) {
            dlg->refresh_selection_geometry();
            dlg->load_selection_geometry();
        } else {
            run_script_function(zev_script::CLEAR_PLACE_ADJACENT_OBSERVERS);
        }
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_reload_selection, 0);

// call-seq: dll_call_set_in_adjacent_place_command(flag) -> true
//
// While the flag is set the open library starts no placement and leaves the selection alone.
static VALUE dll_call_set_in_adjacent_place_command(VALUE self, VALUE flag)
{
    return VOSTOOLS_CALL(dll_call_set_in_adjacent_place_command, [&] {
        bool running = get_cl_ruby()->value_to_bool(flag);
        if (cl_skp_lib_select_dlg* dlg = get_skp_lib_select_dlg()) dlg->m_in_adjacent_command = running;
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_set_in_adjacent_place_command, 1);
