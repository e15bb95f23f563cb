// Temporary names that say which process made them and where it ran, and the removal of those
// that no write can still be using.
#include "platform/stale_temps.h"

#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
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
constexpr size_t CHECK_DIGITS = 4;
// Where the boot or the namespace cannot be read: never taken for this process's own.
constexpr char UNKNOWN_ORIGIN[] = "a0000000";
// What a name may take beside the kept part of the target's name: "~" and a hash.
constexpr size_t CUT_MARK_LENGTH = 1 + 8;
constexpr size_t PID_DIGITS_MAX = 10;

uint64_t fnv1a(std::string_view text, uint64_t hash = 14695981039346656037ull)
{
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string hex_digits(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, unsigned(value));
    return text;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool is_hex_letter(char c) { return c >= 'a' && c <= 'f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter_or_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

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
    std::string origin = hex_digits(uint32_t(hash ^ (hash >> 32)), int(ORIGIN_DIGITS));
    // A letter among the digits, so that no date or other number reads as an origin.
    if (std::none_of(origin.begin(), origin.end(), is_hex_letter)) origin[0] = char('a' + (origin[0] - '0') % 6);
    if (origin == UNKNOWN_ORIGIN) origin.back() = '1';
    return origin;
}

// The digits that tie an origin to its kind and process.
std::string check_digits(std::string_view kind, std::string_view pid, std::string_view origin)
{
    const char nul = '\0';
    uint64_t hash = fnv1a(kind);
    hash = fnv1a(std::string_view(&nul, 1), hash);
    hash = fnv1a(pid, hash);
    hash = fnv1a(std::string_view(&nul, 1), hash);
    hash = fnv1a(origin, hash);
    uint32_t folded = uint32_t(hash ^ (hash >> 32));
    return hex_digits((folded ^ (folded >> 16)) & 0xffff, int(CHECK_DIGITS));
}

// What a temporary's name tells of its maker.
struct temp_maker {
    pid_t pid = 0;
    bool here = false;  // made on this machine, in this namespace: the process id can be asked
};

// A process id as the module writes it: decimal, no sign, no leading zero.
bool read_pid(std::string_view text, pid_t& pid)
{
    if (text.empty() || text.size() > PID_DIGITS_MAX || text[0] == '0' || !std::all_of(text.begin(), text.end(), is_digit))
        return false;
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value != long(pid_t(value))) return false;
    pid = pid_t(value);
    return true;
}

// Whether `unique` is what the kind puts at the end of its names.
bool is_unique_part(std::string_view unique, const zev_temp_kind& kind)
{
    switch (kind.unique) {
    case zev_temp_unique::mkstemp:
        return unique.size() == 6 && std::all_of(unique.begin(), unique.end(), is_letter_or_digit);
    case zev_temp_unique::attempt: {
        pid_t n = 0;
        return read_pid(unique, n) && n <= ZEV_TEMP_ATTEMPTS;
    }
    case zev_temp_unique::fixed:
        return unique == kind.fixed_tail;
    }
    return false;
}

// Reads "<pid>-<origin><check>-<unique>", the part of a name after ".<kind>-", to its very end.
bool read_maker(std::string_view rest, const zev_temp_kind& kind, temp_maker& maker)
{
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !read_pid(rest.substr(0, dash), maker.pid)) return false;
    std::string_view pid = rest.substr(0, dash);
    std::string_view after = rest.substr(dash + 1);
    const size_t field = ORIGIN_DIGITS + CHECK_DIGITS;
    if (after.size() <= field || after[field] != '-') return false;
    std::string_view origin = after.substr(0, ORIGIN_DIGITS);
    if (!std::all_of(origin.begin(), origin.end(), is_hex_digit) || std::none_of(origin.begin(), origin.end(), is_hex_letter))
        return false;
    if (after.substr(ORIGIN_DIGITS, CHECK_DIGITS) != check_digits(kind.name, pid, origin)) return false;
    if (!is_unique_part(after.substr(field + 1), kind)) return false;
    maker.here = origin == zev_temp_origin() && origin != UNKNOWN_ORIGIN;
    return true;
}

