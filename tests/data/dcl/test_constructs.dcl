/* Every construct of the dialog language in one file.
   The block comment spans lines. */
#define WIDE
#include "test_constructs_protos.dcl"

test_other : dialog {
    label = "Not this one";
    push_button { sid = "other_button"; }
}

test_constructs : dialog {
    label = "Constructs";            // a quoted string
    modeless = true;
    always_on_top = 1;
    minimizable = 1;
    use_database_globals = 1;
    moveable_x = 0.5;
    init_command = dc_a();
    post_init_command = dc_b(1, -2, 3.5, "text", INCH);
    exit_command { dc_a(); dc_b(, "after leading comma"); }
    cleanup_command = ! "printed";
    list_box_hdr_command = rb_refresh("%dlg%");
#ifdef WIDE
    width = 300;
#else
    width = 100;
#endif
#ifdef NARROW
    height = 50;
#else
    height = 60;
#endif
    row {
        sid = "controls";
        check_box { sid = "cbox"; global_variable = "bcomm_flag"; command = dc_x("checked"); }
        color_box { sid = "cbx"; }
        column { }
        combo_box {
            sid = "combo"; combo_height = 80;
            value_table "First" = 1;
            value_table (2) "Second" = 2;
            value_table (MM) "Third" = -3;
        }
        edit_box { sid = "edit"; password = 1; characters = 12; double_click_command = dc_x(); }
        group_column { }
        group_row { }
        image_box { sid = "img"; image_name = "logo.png"; right_click_command = dc_x(); }
        image_button { }
        list_box { multiple_select = 1; mouse_move_command = dc_x(); }
        push_button { label = `Press me`; reset_command = dc_x(); }
        radio_button { begin_radio = 1; arrow_command = dc_x(); }
        retirement_button { cr_command = dc_x(); }
        spacer { }
        text { label = "a \"quoted\" word"; help_text = "line one\n"
                                                           "line two"; }
        value_box { min_value = -1.5; max_value = 10; increment = .25; slider_end_command = dc_x(); }
        window_box { }
        tab_ctrl { tabs = "a,b"; tab_command = dc_x(); }
        color_button { }
        list_tree { finish_command = dc_x(); }
        thumbnail_box { thumbnail_width = 80; }
        list_tree_nochk { }
        button_row { }
        icon_button { }
        slider { slider_on_left = 1; use_value_box = 0; edit_command = dc_x(); }
        selection_list_box { }
        date_box { }
        time_box { }
        text_button { }
        progress { }
        button_tab_control { }
        richedit_box { }
        cmenu { cmenu_name = menu_one; }
        html_box { }
    }
    row {
        sid = "includes";
        proto_ok;
        "proto_picture";
        proto_group;
    }
    text { label = 12; tool_tip = 2.5; help_tip = `one `
                                                   `two`; value = FOOT; format = true; }
}
