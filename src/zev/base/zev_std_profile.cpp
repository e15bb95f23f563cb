// The profile settings file: the path rule, typed reads with the registry fallback, typed
// writes, plain INI access and the company-tree keys kept in section "Common".
#include "zev_std_profile.h"

#include "platform/profile.h"
#include "zev/app/zev_application_data.h"
#include "zev_std_folders.h"
#include "zev_std_files.h"
#include "zev_std_registry.h"
#include "zev_std_strings.h"
#include "zev_trace.h"

namespace {

// The default given to profile reads. A read that returns it counts as an absent entry, so a
// stored value equal to it is also taken as absent.
const char* const ABSENT = "XX9999";
const char* const MAIN_PROFILE = "Profile";

// A profile file is read whole: longer values than the classic 4096-byte buffer are not cut.
constexpr DWORD FIRST_BUFFER = 4096;
// The last buffer tried is 4096 times 4 to the 7th, 64 MiB; a longer value is returned cut to it.
constexpr DWORD LARGEST_BUFFER = DWORD(64) << 20;

CString read_whole_value(const CString& section, const CString& key, const CString& default_value,
                         const CString& file)
{
    // GetPrivateProfileStringA returns size - 1 when it cut the value, so n + 1 == size means grow
    // and read again. Sizes go 4096, 16384, 65536 and on by four; a value exactly 4095 long costs
    // one larger read.
    DWORD size = FIRST_BUFFER;
    for (;;) {
        CString out;
        char* buf = out.GetBufferSetLength(int(size));
        DWORD n = GetPrivateProfileStringA(section, key, default_value, buf, size, file);
        out.ReleaseBuffer(int(n));
        if (n + 1 < size || size >= LARGEST_BUFFER) return decode_profile_text(out);
        size *= 4;
    }
}

// Writes the value; a failure is traced, or with `report` shown in the error report, naming the
// file and the reason.
bool write_value(const CString& section, const CString& key, const CString& value, const CString& file,
                 bool report)
{
    // Both names are checked before anything is written, so a refused name leaves the file
    // untouched.
    if (!is_profile_name_writable(section) || !is_profile_name_writable(key)) {
        ZDEVERROR("Profile name cannot be written (it holds =, [, ], ; or a line break): %s [%s] %s",
                  file.GetString(), section.GetString(), key.GetString());
        return false;
    }
    // The value is stored in its encoded form; read_whole_value decodes it on the way back.
    if (WritePrivateProfileStringA(section, key, encode_profile_text(value), file)) return true;
    const CString reason = get_last_error_text();
    if (report)
        ZERROR("Cannot write the INI file %s [%s] %s: %s", file.GetString(), section.GetString(), key.GetString(),
               reason.GetString());
    else
        ZNOTE("Cannot write profile file: %s [%s] %s: %s", file.GetString(), section.GetString(), key.GetString(),
              reason.GetString());
    return false;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Text marking a value whose line breaks are encoded ("%0d", "%0a", and "%25" for "%").
const char ENCODED_MARK[] = "~zev~";
// The mark's length without its terminating zero, 5.
constexpr int ENCODED_MARK_LENGTH = int(sizeof ENCODED_MARK - 1);

// Where a company-tree key lives: its entry and its profile file. One rule serves reading and
// writing, so that what is written is read back.
bool maker_key_location(const CString& key, CString& entry, CString& file)
{
    // Keys outside the company tree, or with no backslash after the first character, are not
    // redirected.
    if (!is_maker_registry_key(key)) return false;
    int last = key.ReverseFind('\\');
    if (last <= 0) return false;
    entry = key.Mid(last + 1);
    // These four entries share the main profile; every other entry goes to the file named after
    // the key's parent. For a key ending in "\Tool\Width" the entry is "Width" and the file
    // "Tool"; for one ending in "\Tool\Phone" the file is "Profile".
    static const char* const in_main_profile[] = {"Phone", "Email", "User Name", "Company"};
    for (const char* n : in_main_profile) {
        if (entry.CompareNoCase(n) == 0) {
            file = MAIN_PROFILE;
            return true;
        }
    }
    CString parent = key.Left(last);
    int before = parent.ReverseFind('\\');
    // When the parent holds no backslash the file name is empty, and get_profile_file_name then
    // uses the product name.
    file = before < 0 ? CString() : parent.Mid(before + 1);
    return true;
}

}  // namespace

bool is_profile_name_writable(const CString& name)
{
    return zev_profile_name_is_writable(name) && name.Find('\0') < 0;
}

CString encode_profile_text(const CString& text)
{
    CString out = text;
    // A text that already begins with the mark is encoded too, so decoding never mistakes plain
    // text for encoded text. "a\nb" is stored as "~zev~a%0ab", and "50%\n" as "~zev~50%25%0a".
    if (out.FindOneOf("\r\n") >= 0 || out.Left(ENCODED_MARK_LENGTH) == ENCODED_MARK) {
        CString body;
        for (char c : text.str()) {
            if (c == '%') body += "%25";
            else if (c == '\r') body += "%0d";
            else if (c == '\n') body += "%0a";
            else body += c;
        }
        out = CString(ENCODED_MARK) + body;
    }
    int n = out.GetLength();
    // The INI reader strips surrounding blanks and a matching pair of quotes, so such a text is
    // wrapped in one more pair. " x" is stored as "\" x\"", and "'ab'" as "\"'ab'\"", which reads
    // back with its single quotes.
    bool quoted_pair = n >= 2 && (out[0] == '"' || out[0] == '\'') && out[n - 1] == out[0];
    if (n > 0 && (is_blank(out[0]) || is_blank(out[n - 1]) || quoted_pair)) out = "\"" + out + "\"";
    return out;
}

CString decode_profile_text(const CString& stored)
{
    // Text without the mark is returned unchanged, so values stored by other writers read as
    // stored.
    if (stored.Left(ENCODED_MARK_LENGTH) != ENCODED_MARK) return stored;
    const std::string& s = stored.str();
    CString out;
    for (size_t i = size_t(ENCODED_MARK_LENGTH); i < s.size(); ++i) {
        // Only the three codes are decoded. A "%" followed by anything else, or too near the end,
        // is kept as it stands.
        if (s[i] == '%' && i + 2 < s.size()) {
            std::string code = s.substr(i + 1, 2);
            if (code == "25" || code == "0d" || code == "0a") {
                out += code == "25" ? '%' : (code == "0d" ? '\r' : '\n');
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

CString get_profile_folder()
{
    // The folder ends in a backslash, so get_profile_file_name appends the file name directly.
    CString folder = get_appdata_folder() + "\\" + current_application_data.company + "\\";
    zev_make_sure_directory_exists(folder);
    return folder;
}

CString get_profile_file_name(const CString& file)
{
    CString name = file;
    if (name.IsEmpty()) name = current_application_data.product_name;
    if (name.IsEmpty()) name = MAIN_PROFILE;
    return get_profile_folder() + name + ".ini";
}

CString read_profile_value(const CString& section, const CString& entry, const CString& default_value,
                           const CString& file)
{
    return read_whole_value(section, entry, default_value, get_profile_file_name(file));
}

void write_profile_value(const CString& section, const CString& entry, const CString& value, const CString& file)
{
    // Failures here go to the trace only, never to the error report.
    write_value(section, entry, value, get_profile_file_name(file), false);
}

namespace {

CString profile_registry_string(const CString& section, const CString& entry)
{
    CString s;
    s.Format("HKEY_CURRENT_USER\\Software\\%s\\%s\\%s\\%s", current_application_data.company.GetString(), MAIN_PROFILE,
             section.GetString(), entry.GetString());
    return s;
}

}  // namespace

CString get_profile_string(const CString& section, const CString& entry, const CString& default_value, int quiet)
{
    // The registry is asked only when the profile has no entry. An entry that is present but empty
    // is returned as "" without consulting the registry.
    CString v = read_profile_value(section, entry, ABSENT, MAIN_PROFILE);
    if (v != ABSENT) return v;
    return get_string_from_registry(profile_registry_string(section, entry), default_value, quiet);
}

int get_profile_int(const CString& section, const CString& entry, int default_value, int quiet)
{
    CString v = read_profile_value(section, entry, ABSENT, MAIN_PROFILE);
    if (v != ABSENT) return zev_atoi(v);
    return get_int_from_registry(profile_registry_string(section, entry), default_value, quiet);
}

double get_profile_double(const CString& section, const CString& entry, double default_value, int quiet)
{
    CString v = read_profile_value(section, entry, ABSENT, MAIN_PROFILE);
    if (v != ABSENT) return zev_atof(v);
    return get_double_from_registry(profile_registry_string(section, entry), default_value, quiet);
}

void write_profile_string(const CString& section, const CString& entry, const CString& value)
{
    write_profile_value(section, entry, value, MAIN_PROFILE);
}

void write_profile_int(const CString& section, const CString& entry, int value)
{
    CString text;
    text.Format("%d", value);
    ZTRACE("WRITE PROFILE INT: %s %s %s", section.GetString(), entry.GetString(), text.GetString());
    write_profile_value(section, entry, text, MAIN_PROFILE);
}

void write_profile_double(const CString& section, const CString& entry, double value)
{
    CString text;
    // Nine significant digits are written: 1/3 is stored as 0.333333333, so a double read back may
    // differ in its last digits.
    text.Format("%.9g", value);
    write_profile_value(section, entry, text, MAIN_PROFILE);
}

// The reader and the writer take the same file for an empty name, so that a value put without
// a file name is found again.
CString get_ini_string(const CString& section, const CString& key, const CString& default_value,
                       const CString& ini_file)
{
    CString file = ini_file.IsEmpty() ? current_application_data.name : ini_file;
    return read_whole_value(section, key, default_value, file);
}

void write_ini_string(const CString& section, const CString& key, const CString& value, const CString& ini_file)
{
    CString file = ini_file.IsEmpty() ? current_application_data.name : ini_file;
    // A failure to write a caller-named INI file is shown in the error report.
    write_value(section, key, value, file, true);
}

bool is_maker_registry_key(const CString& key)
{
    CString lower = key;
    lower.MakeLower();
    // The key is lowered first, so the tree is found whatever its case and wherever it appears in
    // the key.
    return lower.Find("software\\quorvane systems\\") >= 0;
}

bool read_maker_registry_value(const CString& key, CString& value)
{
    CString entry, file;
    if (!maker_key_location(key, entry, file)) return false;
    CString v = read_profile_value("Common", entry, ABSENT, file);
    if (v == ABSENT) return false;
    value = v;
    return true;
}

bool write_maker_registry_value(const CString& key, const CString& value)
{
    CString entry, file;
    if (!maker_key_location(key, entry, file)) return false;
    // True as soon as the location is known; a failed write is only traced by write_value.
    write_profile_value("Common", entry, value, file);
    return true;
}
