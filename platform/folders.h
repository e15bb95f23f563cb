// Well-known folders: the shell's special folders, the Windows folder and the temporary folder.
//
// Each folder comes from an environment variable, as a Windows path or a Linux path:
//   CSIDL_APPDATA           ZEV_APPDATA            C:\Users\<user>\AppData\Roaming
//   CSIDL_LOCAL_APPDATA     ZEV_LOCAL_APPDATA      C:\Users\<user>\AppData\Local
//   CSIDL_COMMON_APPDATA    ZEV_COMMON_APPDATA     C:\ProgramData
//   CSIDL_PERSONAL          ZEV_DOCUMENTS          C:\Users\<user>\Documents
//   CSIDL_DESKTOPDIRECTORY  ZEV_DESKTOP            C:\Users\<user>\Desktop
//   CSIDL_PROFILE           ZEV_PROFILE            C:\Users\<user>
//   CSIDL_PROGRAM_FILES     ZEV_PROGRAM_FILES      C:\Program Files
//   CSIDL_PROGRAM_FILESX86  ZEV_PROGRAM_FILES_X86  C:\Program Files (x86)
//   CSIDL_WINDOWS           ZEV_WINDOWS_DIR        C:\Windows
//   CSIDL_SYSTEM            (Windows folder)\System32
//   temporary folder        TEMP                   C:\Users\<user>\AppData\Local\Temp
// <user> is GetUserNameA's answer. The defaults lie inside the C: drive mapping, so pointing
// ZEV_DRIVE_C (or ZEV_ROOT) at a temporary folder moves them all. A default folder is made
// when first asked for, as it always exists on Windows; a folder named by the environment is
// taken as it is (made only with CSIDL_FLAG_CREATE).
#pragma once

#include "platform/winerror.h"
#include "platform/wintypes.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROFILE 0x0028
#define CSIDL_PROGRAM_FILESX86 0x002a
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// Writes the folder (no trailing "\") into path (MAX_PATH characters). S_OK when it exists,
// S_FALSE when it does not (the path is still given), E_INVALIDARG for an unknown folder,
// E_FAIL when it cannot be made.
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);

// The temporary folder, ending in "\". Returns its length, or the size needed (with the
// terminator) when the buffer is too small.
DWORD GetTempPathA(DWORD size, LPSTR buffer);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
