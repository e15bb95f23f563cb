// The control record's defaults and field addresses, and the copy of a prototype into an
// included control.
#include "dlg_dcl_data.h"

#include "zev/dialogs/zev_dialog_controls.h"
#include "zev/dialogs/zev_dynamic_dialog.h"

double g_dcl_moveable_x_default = 0.0;
double g_dcl_moveable_y_default = 0.0;

cl_dcl_data::cl_dcl_data()
{
#define DCL_DEFAULT_TEXT(name, def)
#define DCL_DEFAULT_INT(name, def) name = def;
#define DCL_DEFAULT_DOUBLE(name, def) name = def;
#define DCL_DEFAULT_FLAG(name, def) name = BYTE(def);
#define DCL_DEFAULT_RECT(name, def) name = RECT{0, 0, 0, 0};
#define DCL_DEFAULT(number, kind, name, def) DCL_DEFAULT_##kind(name, def)
    DCL_DATA_FIELDS(DCL_DEFAULT)
#undef DCL_DEFAULT
}

cl_dcl_data::~cl_dcl_data() = default;

void* cl_dcl_data::field_address(int number, dcl_field_kind* kind)
{
    switch (number) {
#define DCL_ADDRESS(number, field_kind, name, def) \
    case number: *kind = DCL_FIELD_##field_kind; return &name;
        DCL_DATA_FIELDS(DCL_ADDRESS)
#undef DCL_ADDRESS
    default: break;
    }
    *kind = DCL_FIELD_NONE;
    return nullptr;
}

namespace {

// The item-level attributes and the record; the item keeps its name, index, commands, values.
void copy_item_attributes(cl_dialog_item* item, const cl_dialog_item* prototype)
{
    item->dcl_data = prototype->dcl_data;
    item->style = prototype->style;
    item->text = prototype->text;
    item->rect = prototype->rect;
    item->is_container = prototype->is_container;
}

}  // namespace

void dlg_copy_prototype(cl_dynamic_dialog* dialog, cl_dialog_item* item, cl_dialog_item* prototype)
{
    if (!dialog || !item || !prototype) return;
    copy_item_attributes(item, prototype);
    // Nested controls are copied depth first; the prototype's tree is finite and distinct
    // from the dialog's (prototype roots have no parent), so the walk ends.
    for (cl_dcl_item* child = prototype->first_child; child; child = child->next_sibling) {
        cl_dialog_item* copy = new_dialog_item_of_type(child->name, child->control_type, item);
        copy->index = dialog->add_item(copy);
        copy->control_id = UINT((copy->index + 700) * 10);
        copy->source_file = child->source_file;
        copy->source_line = child->source_line;
        dlg_copy_prototype(dialog, copy, as_dialog_item(child));
    }
}
