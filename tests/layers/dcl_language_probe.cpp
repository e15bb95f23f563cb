// Compiled (not run) with the dialog language's include path: every header of the language
// and of the core below it that the language uses is found there.
#include "zev/app/zev_application_data.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/archive/zev_zip_file.h"
#include "zev/base/zev_trace.h"
#include "zev/dcl/dlg_dcl.h"
#include "zev/dcl/dlg_dcl_dialog.h"
#include "zev/dcl/dlg_dcl_item.h"
#include "zev/dcl/dlg_dcl_loader.h"
#include "zev/dcl/dlg_layout.h"
#include "zev/dcl/dlg_yacc.h"
