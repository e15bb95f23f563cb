// Typed variables and the global variable store: conversions between the types, persistence in
// section "Globals" of the profile, and the store's lookup, getters, setters and presets.
#include "zev_globals.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <vector>

#include "zev/app/zev_ruby_unwind.h"
#include "zev_math.h"
#include "zev_settings_access.h"
#include "zev_std_profile.h"
#include "zev_std_strings.h"
#include "zev_trace.h"

namespace {

const char* const GLOBALS_SECTION = "Globals";

// Writes lowercase hex in the order red, green, blue. RGB(255,128,0) gives "#ff8000", and
// string_to_COLORREF reads that back as 0x0080FF.
CString color_text(COLORREF c)
{
    CString t;
    t.Format("#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return t;
}

}  // namespace

// Only these two save types write to or read from the profile's "Globals" section. Every other
// save type keeps its value in memory only.
bool is_profile_saved(int save_type) { return save_type == SAVE_PROFILE || save_type == OPTION_NON_DATABASE_GLOBAL; }

// ---- cl_variable_base --------------------------------------------------------------------------

cl_variable_base::cl_variable_base(const CString& n, UINT type, UINT save) : name(n), type_code(type), save_type(save)
{
}

cl_variable_base::~cl_variable_base() = default;

// The base getters return 0, empty or a zero point, and the base setters do nothing. A conversion
// that a type does not override therefore fails quietly. For example, reading an int variable as a
// point gives (0,0,0), and setting a point on a string variable is dropped.
int cl_variable_base::get_int_value() { return 0; }
const char* cl_variable_base::get_String_value() { return ""; }
double cl_variable_base::get_double_value() { return 0.0; }
fpt cl_variable_base::get_fpt_value() { return fpt(); }
COLORREF cl_variable_base::get_COLORREF_value() { return 0; }
void cl_variable_base::set_variable_value_int(int) {}
void cl_variable_base::set_variable_value_String(CString) {}
void cl_variable_base::set_variable_value_double(double) {}
void cl_variable_base::set_variable_value_fpt(const fpt&) {}
void cl_variable_base::set_variable_value_COLORREF(const COLORREF&) {}
void cl_variable_base::set_default_value_int(int) {}
void cl_variable_base::set_default_value_String(CString) {}
void cl_variable_base::set_default_value_double(double) {}
void cl_variable_base::set_default_value_fpt(const fpt&) {}
void cl_variable_base::set_default_value_COLORREF(const COLORREF&) {}

void cl_variable_base::set_save_type(int new_type)
{
    // A value outside the range from SAVE_PROFILE to OPTION_NON_DATABASE_GLOBAL is ignored. A note
    // is traced only when the type actually changes.
    if (new_type < SAVE_PROFILE || new_type > OPTION_NON_DATABASE_GLOBAL) return;
    if (UINT(new_type) != save_type) {
        switch (new_type) {
        case SAVE_PROFILE:
            ZNOTE("Setting save type to SAVE_PROFILE from (%d): %s", int(save_type), name.GetString());
            break;
        case SAVE_DATABASE: ZNOTE("Setting save type to SAVE_DATABASE: %s", name.GetString()); break;
        case OPTION_GLOBAL: ZNOTE("Setting save type to OPTION_GLOBAL: %s", name.GetString()); break;
        default: ZNOTE("Setting save type to OPTION_NON_DATABASE_GLOBAL: %s", name.GetString()); break;
        }
    }
    save_type = UINT(new_type);
}

CString cl_variable_base::get_display_name()
{
    // Built once and cached in keyword. The name loses the part up to its first underscore, its
    // remaining underscores become spaces, and its first letter is raised to uppercase, so
    // "r_door_width" becomes "Door width". A name without an underscore is used whole. An empty
    // result is recomputed on every call.
    if (keyword.IsEmpty()) {
        int us = name.Find('_');
        CString text = us < 0 ? name : name.Mid(us + 1);
        text.Replace('_', ' ');
        if (!text.IsEmpty()) {
            char first = text[0];
            if (first >= 'a' && first <= 'z') text.SetAt(0, char(first - 'a' + 'A'));
        }
        keyword = text;
    }
    return keyword;
}

// ---- cl_variable_int ---------------------------------------------------------------------------

cl_variable_int::cl_variable_int(const CString& n, UINT save, int initial)
    : cl_variable_base(n, DATA_TYPE_int, save), value(initial), default_value(initial)
{
}

int cl_variable_int::get_int_value() { return value; }

const char* cl_variable_int::get_String_value()
{
    // One static buffer is shared by every int variable. The pointer holds only until the next
    // call on any of them, so callers such as get_global_String copy the text at once.
    static CString result;
    result.Format("%d", value);
    return result;
}

double cl_variable_int::get_double_value() { return double(value); }
void cl_variable_int::set_variable_value_int(int v) { value = v; }
void cl_variable_int::set_variable_value_String(CString v) { value = int(zev_strtoul32(v, 10)); }
void cl_variable_int::set_variable_value_double(double v) { value = clamp_to_int(v); }
void cl_variable_int::set_default_value_int(int v) { default_value = v; }

void cl_variable_int::save_global()
{
    if (is_profile_saved(int(save_type))) write_profile_int(GLOBALS_SECTION, name, value);
}

// Reads whatever the save type is, and a missing key gives 0. The store calls this only for
// profile-saved variables.
void cl_variable_int::load_global() { value = get_profile_int(GLOBALS_SECTION, name, 0, 0); }

void cl_variable_int::reset_global_for_new_database()
{
    if (value != default_value) value = default_value;
}

// ---- cl_variable_string ------------------------------------------------------------------------

cl_variable_string::cl_variable_string(const CString& n, UINT save, const CString& initial)
    : cl_variable_base(n, DATA_TYPE_String, save), value(initial)
{
}

// Reads the text as decimal through zev_strtoul32 and casts the result to int.
int cl_variable_string::get_int_value() { return int(zev_strtoul32(value, 10)); }
const char* cl_variable_string::get_String_value() { return value; }
double cl_variable_string::get_double_value() { return zev_atof(value); }

void cl_variable_string::set_variable_value_int(int v) { value.Format("%d", v); }
void cl_variable_string::set_variable_value_String(CString v) { value = v; }
void cl_variable_string::set_variable_value_double(double v) { value = format_double_9g(v); }
void cl_variable_string::set_default_value_String(CString v) { default_value = v; }

void cl_variable_string::save_global()
{
    if (is_profile_saved(int(save_type))) write_profile_string(GLOBALS_SECTION, name, value);
}

void cl_variable_string::load_global() { value = get_profile_string(GLOBALS_SECTION, name, "", 0); }

// The constructor does not set default_value. Until set_default_value_String runs, a reset goes
// back to what the member held when the variable was built, not to the initial value.
void cl_variable_string::reset_global_for_new_database()
{
    if (value != default_value) value = default_value;
}

// ---- cl_variable_double ------------------------------------------------------------------------

cl_variable_double::cl_variable_double(const CString& n, UINT save, double initial)
    : cl_variable_base(n, DATA_TYPE_double, save), value(initial), default_value(initial)
{
}

int cl_variable_double::get_int_value() { return round_nearest_int(value); }

const char* cl_variable_double::get_String_value()
{
    // Uses its own static buffer, shared by every double variable, with the same short lifetime as
    // the int buffer.
    static CString result;
    result = format_double_9g(value);
    return result;
}

double cl_variable_double::get_double_value() { return value; }
void cl_variable_double::set_variable_value_int(int v) { value = double(v); }
void cl_variable_double::set_variable_value_String(CString v) { value = zev_atof(v); }
void cl_variable_double::set_variable_value_double(double v) { value = v; }
void cl_variable_double::set_default_value_double(double v) { default_value = v; }

void cl_variable_double::save_global()
{
    if (is_profile_saved(int(save_type))) write_profile_double(GLOBALS_SECTION, name, value);
}

void cl_variable_double::load_global() { value = get_profile_double(GLOBALS_SECTION, name, 0.0, 0); }

void cl_variable_double::reset_global_for_new_database()
{
    if (value != default_value) value = default_value;
}

// ---- cl_variable_fpt ---------------------------------------------------------------------------

cl_variable_fpt::cl_variable_fpt(const CString& n, UINT save, const fpt& initial)
    : cl_variable_base(n, DATA_TYPE_fpt, save), value(initial)
{
}

const char* cl_variable_fpt::get_String_value()
{
    static CString result;
    // Shown as "(x, y, z)", each coordinate formatted by format_double_9g.
    result = "(" + format_double_9g(value.x) + ", " + format_double_9g(value.y) + ", " + format_double_9g(value.z) + ")";
    return result;
}

fpt cl_variable_fpt::get_fpt_value() { return value; }
void cl_variable_fpt::set_variable_value_String(CString v) { value = string_to_fpt(v); }
void cl_variable_fpt::set_variable_value_fpt(const fpt& v) { value = v; }
void cl_variable_fpt::set_default_value_fpt(const fpt& v) { default_value = v; }

void cl_variable_fpt::save_global()
{
    if (!is_profile_saved(int(save_type))) return;
    // Stored as three keys, so "pOrigin" becomes "pOrigin_x", "pOrigin_y" and "pOrigin_z".
    write_profile_double(GLOBALS_SECTION, name + "_x", value.x);
    write_profile_double(GLOBALS_SECTION, name + "_y", value.y);
    write_profile_double(GLOBALS_SECTION, name + "_z", value.z);
}

void cl_variable_fpt::load_global()
{
    // Any coordinate whose key is missing reads as 0.
    value = fpt();
    value.x = get_profile_double(GLOBALS_SECTION, name + "_x", 0.0, 0);
    value.y = get_profile_double(GLOBALS_SECTION, name + "_y", 0.0, 0);
    value.z = get_profile_double(GLOBALS_SECTION, name + "_z", 0.0, 0);
}

void cl_variable_fpt::reset_global_for_new_database()
{
    // Points are compared with fpt_is_equal at 1e-7, so a difference from rounding alone does not
    // count as a change.
    if (!fpt_is_equal(value, default_value, 1e-7)) value = default_value;
}

// ---- cl_variable_COLORREF ----------------------------------------------------------------------

cl_variable_COLORREF::cl_variable_COLORREF(const CString& n, UINT save, COLORREF initial)
    : cl_variable_base(n, DATA_TYPE_COLORREF, save), value(initial), default_value(initial)
{
}

// The int view keeps every bit of the stored value, while the colour view masks it to 24 bits.
// After an int set of 0x01FF0000, the int getter gives 0x01FF0000 and the colour getter gives
// 0x00FF0000.
int cl_variable_COLORREF::get_int_value() { return int(value); }
COLORREF cl_variable_COLORREF::get_COLORREF_value() { return value & 0xFFFFFF; }
void cl_variable_COLORREF::set_variable_value_int(int v) { value = COLORREF(v); }
void cl_variable_COLORREF::set_variable_value_String(CString v) { value = string_to_COLORREF(v); }
// Masks to 24 bits, unlike set_variable_value_int and the default setter.
void cl_variable_COLORREF::set_variable_value_COLORREF(const COLORREF& v) { value = v & 0xFFFFFF; }
void cl_variable_COLORREF::set_default_value_COLORREF(const COLORREF& v) { default_value = v; }

void cl_variable_COLORREF::save_global()
{
    if (is_profile_saved(int(save_type))) write_profile_string(GLOBALS_SECTION, name, color_text(value));
}

void cl_variable_COLORREF::load_global() { value = string_to_COLORREF(get_profile_string(GLOBALS_SECTION, name, "", 0)); }

void cl_variable_COLORREF::reset_global_for_new_database()
{
    if (value != default_value) value = default_value;
}

// ---- free helpers ------------------------------------------------------------------------------

COLORREF string_to_COLORREF(CString text)
{
    // Reads "#rrggbb" as two hex digits each, at offsets 1, 3 and 5, with red in the lowest byte:
    // "#ff8000" gives 0xFF | 0x80<<8 | 0x00<<16 = 0x0080FF. A short text such as "#ff" leaves the
    // missing pieces at 0.
    if (text.GetLength() > 0 && text[0] == '#') {
        auto piece = [&](int at) -> COLORREF {
            CString p = text.Mid(at, 2);
            return p.IsEmpty() ? 0 : zev_strtoul32(p, 16) & 0xFF;
        };
        return piece(1) | (piece(3) << 8) | (piece(5) << 16);
    }
    if (text.Left(4) == "rgb(") {
        CString inner = text.Mid(4);
        // Drops the last character whatever it is, so the closing bracket must be the final
        // character.
        inner = inner.Left(inner.GetLength() - 1);  // without the closing bracket
        int c1 = inner.Find(',');
        // With no comma the result is 0, and with one comma only red is kept. "rgb(10,20,30)"
        // gives 10 | 20<<8 | 30<<16 = 0x1E140A. Each channel is masked to 0xFF, so 300 becomes 44.
        if (c1 < 0) return 0;
        COLORREF r = COLORREF(zev_atoi(inner.Left(c1))) & 0xFF;
        CString rest = inner.Mid(c1 + 1);
        int c2 = rest.Find(',');
        if (c2 < 0) return r;
        COLORREF g = COLORREF(zev_atoi(rest.Left(c2))) & 0xFF;
        COLORREF b = COLORREF(zev_atoi(rest.Mid(c2 + 1))) & 0xFF;
        return r | (g << 8) | (b << 16);
    }
    // Any other text is read as a decimal number with no masking.
    return zev_strtoul32(text, 10);
}

bool fpt_is_equal(const fpt& a, const fpt& b, double tolerance)
{
    const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i) {
        // A coordinate passes when its absolute difference is below the tolerance or below 0.1 ×
        // tolerance × the larger magnitude. At 1e-7 the second test matters only beyond a
        // magnitude of 10. For example, 1000 against 1000.000005 gives d = 5e-6, which fails the
        // first test but passes the second because it is below 1e-5.
        double d = std::fabs(pa[i] - pb[i]);
        if (d < tolerance) continue;
        if (d < 0.1 * tolerance * std::max(std::fabs(pa[i]), std::fabs(pb[i]))) continue;
        return false;
    }
    return true;
}

