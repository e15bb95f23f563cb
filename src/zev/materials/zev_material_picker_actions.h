// The picker's layout and placement, the selection display and the replace-list buttons; and
// the operations on the model's materials and the selected material that are not built yet:
// each of those writes a debug-only error line naming itself and changes nothing.
#pragma once

#include "platform/cstring.h"

class cl_select_material_dlg;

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

// ---- not built yet ----
void fill_material_array(cl_select_material_dlg& dlg, const CString& category, int thumbnails);
void show_layers_or_model_materials(cl_select_material_dlg& dlg);
void place_selected_library_material(cl_select_material_dlg& dlg, bool place);
// Edit, New, Assign, Apply, Undo, Clear All and the two right-click menus.
void material_picker_action(cl_select_material_dlg& dlg, const char* action);
