// Mapping materials, opened from the styles dialog.
lumivex_material_picker : dialog {
    label = "Map Materials";
    post_init_command = dc_material_picker("init");
    text { sid = "note"; label = "Materials of the model and of the selected style."; width = 50; }
    button_row {
        comm_cancel;
    }
}