// ---- name checks -------------------------------------------------------------------------------

namespace {

bool starts_with_one_of(const CString& name, const char* letters)
{
    // Only the first character is checked, and an empty name always fails.
    if (name.IsEmpty()) return false;
    for (const char* l = letters; *l; ++l)
        if (name[0] == *l) return true;
    return false;
}

}  // namespace

bool check_global_name_int(const CString& name)
{
    // Int globals accept 'b' as well as 'i', because bool globals are stored as int variables. The
    // bool check accepts only 'b'.
    if (starts_with_one_of(name, "ib")) return true;
    ZDEVERROR("Integer globals should start with 'i': '%s'", name.GetString());
    return false;
}

bool check_global_name_bool(const CString& name)
{
    if (starts_with_one_of(name, "b")) return true;
    ZDEVERROR("bool globals should start with 'b': '%s'", name.GetString());
    return false;
}

bool check_global_name_double(const CString& name)
{
    if (starts_with_one_of(name, "r")) return true;
    ZDEVERROR("Double globals should start with 'r': %s", name.GetString());
    return false;
}

bool check_global_name_String(const CString& name)
{
    if (starts_with_one_of(name, "s")) return true;
    ZDEVERROR("CString globals should start with 's': %s", name.GetString());
    return false;
}

bool check_global_name_fpt(const CString& name)
{
    if (starts_with_one_of(name, "p")) return true;
    ZDEVERROR("Floating Point globals should start with 'p': %s", name.GetString());
    return false;
}

