// The shell's open calls: ShellExecuteExA, ShellExecuteA and FindExecutableA.
//
// A program (".exe", ".com", ".bat", ".cmd", or a name in the program table) is started with
// the parameters split by the Windows rules. A document, a folder or a web address is handed
// to the open launcher (ZEV_OPEN_COMMAND, default xdg-open), which is not waited for here.
// Associations for FindExecutableA come from ZEV_FILE_ASSOCIATIONS, a list such as
// ".txt=C:\Editors\edit.exe;.pdf=C:\Reader\read.exe". Every launch is recorded
// (zev_launches in platform/process.h). Honours the "process" fault hook.
#pragma once

#include "platform/process.h"
#include "platform/wintypes.h"

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_NOASYNC 0x00000100

// Results below 33 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_NOASSOC 31

struct SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;  // with SEE_MASK_NOCLOSEPROCESS: the started program or launcher
};
typedef SHELLEXECUTEINFOA* LPSHELLEXECUTEINFOA;

BOOL ShellExecuteExA(LPSHELLEXECUTEINFOA info);
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);
// The program that opens the file (result holds MAX_PATH characters): the file itself for a
// program, else its association. A value above 32 on success.
HINSTANCE FindExecutableA(LPCSTR file, LPCSTR directory, LPSTR result);
