// Mapping Windows-style paths onto the Linux file system, and whole-file reads and atomic writes.
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fault.h"
#include "platform/stale_temps.h"

namespace {

std::string env_or(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string zev_root()
{
    const char* root = std::getenv("ZEV_ROOT");
    if (root && *root) return root;
    return env_or("HOME", "/tmp") + "/.local/share/zev";
}

std::string strip_trailing_slashes(std::string s)
{
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool exists(const std::string& p)
{
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Finds `name` in folder `dir` without regard to case; the first match in byte order of the
// names wins, so the answer does not depend on the order readdir gives.
bool find_no_case(const std::string& dir, const std::string& name, std::string& found)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
        if (!any || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
        any = true;
    }
    ::closedir(d);
    return any;
}

}  // namespace

std::vector<std::string> zev_path_components(std::string_view rest)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && zev_is_separator(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && !zev_is_separator(rest[j])) ++j;
        if (j > i) out.emplace_back(rest.substr(i, j - i));
        i = j;
    }
    return out;
}

zev_path_parts zev_split_path(std::string_view path)
{
    zev_path_parts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = path.substr(0, 2);
        path.remove_prefix(2);
    }
    size_t sep = path.find_last_of("\\/");
    std::string_view name = path;
    if (sep != std::string_view::npos) {
        parts.folder = path.substr(0, sep + 1);
        name = path.substr(sep + 1);
    }
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        parts.extension = name.substr(dot);
        name = name.substr(0, dot);
    }
    parts.name = name;
    return parts;
}

std::string zev_drive_root(char drive_letter)
{
    char up = char(std::toupper(static_cast<unsigned char>(drive_letter)));
    char low = char(std::tolower(static_cast<unsigned char>(drive_letter)));
    std::string var = std::string("ZEV_DRIVE_") + up;
    return strip_trailing_slashes(env_or(var.c_str(), zev_root() + "/drive_" + low));
}

std::string zev_os_path(std::string_view path)
{
    if (path.empty()) return std::string();

    std::string base;        // the Linux folder the components hang from ("" = relative)
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        base = zev_drive_root(path[0]);
        rest = path.substr(2);
    } else if (path.size() >= 2 && zev_is_separator(path[0]) && zev_is_separator(path[1]) && path[0] == '\\') {
        base = strip_trailing_slashes(env_or("ZEV_UNC_ROOT", zev_root() + "/unc"));
        rest = path.substr(2);
    } else if (zev_is_separator(path[0])) {
        base = "/";
        rest = path.substr(1);
    }
    bool trailing = zev_is_separator(path.back());

    std::vector<std::string> parts = zev_path_components(rest);
    // The components as given, joined: prefixes[k] ends with component k.
    auto join = [](const std::string& folder, const std::string& name) {
        return folder.empty() ? name : (folder == "/" ? "/" + name : folder + "/" + name);
    };
    std::vector<std::string> prefixes;
    prefixes.reserve(parts.size());
    for (const std::string& part : parts) prefixes.push_back(join(prefixes.empty() ? base : prefixes.back(), part));
    // A path that exists as spelled resolved every folder above it as spelled too, so the walk
    // below would keep every name: the deepest existing prefix is found from the end (one look-up
    // for an existing path) and the walk starts after it.
    size_t known = parts.size();
    while (known > 0 && !exists(prefixes[known - 1])) --known;
    std::string out = known > 0 ? prefixes[known - 1] : base;
    bool walking = true;  // stop looking names up once a component is missing
    for (size_t k = known; k < parts.size(); ++k) {
        const std::string& part = parts[k];
        std::string name = part;
        if (walking && part != "." && part != "..") {
            if (!exists(join(out, part))) {
                std::string found;
                if (find_no_case(out, part, found)) name = found;
                else walking = false;
            }
        }
        out = join(out, name);
    }
    if (out.empty()) out = base.empty() ? "." : base;
    if (trailing && out.back() != '/') out += '/';
    return out;
}

std::string zev_windows_path(std::string_view os_path)
{
    std::string p(os_path);
    // A path inside a mapped drive gets its letter back. Only drives whose folder exists or
    // whose variable is set are considered, C: first.
    std::string best;
    char best_letter = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string var = std::string("ZEV_DRIVE_") + letter;
        if (letter != 'C' && !std::getenv(var.c_str())) continue;
        std::string root = zev_drive_root(letter);
        if (root.empty() || root == "/") continue;
        if (p.size() >= root.size() && p.compare(0, root.size(), root) == 0 &&
            (p.size() == root.size() || p[root.size()] == '/') && root.size() > best.size()) {
            best = root;
            best_letter = letter;
        }
    }
    std::string out;
    if (best_letter) {
        out = std::string(1, best_letter) + ":";
        std::string rest = p.substr(best.size());
        out += rest.empty() ? "\\" : rest;
    } else {
        out = p;
    }
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

