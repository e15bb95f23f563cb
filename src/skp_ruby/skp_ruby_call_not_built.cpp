// Ruby methods whose parts are not built yet: each raises NotImplementedError naming itself.
//
// To build one, write its handler in the file of its group (with ZEV_RUBY_METHOD) and delete its
// line here.
#include "skp_ruby_call.h"

// ---- shared methods ----------------------------------------------------------------------------

ZEV_RUBY_NOT_BUILT(dll_call_is_name_for_traces, 1);  // call-seq: dll_call_is_name_for_traces(name) -> true or false

// ---- the module's own methods ------------------------------------------------------------------

ZEV_RUBY_NOT_BUILT(dll_call_add_edge, 6);  // call-seq: dll_call_add_edge(x1, y1, z1, x2, y2, z2) -> true
ZEV_RUBY_NOT_BUILT(dll_call_add_face, 1);  // call-seq: dll_call_add_face(color) -> true
ZEV_RUBY_NOT_BUILT(dll_call_send_transform, 2);  // call-seq: dll_call_send_transform(unused1, unused2) -> true
ZEV_RUBY_NOT_BUILT(dll_call_add_vertex_full, 6);  // call-seq: dll_call_add_vertex_full(x, y, z, nx, ny, nz) -> true
ZEV_RUBY_NOT_BUILT(dll_call_start_new_face, 1);  // call-seq: dll_call_start_new_face(unused) -> true
ZEV_RUBY_NOT_BUILT(dll_call_start_new_mesh, 0);  // call-seq: dll_call_start_new_mesh -> true
ZEV_RUBY_NOT_BUILT(dll_call_get_aim_parameters, 2);  // call-seq: dll_call_get_aim_parameters(aim_text, vector_string) -> true
ZEV_RUBY_NOT_BUILT(dll_call_set_model_material, 2);  // call-seq: dll_call_set_model_material(material_name, library_name) -> true
