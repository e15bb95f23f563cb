// The run-time dialog as the dialog language fills it: its names, its own item (the dialog's
// attributes and command lists), its prototypes, its items in creation order and its own
// variables. The window behaviour of the dialog lives with the dialog runtime.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"
#include "zev_dialog_item.h"
#include "zev_globals.h"

class CWnd;

// A control prototype: its name and its item (owned by the dialog).
struct cl_dcl_prototype {
    CString name;
    cl_dialog_item* item = nullptr;
};

class cl_dynamic_dialog {
public:
    cl_dynamic_dialog(CWnd* parent, const CString& application_name, const CString& name);
    virtual ~cl_dynamic_dialog();
    cl_dynamic_dialog(const cl_dynamic_dialog&) = delete;
    cl_dynamic_dialog& operator=(const cl_dynamic_dialog&) = delete;

    // Appends a prototype; its position in the list.
    int add_prototype(const CString& name, cl_dialog_item* item);
    // The first prototype of that name in definition order, else null.
    cl_dialog_item* find_prototype(const CString& name) const;
    // Appends an item; its position in the item array (the item's index).
    int add_item(cl_dialog_item* item);
    // The item at a depth of the parent stack (null when there is none).
    cl_dialog_item* get_parent_at(int depth) const;
    void set_parent_at(int depth, cl_dialog_item* item);

    CString name;              // the dialog's full name
    CString application_name;  // the application whose file defines it
    CString title;
    CWnd* parent = nullptr;
    HWND m_hWnd = nullptr;
    int found = 0;             // set when the requested dialog's header was read
    UINT mode = 0;
    bool cancelled = false;
    RECT layout_rect = {0, 0, 0, 0};

    // The dialog's own item (type 5): the first entry of `items`, not deleted through it.
    cl_dialog_item dialog_item;
    CArray<cl_dcl_prototype> prototypes;
    CArray<cl_dialog_item*> items;        // owned (but the first), creation order, copies too
    CArray<cl_dialog_item*> parent_stack;  // by block depth
    cl_local_variable_array variables;
};
