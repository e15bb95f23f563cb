// Launching programs and documents for the user: a document with its program, a file with the
// program chosen for its extension, a web address, and the batch program's path.
#pragma once

#include "platform/cstring.h"

// Opens the file with the shell; with no_wait 0 waits for the program (500 ms at a time, up to
// max_wait_ms when that is at least 1). False when the file is missing or cannot be opened.
bool launch_file(CString file, CString what, int no_wait = 1, int no_box = 0, int max_wait_ms = 0);
// Opens the file with the program remembered for its extension or registered for it (direct),
// else offers the launch dialog.
bool launch_file_dialog(CString file, CString what, bool direct);
// The ".exe" program for the file's extension: the one remembered in the setting
// "scomm_launch_<ext>_file_name" while it exists, else the registered one; "" when none.
// Stored back in that setting and in scomm_launch_application.
CString get_launch_application(CString file);
// Opens a web address in the browser ("http://" put in front when it has no scheme).
void load_url(CString url);
// The web address load_url opens for the text.
CString normalize_url(CString url);
// folder\program, or its "64.exe" form when that exists and blx_run_32_bit_batch_exe is off.
CString get_batch_exe_path(CString folder, CString program);
CString get_LumivexBatch_exe();
// Runs "\"program\" \"file\"" and leaves it running. False (after an error) when it cannot start.
bool run_program_with_file(const CString& program, const CString& file, bool show_normal);
// The work of the launch dialog's command (dc_launch_file) for the file in the setting
// scomm_launch_file_name: "open_file" opens it with its program, "open_folder" opens its
// folder; 1 when something was started, else 0. "browse" lets the user choose the program
// for the file's extension with the file dialog and remembers it (0; the dialog that ran the
// command shows the change); any other mode does nothing.
int run_launch_file_command(const CString& mode);
