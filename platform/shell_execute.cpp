// The shell's open calls over the program table and the open launcher.
#include "platform/shell_execute.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cmdline.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/programs.h"

namespace {

// Status codes travel in the HINSTANCE type, as the shell's results do; per the header, values of
// 32 or less are errors.
HINSTANCE result(intptr_t v) { return reinterpret_cast<HINSTANCE>(v); }

// "http://x", "mailto:a@b", "file:///x": a scheme of two or more letters before the colon.
bool is_address(const std::string& s)
{
    // The colon must come after at least two characters, so a drive path such as "C:\x" (colon at
    // index 1) is never taken for an address, while "ab:x" is.
    size_t colon = s.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    if (!std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = s[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::string extension(const std::string& s)
{
    // A dot before the last separator belongs to a folder: "dir.v2\file" gives sep 6 and dot 3, so
    // there is no extension. The result keeps its dot and is lowercased, so "a.TXT" gives ".txt".
    size_t sep = s.find_last_of("\\/");
    size_t dot = s.rfind('.');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return std::string();
    std::string e = s.substr(dot);
    for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

bool is_program_file(const std::string& s)
{
    std::string e = extension(s);
    return e == ".exe" || e == ".com" || e == ".bat" || e == ".cmd";
}

std::string join_path(const char* directory, const std::string& file)
{
    // A drive form ("C:...") or a leading separator counts as absolute and ignores the directory.
    // Otherwise a backslash is added only when the directory lacks one, so "C:\d" or "C:\d\" with
    // "f" both give "C:\d\f".
    bool absolute = (file.size() >= 2 && file[1] == ':') || (!file.empty() && zev_is_separator(file[0]));
    if (absolute || !directory || !*directory) return file;
    std::string d(directory);
    if (!zev_is_separator(d.back())) d += '\\';
    return d + file;
}

int error_to_se(DWORD e)
{
    // Any error not listed here becomes SE_ERR_NOASSOC.
    switch (e) {
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY: return SE_ERR_OOM;
    case ERROR_SHARING_VIOLATION: return SE_ERR_SHARE;
    case ERROR_BAD_EXE_FORMAT: return ERROR_BAD_FORMAT;
    default: return SE_ERR_NOASSOC;
    }
}

BOOL fail(LPSHELLEXECUTEINFOA info, DWORD error)
{
    // Sets both the shell result and the thread's last error, so callers of ShellExecuteA and of
    // ShellExecuteExA both see the failure.
    info->hInstApp = result(error_to_se(error));
    SetLastError(error);
    return FALSE;
}

// The launch is on record even when nothing could run it.
void record_failure(const std::string& command)
{
    zev_launch record;
    record.what = "open";
    record.command = command;
    zev_record_launch(record);
}

}  // namespace

BOOL ShellExecuteExA(LPSHELLEXECUTEINFOA info)
{
    // On this early failure hInstApp is left as the caller gave it.
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Cleared first, so every later failure leaves no stale handle for the caller.
    info->hProcess = nullptr;
    if (!info->lpFile || !*info->lpFile) return fail(info, ERROR_FILE_NOT_FOUND);
    std::string verb = info->lpVerb ? info->lpVerb : "";
    // A null or empty verb means open. explore, edit and runas are accepted, but the verb is not
    // read again, so they take the same path as open.
    if (!verb.empty() && strcasecmp(verb.c_str(), "open") && strcasecmp(verb.c_str(), "explore") &&
        strcasecmp(verb.c_str(), "edit") && strcasecmp(verb.c_str(), "runas"))
        return fail(info, ERROR_NO_ASSOCIATION);

    std::string file = info->lpFile;
    std::string folder;
    if (info->lpDirectory && *info->lpDirectory) folder = zev_os_path(info->lpDirectory);
    // The fault hook fails the call before anything is resolved, but the attempt is still
    // recorded.
    if (zev_fault_hit(zev_fault::process)) {
        record_failure(file);
        return fail(info, ERROR_ACCESS_DENIED);
    }

    zev_program program;
    DWORD error = ERROR_FILE_NOT_FOUND;
    std::string what = "open";
    bool ok;
    // An address goes to the launcher as given, with no directory joined and no stat.
    if (is_address(file)) {
        ok = zev_resolve_launcher(file, program, error);
    } else {
        std::string path = join_path(info->lpDirectory, file);
        std::string os = zev_os_path(path);
        struct stat st;
        bool exists = ::stat(os.c_str(), &st) == 0;
        std::vector<std::string> params = zev_split_arguments(info->lpParameters ? info->lpParameters : "");
        // Order matters: a folder reaches the launcher before the program test, so a folder named
        // "tools.exe" opens as a folder. A name missing on disk can still be a program known to
        // the program table.
        if (exists && S_ISDIR(st.st_mode)) {
            ok = zev_resolve_launcher(os, program, error);
        } else if (is_program_file(path) || (!exists && zev_program_exists(path))) {
            what = "program";
            ok = zev_resolve_program(path, params, program, error);
        } else if (exists) {
            ok = zev_resolve_launcher(os, program, error);
        } else {
            ok = false;
            error = ERROR_FILE_NOT_FOUND;
        }
    }
    if (!ok) {
        record_failure(file);
        return fail(info, error);
    }
    // Only SW_HIDE counts as hidden; every other nShow value is passed on as not hidden.
    bool hidden = info->nShow == SW_HIDE;
    HANDLE h = zev_start_program(program, what, file, folder, hidden, nullptr);
    if (!h) return fail(info, GetLastError());
    info->hInstApp = result(42);
    // Without SEE_MASK_NOCLOSEPROCESS the handle is closed here, and hProcess stays null as set
    // above.
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = h;
    else CloseHandle(h);
    return TRUE;
}

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show)
{
    // Zero-initialised, so fMask is 0 and no handle is kept. hInstApp is set on every path past
    // the size check, which this call always passes.
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = owner;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = show;
    ShellExecuteExA(&info);
    return info.hInstApp;
}

HINSTANCE FindExecutableA(LPCSTR file, LPCSTR directory, LPSTR out)
{
    // out is cleared first, so any failure leaves it empty.
    if (out) out[0] = '\0';
    if (!file || !*file || !out) return result(SE_ERR_FNF);
    std::string path = join_path(directory, file);
    struct stat st;
    // Unlike ShellExecuteExA, the file must exist on disk; a name known only to the program table
    // is reported as not found.
    if (::stat(zev_os_path(path).c_str(), &st) != 0) return result(SE_ERR_FNF);
    std::string program;
    if (is_program_file(path)) {
        program = zev_full_path(path.c_str()).str();
    } else {
        std::string ext = extension(path);
        // For "b.TXT" with ".txt=C:\e.exe;.pdf=C:\r.exe", the first item's key matches ".txt"
        // regardless of case, so program becomes "C:\e.exe". Items without "=" are skipped, and
        // the first match wins.
        const char* list = std::getenv("ZEV_FILE_ASSOCIATIONS");
        std::string all = list ? list : "";
        size_t i = 0;
        // A file with no extension never matches and ends as SE_ERR_NOASSOC.
        while (!ext.empty() && i < all.size()) {
            size_t j = all.find(';', i);
            if (j == std::string::npos) j = all.size();
            std::string item = all.substr(i, j - i);
            size_t eq = item.find('=');
            if (eq != std::string::npos && !strcasecmp(item.substr(0, eq).c_str(), ext.c_str())) {
                program = item.substr(eq + 1);
                break;
            }
            i = j + 1;
        }
    }
    if (program.empty()) return result(SE_ERR_NOASSOC);
    // MAX_PATH includes the terminator, so at most MAX_PATH - 1 characters are copied. A longer
    // result reports SE_ERR_OOM and leaves out empty.
    if (program.size() >= MAX_PATH) return result(SE_ERR_OOM);
    std::memcpy(out, program.c_str(), program.size() + 1);
    return result(42);
}
