// The open model's materials in the material picker: read through Ruby into material records
// (filtered by a category), the replace list of the "Color/Texture" tab, and selecting a
// material by name when the host asks for it.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"

class cl_select_material_dlg;
class cl_material_libtree_material;

// The categories of the model's materials: which materials each keeps.
//   "" or "All"    all, the "*Default Material" record first
//   "Reflective"   "Highlight_intensity" above 0
//   "Illuminated"  "Glow_intensity" above 0
//   "Self Glow"    "Self_Glow_intensity" above 0
//   "Transparent"  alpha not exactly 1.0
//   "Edited"       "KWOZyn Material Settings" not empty
//   anything else  all, without the "*Default Material" record
bool model_material_in_category(const cl_material_libtree_material& m, const CString& category);

// Empties the array and fills it with the active model's materials of the category; with
// thumbnails 1 a textured material's picture is saved by the scripts, cut square and kept as a
// JPEG in "MODEL_MATERIAL_IMAGES". No model or no materials: the array stays empty.
void fill_material_array(CArray<cl_material_libtree_material>& materials, int thumbnails, const CString& category);
// The same into the picker's model materials; the material pane's buttons go when none was read.
void fill_material_array(cl_select_material_dlg& dlg, const CString& category, int thumbnails);

// Refills the replace list with the model's materials ("*Default Material" left out), each row
// with its 32 x 16 picture.
void show_layers_or_model_materials(cl_select_material_dlg& dlg);

// Selects the material: on the "Color/Texture" tab the replace-list rows of that name; otherwise
// the list row of that display name, after showing all the model's materials unfiltered.
void select_material_by_name(cl_select_material_dlg& dlg, const CString& name, const CString& display_name);
