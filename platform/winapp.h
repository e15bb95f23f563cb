// CWinApp: the framework's one application object (names, registry key, main window, start and exit).
#pragma once

#include <string>

#include "platform/wintypes.h"

class CWnd;

// The framework switches its module state at every entry point; with one module in the
// process there is nothing to switch.
struct AFX_MODULE_STATE {};
AFX_MODULE_STATE* AfxGetStaticModuleState();
#define AFX_MANAGE_STATE(state) ((void)(state))

class CWinApp {
public:
    // The one application object registers itself; AfxGetApp() returns it.
    explicit CWinApp(const char* app_name = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Takes and delivers the next message (the window system's pump); FALSE for WM_QUIT.
    virtual BOOL PumpMessage();

    // Keeps the profile in the registry under HKEY_CURRENT_USER\Software\<key>\<profile name>;
    // the profile name becomes the application name.
    void SetRegistryKey(const char* key);

    // The framework's text members are C strings the application may replace; these keep
    // them owned. A null text clears the member.
    void set_app_name(const char* name);
    void set_registry_key(const char* key);
    void set_profile_name(const char* name);

    const char* m_pszAppName = nullptr;
    const char* m_pszRegistryKey = nullptr;
    const char* m_pszProfileName = nullptr;
    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;

private:
    std::string m_app_name, m_registry_key, m_profile_name;
};

CWinApp* AfxGetApp();

// Runs the application object's InitInstance once (as the framework does when the module is
// loaded); later calls return the first result. False when there is no application object.
// The process is also made to fail a write past its file-size limit rather than end.
BOOL zev_start_application();
// Runs ExitInstance once, if the application was started.
void zev_exit_application();
