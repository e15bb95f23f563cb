// File guards of the module-wide library: emptying a folder only when its name is safe to act on,
// and making sure a file can be written before an operation writes it.
#pragma once

#include "platform/cstring.h"

// Deletes the files of a folder (of its sub-folders too when recursive; the folders stay),
// only those whose names end with `extension` when it is not empty. Refuses, with an error
// report, a blank name, a name without a backslash, a bare drive, a network name without a
// share and a folder, a bare root, and anything that is not a path; the name as given and its
// normalised form must both pass ("C:\x\.." is the bare drive C:). A link in the folder is
// removed as a link (when its name matches), never followed.
void clear_folder(CString folder, bool recursive, CString extension);

// The folder as an absolute path in the Windows form: "/" as "\", "." and ".." resolved by name,
// no trailing "\" (a bare root keeps its own). The form that the guards and every recursive
// deletion work on.
CString get_normalised_folder(CString folder);

// The name guards of clear_folder on one name, each refusal with its error report. True when a
// folder of that name may be emptied or deleted.
bool folder_name_is_safe_to_remove(CString name);

// Removes a link found in a folder as a link, whatever it leads to (its attributes as listed).
bool remove_link(const CString& path, DWORD attributes);

// True when the file can be created: with ask 1 an existing file is first offered for
// overwriting (Cancel: false); the file is deleted, a test file is created and deleted again.
// With retry 1 the user may retry while the file cannot be written; otherwise, unless quiet,
// the failure is reported. What names the kind of file in the messages. The user is asked at
// most zev_write_retry_limit times; then the failure is reported as without retry.
constexpr int zev_write_retry_limit = 100;
bool check_file_for_write(CString file, CString what, int ask, int retry, int quiet);
