// File-system calls over Windows-style paths: attributes, folders, delete, copy, move, times.
#include "platform/fileapi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/fault.h"
#include "platform/file_share.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stale_temps.h"

namespace {

// True only when the last character is a separator; an empty string gives false.
bool ends_in_sep(const char* s) { size_t n = std::strlen(s); return n > 0 && zev_is_separator(s[n - 1]); }
bool has_wildcard(const char* s) { return std::strpbrk(s, "*?") != nullptr; }
bool empty(const char* s) { return !s || !*s; }

// The mask can only be read by setting it, so it is set to 0 and put back at once.
mode_t current_umask()
{
    mode_t um = ::umask(0);
    ::umask(um);
    return um;
}

FILETIME ts_to_ft(const struct statx_timestamp& t) { return zev_unix_to_filetime(t.tv_sec, long(t.tv_nsec)); }

// The mode yields only directory or archive, plus read-only when no write bit at all is set (0444
// is read-only, 0644 is not). Creation starts as the last-write time and takes the birth time only
// when the file system reported one that is earlier.
void fill_info(const struct statx& sx, zev_file_info& info)
{
    bool dir = S_ISDIR(sx.stx_mode);
    info.attributes = dir ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((sx.stx_mode & 0222) == 0) info.attributes |= FILE_ATTRIBUTE_READONLY;
    info.size = dir ? 0 : sx.stx_size;
    info.last_write = ts_to_ft(sx.stx_mtime);
    info.last_access = ts_to_ft(sx.stx_atime);
    info.creation = info.last_write;
    // A birth time of zero seconds is treated as not reported.
    if ((sx.stx_mask & STATX_BTIME) && sx.stx_btime.tv_sec > 0) {
        FILETIME birth = ts_to_ft(sx.stx_btime);
        if (CompareFileTime(&birth, &info.last_write) < 0) info.creation = birth;
    }
}

// The name without the separators that may end it: "b.txt\\" names the entry "b.txt", and every
// test of what a name finds must see that entry as the rename does.
std::string without_trailing_separators(const char* path)
{
    std::string p(path);
    // A drive root such as "C:\" keeps its separator, so "C:\dir\\" becomes "C:\dir" while "C:\"
    // stays; a lone separator is also kept.
    auto drive_root = [&] { return p.size() == 3 && p[1] == ':'; };
    while (p.size() > 1 && zev_is_separator(p.back()) && !drive_root()) p.pop_back();
    return p;
}

// The Linux path for a target that is to be created or renamed to: the folder is looked up as
// usual, the last name is kept as written (so a rename may change only the case).
std::string target_os_path(const char* path)
{
    std::string p = without_trailing_separators(path);
    size_t at = p.find_last_of("\\/");
    if (at == std::string::npos) {
        // With no separator, "C:name" is placed in the drive's folder and a bare name stays
        // relative to the working folder.
        if (p.size() >= 2 && p[1] == ':') return zev_os_path(p.substr(0, 2)) + "/" + p.substr(2);
        return p;
    }
    std::string folder = p.substr(0, at + 1);
    std::string name = p.substr(at + 1);
    std::string os_folder = zev_os_path(folder);
    // A '/' is added only when the folder lacks one, so the two parts are joined by exactly one.
    if (!os_folder.empty() && os_folder.back() != '/') os_folder += '/';
    return os_folder + name;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The entry that a rename of `source` to `target` would replace, in `found` and `st`: the name
// is looked up as every file call looks it up (without regard to case where it is not spelled as
// written). False when there is none, or when it is the source itself (a change of case only).
bool other_entry_at(const char* target, const struct stat& source, std::string& found, struct stat& st)
{
    found = zev_os_path(without_trailing_separators(target));
    // lstat, so a link at the target counts as the entry itself and not as what it leads to.
    return ::lstat(found.c_str(), &st) == 0 && !same_file(source, st);
}

bool fail(DWORD code)
{
    // Returns false, which becomes FALSE for the BOOL callers, after recording the code for
    // GetLastError.
    SetLastError(code);
    return false;
}

int fail_errno(int err)
{
    // The C run-time's failure form: -1 with errno set.
    errno = err;
    return -1;
}

// rename(2), which without `replace` fails with EEXIST rather than replace an entry that
// appeared since the caller looked.
int rename_entry(const char* from, const char* to, bool replace)
{
    if (replace) return ::rename(from, to);
    // RENAME_NOREPLACE makes the kernel itself refuse when the target exists, with no window
    // between a look and the rename.
    int done = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    // EINVAL or ENOSYS means the flag is not supported here; any other error is final and returned
    // as is.
    if (done == 0 || (errno != EINVAL && errno != ENOSYS)) return done;
    // A file system that cannot refuse by itself: look, then rename.
    struct stat st;
    if (::lstat(to, &st) == 0) return fail_errno(EEXIST);
    return ::rename(from, to);
}

// Copies a regular file's bytes into a new temporary file beside `target`, then renames it
// into place (over an entry there only with `replace`). Keeps the mode and the last-write time.
// errno tells why on failure.
bool copy_bytes(const std::string& src, const std::string& target, bool replace)
{
    int in = zev_open_regular(src, O_RDONLY);
    if (in < 0) return false;
    struct stat st;
    // errno is saved across close so the caller sees the fstat error.
    if (::fstat(in, &st) != 0) { int e = errno; ::close(in); errno = e; return false; }
    zev_remove_stale_temps(target, ZEV_TEMP_COPY);
    std::string tmp = zev_temp_name(target, ZEV_TEMP_COPY);
    // The name serves as a mkstemp template, which mkstemp rewrites in place, so it needs this
    // writable, terminated copy.
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int out = ::mkstemp(name.data());
    if (out < 0) {
        int e = errno;
        ::close(in);
        zev_sweep_temps_again(target);
        errno = e;
        return false;
    }
    // An injected write fault fails the copy as a full disk would, before any byte is read.
    bool ok = !zev_fault_hit(zev_fault::write);
    int err = ok ? 0 : ENOSPC;
    char buf[1 << 16];
    while (ok) {
        ssize_t n = ::read(in, buf, sizeof buf);
        // An interrupted read is retried; any other error stops the copy with its errno.
        if (n < 0) { if (errno == EINTR) continue; ok = false; err = errno; break; }
        if (n == 0) break;
        ssize_t off = 0;
        // Short writes loop until the whole chunk is out.
        while (off < n) {
            ssize_t w = ::write(out, buf + off, size_t(n - off));
            if (w < 0) { if (errno == EINTR) continue; ok = false; err = errno; break; }
            off += w;
        }
    }
    ::close(in);
    if (ok) {
        // Times and mode are set after the last write, since writing would move the modification
        // time again; on failure they are skipped.
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        ::fchmod(out, st.st_mode & 07777);
    }
    // close may report a delayed write error; it counts only when nothing failed before.
    if (::close(out) != 0 && ok) { ok = false; err = errno; }
    // The rename comes last, so the target never shows a half-written file; without `replace` an
    // entry at the target makes it fail with EEXIST.
    if (ok && rename_entry(name.data(), target.c_str(), replace) != 0) { ok = false; err = errno; }
    // On any failure the temporary is unlinked and errno is set back to the first error.
    if (!ok) {
        ::unlink(name.data());
        zev_sweep_temps_again(target);
        errno = err;
    }
    return ok;
}

}  // namespace

// Resets `info` first, so a failure leaves the defaults; an empty path fails with ENOENT.
bool zev_stat_os_path(const std::string& os_path, zev_file_info& info)
{
    info = zev_file_info();
    if (os_path.empty()) { errno = ENOENT; return false; }
    struct statx sx;
    unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (::statx(AT_FDCWD, os_path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &sx) != 0) return false;
    bool link = S_ISLNK(sx.stx_mode);
    // A link that leads nowhere still shows as an entry, described by itself.
    struct statx target;
    // A link that resolves is described by its target but still marked as a reparse point below.
    if (link && ::statx(AT_FDCWD, os_path.c_str(), 0, mask, &target) == 0) sx = target;
    fill_info(sx, info);
    if (link) info.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    return true;
}

DWORD GetFileAttributesA(LPCSTR path)
{
    // "*.txt" gives ERROR_INVALID_NAME; an empty or null path gives ERROR_PATH_NOT_FOUND.
    if (empty(path) || has_wildcard(path)) {
        SetLastError(empty(path) ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
        return INVALID_FILE_ATTRIBUTES;
    }
    zev_file_info info;
    if (!zev_stat_os_path(zev_os_path(path), info)) {
        zev_set_last_error_from_errno(errno, path);
        return INVALID_FILE_ATTRIBUTES;
    }
    // A trailing separator demands a folder: "a.txt\" naming a file fails with ERROR_INVALID_NAME.
    if (ends_in_sep(path) && !(info.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_FILE_ATTRIBUTES;
    }
    return info.attributes;
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes)
{
    if (empty(path)) return fail(ERROR_PATH_NOT_FOUND);
    std::string os = zev_os_path(path);
    struct stat st;
    if (::stat(os.c_str(), &st) != 0) {
        zev_set_last_error_from_errno(errno, path);
        return FALSE;
    }
    mode_t mode = st.st_mode & 07777;
    // Read-only clears every write bit. Clearing it restores owner write plus the write bits the
    // umask allows, and only when no write bit was set: 0444 under umask 022 becomes 0644. Other
    // attribute bits are ignored.
    if (attributes & FILE_ATTRIBUTE_READONLY) mode &= ~mode_t(0222);
    else if ((mode & 0222) == 0) mode |= mode_t(0200) | (mode_t(0222) & ~current_umask());
    // chmod runs only when the mode actually changes.
    if (mode != (st.st_mode & 07777) && ::chmod(os.c_str(), mode) != 0) {
        zev_set_last_error_from_errno(errno, path);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES)
{
    if (empty(path)) return fail(ERROR_PATH_NOT_FOUND);
    if (::mkdir(zev_os_path(path).c_str(), 0777) != 0) {
        int err = errno;
        // ENOENT means a missing parent folder and is reported as ERROR_PATH_NOT_FOUND.
        return fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : zev_errno_to_win32(err));
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path)
{
    if (empty(path)) return fail(ERROR_PATH_NOT_FOUND);
    std::string os = zev_os_path(path);
    while (os.size() > 1 && os.back() == '/') os.pop_back();
    struct stat st;
    if (::lstat(os.c_str(), &st) != 0) {
        zev_set_last_error_from_errno(errno, path);
        return FALSE;
    }
    // A link to a folder is removed as a link; what it leads to is left alone.
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        // Only a link that leads to a folder is accepted; a link to a file or one that leads
        // nowhere gives ERROR_DIRECTORY.
        if (::stat(os.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return fail(ERROR_DIRECTORY);
        if (::unlink(os.c_str()) != 0) return fail(zev_errno_to_win32(errno));
        return TRUE;
    }
    if (!S_ISDIR(st.st_mode)) return fail(ERROR_DIRECTORY);
    if ((st.st_mode & 0222) == 0) return fail(ERROR_ACCESS_DENIED);  // read-only folder
    if (::rmdir(os.c_str()) != 0) return fail(zev_errno_to_win32(errno));
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path)
{
    if (empty(path)) return fail(ERROR_PATH_NOT_FOUND);
    if (has_wildcard(path)) return fail(ERROR_INVALID_NAME);
    std::string os = zev_os_path(path);
    struct stat st;
    if (::lstat(os.c_str(), &st) != 0) {
        zev_set_last_error_from_errno(errno, path);
        return FALSE;
    }
    // A folder is never deleted as a file.
    if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
    // A file with no write bit refuses deletion; a link is removed whatever its mode.
    if (!S_ISLNK(st.st_mode) && (st.st_mode & 0222) == 0) return fail(ERROR_ACCESS_DENIED);
    // A file held open through the share table cannot be deleted.
    if (zev_share_is_open(os)) return fail(ERROR_SHARING_VIOLATION);
    if (::unlink(os.c_str()) != 0) return fail(zev_errno_to_win32(errno));
    return TRUE;
}

BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL fail_if_exists)
{
    if (empty(existing) || empty(target)) return fail(ERROR_PATH_NOT_FOUND);
    // An injected open fault fails the copy before the source is looked at.
    if (zev_fault_hit(zev_fault::open)) return fail(ERROR_ACCESS_DENIED);
    std::string src = zev_os_path(existing);
    struct stat st;
    // stat follows links, so the bytes copied are those of the link's target.
    if (::stat(src.c_str(), &st) != 0) {
        zev_set_last_error_from_errno(errno, existing);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
    std::string dst = zev_os_path(target);
    struct stat dt;
    if (::stat(dst.c_str(), &dt) == 0) {
        // With an entry already at the target: fail_if_exists refuses, a folder or read-only file
        // refuses, and copying onto the source itself or onto an open file is a sharing violation.
        if (fail_if_exists) return fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(dt.st_mode) || (dt.st_mode & 0222) == 0) return fail(ERROR_ACCESS_DENIED);
        if (same_file(st, dt) || zev_share_is_open(dst)) return fail(ERROR_SHARING_VIOLATION);
    } else {
        // A new target keeps its last name as written.
        dst = target_os_path(target);
    }
    // A nonzero errno from zev_write_refusal ends the copy before any share entry is taken.
    if (int refused = zev_write_refusal(dst)) return fail(zev_errno_to_win32(refused));
    // The source is read as Windows reads it for a copy: others may read, not write.
    zev_share_request req;
    req.read = true;
    req.deny_write = true;
    long id = 0;
    // Fails when another open of the source writes to it or denies reading.
    if (!zev_share_acquire(st.st_dev, st.st_ino, req, id)) return fail(ERROR_SHARING_VIOLATION);
    bool ok = copy_bytes(src, dst, !fail_if_exists);
    // errno is saved before the release so the reported error is the copy's own.
    int err = errno;
    zev_share_release(id);
    if (!ok) {
        zev_set_last_error_from_errno(err, target);
        return FALSE;
    }
    return TRUE;
}

// Copying is allowed across file systems, but an existing target is never replaced.
BOOL MoveFileA(LPCSTR existing, LPCSTR target) { return MoveFileExA(existing, target, MOVEFILE_COPY_ALLOWED); }

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags)
{
    if (empty(existing) || empty(target)) return fail(ERROR_PATH_NOT_FOUND);
    if (has_wildcard(existing) || has_wildcard(target)) return fail(ERROR_INVALID_NAME);
    std::string src = zev_os_path(existing);
    struct stat st;
    if (::lstat(src.c_str(), &st) != 0) {
        zev_set_last_error_from_errno(errno, existing);
        return FALSE;
    }
    // A source held open through the share table cannot be moved.
    if (zev_share_is_open(src)) return fail(ERROR_SHARING_VIOLATION);
    std::string dst = target_os_path(target);
    // Both folders change: the one the entry leaves and the one it enters.
    for (const std::string* end : {&src, &dst})
        if (int refused = zev_folder_write_refusal(*end)) return fail(zev_errno_to_win32(refused));
    std::string existing_dst;
    struct stat dt;
    // The entry replaced, when the target finds it under another spelling: it goes only once the
    // new one stands, so a rename that fails loses nothing.
    bool replaces_other_spelling = false;
    if (other_entry_at(target, st, existing_dst, dt)) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return fail(ERROR_ALREADY_EXISTS);
        // A folder is never replaced, nor replaces another entry.
        if (S_ISDIR(dt.st_mode) || S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
        if (int refused = zev_write_refusal(existing_dst)) return fail(zev_errno_to_win32(refused));
        if (zev_share_is_open(existing_dst)) return fail(ERROR_SHARING_VIOLATION);
        // When the lookup found the entry under another Linux name, such as "README.TXT" for
        // "Readme.txt", it is unlinked only after the move succeeds.
        replaces_other_spelling = existing_dst != dst;
    }
    // An injected write fault fails the move before anything changes.
    if (zev_fault_hit(zev_fault::write)) return fail(ERROR_ACCESS_DENIED);
    auto moved = [&] {
        if (replaces_other_spelling) ::unlink(existing_dst.c_str());
        return TRUE;
    };
    // Without the flag nothing is replaced, not even an entry made since the look above. The
    // source's own name (a change of case) is no entry to keep.
    struct stat at_dst;
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) ||
                         (::lstat(dst.c_str(), &at_dst) == 0 && same_file(st, at_dst));
    if (rename_entry(src.c_str(), dst.c_str(), replace) == 0) return moved();
    int err = errno;
    // rename gives EXDEV across file systems; only a regular file is then copied and its source
    // unlinked, while folders and links fail.
    if (err == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(st.st_mode)) {
        if (!copy_bytes(src, dst, replace)) {
            // EEXIST here means an entry appeared at the target after the checks above.
            if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
            zev_set_last_error_from_errno(errno, target);
            return FALSE;
        }
        ::unlink(src.c_str());
        return moved();
    }
    if (err == ENOENT) return fail(ERROR_PATH_NOT_FOUND);
    if (err == EEXIST) return fail(ERROR_ALREADY_EXISTS);
    return fail(zev_errno_to_win32(err));
}

bool zev_target_is_taken(LPCSTR existing, LPCSTR target)
{
    if (empty(target)) return false;
    struct stat source, st;
    std::string found;
    if (empty(existing) || ::lstat(zev_os_path(existing).c_str(), &source) != 0)
        return ::lstat(zev_os_path(without_trailing_separators(target)).c_str(), &st) == 0;
    return other_entry_at(target, source, found, st);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) {
        SetLastError(zev_errno_to_win32(errno));
        return 0;
    }
    std::string w = zev_windows_path(cwd);
    // With no buffer or too small a one, returns the size needed including the terminator; on
    // success, the length without it. "C:\work" gives 8 for a size of 7 and 7 for a size of 8.
    if (!buffer || size <= w.size()) return DWORD(w.size() + 1);
    std::memcpy(buffer, w.c_str(), w.size() + 1);
    return DWORD(w.size());
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    if (empty(path)) return fail(ERROR_INVALID_PARAMETER);
    if (::chdir(zev_os_path(path).c_str()) != 0) {
        int err = errno;
        // ENOENT maps to ERROR_FILE_NOT_FOUND and ENOTDIR to ERROR_DIRECTORY; other errors go
        // through the shared table.
        return fail(err == ENOENT ? ERROR_FILE_NOT_FOUND : err == ENOTDIR ? ERROR_DIRECTORY : zev_errno_to_win32(err));
    }
    return TRUE;
}

DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* file_part)
{
    if (file_part) *file_part = nullptr;
    if (empty(path)) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string full = zev_full_path(path).str();
    // Same size convention as GetCurrentDirectoryA: needed size with the terminator, or length
    // without it.
    if (!buffer || size <= full.size()) return DWORD(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    // file_part points into the caller's buffer just after the last backslash, and stays null when
    // the path ends in one.
    if (file_part && !full.empty() && full.back() != '\\') {
        size_t at = full.rfind('\\');
        *file_part = buffer + (at == std::string::npos ? 0 : at + 1);
    }
    return DWORD(full.size());
}

namespace {

// The Linux folder of a root given as "X:", "X:\", a UNC share or any folder; the current
// folder when null.
std::string root_folder(LPCSTR root)
{
    if (empty(root)) return ".";
    // Only exactly "X:" or "X:\" map to the drive root; "X:\sub" goes through the usual path
    // lookup.
    if (std::isalpha(static_cast<unsigned char>(root[0])) && root[1] == ':' && (root[2] == 0 || (zev_is_separator(root[2]) && root[3] == 0)))
        return zev_drive_root(root[0]);
    return zev_os_path(root);
}

DWORD clamp32(unsigned long long v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : DWORD(v); }

}  // namespace

BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                       LPDWORD free_clusters, LPDWORD total_clusters)
{
    struct statvfs vfs;
    if (::statvfs(root_folder(root).c_str(), &vfs) != 0) return fail(ERROR_PATH_NOT_FOUND);
    // Clusters are f_frsize (else f_bsize) bytes split into 512-byte sectors, at least one:
    // 4096-byte blocks give 8 sectors per cluster.
    unsigned long long cluster = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    unsigned long long spc = cluster / 512 ? cluster / 512 : 1;
    if (sectors_per_cluster) *sectors_per_cluster = DWORD(spc);
    if (bytes_per_sector) *bytes_per_sector = 512;
    // Free space uses f_bavail, the blocks open to unprivileged users: 1000 blocks of 4096 bytes
    // give 1000 × 4096 / (8 × 512) = 1000 clusters, clamped to 0xFFFFFFFF.
    if (free_clusters) *free_clusters = clamp32(vfs.f_bavail * cluster / (spc * 512));
    if (total_clusters) *total_clusters = clamp32(vfs.f_blocks * cluster / (spc * 512));
    return TRUE;
}

