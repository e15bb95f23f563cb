// The error report dialog: the small error dialog with "More...", the details dialog with the
// copy, mail and "do not show again" controls, and the information dialog.
#pragma once

#include "platform/ui/afxwin.h"
#include "zev_error_report.h"

class cl_error_dialog : public CDialog {
public:
    cl_error_dialog(UINT resource, int kind, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void on_more();
    void on_copy();
    // "Send Email": the support request in the e-mail dialog, its recipient fixed to support.
    void on_mail();
    void on_text_change() {}

    // The text of the information block (clipboard text and support mail).
    static CString information_block();
    // The installation text of the caption and the version line.
    static CString installation_text();

    int m_kind = 0;
    int m_details = 0;
    CString m_title;
    CString m_message;
    CString m_location_text;
    CString m_source_file;
    int m_line = 0;
    CString m_function_name;

    DECLARE_MESSAGE_MAP()
};

// Shows the text in the information dialog (12049) with the kind's title; returns 1.
int show_information_dialog(CString text, CString title, int kind);

// The error output's dialog: the small error dialog for a traced error, run modally. Its
// result, negative when it cannot be made.
int zev_run_error_dialog(const cl_error_report& report);

// Every "\r" removed and every "\n" made "\r\n".
CString zev_dialog_line_ends(CString text);
