// cl_ruby: calling the host's Ruby by method name, evaluating Ruby text, and converting values
// between Ruby and the module; the small value types that cross the boundary.
//
// Every call into Ruby goes through zev_protect: a Ruby exception comes back as a C++
// zev_ruby_exception (never a longjmp over C++ frames), which the Ruby method frame raises again
// once the module's frames are gone.
#pragma once

#include <exception>
#include <type_traits>
#include <ruby.h>

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"
#include "zev/base/zev_fpt.h"
#include "zev/app/zev_host.h"
#include "zev/app/zev_ruby_unwind.h"

// The core holds host objects as opaque handles of the same type.
static_assert(std::is_same_v<VALUE, zev_host_value>);


// ---- protected calls -------------------------------------------------------------------------

// Throws zev_ruby_exception for the pending Ruby exception of a failed protected call.
[[noreturn]] void zev_throw_ruby_exception(int state);
// The exception object a zev_ruby_exception carries.
VALUE zev_ruby_exception_value(const zev_ruby_exception& e);

namespace zev_detail {
template <class F>
struct protect_call {
    F* f;
    VALUE result;
    std::exception_ptr error;
    static VALUE run(VALUE p)
    {
        auto* self = reinterpret_cast<protect_call*>(p);
        try {
            self->result = (*self->f)();
        } catch (...) {
            self->error = std::current_exception();
        }
        return Qnil;
    }
};
}  // namespace zev_detail

// Runs f (a few Ruby API calls, nothing with a destructor) under rb_protect.
template <class F>
VALUE zev_protect(F&& f)
{
    zev_detail::protect_call<std::remove_reference_t<F>> call{&f, Qnil, nullptr};
    int state = 0;
    rb_protect(&zev_detail::protect_call<std::remove_reference_t<F>>::run, reinterpret_cast<VALUE>(&call), &state);
    if (state) zev_throw_ruby_exception(state);
    if (call.error) std::rethrow_exception(call.error);
    return call.result;
}

// rb_funcall under protection, with up to three arguments.
VALUE zev_funcall(VALUE receiver, ID method, int argc, const VALUE* argv);
VALUE zev_funcall0(VALUE receiver, const char* method);

// ---- cl_ruby ---------------------------------------------------------------------------------

// The Ruby bridge's access object, which is also the host the core calls.
class cl_ruby : public cl_zev_host {
public:
    cl_ruby();
    ~cl_ruby() override;
    cl_ruby(const cl_ruby&) = delete;
    cl_ruby& operator=(const cl_ruby&) = delete;

    static VALUE find_class(const char* path);

    VALUE run_func0(VALUE receiver, const char* method) override;
    VALUE get_class_member(VALUE object, const char* member);
    COLORREF get_class_member_COLORREF(VALUE object, const char* member);
    CString get_class_member_CString(VALUE object, const char* member) override;
    bool get_class_member_bool(VALUE object, const char* member) override;
    double get_class_member_double(VALUE object, const char* member);
    int get_class_member_int(VALUE object, const char* member);
    VALUE get_array_item(VALUE array, int index) override;

    VALUE puts(const CString& text);
    CString get_class_name(VALUE value);
    CString describe_value(VALUE value);
    void rb_p_trace(const char* label, VALUE value, const char* source_file, int line);
    void save_model_image(CString path) override;

    // Ruby to module.
    //
    // A text argument of a Ruby method: the value as text (a String's bytes, else as
    // text_of_value gives it). A text holding a zero byte raises ArgumentError, as Ruby's own
    // file methods do, so that no name reaches a file, a setting or a dialog cut short.
    CString value_to_string(VALUE value);
    void value_to_CString(CString& out, VALUE value) { out = value_to_string(value); }
    const char* value_to_cstr(VALUE& value);
    // The text of a value the host gave back (and of values shown in traces): the same text,
    // zero bytes and all.
    CString text_of_value(VALUE value) override;
    int value_to_int(VALUE value) override;
    bool value_to_bool(VALUE value) override;
    double value_to_double(VALUE value) override;
    COLORREF value_to_COLORREF(VALUE value) override;
    void value_to_fpt(fpt& out, VALUE value);
    void value_to_fpt32(fpt32& out, VALUE value);

