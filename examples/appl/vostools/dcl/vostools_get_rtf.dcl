// A rich-text sign: its picture from the editor, its size from a scale or typed, and how it is
// placed. Placing it (irtf_mode 1) accepts the sign.
vostools_get_rtf : dialog {
    label = "Rich Text Sign";
    post_init_command = dc_kwodll_rtf_dlg("init");
    row {
        image_box { sid = "sample"; width = 60; height = 30; }
        column {
            edit_box { sid = "component_name"; label = "Name"; global = "srtf_new_component_name"; characters = 24; }
            color_button { sid = "back_color"; label = "Background"; global = "crtf_back_color"; }
            push_button { sid = "edit"; label = "Edit Again"; width = 12; command = dc_kwodll_rtf_dlg("create"); }
        }
    }
    group_column {
        label = "Size";
        check_box { sid = "override"; label = "Type the size"; profile = "brtf_override_scale";
                    command = dc_kwodll_rtf_dlg("update"); }
        row {
            value_box { sid = "prtout_val"; label = "Printed"; profile = "rrtf_prtout_val"; characters = 6;
                       command = dc_kwodll_rtf_dlg("update"); }
            combo_box { sid = "prtout"; profile = "irtf_prtout_unit"; nosort = 1; characters = 10;
                        value_table "Inches" = 0; value_table "Feet" = 1; value_table "Millimetres" = 2;
                        value_table "Centimetres" = 3; value_table "Metres" = 4;
                        command = dc_kwodll_rtf_dlg("update"); }
            text { label = "="; }
            value_box { sid = "skpout_val"; label = "Model"; profile = "rrtf_skpout_val"; characters = 6;
                       command = dc_kwodll_rtf_dlg("update"); }
            combo_box { sid = "skpout"; profile = "irtf_skpout_unit"; nosort = 1; characters = 10;
                        value_table "Inches" = 0; value_table "Feet" = 1; value_table "Millimetres" = 2;
                        value_table "Centimetres" = 3; value_table "Metres" = 4;
                        command = dc_kwodll_rtf_dlg("update"); }
        }
        row {
            value_box { sid = "width"; label = "Width"; global = "rrtf_sign_width"; characters = 8;
                       command = dc_kwodll_rtf_dlg("update"); }
            value_box { sid = "height"; label = "Height"; global = "rrtf_sign_height"; characters = 8;
                       command = dc_kwodll_rtf_dlg("update"); }
        }
    }
    group_column {
        label = "Placing";
        row {
            radio_button { sid = "orient"; label = "Upright"; profile = "irtf_sign_orientation"; }
            radio_button { sid = "orient2"; label = "Flat"; }
            radio_button { sid = "orient3"; label = "Tilted"; }
            radio_button { sid = "orient4"; label = "On the face"; }
        }
        check_box { sid = "glue"; label = "Glue to faces"; profile = "brtf_glue"; }
        check_box { sid = "always_face"; label = "Always face the camera"; profile = "brtf_always_face"; }
        value_box { sid = "offset"; label = "Offset"; profile = "rrtf_sign_offset"; characters = 8; }
    }
    button_row {
        push_button { sid = "place"; label = "Place"; is_default = 1; retire = 1; width = 12;
                      command = dc_set_global_int("irtf_mode", 1); }
        comm_cancel;
    }
}
