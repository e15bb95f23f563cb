// E-mail from the module: the e-mail record, opening the e-mail dialog for it (the error report's
// support request), sending what the e-mail settings hold through the SMTP client, and the check
// of an address.
#pragma once

#include "platform/cstring.h"

// What the caller fills; each field goes into the e-mail setting named beside it.
struct cl_email_record {
    CString recipient_name;        // szev_to_name
    CString recipient_address;     // szev_to_email_address
    CString recipient_address2;    // szev_to_email_address2
    CString sender_name;           // szev_sender_name
    CString sender_address;        // szev_sender_email_address
    CString cc_name;               // szev_cc_name
    CString cc_address;            // szev_cc_email_address
    CString bcc_name;              // szev_bcc_name
    CString bcc_address;           // szev_bcc_email_address
    CString cc2_name;              // szev_cc2_name
    CString cc2_address;           // szev_cc2_email_address
    CString subject;               // szev_email_subject
    CString body;                  // szev_email_body
    CString attachment_file;       // szev_attachment_file
};

// Copies the record into the e-mail settings (the sender may be changed, the recipient not) and
// opens "zev_html_email" when the body holds "<html>", else "zev_email", modally. Always 0.
int open_support_email(cl_email_record& record);

// Sends what the e-mail settings hold to the deployment's mail server (see zev_mail_config.h).
// 0 when the message was sent; -1 when an address is not valid, no mail server is set or the
// send failed (each reported through the error report).
int zev_send_email();

// Whether the text is an e-mail address: a local part of plain characters or quoted pieces, "@",
// and a domain with at least one dot.
bool is_valid_email_address(const char* text);

// The HTML preview of the text e-mail dialog while it is shown ("show_html" until "show_text",
// the next "show_html" or the dialog's end), else null.
class cl_html_window;
cl_html_window* zev_email_preview_window();

// Every wait of the SMTP conversation that zev_send_email holds (10 seconds; tests shorten it).
extern int g_zev_smtp_wait_milliseconds;
