// INI profile files: parsing into an index of sections and keys, lookups, and in-place edits
// written atomically under a lock on the file's folder.
#include "platform/profile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_sync.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/winerror.h"

namespace {

// A profile larger than this is not read (it reads as missing) and not rewritten (writes fail),
// so a runaway file can neither exhaust memory nor be clobbered.
constexpr size_t MAX_PROFILE_BYTES = size_t(64) << 20;
constexpr size_t CACHED_FILES = 16;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char fold_char(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string fold(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = fold_char(c);
    return out;
}

// [begin, end) with blanks trimmed off both sides.
void trim_range(const std::string& s, size_t& begin, size_t& end)
{
    while (begin < end && is_blank(s[begin])) ++begin;
    while (end > begin && is_blank(s[end - 1])) --end;
}

struct ini_line {
    size_t begin = 0;  // first byte of the line
    size_t end = 0;    // one past the last byte before the line end
    size_t next = 0;   // start of the next line
    enum kind_t { other, blank, comment, section, entry } kind = other;
    size_t name_begin = 0, name_end = 0;    // section or key name, trimmed
    size_t value_begin = 0, value_end = 0;  // entry value, trimmed, one pair of quotes removed
};

struct ini_section {
    size_t header = 0;         // line index of its header
    size_t last_line = 0;      // last line before the next header
    size_t last_content = 0;   // last line that is not blank
    std::unordered_map<std::string, size_t> keys;  // folded key -> line of its first entry
    std::vector<size_t> key_order;                 // first entries in file order
};

struct ini_file {
    std::string content;
    std::vector<ini_line> lines;
    std::vector<ini_section> sections;                  // first occurrences, in file order
    std::unordered_map<std::string, size_t> by_name;    // folded name -> index in sections

    std::string_view name_of(const ini_line& l) const
    {
        return std::string_view(content).substr(l.name_begin, l.name_end - l.name_begin);
    }
    std::string_view value_of(const ini_line& l) const
    {
        return std::string_view(content).substr(l.value_begin, l.value_end - l.value_begin);
    }
    const ini_section* find_section(const char* name) const
    {
        auto it = by_name.find(fold(name));
        return it == by_name.end() ? nullptr : &sections[it->second];
    }
    const ini_line* find_entry(const ini_section& s, const char* key) const
    {
        auto it = s.keys.find(fold(key));
        return it == s.keys.end() ? nullptr : &lines[it->second];
    }
};

void classify(ini_file& f, ini_line& l)
{
    const std::string& s = f.content;
    size_t b = l.begin, e = l.end;
    if (l.begin == 0 && s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) b = std::min(e, size_t(3));
    trim_range(s, b, e);
    if (b == e) { l.kind = ini_line::blank; return; }
    if (s[b] == ';') { l.kind = ini_line::comment; return; }
    if (s[b] == '[') {
        size_t close = s.find(']', b + 1);
        size_t ne = (close == std::string::npos || close > e) ? e : close;
        size_t nb = b + 1;
        trim_range(s, nb, ne);
        l.kind = ini_line::section;
        l.name_begin = nb;
        l.name_end = ne;
        return;
    }
    size_t eq = s.find('=', b);
    if (eq == std::string::npos || eq >= e) { l.kind = ini_line::other; return; }
    size_t kb = b, ke = eq;
    trim_range(s, kb, ke);
    size_t vb = eq + 1, ve = e;
    trim_range(s, vb, ve);
    if (ve - vb >= 2 && (s[vb] == '"' || s[vb] == '\'') && s[ve - 1] == s[vb]) {
        ++vb;
        --ve;
    }
    l.kind = ini_line::entry;
    l.name_begin = kb;
    l.name_end = ke;
    l.value_begin = vb;
    l.value_end = ve;
}

void parse(ini_file& f)
{
    const std::string& s = f.content;
    f.lines.clear();
    f.sections.clear();
    f.by_name.clear();
    const size_t none = size_t(-1), ignored = size_t(-2);
    size_t current = none;  // index in f.sections, or none/ignored (a repeated section)
    size_t pos = 0;
    while (pos < s.size()) {
        ini_line l;
        l.begin = pos;
        size_t e = pos;
        while (e < s.size() && s[e] != '\r' && s[e] != '\n') ++e;
        l.end = e;
        l.next = e;
        if (e < s.size()) l.next = (s[e] == '\r' && e + 1 < s.size() && s[e + 1] == '\n') ? e + 2 : e + 1;
        pos = l.next;
        classify(f, l);
        size_t index = f.lines.size();
        f.lines.push_back(l);

        if (l.kind == ini_line::section) {
            std::string key = fold(f.name_of(l));
            if (f.by_name.count(key)) {
                current = ignored;
            } else {
                current = f.sections.size();
                f.by_name.emplace(std::move(key), current);
                ini_section sec;
                sec.header = sec.last_line = sec.last_content = index;
                f.sections.push_back(std::move(sec));
            }
            continue;
        }
        if (current == none || current == ignored) continue;
        ini_section& sec = f.sections[current];
        sec.last_line = index;
        if (l.kind != ini_line::blank) sec.last_content = index;
        if (l.kind == ini_line::entry) {
            auto ins = sec.keys.emplace(fold(f.name_of(l)), index);
            if (ins.second) sec.key_order.push_back(index);
        }
    }
}

struct cached_file {
    zev_file_stamp stamp;
    std::shared_ptr<const ini_file> file;
};

std::mutex g_cache_mutex;
std::unordered_map<std::string, cached_file> g_cache;

// Reads and parses a file; null when it is missing, unreadable or too large.
std::shared_ptr<const ini_file> read_fresh(const std::string& os_path)
{
    zev_file_stamp st;
    if (zev_file_stamp_of(os_path, st) && size_t(st.size) > MAX_PROFILE_BYTES) return nullptr;
    auto f = std::make_shared<ini_file>();
    if (!zev_read_file(os_path.c_str(), f->content, MAX_PROFILE_BYTES)) return nullptr;
    parse(*f);
    return f;
}

std::shared_ptr<const ini_file> load(const std::string& os_path)
{
    zev_file_stamp st;
    if (!zev_file_stamp_of(os_path, st)) return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_cache_mutex);
        auto it = g_cache.find(os_path);
        if (it != g_cache.end() && it->second.stamp == st) return it->second.file;
    }
    auto f = read_fresh(os_path);
    if (!f) return nullptr;
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    if (g_cache.size() >= CACHED_FILES) g_cache.clear();
    g_cache[os_path] = cached_file{st, f};
    return f;
}

