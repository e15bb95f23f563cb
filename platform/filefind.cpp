// Folder searches: sorted, case-insensitive listings behind FindFirstFileA and CFileFind.
#include "platform/filefind.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/fileapi.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/winerror.h"

namespace {

// Uppercases through unsigned char, so bytes above 127 never reach toupper as negative values,
// which it does not accept apart from EOF.
int up(char c) { return std::toupper(static_cast<unsigned char>(c)); }

// "*" and "?" without regard to case; linear backtracking over the last star.
bool glob(const char* m, const char* n)
{
    // star remembers the last '*' in the mask and resume the name position it was tried from. On a
    // mismatch the star swallows one more name character and matching restarts just after it.
    // Example: "a*c" on "abcbc" fails at "b" twice, then matches, with the star taking "bcb".
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*m == '*') {
            star = m++;
            resume = n;
        } else if (*m == '?' || (*m && up(*m) == up(*n))) {
            ++m;
            ++n;
        } else if (star) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*m == '*') ++m;
    return *m == '\0';
}

// The whole listing of one search, read and sorted when it starts; next indexes the entry
// FindNextFileA hands out next. The handle given to callers is this object's address.
struct search {
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

// Every live search is kept here, so a handle is only dereferenced once it is found in the set.
// The mutex guards the set, not the searches.
std::mutex g_mutex;
std::unordered_set<search*> g_searches;

// Returns the search behind a handle, or null when FindFirstFileA never returned that handle or
// FindClose has already closed it.
search* lookup(HANDLE h)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_searches.find(static_cast<search*>(h));
    return it == g_searches.end() ? nullptr : *it;
}

// Fails, and the entry is left out, when the name would not fit cFileName with its terminator or
// the path cannot be examined, as with a file removed between readdir and the look-up.
bool make_entry(const std::string& os_path, const std::string& name, WIN32_FIND_DATAA& out)
{
    if (name.size() >= MAX_PATH) return false;
    zev_file_info info;
    if (!zev_stat_os_path(os_path, info)) return false;
    std::memset(&out, 0, sizeof out);
    out.dwFileAttributes = info.attributes;
    out.ftCreationTime = info.creation;
    out.ftLastAccessTime = info.last_access;
    out.ftLastWriteTime = info.last_write;
    // The size is split into 32-bit halves: 5 GiB (0x140000000) gives high 1 and low 0x40000000.
    out.nFileSizeHigh = DWORD(info.size >> 32);
    out.nFileSizeLow = DWORD(info.size & 0xFFFFFFFFu);
    std::memcpy(out.cFileName, name.c_str(), name.size() + 1);
    return true;
}

// Compares uppercase letters first. When one name is a prefix of the other, the shorter sorts
// first. Names equal apart from case fall back to byte order, so "Wood" comes before "wood" and no
// two distinct names tie.
bool name_less(const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b)
{
    const char* x = a.cFileName;
    const char* y = b.cFileName;
    for (; *x && *y; ++x, ++y)
        if (up(*x) != up(*y)) return up(*x) < up(*y);
    if (*x || *y) return *y != 0;
    return std::strcmp(a.cFileName, b.cFileName) < 0;
}

// A drive root, the Linux root or a UNC share has no "." and ".." entries.
bool is_root(const std::string& full)
{
    if (full == "\\" || full.empty()) return true;
    if (full.size() <= 3 && full.size() >= 2 && full[1] == ':') return true;
    // A UNC path is a root when at most one separator follows the leading pair: "\\server\share"
    // is one, "\\server\share\dir" is not.
    if (full.rfind("\\\\", 0) == 0) return std::count(full.begin() + 2, full.end(), '\\') <= 1;
    return false;
}

// Splits at the last separator and keeps it on the folder: "C:\a\*.txt" gives "C:\a\" and "*.txt".
// "C:*.txt" gives folder "C:\" and mask "*.txt". A pattern with neither leaves the folder empty,
// which callers read as the current folder.
void split_pattern(const std::string& pattern, std::string& folder, std::string& mask)
{
    size_t at = pattern.find_last_of("\\/");
    if (at != std::string::npos) {
        folder = pattern.substr(0, at + 1);
        mask = pattern.substr(at + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
        folder = pattern.substr(0, 2) + "\\";
        mask = pattern.substr(2);
    } else {
        folder.clear();
        mask = pattern;
    }
}

}  // namespace

