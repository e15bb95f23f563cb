// Selecting a material of the picker's list: what is shown, the settings the extension's scripts
// read, and the scripts told to take the values over.
#pragma once

class cl_select_material_dlg;

// Publishes the material of the list row: its values into the dialog and the settings, a JPEG of
// a textured model material, the scripts' "set_material_globals" (and "place_selected_material"
// once the picker is up), the values of a library material file, and the model's current
// material when the model's materials are shown. False for row -1 (traced).
bool material_selection_changed(cl_select_material_dlg& dlg, int row);
// The list's current row changed: a material other than the last one handled is published.
void material_list_item_changed(cl_select_material_dlg& dlg, int row);
