// The e-mail dialog for a message whose body is HTML: the body is shown and edited in an HTML
// pane (filled again once the dialog is up); "Send" sends what the pane holds.
zev_html_email : dialog {
    label = "Send Email (HTML) - %APPNAME%";
    post_init_command = dc_send_email("post_init");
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
        html_box { sid = "html_box"; label = "Message"; global_variable = "szev_email_body"; characters = 60;
                   height = 12; }
    }
    button_row {
        push_button { sid = "send"; label = "Send"; width = 12; command = dc_send_email("send"); }
        push_button { sid = "IDCANCEL"; label = "Cancel"; width = 12; }
    }
}
