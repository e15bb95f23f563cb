// The registry store: hives held in memory as trees of keys, read from and written to one text
// file each, with the values the system provides laid over them.
#include "platform/registry.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/fault.h"
#include "platform/file_sync.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"

namespace {

// A larger hive file is not read (its keys are missing) and never replaced.
constexpr size_t MAX_HIVE_BYTES = size_t(64) << 20;
// The first line of every written hive; parse_hive marks a file damaged when its first line
// differs, yet still reads what it can.
constexpr const char* MAGIC = "ZEV-REGISTRY 1";

// Lowers ASCII capitals only, so map keys match without regard to case; all other bytes are kept,
// and "Content Type" folds to "content type".
std::string fold(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

typedef std::string (*text_provider)();

// One typed value: data holds the raw bytes, and texts of REG_SZ and REG_EXPAND_SZ include their
// terminating zero.
struct reg_value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
    bool provided = false;             // laid over by the system, not stored
    text_provider provider = nullptr;  // asked at each read; "" means the value is missing
};

// A node of a hive tree: both maps are keyed by folded names while name keeps the first spelling,
// and each subkey is owned by its parent.
struct reg_key {
    std::string name;
    bool provided = false;  // exists only to hold provided values
    std::map<std::string, std::unique_ptr<reg_key>> subkeys;  // folded name -> key
    std::map<std::string, reg_value> values;                  // folded name -> value
};

// Per-hive state kept between calls; refresh compares os_path, present and stamp with the disk to
// decide whether root must be rebuilt.
struct hive {
    const char* name;
    uintptr_t id;
    std::unique_ptr<reg_key> root;
    std::string os_path;  // the file the tree was read from
    zev_file_stamp stamp;
    bool present = false;  // the file existed when read
    bool loaded = false;
    bool damaged = false;     // lines were skipped when it was read
    bool unreadable = false;  // the file is there but could not be read: never replace it
};

// The array order sets the hive index used by seeds and handles: 0 is HKEY_CLASSES_ROOT, 1
// HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE; id equals the predefined HKEY value.
hive g_hives[] = {
    {"HKEY_CLASSES_ROOT", 0x80000000u, nullptr, {}, {}, false, false, false, false},
    {"HKEY_CURRENT_USER", 0x80000001u, nullptr, {}, {}, false, false, false, false},
    {"HKEY_LOCAL_MACHINE", 0x80000002u, nullptr, {}, {}, false, false, false, false},
};
constexpr int HIVES = int(sizeof g_hives / sizeof g_hives[0]);

// What an opened HKEY points to: a hive index and a path, so each call walks the tree again and
// notices a key deleted meanwhile.
struct reg_handle {
    int hive;
    std::vector<std::string> path;  // folded components from the hive's root
};

// A value, or a key alone, laid over a hive by apply_seeds: text is a fixed REG_SZ text, and
// provider, when set, replaces it at each read.
struct seed {
    int hive;
    std::string key_path;
    std::string value_name;  // with an empty text and no provider: the key alone
    std::string text;
    text_provider provider = nullptr;
};

// Guards the hive trees, the handle set and the seed list; the entry points take it before refresh
// or mutate run.
std::mutex g_mutex;
// Every handle given out and not yet closed, so resolve and RegCloseKey can refuse a pointer that
// was never issued or is already freed.
std::unordered_set<reg_handle*> g_handles;
std::vector<seed> g_seeds;

// ---- text form -------------------------------------------------------------------------------

bool must_escape(unsigned char c, bool in_path)
{
    // Control bytes and '%' are always escaped so each entry stays on one line and '%' can only
    // start an escape; names and texts also escape '"' so the first closing quote is the real one.
    if (c < 0x20 || c == 0x7F || c == '%') return true;
    return in_path ? (c == '[' || c == ']') : (c == '"' || c == '[' || c == ']');
}

std::string escape(std::string_view s, bool in_path)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (must_escape(c, in_path)) {
            // Each escaped byte becomes '%' and two lowercase hex digits: a tab (0x09) is written
            // as %09.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool unescape(std::string_view s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // An escape needs two more characters after '%': a "%4" at the end fails the whole text
        // rather than being copied.
        if (i + 2 >= s.size()) return false;
        int hi = hex_digit(s[i + 1]), lo = hex_digit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool parse_hex_bytes(std::string_view s, std::string& out)
{
    out.clear();
    // An odd digit count cannot form whole bytes, so "abc" is refused; "0a1b" gives the two bytes
    // 0x0a and 0x1b.
    if (s.size() % 2) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi * 16 + lo);
    }
    return true;
}

