// Ruby methods of the material library: the material picker.
#include "skp_ruby_call.h"
#include "zev/materials/zev_select_material_dlg.h"

// call-seq: dll_call_select_material -> true
//
// Makes sure the material library index exists, then opens the material picker over the host
// window (an open picker is closed first).
static VALUE dll_call_select_material(VALUE self)
{
    return ZUZE_CALL(dll_call_select_material, [&] { return cl_ruby::bool_to_value(open_material_picker()); });
}
ZEV_RUBY_METHOD(dll_call_select_material, 0);
