// Well-known folders from the environment, with defaults inside the C: drive mapping.
#include "platform/folders.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"

namespace {

// Each entry ties a CSIDL to the environment variable that overrides it and to a default Windows
// path.
struct folder_def {
    int csidl;
    const char* env;
    const char* fallback;  // "%u" stands for the user name
};

// CSIDL_DESKTOP and CSIDL_DESKTOPDIRECTORY share ZEV_DESKTOP. CSIDL_SYSTEM is not listed here;
// folder_for derives it.
const folder_def k_folders[] = {
    {CSIDL_APPDATA, "ZEV_APPDATA", "C:\\Users\\%u\\AppData\\Roaming"},
    {CSIDL_LOCAL_APPDATA, "ZEV_LOCAL_APPDATA", "C:\\Users\\%u\\AppData\\Local"},
    {CSIDL_COMMON_APPDATA, "ZEV_COMMON_APPDATA", "C:\\ProgramData"},
    {CSIDL_PERSONAL, "ZEV_DOCUMENTS", "C:\\Users\\%u\\Documents"},
    {CSIDL_DESKTOP, "ZEV_DESKTOP", "C:\\Users\\%u\\Desktop"},
    {CSIDL_DESKTOPDIRECTORY, "ZEV_DESKTOP", "C:\\Users\\%u\\Desktop"},
    {CSIDL_PROFILE, "ZEV_PROFILE", "C:\\Users\\%u"},
    {CSIDL_PROGRAM_FILES, "ZEV_PROGRAM_FILES", "C:\\Program Files"},
    {CSIDL_PROGRAM_FILESX86, "ZEV_PROGRAM_FILES_X86", "C:\\Program Files (x86)"},
    {CSIDL_WINDOWS, "ZEV_WINDOWS_DIR", "C:\\Windows"},
};

std::string user_name()
{
    char name[256];
    DWORD size = sizeof name;
    // When GetUserNameA fails, "user" is used instead.
    return GetUserNameA(name, &size) ? std::string(name) : std::string("user");
}

// A configured value in the Windows form without a trailing separator.
std::string windows_form(std::string v)
{
    // A value starting with "/" is taken as a Linux path and mapped. Trailing backslashes are then
    // trimmed, except on a drive root. For example, "D:\Data\\" becomes "D:\Data", while "C:\"
    // stays as it is.
    if (!v.empty() && v[0] == '/') v = zev_windows_path(v);
    for (char& c : v)
        if (c == '/') c = '\\';
    while (v.size() > 1 && v.back() == '\\' && !(v.size() == 3 && v[1] == ':')) v.pop_back();
    return v;
}

// The folder and whether it is a default of our own (which the system would always have).
std::string folder_for(int csidl, bool& is_default, bool& known)
{
    known = true;
    if (csidl == CSIDL_SYSTEM) {
        // The system folder is the Windows folder plus "\System32", and it takes that folder's
        // is_default.
        std::string windows = folder_for(CSIDL_WINDOWS, is_default, known);
        return windows + "\\System32";
    }
    for (const folder_def& f : k_folders) {
        if (f.csidl != csidl) continue;
        const char* v = std::getenv(f.env);
        // An empty variable counts as unset.
        if (v && *v) {
            is_default = false;
            return windows_form(v);
        }
        is_default = true;
        std::string out = f.fallback;
        size_t at = out.find("%u");
        // Only the first "%u" is replaced.
        if (at != std::string::npos) out.replace(at, 2, user_name());
        return out;
    }
    known = false;
    return std::string();
}

bool is_dir(const std::string& windows_path)
{
    struct stat st;
    return ::stat(zev_os_path(windows_path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes every missing level of a folder.
bool make_path(const std::string& windows_path)
{
    std::string os = zev_os_path(windows_path);
    // Each prefix ending at a "/" is made in turn, then the whole path. EEXIST is accepted, so the
    // final stat checks that the result really is a folder and not a file.
    for (size_t i = 1; i <= os.size(); ++i) {
        if (i == os.size() || os[i] == '/') {
            std::string part = os.substr(0, i);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st;
    return ::stat(os.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

UINT copy_out(const std::string& s, LPSTR buffer, UINT size)
{
    // When the buffer is null or too small, the size needed is returned, terminator included.
    // Otherwise the length without the terminator is returned. For "C:\Windows" (10 characters), a
    // size of 10 returns 11, and a size of 11 copies and returns 10.
    if (!buffer || size <= s.size()) return UINT(s.size() + 1);
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return UINT(s.size());
}

}  // namespace

HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR path)
{
    if (!path) return E_INVALIDARG;
    // The path is cleared first so that every failure leaves it empty.
    path[0] = '\0';
    bool is_default = false, known = false;
    std::string folder = folder_for(csidl & ~CSIDL_FLAG_MASK, is_default, known);
    if (!known) return E_INVALIDARG;
    // At least one byte must remain for the terminator.
    if (folder.size() >= MAX_PATH) return E_FAIL;
    bool exists = is_dir(folder);
    // Default folders are made even without CSIDL_FLAG_CREATE. A configured folder that is missing
    // is made only on request.
    if (!exists && ((csidl & CSIDL_FLAG_CREATE) || is_default)) {
        if (!make_path(folder)) return E_FAIL;
        exists = true;
    }
    std::memcpy(path, folder.c_str(), folder.size() + 1);
    // The path is filled even when S_FALSE is returned.
    if (!exists && !(csidl & CSIDL_FLAG_DONT_VERIFY)) return S_FALSE;
    return S_OK;
}

BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create)
{
    HRESULT hr = SHGetFolderPathA(owner, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path);
    // S_FALSE counts as failure here.
    return hr == S_OK ? TRUE : FALSE;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer)
{
    const char* v = std::getenv("TEMP");
    std::string folder;
    if (v && *v) {
        folder = windows_form(v);
    } else {
        folder = "C:\\Users\\" + user_name() + "\\AppData\\Local\\Temp";
        // A failure to make the default temp folder is ignored, and its path is still returned.
        if (!is_dir(folder)) make_path(folder);
    }
    // A trailing "\" is appended, so "C:\Temp" becomes "C:\Temp\", while "C:\" already ends in
    // one.
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return copy_out(folder, buffer, UINT(size));
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size)
{
    char path[MAX_PATH];
    // FAILED is false for S_FALSE, so a missing configured folder is still copied out.
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_WINDOWS, nullptr, 0, path))) return 0;
    return copy_out(path, buffer, size);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size)
{
    char path[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_SYSTEM, nullptr, 0, path))) return 0;
    return copy_out(path, buffer, size);
}
