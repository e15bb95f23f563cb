// The name of a new material of the model, proposed by the material picker.
lumivex_new_material : dialog {
    label = "Create Material";
    edit_box { sid = "slx_new_material_name"; label = "Material name"; global = "slx_new_material_name"; characters = 30; }
    button_row {
        comm_ok;
        comm_cancel;
    }
}
