// Ruby methods of the material library: the material picker, and selecting a model material in it.
#include "skp_ruby_call.h"
#include "zev/base/zev_trace.h"
#include "zev/materials/zev_model_materials.h"
#include "zev/materials/zev_select_material_dlg.h"

// call-seq: dll_call_select_material -> true
//
// Makes sure the material library index exists, then opens the material picker over the host
// window (an open picker is closed first).
static VALUE dll_call_select_material(VALUE self)
{
    return VOSTOOLS_CALL(dll_call_select_material, [&] { return cl_ruby::bool_to_value(open_material_picker()); });
}
ZEV_RUBY_METHOD(dll_call_select_material, 0);

// call-seq: dll_call_set_model_material(material_name, library_name) -> true
//
// Selects the model's material of that name in the open material picker (nothing without one).
static VALUE dll_call_set_model_material(VALUE self, VALUE material_name, VALUE library_name)
{
    return VOSTOOLS_CALL(dll_call_set_model_material, [&] {
        CString material, library;
        get_cl_ruby()->value_to_CString(material, material_name);
        get_cl_ruby()->value_to_CString(library, library_name);
        ZTRACE("%s  %s", material.GetString(), library.GetString());
        if (cl_select_material_dlg* picker = get_select_material_dlg()) select_material_by_name(*picker, material, library);
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_set_model_material, 2);
