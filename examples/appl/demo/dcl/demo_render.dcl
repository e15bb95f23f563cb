// The demo's render settings dialog.
demo_render : dialog {
    label = "Render Settings - %APPNAME%";
    use_database_globals = 1;
    group_column {
        label = "Output";
        edit_box { sid = "title"; label = "Title"; profile = "sdemo_title"; characters = 24; }
        combo_box { sid = "size"; label = "Image size"; profile = "idemo_size"; characters = 16;
                    value_table "640 x 480" = 1; value_table "1280 x 960" = 2; value_table "1920 x 1080" = 3; }
        check_box { sid = "shadows"; label = "Render shadows"; profile = "bdemo_shadows"; }
    }
    group_row {
        label = "Quality";
        radio_button { sid = "draft"; label = "Draft"; profile = "idemo_quality"; }
        radio_button { sid = "good"; label = "Good"; }
        radio_button { sid = "best"; label = "Best"; }
    }
    button_row {
        push_button { sid = "preview"; label = "Preview"; width = 12;
                      command = rb_demo_preview("%dlg%", "%sid%"); }
        comm_ok;
        comm_cancel;
    }
}
