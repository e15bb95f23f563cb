// Registry access: parsing registry value strings, typed reads with defaults (and the
// WOW6432Node second try for texts), the product location, and writers that create keys.
#include "zev_std_registry.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev_settings_access.h"
#include "zev_std_folders.h"
#include "zev_std_profile.h"
#include "zev_trace.h"

namespace {

// Values larger than the classic 4096-byte buffer are read whole, up to this size.
constexpr DWORD LARGEST_VALUE = DWORD(16) << 20;

// The flag of a reader's note: the caller's quiet flag, except that 1 (which silences the
// not-found notes) shows the others on the usual route.
int note_flag(int quiet) { return quiet == 1 ? 0 : quiet; }

// Reads one value into `data`, growing the buffer when the value is larger.
LSTATUS query_value(HKEY key, const CString& value_name, DWORD& type, CString& data)
{
    // RegQueryValueExA answers ERROR_MORE_DATA with the needed size in got, so the loop retries
    // with exactly that size. It gives up, returning that status, when the needed size is not
    // larger than the buffer or exceeds 16 MiB.
    DWORD size = 4096;
    for (;;) {
        std::string buf(size, '\0');
        DWORD got = size;
        LSTATUS rc = RegQueryValueExA(key, value_name, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &got);
        if (rc == ERROR_SUCCESS) {
            buf.resize(got);
            // The data of a text value includes its terminating zero, which text() cuts off.
            data = CString(std::move(buf));
            return rc;
        }
        if (rc != ERROR_MORE_DATA || got <= size || got > LARGEST_VALUE) return rc;
        size = got;
    }
}

// One try of a text read: open, query, close. 1 found, 0 not found.
int try_read(HKEY root, const CString& key_path, const CString& value_name, const CString& value_string,
             int quiet, cl_registry_result& r)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, key_path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        // A key that cannot be opened is traced unless quiet is 1. A missing value inside an
        // opened key is not traced.
        if (quiet != 1) ZTRACE_KIND(1, 2, "Cannot locate registry entry: %s", value_string.GetString());
        return 0;
    }
    DWORD type = 0;
    CString data;
    LSTATUS rc = query_value(key, value_name, type, data);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return 0;
    r.data = data;
    // The size recorded is the number of bytes actually read.
    r.size = DWORD(data.GetLength());
    r.type = type;
    return 1;
}

// A reader of a fixed-size value (a DWORD or a double) with its own notes.
template <class T>
T read_fixed(const CString& value_string, T default_value, int quiet, DWORD expected, const char* what)
{
    CString key_path, value_name;
    try {
        HKEY root;
        // Parse failures are traced with flag 0, whatever quiet is.
        if (!parse_registry_value_string(value_string, root, key_path, value_name, 0)) return default_value;
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, key_path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
            if (quiet != 1)
                ZTRACE_KIND(1, note_flag(quiet), "Cannot locate registry entry: %s: %s", key_path.GetString(),
                            value_name.GetString());
            return default_value;
        }
        T value{};
        // The buffer holds exactly one T. A larger stored value therefore fails with
        // ERROR_MORE_DATA and yields the default without a note.
        DWORD size = sizeof value, type = 0;
        LSTATUS rc = RegQueryValueExA(key, value_name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS) return default_value;
        // Type and size must both match: 4 bytes of REG_DWORD for an int, 8 bytes of REG_BINARY
        // for a double. A 4-byte binary value is refused even though it was read.
        if (type != expected || size != sizeof value) {
            ZTRACE_KIND(1, note_flag(quiet), "Cannot parse registry key - Value is not a %s: %s: %s (%d)", what,
                        key_path.GetString(), value_name.GetString(), int(type));
            return default_value;
        }
        return value;
    } catch (const zev_ruby_unwind&) {
        // The unwind passes through; any other exception gives the default with a note.
        throw;
    } catch (...) {
        ZNOTE("Registry error: %s: %s", key_path.GetString(), value_name.GetString());
        return default_value;
    }
}

