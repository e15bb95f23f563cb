// Temporary names that say which process made them and where it ran, and the removal of those
// that no write can still be using.
#include "platform/stale_temps.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>

namespace {

// A temporary untouched this long belongs to no write that still runs, wherever it ran.
constexpr time_t STALE_AFTER_SECONDS = 24 * 60 * 60;
constexpr size_t ORIGIN_DIGITS = 8;
constexpr char UNKNOWN_ORIGIN[] = "00000000";
// What a name may take beside the kept part of the target's name: "~" and a hash.
constexpr size_t CUT_MARK_LENGTH = 1 + 8;

uint64_t fnv1a(std::string_view text, uint64_t hash = 14695981039346656037ull)
{
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string hex8(uint32_t value)
{
    char text[ORIGIN_DIGITS + 1];
    std::snprintf(text, sizeof text, "%08x", unsigned(value));
    return text;
}

// The kernel's boot and the process-id namespace: a process id means one process only to those
// that share both. Another machine on a shared folder has another boot, a container another
// namespace.
std::string make_origin()
{
    std::ifstream boot("/proc/sys/kernel/random/boot_id");
    std::string boot_id;
    struct stat ns;
    if (!std::getline(boot, boot_id) || boot_id.empty() || ::stat("/proc/self/ns/pid", &ns) != 0) return UNKNOWN_ORIGIN;
    uint64_t hash = fnv1a(boot_id + "/" + std::to_string(ns.st_dev) + ":" + std::to_string(ns.st_ino));
    uint32_t folded = uint32_t(hash ^ (hash >> 32));
    return hex8(folded ? folded : 1);
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// What a temporary's name tells of its maker.
struct temp_maker {
    pid_t pid = 0;
    bool here = false;  // made on this machine, in this namespace: the process id can be asked
};

// Reads the part of a name after ".<kind>-": "<pid>-<origin>-<unique>" as this module names its
// temporaries. False when it is no such name: a user's file that merely looks like one (say
// "notes.zev-tmp-2024.txt") is never taken for a leftover, however old.
bool read_maker(std::string_view rest, temp_maker& maker)
{
    long pid = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (error != std::errc() || end == rest.data() || pid <= 0 || pid != long(pid_t(pid))) return false;
    std::string_view after = rest.substr(size_t(end - rest.data()));
    if (after.size() <= ORIGIN_DIGITS + 2 || after[0] != '-' || after[ORIGIN_DIGITS + 1] != '-') return false;
    std::string_view origin = after.substr(1, ORIGIN_DIGITS);
    for (char c : origin)
        if (!is_hex_digit(c)) return false;
    maker.pid = pid_t(pid);
    maker.here = origin == zev_temp_origin() && origin != UNKNOWN_ORIGIN;
    return true;
}

// Whether `name` is a temporary of `kind` ("<name>.<kind>-<pid>..."), and who made it.
bool is_temp_name(std::string_view name, const std::string& marker, temp_maker& maker)
{
    for (size_t at = name.find(marker, 1); at != std::string_view::npos; at = name.find(marker, at + 1))
        if (read_maker(name.substr(at + marker.size()), maker)) return true;
    return false;
}

bool process_is_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

bool is_stale(const temp_maker& maker, const struct stat& st, time_t now)
{
    if (maker.here) {
        if (maker.pid == ::getpid()) return false;  // this process's own, in use or about to be
        if (process_is_gone(maker.pid)) return true;
    }
    return st.st_mtime < now - STALE_AFTER_SECONDS;
}

// A folder as the file system knows it: device, number, and birth where the system keeps one,
// which tells a new folder from a deleted one whose number it took.
using folder_key = std::tuple<dev_t, ino_t, int64_t, uint32_t>;

bool identify_folder(const std::string& folder, folder_key& key)
{
    struct statx sx;
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_TYPE | STATX_INO | STATX_BTIME, &sx) != 0) return false;
    if (!S_ISDIR(sx.stx_mode)) return false;
    bool born = sx.stx_mask & STATX_BTIME;
    key = {makedev(sx.stx_dev_major, sx.stx_dev_minor), ino_t(sx.stx_ino), born ? sx.stx_btime.tv_sec : 0,
           born ? sx.stx_btime.tv_nsec : 0};
    return true;
}

// The folders swept by this process, each with the kind it was swept for.
struct swept_folders {
    std::mutex mutex;
    pid_t owner = 0;  // a forked child is another process, with its own sweeps to make
    std::set<std::pair<folder_key, std::string>> done;
};

swept_folders& swept()
{
    static swept_folders s;
    return s;
}

// The folder holding the Linux path `target`, "." for a bare name.
std::string folder_of(const std::string& target)
{
    std::filesystem::path path(target);
    while (path.has_relative_path() && path.filename().empty()) path = path.parent_path();
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? "." : folder.string();
}

void sweep(const std::string& folder, const std::string& marker, zev_temp_type type)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int fd = ::dirfd(dir);
    const time_t now = std::time(nullptr);
    while (dirent* entry = ::readdir(dir)) {
        temp_maker maker;
        if (!is_temp_name(entry->d_name, marker, maker)) continue;
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Only the type this kind of temporary has: a user's folder named like a temporary
        // file, or a link, is not ours.
        bool ours = type == zev_temp_type::file ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode);
        if (!ours || !is_stale(maker, st, now)) continue;
        if (type == zev_temp_type::file) {
            ::unlinkat(fd, entry->d_name, 0);
        } else {
            std::error_code ignored;
            // Links inside go as links, never followed.
            std::filesystem::remove_all(std::filesystem::path(folder) / entry->d_name, ignored);
        }
    }
    ::closedir(dir);
}

}  // namespace

const std::string& zev_temp_origin()
{
    static const std::string origin = make_origin();
    return origin;
}

std::string zev_temp_name_start(const std::string& target, const char* kind)
{
    std::string path = target;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    size_t at = path.find_last_of("/\\");
    std::string folder = at == std::string::npos ? std::string() : path.substr(0, at + 1);
    std::string name = at == std::string::npos ? path : path.substr(at + 1);
    std::string tail = std::string(".") + kind + "-" + std::to_string(::getpid()) + "-" + zev_temp_origin() + "-";
    if (name.size() + tail.size() + ZEV_TEMP_UNIQUE_ROOM > NAME_MAX) {
        size_t keep = NAME_MAX - ZEV_TEMP_UNIQUE_ROOM - tail.size() - CUT_MARK_LENGTH;
        // Cut between characters, not inside one.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        uint64_t hash = fnv1a(name);
        name = name.substr(0, keep) + "~" + hex8(uint32_t(hash ^ (hash >> 32)));
    }
    return folder + name + tail;
}

void zev_remove_stale_temps(const std::string& target, const char* kind, zev_temp_type type)
{
    std::string folder = folder_of(target);
    folder_key key;
    if (!identify_folder(folder, key)) return;
    swept_folders& s = swept();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.owner != ::getpid()) {
            s.done.clear();
            s.owner = ::getpid();
        }
        if (!s.done.emplace(key, kind).second) return;
    }
    sweep(folder, std::string(".") + kind + "-", type);
}

void zev_sweep_temps_again(const std::string& target)
{
    folder_key key;
    if (!identify_folder(folder_of(target), key)) return;
    swept_folders& s = swept();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.done.lower_bound({key, std::string()});
    while (it != s.done.end() && it->first == key) it = s.done.erase(it);
}

void zev_forget_swept_folders()
{
    swept_folders& s = swept();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.done.clear();
}
