// cl_ruby: protected calls into Ruby, value conversions both ways, evaluation of Ruby text.
#include "skp_ruby.h"

#include <ruby/encoding.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zev/app/skp_dll_app.h"
#include "skp_ruby_packed.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_trace.h"

// ---- protected calls -------------------------------------------------------------------------

struct zev_ruby_exception::holder {
    // The holder registers the address of its own exc field with Ruby's garbage collector, so the
    // exception object survives while the C++ exception unwinds. Copying is forbidden because the
    // registered address belongs to this one object. The registration is dropped when the last
    // shared_ptr goes.
    explicit holder(VALUE e) : exc(e) { rb_gc_register_address(&exc); }
    ~holder() { rb_gc_unregister_address(&exc); }
    holder(const holder&) = delete;
    holder& operator=(const holder&) = delete;
    VALUE exc;
};

// The text is fixed. The Ruby exception itself is reached through zev_ruby_exception_value.
const char* zev_ruby_exception::what() const noexcept { return "Ruby exception raised by Ruby code"; }

// Returns Qnil when the exception carries no holder.
VALUE zev_ruby_exception_value(const zev_ruby_exception& e) { return e.get() ? e.get()->exc : Qnil; }

// Takes Ruby's pending error and clears it, so Ruby no longer sees it as pending, then rethrows it
// as a C++ exception. The state argument is not used.
void zev_throw_ruby_exception(int state)
{
    VALUE err = rb_errinfo();
    rb_set_errinfo(Qnil);
    if (NIL_P(err) || !RTEST(rb_obj_is_kind_of(err, rb_eException))) {
        // A throw or break that would leave through the module's frames: not carried across.
        err = rb_exc_new_cstr(rb_eRuntimeError, "non-local exit (throw or break) across the module is not supported");
    }
    (void)state;
    // Registering the holder allocates: the object must stay on this stack until it is held.
    auto held = std::make_shared<zev_ruby_exception::holder>(err);
    RB_GC_GUARD(err);
    throw zev_ruby_exception(std::move(held));
}

// Every method call goes through zev_protect. Other member and conversion helpers in this file
// also build on this function.
VALUE zev_funcall(VALUE receiver, ID method, int argc, const VALUE* argv)
{
    return zev_protect([&]() { return rb_funcallv(receiver, method, argc, argv); });
}

VALUE zev_funcall0(VALUE receiver, const char* method)
{
    ID id = rb_intern(method);
    return zev_funcall(receiver, id, 0, nullptr);
}

namespace {

// rb_respond_to returns an int. It is turned into Qtrue or Qfalse because zev_protect's callable
// returns a VALUE.
bool responds_to(VALUE receiver, ID id)
{
    return RTEST(zev_protect([&]() { return rb_respond_to(receiver, id) ? Qtrue : Qfalse; }));
}

// Stays nullptr until zev_start_ruby_access runs. The trace hooks below and run_rb_command2 test
// it before use.
cl_ruby* g_cl_ruby = nullptr;

// These two functions become the trace console hook and the model path hook. Before an instance
// exists they do nothing or give empty text.
void console_puts(const CString& line)
{
    if (g_cl_ruby) g_cl_ruby->puts(line);
}

CString log_model_path() { return g_cl_ruby ? g_cl_ruby->get_sketchup_model_path() : CString(); }

}  // namespace

// ---- cl_ruby ---------------------------------------------------------------------------------

cl_ruby* get_cl_ruby() { return g_cl_ruby; }

// The first call creates the instance, installs it as host and sets both trace hooks. Later calls
// return the same instance.
cl_ruby* zev_start_ruby_access()
{
    if (!g_cl_ruby) {
        g_cl_ruby = new cl_ruby();
        zev_install_host(g_cl_ruby, Qnil);
        g_trace_console = console_puts;
        g_log_model_path = log_model_path;
    }
    return g_cl_ruby;
}