std::vector<CString> split_components(const CString& path)
{
    std::vector<CString> parts;
    int start = 0;
    for (;;) {
        // "A\B\C" splits into "A", "B" and "C". A doubled or trailing backslash gives an empty
        // component, and text without a backslash gives one component.
        int at = path.Find('\\', start);
        if (at < 0) {
            parts.push_back(path.Mid(start));
            return parts;
        }
        parts.push_back(path.Mid(start, at - start));
        start = at + 1;
    }
}

// The string writer reports its first failure as an error and later ones as notes.
bool g_string_writer_reported = false;

// The flag is shared by every string write in the process, so only the first failure with report
// set appears as an error.
void report_string_writer(int report, const char* format, const CString& key, const char* reason)
{
    if (report && !g_string_writer_reported) {
        g_string_writer_reported = true;
        ZERROR(format, key.GetString(), reason);
    } else {
        ZNOTE(format, key.GetString(), reason);
    }
}

// The writers' common walk: open the first component, create the others, set the value.
// `fail(step)` reports; step 3 open failed, 4 a key could not be created, 5 the value not set.
template <class Report>
int write_value(HKEY root, const CString& key_and_value, DWORD type, const BYTE* data, DWORD size, Report fail)
{
    std::vector<CString> parts = split_components(key_and_value);
    // Fewer than two components means there is no backslash. A leading backslash is refused as
    // well, since the first component would be empty.
    if (parts.size() < 2 || key_and_value.Find('\\') <= 0) {
        fail(2);
        return 0;
    }
    HKEY key = nullptr;
    // The first component is opened, never created, so a missing first component ends the write at
    // step 3.
    if (RegOpenKeyExA(root, parts[0], 0, KEY_READ, &key) != ERROR_SUCCESS) {
        fail(3);
        return 0;
    }
    // Each middle component is created or opened under the previous key, whose handle is then
    // closed. "Software\Co\Tool\Width" opens Software, creates Co and Tool, and sets Width;
    // "Software\Width" sets the value directly on the opened key.
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        HKEY sub = nullptr;
        char empty_class[] = "";
        LSTATUS rc = RegCreateKeyExA(key, parts[i], 0, empty_class, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
        RegCloseKey(key);
        key = sub;
        if (rc != ERROR_SUCCESS) {
            fail(4);
            return 0;
        }
    }
    // The last component is the value name, written with the caller's type and raw bytes.
    LSTATUS rc = RegSetValueExA(key, parts.back(), 0, type, data, size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        fail(5);
        return 0;
    }
    return 1;
}

template <class T>
int write_number(HKEY root, const CString& key_and_value, DWORD type, T value, int report)
{
    // The number's own bytes are written: 4 for a DWORD, 8 for a double.
    return write_value(root, key_and_value, type, reinterpret_cast<const BYTE*>(&value), sizeof value, [&](int step) {
        if (!report) return;
        switch (step) {
        case 2: ZERROR("Cannot parse registry key '%s' - %s", key_and_value.GetString(), "Key must contain a backslash"); break;
        case 3: break;  // the first component cannot be opened: 0, silently
        case 4: ZERROR("Cannot create registry key '%s' - %s", key_and_value.GetString(), "Key value could not be created"); break;
        default: ZERROR("Cannot set registry key '%s' - %s", key_and_value.GetString(), "Value cannot be set"); break;
        }
    });
}

// Parses "ROOT\rest" for the number writers (notes with the caller's flag).
bool parse_root(const CString& value_string, HKEY& root, CString& rest, int flag)
{
    int first = value_string.Find('\\');
    if (first <= 0) {
        ZTRACE_KIND(1, flag, "Cannot parse registry key %s - Key must contain a backslash", value_string.GetString());
        return false;
    }
    CString root_text = value_string.Left(first);
    // Only these two roots are accepted; any other prefix is refused with a note.
    if (root_text == "HKEY_LOCAL_MACHINE") root = HKEY_LOCAL_MACHINE;
    else if (root_text == "HKEY_CURRENT_USER") root = HKEY_CURRENT_USER;
    else {
        ZTRACE_KIND(1, flag, "Registry key must start with HKEY: %s", value_string.GetString());
        return false;
    }
    rest = value_string.Mid(first + 1);
    return true;
}

