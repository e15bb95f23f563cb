// Material styles: the styles in the style folder as a tree of categories, the materials of the
// selected style as thumbnails and the picture of the model it was saved from; saving the
// model's materials as a style, loading one into the model, and renaming or deleting one from
// the tree's right-click menu.
lumivex_material_styles : dialog {
    label = "Material Styles";
    post_init_command = dc_material_styles("init");
    row {
        list_tree_nochk { sid = "tree_select"; width = 36; height = 20;
                          command = dc_material_styles("tree_select");
                          right_click_command = dc_material_styles("right_click_tree"); }
        column {
            thumbnail_box { sid = "thumbnail"; width = 60; height = 12; thumbnail_width = 64; thumbnail_height = 64; }
            image_box { sid = "model_image"; width = 60; height = 12; }
        }
    }
    check_box { sid = "load_all"; label = "Show and load materials the model does not have";
                profile = "ilx_material_load_mode"; command = dc_material_styles("tree_select"); }
    button_row {
        push_button { sid = "save_style"; label = "Save Style..."; width = 14; command = dc_material_styles("save_style"); }
        push_button { sid = "load_style"; label = "Load Style"; width = 12; command = dc_material_styles("load_style"); }
        push_button { sid = "expand_tree"; label = "Expand All"; width = 12; command = dc_material_styles("expand_tree"); }
        push_button { sid = "shrink_tree"; label = "Collapse All"; width = 12; command = dc_material_styles("shrink_tree"); }
        push_button { sid = "refresh"; label = "Refresh"; width = 10; command = dc_material_styles("refresh"); }
        push_button { sid = "map_materials"; label = "Map Materials..."; width = 16; command = dc_material_styles("map_materials"); }
        comm_cancel;
    }
}
