// Modules: the file names of loaded modules, modules opened as data, and version blocks.
//
// A module handle is the base address of a loaded object (the main program, or a shared
// object such as the extension itself). Linux binaries carry no version block, so the
// version calls answer as Windows does for a file without one.
#pragma once

#include "platform/winerror.h"
#include "platform/wintypes.h"

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040

// The handle of the object holding this layer (the extension when linked into it).
HMODULE zev_this_module();

// The module's file in the Windows form (through zev_windows_path); null means the main
// program. Returns the length; a name that does not fit is cut to size - 1 characters and
// size is returned (ERROR_INSUFFICIENT_BUFFER). 0 for an unknown handle.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
// Null gives the main program; a name is matched against the loaded objects' file names
// without regard to case (".dll" standing for ".so").
HMODULE GetModuleHandleA(LPCSTR name);
// Only the data forms (DONT_RESOLVE_DLL_REFERENCES, LOAD_LIBRARY_AS_*) are offered: the file
// is not run, only named. Loading code fails with ERROR_NOT_SUPPORTED.
HMODULE LoadLibraryExA(LPCSTR file, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// 0: a missing file gives ERROR_FILE_NOT_FOUND, any other ERROR_RESOURCE_DATA_NOT_FOUND.
DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, UINT* length);
