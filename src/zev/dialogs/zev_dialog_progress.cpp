// The progress window as a dialog of the dialog language: "zev_progress" of the application,
// with its text "smess" and its progress bar "progress", installed at the runtime's start-up.
#include <cstdint>

#include "zev/base/zev_progress.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev_dynamic_dialog.h"

namespace {

// The dialog open and modeless, or null: a missing file is only noted, and a dialog that ran
// modal has closed again.
CDialog* load_progress_dialog(CWnd* parent)
{
    long long r = dlg_load_dialog_or_sub("zev_progress", parent, "", 0, 0, false);
    if (r <= 2) return nullptr;
    return reinterpret_cast<cl_dynamic_dialog*>(static_cast<intptr_t>(r));
}

CWnd* progress_item(CDialog* dialog, const char* sid)
{
    cl_dialog_item* item = static_cast<cl_dynamic_dialog*>(dialog)->get_control(sid);
    return item && item->GetSafeHwnd() ? item : nullptr;
}

CWnd* progress_parent(CDialog* dialog) { return static_cast<cl_dynamic_dialog*>(dialog)->parent; }

}  // namespace

void zev_start_dialog_runtime()
{
    g_zev_progress_loader.load = load_progress_dialog;
    g_zev_progress_loader.item = progress_item;
    g_zev_progress_loader.parent_of = progress_parent;
}
