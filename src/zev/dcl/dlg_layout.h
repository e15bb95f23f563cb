// Dialog layout: which items are shown, their sizes and positions in dialog units, their window
// classes and styles, radio groups, and the dialog's extent.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

class cl_dialog_item;
class cl_dynamic_dialog;

// One row of the control defaults table.
struct cl_control_defaults {
    UINT control_type;
    int class_code;
    DWORD style;
    DWORD ex_style;
};

// The row of the control type; the first row for a type without one.
const cl_control_defaults* find_control_defaults(UINT control_type);
// The width of one line of text in dialog units (0 without the host's main window).
int get_text_width_dlu(const CString& text);
// The size of an item's label (width, height) in dialog units.
void get_label_size(const cl_dialog_item* item, int* width, int* height);
// The layout steps, item by item.
void size_item(cl_dialog_item* item);
void place_item(cl_dialog_item* item, int x, int y);
void set_control_defaults(cl_dynamic_dialog* dialog, cl_dialog_item* item);
