// The e-mail dialogs' command: sending what the dialog holds, and switching the body between its
// text and the HTML preview.
#include "zev/base/zev_globals.h"
#include "zev/base/zev_trace.h"
#include "zev/dcl/dlg_command_line.h"
#include "zev/dcl/dlg_commands.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev_email.h"

namespace {

// The private message that makes a dialog set up its HTML boxes.
constexpr UINT ZEV_WM_INIT_HTML = 12097;

bool flag(const char* name)
{
    cl_variable_base* v = get_global_variable_array().lookup_global(name);
    return v && v->get_int_value() != 0;
}

bool window_exists(CWnd* w) { return w && w->GetSafeHwnd() && IsWindow(w->GetSafeHwnd()); }

int send(cl_dynamic_dialog* dialog)
{
    CString sender = get_global_String("szev_sender_email_address", false, 0);
    CString sender2 = get_global_String("szev_sender_email_address2", false, 0);
    // The address typed twice must be the same, letter for letter.
    if (flag("bzev_allow_change_sender") && sender != sender2) {
        ZERROR("email addresses do not match");
        return -1;
    }
    int result = zev_send_email();
    if (result == 0 && window_exists(dialog)) dialog->OnOK();
    return result;
}

}  // namespace

int dc_send_email(cl_dialog_command* c)
{
    CString action = c->get_string_parameter(1, "");
    cl_dynamic_dialog* dialog = c->dialog;
    cl_dialog_item* body = dialog ? dialog->get_control("body") : nullptr;
    if (action == "post_init") {
        if (window_exists(dialog))
            dialog->PostMessage(ZEV_WM_INIT_HTML, WPARAM(-1), reinterpret_cast<LPARAM>(dialog));
        return 0;
    }
    if (action == "send") return send(dialog);
    if (action == "show_text") {
        if (!body) return 0;
        if (window_exists(body)) {
            body->ShowWindow(SW_SHOW);
            body->Invalidate();
        }
        return 0;
    }
    if (action == "show_html" || action == "post_init_html" || action == "show_text2" || action == "show_html2") {
        if (!body) return 0;
        ZERROR("dc_send_email(\"%s\"): the HTML preview of the e-mail body is not built", action.GetString());
        return 0;
    }
    return 0;
}
