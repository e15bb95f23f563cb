// File guards of the module-wide library: emptying a folder only when its name is safe to act on,
// and making sure a file can be written before an operation writes it.
#pragma once

#include "platform/cstring.h"

// Deletes the files of a folder (of its sub-folders too when recursive; the folders stay),
// only those whose names end with `extension` when it is not empty. Refuses, with an error
// report, a blank name, a name without a backslash, a bare drive, a network name without a
// share and a folder, a bare root, and anything that is not a path.
void clear_folder(CString folder, bool recursive, CString extension);

// True when the file can be created: with ask 1 an existing file is first offered for
// overwriting (Cancel: false); the file is deleted, a test file is created and deleted again.
// With retry 1 the user may retry while the file cannot be written; otherwise, unless quiet,
// the failure is reported. What names the kind of file in the messages. The user is asked at
// most zev_write_retry_limit times; then the failure is reported as without retry.
constexpr int zev_write_retry_limit = 100;
bool check_file_for_write(CString file, CString what, int ask, int retry, int quiet);
