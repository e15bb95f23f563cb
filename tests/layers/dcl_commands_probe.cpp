// Compiled (not run) with the dialog language's include path: the dialog commands are not found
// there, so the language cannot include them.
#include "zev/dcl/dlg_dcl.h"
#include "zev/commands/dlg_commands.h"