UINT GetDriveTypeA(LPCSTR root)
{
    std::string folder = root_folder(root);
    struct stat st;
    // A root that is missing or not a folder reports DRIVE_NO_ROOT_DIR before any other test.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DRIVE_NO_ROOT_DIR;
    if (!empty(root) && std::isalpha(static_cast<unsigned char>(root[0])) && root[1] == ':') {
        // A test can make a drive look removable and the like.
        std::string var = std::string("ZEV_DRIVE_TYPE_") + char(std::toupper(static_cast<unsigned char>(root[0])));
        const char* type = std::getenv(var.c_str());
        if (type && *type) {
            if (!strcasecmp(type, "removable")) return DRIVE_REMOVABLE;
            if (!strcasecmp(type, "remote")) return DRIVE_REMOTE;
            if (!strcasecmp(type, "cdrom")) return DRIVE_CDROM;
            if (!strcasecmp(type, "ramdisk")) return DRIVE_RAMDISK;
        }
    }
    // A root starting with two separators, a UNC share, is remote; everything else is fixed.
    if (!empty(root) && zev_is_separator(root[0]) && zev_is_separator(root[1])) return DRIVE_REMOTE;
    return DRIVE_FIXED;
}

namespace {

int handle_fd(HANDLE h)
{
    // The handle's value is used as the file descriptor; negative values and those above INT_MAX
    // give -1.
    intptr_t v = reinterpret_cast<intptr_t>(h);
    return (v < 0 || v > INT_MAX) ? -1 : int(v);
}

}  // namespace

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write)
{
    int fd = handle_fd(file);
    struct statx sx;
    // AT_EMPTY_PATH with "" describes the open descriptor itself.
    if (fd < 0 || ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return fail(ERROR_INVALID_HANDLE);
    zev_file_info info;
    fill_info(sx, info);
    if (creation) *creation = info.creation;
    if (last_access) *last_access = info.last_access;
    if (last_write) *last_write = info.last_write;
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* last_access, const FILETIME* last_write)
{
    int fd = handle_fd(file);
    if (fd < 0) return fail(ERROR_INVALID_HANDLE);
    struct timespec times[2];
    // UTIME_OMIT leaves a time that is not given unchanged; the creation time cannot be set and is
    // ignored.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    auto to_ts = [](const FILETIME& ft, struct timespec& ts) {
        ULONGLONG v = zev_filetime_to_u64(ft);
        ts.tv_sec = zev_filetime_to_unix(ft);
        // FILETIME counts 100 ns units, so the remainder modulo 10,000,000 is the fraction of a
        // second: a remainder of 5 gives 500 ns.
        ts.tv_nsec = long((v % 10000000ULL) * 100);
    };
    if (last_access) to_ts(*last_access, times[0]);
    if (last_write) to_ts(*last_write, times[1]);
    if (::futimens(fd, times) != 0) return fail(zev_errno_to_win32(errno));
    return TRUE;
}

