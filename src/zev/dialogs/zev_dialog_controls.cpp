// The choice of an item's class by its control type.
#include "zev_dialog_controls.h"

cl_dialog_item* new_dialog_item_of_type(const CString& name, UINT control_type, cl_dialog_item* parent)
{
    if (control_type == DCL_TYPE_BUTTON_TAB_CONTROL) control_type = DCL_TYPE_TAB_CTRL;
    switch (control_type) {
    case 9: case 10: case 28: case 38: return new cl_image_box(name, control_type, parent);
    case 19: case 29: return new cl_value_box(name, control_type, parent);
    case 22: return new cl_tab_ctrl_box(name, control_type, parent);
    case 24: case 26: return new cl_tree_ctrl_box(name, control_type, parent);
    case 25: return new cl_thumbnail_box(name, control_type, parent);
    case 30: return new dlg_selection_list_box(name, control_type, parent);
    case 31: case 32: return new cl_date_ctrl_box(name, control_type, parent);
    case 34: return new cl_dlg_progress_bar(name, control_type, parent);
    case 36: return new cl_richedit_box(name, control_type, parent);
    case 39: return new cl_html_box(name, control_type, parent);
    default: return new cl_dialog_item(name, control_type, parent);
    }
}
