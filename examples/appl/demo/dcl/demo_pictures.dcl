// The demo's picture dialog: pictures from the application's image folder, from its image
// archive (zip\demo_images.zpl) and from an HDR file, in image boxes and buttons.
demo_pictures : dialog {
    label = "Pictures - %APPNAME%";
    row {
        group_column {
            label = "Loose file";
            image_box { sid = "house"; image_name = "house.jpg"; width = 40; height = 6; }
        }
        group_column {
            label = "From the archive";
            image_box { sid = "tree"; image_name = "tree.png"; width = 20; height = 6; }
        }
        group_column {
            label = "HDR file";
            image_box { sid = "sky"; image_name = "sky.hdr"; width = 30; height = 6; distort = 1; }
        }
    }
    row {
        image_button { sid = "sun"; label = "Sunny"; image_name = "sun.png"; image_pixels_x = 24; align = "left";
                       width = 16; height = 2.4; }
        icon_button { sid = "gear"; image_name = "gear.png"; width = 5; height = 2.4; command = dc_test_command(); }
        image_box { sid = "swap"; image_name = "sun.png"; width = 6; height = 2.4; }
        push_button { sid = "swap_button"; label = "Change picture"; width = 14; command = rb_demo_swap_picture(); }
    }
    button_row { comm_ok; comm_cancel; }
}