// ---- C run-time ----

namespace {

bool is_program_name(const std::string& p)
{
    // The extension is taken after the last dot and compared without regard to case, so "RUN.EXE"
    // counts.
    size_t dot = p.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = p.substr(dot);
    return !strcasecmp(ext.c_str(), ".exe") || !strcasecmp(ext.c_str(), ".com") ||
           !strcasecmp(ext.c_str(), ".bat") || !strcasecmp(ext.c_str(), ".cmd");
}

}  // namespace

int _stat64(const char* path, struct _stat64* out)
{
    if (!path || !out) return fail_errno(EINVAL);
    // Zeroed first, so every failure leaves an all-zero result.
    std::memset(out, 0, sizeof *out);
    if (!*path || has_wildcard(path)) return fail_errno(ENOENT);
    std::string os = zev_os_path(path);
    struct stat st;
    // Any stat failure is reported as ENOENT.
    if (::stat(os.c_str(), &st) != 0) return fail_errno(ENOENT);
    bool dir = S_ISDIR(st.st_mode);
    if (ends_in_sep(path) && !dir) return fail_errno(ENOENT);
    // The mode is built as the C run-time builds it: always readable, writable when any write bit
    // is set, executable for folders and program names; the shifts then repeat those bits for
    // group and others.
    unsigned mode = _S_IREAD;
    if (st.st_mode & 0222) mode |= _S_IWRITE;
    if (dir || is_program_name(path)) mode |= _S_IEXEC;
    mode |= (mode >> 3) | (mode >> 6);
    mode |= dir ? _S_IFDIR : _S_IFREG;
    out->st_mode = (unsigned short)mode;
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        out->st_dev = out->st_rdev = unsigned(std::toupper(static_cast<unsigned char>(path[0])) - 'A');
    out->st_nlink = 1;
    out->st_size = dir ? 0 : (long long)st.st_size;
    out->st_atim = st.st_atim;
    out->st_mtim = st.st_mtim;
    out->st_ctim = st.st_mtim;  // the run-time gives the creation time here; see zev_file_info
    zev_file_info info;
    if (zev_stat_os_path(os, info)) {
        // The creation time is kept in whole seconds.
        out->st_ctim.tv_sec = zev_filetime_to_unix(info.creation);
        out->st_ctim.tv_nsec = 0;
    }
    return 0;
}

