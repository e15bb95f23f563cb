// The renderer options dialog as Ruby reaches it: whether it is up, closing it, and bringing
// its pages up to date.
#pragma once

// The renderer options dialog's name in the list of open dialogs.
constexpr const char* ZEV_OPTIONS_DIALOG_NAME = "lumivex_options";

bool is_options_dialog_up();
// Cancels the options dialog when it is open.
void close_options_dialog();
// When the options dialog is open with its tab control "subdlg": the current tab's page
// exchanges its values (saving them with `save`, else showing the settings), then each open page
// of the image tabs runs its commands. A current tab outside the tabs throws the framework's
// invalid-argument exception.
void update_options_dialog(bool save);