std::string hex_bytes(std::string_view s)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

std::vector<std::string> split_path(std::string_view path)
{
    std::vector<std::string> parts;
    size_t i = 0;
    // Splits on every backslash and keeps empty pieces: "a\b" gives {"a","b"}, a doubled backslash
    // gives an empty middle piece, and "" gives {""}; callers reject empty pieces themselves.
    while (i <= path.size()) {
        size_t j = path.find('\\', i);
        if (j == std::string_view::npos) j = path.size();
        parts.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// Walks (and with `create`, makes) the keys of a path; null when one is missing.
reg_key* walk(reg_key& root, const std::vector<std::string>& parts, bool create, bool provided,
              bool* created = nullptr)
{
    reg_key* k = &root;
    for (const std::string& part : parts) {
        std::string f = fold(part);
        auto it = k->subkeys.find(f);
        if (it == k->subkeys.end()) {
            if (!create) return nullptr;
            auto child = std::make_unique<reg_key>();
            // The new key keeps the caller's spelling while its map key is folded, so later
            // spellings of the same name reuse it.
            child->name = part;
            // Only keys made here take the provided mark; keys already in the tree keep theirs, so
            // a seed never hides a stored key.
            child->provided = provided;
            it = k->subkeys.emplace(f, std::move(child)).first;
            if (created) *created = true;
        }
        k = it->second.get();
    }
    return k;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A quoted name or text at the start of `s` ("..." with escapes); `s` moves past it.
bool take_quoted(std::string_view& s, std::string& out)
{
    s = trim(s);
    if (s.empty() || s.front() != '"') return false;
    // Because '"' inside names and texts is always written as %22, the first quote after the
    // opening one ends the string.
    size_t close = s.find('"', 1);
    if (close == std::string_view::npos) return false;
    if (!unescape(s.substr(1, close - 1), out)) return false;
    s.remove_prefix(close + 1);
    return true;
}

std::string_view take_word(std::string_view& s)
{
    s = trim(s);
    size_t n = 0;
    while (n < s.size() && s[n] != ' ' && s[n] != '\t') ++n;
    std::string_view w = s.substr(0, n);
    s.remove_prefix(n);
    return w;
}

bool parse_value_line(std::string_view line, reg_value& v)
{
    std::string_view s = line;
    if (!take_quoted(s, v.name)) return false;
    s = trim(s);
    if (s.empty() || s.front() != '=') return false;
    s.remove_prefix(1);
    std::string_view kind = take_word(s);
    if (kind == "sz" || kind == "expand_sz") {
        v.type = kind == "sz" ? REG_SZ : REG_EXPAND_SZ;
        // The text must be the last thing on the line; the terminating zero is added back so the
        // data matches what RegSetValueExA stores.
        if (!take_quoted(s, v.data) || !trim(s).empty()) return false;
        v.data += '\0';
        return true;
    }
    if (kind == "dword") {
        std::string_view num = take_word(s);
        // At most ten decimal digits, then the range check: 4294967295 is read, 4294967296 is
        // refused.
        if (num.empty() || num.size() > 10 || !trim(s).empty()) return false;
        unsigned long long n = 0;
        for (char c : num) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + unsigned(c - '0');
        }
        if (n > 0xFFFFFFFFull) return false;
        DWORD d = DWORD(n);
        v.type = REG_DWORD;
        // The four bytes are kept in host byte order, the layout RegQueryValueExA copies out.
        v.data.assign(reinterpret_cast<const char*>(&d), sizeof d);
        return true;
    }
    if (kind == "binary") {
        v.type = REG_BINARY;
        std::string_view bytes = take_word(s);
        return trim(s).empty() && parse_hex_bytes(bytes, v.data);
    }
    if (kind == "type") {
        std::string_view num = take_word(s);
        if (num.empty() || num.size() > 10) return false;
        unsigned long long n = 0;
        for (char c : num) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + unsigned(c - '0');
        }
        if (n > 0xFFFFFFFFull) return false;
        v.type = DWORD(n);
        std::string_view bytes = take_word(s);
        // The byte list may be empty, giving a value of no bytes.
        return trim(s).empty() && parse_hex_bytes(bytes, v.data);
    }
    return false;
}

// Reads the hive file's text into a tree; answers whether any line had to be skipped.
bool parse_hive(std::string_view text, reg_key& root)
{
    bool damaged = false;
    bool first = true;
    reg_key* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t e = text.find('\n', pos);
        if (e == std::string_view::npos) e = text.size();
        std::string_view line = trim(text.substr(pos, e - pos));
        pos = e + 1;
        if (first) {
            first = false;
            // Only the first line is checked for the header; when it differs it is also parsed as
            // content below.
            if (line == MAGIC) continue;
            damaged = true;  // not our header: read what can be read, keep the original aside
        }
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // The header must end in ']' as its last character; "[a]b" or "[a" marks damage and
            // drops current, so the value lines that follow count as damage too.
            size_t close = line.rfind(']');
            std::string path;
            if (close == std::string_view::npos || close != line.size() - 1 ||
                !unescape(line.substr(1, close - 1), path)) {
                damaged = true;
                current = nullptr;
                continue;
            }
            // The path "[]" names the hive's root, where write_key puts values stored on the root.
            if (path.empty()) {
                current = &root;
                continue;
            }
            std::vector<std::string> parts = split_path(path);
            bool bad = false;
            for (const std::string& p : parts) bad = bad || p.empty();
            if (bad) {
                damaged = true;
                current = nullptr;
                continue;
            }
            current = walk(root, parts, true, false);
            continue;
        }
        reg_value v;
        // A value line with no valid key header above it has nowhere to go and counts as damage.
        if (!current || !parse_value_line(line, v)) {
            damaged = true;
            continue;
        }
        std::string key = fold(v.name);
        current->values.emplace(std::move(key), std::move(v));  // the first of two equal names wins
    }
    return damaged;
}

