// File guards of the module-wide library: emptying a folder only when its name is safe to act on.
#pragma once

#include "platform/cstring.h"

// Deletes the files of a folder (of its sub-folders too when recursive; the folders stay),
// only those whose names end with `extension` when it is not empty. Refuses, with an error
// report, a blank name, a name without a backslash, a bare drive, a network name without a
// share and a folder, a bare root, and anything that is not a path.
void clear_folder(CString folder, bool recursive, CString extension);