bool check_global_name_COLORREF(const CString& name)
{
    if (starts_with_one_of(name, "c")) return true;
    ZDEVERROR("COLORREF globals should start with 'c': %s", name.GetString());
    return false;
}

// ---- the store ---------------------------------------------------------------------------------

namespace {

// Loads a profile-saved variable; a failure leaves it at its initial value.
void load_quietly(cl_variable_base* v)
{
    // A zev_ruby_unwind exception is passed on so that unwinding toward Ruby continues. Any other
    // exception is noted, and the variable keeps the value it was built with.
    try {
        v->load_global();
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (...) {
        ZNOTE("Could not load global: %s", v->name.GetString());
    }
}

}  // namespace

// Sets the hash table to 501 buckets.
cl_global_variable_array::cl_global_variable_array() { InitHashTable(501); }

cl_global_variable_array::~cl_global_variable_array() { delete_all(); }

void cl_global_variable_array::delete_all()
{
    // The pointers are collected and the map is emptied before any delete, so the map never holds
    // a freed pointer.
    std::vector<cl_variable_base*> all;
    POSITION pos = GetStartPosition();
    while (pos) {
        CString key;
        cl_variable_base* v = nullptr;
        GetNextAssoc(pos, key, v);
        all.push_back(v);
    }
    RemoveAll();
    for (cl_variable_base* v : all) delete v;
}

// Returns null for an unknown name and never creates one.
cl_variable_base* cl_global_variable_array::lookup_global(const CString& name) const
{
    cl_variable_base* v = nullptr;
    return Lookup(name, v) ? v : nullptr;
}

cl_variable_base* cl_global_variable_array::make_new_global(const CString& name, int save_type)
{
    cl_variable_base* v;
    // The first letter picks the type: 'b' and 'i' give int, 'c' colour, 'p' point and 's' string.
    // Any other letter, an empty name included, gives a double. All start at zero or empty, with
    // the given save type.
    char first = name.IsEmpty() ? '\0' : name[0];
    UINT st = UINT(save_type);
    switch (first) {
    case 'b':
    case 'i': v = new cl_variable_int(name, st, 0); break;
    case 'c': v = new cl_variable_COLORREF(name, st, 0); break;
    case 'p': v = new cl_variable_fpt(name, st, fpt()); break;
    case 's': v = new cl_variable_string(name, st, CString()); break;
    default: v = new cl_variable_double(name, st, 0.0); break;
    }
    // The old variable is deleted only after SetAt, so a lookup never reaches a freed pointer.
    cl_variable_base* old = lookup_global(name);
    SetAt(name, v);
    delete old;  // never the case through the store's own paths; kept safe for outside callers
    return v;
}

void cl_global_variable_array::report_global_not_preset(const CString& name)
{
    ZNOTE("Global not preset properly: %s", name.GetString());
}

cl_variable_base* cl_global_variable_array::find_global(const CString& name, int save_type, bool report)
{
    if (cl_variable_base* v = lookup_global(name)) {
        int have = int(v->save_type);
        // An existing variable is returned as it is, even when its save type differs from the one
        // asked for; a save type of 0 asks for none. A mismatch that involves one of the two
        // option types is only traced.
        if (save_type != 0 && save_type != have) {
            if (save_type == OPTION_GLOBAL || have == OPTION_GLOBAL)
                ZTRACE("OPTION_GLOBAL NOT SET PROPERLY: %s", name.GetString());
            else if (save_type == OPTION_NON_DATABASE_GLOBAL || have == OPTION_NON_DATABASE_GLOBAL)
                ZTRACE("OPTION_NON_DATABASE_GLOBAL NOT SET PROPERLY: %s", name.GetString());
        }
        return v;
    }
    // A missing plain global is created without a note, and any other missing global is noted when
    // report is set. The new variable is loaded from the profile when its save type is
    // profile-saved.
    if (report && save_type != SAVE_PLAIN_GLOBAL) ZNOTE("Global not defined: %s", name.GetString());
    cl_variable_base* v = make_new_global(name, save_type);
    if (is_profile_saved(save_type)) load_quietly(v);
    return v;
}

int cl_global_variable_array::get_global_save_type(const CString& name) const
{
    cl_variable_base* v = lookup_global(name);
    // Returns 0 for an unknown name.
    return v ? int(v->save_type) : 0;
}

void cl_global_variable_array::get_sorted_global_names(CArray<CString>& names) const
{
    names.RemoveAll();
    POSITION pos = GetStartPosition();
    while (pos) {
        CString key;
        cl_variable_base* v = nullptr;
        GetNextAssoc(pos, key, v);
        // Each name comes from the variable's own name field, with the map key used only when the
        // pointer is null. Names are sorted by comparing their str() values.
        names.Add(v ? v->name : key);
    }
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.str() < b.str(); });
}

