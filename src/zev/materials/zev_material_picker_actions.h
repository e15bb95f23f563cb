// The picker's layout and placement, the selection display, the replace-list buttons, placing
// the selected material, and the actions of its buttons and menus.
#pragma once

#include "platform/cstring.h"
#include "zev_model_materials.h"

class cl_select_material_dlg;
class cl_material_libtree_material;

// Places every control for the client size and the current tab.
void layout_material_dialog(cl_select_material_dlg& dlg);
// Writes the window rectangle and the thumbnails flag to the profile section "MaterialSelectDlg"
// (not while minimised or before the dialog is initialised, nor at the screen's top-left corner).
void save_material_dialog_placement(cl_select_material_dlg& dlg);
// Empties the selection display and the previews.
void clear_material_selection(cl_select_material_dlg& dlg);
// -1 clears the display; otherwise selects the row of the selected display name (row 0 when none has it).
void select_list_item_by_display_name(cl_select_material_dlg& dlg, int index);
// Apply, Assign and Clear All by the assignments of the replace list.
void enable_replace_buttons(cl_select_material_dlg& dlg);
void whiten_static_backgrounds(cl_select_material_dlg& dlg);

// Places the selected library material: its name (made unique among the model's materials
// for a library material) handed to the scripts, and with place set, placing started.
void place_selected_library_material(cl_select_material_dlg& dlg, bool place);
// The name itself when the model has no material of it; otherwise the name without a trailing
// number (and the blank before it) followed by the first of 1, 2, 3 ... that no material bears.
CString unique_model_material_name(const CString& name);
// A replace-list row: the display name, and " <-- " with the assigned display name while the
// material is assigned.
CString replace_row_text(const cl_material_libtree_material& m);

// The actions of the picker's buttons and menus (Edit, New, Assign, Apply, Clear All, Undo,
// the material-list menu and the replace list's right click).
void material_edit(cl_select_material_dlg& dlg);
void material_new(cl_select_material_dlg& dlg);
void material_assign(cl_select_material_dlg& dlg);
void material_apply(cl_select_material_dlg& dlg);
void material_clear_all(cl_select_material_dlg& dlg);
void material_undo(cl_select_material_dlg& dlg);
void material_list_menu(cl_select_material_dlg& dlg);
void replace_list_clear_selected(cl_select_material_dlg& dlg);
// "ZEV_SKP_MATERIAL_RESET" in the temporary folder: the backups of the materials Apply replaced.
CString material_undo_folder();

class cl_dialog_command;
// The material dialog's command: "matl_color", "matl_trans", "matl_refl" and "special_function"
// show the dialog's data again; anything else does nothing. Always 1.
int dc_select_material(cl_dialog_command* command);
