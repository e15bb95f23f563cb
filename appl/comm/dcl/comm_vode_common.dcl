// Controls every dialog of the product may include by name.
comm_ok : push_button { label = "OK"; sid = "IDOK"; is_default = 1; width = 12; }
comm_cancel : push_button { label = "Cancel"; sid = "IDCANCEL"; width = 12; }