bool zev_mask_match(const char* mask, const char* name)
{
    if (!mask || !name) return false;
    std::string m(mask);
    // "*" and "*.*" match every name at once, the dots entries included.
    if (m == "*" || m == "*.*") return true;
    // The dots entries count as names without an extension.
    bool dots = !std::strcmp(name, ".") || !std::strcmp(name, "..");
    bool has_dot = !dots && std::strchr(name, '.') != nullptr;
    // The mask is tried as written, then, for a name without a dot, without its ".*". So "data.*"
    // matches "data.txt" and also "data".
    if (m.size() >= 2 && m.compare(m.size() - 2, 2, ".*") == 0) {
        if (glob(mask, name)) return true;
        return !has_dot && glob(m.substr(0, m.size() - 2).c_str(), name);
    }
    // A mask ending in "." that is not all dots matches only names without a dot, compared with
    // the mask minus that dot: "*." matches "README" but not "a.txt". For "." and "..", it matches
    // only when what is left is all stars.
    if (m.size() >= 2 && m.back() == '.' && m.find_first_not_of('.') != std::string::npos) {
        std::string base = m.substr(0, m.size() - 1);
        if (dots) return base.find_first_not_of('*') == std::string::npos;
        return !has_dot && glob(base.c_str(), name);
    }
    return glob(mask, name);
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    if (!pattern || !*pattern || !data) {
        // A null or empty pattern reports a missing path; a pattern without a data buffer reports
        // a bad parameter.
        SetLastError(pattern && *pattern ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder, mask;
    split_pattern(pattern, folder, mask);
    // A pattern ending in a separator names a folder with no mask and finds nothing.
    if (mask.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Wildcards are accepted only in the last component.
    if (folder.find_first_of("*?") != std::string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    std::string os_folder = folder.empty() ? std::string(".") : zev_os_path(folder);
    // The trailing slash is dropped except from "/" itself, so the prefix built next never doubles
    // it.
    if (os_folder.size() > 1 && os_folder.back() == '/') os_folder.pop_back();
    DIR* d = ::opendir(os_folder.c_str());
    if (!d) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string prefix = os_folder == "/" ? "/" : os_folder + "/";
    // full is the Windows form of the folder, used only to decide whether it is a root. Trailing
    // separators are trimmed, except a drive root's "C:\".
    std::string full = zev_full_path(folder.empty() ? "." : folder.c_str()).str();
    while (full.size() > 1 && full.back() == '\\' && !(full.size() == 3 && full[1] == ':')) full.pop_back();

    auto* s = new search();
    // The dots entries are kept apart so the sort cannot move them. They go in front afterwards,
    // "." before "..".
    std::vector<WIN32_FIND_DATAA> dots;
    if (!is_root(full)) {
        WIN32_FIND_DATAA e;
        // "." is described by the folder itself and ".." by its parent through the Linux path.
        if (zev_mask_match(mask.c_str(), ".") && make_entry(os_folder, ".", e)) dots.push_back(e);
        if (zev_mask_match(mask.c_str(), "..") && make_entry(prefix + "..", "..", e)) dots.push_back(e);
    }
    while (dirent* de = ::readdir(d)) {
        const char* name = de->d_name;
        // readdir's own dots are skipped; the ones wanted were added above, and only for a folder
        // that is not a root.
        if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
        if (!zev_mask_match(mask.c_str(), name)) continue;
        WIN32_FIND_DATAA e;
        if (make_entry(prefix + name, name, e)) s->entries.push_back(e);
    }
    ::closedir(d);
    std::sort(s->entries.begin(), s->entries.end(), name_less);
    s->entries.insert(s->entries.begin(), dots.begin(), dots.end());
    // A search that matched nothing is freed without being registered.
    if (s->entries.empty()) {
        delete s;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = s->entries[0];
    s->next = 1;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_searches.insert(s);
    }
    SetLastError(NO_ERROR);
    return s;
}

BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data)
{
    search* s = lookup(h);
    if (!s || !data) {
        // An unknown handle is reported before a null buffer.
        SetLastError(s ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // After the last entry, each further call fails this way; the search stays open until
    // FindClose.
    if (s->next >= s->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = s->entries[s->next++];
    return TRUE;
}

BOOL FindClose(HANDLE h)
{
    search* s = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The search leaves the set under the lock before it is freed, so a second FindClose on
        // the same handle fails with ERROR_INVALID_HANDLE.
        auto it = g_searches.find(static_cast<search*>(h));
        if (it != g_searches.end()) {
            s = *it;
            g_searches.erase(it);
        }
    }
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete s;
    return TRUE;
}

// ---- CFileFind ----

CFileFind::~CFileFind() { Close(); }

// Works on a finder that never searched or is already closed. It ends the search and forgets the
// current entry, so every getter then reports nothing.
void CFileFind::Close()
{
    if (m_search) FindClose(m_search);
    m_search = nullptr;
    m_have_found = m_have_next = false;
    m_root.Empty();
}

// The finder keeps one entry ahead: the first match goes into m_next, and m_found stays empty
// until FindNextFile moves it across. The pattern is split again only to record the searched
// folder's full form, trimmed as in FindFirstFileA, as the root.
BOOL CFileFind::FindFile(LPCSTR name, DWORD)
{
    Close();
    std::string pattern = (name && *name) ? name : "*.*";
    std::string folder, mask;
    split_pattern(pattern, folder, mask);
    HANDLE h = FindFirstFileA(pattern.c_str(), &m_next);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    m_search = h;
    m_have_next = true;
    std::string root = zev_full_path(folder.empty() ? "." : folder.c_str()).str();
    while (root.size() > 1 && root.back() == '\\' && !(root.size() == 3 && root[1] == ':')) root.pop_back();
    m_root = root;
    return TRUE;
}

// With three matches, the calls after FindFile return TRUE, TRUE, FALSE, and after each one the
// found entry is valid. FALSE means m_found holds the last entry; later calls leave it as it is.
BOOL CFileFind::FindNextFile()
{
    if (!m_have_next) return FALSE;
    m_found = m_next;
    m_have_found = true;
    m_have_next = FindNextFileA(m_search, &m_next) != FALSE;
    return m_have_next ? TRUE : FALSE;
}

ULONGLONG CFileFind::GetLength() const
{
    // Rejoins the two halves of the size; 0 before the first FindNextFile.
    return m_have_found ? (ULONGLONG(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow : 0;
}

CString CFileFind::GetFileName() const { return m_have_found ? CString(m_found.cFileName) : CString(); }

CString CFileFind::GetFilePath() const
{
    if (!m_have_found) return CString();
    CString root = m_root;
    // The root ends in a separator only for a drive root, so one is added otherwise: "C:\" gives
    // "C:\a.txt", and "C:\dir" gives "C:\dir\a.txt".
    if (root.IsEmpty() || root[root.GetLength() - 1] != '\\') root += '\\';
    return root + m_found.cFileName;
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    // The title is the name before its last dot. A name whose only dot leads, such as ".profile",
    // or one without a dot is returned whole.
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetFileURL() const
{
    return m_have_found ? CString("file://") + GetFilePath() : CString();
}

CString CFileFind::GetRoot() const { return m_root; }

BOOL CFileFind::GetLastWriteTime(FILETIME* time) const
{
    // Every time getter fails before the first FindNextFile and after Close; the FILETIME forms
    // also fail on a null pointer.
    if (!m_have_found || !time) return FALSE;
    *time = m_found.ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* time) const
{
    if (!m_have_found || !time) return FALSE;
    *time = m_found.ftLastAccessTime;
    return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* time) const
{
    if (!m_have_found || !time) return FALSE;
    *time = m_found.ftCreationTime;
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& time) const
{
    if (!m_have_found) return FALSE;
    time = CTime(m_found.ftLastWriteTime);
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& time) const
{
    if (!m_have_found) return FALSE;
    time = CTime(m_found.ftLastAccessTime);
    return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& time) const
{
    if (!m_have_found) return FALSE;
    time = CTime(m_found.ftCreationTime);
    return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD mask) const
{
    // TRUE when any of the given attribute bits is set on the current entry, not only when all
    // are.
    return (m_have_found && (m_found.dwFileAttributes & mask)) ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const
{
    if (!m_have_found) return FALSE;
    return (!std::strcmp(m_found.cFileName, ".") || !std::strcmp(m_found.cFileName, "..")) ? TRUE : FALSE;
}
