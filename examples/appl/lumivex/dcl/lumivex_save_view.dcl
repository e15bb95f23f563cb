// The category and name of the view being saved.
lumivex_save_view : dialog {
    label = "Save View";
    edit_box { sid = "view_category"; label = "Category"; global = "slx_view_category"; characters = 30; }
    edit_box { sid = "view_name"; label = "Name"; global = "slx_view_name"; characters = 30; }
    button_row {
        comm_ok;
        comm_cancel;
    }
}