void remember(const std::string& os_path, std::shared_ptr<const ini_file> f)
{
    zev_file_stamp st;
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    if (f && zev_file_stamp_of(os_path, st)) {
        if (g_cache.size() >= CACHED_FILES) g_cache.clear();
        g_cache[os_path] = cached_file{st, std::move(f)};
    } else {
        g_cache.erase(os_path);
    }
}

std::string windows_folder()
{
    char buf[MAX_PATH + 1] = {};
    UINT n = GetWindowsDirectoryA(buf, sizeof buf);
    return (n > 0 && n < sizeof buf) ? std::string(buf, n) : std::string("C:\\Windows");
}

bool is_bare_name(const char* name) { return !std::strpbrk(name, "\\/"); }

DWORD copy_text(std::string_view text, LPSTR out, DWORD size)
{
    size_t n = std::min<size_t>(text.size(), size - 1);
    if (n) std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return DWORD(n);
}

// Names as a list of zero-ended texts and a final zero, cut to fit as documented.
DWORD copy_list(const std::vector<std::string_view>& names, LPSTR out, DWORD size)
{
    std::string list;
    for (std::string_view n : names) {
        list.append(n);
        list.push_back('\0');
    }
    if (list.size() + 1 <= size) {
        std::memcpy(out, list.data(), list.size());
        out[list.size()] = '\0';
        return DWORD(list.size());
    }
    if (size < 2) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, list.data(), size - 2);
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

