// Packing a folder into a zip file and unpacking one into a folder with the archiver "7z.exe".
#pragma once

#include "platform/cstring.h"

// The archiver in the module's folder; reported when it is missing, returned in either case.
CString get_7Zip();

// Unpacks the zip file into the folder, which is made when missing; what it held before is
// replaced. The folder is made absolute and normalised ("." and "..") and then guarded as
// clear_folder guards it; a refused folder, or one that holds the archive, stops the call before
// anything is deleted or unpacked. The archiver unpacks into a new folder beside the target, and
// only when it succeeded do its entries replace the target's (links move and go as links). True
// only when the archiver reported success and the contents were replaced.
bool create_folder_from_zip_file(CString zip_file, CString folder);

// Packs everything below the folder into the zip file (names relative to the folder). The new
// archive replaces an older file of that name only once it is complete. True only when the
// archiver reported success and the archive holds something when the folder does.
bool create_zip_file_from_folder(CString folder, CString zip_file);
