// One control of a run-time dialog as the dialog language builds it: its attribute record, its
// event command lists, its value table and its place in the dialog's tree of items. The window
// behaviour of the item lives with the dialog runtime.
#pragma once

#include "dlg_command_line.h"
#include "dlg_dcl_data.h"
#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

// Control types that the dialog language itself relies on.
constexpr UINT DCL_TYPE_DIALOG = 5;
constexpr UINT DCL_TYPE_INCLUDE = 11;
constexpr UINT DCL_TYPE_TAB_CTRL = 22;
constexpr UINT DCL_TYPE_BUTTON_TAB_CONTROL = 35;
constexpr UINT DCL_TYPE_TRANSLATED = 37;

class cl_dialog_item {
public:
    // Index -1, control id 0, a fresh record; appended as the last child of the parent.
    cl_dialog_item(const CString& name, UINT control_type, cl_dialog_item* parent);
    virtual ~cl_dialog_item();
    cl_dialog_item(const cl_dialog_item&) = delete;
    cl_dialog_item& operator=(const cl_dialog_item&) = delete;

    // Appends a copy of a value-table entry; its index.
    int add_dcl_value(const cl_dcl_value& value);
    int get_dcl_value_count() const { return dcl_values.GetSize(); }
    // Attaches this item as the last child of the parent (no parent: nothing).
    void append_to_parent(cl_dialog_item* new_parent);

    // Item-level attributes that precede the record (copied with a prototype).
    UINT style = 0;
    CString text;  // window text
    RECT rect = {0, 0, 0, 0};
    int is_container = 0;

    cl_dcl_data dcl_data;
    cl_dialog_command_list command_lists[DCL_COMMAND_LIST_COUNT];
    UINT control_type = 0;
    CString window_class_name;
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
    cl_dialog_item* first_child = nullptr;
    cl_dialog_item* next_sibling = nullptr;
    cl_dialog_item* last_child = nullptr;
    cl_dialog_item* parent = nullptr;
};
