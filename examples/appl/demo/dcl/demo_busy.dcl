// The demo's progress window: a modeless dialog whose bar Ruby moves.
demo_busy : dialog {
    label = "Busy";
    modeless = 1;
    text { sid = "note"; global = "scomm_progress_message"; width = 50; }
    progress { sid = "bar"; width = 50; height = 1.2; }
}
