// Files and folders: existence tests, path parts, path repair, listing, making and deleting folders.
#include "zev_std_files.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/exceptions.h"
#include "platform/fileapi.h"
#include "platform/filefind.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/winerror.h"
#include "zev_std_guards.h"
#include "zev_trace.h"

namespace {

// Cuts at most one trailing backslash or slash, so "C:\\x\\" becomes "C:\\x" but "C:\\x\\\\" keeps
// one; an empty path stays empty.
void drop_one_trailing_separator(CString& path)
{
    int n = path.GetLength();
    if (n > 0 && (path[n - 1] == '\\' || path[n - 1] == '/')) path = path.Left(n - 1);
}

// Text files larger than this are not read into one string.
constexpr ULONGLONG max_text_file_length = 1ull << 30;

}  // namespace

bool does_file_exist(CString path, CString what, unsigned quiet)
{
    // The status lookup is made on the path without its trailing separator, so "C:\\x\\" is tested
    // as "C:\\x".
    drop_one_trailing_separator(path);
    CFileStatus status;
    if (CFile::GetStatus(path, status)) return true;
    // With quiet nonzero a missing file is reported only through the return value; otherwise the
    // message names `what`, and the last system error picks between the two texts.
    if (quiet) return false;
    // A name the system refuses as too long may well name a file that is there.
    if (GetLastError() == ERROR_FILENAME_EXCED_RANGE)
        ZERROR("'%s' has a name too long to use: %s", what.GetString(), path.GetString());
    else
        ZERROR("'%s' does not exist: %s", what.GetString(), path.GetString());
    return false;
}

bool does_folder_exist(CString path)
{
    drop_one_trailing_separator(path);
    CFileStatus status;
    // The file must exist and the attribute bit must be set; a plain file of that name gives
    // false.
    return CFile::GetStatus(path, status) && (status.m_attribute & 0x10);
}

CString get_full_file_name(CString path)
{
    CFileStatus status;
    // An empty string means the status lookup failed, so callers cannot tell an empty name from a
    // missing file.
    return CFile::GetStatus(path, status) ? CString(status.m_szFullName) : CString();
}

