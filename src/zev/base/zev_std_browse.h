// File and folder dialogs of the module-wide library: asking the user for a file (by mode, with
// the mode's filter and default extension) or for a folder.
#pragma once

#include <string>

#include "platform/cstring.h"

class CWnd;

// Open or save dialog; kind 0 opens an existing file, 1 any file name, 2 saves. True and the
// chosen path in `result` when the user confirms; otherwise `result` is unchanged (and the
// numeric locale is "C" again after a cancel). Without a parent the owner is
// get_parent_window(). An initial file ending in "\" is the folder to open in.
bool browse_for_file(CWnd* parent, CString title, CString initial_file, CString& result, CString mode, int kind);

// Folder picker starting at `initial_folder` (else the documents product folder). True and the
// chosen folder in `result` when the user confirms.
bool browse_for_folder(CWnd* parent, CString title, CString initial_folder, CString& result);

// The filter (label and pattern texts, each ended by a zero byte, the list by one more) and
// the default extension of a file-dialog mode, compared lower-cased; a mode of no row gets
// one "<MODE> Files (*.<mode>)" pair and itself as the extension. False when the generated
// filter does not fit its 1,024 bytes.
bool get_file_dialog_filter(const CString& mode, std::string& filter, CString& default_extension);
