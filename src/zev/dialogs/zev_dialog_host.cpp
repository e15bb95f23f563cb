// What the dialogs need of their surroundings: the host's main window (made headless when the
// host gave none), the Ruby evaluator for the model callbacks and "rb_" commands, and the name
// lookups through which the UI driver finds a dynamic dialog by its name and its controls (and
// those of the pages shown inside it) by sid.
#include "platform/ui/uidriver.h"
#include "zev/app/skp_dll_app.h"
#include "zev/app/zev_host.h"
#include "zev_dynamic_dialog.h"
#include "zev_value_box.h"
#include "zev/base/zev_trace.h"

void (*g_zev_dialog_ruby_hook)(const CString& text) = nullptr;

CWnd* zev_dialog_host_window()
{
    if (cl_skp_dll_app* app = get_skp_dll_app(); app && app->m_host_window && IsWindow(app->m_host_window->GetSafeHwnd()))
        return app->m_host_window;
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && IsWindow(app->m_pMainWnd->GetSafeHwnd()))
        return app->m_pMainWnd;
    static CWnd* own = nullptr;
    if (own && IsWindow(own->GetSafeHwnd())) return own;
    delete own;
    own = new CWnd;
    own->CreateEx(0, "STATIC", "Untitled - SketchUp", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1920, 1040, nullptr,
                  nullptr);
    if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = own;
    if (cl_skp_dll_app* app = get_skp_dll_app()) app->set_sketchup_window(own);
    return own;
}

CWnd* zev_dialog_owner_window()
{
    if (cl_skp_dll_app* app = get_skp_dll_app()) app->get_sketchup_window();
    return zev_dialog_host_window();
}

void zev_dialog_run_ruby(const CString& text)
{
    if (g_zev_dialog_ruby_hook) {
        g_zev_dialog_ruby_hook(text);
        return;
    }
    if (!zev_host()) {
        ZTRACE("No Ruby to run: %s", text.GetString());
        return;
    }
    zev_run_script(text, __FILE__, __LINE__, "zev_dialog_run_ruby");
}

namespace {

// A part of a control named after its sid and a slash: "width/edit", "width/spin1" to
// "width/spin4" and "width/slider" of a value box.
HWND find_part(cl_dialog_item* item, const CString& part)
{
    auto* box = dynamic_cast<cl_value_box*>(item);
    if (!box) return nullptr;
    if (part == "edit") return box->edit.GetSafeHwnd();
    if (part == "slider") return box->slider.GetSafeHwnd();
    for (int k = 1; k <= VALUE_BOX_SPINNERS; ++k) {
        CString name;
        name.Format("spin%d", k);
        if (part == name) return box->spinners[k - 1].GetSafeHwnd();
    }
    return nullptr;
}

// A control of the dialog by its sid, or a part of one.
HWND control_of(cl_dynamic_dialog* d, const char* sid)
{
    if (cl_dialog_item* item = d->get_control(sid); item && item->GetSafeHwnd()) return item->GetSafeHwnd();
    CString name = sid;
    int slash = name.ReverseFind('/');
    cl_dialog_item* item = slash > 0 ? d->get_control(name.Left(slash)) : nullptr;
    return item ? find_part(item, name.Mid(slash + 1)) : nullptr;
}

// The dialog's own control of that sid; else one of a page shown inside it (a tab's
// sub-dialog), as the user sees the page's controls in the dialog.
HWND find_control_by_sid(HWND dialog, const char* sid)
{
    for (cl_dynamic_dialog* d : get_dialog_table().dialogs()) {
        if (d->GetSafeHwnd() != dialog) continue;
        if (HWND h = control_of(d, sid)) return h;
    }
    for (cl_dynamic_dialog* d : get_dialog_table().dialogs()) {
        HWND page = d->GetSafeHwnd();
        if (!page || page == dialog || !IsChild(dialog, page) || !IsWindowVisible(page)) continue;
        if (HWND h = control_of(d, sid)) return h;
    }
    return nullptr;
}


HWND find_dialog_by_name(const char* name)
{
    cl_dynamic_dialog* d = find_open_dialog(name);
    return d ? d->GetSafeHwnd() : nullptr;
}

}  // namespace

void zev_dialog_install_driver_names()
{
    zev_ui_set_name_resolver(find_control_by_sid);
    zev_ui_set_window_resolver(find_dialog_by_name);
}
