// Saved views: the categories of saved views, the views of the selected one, and the picture and
// camera of the selected view; saving the current view, applying a view to the model, and
// choosing one for rendering.
vostools_saved_views : dialog {
    label = "Saved Views";
    post_init_command = dc_skp_cameras("init");
    row {
        list_tree_nochk { sid = "tree_select"; width = 40; height = 20; command = dc_skp_cameras("tree_select"); }
        thumbnail_box { sid = "thumbnail"; width = 60; height = 20; thumbnail_width = 96; thumbnail_height = 72;
                        command = dc_skp_cameras("thumb_select"); }
    }
    row {
        image_box { sid = "model_image"; width = 50; height = 16; }
        column {
            text { sid = "camera_name"; global = "slx_camera_name"; characters = 30; }
            text { sid = "camera_persp"; global = "slx_camera_persp"; characters = 30; }
            text { sid = "camera_eye"; global = "slx_camera_eye"; characters = 30; }
            text { sid = "camera_dir"; global = "slx_camera_dir"; characters = 30; }
            text { sid = "camera_fov"; global = "slx_camera_fov"; characters = 30; }
            text { sid = "camera_pixels"; global = "slx_camera_pixels"; characters = 30; }
        }
    }
    button_row {
        push_button { sid = "save_camera"; label = "Save Current View"; width = 18; command = dc_skp_cameras("save_camera"); }
        push_button { sid = "load_camera"; label = "Apply to Model"; width = 16; command = dc_skp_cameras("load_camera"); }
        push_button { sid = "browse"; label = "Browse..."; width = 12; command = dc_skp_cameras("browse"); }
        push_button { sid = "use_camera"; label = "Use for Rendering"; width = 18; command = dc_skp_cameras("use_camera"); }
        comm_cancel;
    }
}