const char CR_LF[] = "\r\n";

// What a value reads back as once written: blanks trimmed, one pair of quotes removed.
std::string_view read_form(std::string_view v)
{
    while (!v.empty() && is_blank(v.front())) v.remove_prefix(1);
    while (!v.empty() && is_blank(v.back())) v.remove_suffix(1);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return v;
}

// The new content of a file after the write; false when nothing changes.
bool edit(const ini_file* f, const char* section, const char* key, const char* value, std::string& out)
{
    const std::string empty;
    const std::string& s = f ? f->content : empty;
    const ini_section* sec = f ? f->find_section(section) : nullptr;

    if (!key) {  // delete the whole section
        if (!sec) return false;
        const ini_line& first = f->lines[sec->header];
        const ini_line& last = f->lines[sec->last_line];
        out = s.substr(0, first.begin) + s.substr(last.next);
        return true;
    }
    const ini_line* entry = sec ? f->find_entry(*sec, key) : nullptr;
    if (!value) {  // delete the key: every line of it, so that no later copy takes its place
        if (!entry) return false;
        std::string folded = fold(key);
        out.clear();
        size_t kept = 0;
        for (size_t i = sec->header + 1; i <= sec->last_line; ++i) {
            const ini_line& l = f->lines[i];
            if (l.kind != ini_line::entry || fold(f->name_of(l)) != folded) continue;
            out.append(s, kept, l.begin - kept);
            kept = l.next;
        }
        out.append(s, kept, std::string::npos);
        return true;
    }
    if (entry) {  // replace in place, keeping the key as it is written and the line's end
        // An unchanged value leaves the file alone (settings are written back on every read).
        if (!std::strpbrk(value, "\r\n") && read_form(value) == f->value_of(*entry)) return false;
        std::string line(f->name_of(*entry));
        line += '=';
        line += value;
        out = s.substr(0, entry->begin) + line + s.substr(entry->end);
        return true;
    }
    std::string line = std::string(key) + "=" + value + CR_LF;
    if (sec) {  // append after the section's last line that is not blank
        const ini_line& after = f->lines[sec->last_content];
        std::string insert = (after.next == after.end) ? CR_LF + line : line;
        out = s.substr(0, after.next) + insert + s.substr(after.next);
        return true;
    }
    out = s;
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += CR_LF;
    out += "[";
    out += section;
    out += "]";
    out += CR_LF;
    out += line;
    return true;
}

}  // namespace

std::string zev_profile_os_path(const char* file_name)
{
    if (!file_name) file_name = "win.ini";
    if (is_bare_name(file_name)) return zev_os_path(windows_folder() + "\\" + file_name);
    return zev_os_path(file_name);
}

void zev_profile_cache_clear()
{
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    g_cache.clear();
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR returned,
                               DWORD size, LPCSTR file_name)
{
    if (!returned || size == 0) return 0;
    std::shared_ptr<const ini_file> f = load(zev_profile_os_path(file_name));

    if (!section || !key) {
        std::vector<std::string_view> names;
        if (f && !section) {
            for (const ini_section& s : f->sections) names.push_back(f->name_of(f->lines[s.header]));
        } else if (f) {
            if (const ini_section* s = f->find_section(section))
                for (size_t i : s->key_order) names.push_back(f->name_of(f->lines[i]));
        }
        return copy_list(names, returned, size);
    }

    if (f) {
        if (const ini_section* s = f->find_section(section))
            if (const ini_line* l = f->find_entry(*s, key)) return copy_text(f->value_of(*l), returned, size);
    }
    std::string_view def = default_text ? default_text : "";
    while (!def.empty() && is_blank(def.back())) def.remove_suffix(1);
    return copy_text(def, returned, size);
}

