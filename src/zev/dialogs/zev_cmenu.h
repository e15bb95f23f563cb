// Context menus: a control's pop-up menu read from a ".mnu" file, shown where the control was
// clicked, and the choice written into settings with the entry's and the menu's commands run.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

class CBitmap;
class CWnd;
class cl_dialog_item;
class cl_dynamic_dialog;
class cl_dialog_command;

// One entry of a menu.
class cl_cmenu_item {
public:
    ~cl_cmenu_item();
    CString label;
    CString value;
    CString command;
    COLORREF color = 0;
    BYTE has_color = 0;
    int filter = 0;
    int filter_value = 0;
    CBitmap* swatch = nullptr;  // owned; made when the entry is shown in a colour list
};

class cl_cmenu_values {
public:
    ~cl_cmenu_values() { clear(); }
    void clear();
    // Reads "<menu name>.mnu": the number of entries, -1 when it cannot be read.
    int load_from_file(const CString& menu_name);
    // Builds, shows and tracks the menu at the screen point and carries out the choice.
    void show_cmenu(cl_dialog_item* item, POINT screen_point);
    // Runs one menu command: "rb_..." as Ruby, "dc_name(p1, ...)" as a dialog command.
    void run_command(const CString& command, cl_dynamic_dialog* dialog, cl_dialog_item* item);
    // The quoted-value rule: a text starting with a double quote gives the text up to the next
    // quote not preceded by a backslash, and the text keeps the rest; any other text comes back
    // whole and stays unchanged.
    static CString take_quoted(CString& text);

    CArray<cl_cmenu_item*> items;  // owned
    CString menu_name;
    CString type;
    CString select_global;
    CString value_global;
    CString color_global;
    CString command;
};

// The colour chooser with the colour as its start; true (and the colour changed) on OK.
bool zev_choose_color(COLORREF& color, CWnd* parent);
// The dialog command behind the "Custom" entry of colour lists and colour buttons.
int dc_set_color(cl_dialog_command* command);
