// Modules: file names of loaded objects (dladdr), data-only modules, version blocks.
#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/paths.h"

namespace {

// A module opened as data: a block of our own that stands for the file.
struct data_module {
    // The Linux path handed back by GetModuleFileNameA; realpath's answer when it succeeded, else
    // the mapped path as given.
    std::string path;  // Linux path
};

// Held whenever g_data_modules is read or changed. GetModuleFileNameA lets it go before calling
// dladdr.
std::mutex g_mutex;
// Key and value are the same heap block; being a key is what makes a handle a data module.
// FreeLibrary deletes the block and erases its entry.
std::unordered_map<const void*, data_module*> g_data_modules;

std::string base_name(const std::string& p)
{
    size_t at = p.find_last_of('/');
    return at == std::string::npos ? p : p.substr(at + 1);
}

// Cuts at the last dot only: "libx.so.1" gives "libx.so".
std::string strip_ext(const std::string& n)
{
    size_t dot = n.rfind('.');
    return dot == std::string::npos ? n : n.substr(0, dot);
}

std::string main_program()
{
    char buf[PATH_MAX];
    // readlink writes no terminator, so the text is built from the returned length; a failure
    // gives an empty path, which callers report as ERROR_MOD_NOT_FOUND.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, size_t(n));
}

struct find_by_name {
    std::string want;      // lower case
    const void* base = nullptr;
};

// An object with an empty name is the main program. A match is the whole name without regard to
// case, or the names without extensions ("zev.dll" against "zev.so"). Returning 1 stops
// dl_iterate_phdr; the base is the load bias plus the first PT_LOAD segment's address.
int visit(struct dl_phdr_info* info, size_t, void* data)
{
    auto* f = static_cast<find_by_name*>(data);
    std::string path = (info->dlpi_name && *info->dlpi_name) ? info->dlpi_name : main_program();
    std::string name = base_name(path);
    std::string want = f->want;
    bool match = !strcasecmp(name.c_str(), want.c_str()) || !strcasecmp(strip_ext(name).c_str(), strip_ext(want).c_str());
    // Shared objects carry version suffixes ("libx.so.1"): compare up to ".so" as well.
    size_t so = name.find(".so");
    if (!match && so != std::string::npos)
        match = !strcasecmp(name.substr(0, so).c_str(), strip_ext(want).c_str());
    if (!match) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            f->base = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1;
        }
    }
    return 0;
}

// Returns 1 in every case, so only the first object reported is looked at; one without a PT_LOAD
// segment leaves the base null.
int visit_first(struct dl_phdr_info* info, size_t, void* data)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            *static_cast<const void**>(data) = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1;
        }
    }
    return 1;
}

// Unlike copy_out, success returns the length without the terminator and sets NO_ERROR. A
// 9-character name into size 5 keeps 4 characters and a terminator, and returns 5 with
// ERROR_INSUFFICIENT_BUFFER.
DWORD copy_name(const std::string& name, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (name.size() >= size) {
        std::memcpy(buffer, name.c_str(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    SetLastError(NO_ERROR);
    return DWORD(name.size());
}

bool file_exists(const std::string& os)
{
    struct stat st;
    // stat follows links, so a link to a regular file counts; folders and devices do not.
    return ::stat(os.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

HMODULE zev_this_module()
{
    Dl_info info;
    if (!::dladdr(reinterpret_cast<void*>(&zev_this_module), &info)) return nullptr;
    return reinterpret_cast<HMODULE>(info.dli_fbase);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    std::string path;
    if (!module) {
        path = main_program();
    } else {
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            auto it = g_data_modules.find(module);
            if (it != g_data_modules.end()) path = it->second->path;
        }
        if (path.empty()) {
            Dl_info info;
            // The handle must be the very base dladdr reports, so an address inside an object but
            // not at its start is refused.
            if (!::dladdr(reinterpret_cast<void*>(module), &info) || info.dli_fbase != reinterpret_cast<void*>(module)) {
                SetLastError(ERROR_MOD_NOT_FOUND);
                return 0;
            }
            path = (info.dli_fname && *info.dli_fname) ? info.dli_fname : main_program();
            char real[PATH_MAX];
            // Links are resolved when possible; on failure the unresolved path is kept.
            if (::realpath(path.c_str(), real)) path = real;
        }
    }
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return copy_name(zev_windows_path(path), buffer, size);
}

HMODULE GetModuleHandleA(LPCSTR name)
{
    const void* base = nullptr;
    if (!name || !*name) {
        ::dl_iterate_phdr(visit_first, &base);
    } else {
        std::string want(name);
        size_t at = want.find_last_of("\\/");
        // A folder before the name, with either separator, is dropped: "C:\x\zev.dll" looks up
        // "zev.dll".
        if (at != std::string::npos) want = want.substr(at + 1);
        find_by_name f{want};
        ::dl_iterate_phdr(visit, &f);
        base = f.base;
    }
    if (!base) SetLastError(ERROR_MOD_NOT_FOUND);
    return reinterpret_cast<HMODULE>(const_cast<void*>(base));
}

HMODULE LoadLibraryExA(LPCSTR file, HANDLE, DWORD flags)
{
    const DWORD data_flags = DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE |
                             LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE;
    if (!file || !*file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Any one data flag is enough. Each call makes a new block, so opening a file twice gives two
    // handles that each need FreeLibrary.
    if (!(flags & data_flags)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    std::string os = zev_os_path(file);
    if (!file_exists(os)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    char real[PATH_MAX];
    // The block is made before the lock is taken; only its entry in the table needs the lock.
    auto* m = new data_module{::realpath(os.c_str(), real) ? std::string(real) : os};
    std::lock_guard<std::mutex> lock(g_mutex);
    g_data_modules[m] = m;
    return reinterpret_cast<HMODULE>(m);
}

// Only data handles can be freed: a handle from GetModuleHandleA or zev_this_module, or one
// already freed, gives FALSE with ERROR_INVALID_HANDLE.
BOOL FreeLibrary(HMODULE module)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_data_modules.find(module);
    if (it == g_data_modules.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete it->second;
    g_data_modules.erase(it);
    return TRUE;
}

DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle)
{
    // The handle is cleared before any check, so it is 0 on every return, and the size returned is
    // always 0.
    if (handle) *handle = 0;
    if (!file || !*file || !file_exists(zev_os_path(file))) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
}

BOOL GetFileVersionInfoA(LPCSTR file, DWORD, DWORD, LPVOID)
{
    DWORD h;
    // Called only for the last error it sets; data is never written and FALSE always returned.
    GetFileVersionInfoSizeA(file, &h);
    return FALSE;
}

BOOL VerQueryValueA(LPCVOID, LPCSTR, LPVOID* buffer, UINT* length)
{
    // No version block can exist here, so nothing can be found in one.
    if (buffer) *buffer = nullptr;
    if (length) *length = 0;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}
