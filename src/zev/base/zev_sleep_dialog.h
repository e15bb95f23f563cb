// cl_sleep_dialog: the modeless please-wait window with a message, a status line and a bar.
#pragma once

#include "platform/ui/afxcmn.h"

class cl_sleep_dialog : public CDialog {
public:
    // Creates and shows the window over the owner (the host's main window when null). When it
    // cannot be made the object has no window, and set_progress and close do nothing.
    cl_sleep_dialog(CString title, CString message, CWnd* owner);
    ~cl_sleep_dialog() override;
    cl_sleep_dialog(const cl_sleep_dialog&) = delete;
    cl_sleep_dialog& operator=(const cl_sleep_dialog&) = delete;

    void set_progress(int position, CString text);
    void close();
    void DoDataExchange(CDataExchange* dx) override;

    CString m_message;
    CString m_status_text;
    CProgressCtrl m_progress;
};