cl_ruby::cl_ruby()
{
    // The fields are registered with the garbage collector before the classes are stored in them,
    // so a collection during a later find_class cannot free a class already found. The destructor
    // unregisters the same list.
    VALUE* held[] = {&m_sketchup, &m_point3d, &m_vector3d, &m_face, &m_edge, &m_color};
    for (VALUE* v : held) rb_gc_register_address(v);
    m_sketchup = find_class("Sketchup");
    rb_p_trace("Sketchup class", m_sketchup, __FILE__, __LINE__);
    // A class that is not found is stored as Qnil. The conversions below test m_point3d,
    // m_vector3d and m_color for nil before they use them.
    m_point3d = find_class("Geom::Point3d");
    m_vector3d = find_class("Geom::Vector3d");
    m_face = find_class("Sketchup::Face");
    m_edge = find_class("Sketchup::Edge");
    m_color = find_class("Sketchup::Color");
    m_new = rb_intern("new");
    rb_intern("to_s");
}

cl_ruby::~cl_ruby()
{
    VALUE* held[] = {&m_sketchup, &m_point3d, &m_vector3d, &m_face, &m_edge, &m_color};
    for (VALUE* v : held) rb_gc_unregister_address(v);
}

// rb_path2class resolves nested names such as "Geom::Point3d". A raise is caught, noted and
// handled the same as a class that was not found.
VALUE cl_ruby::find_class(const char* path)
{
    VALUE found = Qnil;
    try {
        found = zev_protect([&]() { return rb_path2class(path); });
    } catch (const zev_ruby_exception&) {
        ZNOTE("RUBY ERROR: %s", path);
        found = Qnil;
    }
    if (NIL_P(found)) ZERROR("class_name not found: %s", path);
    return found;
}

// A nil receiver, or a method it does not respond to, gives Qnil without making any call.
VALUE cl_ruby::run_func0(VALUE receiver, const char* method)
{
    if (NIL_P(receiver)) return Qnil;
    ID id = rb_intern(method);
    if (!responds_to(receiver, id)) {
        ZERROR("Cannot run function - not defined: '%s' for %s", method, get_class_name(receiver).GetString());
        return Qnil;
    }
    return zev_funcall(receiver, id, 0, nullptr);
}

VALUE cl_ruby::get_class_member(VALUE object, const char* member)
{
    if (NIL_P(object)) return Qnil;
    ID id = rb_intern(member);
    if (!responds_to(object, id)) {
        rb_p_trace("class_value", object, __FILE__, __LINE__);
        ZNOTE("Member not found: %s", member);
        return Qnil;
    }
    return zev_funcall(object, id, 0, nullptr);
}

namespace {
// The typed member readers: nil object or missing member give the type's default.
bool member_value(VALUE object, const char* member, VALUE& out)
{
    if (NIL_P(object)) return false;
    ID id = rb_intern(member);
    if (!responds_to(object, id)) {
        ZNOTE("Member not found: %s", member);
        return false;
    }
    out = zev_funcall(object, id, 0, nullptr);
    return true;
}
}  // namespace

// Each typed reader goes through member_value. A missing member gives 0, an empty string or false
// instead of raising.
COLORREF cl_ruby::get_class_member_COLORREF(VALUE object, const char* member)
{
    VALUE v = Qnil;
    return member_value(object, member, v) ? value_to_COLORREF(v) : 0;
}

CString cl_ruby::get_class_member_CString(VALUE object, const char* member)
{
    VALUE v = Qnil;
    return member_value(object, member, v) ? text_of_value(v) : CString();
}

bool cl_ruby::get_class_member_bool(VALUE object, const char* member)
{
    VALUE v = Qnil;
    return member_value(object, member, v) ? value_to_bool(v) : false;
}

double cl_ruby::get_class_member_double(VALUE object, const char* member)
{
    VALUE v = Qnil;
    return member_value(object, member, v) ? value_to_double(v) : 0.0;
}

int cl_ruby::get_class_member_int(VALUE object, const char* member)
{
    VALUE v = Qnil;
    return member_value(object, member, v) ? value_to_int(v) : 0;
}

// Ruby's Array#at is used, so a negative index counts from the end and an index out of range gives
// nil. The ID is interned once, on the first call.
VALUE cl_ruby::get_array_item(VALUE array, int index)
{
    static ID at = rb_intern("at");
    if (NIL_P(array) || !responds_to(array, at)) return Qnil;
    VALUE arg = INT2NUM(index);
    return zev_funcall(array, at, 1, &arg);
}

bool cl_ruby::is_string(VALUE value) { return RB_TYPE_P(value, T_STRING); }

bool cl_ruby::is_array(VALUE value) { return RB_TYPE_P(value, T_ARRAY); }

VALUE cl_ruby::call_method(VALUE receiver, const char* method, int argc, const VALUE* argv)
{
    return zev_funcall(receiver, rb_intern(method), argc, argv);
}

