// The shell's path-text helpers.
#include "platform/shell_paths.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/paths.h"

namespace {

// Length of the root that must stay: "X:\" (3), "X:" (2), "\" (1), "\\" of a UNC name (2).
size_t root_length(const char* p)
{
    // The drive test needs the colon at index 1. "\\" is tested before a single "\", so a UNC name
    // reports 2.
    if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') return zev_is_separator(p[2]) ? 3 : 2;
    if (zev_is_separator(p[0]) && zev_is_separator(p[1])) return 2;
    if (zev_is_separator(p[0])) return 1;
    return 0;
}

}  // namespace

BOOL PathRemoveFileSpecA(LPSTR path)
{
    if (!path || !*path) return FALSE;
    size_t root = root_length(path);
    size_t n = std::strlen(path);
    // A path that is only its root, such as "C:\" or "\", has nothing to remove.
    if (n <= root) return FALSE;
    // cut starts at the root, so "C:\file" cuts at 3 and keeps "C:\". Otherwise cut is the last
    // separator: in "C:\dir\file" that is index 6.
    size_t cut = root;
    for (size_t i = root; i < n; ++i)
        if (zev_is_separator(path[i])) cut = i;
    // "\\server\share": the share stays; "X:\dir" -> "X:\".
    if (root == 2 && zev_is_separator(path[0]) && cut <= root) return FALSE;
    path[cut] = '\0';
    return TRUE;
}

LPSTR PathAddBackslashA(LPSTR path)
{
    if (!path) return nullptr;
    size_t n = std::strlen(path);
    if (n == 0 || zev_is_separator(path[n - 1])) return path + n;
    // n + 1 must stay below MAX_PATH to leave room for the terminator; when it would not, the text
    // is left unchanged.
    if (n + 1 >= MAX_PATH) return nullptr;
    path[n] = '\\';
    path[n + 1] = '\0';
    return path + n + 1;
}

LPSTR PathFindFileNameA(LPCSTR path)
{
    if (!path) return nullptr;
    const char* name = path;
    // A name starts after a separator or colon only when a non-separator follows, so trailing
    // separators stay with the last part.
    for (const char* p = path; *p; ++p)
        if (zev_is_separator(*p) && p[1] && !zev_is_separator(p[1])) name = p + 1;
        else if (*p == ':' && p[1] && !zev_is_separator(p[1])) name = p + 1;
    return const_cast<LPSTR>(name);
}

void PathStripPathA(LPSTR path)
{
    if (!path) return;
    char* name = PathFindFileNameA(path);
    // memmove because the name and the buffer's start overlap.
    if (name != path) std::memmove(path, name, std::strlen(name) + 1);
}

LPSTR PathFindExtensionA(LPCSTR path)
{
    if (!path) return nullptr;
    const char* dot = nullptr;
    const char* p = path;
    for (; *p; ++p) {
        // A separator or space after the last dot cancels it, so "a.b\c" and "a.b c" have no
        // extension and the terminator is returned.
        if (zev_is_separator(*p) || *p == ' ') dot = nullptr;
        else if (*p == '.') dot = p;
    }
    return const_cast<LPSTR>(dot ? dot : p);
}

void PathRemoveExtensionA(LPSTR path)
{
    if (!path) return;
    *PathFindExtensionA(path) = '\0';
}

BOOL PathFileExistsA(LPCSTR path)
{
    if (!path || !*path) return FALSE;
    struct stat st;
    return ::stat(zev_os_path(path).c_str(), &st) == 0 ? TRUE : FALSE;
}

BOOL PathCompactPathExA(LPSTR out, LPCSTR src, UINT max, DWORD)
{
    if (!out || !src || max == 0) return FALSE;
    std::string s(src);
    // max includes the terminator.
    size_t room = max - 1;
    std::string r;
    if (s.size() <= room) {
        r = s;
    } else {
        size_t at = s.find_last_of("\\/");
        std::string name = at == std::string::npos ? s : s.substr(at);  // with its separator
        // With src "C:\dir\longname.txt" and max 20: room is 19 and name "\longname.txt" is 13, so
        // the result is "C:\" + "..." + name, which is "C:\...\longname.txt", 19 characters.
        if (name.size() + 3 <= room) {
            r = s.substr(0, room - 3 - name.size()) + "..." + name;
        } else {
            std::string bare = at == std::string::npos ? s : s.substr(at + 1);
            // With room of 3 or less the output is only dots, as many as fit.
            r = room > 3 ? bare.substr(0, room - 3) + "..." : std::string("...").substr(0, room);
        }
    }
    std::memcpy(out, r.c_str(), r.size() + 1);
    return TRUE;
}
