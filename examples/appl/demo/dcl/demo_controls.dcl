// The demo's dialog of control kinds: lengths, a slider, dates, notes, a page of HTML, a tree of
// materials with folder pictures, thumbnails, a list of saved views, tabs and a progress bar.
demo_controls : dialog {
    label = "Controls - %APPNAME%";
    row {
        group_column {
            label = "Values";
            value_box { sid = "height"; label = "Height"; format = "D"; global = "rdemo_height"; sliders = 2; }
            value_box { sid = "width"; label = "Width"; format = "P"; global = "rdemo_width"; characters = 10; }
            value_box { sid = "price"; label = "Price"; format = "C"; global = "rdemo_price"; sliders = 1; }
            slider { sid = "level"; label = "Level"; global = "idemo_level"; slider_bar_width = 20; }
            date_box { sid = "day"; global = "sdemo_day"; width = 34; }
            time_box { sid = "hour"; global = "sdemo_hour"; width = 34; }
            progress { sid = "done"; width = 34; height = 1.2; init_command = rb_demo_progress("%dlg%", "%sid%"); }
            richedit_box { sid = "notes"; global = "sdemo_notes"; width = 34; height = 3; }
            html_box { sid = "page"; global = "sdemo_page"; width = 34; height = 2.4; }
        }
        group_column {
            label = "Lists";
            list_tree { sid = "styles"; image_name = "IDB_FOLDERS"; width = 44; height = 7;
                        init_command = rb_demo_fill_styles("%dlg%", "%sid%");
                        command = rb_demo_picked("%dlg%", "%sid%"); }
            thumbnail_box { sid = "thumbs"; width = 44; height = 6; thumbnail_width = 48; thumbnail_height = 32;
                            init_command = rb_demo_fill_thumbnails("%dlg%", "%sid%");
                            command = rb_demo_picked("%dlg%", "%sid%"); }
            selection_list_box { sid = "views"; width = 44; height = 4;
                                 init_command = rb_demo_fill_views("%dlg%", "%sid%");
                                 command = rb_demo_picked("%dlg%", "%sid%"); }
        }
    }
    button_row { comm_ok; comm_cancel; }
}
