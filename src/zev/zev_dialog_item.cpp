// The dialog item's construction, its place in the item tree and its value table.
#include "zev_dialog_item.h"

cl_dialog_item::cl_dialog_item(const CString& name, UINT control_type, cl_dialog_item* parent)
    : control_type(control_type), name(name)
{
    append_to_parent(parent);
}

cl_dialog_item::~cl_dialog_item() = default;

void cl_dialog_item::append_to_parent(cl_dialog_item* new_parent)
{
    if (!new_parent) return;
    parent = new_parent;
    next_sibling = nullptr;
    if (new_parent->last_child)
        new_parent->last_child->next_sibling = this;
    else
        new_parent->first_child = this;
    new_parent->last_child = this;
}

int cl_dialog_item::add_dcl_value(const cl_dcl_value& value) { return dcl_values.Add(value); }