// Works like find_global without the save-type check, and notes "not preset" rather than "not
// defined".
cl_variable_base* cl_global_variable_array::created_for_read(const CString& name, bool report, int save_type)
{
    if (cl_variable_base* v = lookup_global(name)) return v;
    if (report && save_type != SAVE_PLAIN_GLOBAL) report_global_not_preset(name);
    cl_variable_base* v = make_new_global(name, save_type);
    if (is_profile_saved(save_type)) load_quietly(v);
    return v;
}

int cl_global_variable_array::get_global_int(const CString& name, bool report, int save_type)
{
    // Only the int getter stops on a bad name, returning 0 without creating anything. The other
    // getters note the bad name and go on.
    if (!check_global_name_int(name)) return 0;
    return created_for_read(name, report, save_type)->get_int_value();
}

int cl_global_variable_array::get_global_bool(const CString& name, bool report, int save_type)
{
    check_global_name_bool(name);
    // Any nonzero value reads as 1.
    return created_for_read(name, report, save_type)->get_int_value() != 0 ? 1 : 0;
}

double cl_global_variable_array::get_global_double(const CString& name, bool report, int save_type)
{
    check_global_name_double(name);
    cl_variable_base* v = created_for_read(name, report, save_type);
    double value = v->get_double_value();
    // Reading a double, string, colour or point also calls save_global, so a profile-saved
    // variable is written back to the profile whenever it is read. The int and bool getters do not
    // write.
    v->save_global();
    return value;
}

