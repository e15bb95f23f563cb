// The host's scripting as the core sees it: opaque object handles and the calls the core makes
// on them (the host model, script text run by name), served by the Ruby part of the module.
//
// The core links no Ruby: the Ruby part installs its access object when the extension
// initialises. In a program without Ruby (the C++ tests, the benchmarks) there is no host and
// zev_host() is null; a host object is then never made, and every handle is the nil handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"
#include "zev/base/zev_fpt.h"

// An object of the host's scripting language, opaque to the core (a Ruby VALUE).
using zev_host_value = std::uintptr_t;

// The nil handle of the installed host (the zero handle before one is installed).
zev_host_value zev_host_nil();
inline bool zev_host_is_nil(zev_host_value value) { return value == zev_host_nil(); }

class cl_zev_host {
public:
    virtual ~cl_zev_host() = default;

    // Kinds of a value.
    virtual bool is_string(zev_host_value value) = 0;
    virtual bool is_array(zev_host_value value) = 0;

    // Method calls by name; a failure in the host arrives as a zev_ruby_exception.
    virtual zev_host_value run_func0(zev_host_value receiver, const char* method) = 0;
    virtual zev_host_value call_method(zev_host_value receiver, const char* method, int argc,
                                       const zev_host_value* argv) = 0;
    virtual bool has_method(zev_host_value receiver, const char* method) = 0;
    virtual zev_host_value get_array_item(zev_host_value array, int index) = 0;
    virtual long array_length(zev_host_value array) = 0;
    virtual CString get_class_member_CString(zev_host_value object, const char* member) = 0;
    virtual bool get_class_member_bool(zev_host_value object, const char* member) = 0;

    // Host to module. The text of a value the host gave back, its bytes as they are.
    virtual CString text_of_value(zev_host_value value) = 0;
    // A string's bytes as they are (empty for a value that is not a string).
    virtual std::string string_bytes(zev_host_value value) = 0;
    virtual int value_to_int(zev_host_value value) = 0;
    virtual bool value_to_bool(zev_host_value value) = 0;
    virtual double value_to_double(zev_host_value value) = 0;
    virtual COLORREF value_to_COLORREF(zev_host_value value) = 0;

    // Module to host.
    virtual zev_host_value host_text(const CString& text) = 0;
    virtual zev_host_value host_bytes(const char* data, size_t size) = 0;
    virtual zev_host_value host_int(int value) = 0;
    virtual zev_host_value host_bool(bool value) = 0;

    // The host model.
    virtual zev_host_value host_application() = 0;
    virtual zev_host_value get_active_model() = 0;
    virtual fpt32 get_sketchup_camera_eye() = 0;
    virtual fpt32 get_sketchup_camera_up() = 0;
    virtual fpt32 get_sketchup_camera_direction() = 0;
    virtual double get_sketchup_view_fov() = 0;
    virtual CString get_sketchup_model_path() = 0;
    virtual zev_host_value get_model_definition(const CString& name) = 0;
    virtual zev_host_value get_model_material(const CString& name) = 0;
    virtual COLORREF get_rendering_option_COLORREF(const CString& key, COLORREF default_value) = 0;
    virtual void save_model_image(CString path) = 0;
    virtual zev_host_value get_skp_attribute_value(zev_host_value entity, const CString& dictionary,
                                                   const CString& key, zev_host_value default_value) = 0;
    virtual bool get_skp_attribute_bool(zev_host_value entity, const CString& dictionary, const CString& key,
                                        bool default_value) = 0;
    virtual double get_skp_attribute_double(zev_host_value entity, const CString& dictionary,
                                            const CString& key, double default_value) = 0;
    virtual int get_skp_attribute_int(zev_host_value entity, const CString& dictionary, const CString& key,
                                      int default_value) = 0;

    // Script text, run with the application's command prefix.
    virtual zev_host_value run_script_text(const CString& text) = 0;
};

// The installed host, or null.
cl_zev_host* zev_host();
// Installs the host (once, when the extension initialises) with its nil handle.
void zev_install_host(cl_zev_host* host, zev_host_value nil);

// Runs script text through the host, tracing the caller's place first; without a host nothing
// runs (and the trace says so).
zev_host_value zev_run_script(const CString& text, const char* source_file, int line, const char* function_name);

// The face colours of the host's rendering options (white without a host).
COLORREF get_sketchup_face_front_color();
COLORREF get_sketchup_face_back_color();

// The text of a call to a script function: name('p1', 'p2', ...), each parameter quoted so that
// it arrives as written; the bare name when there are no parameters.
CString build_rb_command_call(const CString& name, const CStringArray& parameters);
// A text as the body of a single-quoted script literal, or of a double-quoted one.
CString zev_ruby_single_quoted_body(const CString& text);
CString zev_ruby_double_quoted_body(const CString& text);