    // The strict forms that settings use, so that what is stored is what Ruby gave: an Integer
    // or Float that an int cannot hold raises RangeError, as does a colour Integer beyond 32
    // bits; a boolean is true for every Integer but 0. Other values convert as above.
    int value_to_setting_int(VALUE value);
    bool value_to_setting_bool(VALUE value);
    COLORREF value_to_setting_COLORREF(VALUE value);

    // Module to Ruby.
    static VALUE CString_to_value(const CString& text);
    // A text as Ruby gave it back: UTF-8 when its bytes are valid UTF-8, else binary.
    static VALUE text_to_value(const CString& text);
    static VALUE int_to_value(int value);
    static VALUE bool_to_value(bool value) { return value ? Qtrue : Qfalse; }
    static VALUE double_to_value(double value);
    VALUE fpt_to_value(const fpt& p);

    // Host model access.
    VALUE get_active_model() override;
    fpt32 get_sketchup_camera_eye() override;
    fpt32 get_sketchup_camera_up() override;
    fpt32 get_sketchup_camera_direction() override;
    double get_sketchup_view_fov() override;
    void get_sketchup_viewport_size(int& width, int& height);
    CString get_sketchup_model_path() override;
    VALUE get_model_definition(const CString& name) override;
    VALUE get_model_material(const CString& name) override;
    VALUE get_rendering_options();
    COLORREF get_rendering_option_COLORREF(const CString& key, COLORREF default_value) override;
    VALUE get_skp_attribute_value(VALUE entity, const CString& dictionary, const CString& key, VALUE default_value) override;
    CString get_skp_attribute_String(VALUE entity, const CString& dictionary, const CString& key,
                                     const CString& default_value);
    bool get_skp_attribute_bool(VALUE entity, const CString& dictionary, const CString& key, bool default_value) override;
    double get_skp_attribute_double(VALUE entity, const CString& dictionary, const CString& key,
                                    double default_value) override;
    int get_skp_attribute_int(VALUE entity, const CString& dictionary, const CString& key, int default_value) override;

    // The host's other calls.
    bool is_string(VALUE value) override;
    bool is_array(VALUE value) override;
    VALUE call_method(VALUE receiver, const char* method, int argc, const VALUE* argv) override;
    bool has_method(VALUE receiver, const char* method) override;
    VALUE host_text(const CString& text) override { return CString_to_value(text); }
    VALUE host_bytes(const char* data, size_t size) override;
    long array_length(VALUE array) override;
    std::string string_bytes(VALUE value) override;
    VALUE host_int(int value) override { return int_to_value(value); }
    VALUE host_bool(bool value) override { return bool_to_value(value); }
    VALUE host_application() override { return m_sketchup; }
    VALUE run_script_text(const CString& text) override;

    // Found at construction; nil when missing. Kept safe from the collector.
    VALUE m_sketchup = Qnil;
    ID m_new = 0;
    VALUE m_point3d = Qnil;
    VALUE m_vector3d = Qnil;
    VALUE m_face = Qnil;
    VALUE m_edge = Qnil;
    VALUE m_color = Qnil;

private:
    fpt32 camera_vector(const char* which);
    VALUE active_view();
};

// The one access object: built when the extension initialises (null before, and in programs
// without Ruby).
cl_ruby* get_cl_ruby();
// Builds it (once) and connects the trace's Ruby console and log header to it.
cl_ruby* zev_start_ruby_access();

// The Ruby call stack as one text (the caller array in its literal form).
CString get_ruby_caller();

// Ruby text evaluation: the application's command prefix, the rb_eval wrapper.
VALUE run_rb_command(const CString& text);
VALUE run_rb_command2(const CString& text);
bool eval_ruby_text(const CString& text, VALUE& result);
VALUE RUN_RB_COMMAND(const CString& text, const char* source_file, int line, const char* function_name);


// Save type of a global from its save-type text ("g" 1, "p" 2, "d" 3, "o" 4, "n" 5; else 2).
int get_save_type(const CString& global_name, const char* save_type_text);

// The colour-text forms Ruby may pass: "#rrggbb", "rgb(r,g,b)" or a decimal number.
COLORREF zev_colour_text_to_COLORREF(const CString& text);