bool has_stored_content(const reg_key& k)
{
    // A key counts as stored once mark_stored has cleared its provided mark; keys made only for
    // seeds stay provided and are left out of the file.
    return !k.provided;
}

void write_key(const reg_key& k, const std::string& path, std::string& out)
{
    // Provided values are never written, so they alone do not make a key appear in the file.
    bool any_stored_value = false;
    for (const auto& [f, v] : k.values) any_stored_value = any_stored_value || !v.provided;
    bool stored_child = false;
    for (const auto& [f, sub] : k.subkeys) stored_child = stored_child || !sub->provided;
    // A key is written when it holds values, or as a leaf; keys above are implied by the paths.
    if (has_stored_content(k) && (any_stored_value || (!path.empty() && !stored_child))) {
        out += "[" + escape(path, true) + "]\n";
        for (const auto& [f, v] : k.values) {
            if (v.provided) continue;
            out += "\"" + escape(v.name, false) + "\" = ";
            // Only a text ending in its zero takes the sz form, which drops that zero; a text
            // without one falls to the generic type line so no byte is lost.
            bool text_form = (v.type == REG_SZ || v.type == REG_EXPAND_SZ) && !v.data.empty() && v.data.back() == '\0';
            if (text_form) {
                out += v.type == REG_SZ ? "sz \"" : "expand_sz \"";
                out += escape(std::string_view(v.data).substr(0, v.data.size() - 1), false);
                out += "\"";
            } else if (v.type == REG_DWORD && v.data.size() == 4) {
                DWORD d;
                std::memcpy(&d, v.data.data(), 4);
                out += "dword " + std::to_string(d);
            } else if (v.type == REG_BINARY) {
                out += "binary " + hex_bytes(v.data);
            } else {
                out += "type " + std::to_string(v.type) + " " + hex_bytes(v.data);
            }
            out += "\n";
        }
    }
    // Children are visited even when this key is not written, so stored keys below a provided one
    // still reach the file; paths join the kept spellings with a backslash.
    for (const auto& [f, sub] : k.subkeys) write_key(*sub, path.empty() ? sub->name : path + "\\" + sub->name, out);
}

