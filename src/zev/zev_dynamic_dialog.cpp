// The run-time dialog's construction, ownership of its items and prototypes, and lookups.
#include "zev_dynamic_dialog.h"

cl_dynamic_dialog::cl_dynamic_dialog(CWnd* parent, const CString& application_name, const CString& name)
    : name(name), application_name(application_name), parent(parent), dialog_item(name, DCL_TYPE_DIALOG, nullptr)
{
    // The dialog's own item is registered first, so on a new dialog it sits at position 0 of
    // `items`, and its `index` field records that position.
    dialog_item.index = add_item(&dialog_item);
}

cl_dynamic_dialog::~cl_dynamic_dialog()
{
    // Items are deleted from last to first. The dialog's own item is a member of this object
    // rather than a heap allocation, so it is only nulled, never deleted.
    for (int i = items.GetSize() - 1; i >= 0; --i) {
        if (items[i] != &dialog_item) delete items[i];
        items[i] = nullptr;
    }
    // Prototype entries are plain values, but the items they point to belong to the dialog and are
    // deleted here.
    for (int i = prototypes.GetSize() - 1; i >= 0; --i) delete prototypes[i].item;
    // Each variable object held in the map is deleted before the map is emptied, so no entry is
    // left pointing at freed memory.
    POSITION pos = variables.GetStartPosition();
    while (pos) {
        CString key;
        cl_variable_base* v = nullptr;
        variables.GetNextAssoc(pos, key, v);
        delete v;
    }
    variables.RemoveAll();
}

int cl_dynamic_dialog::add_prototype(const CString& prototype_name, cl_dialog_item* item)
{
    cl_dcl_prototype p;
    p.name = prototype_name;
    p.item = item;
    // Duplicate names are appended as well. Add returns the new entry's position, for example 0
    // for the first prototype.
    return prototypes.Add(p);
}

cl_dialog_item* cl_dynamic_dialog::find_prototype(const CString& prototype_name) const
{
    for (const cl_dcl_prototype& p : prototypes)
        if (p.name == prototype_name) return p.item;
    return nullptr;
}

int cl_dynamic_dialog::add_item(cl_dialog_item* item) { return items.Add(item); }

cl_dialog_item* cl_dynamic_dialog::get_parent_at(int depth) const
{
    // A negative depth, or one past the top of the stack, gives null instead of failing.
    if (depth < 0 || depth >= parent_stack.GetSize()) return nullptr;
    return parent_stack[depth];
}

void cl_dynamic_dialog::set_parent_at(int depth, cl_dialog_item* item)
{
    if (depth < 0) return;
    // Setting past the top grows the stack so that `depth` becomes a valid index. A negative depth
    // is ignored.
    if (depth >= parent_stack.GetSize()) parent_stack.SetSize(depth + 1);
    parent_stack[depth] = item;
}
