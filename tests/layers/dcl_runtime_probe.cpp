// Compiled (not run) with the dialog language's include path: the dialog runtime is not found
// there, so the language cannot include it.
#include "zev/dcl/dlg_dcl.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
