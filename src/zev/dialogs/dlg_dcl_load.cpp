// Loading a dialog by name: the name's application, the compile into a new dialog object, the
// caller's options, the layout and the run, and the result the caller gets back.
#include "dlg_dcl_load.h"

#include <algorithm>
#include <exception>

#include "zev/dcl/dlg_dcl_data.h"
#include "zev/dcl/dlg_dcl_loader.h"
#include "platform/exceptions.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_trace.h"

namespace {

// Turns an MFC exception into text for the error log. The zeroed 512-byte buffer holds at most 511
// characters of the message and stays terminated.
CString exception_text(const CException& e)
{
    char buffer[512] = {0};
    e.GetErrorMessage(buffer, sizeof buffer);
    return buffer;
}

}  // namespace

// Failures that throw before the compile succeeds end at the shared cleanup below. Once the
// compile has succeeded, loader.dialog is cleared, so from then on the dialog is deleted only on
// the paths inside the try.
long long dlg_load_dialog_or_sub(const CString& name, CWnd* parent, const CString& option, UINT mode,
                                 unsigned long long offset, bool report_missing_as_error)
{
    cl_dcl_loader loader;
    cl_dynamic_dialog* dialog = nullptr;
    try {
        // The application is the text before the first underscore: "cad_layers" gives "cad". An
        // underscore at index 0 passes this check and gives an empty application.
        int underscore = name.Find('_');
        if (underscore < 0) {
            ZERROR("Dialog name must contain an underscore: appl_name: '%s'", name.GetString());
            return 0;
        }
        // An open dialog of this name is reused only for an empty or "modal" option, no explicit
        // parent and a mode other than 1. Its address goes back instead of a second copy being
        // made.
        if ((option.IsEmpty() || option == "modal") && !parent && mode != 1) {
            if (cl_dynamic_dialog* open = get_dialog_table().find_dialog(name))
                return static_cast<long long>(reinterpret_cast<intptr_t>(open));
        }
        CString application = name.Left(underscore);
        // No parent means the host's main window.
        if (!parent) parent = zev_dialog_host_window();
        if (parent && parent->GetSafeHwnd() && IsWindow(parent->GetSafeHwnd())) parent->SetFocus();

        g_dcl_moveable_x_default = 0.0;
        g_dcl_moveable_y_default = 0.0;
        dialog = new cl_dynamic_dialog(parent, application, name);
        loader.dialog = dialog;

        CString file_path;
        // An option starting "-f " names the file and clears the defined names. Any other option,
        // including "modal" or "move_to_cursor", is handed to the loader as its defined names: "-f
        // layers.dcl" gives the path "layers.dcl".
        if (option.Left(3) == "-f ") {
            file_path = option.Mid(3);
            loader.defined_names.Empty();
        } else {
            loader.defined_names = option;
        }
        // A "tmp_" name always compiles from the temporary directory, replacing any "-f " path.
        if (name.Left(4) == "tmp_") file_path = get_temporary_directory() + name + ".dcl";

        int loaded = loader.load_from_dcl(application, name, file_path, report_missing_as_error);
        // A nonzero result or any reported error discards the dialog. The loader's pointer is
        // cleared before the delete, so the shared cleanup at the end cannot delete it again.
        if (loaded != 0 || loader.error_count > 0) {
            loader.dialog = nullptr;
            delete dialog;
            return 0;
        }
        loader.dialog = nullptr;

        // The offset packs dx in the low 32 bits and dy in the high 32, each read as signed. For
        // example, 0x00000014FFFFFFF6 gives dx = -10 and dy = 20. Only dy is scaled by the DPI
        // factor.
        if (parent) {
            int dx = static_cast<int>(static_cast<uint32_t>(offset & 0xFFFFFFFFu));
            int dy = static_cast<int>(static_cast<uint32_t>(offset >> 32));
            dialog->dialog_item.dcl_data.orgx += dx;
            dialog->dialog_item.dcl_data.orgy += static_cast<int>(dy * get_dpi_factor());
        }
        dialog->mode = mode;
        // Mode 1 forces modeless and "modal" forces modal. Otherwise the flag set by the dialog
        // file stands.
        if (mode == 1)
            dialog->dialog_item.modeless = 1;
        else if (option == "modal")
            dialog->dialog_item.modeless = 0;

        // Keeps the dialog's pieces safe should the layout or the run throw.
        std::shared_ptr<bool> alive = dialog->zev_alive;
        // The layout result is consulted only for modal dialogs, where a negative value means the
        // window was not shown.
        int shown = 0;
        try {
            shown = dialog->layout_dialog();
        } catch (const zev_ruby_unwind&) {
            throw;
        } catch (...) {
            ZNOTE("Unknown error during process dialog: %s %s", application.GetString(), name.GetString());
            // A modeless dialog whose window stands owns itself; anything else goes now.
            if (*alive && (!dialog->dialog_item.modeless || !dialog->GetSafeHwnd())) delete dialog;
            return 0;
        }
        bool modeless = dialog->dialog_item.modeless != 0;
        // Once the shared flag is false the dialog is treated as already destroyed and is not
        // touched again. A modal one reports 2 as if cancelled; a modeless one reports 0.
        if (!*alive) return modeless ? 0 : 2;
        if (modeless && !dialog->GetSafeHwnd()) {
            // A modeless dialog whose window could not be made is not left behind.
            delete dialog;
            return 0;
        }

        // Puts the window's right edge at the cursor and its top at the cursor's height, with the
        // left clamped to 0. Cursor (100, 300) with width 250 gives left 0 rather than -150.
        if (option == "move_to_cursor" && dialog->GetSafeHwnd()) {
            POINT cursor{0, 0};
            GetCursorPos(&cursor);
            RECT r;
            dialog->GetWindowRect(&r);
            int w = r.right - r.left, h = r.bottom - r.top;
            int left = std::max(0, static_cast<int>(cursor.x) - w);
            dialog->MoveWindow(left, cursor.y, w, h, TRUE);
        }
        if (!modeless) {
            if (shown < 0) {
                // The window could not be made (or its run broke off): no answer of the user's
                // is there to report, so the caller saves nothing.
                ZERROR("Dialog could not be shown: %s", name.GetString());
                delete dialog;
                return 0;
            }
            // The cancel flag is read before the modal dialog is deleted: 2 means cancelled, 1 any
            // other close.
            bool was_cancelled = dialog->cancelled;
            delete dialog;
            return was_cancelled ? 2 : 1;
        }
        // A modeless dialog stays open and its address is the result. Focus goes back to the
        // parent only when the dialog file asked for it and both windows still exist.
        if (dialog->dialog_item.dcl_data.parent_focus && parent && parent->GetSafeHwnd() && IsWindow(parent->GetSafeHwnd()) &&
            dialog->GetSafeHwnd() && IsWindow(dialog->GetSafeHwnd()))
            parent->SetFocus();
        return static_cast<long long>(reinterpret_cast<intptr_t>(dialog));
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (const CException& e) {
        ZERROR("Failed to load dialog: %s - %s", name.GetString(), exception_text(e).GetString());
    } catch (const cl_dcl_abort&) {
        // The loader has reported it.
    } catch (...) {
        ZERROR("Failed to load dialog: %s - Unknown system error", name.GetString());
    }
    // Reached only after a caught exception. The dialog is deleted only while still attached to
    // the loader, that is, when the throw came during or before the compile.
    if (dialog && loader.dialog == dialog) {
        loader.dialog = nullptr;
        delete dialog;
    }
    return 0;
}

long long dlg_load_dialog(const CString& name, cl_dynamic_dialog* parent)
{
    return dlg_load_dialog_or_sub(name, parent, "", 0, 0, false);
}

long long dlg_load_sub_dialog(const CString& name, cl_dynamic_dialog* parent, const CString& option, UINT mode,
                              bool flag)
{
    return dlg_load_dialog_or_sub(name, parent, option, mode, 0, flag);
}

long long dlg_load_dialog_with_options(const CString& name, cl_dynamic_dialog* parent, const CString& option,
                                       UINT mode, unsigned long long offset, bool flag)
{
    return dlg_load_dialog_or_sub(name, parent, option, mode, offset, flag);
}
