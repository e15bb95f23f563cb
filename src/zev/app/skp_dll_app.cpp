// cl_skp_dll_app: start-up of the application object, its initialisation for a named application,
// and the opening of a dialog by name for the Ruby methods and the dialog commands.
#include "skp_dll_app.h"

#include <unistd.h>

#include "platform/ui/afxwin.h"

#include "zev/commands/dlg_commands.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev_application_data.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_length_units.h"
#include "zev_ruby_unwind.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"

// do_dll_init copies this into the selected record's debug folder, replacing the folder that the
// table row gave.
const char* const zev_module_debug_folder = "VosTools\\Debug";

namespace {
// The constructor sets this and the same object's destructor clears it, so the free functions
// below give empty answers before construction and after destruction.
cl_skp_dll_app* g_skp_dll_app = nullptr;
}

cl_skp_dll_app* get_skp_dll_app() { return g_skp_dll_app; }

bool zev_is_host_closing() { return g_skp_dll_app && g_skp_dll_app->m_closing; }

CString zev_ruby_command_prefix() { return g_skp_dll_app ? g_skp_dll_app->m_ruby_prefix : CString(); }

CString zev_application_folder_override()
{
    return g_skp_dll_app ? g_skp_dll_app->m_application_folder : CString();
}

// A later object takes over the pointer; the destructor clears it only while it still points here,
// so destroying an older object leaves the newer one registered.
cl_skp_dll_app::cl_skp_dll_app() { g_skp_dll_app = this; }

cl_skp_dll_app::~cl_skp_dll_app()
{
    if (g_skp_dll_app == this) g_skp_dll_app = nullptr;
}

BOOL cl_skp_dll_app::InitInstance()
{
    CWinApp::InitInstance();
    g_tracing_on = true;
    // Message boxes and the error report go through the window system from now on.
    zev_start_window_system();
    add_dialog_commands();
    zev_start_dialog_runtime();
    return TRUE;
}

int cl_skp_dll_app::ExitInstance()
{
    // This is set before the base exit runs, so zev_is_host_closing is already true while that
    // exit runs.
    m_closing = 1;
    return CWinApp::ExitInstance();
}

CString cl_skp_dll_app::get_application_name() { return current_application_data.name; }

void cl_skp_dll_app::set_sketchup_window(CWnd* window) { m_host_window = window; }

void cl_skp_dll_app::set_length_unit(int host_length_unit)
{
    static const int codes[] = {LENGTH_UNIT_INCHES, LENGTH_UNIT_FEET, LENGTH_UNIT_MILLIMETRES, LENGTH_UNIT_CENTIMETRES,
                                LENGTH_UNIT_METRES};
    // Values outside 0..4 would index past the table, so they leave the unit unchanged; for
    // example, 2 stores LENGTH_UNIT_MILLIMETRES in the object and in the current units.
    if (host_length_unit < 0 || host_length_unit > 4) return;
    m_length_unit = codes[host_length_unit];
    get_current_units().unit_code = m_length_unit;
}

void cl_skp_dll_app::do_dll_init(const CString& prefix, const CString& /*unused*/, const CString& application_name,
                                 int host_length_unit, const CString& host_version)
{
    cl_application_data& app = current_application_data;
    // Selection comes first because it replaces the current record, which would overwrite the
    // fields set below; the record's assignment keeps host_version across later selections.
    g_application_table.select_application_by_name(application_name, true);
    app.host_version = host_version;
    m_ruby_prefix = prefix;
    // The record is numbered 11 whatever name was selected; select_application_by_name allows for
    // this when a different name is asked for later.
    app.number = 11;
    app.debug_folder = zev_module_debug_folder;
    if (application_name == "QuilloTools") app.product_code = "quillo";
    // Spaces become underscores before the product name is used as the application name, for
    // example "A B" gives "A_B".
    app.product_name.Replace(' ', '_');
    app.version = get_version_text();
    app.build_code = get_version_code();
    set_app_name(app.product_name);
    set_registry_key(nullptr);
    SetRegistryKey(app.company);
    ZNOTE("after SetRegistryKey  m_pszRegistryKey: %s (m_pszAppName: %s)", m_pszRegistryKey ? m_pszRegistryKey : "",
          m_pszAppName ? m_pszAppName : "");
    set_length_unit(host_length_unit);
}

CWnd* check_for_sketchup_window(CWnd* window, const char* label)
{
    if (!window || !IsWindow(window->m_hWnd)) {
        ZNOTE("Bad window to check: %#lx %s", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window ? window->m_hWnd : nullptr)),
              label);
        return nullptr;
    }
    CString title;
    window->GetWindowText(title);
    // The process id is cached on the first call; only windows owned by this process can be taken
    // as the host window.
    static DWORD own_process = DWORD(getpid());
    DWORD process = 0;
    GetWindowThreadProcessId(window->m_hWnd, &process);
    if (process != own_process) return nullptr;
    return title.Find(" - SketchUp") >= 0 ? window : nullptr;
}

CWnd* cl_skp_dll_app::get_sketchup_window()
{
    // A cached window that still exists is used without searching again.
    if (m_host_window && IsWindow(m_host_window->m_hWnd)) return CWnd::FromHandle(m_host_window->m_hWnd);
    ZTRACE("before while(pwndChild)");
    // The loop walks the desktop's child windows (the top-level windows) in z-order and takes the
    // first one that passes the check.
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (CWnd* w = check_for_sketchup_window(CWnd::FromHandle(h), "Desktop Child")) {
            // A wrapper of our own keeps the found window: the pointer outlives temporary
            // wrappers and never owns the window.
            static CWnd* host = new CWnd;
            // The single static wrapper is reused for every later find; only its handle changes.
            host->m_hWnd = h;
            m_host_window = host;
            (void)w;
            return host;
        }
    }
    ZTRACE("after while(pwndChild)");
    ZDEVERROR("GET SKETCHUP WINDOW: return null");
    // Without a match, the foreground window is returned, which may not be the host's, and nothing
    // is cached.
    return CWnd::GetForegroundWindow();
}

int cl_skp_dll_app::do_load_dialog(const CString& dialog_name, const CString& file_path, const CString& parent_name)
{
    CString option;
    // A file path reaches the loader as the option "-f <path>"; an empty path passes no option.
    if (!file_path.IsEmpty()) option.Format("-f %s", file_path.GetString());
    if (!parent_name.IsEmpty()) ZNOTE("DO LOAD DIALOG: PARENT: %s", parent_name.GetString());
    long long result = dlg_load_dialog_or_sub(dialog_name, nullptr, option, 0, 0, true);
    if (result == 1) {
        // Only a close by OK saves the global settings; every other outcome leaves them unsaved.
        get_global_variable_array().save_all_globals();
        return 1;
    }
    // A dialog that could not be loaded is no cancel by the user: it answers 0, as a dialog
    // that stays open does.
    if (result == 2) return 2;
    return 0;
}