CString registry_string_hook(const CString& value_string, const CString& default_value)
{
    // Reads made for the helper library pass quiet 1, so its missing values raise no not-found
    // notes.
    return get_string_from_registry(value_string, default_value, 1);
}

// The helper library reads registry values through this reader from the start.
[[maybe_unused]] const bool g_registry_connected = [] {
    // This runs when this file's static variables are initialised, which sets the helper library's
    // two hooks to this file's readers.
    g_zev_settings_access.get_string_from_registry = &registry_string_hook;
    g_zev_settings_access.get_product_location = &get_product_location;
    return true;
}();

}  // namespace

bool parse_registry_value_string(const CString& value_string, HKEY& root, CString& key_path, CString& value_name,
                                 int flag)
{
    CString rest;
    if (!parse_root(value_string, root, rest, flag)) return false;
    // "HKEY_CURRENT_USER\Software\Co\Width" gives key path "Software\Co" and value name "Width".
    // "HKEY_CURRENT_USER\Width" has no key path and is refused.
    int last = rest.ReverseFind('\\');
    if (last <= 0) {
        ZTRACE_KIND(1, flag, "Cannot parse registry key %s - Key must contain a backslash", value_string.GetString());
        return false;
    }
    key_path = rest.Left(last);
    value_name = rest.Mid(last + 1);
    return true;
}

CString cl_registry_result::text() const
{
    const std::string& s = data.str();
    // The text ends at the first zero byte, or is the whole data when it holds none; this drops
    // the terminator and anything after it.
    size_t zero = s.find('\0');
    return CString(s.substr(0, zero));
}

bool cl_registry_result::read_registry_entry(const CString& value_string, DWORD expected_type,
                                             const char* type_name, int quiet)
{
    data.Empty();
    size = 4096;
    type = 0;
    HKEY root;
    CString key_path, value_name;
    if (!parse_registry_value_string(value_string, root, key_path, value_name, 0)) return false;

    int found = try_read(root, key_path, value_name, value_string, quiet, *this);
    // The 32-bit mirror is tried only for HKEY_LOCAL_MACHINE paths that start with exactly
    // "SOFTWARE\" in capitals. "HKEY_LOCAL_MACHINE\SOFTWARE\Co\X" is retried as key
    // "SOFTWARE\WOW6432Node\Co", value "X".
    if (!found && root == HKEY_LOCAL_MACHINE) {
        int first = value_string.Find('\\');
        CString rest = value_string.Mid(first + 1);
        if (rest.Left(9) == "SOFTWARE\\") {
            CString moved = "SOFTWARE\\WOW6432Node\\" + rest.Mid(9);
            int last = moved.ReverseFind('\\');
            found = try_read(root, moved.Left(last), moved.Mid(last + 1), value_string, quiet, *this);
        }
    }
    if (!found) return false;
    // The type is checked after whichever try found the value. A value of another type is reported
    // as an error, even when quiet is set.
    if (type != expected_type) {
        ZERROR("Cannot parse registry key - Value is not a %s: %s (%d)", type_name, value_string.GetString(), int(type));
        return false;
    }
    return true;
}

CString get_string_from_registry(const CString& value_string, const CString& default_value, int quiet)
{
    cl_registry_result r;
    return r.read_registry_entry(value_string, REG_SZ, "CString", quiet) ? r.text() : default_value;
}

int get_int_from_registry(const CString& value_string, int default_value, int quiet)
{
    // The default travels through a DWORD and back, so a negative default such as -1 comes back
    // unchanged.
    DWORD v = read_fixed<DWORD>(value_string, DWORD(default_value), quiet, REG_DWORD, "DWORD");
    return int(v);
}

double get_double_from_registry(const CString& value_string, double default_value, int quiet)
{
    return read_fixed<double>(value_string, default_value, quiet, REG_BINARY, "Double");
}