int zev_open_regular(const std::string& os_path, int flags, unsigned mode)
{
    // Without O_NONBLOCK, opening a pipe waits until the other end is opened too.
    int fd = ::open(os_path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode_t(mode));
    if (fd < 0) return -1;
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0) err = errno;
    else if (S_ISDIR(st.st_mode)) err = EISDIR;
    else if (!S_ISREG(st.st_mode)) err = ENXIO;
    else if (!(flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) err = errno;
    if (err) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

FILE* zev_fopen(const char* path, const char* mode)
{
    if (!path || !mode) { errno = EINVAL; return nullptr; }
    if (zev_fault_hit(zev_fault::open)) { errno = EACCES; return nullptr; }
    // The flags fopen would use for the mode ("r", "w", "a", each with "+" and "b" at will).
    bool plus = std::strchr(mode, '+') != nullptr;
    int flags = 0;
    switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    int fd = zev_open_regular(zev_os_path(path), flags);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, mode);
    if (!f) {
        int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}

std::string zev_os_folder_of(std::string path)
{
    path = strip_trailing_slashes(path);
    size_t at = path.rfind('/');
    if (at == std::string::npos) return ".";
    return at == 0 ? "/" : path.substr(0, at);
}

namespace {

bool is_read_only(const struct stat& st) { return (st.st_mode & 0222) == 0; }

}  // namespace

int zev_folder_write_refusal(const std::string& os_path)
{
    struct stat st;
    if (::stat(zev_os_folder_of(os_path).c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    return is_read_only(st) ? EACCES : 0;
}

int zev_write_refusal(const std::string& os_path)
{
    struct stat st;
    if (::lstat(strip_trailing_slashes(os_path).c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (!S_ISLNK(st.st_mode) && is_read_only(st)) return EACCES;
    } else if (errno != ENOENT) {
        return errno;
    }
    return zev_folder_write_refusal(os_path);
}

namespace {
// Creates a temporary file beside `target` with the permissions of the file it will replace (a
// new file gets the usual 0644 under the umask); its name goes to `name`. -1 on failure, also
// for a target that may not be written.
int open_temp_beside(const std::string& target, std::vector<char>& name)
{
    if (int refused = zev_write_refusal(target)) {
        errno = refused;
        return -1;
    }
    // What a killed writer left in the folder goes first.
    zev_remove_stale_temps(target, ZEV_TEMP_WRITE);
    std::string tmp = zev_temp_name(target, ZEV_TEMP_WRITE);
    name.assign(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        int saved = errno;
        zev_sweep_temps_again(target);
        errno = saved;
        return -1;
    }
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    else { mode_t um = ::umask(0); ::umask(um); ::fchmod(fd, 0666 & ~um); }
    return fd;
}

// After the temporary file is closed: renames it into place when all went well, else removes it
// and has the folder swept again at its next write. errno keeps the first failure's reason.
bool commit_temp(const std::vector<char>& name, const std::string& target, bool ok, int saved)
{
    if (ok && ::rename(name.data(), target.c_str()) != 0) { ok = false; saved = errno; }
    if (!ok) {
        ::unlink(name.data());
        zev_sweep_temps_again(target);
        errno = saved ? saved : EIO;
    }
    return ok;
}
}  // namespace

bool zev_write_all_and_close(int fd, const void* data, size_t size)
{
    int failure = zev_fault_hit(zev_fault::write) ? EIO : 0;
    const char* p = static_cast<const char*>(data);
    for (size_t left = failure ? 0 : size; left > 0;) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = errno ? errno : EIO;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    if (::close(fd) != 0 && !failure) failure = errno;
    errno = failure;
    return failure == 0;
}

namespace {

// The start of an atomic write of `path`: its Linux path in `target` and an open temporary file
// beside it, whose name goes to `name`. -1 on failure, errno telling why.
int begin_atomic_write(const char* path, std::string& target, std::vector<char>& name)
{
    if (!path || !*path) { errno = EINVAL; return -1; }
    if (zev_fault_hit(zev_fault::open)) { errno = EACCES; return -1; }
    target = zev_os_path(path);
    return open_temp_beside(target, name);
}

}  // namespace

bool zev_write_file_atomic(const char* path, const void* data, size_t size)
{
    std::string target;
    std::vector<char> name;
    int fd = begin_atomic_write(path, target, name);
    if (fd < 0) return false;

    const bool ok = zev_write_all_and_close(fd, data, size);
    return commit_temp(name, target, ok, ok ? 0 : errno);
}

bool zev_write_file_atomic_with(const char* path, const std::function<bool(FILE*)>& fill)
{
    std::string target;
    std::vector<char> name;
    int fd = begin_atomic_write(path, target, name);
    if (fd < 0) return false;
    // Open for reading too: an encoder may read back what it wrote.
    FILE* f = ::fdopen(fd, "w+b");
    if (!f) {
        int saved = errno;
        ::close(fd);
        return commit_temp(name, target, false, saved);
    }
    errno = 0;
    bool ok = !zev_fault_hit(zev_fault::write) && fill(f) && std::fflush(f) == 0 && !std::ferror(f);
    if (!ok && errno == 0) errno = EIO;
    int saved = errno;
    if (std::fclose(f) != 0 && ok) { ok = false; saved = errno; }
    return commit_temp(name, target, ok, saved);
}

bool zev_read_file(const char* path, std::string& out, size_t max_size)
{
    out.clear();
    FILE* f = zev_fopen(path, "rb");
    if (!f) return false;
    bool ok = true;
    char buf[65536];
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n > 0) {
            if (out.size() + n > max_size) { ok = false; errno = EFBIG; break; }
            out.append(buf, n);
        }
        if (n < sizeof buf) {
            if (std::ferror(f)) ok = false;
            break;
        }
    }
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}
