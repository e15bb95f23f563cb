// The command of every "rb_" name in a dialog file: the command line run as a Ruby call.
#include "dlg_command_line.h"
#include "dlg_commands.h"
#include "zev/app/zev_host.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/base/zev_trace.h"

int dc_run_rb_auto(cl_dialog_command* command)
{
    cl_dialog_command_line* line = command->command_line;
    if (!line) return 0;
    if (line->parameters.GetSize() == 0) {
        ZNOTE("dc_run_rb_AUTO: %s", line->name.GetString());
        zev_dialog_run_ruby(line->name);
        return 0;
    }
    CStringArray parameters;
    for (int i = 1; i <= line->parameters.GetSize(); ++i) parameters.Add(command->get_string_parameter(i, ""));
    if (!g_arrow_key_text.IsEmpty()) parameters[0].Replace("%KEY%", g_arrow_key_text);
    // Each parameter is escaped for its quotes, so a text with a quote or a backslash arrives as
    // written and runs nothing.
    zev_dialog_run_ruby(build_rb_command_call(line->name, parameters));
    return 0;
}
