// The Ruby method frame of every dll_call_ method, the failure crossing into Ruby, and the
// registry through which each group of methods binds its handlers to ZEV_VosTools.
//
// A handler looks like this (one per method, in the file of its group):
//
//     // call-seq: dll_call_get_user_folder -> String
//     static VALUE dll_call_get_user_folder(VALUE self)
//     {
//         return ZUZE_CALL(dll_call_get_user_folder, [&] {
//             return cl_ruby::CString_to_value(get_documents_product_folder());
//         });
//     }
//     ZEV_RUBY_METHOD(dll_call_get_user_folder, 0);
//
// The body converts its arguments (through get_cl_ruby()), does the work and returns the Ruby
// result. Whatever it throws is caught by the frame: a Ruby exception met on the way goes on to
// Ruby unchanged, a fatal trace raises its Exception, and anything else is reported by
// do_dll_catch and raised as an Exception "Unknown error during Quorvane DLL CALL". The raise happens after the body's
// C++ objects are gone.
//
// As the outermost frame returns to the host (not a call made from Ruby inside another), it
// delivers what was posted to the module's windows, as the host's message loop would, under the
// same protection: a handler's Ruby exception is raised from the call.
#pragma once

#include <ruby.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

#include "skp_ruby.h"

// The frame: runs body(data) and returns its value, or raises the failure into Ruby.
VALUE zev_dll_call_frame(const char* function_name, const char* source_file, int line, VALUE (*body)(void*),
                         void* data);

template <class F>
VALUE zev_dll_call(const char* function_name, const char* source_file, int line, F&& body)
{
    return zev_dll_call_frame(
        function_name, source_file, line, [](void* d) -> VALUE { return (*static_cast<std::remove_reference_t<F>*>(d))(); },
        &body);
}

// The source names the failure reports give for the shared and the module's own methods.
#define ZUZE_CALLS_FILE "..\\skp_ruby\\skp_ruby_call"
#define VOSTOOLS_CALLS_FILE "..\\VosTools_dll_def"
#define ZUZE_CALL(name, ...) zev_dll_call("ZUZE_calls::" #name, ZUZE_CALLS_FILE, __LINE__, __VA_ARGS__)
#define VOSTOOLS_CALL(name, ...) zev_dll_call("VosTools_calls::" #name, VOSTOOLS_CALLS_FILE, __LINE__, __VA_ARGS__)

// Reports a failure of a handler ("Unknown error during DLL CALL: ...") and returns the Ruby
// Exception to raise; the caller raises it once its C++ objects are gone.
VALUE do_dll_catch(const char* function_name, const char* source_file, int line);

// ---- registration ----------------------------------------------------------------------------

typedef VALUE (*zev_ruby_method_func)(ANYARGS);

// Registers the handler of one dll_call_ method (from a static initialiser of its group file).
// Two handlers for one name, or an argument count that differs from the method table, stop the
// extension from loading.
bool zev_register_ruby_method(const char* name, int argc, zev_ruby_method_func func);

#define ZEV_RUBY_METHOD(name, argc)                                                                            \
    [[maybe_unused]] static const bool name##_registered =                                                     \
        zev_register_ruby_method(#name, argc, reinterpret_cast<zev_ruby_method_func>(&name))

// Same-shaped methods registered from a table: each row names a method once and the body that
// serves it, a function of the method's arguments (without self) answering its Ruby result.
template <class Body>
struct zev_method_row {
    const char* method;
    Body* body;
};

namespace zev_detail {
// The Ruby handler of Rows[I]: the row's body inside the method frame, under the row's name.
template <auto& Rows, std::size_t I, class... Args>
VALUE row_handler(VALUE /*self*/, Args... args)
{
    static const std::string frame_name = std::string("ZUZE_calls::") + Rows[I].method;
    return zev_dll_call(frame_name.c_str(), ZUZE_CALLS_FILE, __LINE__, [&] { return Rows[I].body(args...); });
}

template <auto& Rows, class... Args, std::size_t... I>
bool register_rows(std::index_sequence<I...>)
{
    (zev_register_ruby_method(Rows[I].method, int(sizeof...(Args)),
                              reinterpret_cast<zev_ruby_method_func>(&row_handler<Rows, I, Args...>)),
     ...);
    return true;
}
}  // namespace zev_detail

// Registers a handler for every row of Rows, whose bodies take the VALUEs Args.
template <auto& Rows, class... Args>
bool zev_register_rows()
{
    return zev_detail::register_rows<Rows, Args...>(std::make_index_sequence<std::size(Rows)>());
}


// One row of a method table: the Ruby name and its fixed argument count.
struct zev_ruby_method_row {
    const char* name;
    int argc;
};

// Binds the rows, in order, to their registered handlers. Raises a LoadError when a row has no
// handler or the counts differ.
void zev_bind_ruby_methods(VALUE klass, const zev_ruby_method_row* rows, int count);

// Binds the shared methods of the bridge.
void Init_DLL_calls(VALUE klass);

// The shared and the module's own method tables, in binding order.
extern const zev_ruby_method_row zev_shared_methods[];
extern const int zev_shared_method_count;
extern const zev_ruby_method_row zev_own_methods[];
extern const int zev_own_method_count;

// Defines ZEV_Bridge, the look inside the bridge for tests and the demo.
void zev_define_bridge_probe();
// Defines ZEV_Headless, the automation class of the headless window system.
void zev_define_headless();
// Adds to ZEV_Bridge the hands on a running dialog's lists (tree, thumbnails, selection list).
void zev_define_controls_probe();
// Adds to ZEV_Bridge the hands on the component preview (an active imager, rendering, saving).
void zev_define_preview_probe();
