// Prototypes shared by the constructs dialog.
proto_ok : push_button {
    label = "OK";
    is_default = 1;
    command = dc_a();
    value_table "not copied" = 1;
}
proto_picture : image_box { image_name = "picture.png"; width = 40; }
proto_group : group_row {
    label = "Group";
    text { sid = "inner_text"; label = "Inner"; }
    proto_picture;
}
