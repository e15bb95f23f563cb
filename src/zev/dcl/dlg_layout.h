// Dialog layout: which controls are shown, their sizes and positions in dialog units, their
// window classes and styles, and radio groups.
#pragma once

#include "platform/cstring.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/wintypes.h"

class cl_dcl_dialog;
class cl_dcl_item;

// Window class codes of the control defaults: the template's predefined ones (0x80 to 0x85), the
// common controls after them, and a button and an edit box of this module's own.
constexpr int DCL_CLASS_BUTTON = ZEV_DLG_BUTTON;
constexpr int DCL_CLASS_EDIT = ZEV_DLG_EDIT;
constexpr int DCL_CLASS_STATIC = ZEV_DLG_STATIC;
constexpr int DCL_CLASS_LISTBOX = ZEV_DLG_LISTBOX;
constexpr int DCL_CLASS_SCROLLBAR = ZEV_DLG_SCROLLBAR;
constexpr int DCL_CLASS_COMBOBOX = ZEV_DLG_COMBOBOX;
constexpr int DCL_CLASS_UPDOWN = 0x86;
constexpr int DCL_CLASS_PROGRESS = 0x87;
constexpr int DCL_CLASS_TRACKBAR = 0x88;
constexpr int DCL_CLASS_HOTKEY = 0x89;
constexpr int DCL_CLASS_LISTVIEW = 0x8A;
constexpr int DCL_CLASS_TREEVIEW = 0x8B;
constexpr int DCL_CLASS_TAB = 0x8C;
constexpr int DCL_CLASS_ANIMATE = 0x8D;
constexpr int DCL_CLASS_RICHEDIT = 0x8E;
constexpr int DCL_CLASS_DATETIME = 0x8F;
constexpr int DCL_CLASS_MONTHCAL = 0x90;
constexpr int DCL_CLASS_IPADDRESS = 0x91;
constexpr int DCL_CLASS_COMBOBOXEX = 0x92;
constexpr int DCL_CLASS_BUTTON_TAB = 0x93;  // the buttons of a button tab control
constexpr int DCL_CLASS_HTML_EDIT = 0x94;   // the edit box of an HTML pane

// The largest length or position in dialog units: a dialog template holds them in 16 bits.
constexpr int DIALOG_UNITS_LIMIT = 32767;

// One row of the control defaults table.
struct cl_control_defaults {
    UINT control_type;
    int class_code;
    DWORD style;
    DWORD ex_style;
};

// The row of the control type; the first row for a type without one.
const cl_control_defaults* find_control_defaults(UINT control_type);
// The size of an item's label (width, height) in dialog units.
void get_label_size(cl_dcl_dialog& dialog, const cl_dcl_item* item, int* width, int* height);
// The layout steps over an item's subtree: sizes bottom-up (with the skip rules), then places
// top-down, then the control defaults (window class, style, radio groups in tree order).
void size_item(cl_dcl_dialog& dialog, cl_dcl_item* item);
void place_item(cl_dcl_item* item, int x, int y);
void set_control_defaults(cl_dcl_item* root);
