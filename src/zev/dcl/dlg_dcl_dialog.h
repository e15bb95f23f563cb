// The dialog as the dialog language sees it: its names, the prototypes a file defines, and the
// operations a compile builds with and the layout measures with. The dialog runtime implements
// the operations (its items are windows of a class per control type, its command lines run), so
// the language names nothing of the runtime.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

class cl_dcl_data;
class cl_dcl_item;

// A control prototype: its name and its item (owned by the dialog).
struct cl_dcl_prototype {
    CString name;
    cl_dcl_item* item = nullptr;
};

class cl_dcl_dialog {
public:
    cl_dcl_dialog(const CString& name, const CString& application_name)
        : name(name), application_name(application_name) {}
    virtual ~cl_dcl_dialog();
    cl_dcl_dialog(const cl_dcl_dialog&) = delete;
    cl_dcl_dialog& operator=(const cl_dcl_dialog&) = delete;

    // Appends a prototype (the dialog owns its item); its position in the list.
    int add_prototype(const CString& prototype_name, cl_dcl_item* item);
    // The first prototype of that name in definition order, else null.
    cl_dcl_item* find_prototype(const CString& prototype_name) const;

    // ---- building -------------------------------------------------------------------------------
    // The dialog's own item: the root of its controls, holding the dialog's attributes.
    virtual cl_dcl_item* root_item() = 0;
    // A new item of the class its control type asks for, the last child of the parent (if any).
    virtual cl_dcl_item* make_item(const CString& item_name, UINT control_type, cl_dcl_item* parent) = 0;
    // True when the control type is made by a class of its own, so that an included control
    // of that type must be made again.
    virtual bool type_has_own_class(UINT control_type) const = 0;
    // The item table in creation order: appends an item (the dialog owns it; its index), counts,
    // reads, and replaces the entry at an index (the old item is the caller's to delete).
    virtual int add_item(cl_dcl_item* item) = 0;
    virtual int item_count() const = 0;
    virtual cl_dcl_item* item_at(int index) const = 0;
    virtual void set_item_at(int index, cl_dcl_item* item) = 0;

    // ---- names and command lists ----------------------------------------------------------------
    // Whether the command table is filled, and whether it knows the name (which may add the
    // name's entry to it).
    virtual bool commands_ready() const = 0;
    virtual bool is_command(const CString& command_name) = 0;
    // Whether the name is one of the dialog's own variables.
    virtual bool is_variable(const CString& variable_name) = 0;
    // Appends a command line to the event command list `list` of the item; appends a parameter
    // to that list's last line; moves every command list of one item to another.
    virtual void add_command_line(cl_dcl_item* item, int list, const CString& command_name) = 0;
    virtual void add_command_parameter(cl_dcl_item* item, int list, const CString& text, UINT type) = 0;
    virtual void move_command_lists(cl_dcl_item* from, cl_dcl_item* to) = 0;

    // ---- layout ---------------------------------------------------------------------------------
    // The width of one line of text in the dialog units of a dialog with these attributes, as
    // its controls draw it (0 when it cannot be measured).
    virtual int text_width_dlu(const CString& text, const cl_dcl_data& dialog_data) = 0;

    CString name;              // the dialog's full name
    CString application_name;  // the application whose file defines it
    int found = 0;             // set when the requested dialog's header was read
    CArray<cl_dcl_prototype> prototypes;
};

// Copies a prototype into an included item: its record, its item-level attributes and, as new
// items of the dialog, its nested controls (each made by its control type's class).
void dlg_copy_prototype(cl_dcl_dialog* dialog, cl_dcl_item* item, cl_dcl_item* prototype);
