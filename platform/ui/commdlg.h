// The common dialogs: file open and save, the folder browser with its callback, and the
// colour chooser, each answered by the UI driver ("file", "folder", "color") or cancelled.
#pragma once

#include "platform/ui/afxwin.h"
#include "platform/winerror.h"

// ---- file dialogs ----
#define OFN_READONLY 0x00000001
// Honoured only by the save dialog, and only when the file already exists.
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
// Requires the folder part of the chosen path to be an existing directory.
#define OFN_PATHMUSTEXIST 0x00000800
// A missing file, or a directory of that name, shows a warning and asks for another file.
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_EXPLORER 0x00080000
#define OFN_NOREADONLYRETURN 0x00008000
// Set when lpstrFile is too small; the needed size is then written to its first two bytes.
#define FNERR_BUFFERTOOSMALL 0x3003
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002

// lpstrFile and nMaxFile must be set, and lStructSize must reach at least pvReserved. On success
// lpstrFile, nFileOffset, nFileExtension and lpstrFileTitle are filled.
struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    // The offset of the file name within lpstrFile.
    WORD nFileOffset;
    // The offset just past the last dot, or the terminator's offset when the name has no dot.
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
typedef OPENFILENAMEA OPENFILENAME;
typedef OPENFILENAMEA* LPOPENFILENAMEA;

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
DWORD CommDlgExtendedError();
#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA

// ---- the folder browser ----
#define BIF_RETURNONLYFSDIRS 0x0001
#define BIF_STATUSTEXT 0x0004
#define BIF_EDITBOX 0x0010
#define BIF_NEWDIALOGSTYLE 0x0040
// Notifications SHBrowseForFolderA passes to lpfn, the second with the new item as its LPARAM.
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
// Messages the callback sends to the dialog; folder_proc handles them.
#define BFFM_SETSTATUSTEXTA (WM_USER + 100)
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTIONA (WM_USER + 102)

// A shell item: here, a folder path.
struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
// The callback takes the dialog, the notification, its LPARAM and BROWSEINFOA::lParam.
typedef int (*BFFCALLBACK)(HWND, UINT, LPARAM, LPARAM);
struct BROWSEINFOA {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    // When set, receives the chosen folder's last component, up to MAX_PATH-1 characters plus the
    // terminator.
    LPSTR pszDisplayName;
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFOA BROWSEINFO;

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info);
BOOL SHGetPathFromIDListA(LPCITEMIDLIST item, LPSTR path);
void CoTaskMemFree(void* p);
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
// The shell's allocator: Free releases item lists.
struct IMalloc {
    virtual void* Alloc(size_t size);
    virtual void Free(void* p);
    virtual ULONG Release();
    virtual ~IMalloc() = default;
};
// Always hands out the same static allocator; E_FAIL only for a null out pointer.
HRESULT SHGetMalloc(IMalloc** out);
#define SHBrowseForFolder SHBrowseForFolderA
#define SHGetPathFromIDList SHGetPathFromIDListA

// ---- the colour chooser ----
#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_ANYCOLOR 0x00000100
// lStructSize must equal the full struct size, or ChooseColorA fails.
struct CHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    // Holds the initial colour on the way in and the chosen colour, masked to 24 bits, on the way
    // out.
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
typedef CHOOSECOLORA CHOOSECOLOR;
BOOL ChooseColorA(CHOOSECOLORA* cc);
#define ChooseColor ChooseColorA

class CColorDialog : public CDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    // After IDOK from DoModal this is the chosen colour; after IDCANCEL it is still the initial
    // one.
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF c) { m_cc.rgbResult = c; }
    CHOOSECOLORA m_cc{};
    // Sixteen custom colour slots, handed to the chooser as lpCustColors.
    COLORREF m_custom[16] = {};
};

// The framework's richer colour chooser has the same contract here.
class CMFCColorDialog : public CColorDialog {
public:
    // The palette argument is ignored.
    explicit CMFCColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr, HPALETTE = nullptr)
        : CColorDialog(initial, flags, parent)
    {
    }
};
