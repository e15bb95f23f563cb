// Command lines: construction with their table entry, parameters, and ownership.
#include "dlg_command_line.h"

#include "dlg_commands.h"

cl_dialog_command_line::cl_dialog_command_line(const CString& name) : name(name)
{
    // The entry is kept as found: it is not owned and may be null.
    entry = get_dialog_command_table().find_command(name);
}

cl_dialog_command_line::~cl_dialog_command_line()
{
    // Each line owns its parameters and each list owns its lines, so deleting a list frees
    // everything under it.
    for (cl_dcl_parameter* p : parameters) delete p;
}

void cl_dialog_command_line::add_parameter(const CString& text, UINT type)
{
    parameters.Add(new cl_dcl_parameter(text, type));
}

cl_dialog_command_list::~cl_dialog_command_list()
{
    for (cl_dialog_command_line* l : lines) delete l;
}
