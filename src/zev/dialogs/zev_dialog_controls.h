// The item classes of the control kinds with behaviour of their own, the label window, and the
// choice of class by control type.
#pragma once

#include "platform/ui/afxcmn.h"
#include "zev_dialog_item.h"
#include "zev_dialog_tabs.h"
#include "zev_image_box.h"

#define ZEV_DIALOG_ITEM_CLASS(cls, base)                                              \
    class cls : public base {                                                         \
    public:                                                                           \
        cls(const CString& name, UINT control_type, cl_dialog_item* parent)           \
            : base(name, control_type, parent) {}                                     \
    };

ZEV_DIALOG_ITEM_CLASS(cl_value_box, cl_dialog_item)
ZEV_DIALOG_ITEM_CLASS(cl_tree_ctrl_box, cl_dialog_item)
ZEV_DIALOG_ITEM_CLASS(cl_thumbnail_box, cl_dialog_item)
ZEV_DIALOG_ITEM_CLASS(dlg_selection_list_box, cl_dialog_item)
ZEV_DIALOG_ITEM_CLASS(cl_date_ctrl_box, cl_dialog_item)
ZEV_DIALOG_ITEM_CLASS(cl_dlg_progress_bar, cl_dialog_item)
ZEV_DIALOG_ITEM_CLASS(cl_richedit_box, cl_dialog_item)
ZEV_DIALOG_ITEM_CLASS(cl_html_box, cl_dialog_item)

#undef ZEV_DIALOG_ITEM_CLASS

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
