// The e-mail settings, opening the e-mail dialog for a record, and sending its message.
#include "zev_email.h"

#include <string>
#include <vector>

#include "zev/base/zev_globals.h"
#include "zev/base/zev_trace.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev_mail_config.h"
#include "zev_smtp.h"
#include "zev_smtp_reply.h"

// Each zev_send_email call reads this afresh and hands it to SetWaitMilliseconds, so a new value
// applies from the next send on.
int g_zev_smtp_wait_milliseconds = SMTP_WAIT_MILLISECONDS;

namespace {

// The text of the X-Mailer line.
const char* const zev_mailer_text = "Quorvane Server";

// Every e-mail setting is read and written by name through these helpers, so open_support_email,
// zev_send_email and the dialog all work on the same global values.
CString get_text(const char* name) { return get_global_String(name, false, 0); }

void set_text(const char* name, const CString& value) { set_global_String(name, value, 0); }

void set_flag(const char* name, bool value)
{
    // set_global_bool takes the value by address, so the flag is stored as a byte of 1 or 0.
    BYTE b = value ? 1 : 0;
    set_global_bool(name, &b, 0);
}

}  // namespace

int open_support_email(cl_email_record& record)
{
    // The dialog's send reads this back: while the sender may be changed, the sender address must
    // be typed twice alike.
    set_flag("bzev_allow_change_sender", true);
    set_flag("bzev_allow_change_recipient", false);
    set_text("szev_to_name", record.recipient_name);
    set_text("szev_to_email_address", record.recipient_address);
    set_text("szev_to_name_and_email", record.recipient_name + " <" + record.recipient_address + ">");
    set_text("szev_to_email_address2", record.recipient_address2);
    set_text("szev_sender_name", record.sender_name);
    set_text("szev_sender_email_address", record.sender_address);
    set_text("szev_sender_name_and_email", record.sender_name + " <" + record.sender_address + ">");
    set_text("szev_cc_name", record.cc_name);
    set_text("szev_cc_email_address", record.cc_address);
    set_text("szev_bcc_name", record.bcc_name);
    set_text("szev_bcc_email_address", record.bcc_address);
    set_text("szev_cc2_name", record.cc2_name);
    set_text("szev_cc2_email_address", record.cc2_address);
    set_text("szev_email_subject", record.subject);
    // Every line end becomes CR LF once: "\n" gives "\r\n", and a "\r\n" that was there stays one.
    CString body = record.body;
    body.Replace("\n", "\r\n");
    body.Replace("\r\r", "\r");
    set_text("szev_email_body", body);
    set_text("szev_attachment_file", record.attachment_file);
    // The search is case-sensitive, so a body holding only "<HTML>" opens the text dialog.
    bool html = body.Find("<html>") >= 0;
    set_flag("bzev_email_body_is_html", html);
    dlg_load_dialog(html ? "zev_html_email" : "zev_email", nullptr);
    return 0;
}

// Everything comes from the global settings, not from a record, so the values are whatever the
// dialog or open_support_email left. The recipient is checked first, then the sender, then the
// server settings; each failure returns -1 before any SMTP work starts.
int zev_send_email()
{
    CString to_name = get_text("szev_to_name");
    CString to_address = get_text("szev_to_email_address");
    if (!is_valid_email_address(to_address)) {
        ZERROR("Cannot send email - recipient email address not defined properly: %s", to_address.GetString());
        return -1;
    }
    CString to_address2 = get_text("szev_to_email_address2");
    CString sender_name = get_text("szev_sender_name");
    CString sender_address = get_text("szev_sender_email_address");
    if (!is_valid_email_address(sender_address)) {
        ZERROR("Cannot send email - sender email address not defined properly: %s", sender_address.GetString());
        return -1;
    }
    // Only the first recipient and the sender are checked. The second recipient, cc, cc2 and bcc
    // are added as they stand when they are not empty.
    CString cc_address = get_text("szev_cc_email_address");
    CString bcc_address = get_text("szev_bcc_email_address");
    CString cc2_address = get_text("szev_cc2_email_address");
    CString subject = get_text("szev_email_subject");
    CString body = get_text("szev_email_body");

    zev_smtp_config config = zev_smtp_config_from_environment();
    if (!config.problem.empty()) {
        ZERROR("Cannot send email - %s", config.problem.c_str());
        return -1;
    }
    // It is declared outside the try so the handler can report the step of the conversation that
    // failed.
    CSmtp mail;
    try {
        mail.SetWaitMilliseconds(g_zev_smtp_wait_milliseconds);
        mail.SetServer(config.host.c_str(), config.port);
        mail.SetLogin(config.user.c_str());
        mail.SetPassword(config.password.c_str());
        ZTRACE("SENDER: %s %s", sender_name.GetString(), sender_address.GetString());
        mail.SetSenderName(sender_name);
        mail.SetSenderAddress(sender_address);
        mail.SetReplyTo(sender_address);
        ZTRACE("SUBJECT: %s", subject.GetString());
        mail.SetSubject(subject);
        ZTRACE("Recipient: %s %s", to_name.GetString(), to_address.GetString());
        // Only the first recipient gets a display name.
        mail.AddRecipient(to_address, to_name);
        if (!to_address2.IsEmpty()) mail.AddRecipient(to_address2);
        if (!cc_address.IsEmpty()) mail.AddCcRecipient(cc_address);
        if (!cc2_address.IsEmpty()) mail.AddCcRecipient(cc2_address);
        if (!bcc_address.IsEmpty()) mail.AddBccRecipient(bcc_address);
        mail.SetPriority(SMTP_PRIORITY_NORMAL);
        mail.SetMailer(zev_mailer_text);
        // Lines at each CR LF; the text after the last one is the last line, also when empty.
        const std::string& text = body.str();
        // For example a, CR LF, b gives the lines "a" and "b"; a followed by CR LF gives "a" and
        // an empty line; an empty body gives one empty line.
        for (size_t start = 0;;) {
            size_t end = text.find("\r\n", start);
            mail.AddBodyLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
            if (end == std::string::npos) break;
            start = end + 2;
        }
        mail.Send();
    } catch (const ECSmtp& e) {
        // The detail is added in parentheses only when there is one, so a detail X gives " (X)"
        // after the step, and no detail adds nothing.
        CString detail = e.Detail().empty() ? CString() : CString(" (" + e.Detail() + ")");
        ZERROR("Cannot Send Email: %s after: %s%s", e.ErrorText().GetString(), mail.StepText().GetString(),
               detail.GetString());
        // The dialog stays open, so what the user wrote is not lost.
        return -1;
    }
    ZNOTE("Mail was send successfully");
    if (!mail.RefusedRecipients().empty()) {
        std::string refused;
        for (const std::string& a : mail.RefusedRecipients()) refused += (refused.empty() ? "" : ", ") + a;
        ZERROR("The mail server refused these recipients (the others got the message): %s", refused.c_str());
    }
    return 0;
}