int _stat(const char* path, struct _stat* out) { return _stat64(path, out); }

int _utime64(const char* path, struct __utimbuf64* times)
{
    if (empty(path)) return fail_errno(ENOENT);
    std::string os = zev_os_path(path);
    struct stat st;
    if (::stat(os.c_str(), &st) != 0) return fail_errno(ENOENT);
    if ((st.st_mode & 0222) == 0) return fail_errno(EACCES);  // needs write access, as on Windows
    struct timespec ts[2];
    // Null times set both to the current time.
    if (times) {
        ts[0].tv_sec = times->actime;
        ts[0].tv_nsec = 0;
        ts[1].tv_sec = times->modtime;
        ts[1].tv_nsec = 0;
    } else {
        ts[0].tv_nsec = UTIME_NOW;
        ts[1].tv_nsec = UTIME_NOW;
    }
    return ::utimensat(AT_FDCWD, os.c_str(), ts, 0) == 0 ? 0 : -1;
}

int _access(const char* path, int mode)
{
    // Only modes 0, 2, 4 and 6 are accepted; any other bit gives EINVAL. Read access is always
    // granted.
    if (!path || (mode & ~6)) return fail_errno(EINVAL);
    if (!*path || has_wildcard(path)) return fail_errno(ENOENT);
    struct stat st;
    if (::stat(zev_os_path(path).c_str(), &st) != 0) return fail_errno(ENOENT);
    if ((mode & 2) && (st.st_mode & 0222) == 0) return fail_errno(EACCES);
    return 0;
}