std::string serialize(const hive& h)
{
    // The comment line after the header is skipped by parse_hive like any line starting with ';'.
    std::string out = std::string(MAGIC) + "\n; registry hive " + h.name + "\n";
    write_key(*h.root, "", out);
    return out;
}

// ---- provided values -------------------------------------------------------------------------

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    // An empty variable is treated as unset, so an empty ZEV_REGISTRY_DIR falls through to the
    // next choice.
    return (v && *v) ? std::string(v) : std::string();
}

std::string computer_name()
{
    char buf[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof buf;
    // On success size holds the name's length, so the text stops there; if the call fails the name
    // reads "LOCALHOST".
    return GetComputerNameA(buf, &size) ? std::string(buf, size) : std::string("LOCALHOST");
}

// The documents folder when there is one (the shell answers S_OK); "" otherwise.
std::string documents_folder()
{
    char buf[MAX_PATH + 1] = {};
    return SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, buf) == S_OK ? std::string(buf) : std::string();
}

// Built afresh at each call: fixed keys, two provided values, the content types of hive 0, then
// the seeds registered at run time.
std::vector<seed> all_seeds()
{
    std::vector<seed> s = {
        // The top keys every system has (keys only).
        {1, "Software", "", ""},
        {2, "SOFTWARE", "", ""},
        {2, "SYSTEM", "", ""},
        {2, "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName", "ComputerName", "",
         &computer_name},
        {2, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Personal", "",
         &documents_folder},
    };
    static const char* const types[][2] = {
        {".txt", "text/plain"},       {".htm", "text/html"},         {".html", "text/html"},
        {".xml", "text/xml"},         {".csv", "text/csv"},          {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},      {".png", "image/png"},         {".gif", "image/gif"},
        {".bmp", "image/bmp"},        {".tif", "image/tiff"},        {".tiff", "image/tiff"},
        {".pdf", "application/pdf"},  {".zip", "application/zip"},   {".rtf", "application/rtf"},
    };
    // Each extension becomes a key under HKEY_CLASSES_ROOT with a fixed text, for example
    // HKCR\.png "Content Type" = "image/png".
    for (const auto& t : types) s.push_back({0, t[0], "Content Type", t[1]});
    // Registered seeds come last, so for the same key and name the built-in value wins in
    // apply_seeds.
    s.insert(s.end(), g_seeds.begin(), g_seeds.end());
    return s;
}

void apply_seeds(int index, reg_key& root)
{
    for (const seed& s : all_seeds()) {
        if (s.hive != index) continue;
        // Keys the path needs are created as provided; the HKLM paths "SOFTWARE" and
        // "Software\..." fold to one key, kept in the spelling met first.
        reg_key* k = walk(root, split_path(s.key_path), true, true);
        if (s.value_name.empty() && s.text.empty() && !s.provider) continue;  // a key only
        std::string f = fold(s.value_name);
        // A value already in the tree, read from the file or from an earlier seed, is never
        // overwritten.
        if (k->values.count(f)) continue;
        reg_value v;
        v.name = s.value_name;
        v.type = REG_SZ;
        // A provider's value starts as the empty text plus its zero; RegQueryValueExA replaces it
        // at each read.
        v.data = s.text + '\0';
        v.provided = true;
        v.provider = s.provider;
        k->values.emplace(std::move(f), std::move(v));
    }
}

// ---- hives -----------------------------------------------------------------------------------

