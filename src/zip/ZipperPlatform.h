// The small platform functions the zip classes need: files, folders, drives, names and attributes.
#pragma once

#include <ctime>

#include "platform/cstring.h"
#include "platform/wintypes.h"

namespace ZipperPlatform {

// Converts a name in place between the OEM code page (437) and the ANSI code page (1252).
// Characters with no counterpart become "_".
void AnsiOem(char* buffer, size_t length, bool ansi_to_oem);

bool ChangeDirectory(const char* path);
// 0 when missing, -1 when a folder, 1 for a file.
int FileExists(const char* path);
bool DirectoryExists(const char* path);
CString GetCurrentDirectory();

DWORD GetDefaultAttributes();     // the archive bit with a Unix mode of a read-write file
DWORD GetDefaultDirAttributes();  // the folder bit with a Unix mode of a folder open to all

// Free bytes on the path's device; 0 when it cannot be found.
ULONGLONG GetDeviceFreeSpace(const char* path);
// The drive part of a path ("C:"), empty when it has none.
CString GetDrive(const char* path);
bool GetSystemCaseSensitivity();
bool IsDirectory(DWORD attributes);

// A drive is removable when the system says so (ZEV_DRIVE_TYPE_A=removable makes drive A one).
// Such a drive is simulated: its folder is the drive's mapped folder, its label a file in it,
// and ZEV_REMOVABLE_CAPACITY (bytes), when set, is the size of each disk put in.
bool IsDriveRemovable(const char* path);

// Delete and rename; on failure they throw the library's 113 and 114 when asked to. With
// replace, a file of the new name is replaced in the same step.
bool RemoveFile(const char* path, bool throw_on_failure = true);
bool RenameFile(const char* from, const char* to, bool throw_on_failure = true, bool replace = false);

bool SetFileAttr(const char* path, DWORD attributes);
bool SetFileModTime(const char* path, time_t modification_time);  // -1: now
bool SetVolLabel(const char* path, const char* label);
// The label set on a simulated removable drive (empty when none).
CString GetVolLabel(const char* path);

// Attributes made on one system, as another sees them. Systems: 0 MS-DOS, 3 Unix, 6 OS/2 HPFS,
// 7 Macintosh, 10 Windows NTFS. Throws the library's 115 for a pair it cannot convert.
DWORD ConvertAttributes(DWORD attributes, int from_system, int to_system);
bool IsSupportedSystem(int system);

}  // namespace ZipperPlatform