bool cl_ruby::has_method(VALUE receiver, const char* method) { return responds_to(receiver, rb_intern(method)); }

VALUE cl_ruby::host_bytes(const char* data, size_t size) { return zev_protect([&]() { return rb_str_new(data, long(size)); }); }

// Gives 0 for anything that is not an Array, including nil.
long cl_ruby::array_length(VALUE array) { return RB_TYPE_P(array, T_ARRAY) ? RARRAY_LEN(array) : 0; }

// The length comes from Ruby, so zero bytes inside the string are kept.
std::string cl_ruby::string_bytes(VALUE value)
{
    if (!RB_TYPE_P(value, T_STRING)) return std::string();
    return std::string(RSTRING_PTR(value), size_t(RSTRING_LEN(value)));
}

VALUE cl_ruby::run_script_text(const CString& text) { return run_rb_command2(text); }

// Goes through Kernel#puts. The text is passed as raw bytes through CString_to_value.
VALUE cl_ruby::puts(const CString& text)
{
    static ID puts_id = rb_intern("puts");
    VALUE str = CString_to_value(text);
    return zev_funcall(rb_mKernel, puts_id, 1, &str);
}

// Uses the class's own to_s. If that result is not a String, an empty name is returned.
CString cl_ruby::get_class_name(VALUE value)
{
    VALUE klass = rb_obj_class(value);
    VALUE name = zev_funcall0(klass, "to_s");
    return RB_TYPE_P(name, T_STRING) ? CString(RSTRING_PTR(name), int(RSTRING_LEN(name))) : CString();
}

// Example: the Integer 3 gives "'3' (Integer 0x7 7)", since a Fixnum's VALUE holds 2n+1.
CString cl_ruby::describe_value(VALUE value)
{
    CString text;
    text.Format("'%s' (%s %#lx %ld)", text_of_value(value).GetString(), get_class_name(value).GetString(),
                (unsigned long)value, (long)value);
    return text;
}

// The description is built only when the trace gate is open, because describe_value calls into
// Ruby.
void cl_ruby::rb_p_trace(const char* label, VALUE value, const char* source_file, int line)
{
    if (!zev_trace_gate(0)) return;
    cl_trace(source_file, line, "cl_ruby::rb_p_trace", 0, 0)("RB_P: %s: %s", label, describe_value(value).GetString());
}

// Doubled backslashes are collapsed first, then every backslash becomes a slash. For example,
// "C:\\\\a\\b" becomes "C:/a/b". The path is then escaped for a single-quoted Ruby literal.
void cl_ruby::save_model_image(CString path)
{
    path.Replace("\\\\", "\\");
    path.Replace('\\', '/');
    CString command = "save_model_image('" + zev_ruby_single_quoted_body(path) + "')";
    RUN_RB_COMMAND(command, __FILE__, __LINE__, "cl_ruby::save_model_image");
}

// ---- Ruby to module --------------------------------------------------------------------------

namespace {

// The low 64 bits of any Integer, without Ruby's range errors.
unsigned long long integer_low_bits(VALUE v)
{
    // A Fixnum is read directly. A Bignum is packed into one unsigned long word in two's
    // complement, which keeps only its low bits.
    if (FIXNUM_P(v)) return (unsigned long long)FIX2LONG(v);
    unsigned long words[1] = {0};
    rb_big_pack(v, words, 1);
    return words[0];
}

CString float_text(double d)
{
    // NaN and magnitudes below 1e-7 print as "0". Otherwise up to nine significant digits are
    // kept: 0.1 gives "0.1" and 1e-8 gives "0".
    if (std::isnan(d) || std::fabs(d) < 1e-7) d = 0.0;
    CString s;
    s.Format("%.9g", d);
    return s;
}

}  // namespace

// Unlike text_of_value, this raises ArgumentError when the text holds a zero byte.
CString cl_ruby::value_to_string(VALUE value)
{
    CString text = text_of_value(value);
    if (text.str().find('\0') != std::string::npos) zev_raise_ruby_error(rb_eArgError, "string contains null byte");
    return text;
}