CString get_from_registry_both(const CString& key, const CString& default_value)
{
    CString v;
    // Company-tree keys are looked for in the profile first, then in the current user's registry,
    // then in the machine's. An empty string counts as not found at each registry step.
    if (is_maker_registry_key(key) && read_maker_registry_value(key, v)) return v;
    v = get_string_from_registry("HKEY_CURRENT_USER\\" + key, "", 1);
    if (!v.IsEmpty()) return v;
    v = get_string_from_registry("HKEY_LOCAL_MACHINE\\" + key, "", 1);
    return v.IsEmpty() ? default_value : v;
}

CString get_product_location(const CString& company, const CString& product)
{
    // Kept per company and product, so that asking for another product answers for that one.
    static std::map<std::pair<std::string, std::string>, CString> known;
    auto id = std::make_pair(company.str(), product.str());
    auto it = known.find(id);
    if (it != known.end()) return it->second;
    CString location =
        get_string_from_registry("HKEY_LOCAL_MACHINE\\Software\\" + company + "\\" + product + "_location", "", 0);
    // Without the registry entry, the location is the program files folder plus company and
    // product. This fallback is cached too, so an entry added later is not seen while the process
    // runs.
    if (location.IsEmpty()) location = get_program_files() + "\\" + company + "\\" + product;
    known[id] = location;
    return location;
}

namespace {

int write_registry_text(HKEY root, const CString& key_and_value, const CString& value, int report)
{
    return write_value(root, key_and_value, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                       DWORD(value.GetLength() + 1), [&](int step) {
                           switch (step) {
                           case 2:
                               report_string_writer(report, "Cannot parse registry key: '%s' %s", key_and_value,
                                                    "Key must contain a backslash");
                               break;
                           case 3:
                               report_string_writer(report, "Cannot create registry key: %s:  %s", key_and_value,
                                                    "nextpiece could not be opened");
                               break;
                           case 4:
                               report_string_writer(report, "Cannot create registry key: %s:  %s", key_and_value,
                                                    "Key value could not be created");
                               break;
                           default:
                               ZERROR("Cannot set registry key: %s: %s", key_and_value.GetString(), "Value cannot be set");
                               report_string_writer(report, "Cannot set registry key: %s:  %s", key_and_value,
                                                    "Value cannot be set");
                               break;
                           }
                       });
}

}  // namespace

int set_registry_string_data(HKEY root, const CString& key_and_value, const CString& value, int report)
{
    // Company-tree keys with a backslash after the first character are written to the profile
    // instead of the registry. If write_maker_registry_value returns false, the key goes to the
    // registry writer.
    if (is_maker_registry_key(key_and_value) && key_and_value.ReverseFind('\\') > 0 &&
        write_maker_registry_value(key_and_value, value))
        return 1;
    return write_registry_text(root, key_and_value, value, report);
}

int set_registry_string(const CString& value_string, const CString& value, int quiet)
{
    HKEY root;
    CString rest;
    // The caller's quiet value serves both as the parse note flag and as the writer's report flag.
    if (!parse_root(value_string, root, rest, quiet)) return 0;
    return write_registry_text(root, rest, value, quiet);
}

int set_registry_int_data(HKEY root, const CString& key_and_value, DWORD value, int report)
{
    return write_number(root, key_and_value, REG_DWORD, value, report);
}

int set_registry_double_data(HKEY root, const CString& key_and_value, double value, int report)
{
    return write_number(root, key_and_value, REG_BINARY, value, report);
}

int set_registry_int(const CString& value_string, DWORD value, int quiet)
{
    HKEY root;
    CString rest;
    if (!parse_root(value_string, root, rest, quiet)) return 0;
    return set_registry_int_data(root, rest, value, quiet);
}

int set_registry_double(const CString& value_string, double value, int quiet)
{
    HKEY root;
    CString rest;
    if (!parse_root(value_string, root, rest, quiet)) return 0;
    return set_registry_double_data(root, rest, value, quiet);
}
