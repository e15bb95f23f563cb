// A control as the dialog language builds and lays it out: its type, name and attribute record,
// its value table, where the file wrote it, its place in the tree of controls, and what the
// layout makes of it. The dialog runtime's item is one of these with a window.
#pragma once

#include "dlg_dcl_data.h"
#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

struct cl_control_defaults;

class cl_dcl_item {
public:
    // Index -1, control id 0, a fresh record with the type's defaults; appended as the last
    // child of the parent.
    cl_dcl_item(const CString& name, UINT control_type, cl_dcl_item* parent);
    virtual ~cl_dcl_item();
    cl_dcl_item(const cl_dcl_item&) = delete;
    cl_dcl_item& operator=(const cl_dcl_item&) = delete;

    // Appends a copy of a value-table entry; its index.
    int add_dcl_value(const cl_dcl_value& value);
    int get_dcl_value_count() const { return dcl_values.GetSize(); }
    void clear_dcl_values() { dcl_values.RemoveAll(); }
    // The entry's first text; empty outside the table.
    CString get_dcl_value_text(int index) const;
    // Attaches this item as the last child of the parent (no parent: nothing).
    void append_to_parent(cl_dcl_item* new_parent);
    // The margins and alignment the control type starts with.
    void set_type_defaults();
    // One line for traces and error reports.
    CString dump_item() const;

    // ---- template part, filled by the layout ----------------------------------------------------
    UINT style = 0;
    CString text;  // window text
    RECT rect = {0, 0, 0, 0};
    int is_container = 0;

    cl_dcl_data dcl_data;
    UINT control_type = 0;
    CArray<cl_dcl_value> dcl_values;

    int index = -1;
    UINT control_id = 0;
    CString name;
    int modeless = 0;
    int always_on_top = 0;
    int minimizable = 0;

    // Where the dialog file wrote the control (for messages about it after the parse).
    CString source_file;
    int source_line = 0;

    // Tree links (not owning: the dialog owns its items).
    cl_dcl_item* first_child = nullptr;
    cl_dcl_item* next_sibling = nullptr;
    cl_dcl_item* last_child = nullptr;
    cl_dcl_item* parent = nullptr;
    // Radio groups: the group's first button and the next button of the group.
    cl_dcl_item* radio_first = nullptr;
    cl_dcl_item* radio_next = nullptr;

    // ---- layout (dialog units) --------------------------------------------------------------------
    int orientation = 0;  // 0 a column, 1 a row
    int inner[4] = {0, 0, 0, 0};  // left, top, right, bottom
    int outer[4] = {0, 0, 0, 0};
    int x = 0, y = 0, width = 0, height = 0;
    int control_width = 0, control_height = 0;
    bool skip = false;
    bool has_control = false;
    const cl_control_defaults* defaults = nullptr;
};
