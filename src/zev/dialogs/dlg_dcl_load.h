// Loading a dialog by name: the one entry through which every dialog is opened, and its thin
// wrappers.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

class CWnd;
class cl_dynamic_dialog;

// Splits '<application>_<dialog>', compiles the dialog file, lays the dialog out and shows it.
// 0 nothing shown; 1 a modal dialog closed other than by cancel; 2 closed by cancel; otherwise
// the open dialog (a modeless dialog, or one of that name already open) as its address.
long long dlg_load_dialog_or_sub(const CString& name, CWnd* parent, const CString& option, UINT mode,
                                 unsigned long long offset, bool report_missing_as_error);
long long dlg_load_dialog(const CString& name, cl_dynamic_dialog* parent);
long long dlg_load_sub_dialog(const CString& name, cl_dynamic_dialog* parent, const CString& option, UINT mode,
                              bool flag);
long long dlg_load_dialog_with_options(const CString& name, cl_dynamic_dialog* parent, const CString& option,
                                       UINT mode, unsigned long long offset, bool flag);