CString cl_global_variable_array::get_global_String(const CString& name, bool report, int save_type)
{
    check_global_name_String(name);
    // An empty name returns empty text and creates nothing.
    if (name.IsEmpty()) return CString();
    cl_variable_base* v = created_for_read(name, report, save_type);
    CString value = v->get_String_value();
    v->save_global();
    return value;
}

COLORREF cl_global_variable_array::get_global_COLORREF(const CString& name, bool report, int save_type)
{
    check_global_name_COLORREF(name);
    cl_variable_base* v = created_for_read(name, report, save_type);
    COLORREF value = v->get_COLORREF_value();
    v->save_global();
    return value;
}

fpt cl_global_variable_array::get_global_fpt(const CString& name, bool report, int save_type)
{
    check_global_name_fpt(name);
    cl_variable_base* v = created_for_read(name, report, save_type);
    fpt value = v->get_fpt_value();
    v->save_global();
    return value;
}

void cl_global_variable_array::set_global_int(const CString& name, const int* value, int save_type)
{
    if (!check_global_name_int(name)) return;
    // Every setter creates a missing variable silently. It sets set_flag for save_all_globals,
    // treats a null value pointer as zero, empty or the zero point, and writes a profile-saved
    // variable at once.
    cl_variable_base* v = find_global(name, save_type, false);
    v->set_flag = 1;
    v->set_variable_value_int(value ? *value : 0);
    v->save_global();
}

