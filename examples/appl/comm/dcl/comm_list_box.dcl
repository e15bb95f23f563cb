// A list to choose one text from: the title and the text above the list come from
// scomm_list_box_title and scomm_list_box_list, the entries from the application's list-box
// texts, and the chosen entry goes to scomm_list_box_list_sel.
comm_list_box : dialog {
    label = "Choose";
    init_command = dc_comm_list_box("init");
    post_init_command = dc_comm_list_box("post_init");
    text { sid = "item_text"; width = 40; }
    list_box { sid = "item_list"; width = 40; height = 10; command = dc_comm_list_box("select"); }
    button_row {
        comm_ok;
        comm_cancel;
    }
}
