// The e-mail dialogs' command: sending what the dialog holds, and switching the body between its
// text and the HTML preview, or filling the HTML dialog's editor.
#include "platform/paths.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_trace.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/commands/dlg_commands.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_html_panes.h"
#include "zev_email.h"

namespace {

// The private message that makes a dialog set up its HTML boxes.
constexpr UINT ZEV_WM_INIT_HTML_BOXES = 12097;
// The page the preview shows, in the temporary folder.
const char* const preview_file_name = "zev_email_html_text.html";

// The one preview of the module: it deletes itself when its window goes (with its dialog too).
class cl_email_preview : public cl_html_window {
public:
    explicit cl_email_preview(CWnd* parent) : cl_html_window(parent, true) {}
    void PostNcDestroy() override;
};
cl_email_preview* g_preview = nullptr;

void cl_email_preview::PostNcDestroy()
{
    if (g_preview == this) g_preview = nullptr;
    delete this;
}

void destroy_preview()
{
    cl_email_preview* p = g_preview;
    g_preview = nullptr;
    if (!p) return;
    if (p->GetSafeHwnd() && IsWindow(p->GetSafeHwnd()))
        p->DestroyWindow();  // deletes it
    else
        delete p;
}

bool flag(const char* name)
{
    cl_variable_base* v = get_global_variable_array().lookup_global(name);
    return v && v->get_int_value() != 0;
}

bool window_exists(CWnd* w) { return w && w->GetSafeHwnd() && IsWindow(w->GetSafeHwnd()); }

void repaint(CWnd* w)
{
    if (!window_exists(w)) return;
    w->Invalidate();
    w->UpdateWindow();
}

void trace_client_rect(CWnd* w)
{
    RECT r{0, 0, 0, 0};
    if (window_exists(w)) w->GetClientRect(&r);
    ZTRACE("%d, %d, %d, %d", int(r.left), int(r.top), int(r.right), int(r.bottom));
}

int send(cl_dynamic_dialog* dialog)
{
    // The HTML dialog's editor holds the body as the user left it.
    if (flag("bzev_email_body_is_html") && dialog) {
        if (auto* box = dynamic_cast<cl_html_box*>(dialog->get_control("html_box"))) {
            dialog->refresh_dialog();
            CString html;
            if (SUCCEEDED(box->html.get_html_text(html))) set_global_String("szev_email_body", html, 0);
        }
    }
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

// The body shown as a web page over the body control.
void show_html(cl_dynamic_dialog* dialog, cl_dialog_item* body, const CString& text)
{
    if (window_exists(body)) body->SetWindowText(text);
    trace_client_rect(body);
    trace_client_rect(dialog);
    destroy_preview();
    CString file = get_temporary_directory() + preview_file_name;
    if (!zev_write_file_atomic(file.GetString(), text.str())) {
        ZERROR("Cannot write the preview of the e-mail: %s", file.GetString());
        return;
    }
    if (!window_exists(dialog)) return;
    g_preview = new cl_email_preview(dialog);
    // Over the body control: its place in the dialog's client area.
    RECT r{0, 0, 0, 0};
    if (window_exists(body)) {
        body->GetWindowRect(&r);
        dialog->ScreenToClient(&r);
    }
    if (window_exists(g_preview)) g_preview->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    CString url;
    url.Format("file:///%s", file.GetString());
    HRESULT hr = window_exists(g_preview) ? g_preview->Navigate2(url, 0, nullptr, nullptr, nullptr, 0) : E_FAIL;
    if (FAILED(hr)) {
        ZERROR("Could load url: %s", url.GetString());
        return;
    }
    if (window_exists(body)) body->ShowWindow(SW_SHOW);
    repaint(body);
    g_preview->ShowWindow(SW_SHOW);
    repaint(g_preview);
    repaint(dialog);
}

// The HTML dialog: the body control's editor gets the body.
void show_in_editor(cl_dynamic_dialog* dialog, cl_dialog_item* body, const CString& text)
{
    if (window_exists(dialog)) dialog->ShowWindow(SW_SHOW);
    if (window_exists(body)) body->ShowWindow(SW_SHOW);
    auto* box = dynamic_cast<cl_html_box*>(body);
    dlg_html_ctrl* editor = box && window_exists(&box->html) ? &box->html : nullptr;
    if (editor) {
        editor->ShowWindow(SW_SHOW);
        editor->set_html_text(text);
        repaint(editor);
    }
    repaint(body);
    repaint(dialog);
    if (editor) {
        editor->PostMessage(WM_SHOWWINDOW, SW_SHOW, 0);
        editor->PostMessage(WM_PAINT, 0, 0);
    }
    if (window_exists(dialog)) dialog->PostMessage(WM_PAINT, 0, 0);
}

}  // namespace

cl_html_window* zev_email_preview_window() { return g_preview; }

int dc_send_email(cl_dialog_command* c)
{
    CString action = c->get_string_parameter(1, "");
    cl_dynamic_dialog* dialog = c->dialog;
    CString text = get_global_String("szev_email_body", false, 0);
    cl_dialog_item* body = dialog ? dialog->get_control("body") : nullptr;
    if (action == "post_init") {
        if (window_exists(dialog))
            dialog->PostMessage(ZEV_WM_INIT_HTML_BOXES, WPARAM(-1), reinterpret_cast<LPARAM>(dialog));
        return 0;
    }
    if (action == "send") return send(dialog);
    if (action == "show_html") {
        if (body) show_html(dialog, body, text);
        return 0;
    }
    if (action == "show_text") {
        if (!body) return 0;
        destroy_preview();
        repaint(body);
        if (window_exists(body)) body->ShowWindow(SW_SHOW);
        return 0;
    }
    if (action == "post_init_html" || action == "show_text2" || action == "show_html2") {
        if (body) show_in_editor(dialog, body, text);
        return 0;
    }
    return 0;
}
