// The placement pane of the component library: the gap, the offsets and whether they count when
// a component is placed beside the selection. A child pane of the library's window.
vostools_place_sub : dialog {
    label = "Place Adjacent";
    status_dialog = 1;
    check_box { sid = "use_offsets"; label = "Use gap and offsets"; global = "bvostools_use_offsets"; }
    row {
        value_box { sid = "gap"; label = "Gap"; global = "rvostools_place_gap"; characters = 7; }
        value_box { sid = "offset"; label = "Offset"; global = "rvostools_place_offset"; characters = 7; }
    }
    value_box { sid = "z_offset"; label = "Height"; global = "rvostools_place_z_offset"; characters = 7; }
}
