// The common dialogs over the UI driver: file open and save (existence checks, default
// extension, overwrite prompt, buffer limits), the folder browser with its callback, and the
// colour chooser.
#include "platform/ui/commdlg.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/debug.h"
#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/uidriver.h"

struct ITEMIDLIST {
    uint32_t magic;
    char path[1];
};

namespace {

// The extended error from the last file dialog call; each call resets it first, and
// CommDlgExtendedError returns it.
DWORD g_error = 0;
constexpr uint32_t item_magic = 0x5A455649;

// The set is allocated and never deleted, so lookups made while other statics are being destroyed
// still find a live set.
std::set<const ITEMIDLIST*>& live_items()
{
    static auto* s = new std::set<const ITEMIDLIST*>;
    return *s;
}

// Allocates the header plus the path bytes; the one char of path[1] holds the terminator, so
// "C:\x" takes sizeof(ITEMIDLIST)+4 bytes and copies 5. Registering the item is what lets
// SHGetPathFromIDListA, CoTaskMemFree and IMalloc::Free accept it.
LPITEMIDLIST make_item(const std::string& path)
{
    auto* p = static_cast<ITEMIDLIST*>(malloc(sizeof(ITEMIDLIST) + path.size()));
    if (!p) return nullptr;
    p->magic = item_magic;
    memcpy(p->path, path.c_str(), path.size() + 1);
    live_items().insert(p);
    return p;
}

void trace(const std::string& s) { OutputDebugStringA(("UI DRIVER: " + s + "\n").c_str()); }

BOOL file_dialog(LPOPENFILENAMEA o, bool save)
{
    g_error = 0;
    // Any size that reaches pvReserved is accepted, so a caller whose struct stops before the last
    // three fields still passes.
    if (!o || o->lStructSize < offsetof(OPENFILENAMEA, pvReserved)) {
        g_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!o->lpstrFile || o->nMaxFile == 0) {
        g_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    // An empty title string counts as no title.
    std::string title = o->lpstrTitle && *o->lpstrTitle ? o->lpstrTitle : (save ? "Save As" : "Open");
    std::string folder = o->lpstrInitialDir ? o->lpstrInitialDir : "";
    zev_ui_event(save ? "save dialog" : "open dialog", title + (folder.empty() ? "" : " in " + folder));
    // An answer that is rejected (no file name, missing file or folder, declined overwrite) makes
    // the loop take the next "file" action. Only running out of actions cancels.
    for (;;) {
        zev_ui_action a;
        if (!zev_ui_take("file", &a)) {
            trace("no file for \"" + title + "\": cancelled");
            zev_ui_event("file dialog cancelled", title);
            return FALSE;
        }
        std::string path = a.target;
        // Rooted means it starts with a separator or has a drive colon, as in "C:x". Otherwise
        // "a.txt" in folder "C:\docs" becomes "C:\docs\a.txt".
        bool rooted = !path.empty() && (zev_is_separator(path[0]) || (path.size() > 1 && path[1] == ':'));
        if (!rooted && !folder.empty()) path = folder + (zev_is_separator(folder.back()) ? "" : "\\") + path;
        size_t name_at = path.find_last_of("\\/");
        name_at = name_at == std::string::npos ? 0 : name_at + 1;
        if (name_at >= path.size()) {
            trace("\"" + path + "\" names no file");
            continue;
        }
        std::string name = path.substr(name_at);
        // The default extension is added only when the file name has no dot. "report" with ".txt"
        // becomes "report.txt", leading dots of the extension are dropped, and "report.v2" is left
        // as it is.
        if (o->lpstrDefExt && *o->lpstrDefExt && name.find('.') == std::string::npos) {
            std::string ext = o->lpstrDefExt;
            while (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
            if (!ext.empty()) path += "." + ext;
        }
        DWORD attr = GetFileAttributesA(path.c_str());
        // A directory of that name counts as not existing.
        bool exists = attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
        if ((o->Flags & OFN_FILEMUSTEXIST) && !exists) {
            MessageBoxA(nullptr, (path + "\nFile not found.\nCheck the file name and try again.").c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
            continue;
        }
        if ((o->Flags & OFN_PATHMUSTEXIST) && name_at > 0) {
            DWORD d = GetFileAttributesA(path.substr(0, name_at - 1).c_str());
            // When name_at is 1 (as in "\a.txt") the folder part is empty, so nothing is checked.
            if (name_at > 1 && (d == INVALID_FILE_ATTRIBUTES || !(d & FILE_ATTRIBUTE_DIRECTORY))) {
                MessageBoxA(nullptr, (path + "\nPath does not exist.\nCheck the path and try again.").c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
                continue;
            }
        }
        // The prompt defaults to No, and any answer but Yes asks the driver for another file.
        if (save && (o->Flags & OFN_OVERWRITEPROMPT) && exists) {
            int r = MessageBoxA(nullptr, (path + " already exists.\nDo you want to replace it?").c_str(), "Confirm Save As",
                                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
            if (r != IDYES) continue;
        }
        // The buffer needs room for the terminator. A 10-byte buffer and the 10-character
        // "C:\a\b.txt" fail, and 11 is stored.
        if (path.size() + 1 > o->nMaxFile) {
            // The size the buffer needs goes in its first two bytes, as the dialog reports it.
            g_error = FNERR_BUFFERTOOSMALL;
            if (o->nMaxFile >= 2) {
                WORD need = WORD(std::min<size_t>(path.size() + 1, 0xFFFF));
                memcpy(o->lpstrFile, &need, 2);
            }
            zev_ui_event("file dialog failed", "the file name does not fit");
            return FALSE;
        }
        memcpy(o->lpstrFile, path.c_str(), path.size() + 1);
        // Both offsets count from the start of lpstrFile.
        name_at = path.find_last_of("\\/");
        name_at = name_at == std::string::npos ? 0 : name_at + 1;
        o->nFileOffset = WORD(std::min<size_t>(name_at, 0xFFFF));
        size_t dot = path.find('.', name_at);
        size_t last_dot = path.rfind('.');
        // For "C:\d\a.b.txt": name_at is 5, a dot follows it, and the last dot is at 8, so the
        // extension offset is 9 ("txt"). With no dot in the name, the offset is the length, which
        // is the terminator.
        o->nFileExtension = WORD(std::min<size_t>(dot == std::string::npos ? path.size() : last_dot + 1, 0xFFFF));
        // The title is cut to nMaxFileTitle-1 characters and is always terminated.
        if (o->lpstrFileTitle && o->nMaxFileTitle) {
            std::string t = path.substr(name_at);
            size_t n = std::min<size_t>(t.size(), o->nMaxFileTitle - 1);
            memcpy(o->lpstrFileTitle, t.data(), n);
            o->lpstrFileTitle[n] = 0;
        }
        zev_ui_event("file chosen", path);
        return TRUE;
    }
}

// Lives on SHBrowseForFolderA's stack and reaches folder_proc through DWLP_USER. It is attached
// only after the dialog exists, so folder_proc sees null during WM_INITDIALOG.
struct FolderContext {
    BROWSEINFOA* info;
    std::string selected;
};

INT_PTR folder_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    auto* ctx = reinterpret_cast<FolderContext*>(GetWindowLongPtrA(h, DWLP_USER));
    switch (m) {
    case WM_INITDIALOG: return TRUE;
    case BFFM_SETSTATUSTEXTA:
        // 0x3743 is the id SHBrowseForFolderA gives the status static.
        SetDlgItemTextA(h, 0x3743, lp ? reinterpret_cast<const char*>(lp) : "");
        return TRUE;
    case BFFM_ENABLEOK:
        // Whether OK is enabled decides, after BFFM_SELCHANGED, whether the pick is accepted.
        EnableWindow(GetDlgItem(h, IDOK), lp ? TRUE : FALSE);
        return TRUE;
    case BFFM_SETSELECTIONA: {
        if (!ctx) return TRUE;
        std::string path;
        // A nonzero wParam means lp is a path string. Otherwise lp must be an item still in the
        // live set, or the selection becomes empty.
        if (wp) path = lp ? reinterpret_cast<const char*>(lp) : "";
        else if (lp && live_items().count(reinterpret_cast<const ITEMIDLIST*>(lp))) path = reinterpret_cast<const ITEMIDLIST*>(lp)->path;
        ctx->selected = path;
        zev_ui_event("folder selected", path);
        return TRUE;
    }
    }
    return FALSE;
}

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA o) { return file_dialog(o, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA o) { return file_dialog(o, true); }
DWORD CommDlgExtendedError() { return g_error; }

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* bi)
{
    if (!bi) return nullptr;
    zev_dialog_template t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 227, 270, "Browse For Folder");
    t.add_item(ZEV_DLG_STATIC, bi->lpszTitle ? bi->lpszTitle : "", 0x3742, 7, 4, 213, 20, WS_VISIBLE);
    t.add_item(ZEV_DLG_STATIC, "", 0x3743, 7, 26, 213, 10, WS_VISIBLE);
    t.add_item(ZEV_DLG_BUTTON, "OK", IDOK, 116, 249, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    t.add_item(ZEV_DLG_BUTTON, "Cancel", IDCANCEL, 170, 249, 50, 14, WS_VISIBLE | WS_TABSTOP);
    FolderContext ctx{bi, ""};
    // A stale owner handle is replaced by no owner. The context is attached only after creation
    // returns.
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), bi->hwndOwner && IsWindow(bi->hwndOwner) ? bi->hwndOwner : nullptr, folder_proc, 0);
    if (!dlg) return nullptr;
    SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(&ctx));
    zev_ui_event("folder dialog", bi->lpszTitle ? bi->lpszTitle : "");
    // BFFM_INITIALIZED comes after the context is attached, so the callback can already send
    // BFFM_SETSELECTIONA.
    if (bi->lpfn) bi->lpfn(dlg, BFFM_INITIALIZED, 0, bi->lParam);
    LPITEMIDLIST result = nullptr;
    zev_ui_action a;
    // The callback may have destroyed the dialog, so it is checked before taking the driver's
    // answer.
    if (IsWindow(dlg) && zev_ui_take("folder", &a)) {
        ctx.selected = a.target;
        LPITEMIDLIST item = make_item(a.target);
        // The callback sees the new item first and can refuse it by sending BFFM_ENABLEOK with 0.
        if (bi->lpfn && item) bi->lpfn(dlg, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(item), bi->lParam);
        if (item && IsWindow(dlg) && IsWindowEnabled(GetDlgItem(dlg, IDOK))) {
            // The caller now owns the item and releases it with CoTaskMemFree or IMalloc::Free.
            result = item;
            if (bi->pszDisplayName) {
                std::string name = a.target;
                size_t cut = name.find_last_of("\\/");
                // The display name is the last component: "D:\work\src" gives "src". A trailing
                // separator, as in "C:\data\", keeps the whole path. It is cut to MAX_PATH-1
                // characters.
                if (cut != std::string::npos && cut + 1 < name.size()) name = name.substr(cut + 1);
                size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
                memcpy(bi->pszDisplayName, name.data(), n);
                bi->pszDisplayName[n] = 0;
            }
            zev_ui_event("folder chosen", a.target);
        } else {
            trace("the folder dialog cannot take \"" + a.target + "\": cancelled");
            CoTaskMemFree(item);
        }
    } else {
        trace("no folder for the folder dialog: cancelled");
    }
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return result;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST item, LPSTR path)
{
    if (!path) return FALSE;
    path[0] = 0;
    // Only live items give a path. An empty or over-long path returns FALSE, leaving an empty
    // string.
    if (!item || !live_items().count(item)) return FALSE;
    size_t n = strlen(item->path);
    if (n == 0 || n >= MAX_PATH) return FALSE;
    memcpy(path, item->path, n + 1);
    return TRUE;
}

void CoTaskMemFree(void* p)
{
    auto* item = static_cast<ITEMIDLIST*>(p);
    // erase reports whether the pointer was live, so an item is freed once, and a second call or a
    // non-item does nothing.
    if (item && live_items().erase(item)) free(item);
}

HRESULT OleInitialize(void*) { return S_OK; }
void OleUninitialize() {}

void* IMalloc::Alloc(size_t size) { return malloc(size); }
void IMalloc::Free(void* p)
{
    // Items go through CoTaskMemFree so they leave the live set; anything else was plain malloc
    // memory.
    if (live_items().count(static_cast<ITEMIDLIST*>(p))) CoTaskMemFree(p);
    else free(p);
}
// The allocator is one static object, so Release deletes nothing.
ULONG IMalloc::Release() { return 1; }

HRESULT SHGetMalloc(IMalloc** out)
{
    static IMalloc shell_allocator;
    if (!out) return E_FAIL;
    *out = &shell_allocator;
    return S_OK;
}

BOOL ChooseColorA(CHOOSECOLORA* cc)
{
    // The whole struct size is required; failure sets no extended error.
    if (!cc || cc->lStructSize < sizeof(CHOOSECOLORA)) return FALSE;
    zev_ui_event("color dialog", std::to_string(cc->rgbResult));
    zev_ui_action a;
    if (!zev_ui_take("color", &a)) {
        trace("no colour for the colour dialog: cancelled");
        return FALSE;
    }
    // Only the low 24 bits are kept: 0x01FF8000 becomes 0xFF8000.
    cc->rgbResult = COLORREF(a.value) & 0xFFFFFF;
    zev_ui_event("color chosen", std::to_string(cc->rgbResult));
    return TRUE;
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
{
    // m_custom becomes the custom colour array, and CC_RGBINIT is always added so the initial
    // colour is used.
    m_cc.lStructSize = sizeof m_cc;
    m_cc.hwndOwner = parent ? parent->m_hWnd : nullptr;
    m_cc.rgbResult = initial;
    m_cc.lpCustColors = m_custom;
    m_cc.Flags = flags | CC_RGBINIT;
}

// A chosen colour maps to IDOK; cancellation or a bad struct maps to IDCANCEL.
INT_PTR CColorDialog::DoModal() { return ChooseColorA(&m_cc) ? IDOK : IDCANCEL; }