int _mkdir(const char* path)
{
    if (empty(path)) return fail_errno(ENOENT);
    return ::mkdir(zev_os_path(path).c_str(), 0777) == 0 ? 0 : -1;
}

int _rmdir(const char* path)
{
    if (RemoveDirectoryA(path)) return 0;
    DWORD e = GetLastError();
    // ERROR_DIR_NOT_EMPTY maps to ENOTEMPTY, not-found codes to ENOENT, and everything else to
    // EACCES.
    return fail_errno(e == ERROR_DIR_NOT_EMPTY ? ENOTEMPTY : (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? ENOENT : EACCES);
}

int _unlink(const char* path)
{
    if (DeleteFileA(path)) return 0;
    DWORD e = GetLastError();
    return fail_errno((e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? ENOENT : EACCES);
}

int _chdir(const char* path)
{
    if (empty(path)) return fail_errno(ENOENT);
    return ::chdir(zev_os_path(path).c_str()) == 0 ? 0 : -1;
}

char* _getcwd(char* buffer, int size)
{
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return nullptr;
    std::string w = zev_windows_path(cwd);
    if (!buffer) {
        // A null buffer is allocated with malloc at the larger of the needed size and `size`; the
        // caller frees it.
        size_t n = std::max<size_t>(w.size() + 1, size > 0 ? size_t(size) : 0);
        buffer = static_cast<char*>(std::malloc(n));
        if (!buffer) { errno = ENOMEM; return nullptr; }
    } else if (size <= 0 || size_t(size) <= w.size()) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, w.c_str(), w.size() + 1);
    return buffer;
}

int remove(const CString& path) { return _unlink(path); }

int rename(const CString& old_name, const CString& new_name)
{
    if (MoveFileA(old_name, new_name)) return 0;
    DWORD e = GetLastError();
    // Goes through MoveFileA, so an existing target is never replaced; any failure other than
    // not-found becomes EACCES.
    return fail_errno((e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? ENOENT : EACCES);
}

namespace {

void put_part(char* out, size_t max, const std::string& part)
{
    if (!out) return;
    // A null part is skipped; each part is cut to its limit minus one and terminated.
    size_t n = std::min(part.size(), max - 1);
    std::memcpy(out, part.data(), n);
    out[n] = '\0';
}

}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    zev_path_parts parts = zev_split_path(path ? path : "");
    put_part(drive, _MAX_DRIVE, parts.drive);
    put_part(dir, _MAX_DIR, parts.folder);
    put_part(fname, _MAX_FNAME, parts.name);
    put_part(ext, _MAX_EXT, parts.extension);
}

char* _fullpath(char* buffer, const char* path, size_t size)
{
    // A null or empty path gives the full path of the current folder.
    CString full = zev_full_path(path && *path ? path : ".");
    size_t n = size_t(full.GetLength());
    if (!buffer) {
        buffer = static_cast<char*>(std::malloc(n + 1));
        if (!buffer) { errno = ENOMEM; return nullptr; }
    } else if (size <= n) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, full.GetString(), n + 1);
    return buffer;
}