// The cases are tested in order. Integers print as their low 32 bits, signed: 2**32 + 5 gives "5"
// and 4294967295 gives "-1". Anything not matched falls through to the object's to_s.
CString cl_ruby::text_of_value(VALUE value)
{
    if (NIL_P(value)) return CString();
    if (RB_TYPE_P(value, T_STRING)) return CString(RSTRING_PTR(value), int(RSTRING_LEN(value)));
    if (value == Qfalse) return "false";
    if (value == Qtrue) return "true";
    if (RB_FLOAT_TYPE_P(value)) return float_text(RFLOAT_VALUE(value));
    if (FIXNUM_P(value) || RB_TYPE_P(value, T_BIGNUM)) {
        CString s;
        s.Format("%d", int(uint32_t(integer_low_bits(value))));
        return s;
    }
    VALUE text = run_func0(value, "to_s");
    if (RB_TYPE_P(text, T_STRING)) return CString(RSTRING_PTR(text), int(RSTRING_LEN(text)));
    return CString();
}

// The VALUE is taken by reference because rb_string_value_cstr may replace it with the converted
// string. The returned pointer points into that Ruby string.
const char* cl_ruby::value_to_cstr(VALUE& value)
{
    if (NIL_P(value)) return nullptr;
    VALUE* slot = &value;
    const char* text = nullptr;
    // Ruby's own conversion, which refuses a zero byte as value_to_string does.
    zev_protect([&]() {
        text = rb_string_value_cstr(slot);
        return Qnil;
    });
    return text;
}

// Strings go through atoi, so "12abc" gives 12 and "abc" gives 0. Integers keep their low 32 bits.
// Floats and other numbers go through rb_num2long, which truncates, so 2.9 gives 2.
int cl_ruby::value_to_int(VALUE value)
{
    if (NIL_P(value) || value == Qfalse) return 0;
    if (value == Qtrue) return 1;
    if (RB_TYPE_P(value, T_STRING)) return std::atoi(CString(RSTRING_PTR(value), int(RSTRING_LEN(value))));
    if (RB_TYPE_P(value, T_BIGNUM)) {
        rb_p_trace("parm", value, __FILE__, __LINE__);
        ZNOTE("Trying to convet BIGNUM to int: %#lx", (unsigned long)value);
        return int(uint32_t(integer_low_bits(value)));
    }
    if (FIXNUM_P(value)) return int(uint32_t(integer_low_bits(value)));
    long n = (long)zev_protect([&]() { return (VALUE)rb_num2long(value); });
    return int(uint32_t((unsigned long)n));
}

// Apart from true, false and nil, the result comes from value_to_int. So "0", "abc" and 0.5 are
// all false.
bool cl_ruby::value_to_bool(VALUE value)
{
    if (value == Qtrue) return true;
    if (value == Qfalse || NIL_P(value)) return false;
    return value_to_int(value) != 0;
}

double cl_ruby::value_to_double(VALUE value)
{
    if (NIL_P(value)) return 0.0;
    // Numbers read directly: no Ruby code runs, so nothing can raise.
    if (RB_FLOAT_TYPE_P(value)) return RFLOAT_VALUE(value);
    if (FIXNUM_P(value)) return double(FIX2LONG(value));
    // Strings go through atof, so "1.5mm" gives 1.5 and "abc" gives 0.
    if (RB_TYPE_P(value, T_STRING)) return std::atof(CString(RSTRING_PTR(value), int(RSTRING_LEN(value))));
    double d = 0.0;
    zev_protect([&]() {
        d = rb_num2dbl(value);
        return Qnil;
    });
    return d;
}

