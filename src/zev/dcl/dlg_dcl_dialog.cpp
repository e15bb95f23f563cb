// The dialog's prototypes: the list a file defines, and the copy of one into an included control.
#include "dlg_dcl_dialog.h"

#include "dlg_dcl_item.h"

cl_dcl_dialog::~cl_dcl_dialog()
{
    for (int i = prototypes.GetSize() - 1; i >= 0; --i) delete prototypes[i].item;
}

int cl_dcl_dialog::add_prototype(const CString& prototype_name, cl_dcl_item* item)
{
    cl_dcl_prototype p;
    p.name = prototype_name;
    p.item = item;
    return prototypes.Add(p);
}

cl_dcl_item* cl_dcl_dialog::find_prototype(const CString& prototype_name) const
{
    for (const cl_dcl_prototype& p : prototypes)
        if (p.name == prototype_name) return p.item;
    return nullptr;
}

namespace {

// The item-level attributes and the record; the item keeps its name, index, commands, values.
void copy_item_attributes(cl_dcl_item* item, const cl_dcl_item* prototype)
{
    item->dcl_data = prototype->dcl_data;
    item->style = prototype->style;
    item->text = prototype->text;
    item->rect = prototype->rect;
    item->is_container = prototype->is_container;
}

}  // namespace

void dlg_copy_prototype(cl_dcl_dialog* dialog, cl_dcl_item* item, cl_dcl_item* prototype)
{
    if (!dialog || !item || !prototype) return;
    copy_item_attributes(item, prototype);
    // Nested controls are copied depth first; the prototype's tree is finite and distinct
    // from the dialog's (prototype roots have no parent), so the walk ends.
    for (cl_dcl_item* child = prototype->first_child; child; child = child->next_sibling) {
        cl_dcl_item* copy = dialog->make_item(child->name, child->control_type, item);
        copy->index = dialog->add_item(copy);
        copy->control_id = UINT((copy->index + 700) * 10);
        copy->source_file = child->source_file;
        copy->source_line = child->source_line;
        dlg_copy_prototype(dialog, copy, child);
    }
}
