// Ruby methods whose parts are not built yet: each raises NotImplementedError naming itself.
//
// To build one, write its handler in the file of its group (with ZEV_RUBY_METHOD) and delete its
// line here.
#include "skp_ruby_call.h"

// ---- shared methods ----------------------------------------------------------------------------

ZEV_RUBY_NOT_BUILT(dll_call_adjust_illumination, 2);  // call-seq: dll_call_adjust_illumination(source_file, output_file) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_merge_alpha_image, 3);  // call-seq: dll_call_merge_alpha_image(color_file, alpha_file, output_file) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_trim_alpha, 2);  // call-seq: dll_call_trim_alpha(source_file, output_file) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_make_alpha, 4);  // call-seq: dll_call_make_alpha(source_file, output_file, key_color, tolerance) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_make_alpha2, 5);  // call-seq: dll_call_make_alpha2(source_file, output_file, key_color, tolerance, option) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_make_tileable, 3);  // call-seq: dll_call_make_tileable(source_file, output_file, blend) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_make_bump_map, 2);  // call-seq: dll_call_make_bump_map(source_file, output_file) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_trim_image, 2);  // call-seq: dll_call_trim_image(source_file, output_file) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_is_name_for_traces, 1);  // call-seq: dll_call_is_name_for_traces(name) -> true or false

// ---- the module's own methods ------------------------------------------------------------------

ZEV_RUBY_NOT_BUILT(dll_call_select_component, 0);  // call-seq: dll_call_select_component -> true
ZEV_RUBY_NOT_BUILT(dll_call_display_component, 0);  // call-seq: dll_call_display_component -> true
ZEV_RUBY_NOT_BUILT(dll_call_redisplay_selection, 0);  // call-seq: dll_call_redisplay_selection -> true
ZEV_RUBY_NOT_BUILT(dll_call_reload_selection, 0);  // call-seq: dll_call_reload_selection -> true
ZEV_RUBY_NOT_BUILT(dll_call_set_in_adjacent_place_command, 1);  // call-seq: dll_call_set_in_adjacent_place_command(flag) -> true
ZEV_RUBY_NOT_BUILT(dll_call_add_edge, 6);  // call-seq: dll_call_add_edge(x1, y1, z1, x2, y2, z2) -> true
ZEV_RUBY_NOT_BUILT(dll_call_add_face, 1);  // call-seq: dll_call_add_face(color) -> true
ZEV_RUBY_NOT_BUILT(dll_call_send_transform, 2);  // call-seq: dll_call_send_transform(unused1, unused2) -> true
ZEV_RUBY_NOT_BUILT(dll_call_add_vertex_full, 6);  // call-seq: dll_call_add_vertex_full(x, y, z, nx, ny, nz) -> true
ZEV_RUBY_NOT_BUILT(dll_call_start_new_face, 1);  // call-seq: dll_call_start_new_face(unused) -> true
ZEV_RUBY_NOT_BUILT(dll_call_start_new_mesh, 0);  // call-seq: dll_call_start_new_mesh -> true
ZEV_RUBY_NOT_BUILT(dll_call_get_aim_parameters, 2);  // call-seq: dll_call_get_aim_parameters(aim_text, vector_string) -> true
ZEV_RUBY_NOT_BUILT(dll_call_add_alpha, 5);  // call-seq: dll_call_add_alpha(source_file, output_file, key_color, key_from_first_pixel, trim) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_merge_shadows, 3);  // call-seq: dll_call_merge_shadows(color_file, shadow_file, output_file) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_merge_images, 4);  // call-seq: dll_call_merge_images(file1, file2, output_file, option) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_merge_edges, 5);  // call-seq: dll_call_merge_edges(color_file, edge_file, output_file, option1, option2) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_combine_images, 4);  // call-seq: dll_call_combine_images(file1, file2, output_file, option) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_trim_image2, 3);  // call-seq: dll_call_trim_image2(source_file, output_file, option) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_test_image, 3);  // call-seq: dll_call_test_image(file, option1, option2) -> true or false
ZEV_RUBY_NOT_BUILT(dll_call_select_material, 0);  // call-seq: dll_call_select_material -> true
ZEV_RUBY_NOT_BUILT(dll_call_set_model_material, 2);  // call-seq: dll_call_set_model_material(material_name, library_name) -> true