void cl_global_variable_array::set_global_bool(const CString& name, const BYTE* value, int save_type)
{
    check_global_name_bool(name);
    cl_variable_base* v = find_global(name, save_type, false);
    v->set_flag = 1;
    v->set_variable_value_int(value ? int(*value) : 0);
    v->save_global();
}

void cl_global_variable_array::set_global_double(const CString& name, const double* value, int save_type)
{
    check_global_name_double(name);
    cl_variable_base* v = find_global(name, save_type, false);
    v->set_flag = 1;
    v->set_variable_value_double(value ? *value : 0.0);
    v->save_global();
}

void cl_global_variable_array::set_global_String(const CString& name, CString value, int save_type)
{
    check_global_name_String(name);
    cl_variable_base* v = find_global(name, save_type, false);
    v->set_flag = 1;
    v->set_variable_value_String(value);
    v->save_global();
}

void cl_global_variable_array::set_global_COLORREF(const CString& name, const COLORREF* value, int save_type)
{
    check_global_name_COLORREF(name);
    cl_variable_base* v = find_global(name, save_type, false);
    v->set_flag = 1;
    v->set_variable_value_COLORREF(value ? *value : 0);
    v->save_global();
}

void cl_global_variable_array::set_global_fpt(const CString& name, const fpt* value, int save_type)
{
    check_global_name_fpt(name);
    cl_variable_base* v = find_global(name, save_type, false);
    v->set_flag = 1;
    v->set_variable_value_fpt(value ? *value : fpt());
    v->save_global();
}

// ---- presets -----------------------------------------------------------------------------------

namespace {

// These values mark "not in the profile". A profile that really holds one of them is read as
// missing, so an int stored as -99999 falls through to the INI value.
constexpr int MISSING_INT = -99999;
const char* const MISSING_TEXT = "ZZZ";
const char* const MISSING_COLOR = "xxx";

// The application's own INI file, for a declared setting the profile does not hold.
bool application_ini_value(const CString& name, CString& value)
{
    value = get_ini_string(GLOBALS_SECTION, name, MISSING_TEXT, "");
    // True only when the INI lookup returns something other than the MISSING_TEXT marker.
    return value != MISSING_TEXT;
}

}  // namespace

void cl_global_variable_array::preset_int_like(const CString& name, int save_type, int def, int skip_default,
                                               int zero_means_default, bool report)
{
    // A variable that already exists gets only its save type and, unless skip_default is set, its
    // default updated. Its current value is left as it is.
    if (cl_variable_base* v = lookup_global(name)) {
        v->set_save_type(save_type);
        if (!skip_default) v->set_default_value_int(def);
        return;
    }
    if (report && save_type != SAVE_PLAIN_GLOBAL) report_global_not_preset(name);
    cl_variable_base* v = make_new_global(name, save_type);
    if (!skip_default) v->set_default_value_int(def);
    // The value is the default, replaced by the profile value and, failing that, by the INI value.
    // With zero_means_default set to 1, a 0 falls back to the default. With a default of 5 and a
    // stored 0, the result is 0, or 5 when zero_means_default is 1.
    int value = def;
    if (is_profile_saved(save_type)) {
        int stored = get_profile_int(GLOBALS_SECTION, name, MISSING_INT, 1);
        CString text;
        if (stored != MISSING_INT) value = stored;
        else if (application_ini_value(name, text)) value = zev_atoi(text);
    }
    if (zero_means_default == 1 && value == 0) value = def;
    v->set_variable_value_int(value);
}