// "#RRGGBB" puts red in the low byte: "#FF8000" gives 0x0080FF, and missing pairs read as 0.
// "rgb(r,g,b)" is split at its commas. Any other text is read as a decimal number.
COLORREF zev_colour_text_to_COLORREF(const CString& text)
{
    auto piece = [&](int at) -> unsigned long {
        CString p = text.Mid(at, 2);
        return p.IsEmpty() ? 0 : std::strtoul(p, nullptr, 16);
    };
    if (text.GetLength() > 0 && text[0] == '#')
        return COLORREF((piece(1) & 0xFF) | ((piece(3) & 0xFF) << 8) | ((piece(5) & 0xFF) << 16));
    if (text.Left(4) == "rgb(") {
        CString inner = text.Mid(4);
        // The last character is dropped as the closing bracket. With no comma the result is 0, and
        // with one comma green and blue stay 0.
        inner = inner.Left(inner.GetLength() - 1);
        int c1 = inner.Find(',');
        if (c1 < 0) return 0;
        int r = std::atoi(inner.Left(c1));
        CString rest = inner.Mid(c1 + 1);
        int c2 = rest.Find(',');
        int g = 0, b = 0;
        if (c2 >= 0) {
            g = std::atoi(rest.Left(c2));
            b = std::atoi(rest.Mid(c2 + 1));
        }
        return COLORREF((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
    }
    return COLORREF(std::strtoul(text, nullptr, 10));
}

COLORREF cl_ruby::value_to_COLORREF(VALUE value)
{
    if (NIL_P(value)) return 0;
    if (FIXNUM_P(value)) return COLORREF(FIX2LONG(value));  // the common case, before the class test
    // A colour object is converted through its to_i. If to_i is missing, run_func0 gives nil and
    // the result is 0.
    if (!NIL_P(m_color) && RTEST(rb_obj_is_kind_of(value, m_color))) {
        VALUE i = run_func0(value, "to_i");
        if (NIL_P(i)) return 0;
        if (FIXNUM_P(i)) return COLORREF(FIX2LONG(i));
        return COLORREF(zev_protect([&]() { return (VALUE)rb_num2ulong(i); }));
    }
    if (RB_TYPE_P(value, T_STRING)) return zev_colour_text_to_COLORREF(text_of_value(value));
    if (FIXNUM_P(value)) return COLORREF(FIX2LONG(value));
    return COLORREF(zev_protect([&]() { return (VALUE)rb_num2ulong(value); }));
}

int cl_ruby::value_to_setting_int(VALUE value)
{
    // Ruby's own conversion raises RangeError for a number an int cannot hold.
    if (RB_INTEGER_TYPE_P(value) || RB_FLOAT_TYPE_P(value))
        return int((long)zev_protect([&]() { return (VALUE)rb_num2int(value); }));
    return value_to_int(value);
}

bool cl_ruby::value_to_setting_bool(VALUE value)
{
    if (FIXNUM_P(value)) return FIX2LONG(value) != 0;
    if (RB_TYPE_P(value, T_BIGNUM)) return true;  // a Bignum is never 0
    return value_to_bool(value);
}

COLORREF cl_ruby::value_to_setting_COLORREF(VALUE value)
{
    // Accepts every value from INT32_MIN to UINT32_MAX, so both signed and unsigned forms fit. For
    // example, -1 gives 0xFFFFFFFF, while 4294967296 raises RangeError.
    if (RB_INTEGER_TYPE_P(value)) {
        long long n = (long long)zev_protect([&]() { return (VALUE)rb_num2ll(value); });
        if (n < INT32_MIN || n > static_cast<long long>(UINT32_MAX)) {
            CString m;
            m.Format("colour %lld does not fit in 32 bits", n);
            zev_raise_ruby_error(rb_eRangeError, m);
        }
        return COLORREF(uint32_t(n));
    }
    return value_to_COLORREF(value);
}

// The output is cleared first, so anything that is not a point or vector leaves zeros. Each
// coordinate is read through the object's x, y and z methods.
void cl_ruby::value_to_fpt(fpt& out, VALUE value)
{
    out = fpt{};
    bool is_point = (!NIL_P(m_point3d) && RTEST(rb_obj_is_kind_of(value, m_point3d))) ||
                    (!NIL_P(m_vector3d) && RTEST(rb_obj_is_kind_of(value, m_vector3d)));
    if (!is_point) {
        ZDEVERROR("pt is not a SketchUp point: %s", get_class_name(value).GetString());
        return;
    }
    out.x = value_to_double(run_func0(value, "x"));
    out.y = value_to_double(run_func0(value, "y"));
    out.z = value_to_double(run_func0(value, "z"));
}

// Works the same way as value_to_fpt, but each coordinate is narrowed to float.
void cl_ruby::value_to_fpt32(fpt32& out, VALUE value)
{
    out = fpt32{};
    bool is_point = (!NIL_P(m_point3d) && RTEST(rb_obj_is_kind_of(value, m_point3d))) ||
                    (!NIL_P(m_vector3d) && RTEST(rb_obj_is_kind_of(value, m_vector3d)));
    if (!is_point) {
        ZDEVERROR("pt is not a SketchUp point: %s", get_class_name(value).GetString());
        return;
    }
    out.x = float(value_to_double(run_func0(value, "x")));
    out.y = float(value_to_double(run_func0(value, "y")));
    out.z = float(value_to_double(run_func0(value, "z")));
}

// ---- module to Ruby --------------------------------------------------------------------------

VALUE cl_ruby::CString_to_value(const CString& text)
{
    // rb_str_new copies the bytes as-is and gives them Ruby's binary encoding.
    return zev_protect([&]() { return rb_str_new(text.GetString(), text.GetLength()); });
}

// The string is marked UTF-8 when its bytes are valid UTF-8, and binary otherwise, so invalid
// input still makes a usable String.
VALUE cl_ruby::text_to_value(const CString& text)
{
    return zev_protect([&]() {
        VALUE s = rb_utf8_str_new(text.GetString(), text.GetLength());
        if (rb_enc_str_coderange(s) == ENC_CODERANGE_BROKEN) rb_enc_associate(s, rb_ascii8bit_encoding());
        return s;
    });
}

VALUE cl_ruby::int_to_value(int value) { return INT2NUM(value); }

VALUE cl_ruby::double_to_value(double value)
{
    return zev_protect([&]() { return rb_float_new(value); });
}

// Returns Qnil when the point class was not found. Otherwise it calls new with three Floats.
VALUE cl_ruby::fpt_to_value(const fpt& p)
{
    if (NIL_P(m_point3d)) return Qnil;
    VALUE args[3] = {double_to_value(p.x), double_to_value(p.y), double_to_value(p.z)};
    return zev_funcall(m_point3d, m_new, 3, args);
}

// Only the first character counts, so "profile" and "p" give the same result. Null or unknown text
// logs a developer error and falls back to SAVE_PROFILE.
int get_save_type(const CString& global_name, const char* save_type_text)
{
    char c = save_type_text ? save_type_text[0] : '\0';
    switch (c) {
    case 'g': return SAVE_PLAIN_GLOBAL;
    case 'p': return SAVE_PROFILE;
    case 'd': return SAVE_DATABASE;
    case 'o': return OPTION_GLOBAL;
    case 'n': return OPTION_NON_DATABASE_GLOBAL;
    default:
        ZDEVERROR("Save type not know for: %s: %s", global_name.GetString(), save_type_text ? save_type_text : "");
        return SAVE_PROFILE;
    }
}

// ---- the Ruby call stack and Ruby text -------------------------------------------------------

CString get_ruby_caller()
{
    // The Kernel#caller array is turned into text through its to_s. When no instance exists, the
    // result is empty text.
    VALUE stack = zev_funcall0(rb_mKernel, "caller");
    return get_cl_ruby() ? get_cl_ruby()->text_of_value(stack) : CString();
}

// On failure the pending error is cleared, so later Ruby calls do not see it, and result stays
// Qnil.
bool eval_ruby_text(const CString& text, VALUE& result)
{
    result = Qnil;
    int state = 0;
    VALUE r = rb_eval_string_protect(text, &state);
    if (state) {
        rb_set_errinfo(Qnil);
        return false;
    }
    result = r;
    return true;
}

// The command is the prefix and the text; unless it already calls rb_eval, it is handed to
// the prefix receiver's rb_eval as a double-quoted literal, escaped so that rb_eval gets
// exactly the text (backslashes, quotes and "#{" in it neither break the call nor run).
VALUE run_rb_command2(const CString& text)
{
    if (!get_cl_ruby()) {  // a program without Ruby (the C++ tests) runs nothing
        ZTRACE("No Ruby to run: %s", text.GetString());
        return Qnil;
    }
    CString prefix = zev_ruby_command_prefix();
    CString command = prefix + text;
    if (command.Find("rb_eval") < 0)
        command = prefix + "rb_eval(\"" + zev_ruby_double_quoted_body(command) + "\")";
    VALUE result = Qnil;
    // A failed command is logged and gives Qnil. Callers cannot tell this apart from a command
    // whose result is nil.
    if (!eval_ruby_text(command, result)) {
        ZDEVERROR("Could not run ruby command: %s", command.GetString());
        return Qnil;
    }
    return result;
}

VALUE run_rb_command(const CString& text) { return run_rb_command2(text); }

// Hands the text and the caller's source location to zev_run_script.
VALUE RUN_RB_COMMAND(const CString& text, const char* source_file, int line, const char* function_name)
{
    return zev_run_script(text, source_file, line, function_name);
}