bool zev_profile_name_is_writable(const char* name)
{
    return !name || std::strpbrk(name, "=[];\r\n") == nullptr;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file_name)
{
    if (!section) return (!key && !value) ? TRUE : FALSE;  // all null: nothing cached to flush
    if (!zev_profile_name_is_writable(section) || !zev_profile_name_is_writable(key)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const char* name = file_name ? file_name : "win.ini";
    std::string os_path = zev_profile_os_path(name);
    std::string folder = std::filesystem::path(os_path).parent_path().string();
    if (is_bare_name(name)) {
        // The Windows folder is the system's own and always there.
        std::error_code ec;
        std::filesystem::create_directories(folder.empty() ? "." : folder, ec);
    }
    // Each failure leaves its reason in the last error, for the caller's report.
    auto failed = [name](int err) {
        zev_set_last_error_from_errno(err, name);
        return FALSE;
    };
    zev_folder_lock lock(folder);
    if (!lock.ok()) return failed(errno);

    std::shared_ptr<const ini_file> f;
    zev_file_stamp st;
    if (zev_file_stamp_of(os_path, st)) {
        errno = 0;
        f = load(os_path);  // the cached parse when the file is unchanged on disk
        // Unreadable or too large: never replace what we could not read.
        if (!f) return failed(errno ? errno : EFBIG);
    } else {
        struct stat sb;
        if (::stat(os_path.c_str(), &sb) == 0) return failed(EISDIR);  // a folder or device of that name
    }

    std::string out;
    if (!edit(f.get(), section, key, value, out)) return TRUE;
    if (!zev_write_file_atomic(os_path.c_str(), out)) {
        int err = errno;
        remember(os_path, nullptr);
        return failed(err);
    }
    auto updated = std::make_shared<ini_file>();
    updated->content = std::move(out);
    parse(*updated);
    remember(os_path, std::move(updated));
    return TRUE;
}

namespace {

std::string app_profile_key(LPCSTR registry_key, LPCSTR profile_name, LPCSTR section)
{
    return std::string("Software\\") + (registry_key ? registry_key : "") + "\\" +
           (profile_name ? profile_name : "") + "\\" + (section ? section : "");
}

bool app_profile_query(LPCSTR registry_key, LPCSTR profile_name, LPCSTR section, LPCSTR entry,
                       DWORD& type, std::string& data)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, app_profile_key(registry_key, profile_name, section).c_str(), 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    LONG rc = RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        data.assign(size, '\0');
        rc = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &size);
        data.resize(rc == ERROR_SUCCESS ? size : 0);
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL app_profile_set(LPCSTR registry_key, LPCSTR profile_name, LPCSTR section, LPCSTR entry, DWORD type,
                     const void* data, DWORD size)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, app_profile_key(registry_key, profile_name, section).c_str(), 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    LONG rc = RegSetValueExA(key, entry, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace

UINT zev_app_profile_get_int(LPCSTR registry_key, LPCSTR profile_name, LPCSTR section, LPCSTR entry,
                             int default_value)
{
    DWORD type = 0;
    std::string data;
    if (!app_profile_query(registry_key, profile_name, section, entry, type, data) || type != REG_DWORD ||
        data.size() != sizeof(DWORD))
        return UINT(default_value);
    DWORD v;
    std::memcpy(&v, data.data(), sizeof v);
    return v;
}

BOOL zev_app_profile_write_int(LPCSTR registry_key, LPCSTR profile_name, LPCSTR section, LPCSTR entry,
                               int value)
{
    DWORD v = DWORD(value);
    return app_profile_set(registry_key, profile_name, section, entry, REG_DWORD, &v, sizeof v);
}

bool zev_app_profile_get_binary(LPCSTR registry_key, LPCSTR profile_name, LPCSTR section, LPCSTR entry,
                                std::string& data)
{
    DWORD type = 0;
    data.clear();
    if (!app_profile_query(registry_key, profile_name, section, entry, type, data) || type != REG_BINARY) {
        data.clear();
        return false;
    }
    return true;
}

BOOL zev_app_profile_write_binary(LPCSTR registry_key, LPCSTR profile_name, LPCSTR section, LPCSTR entry,
                                  const void* data, UINT size)
{
    return app_profile_set(registry_key, profile_name, section, entry, REG_BINARY, data, size);
}