void cl_global_variable_array::preset_global_int(const CString& name, int save_type, const int* default_value,
                                                 int skip_default, int zero_means_default, bool report, int set_only)
{
    // With set_only equal to 1 the preset acts as a plain setter: it marks the variable set, saves
    // it and skips the profile and INI lookups.
    if (set_only == 1) {
        set_global_int(name, default_value, save_type);
        return;
    }
    // The int preset stops on a bad name, while the bool preset notes the name and goes on.
    if (!check_global_name_int(name)) return;
    preset_int_like(name, save_type, default_value ? *default_value : 0, skip_default, zero_means_default, report);
}

void cl_global_variable_array::preset_global_bool(const CString& name, int save_type, const BYTE* default_value,
                                                  int skip_default, int zero_means_default, bool report, int set_only)
{
    if (set_only == 1) {
        set_global_bool(name, default_value, save_type);
        return;
    }
    check_global_name_bool(name);
    preset_int_like(name, save_type, default_value ? int(*default_value) : 0, skip_default, zero_means_default,
                    report);
}

void cl_global_variable_array::preset_global_double(const CString& name, int save_type, double default_value,
                                                    int skip_default, int zero_means_default, bool report,
                                                    int set_only)
{
    if (set_only == 1) {
        set_global_double(name, &default_value, save_type);
        return;
    }
    check_global_name_double(name);
    if (cl_variable_base* v = lookup_global(name)) {
        v->set_save_type(save_type);
        if (!skip_default) v->set_default_value_double(default_value);
        return;
    }
    if (report && save_type != SAVE_PLAIN_GLOBAL) report_global_not_preset(name);
    cl_variable_base* v = make_new_global(name, save_type);
    if (!skip_default) v->set_default_value_double(default_value);
    double value = default_value;
    // The double preset has no sentinel and no INI fallback. The profile read is given the default
    // as its fallback directly.
    if (is_profile_saved(save_type)) value = get_profile_double(GLOBALS_SECTION, name, default_value, 1);
    if (zero_means_default == 1 && value == 0.0) value = default_value;
    v->set_variable_value_double(value);
}

void cl_global_variable_array::preset_global_String(const CString& name, int save_type, const char* default_value,
                                                    int skip_default, int zero_means_default, bool report,
                                                    int set_only)
{
    // A null default is treated as empty text.
    CString def = default_value ? default_value : "";
    if (set_only == 1) {
        set_global_String(name, def, save_type);
        return;
    }
    check_global_name_String(name);
    if (cl_variable_base* v = lookup_global(name)) {
        v->set_save_type(save_type);
        if (!skip_default) v->set_default_value_String(def);
        return;
    }
    if (report && save_type != SAVE_PLAIN_GLOBAL) report_global_not_preset(name);
    cl_variable_base* v = make_new_global(name, save_type);
    if (!skip_default) v->set_default_value_String(def);
    CString value = def;
    if (is_profile_saved(save_type)) {
        CString stored = get_profile_string(GLOBALS_SECTION, name, MISSING_TEXT, 1);
        CString text;
        if (stored != MISSING_TEXT) value = stored;
        else if (application_ini_value(name, text)) value = text;
    }
    // With zero_means_default set to 1, an empty stored text falls back to the default.
    if (zero_means_default == 1 && value.IsEmpty()) value = def;
    v->set_variable_value_String(value);
}

void cl_global_variable_array::preset_global_COLORREF(const CString& name, int save_type,
                                                      const COLORREF* default_value, int skip_default,
                                                      int zero_means_default, bool report, int set_only)
{
    COLORREF def = default_value ? *default_value : 0;
    if (set_only == 1) {
        set_global_COLORREF(name, &def, save_type);
        return;
    }
    check_global_name_COLORREF(name);
    if (cl_variable_base* v = lookup_global(name)) {
        v->set_save_type(save_type);
        if (!skip_default) v->set_default_value_COLORREF(def);
        return;
    }
    if (report && save_type != SAVE_PLAIN_GLOBAL) report_global_not_preset(name);
    cl_variable_base* v = make_new_global(name, save_type);
    if (!skip_default) v->set_default_value_COLORREF(def);
    // A colour preset works in text. The default becomes "#rrggbb", profile or INI text replaces
    // it, and the string setter parses the result, so zero_means_default plays no part here.
    CString value = color_text(def);
    if (is_profile_saved(save_type)) {
        CString stored = get_profile_string(GLOBALS_SECTION, name, MISSING_COLOR, 1);
        CString text;
        if (stored != MISSING_COLOR) value = stored;
        else if (application_ini_value(name, text)) value = text;
    }
    v->set_variable_value_String(value);
}