std::string hive_path(const hive& h) { return zev_registry_folder() + "/" + h.name + ".hive"; }

// Brings the tree in step with the file (read again when another process changed it).
void refresh(int index)
{
    hive& h = g_hives[index];
    std::string path = hive_path(h);
    zev_file_stamp st;
    bool present = zev_file_stamp_of(path, st);
    // Nothing changed on disk since the last read: same folder, same presence, same stamp; an
    // absent file needs no stamp comparison.
    if (h.loaded && h.os_path == path && h.present == present && (!present || h.stamp == st)) return;

    // The tree is rebuilt from scratch, which also drops provider texts and any change held only
    // in memory.
    h.root = std::make_unique<reg_key>();
    h.damaged = false;
    h.unreadable = false;
    if (present) {
        std::string text;
        if (size_t(st.size) <= MAX_HIVE_BYTES && zev_read_file(path.c_str(), text, MAX_HIVE_BYTES))
            h.damaged = parse_hive(text, *h.root);
        else h.unreadable = true;  // unreadable or too large: tried again on the next call
    }
    // Seeds are laid over after the file is read, so stored keys and values take precedence over
    // provided ones.
    apply_seeds(index, *h.root);
    h.os_path = path;
    h.stamp = st;
    h.present = present;
    // An unreadable hive stays unloaded, so each call tries to read it again; meanwhile reads see
    // only the seeds and mutate refuses changes.
    h.loaded = !h.unreadable;
}

