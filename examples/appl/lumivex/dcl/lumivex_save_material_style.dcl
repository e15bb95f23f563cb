// The category and name of a material style being saved or renamed. A category may have
// levels, written with "\" or "/" between them.
lumivex_save_material_style : dialog {
    label = "Save Material Style";
    edit_box { sid = "style_category"; label = "Category"; global = "slx_material_style_category"; characters = 40; }
    edit_box { sid = "style_name"; label = "Name"; global = "slx_material_style_name"; characters = 40; }
    button_row {
        comm_ok;
        comm_cancel;
    }
}
