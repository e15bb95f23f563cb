// The functions of the extension's own Ruby scripts that the module runs by name, and the one
// way they are called. Most take nothing and read the settings the caller wrote just before;
// paths given to them are written with "/".
//
//   function                                      given                    the caller relies on
//   set_material_globals, ..._no_stop,            material settings        nothing read back
//     place_selected_material
//   select_material, rb_load_material_styles      nothing                  nothing read back
//   add_selected_material_to_model,               material settings        it becomes the model's
//     add_new__material_to_model                                           current material
//   rb_save_image_for_model_material              sff_model_matl_name      rff_skp_material_xscale,
//                                                                          ..._yscale, sff_skp_material_image
//   save_colorized_texture_thumbnail(name, folder)                         the picture's name or ""
//   save_model_matl_to_folder(name, folder),                               the ".skm" file or its
//     save_model_matl_thumbnail_to_folder(name, folder)                    thumbnail written there
//   import_skm(path, name)                                                 the file loaded as that material
//   apply_kwomaterial_to_sketchup_material(name, path),                    the model material changed
//     apply_different_model_material_to_sketchup_material(assigned, name, path),
//     rename_material(old, new)
//   save_model_image(path)                                                 the view written there as JPEG
//   rb_set_view2                                  camera settings          the view takes the camera
//   rb_lib_select_place, rb_lib_select_spray      sff_skp_* settings       placing starts
//   rb_place_adjacent3                            placement settings       ends by dll_call_display_component
//   rb_lib_select_stop, check_selection_set,      nothing                  nothing read back
//     set_place_adjacent_observers, clear_place_adjacent_observers
//   export_selection_set_to_opengl,               nothing                  edges and faces streamed through
//     rb_get_component_geometry                                            the dll_call_ geometry methods
//   rb_lib_select_save_thumbnail                  sff_skp_scomponent       sff_skp_thumbnail set
//   select_definition_instances,                  srb_cur_definition       instances selected or deleted
//     delete_definition_instances
//
// A Ruby error inside one of them is traced and goes no further.
#pragma once

#include <initializer_list>

#include "platform/cstring.h"
#include "zev/app/zev_host.h"

namespace zev_script {
constexpr const char* SET_MATERIAL_GLOBALS = "set_material_globals";
constexpr const char* SET_MATERIAL_GLOBALS_NO_STOP = "set_material_globals_no_stop";
constexpr const char* PLACE_SELECTED_MATERIAL = "place_selected_material";
constexpr const char* SELECT_MATERIAL = "select_material";
constexpr const char* LOAD_MATERIAL_STYLES = "rb_load_material_styles";
constexpr const char* ADD_SELECTED_MATERIAL_TO_MODEL = "add_selected_material_to_model";
constexpr const char* ADD_NEW_MATERIAL_TO_MODEL = "add_new__material_to_model";
constexpr const char* SAVE_IMAGE_FOR_MODEL_MATERIAL = "rb_save_image_for_model_material";
constexpr const char* SAVE_COLORIZED_TEXTURE_THUMBNAIL = "save_colorized_texture_thumbnail";
constexpr const char* SAVE_MODEL_MATERIAL_TO_FOLDER = "save_model_matl_to_folder";
constexpr const char* SAVE_MODEL_MATERIAL_THUMBNAIL_TO_FOLDER = "save_model_matl_thumbnail_to_folder";
constexpr const char* IMPORT_SKM = "import_skm";
constexpr const char* APPLY_LIBRARY_MATERIAL = "apply_kwomaterial_to_sketchup_material";
constexpr const char* APPLY_MODEL_MATERIAL = "apply_different_model_material_to_sketchup_material";
constexpr const char* RENAME_MATERIAL = "rename_material";
constexpr const char* SAVE_MODEL_IMAGE = "save_model_image";
constexpr const char* SET_VIEW = "rb_set_view2";
constexpr const char* LIBRARY_PLACE = "rb_lib_select_place";
constexpr const char* LIBRARY_SPRAY = "rb_lib_select_spray";
constexpr const char* PLACE_ADJACENT = "rb_place_adjacent3";
constexpr const char* LIBRARY_STOP = "rb_lib_select_stop";
constexpr const char* CHECK_SELECTION_SET = "check_selection_set";
constexpr const char* SET_PLACE_ADJACENT_OBSERVERS = "set_place_adjacent_observers";
constexpr const char* CLEAR_PLACE_ADJACENT_OBSERVERS = "clear_place_adjacent_observers";
constexpr const char* EXPORT_SELECTION_TO_OPENGL = "export_selection_set_to_opengl";
constexpr const char* GET_COMPONENT_GEOMETRY = "rb_get_component_geometry";
constexpr const char* LIBRARY_SAVE_THUMBNAIL = "rb_lib_select_save_thumbnail";
constexpr const char* SELECT_DEFINITION_INSTANCES = "select_definition_instances";
constexpr const char* DELETE_DEFINITION_INSTANCES = "delete_definition_instances";
}  // namespace zev_script

// Runs a script function: the bare name without arguments, else name('a', 'b', ...) with each
// argument a Ruby string literal, escaped so that a quote or a backslash in a name arrives as
// data and never as code. The function's result; nil when Ruby is not there or the call failed
// (traced).
zev_host_value run_script_function(const char* name, std::initializer_list<CString> arguments = {});
