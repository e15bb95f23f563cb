// The choice of an item's class by its control type.
#include "zev_dialog_controls.h"

cl_dialog_item* new_dialog_item_of_type(const CString& name, UINT control_type, cl_dialog_item* parent)
{
    // Mapped before the switch, so a button tab control gets the tab control's class and is
    // constructed with DCL_TYPE_TAB_CTRL as its type.
    if (control_type == DCL_TYPE_BUTTON_TAB_CONTROL) control_type = DCL_TYPE_TAB_CTRL;
    switch (control_type) {
    // Image boxes, image buttons, icon buttons and context-menu controls all share cl_image_box.
    case DCL_TYPE_IMAGE_BOX: case DCL_TYPE_IMAGE_BUTTON: case DCL_TYPE_ICON_BUTTON: case DCL_TYPE_CMENU:
        return new cl_image_box(name, control_type, parent);
    case DCL_TYPE_VALUE_BOX: case DCL_TYPE_SLIDER: return new cl_value_box(name, control_type, parent);
    case DCL_TYPE_TAB_CTRL: return new cl_tab_ctrl_box(name, control_type, parent);
    case DCL_TYPE_LIST_TREE: case DCL_TYPE_LIST_TREE_NOCHK:
        return new cl_tree_ctrl_box(name, control_type, parent);
    case DCL_TYPE_THUMBNAIL_BOX: return new cl_thumbnail_box(name, control_type, parent);
    case DCL_TYPE_SELECTION_LIST_BOX: return new dlg_selection_list_box(name, control_type, parent);
    case DCL_TYPE_DATE_BOX: case DCL_TYPE_TIME_BOX: return new cl_date_ctrl_box(name, control_type, parent);
    case DCL_TYPE_PROGRESS: return new cl_dlg_progress_bar(name, control_type, parent);
    case DCL_TYPE_RICHEDIT_BOX: return new cl_richedit_box(name, control_type, parent);
    case DCL_TYPE_HTML_BOX: return new cl_html_box(name, control_type, parent);
    // Every other type gets the plain cl_dialog_item, whose window create_control makes from the
    // class name of its template entry.
    default: return new cl_dialog_item(name, control_type, parent);
    }
}

bool dialog_item_type_has_own_class(UINT control_type)
{
    // Lists the same types as the switch above, and also DCL_TYPE_BUTTON_TAB_CONTROL, which that
    // function maps before its switch. A type added to only one of the two switches makes them
    // disagree.
    switch (control_type) {
    case DCL_TYPE_IMAGE_BOX: case DCL_TYPE_IMAGE_BUTTON: case DCL_TYPE_VALUE_BOX: case DCL_TYPE_TAB_CTRL:
    case DCL_TYPE_LIST_TREE: case DCL_TYPE_THUMBNAIL_BOX: case DCL_TYPE_LIST_TREE_NOCHK:
    case DCL_TYPE_ICON_BUTTON: case DCL_TYPE_SLIDER: case DCL_TYPE_SELECTION_LIST_BOX:
    case DCL_TYPE_DATE_BOX: case DCL_TYPE_TIME_BOX: case DCL_TYPE_PROGRESS: case DCL_TYPE_BUTTON_TAB_CONTROL:
    case DCL_TYPE_RICHEDIT_BOX: case DCL_TYPE_CMENU: case DCL_TYPE_HTML_BOX:
        return true;
    default:
        return false;
    }
}
