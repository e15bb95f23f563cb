// CWinApp: the framework's one application object.
#include "platform/winapp.h"

#include <signal.h>

namespace {

CWinApp* g_app = nullptr;
int g_started = 0;  // 0 not yet, 1 started, 2 start failed
bool g_exited = false;

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    static AFX_MODULE_STATE state;
    return &state;
}

CWinApp::CWinApp(const char* app_name)
{
    if (app_name) set_app_name(app_name);
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

void CWinApp::SetRegistryKey(const char* key)
{
    set_registry_key(key);
    set_profile_name(m_pszAppName);
}

void CWinApp::set_app_name(const char* name)
{
    m_app_name = name ? name : "";
    m_pszAppName = name ? m_app_name.c_str() : nullptr;
}

void CWinApp::set_registry_key(const char* key)
{
    m_registry_key = key ? key : "";
    m_pszRegistryKey = key ? m_registry_key.c_str() : nullptr;
}

void CWinApp::set_profile_name(const char* name)
{
    // The name may be one of our own members: copy before assigning.
    std::string copy = name ? name : "";
    m_profile_name = copy;
    m_pszProfileName = name ? m_profile_name.c_str() : nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

namespace {

// A write past the process's file-size limit fails with EFBIG, reported as a full disk is,
// instead of the signal's default ending the host. A handler the host set is left in place.
void let_writes_fail_at_the_file_size_limit()
{
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace

BOOL zev_start_application()
{
    if (g_started == 0) {
        if (!g_app) return FALSE;
        let_writes_fail_at_the_file_size_limit();
        g_started = g_app->InitInstance() ? 1 : 2;
    }
    return g_started == 1;
}

void zev_exit_application()
{
    if (g_started == 0 || g_exited || !g_app) return;
    g_exited = true;
    g_app->ExitInstance();
}
