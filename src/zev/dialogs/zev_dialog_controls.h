// The item classes of the control kinds with behaviour of their own, the label window, and the
// choice of class by control type.
#pragma once

#include "platform/ui/afxcmn.h"
#include "zev_dialog_item.h"
#include "zev_dialog_tabs.h"
#include "zev_html_panes.h"
#include "zev_image_box.h"
#include "zev_list_boxes.h"
#include "zev_small_controls.h"
#include "zev_tree_box.h"
#include "zev_value_box.h"


// The label window beside or above a control.
class cl_dlg_label : public CStatic {
public:
    CString text;
    RECT rect_dlu = {0, 0, 0, 0};
    RECT rect_pixels = {0, 0, 0, 0};
    int hover = 0;
    int tracking = 0;
};

// A new item of the class that its control type asks for (type 35 is made type 22).
cl_dialog_item* new_dialog_item_of_type(const CString& name, UINT control_type, cl_dialog_item* parent);
// True when the control type is made by a class of its own.
bool dialog_item_type_has_own_class(UINT control_type);