CString get_file_name(CString path)
{
    {
        CFile file;
        // When the file can be opened, the name comes from the opened file; otherwise it is cut
        // from the text of the path.
        if (file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return file.GetFileName();
    }
    // The later of the last backslash and the last slash wins, so "a/b\\c.txt" and "a\\b/c.txt"
    // both give "c.txt".
    int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    if (cut >= 0) return path.Mid(cut + 1);
    int colon = path.Find(':');
    // Only when there is no separator does a colon split it: "C:x.txt" gives "x.txt". A colon at
    // position 0 is not used as a cut.
    if (colon > 0) return path.Mid(colon + 1);
    return path;
}

CString get_file_extension(const char* path)
{
    // A null path is treated as an empty one, which gives an empty extension.
    CString p = path ? path : "";
    int cut = p.ReverseFind('/');
    if (cut < 0) cut = p.ReverseFind('\\');
    // The separators are tried in turn, slash first, then backslash only if there is no slash,
    // then colon.
    if (cut < 0) cut = p.ReverseFind(':');
    CString name = cut < 0 ? p : p.Mid(cut + 1);
    int dot = name.ReverseFind('.');
    // The text after the last dot of the name part only: "C:\\d.v\\x.tar.gz" gives "gz", and
    // "C:\\d.v\\x" gives "" because the dot lies in the folder part.
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

void fix_path_slashes(CString& path)
{
    path.Replace('/', '\\');
    if (path.GetLength() > 1) {
        // The first character is kept out of the collapse so that a leading pair survives:
        // "//srv//x" becomes "\\\\srv\\x".
        CString rest = path.Mid(1);
        rest.Replace("\\\\", "\\");
        path = path.Left(1) + rest;
    }
}

CString make_valid_file_name(CString text)
{
    // Each forbidden character is mapped or dropped: "a/b:c?" gives "a-b@c".
    text.Replace('/', '-');
    text.Replace('\\', '-');
    text.Replace('|', '-');
    text.Replace('<', '-');
    text.Replace('>', '-');
    text.Replace(':', '@');
    text.Replace('"', '\'');
    text.Remove('*');
    text.Remove('?');
    return text;
}

// ---- DIR -------------------------------------------------------------------------------------

struct DIR::search {
    // INVALID_HANDLE_VALUE marks "no search open"; read_dir and close_dir both test for it.
    HANDLE handle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA data{};
};

// The search state is owned and deleted by the destructor; copying is deleted in the header so it
// is never shared.
DIR::DIR() : m_search(new search) {}

DIR::~DIR()
{
    close_dir();
    delete m_search;
}

bool DIR::open_dir(const char* folder)
{
    // Reopening first closes any earlier search, so one DIR can walk several folders in turn.
    close_dir();
    name = folder ? folder : "";
    m_pattern.Format("%s\\*.*", name.GetString());
    // FindFirstFileA already fills in the first entry; m_first_pending makes read_dir hand that
    // entry out before calling FindNextFileA.
    m_search->handle = FindFirstFileA(m_pattern, &m_search->data);
    if (m_search->handle == INVALID_HANDLE_VALUE) return false;
    m_first_pending = true;
    return true;
}

bool DIR::read_dir()
{
    // Before open_dir, or after it failed or close_dir ran, there are no entries.
    if (m_search->handle == INVALID_HANDLE_VALUE) return false;
    for (;;) {
        if (m_first_pending) {
            m_first_pending = false;
        } else if (!FindNextFileA(m_search->handle, &m_search->data)) {
            return false;
        }
        const WIN32_FIND_DATAA& d = m_search->data;
        attributes = d.dwFileAttributes;
        // Only the low 32 bits of the size are kept.
        size = d.nFileSizeLow;
        name = d.cFileName;
        // "." and ".." are skipped by looping on to the next entry, so callers never see them.
        if (name == "." || name == "..") continue;
        return true;
    }
}

void DIR::close_dir()
{
    if (m_search->handle != INVALID_HANDLE_VALUE) FindClose(m_search->handle);
    m_search->handle = INVALID_HANDLE_VALUE;
    // The pending flag is cleared too, so read_dir after close_dir cannot hand out stale data.
    m_first_pending = false;
}

// ---- making, removing, reading ---------------------------------------------------------------

int zev_mkdir(CString folder) { return _mkdir(folder) == 0 ? 0 : -1; }

int zev_access(const char* path, int mode) { return _access(path, mode); }

int zev_remove(CString path) { return remove(path); }

char* zev_strcpy(char* dest, const char* src) { return std::strcpy(dest, src); }

// Returns 1 when the folder exists or was made. If the folder cannot be made at once, its parents
// are made by recursion first and then the folder is tried again: for "C:\\a\\b" with no "C:\\a",
// "C:\\a" is made and then "C:\\a\\b".
int create_directory_path(const char* folder)
{
    CString f = folder ? folder : "";
    // All trailing backslashes go, so "C:\\a\\\\" is handled as "C:\\a".
    f.TrimRight('\\');
    if (does_file_exist(f, "Directory", 1)) return 1;
    if (CreateDirectoryA(f, nullptr)) return 1;
    int cut = f.ReverseFind('\\');
    if (cut >= 0 && create_directory_path(f.Left(cut))) return CreateDirectoryA(f, nullptr) ? 1 : 0;
    return 0;
}

// Slashes are turned into backslashes and one trailing backslash is cut. Then each missing parent
// is made by recursion, from the top down, before this folder.
int zev_make_sure_directory_exists(CString path)
{
    CString copy = path;
    copy.Replace('/', '\\');
    if (copy.GetLength() > 0 && copy[copy.GetLength() - 1] == '\\') copy = copy.Left(copy.GetLength() - 1);
    if (does_file_exist(copy, "", 1)) return 1;
    int cut = copy.ReverseFind('\\');
    if (cut >= 0) {
        CString parent = copy.Left(cut);
        ZTRACE("Making sub-folder: %s", parent.GetString());
        if (!zev_make_sure_directory_exists(parent)) {
            ZTRACE("Returning False: %s", parent.GetString());
            return 0;
        }
    }
    ZTRACE("calling zev_mkdir: %s", copy.GetString());
    // The return value of zev_mkdir is not used; success is judged by checking afterwards that the
    // folder exists.
    zev_mkdir(copy);
    if (!does_file_exist(copy, "", 1)) {
        ZDEVERROR("Could not create folder: %s", copy.GetString());
        return 0;
    }
    ZTRACE("Directory created: %s", copy.GetString());
    return 1;
}

bool make_folder(CString path, CString what)
{
    // Makes only the last level; a missing parent leaves the folder absent and gives the error
    // message.
    if (does_folder_exist(path)) return true;
    zev_mkdir(path);
    if (does_folder_exist(path)) return true;
    ZERROR("Cannot create %s folder: %s\n\nMake sure this path is valid, or\n\nContact Quorvane Support", what.GetString(),
           path.GetString());
    return false;
}

namespace {

int delete_folder_tree(const CString& folder)
{
    DWORD attributes = GetFileAttributesA(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return remove_link(folder, attributes) ? 1 : 0;
    {
        CFileFind finder;
        BOOL more = finder.FindFile(folder + "\\*.*");
        while (more) {
            more = finder.FindNextFile();
            if (finder.IsDots()) continue;
            // A name with a backslash in it (possible on this system) joined to the folder would
            // name something else, perhaps outside it: it cannot be deleted.
            if (finder.GetFileName().Find('\\') >= 0) return 0;
            // A link goes as a link: what it leads to lies outside the folder.
            if (finder.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT)) {
                DWORD link = finder.IsDirectory() ? FILE_ATTRIBUTE_DIRECTORY : 0;
                if (!remove_link(finder.GetFilePath(), link)) return 0;
                continue;
            }
            if (finder.IsReadOnly()) return 0;
            if (finder.IsDirectory()) {
                delete_folder_tree(finder.GetFilePath());
            } else if (remove(finder.GetFilePath()) != 0) {
                return 0;
            }
        }
    }
    // RemoveDirectoryA succeeds only on an empty folder, so an entry left behind makes the result
    // 0.
    return RemoveDirectoryA(folder) ? 1 : 0;
}

}  // namespace

int delete_folder(CString folder)
{
    // Backslashes are made uniform first, because the guards look for backslashes.
    fix_path_slashes(folder);
    if (!folder_name_is_safe_to_remove(folder)) return 0;
    CString normalised = get_normalised_folder(folder);
    // The normalised name can differ from the one given, so the guards run on both before anything
    // is deleted.
    if (normalised != folder && !folder_name_is_safe_to_remove(normalised)) return 0;
    return delete_folder_tree(normalised);
}

CString get_temporary_directory()
{
    char buf[512] = {};
    CString folder;
    // GetTempPathA returns the length it needs when the buffer is too small, so a result of sizeof
    // buf or more is treated as a failure.
    DWORD n = GetTempPathA(sizeof buf, buf);
    if (n > 0 && n < sizeof buf) folder = buf;
    if (folder.IsEmpty()) {
        const char* temp = std::getenv("TEMP");
        folder = temp ? temp : "";
    }
    if (folder.IsEmpty()) folder = "c:\\tmp";
    create_directory_path(folder);
    if (!does_file_exist(folder, "Directory", 1)) {
        ZERROR("Cannot create temporary folder: %s", folder.GetString());
        folder = "c:\\tmp";
    }
    // The result always ends in a backslash, because every path reaching here is non-empty.
    if (folder[folder.GetLength() - 1] != '\\') folder += "\\";
    return folder;
}

CString read_file_into_string(CFile& file)
{
    ULONGLONG length = file.GetLength();
    // Files over 1 GiB give an empty text.
    if (length > max_text_file_length) {
        ZDEVERROR("File too large to read into a text: %s", file.GetFilePath().GetString());
        return CString();
    }
    // One extra zero byte ends the text; bytes after the first zero byte in the file are lost when
    // the CString is built.
    std::vector<char> buffer(size_t(length) + 1, '\0');
    UINT got = 0;
    try {
        got = file.Read(buffer.data(), UINT(length));
    } catch (CException* e) {
        e->Delete();
        got = 0;
    }
    buffer[got] = '\0';
    return CString(buffer.data());
}

CString get_last_error_text()
{
    DWORD code = GetLastError();
    // Error code 0 gives an empty text, not the system's text for success.
    if (code == 0) return CString();
    char* text = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&text),
                             0, nullptr);
    CString result = (n && text) ? CString(text) : CString();
    // FormatMessageA allocated the buffer, so it is freed with LocalFree after the text is copied.
    if (text) LocalFree(reinterpret_cast<HLOCAL>(text));
    return result;
}

CString get_exception_message(CException* e)
{
    if (!e) return CString();
    char buf[2048] = {};
    e->GetErrorMessage(buf, sizeof buf);
    // The exception is deleted here: the caller must not use or delete `e` afterwards.
    e->Delete();
    return CString(buf);
}
