// The dialog commands of the command machinery itself: the answer of a command that is not
// there, the two handlers without effect, the error file and the support dialog.
#include "dlg_command_line.h"
#include "dlg_commands.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"

int dc_command_not_found(cl_dialog_command* command)
{
    CString name = command && command->command_line ? command->command_line->name : CString();
    ZERROR("Command not defined in this project: %s", name.GetString());
    return 0;
}

int dc_no_effect_0(cl_dialog_command*) { return 0; }

int dc_no_effect_1(cl_dialog_command*) { return 1; }

// No error list is kept, so there is never an error file to show; a loud call says so.
int dc_show_error_file(cl_dialog_command* command)
{
    if (command->get_int_parameter(1, 0) == 0)
        zev_show_message_box("No error file saved", "", ZEV_MB_OK, nullptr);
    return 0;
}

int load_support_dialog(const CString& dialog_name, cl_dynamic_dialog* parent)
{
    long long result = dlg_load_dialog(dialog_name, parent);
    ZTRACE("AFTER load dialog: %s: %lld", dialog_name.GetString(), result);
    return 0;
}

int dc_load_support_dialog(cl_dialog_command* command)
{
    return load_support_dialog(command->get_string_parameter(1, ""), command->dialog);
}

int rb_lumivex_support_dlg(cl_dialog_command* command)
{
    dlg_load_dialog_or_sub("vostools_support", command->dialog, "", 0, 0, true);
    return 0;
}
