// The picker's category tree: "In Model" (the model's materials) first, then the library's
// categories under "SketchUp", each under the category one level up that precedes it.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/ui/afxcmn.h"

class cl_select_material_dlg;
class cl_material_libtree_data;

constexpr const char* IN_MODEL_NAME = "In Model";
constexpr const char* LIBRARY_ROOT_NAME = "SketchUp";
// Puts the categories into the tree control (each item's data its category index, pictures 0
// and 1 of the tree's image list); a category without a parent is reported and left out. The
// list of last items per level is rebuilt; a new item at a level ends the branches below it, so
// a category two levels below the last one has no parent. The item of the selected name, or null.
HTREEITEM fill_libtree_control(CTreeCtrl& tree, const cl_material_libtree_data& data, const CString& selected_name,
                               CArray<HTREEITEM>& level_items);

// Loads the tree records when there are none and the tree control exists: "In Model" with the
// model's materials, then the material index under "SketchUp".
void fill_material_libtree(cl_select_material_dlg& dlg);
// The category's materials become copies of the model's; the position of the selected name, or -1.
int fill_model_materials_item(cl_select_material_dlg& dlg, int item_index, const CString& selected_name);
// Makes the category the shown one and fills the list; -1 shows none.
void show_category_materials(cl_select_material_dlg& dlg, int index);
// The display name of the model's current material: materials, current, display_name, each step
// stopping at nil; empty without Ruby or a model.
CString current_model_material_display_name();
