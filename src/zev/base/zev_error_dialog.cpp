// The error report dialog and the information dialog.
#include "zev_error_dialog.h"

#include "platform/ui/uidriver.h"
#include "zev/app/zev_application_data.h"
#include "zev_resources.h"
#include "zev_std_folders.h"
#include "zev_std_windows.h"
#include "zev_trace.h"
#include "zev/mail/zev_email.h"

// Routes the buttons and the text box of both dialog resources to their handlers. The change
// handler is empty, and copy and mail build their text from the members rather than from the text
// box, so an edit made in the box is not sent anywhere.
BEGIN_MESSAGE_MAP(cl_error_dialog, CDialog)
    ON_BN_CLICKED(IDC_ZEV_ERROR_COPY, &cl_error_dialog::on_copy)
    ON_BN_CLICKED(IDC_ZEV_ERROR_MAIL, &cl_error_dialog::on_mail)
    ON_BN_CLICKED(IDC_ZEV_ERROR_MORE, &cl_error_dialog::on_more)
    ON_EN_CHANGE(IDC_ZEV_ERROR_TEXT, &cl_error_dialog::on_text_change)
END_MESSAGE_MAP()

CString zev_dialog_line_ends(CString text)
{
    // Removing every "\r" first keeps an existing "\r\n" from turning into "\r\r\n". For example,
    // "a\r\nb" becomes "a\nb" and then "a\r\nb".
    text.Remove('\r');
    text.Replace("\n", "\r\n");
    return text;
}

cl_error_dialog::cl_error_dialog(UINT resource, int kind, CWnd* parent) : CDialog(resource, parent), m_kind(kind)
{
    zev_ensure_common_resources();
    // Kind 0 takes the error title and every other kind takes the information title. The word
    // passes through g_zev_translate when that hook is set and stays in English otherwise.
    CString word = kind == 0 ? "Error" : "Information";
    m_title = g_zev_translate ? g_zev_translate(word) : word;
}

CString cl_error_dialog::installation_text() { return get_windows_version_text(); }

// Returns four lines joined by a bare "\n". The copy handler passes them through
// zev_dialog_line_ends, but the mail body takes them as they are.
CString cl_error_dialog::information_block()
{
    CString block;
    block.Format("Product: %s\nVersion: %s\nComputer: %s\nSystem: %s", current_application_data.name.GetString(),
                 get_version_text().GetString(), get_computer_name().GetString(), installation_text().GetString());
    return block;
}

BOOL cl_error_dialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString caption, body;
    // For an error, the caption and the body both carry the version, computer and system texts.
    // The details dialog is the one whose m_details is set by on_more, and it shows the location
    // text. The small dialog shows the hint to click More instead.
    if (m_kind == 0) {
        if (m_title.IsEmpty()) m_title = "Error";
        caption.Format("%s %s (%s - %s - %s)", current_application_data.name.GetString(), m_title.GetString(),
                       get_version_text().GetString(), get_computer_name().GetString(), installation_text().GetString());
        body.Format("%s\n\n    (VER: %s - %s - %s)", m_message.GetString(), get_version_text().GetString(),
                    get_computer_name().GetString(), installation_text().GetString());
        if (m_details) body += "\n    " + m_location_text;
        else body += "\n    Click More to send message to Support.";
    } else {
        // Information: the caption falls back to the product name. The "do not show again" box is
        // hidden, so OnOK cannot record the empty source place of a plain message.
        caption = m_title.IsEmpty() ? current_application_data.name : m_title;
        body = m_message;
        if (CWnd* check = GetDlgItem(IDC_ZEV_ERROR_DONT_SHOW)) check->ShowWindow(SW_HIDE);
    }
    SetWindowText(caption);
    SetDlgItemText(IDC_ZEV_ERROR_TEXT, zev_dialog_line_ends(body));
    // What the user reads, for whoever watches the run (the UI driver's event list).
    zev_ui_event("error report", std::string(caption.GetString()) + ": " + m_message.GetString());
    return TRUE;
}

void cl_error_dialog::OnOK()
{
    // The details resource holds the box, while a resource without it gives null here. A ticked
    // box appends the traced place to g_error_suppression_list, and do_error_out checks that list
    // by file and line for the rest of the run.
    CWnd* check = GetDlgItem(IDC_ZEV_ERROR_DONT_SHOW);
    if (check && IsDlgButtonChecked(IDC_ZEV_ERROR_DONT_SHOW)) {
        cl_trace_source source;
        source.source_file = m_source_file;
        source.line = m_line;
        source.function_name = m_function_name;
        g_error_suppression_list.Add(source);
    }
    CDialog::OnOK();
}

void cl_error_dialog::on_more()
{
    // Closes this small dialog first, which also records a ticked suppression. It then opens the
    // details resource as a second modal dialog with the same message and source place.
    OnOK();
    cl_error_dialog details(IDD_ZEV_ERROR_DETAILS, 0);
    details.m_details = 1;
    details.m_message = m_message;
    details.m_location_text = m_location_text;
    details.m_source_file = m_source_file;
    details.m_line = m_line;
    details.m_function_name = m_function_name;
    do_modal_dialog(&details, "Error");
}

void cl_error_dialog::on_copy()
{
    CString text;
    // An error copies the message, the location and the information block, each separated by a
    // blank line. An information message copies only the message and the block.
    if (m_kind == 0) text.Format("%s\n\n%s\n\n%s", m_message.GetString(), m_location_text.GetString(), information_block().GetString());
    else text.Format("%s\n\n%s", m_message.GetString(), information_block().GetString());
    copy_to_clipboard(zev_dialog_line_ends(text));
}

void cl_error_dialog::on_mail()
{
    cl_email_record mail;
    mail.recipient_name = current_application_data.support_subject;
    mail.recipient_address = current_application_data.support_address;
    mail.subject.Format("%s Quorvane Support Request", current_application_data.name.GetString());
    // An error report prefixes "Error: " and indents the location under it. The report goes
    // through zev_dialog_line_ends so its line ends match the body's own "\r\n".
    CString report = m_kind == 0 ? "Error: " + m_message + "\r\n\r\n    " + m_location_text : m_message;
    mail.body.Format("I received  this %s message while running %s Version: %s\r\n\r\n%s\r\n\r\n%s", m_title.GetString(),
                     current_application_data.name.GetString(), get_version_text().GetString(),
                     zev_dialog_line_ends(report).GetString(), information_block().GetString());
    open_support_email(mail);
}

int show_information_dialog(CString text, CString title, int kind)
{
    cl_error_dialog d(IDD_ZEV_ERROR_DETAILS, kind);
    d.m_title = title;
    d.m_message = text;
    do_modal_dialog(&d, title);
    // Returns 1 however the dialog was closed.
    return 1;
}

int zev_run_error_dialog(const cl_error_report& report)
{
    cl_error_dialog d(IDD_ZEV_ERROR, 0);
    d.m_message = report.message;
    d.m_location_text = report.location_text;
    d.m_source_file = report.source_file;
    d.m_line = report.line;
    d.m_function_name = report.function_name;
    // A CException thrown while making or running the dialog is deleted and gives -1. do_error_out
    // treats any negative result as a failure and shows a plain message box instead.
    try {
        return int(d.DoModal());
    } catch (CException* e) {
        e->Delete();
    }
    return -1;
}
