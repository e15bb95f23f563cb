// System information: the Windows version, the computer and user names, MulDiv.
//
// The version is configured, not detected: ZEV_WINDOWS_VERSION ("major.minor.build", default
// "10.0.19045"), ZEV_WINDOWS_PLATFORM (default 2, the NT family) and ZEV_WINDOWS_CSD (the
// service-pack text, default ""). ZEV_COMPUTER_NAME and ZEV_USER_NAME override the names.
#pragma once

#include "platform/winerror.h"
#include "platform/wintypes.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_SUITE_SINGLEUSERTS 0x00000100

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

// The caller sets dwOSVersionInfoSize to the size of either record.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
inline BOOL GetVersionExA(OSVERSIONINFOEXA* info) { return GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(info)); }

#define MAX_COMPUTERNAME_LENGTH 15
// The host name's first label in capitals, at most 15 characters. On success *size is the
// length; when the buffer is too small, the size needed (ERROR_BUFFER_OVERFLOW).
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
// The login name. On success *size counts the terminator; when the buffer is too small, the
// size needed (ERROR_INSUFFICIENT_BUFFER).
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);

// number * numerator / denominator with a 64-bit product, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator);
