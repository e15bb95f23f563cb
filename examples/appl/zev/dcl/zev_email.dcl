// The e-mail dialog: a message with a plain-text body, sent by "Send" (the support request of
// the error report among others); "Preview" shows the body as a web page, "Edit" the text again. The sender may be changed when bzev_allow_change_sender is
// set (the address is then typed twice), the recipient when bzev_allow_change_recipient is.
zev_email : dialog {
    label = "Send Email - %APPNAME%";
    column {
        edit_box { sid = "to"; label = "To"; global_variable = "szev_to_name_and_email"; characters = 60;
                   read_only = 1; }
        edit_box { sid = "to_address"; label = "To address"; global_variable = "szev_to_email_address";
                   characters = 60; disable_if_not_global = "bzev_allow_change_recipient"; }
        edit_box { sid = "sender_name"; label = "Your name"; global_variable = "szev_sender_name";
                   characters = 60; disable_if_not_global = "bzev_allow_change_sender"; }
        edit_box { sid = "sender"; label = "Your e-mail"; global_variable = "szev_sender_email_address";
                   characters = 60; disable_if_not_global = "bzev_allow_change_sender"; }
        edit_box { sid = "sender2"; label = "Repeat your e-mail"; global_variable = "szev_sender_email_address2";
                   characters = 60; disable_if_not_global = "bzev_allow_change_sender"; }
        edit_box { sid = "subject"; label = "Subject"; global_variable = "szev_email_subject"; characters = 60; }
        edit_box { sid = "body"; label = "Message"; global_variable = "szev_email_body"; characters = 60;
                   multi_line = 1; height = 12; }
    }
    button_row {
        push_button { sid = "send"; label = "Send"; width = 12; command = dc_send_email("send"); }
        push_button { sid = "preview"; label = "Preview"; width = 12; command = dc_send_email("show_html"); }
        push_button { sid = "edit"; label = "Edit"; width = 12; command = dc_send_email("show_text"); }
        push_button { sid = "IDCANCEL"; label = "Cancel"; width = 12; }
    }
}
