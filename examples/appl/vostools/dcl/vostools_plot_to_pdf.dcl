// The plot options the plotting side reads before it writes the model as a PDF file.
vostools_plot_to_pdf : dialog {
    label = "Plot to PDF";
    init_command = dc_kwodll_pdf_dlg("init");
    group_column {
        label = "Output file";
        row {
            edit_box { sid = "fullpath"; label = "File"; profile = "scdoc_pdf_fullpath"; characters = 40; }
            push_button { sid = "browse"; label = "Browse..."; width = 12; command = dc_kwodll_pdf_dlg("browse"); }
        }
        check_box { sid = "make_unique"; label = "Give the file a new numbered name"; profile = "icdoc_pdf_make_unique"; }
        check_box { sid = "launch_reader"; label = "Open the file when it is written"; profile = "icdoc_pdf_launch_reader"; }
    }
    group_row {
        label = "Units";
        radio_button { sid = "inches"; label = "Inches"; profile = "icdoc_pdf_units"; command = dc_kwodll_pdf_dlg("units", 0); }
        radio_button { sid = "millimetres"; label = "Millimetres"; command = dc_kwodll_pdf_dlg("units", 1); }
    }
    group_column {
        label = "Page";
        combo_box { sid = "page_size"; label = "Page size"; edit = 1; nosort = 1; characters = 18;
                    command = dc_kwodll_pdf_dlg("page_size"); }
        row {
            radio_button { sid = "orient"; label = "Portrait"; profile = "icdoc_pdf_orientation"; }
            radio_button { sid = "orient2"; label = "Landscape"; }
        }
        row {
            combo_box { sid = "left"; label = "Left"; edit = 1; nosort = 1; characters = 6; }
            combo_box { sid = "right"; label = "Right"; edit = 1; nosort = 1; characters = 6; }
            combo_box { sid = "top"; label = "Top"; edit = 1; nosort = 1; characters = 6; }
            combo_box { sid = "bottom"; label = "Bottom"; edit = 1; nosort = 1; characters = 6; }
        }
    }
    group_column {
        label = "Scale";
        check_box { sid = "fit"; label = "Fit to page"; profile = "icdoc_pdf_fit_to_page"; command = dc_kwodll_pdf_dlg("update"); }
        row {
            value_box { sid = "pdf_prtout_val"; label = "Printed"; profile = "rcdoc_pdf_prtout_val"; characters = 6; }
            combo_box { sid = "prtout"; profile = "icdoc_pdf_printout"; nosort = 1; characters = 10;
                        value_table "Inches" = 0; value_table "Feet" = 1; value_table "Millimetres" = 2;
                        value_table "Centimetres" = 3; value_table "Metres" = 4; }
            text { label = "="; }
            value_box { sid = "pdf_skpout_val"; label = "Model"; profile = "rcdoc_pdf_skpout_val"; characters = 6; }
            combo_box { sid = "skpout"; profile = "icdoc_pdf_skpout"; nosort = 1; characters = 10;
                        value_table "Inches" = 0; value_table "Feet" = 1; value_table "Millimetres" = 2;
                        value_table "Centimetres" = 3; value_table "Metres" = 4; }
        }
    }
    group_column {
        label = "Area";
        radio_button { sid = "screen"; label = "What the screen shows"; profile = "icdoc_pdf_window_type"; }
        radio_button { sid = "drawing"; label = "The whole drawing"; }
        radio_button { sid = "extents"; label = "The model's extents"; }
        radio_button { sid = "screen_fit"; label = "What the screen shows, fitted to the page"; }
        radio_button { sid = "drawing_fit"; label = "The whole drawing, fitted to the page"; }
        check_box { sid = "origin"; label = "Keep the model's origin"; profile = "icdoc_pdf_origin"; }
        check_box { sid = "include_faces"; label = "Include faces"; profile = "icdoc_pdf_include_faces"; }
    }
    button_row {
        push_button { sid = "plot"; label = "Plot"; is_default = 1; width = 12; command = dc_kwodll_pdf_dlg("OK"); }
        comm_cancel;
    }
}