std::string marker_of(const zev_temp_kind& kind) { return std::string(".") + kind.name + "-"; }

// Whether `name` is a temporary of `kind` ("<name>.<kind>-<pid>-..."; `marker` is
// marker_of(kind)), and who made it.
bool read_temp_name(std::string_view name, const zev_temp_kind& kind, const std::string& marker, temp_maker& maker)
{
    for (size_t at = name.find(marker, 1); at != std::string_view::npos; at = name.find(marker, at + 1))
        if (read_maker(name.substr(at + marker.size()), kind, maker)) return true;
    return false;
}

bool process_is_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// A maker that can be asked decides alone: gone, the entry is a leftover; alive, it may still
// be using it, however old it looks (a folder set aside keeps its own times). Only a maker that
// cannot be asked leaves the decision to the entry's age.
bool is_stale(const temp_maker& maker, const struct stat& st, time_t now)
{
    if (maker.here) return maker.pid != ::getpid() && process_is_gone(maker.pid);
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

void sweep(const std::string& folder, const zev_temp_kind& kind)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int fd = ::dirfd(dir);
    const time_t now = std::time(nullptr);
    const std::string marker = marker_of(kind);
    while (dirent* entry = ::readdir(dir)) {
        temp_maker maker;
        if (!read_temp_name(entry->d_name, kind, marker, maker)) continue;
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Only the type this kind of temporary has: a user's folder named like a temporary
        // file, or a link, is not ours.
        bool ours = kind.type == zev_temp_type::file ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode);
        if (!ours || !is_stale(maker, st, now)) continue;
        if (kind.type == zev_temp_type::file) {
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

std::string zev_temp_tail(const zev_temp_kind& kind, pid_t pid, std::string_view origin)
{
    const std::string digits = std::to_string(pid);
    return std::string(".") + kind.name + "-" + digits + "-" + std::string(origin) + check_digits(kind.name, digits, origin) + "-";
}

std::string zev_temp_name_start(const std::string& target, const zev_temp_kind& kind)
{
    std::string path = target;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    size_t at = path.find_last_of("/\\");
    std::string folder = at == std::string::npos ? std::string() : path.substr(0, at + 1);
    std::string name = at == std::string::npos ? path : path.substr(at + 1);
    std::string tail = zev_temp_tail(kind, ::getpid(), zev_temp_origin());
    if (name.size() + tail.size() + ZEV_TEMP_UNIQUE_ROOM > NAME_MAX) {
        size_t keep = NAME_MAX - ZEV_TEMP_UNIQUE_ROOM - tail.size() - CUT_MARK_LENGTH;
        // Cut between characters, not inside one.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        uint64_t hash = fnv1a(name);
        name = name.substr(0, keep) + "~" + hex_digits(uint32_t(hash ^ (hash >> 32)), 8);
    }
    return folder + name + tail;
}

std::string zev_temp_name(const std::string& target, const zev_temp_kind& kind, int attempt)
{
    std::string start = zev_temp_name_start(target, kind);
    switch (kind.unique) {
    case zev_temp_unique::mkstemp: return start + "XXXXXX";
    case zev_temp_unique::attempt: return start + std::to_string(attempt);
    case zev_temp_unique::fixed: return start + kind.fixed_tail;
    }
    return start;
}

bool zev_is_temp_name(std::string_view name, const zev_temp_kind& kind)
{
    temp_maker maker;
    return read_temp_name(name, kind, marker_of(kind), maker);
}

void zev_remove_stale_temps(const std::string& target, const zev_temp_kind& kind)
{
    std::string folder = zev_os_folder_of(target);
    folder_key key;
    if (!identify_folder(folder, key)) return;
    swept_folders& s = swept();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.owner != ::getpid()) {
            s.done.clear();
            s.owner = ::getpid();
        }
        if (!s.done.emplace(key, kind.name).second) return;
    }
    sweep(folder, kind);
}

void zev_sweep_temps_again(const std::string& target)
{
    folder_key key;
    if (!identify_folder(zev_os_folder_of(target), key)) return;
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