void cl_global_variable_array::save_all_globals()
{
    POSITION pos = GetStartPosition();
    while (pos) {
        CString key;
        cl_variable_base* v = nullptr;
        GetNextAssoc(pos, key, v);
        // Only variables set through a setter count. Those of the listed save types are skipped:
        // the two profile types were already written on each set, and the others are kept only in
        // memory. save_global is called for every remaining type and decides for itself whether to
        // write.
        if (!v || v->set_flag != 1) continue;
        switch (v->save_type) {
        case SAVE_PLAIN_GLOBAL:
        case SAVE_PROFILE:
        case OPTION_NON_DATABASE_GLOBAL:
        case SAVE_DIALOG_LOCAL:
        case SAVE_RESERVED_7:
        case SAVE_RESERVED_8: break;
        default: v->save_global(); break;
        }
    }
}

// ---- the one store -----------------------------------------------------------------------------

namespace {

// These hooks read with report on and save type 0, so an unknown name is noted and created.
int access_bool(const CString& name) { return get_global_variable_array().get_global_bool(name, true, 0); }
int access_int(const CString& name) { return get_global_variable_array().get_global_int(name, true, 0); }
CString access_String(const CString& name) { return get_global_variable_array().get_global_String(name, true, 0); }

}  // namespace

cl_global_variable_array& get_global_variable_array()
{
    // Built on first use and kept for the life of the process (the library's own lifetime).
    static cl_global_variable_array* store = [] {
        // The hooks are assigned once, inside the initializer, before the store is built. The
        // store itself is never deleted.
        g_zev_settings_access.get_global_bool = &access_bool;
        g_zev_settings_access.get_global_int = &access_int;
        g_zev_settings_access.get_global_String = &access_String;
        return new cl_global_variable_array();
    }();
    return *store;
}

namespace {
// The helper library reads settings through the store from the start.
[[maybe_unused]] const bool g_store_connected = (get_global_variable_array(), true);
}  // namespace

COLORREF get_global_COLORREF(const CString& name, bool report, int save_type)
{
    // The free functions forward to the single store, which is created on first use.
    return get_global_variable_array().get_global_COLORREF(name, report, save_type);
}

CString get_global_String(const CString& name, bool report, int save_type)
{
    return get_global_variable_array().get_global_String(name, report, save_type);
}

void set_global_COLORREF(const CString& name, const COLORREF* value, int save_type)
{
    get_global_variable_array().set_global_COLORREF(name, value, save_type);
}

void set_global_String(const CString& name, CString value, int save_type)
{
    get_global_variable_array().set_global_String(name, value, save_type);
}

void set_global_bool(const CString& name, const BYTE* value, int save_type)
{
    get_global_variable_array().set_global_bool(name, value, save_type);
}

void set_global_double(const CString& name, const double* value, int save_type)
{
    get_global_variable_array().set_global_double(name, value, save_type);
}

void set_global_int(const CString& name, const int* value, int save_type)
{
    get_global_variable_array().set_global_int(name, value, save_type);
}

// ---- dialog-local variables --------------------------------------------------------------------

cl_local_variable_array::cl_local_variable_array() { InitHashTable(501); }

cl_local_variable_array::~cl_local_variable_array() = default;

cl_variable_base* cl_local_variable_array::find_variable(const CString& name, bool create)
{
    cl_variable_base* v = nullptr;
    if (Lookup(name, v)) return v;
    if (!create) return nullptr;
    char first = name.IsEmpty() ? '\0' : name[0];
    switch (first) {
    case 'b':
    case 'i': v = new cl_variable_int(name, SAVE_DIALOG_LOCAL, 0); break;
    case 'c': v = new cl_variable_COLORREF(name, SAVE_DIALOG_LOCAL, 0); break;
    case 'p': v = new cl_variable_fpt(name, SAVE_DIALOG_LOCAL, fpt()); break;
    case 's': v = new cl_variable_string(name, SAVE_DIALOG_LOCAL, CString()); break;
    default: v = new cl_variable_double(name, SAVE_DIALOG_LOCAL, 0.0); break;
    }
    SetAt(name, v);
    return v;
}