// Runs a change on a hive under the folder lock and writes the file when it changed something.
template <class F>
LSTATUS mutate(int index, F&& change)
{
    std::string folder = zev_registry_folder();
    std::error_code ec;
    // The folder is made first so it can be locked and a hive file written into it; an error here
    // is ignored.
    std::filesystem::create_directories(folder, ec);
    zev_folder_lock lock(folder);
    // Read again under the lock, so the change is applied to the current file and does not
    // overwrite another process's write.
    refresh(index);
    hive& h = g_hives[index];
    if (h.unreadable) return ERROR_ACCESS_DENIED;
    bool changed = false;
    LSTATUS rc = change(*h.root, changed);
    // A change that left the tree as it was skips the write, keeping the file and its stamp
    // unchanged.
    if (rc != ERROR_SUCCESS || !changed) return rc;

    // Before a damaged file is rewritten its bytes are kept as "<hive>.hive.damaged", since the
    // skipped lines would otherwise be lost; if reading fails, a plain file copy is tried.
    if (h.damaged && h.present) {
        std::string original;
        if (zev_read_file(h.os_path.c_str(), original, MAX_HIVE_BYTES)) {
            zev_write_file_atomic((h.os_path + ".damaged").c_str(), original);
        } else {
            std::filesystem::copy_file(h.os_path, h.os_path + ".damaged",
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
    }
    if (!zev_write_file_atomic(h.os_path.c_str(), serialize(h))) {
        h.loaded = false;  // drop the change held in memory: the file is what counts
        return ERROR_CANTWRITE;
    }
    h.damaged = false;
    // The stamp is taken right after the write, so the next refresh does not read back this
    // process's own file.
    h.present = zev_file_stamp_of(h.os_path, h.stamp);
    return ERROR_SUCCESS;
}

int predefined(HKEY key)
{
    // The predefined HKEYs are fixed constants, so they are told apart from handle pointers by
    // value alone.
    uintptr_t v = reinterpret_cast<uintptr_t>(key);
    for (int i = 0; i < HIVES; ++i)
        if (g_hives[i].id == v) return i;
    return -1;
}

// The hive and path a handle stands for; false for a handle that is not open.
bool resolve(HKEY key, int& hive_index, std::vector<std::string>& path)
{
    int p = predefined(key);
    if (p >= 0) {
        hive_index = p;
        path.clear();
        return true;
    }
    reg_handle* h = reinterpret_cast<reg_handle*>(key);
    // Only pointers recorded by new_handle are used; a closed or foreign one is refused before it
    // is read.
    if (!key || !g_handles.count(h)) return false;
    hive_index = h->hive;
    path = h->path;
    return true;
}

// Appends the components of a sub-key to a path; false for a malformed one ("\x", "a\\b").
bool append_sub_key(std::vector<std::string>& path, LPCSTR sub_key)
{
    // No sub-key leaves the path as it is, so open and create act on the handle's own key.
    if (!sub_key || !*sub_key) return true;
    std::string_view s(sub_key);
    if (s.front() == '\\') return false;
    // One trailing backslash is allowed: "Software\Maker\" is read as {"Software","Maker"}.
    if (s.back() == '\\') s.remove_suffix(1);
    for (std::string& part : split_path(s)) {
        if (part.empty()) return false;
        path.push_back(std::move(part));
    }
    return true;
}

HKEY new_handle(int hive_index, std::vector<std::string> path)
{
    // The handle stays registered in g_handles until RegCloseKey removes and deletes it.
    auto* h = new reg_handle{hive_index, std::move(path)};
    g_handles.insert(h);
    return reinterpret_cast<HKEY>(h);
}

// Clears the provided mark on the root and every key along the path so write_key writes them; each
// component must already exist, as at throws otherwise.
void mark_stored(reg_key& root, const std::vector<std::string>& path)
{
    reg_key* k = &root;
    k->provided = false;
    for (const std::string& part : path) {
        k = k->subkeys.at(fold(part)).get();
        k->provided = false;
    }
}

}  // namespace

std::string zev_registry_folder()
{
    std::string dir = env("ZEV_REGISTRY_DIR");
    if (dir.empty()) {
        std::string root = env("ZEV_ROOT");
        // With neither variable set, the folder is $HOME/.local/share/zev/registry, or
        // /tmp/.local/share/zev/registry when HOME is empty.
        if (root.empty()) root = (env("HOME").empty() ? std::string("/tmp") : env("HOME")) + "/.local/share/zev";
        dir = root + "/registry";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

void zev_registry_reload()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the loaded flags are cleared; the trees stay until the next refresh replaces them.
    for (hive& h : g_hives) h.loaded = false;
}

void zev_registry_seed(HKEY root, const char* key_path, const char* value_name, const char* text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    int index = predefined(root);
    if (index < 0 || !key_path || !text) return;
    // A null value name means the default value ""; the hive is marked unloaded because seeds are
    // laid over only when refresh rebuilds the tree.
    g_seeds.push_back({index, key_path, value_name ? value_name : "", text});
    g_hives[index].loaded = false;
}

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM desired, PHKEY result)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // The fault hook is asked before any lock or lookup, so an injected failure leaves *result
    // null and nothing changed.
    if (zev_fault_hit(zev_fault::registry)) return ERROR_ACCESS_DENIED;
    std::lock_guard<std::mutex> lock(g_mutex);
    int index;
    std::vector<std::string> path;
    if (!resolve(key, index, path)) return ERROR_INVALID_HANDLE;
    if (!append_sub_key(path, sub_key)) return ERROR_BAD_PATHNAME;
    refresh(index);
    // Opening never creates keys; a provided key opens like a stored one.
    if (!walk(*g_hives[index].root, path, false, false)) return ERROR_FILE_NOT_FOUND;
    // Components are folded once here so handle paths match the map keys directly.
    for (std::string& p : path) p = fold(p);
    *result = new_handle(index, std::move(path));
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name, DWORD options,
                        REGSAM desired, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (zev_fault_hit(zev_fault::registry)) return ERROR_ACCESS_DENIED;
    std::lock_guard<std::mutex> lock(g_mutex);
    int index;
    std::vector<std::string> path;
    if (!resolve(key, index, path)) return ERROR_INVALID_HANDLE;
    std::vector<std::string> base = path;
    if (!append_sub_key(path, sub_key)) return ERROR_BAD_PATHNAME;

    bool created = false;
    LSTATUS rc = mutate(index, [&](reg_key& root, bool& changed) -> LSTATUS {
        // The handle's own key must still exist; if another process removed it, nothing is created
        // under a vanished parent.
        if (!walk(root, base, false, false)) return ERROR_KEY_DELETED;
        reg_key* k = walk(root, path, true, false, &created);
        bool was_provided = k->provided;
        mark_stored(root, path);
        // A write is needed for a new key, or for an existing key that was only provided and now
        // becomes stored; reopening a stored key writes nothing.
        changed = created || was_provided;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    // A provided key that becomes stored reports REG_OPENED_EXISTING_KEY, since created stays
    // false.
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    for (std::string& p : path) p = fold(p);
    *result = new_handle(index, std::move(path));
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size)
{
    if (data && !size) return ERROR_INVALID_PARAMETER;
    if (zev_fault_hit(zev_fault::registry)) return ERROR_ACCESS_DENIED;
    std::lock_guard<std::mutex> lock(g_mutex);
    int index;
    std::vector<std::string> path;
    if (!resolve(key, index, path)) return ERROR_INVALID_HANDLE;
    refresh(index);
    reg_key* k = walk(*g_hives[index].root, path, false, false);
    if (!k) return ERROR_KEY_DELETED;
    auto it = k->values.find(fold(value_name ? value_name : ""));
    if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
    reg_value& v = it->second;
    // A provided value is asked afresh at each read, and its text plus a zero replaces data: a
    // text "abc" becomes 4 bytes.
    if (v.provided && v.provider) {
        std::string text = v.provider();
        if (text.empty()) return ERROR_FILE_NOT_FOUND;
        v.data = text + '\0';
    }
    if (type) *type = v.type;
    // Without size only the type is told.
    if (!size) return ERROR_SUCCESS;
    DWORD needed = DWORD(v.data.size());
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    // Example: a REG_SZ "abc" needs 4 bytes; a 3-byte buffer gets ERROR_MORE_DATA, *size set to 4,
    // and no bytes copied.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed) std::memcpy(data, v.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    if (!data && size) return ERROR_INVALID_PARAMETER;
    if (zev_fault_hit(zev_fault::registry)) return ERROR_ACCESS_DENIED;
    std::lock_guard<std::mutex> lock(g_mutex);
    int index;
    std::vector<std::string> path;
    if (!resolve(key, index, path)) return ERROR_INVALID_HANDLE;

    reg_value v;
    v.name = value_name ? value_name : "";
    v.type = type;
    if (size) v.data.assign(reinterpret_cast<const char*>(data), size);
    // A text without its zero gets one: "abc" given as 3 bytes is stored as 4, and a zero-size
    // text as the single zero byte.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && (v.data.empty() || v.data.back() != '\0')) v.data += '\0';

    return mutate(index, [&](reg_key& root, bool& changed) -> LSTATUS {
        reg_key* k = walk(root, path, false, false);
        if (!k) return ERROR_KEY_DELETED;
        std::string f = fold(v.name);
        auto it = k->values.find(f);
        // An equal stored value writes nothing; an equal provided value is still written, since
        // storing it makes it part of the file.
        if (it != k->values.end() && !it->second.provided && it->second.type == v.type &&
            it->second.data == v.data)
            return ERROR_SUCCESS;  // unchanged: the file stays as it is
        // The map key is folded, so setting "PATH" over "Path" keeps "Path" as the written name.
        if (it != k->values.end()) v.name = it->second.name;  // keep the first spelling
        k->values[f] = std::move(v);
        // Marks the key and all keys above it stored, so write_key includes the header that holds
        // the new value.
        mark_stored(root, path);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegCloseKey(HKEY key)
{
    // Predefined hives are not allocated, so closing one does nothing and succeeds.
    if (predefined(key) >= 0) return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(g_mutex);
    reg_handle* h = reinterpret_cast<reg_handle*>(key);
    // erase answers zero for a handle never issued or already closed, so a second close fails
    // instead of deleting twice.
    if (!key || !g_handles.erase(h)) return ERROR_INVALID_HANDLE;
    delete h;
    return ERROR_SUCCESS;
}
