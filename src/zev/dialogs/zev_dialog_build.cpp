// The run-time dialog as the dialog language builds it: items of the class each control type
// asks for, the item table, the names of commands and of the dialog's variables, and the
// command lines of the controls' events.
#include <utility>

#include "zev/commands/dlg_command_line.h"
#include "zev/commands/dlg_commands.h"
#include "zev_dialog_controls.h"
#include "zev_dynamic_dialog.h"

// Builds the item through the type switch of new_dialog_item_of_type, so a control type with a
// class of its own gets that class. The parent is passed through as_dialog_item, a plain static
// cast, so it must be a cl_dialog_item or null.
cl_dcl_item* cl_dynamic_dialog::make_item(const CString& item_name, UINT control_type, cl_dcl_item* parent_item)
{
    return new_dialog_item_of_type(item_name, control_type, as_dialog_item(parent_item));
}

bool cl_dynamic_dialog::type_has_own_class(UINT control_type) const { return dialog_item_type_has_own_class(control_type); }

// Appends to the item table; the index Add returns is the new item's position.
int cl_dynamic_dialog::add_item(cl_dcl_item* item) { return items.Add(as_dialog_item(item)); }

void cl_dynamic_dialog::set_item_at(int index, cl_dcl_item* item)
{
    // An index outside 0 to size-1 is ignored. The pointer that is replaced is neither deleted nor
    // returned here.
    if (index >= 0 && index < items.GetSize()) items[index] = as_dialog_item(item);
}

bool cl_dynamic_dialog::commands_ready() const { return g_dialog_command_table_initialized; }

bool cl_dynamic_dialog::is_command(const CString& command_name)
{
    return get_dialog_command_table().find_command(command_name) != nullptr;
}

bool cl_dynamic_dialog::is_variable(const CString& variable_name)
{
    return variables.find_variable(variable_name, false) != nullptr;
}

void cl_dynamic_dialog::add_command_line(cl_dcl_item* item, int list, const CString& command_name)
{
    // A null item or an unknown list number adds nothing.
    if (!item || list < 0 || list >= DCL_COMMAND_LIST_COUNT) return;
    as_dialog_item(item)->command_lists[list].lines.Add(new cl_dialog_command_line(command_name));
}

void cl_dynamic_dialog::add_command_parameter(cl_dcl_item* item, int list, const CString& text, UINT type)
{
    if (!item || list < 0 || list >= DCL_COMMAND_LIST_COUNT) return;
    CArray<cl_dialog_command_line*>& lines = as_dialog_item(item)->command_lists[list].lines;
    // The parameter goes to the last line of that list, so add_command_line must come first; with
    // no line yet, the parameter is dropped.
    if (lines.GetSize() > 0) lines[lines.GetSize() - 1]->add_parameter(text, type);
}

void cl_dynamic_dialog::move_command_lists(cl_dcl_item* from, cl_dcl_item* to)
{
    cl_dialog_item* source = as_dialog_item(from);
    cl_dialog_item* target = as_dialog_item(to);
    // Swapping the vectors exchanges every list of the two items. The target gets the source's
    // lines and the source gets the target's, so no line is copied or freed.
    for (int i = 0; i < DCL_COMMAND_LIST_COUNT; ++i)
        std::swap(target->command_lists[i].lines.vec(), source->command_lists[i].lines.vec());
}
