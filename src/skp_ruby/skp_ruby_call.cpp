// The Ruby method frame, the failure crossing into Ruby, the method registry and Init_DLL_calls.
#include "skp_ruby_call.h"

#include <map>
#include <string>

#include "platform/exceptions.h"
#include "platform/ui/winuser.h"
#include "platform/winapp.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_trace.h"

namespace {

// Runs the body with every exception caught. On failure *raise_out receives the Ruby exception
// to raise; every C++ object of the body and of the report is gone when this returns.
VALUE run_body(const char* function_name, const char* source_file, int line, VALUE (*body)(void*), void* data,
               VALUE* raise_out) noexcept
{
    // Each catch stores the exception object in *raise_out instead of raising it. The raise then
    // happens only after this function and the body's C++ frames have returned, since raising from
    // here would jump over their destructors.
    try {
        return body(data);
    } catch (const zev_ruby_exception& e) {
        *raise_out = zev_ruby_exception_value(e);
    } catch (const zev_ruby_raise& e) {
        *raise_out = rb_exc_new(rb_eException, e.message().GetString(), e.message().GetLength());
    } catch (...) {
        // The nested try also covers do_dll_catch. A Ruby exception met while it reports (in
        // get_ruby_caller or the trace) becomes the exception to raise, and anything else falls
        // back to the generic Exception, so no exception escapes this noexcept function.
        try {
            *raise_out = do_dll_catch(function_name, source_file, line);
        } catch (const zev_ruby_exception& e) {
            *raise_out = zev_ruby_exception_value(e);
        } catch (...) {
            *raise_out = rb_exc_new_cstr(rb_eException, "Unknown error during Quorvane DLL CALL");
        }
    }
    // Reached only through a catch; the caller looks at raise, not at this value.
    return Qnil;
}

// The method frames on the stack. Only the outermost returns to the host, whose message loop
// then delivers what was posted; a call that a handler or a dialog made from Ruby returns into
// the module, where a modal loop, when one runs, takes the posted messages in its own order.
int g_frame_depth = 0;

// The constructor and destructor keep the depth count. The destructor runs when the frame's inner
// block ends, before rb_exc_raise, so a raise into Ruby never leaves the count one too high.
struct frame_depth {
    frame_depth() { ++g_frame_depth; }
    ~frame_depth() { --g_frame_depth; }
    frame_depth(const frame_depth&) = delete;
    frame_depth& operator=(const frame_depth&) = delete;
    // Depth 1 means no other dll_call_ frame is active beneath this one; a call made from Ruby
    // inside another frame sees 2 or more.
    bool outermost() const { return g_frame_depth == 1; }
};

// The host's message loop between two calls: the posted messages in order, at most as many as
// a modal loop takes in a row (the rest wait for the next call). A handler that fails is
// reported as a failing command line is, and the next message runs; a Ruby exception ends the
// delivery and goes on to Ruby.
VALUE deliver_posted_messages(void*)
{
    // Stops early as soon as zev_pump_posted_one reports that nothing more was taken.
    for (int n = 0; n < ZEV_POSTED_IN_A_ROW; ++n) {
        MSG message{};
        CString failure;
        try {
            // A message handled without failure goes straight to the next one; the error report
            // below is reached only through a catch.
            if (!zev_pump_posted_one(&message)) break;
            continue;
        } catch (const zev_ruby_unwind&) {
            throw;
        } catch (const CException& e) {
            // The zeroed buffer leaves an empty text if GetErrorMessage writes nothing, and the
            // size limits what it may write.
            char text[512] = {0};
            e.GetErrorMessage(text, sizeof text);
            failure = text;
        } catch (...) {
            failure = "Unknown Error";
        }
        char caption[256] = {0};
        // The caption names the target window only while it still exists; otherwise it stays empty
        // in the report.
        if (IsWindow(message.hwnd)) GetWindowTextA(message.hwnd, caption, sizeof caption);
        ZERROR("Error while handling message 0x%04X posted to '%s': %s", unsigned(message.message), caption,
               failure.GetString());
    }
    return Qnil;
}

}  // namespace

// The body runs first. Posted messages are delivered only by the outermost frame and only when the
// body did not fail.
VALUE zev_dll_call_frame(const char* function_name, const char* source_file, int line, VALUE (*body)(void*),
                         void* data)
{
    // Selects the module's MFC state for the whole call, since the host calls in from outside the
    // module.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    VALUE raise = Qnil;
    VALUE result = Qnil;
    {
        frame_depth depth;
        result = run_body(function_name, source_file, line, body, data, &raise);
        // A failed call reports its failure at once; what was posted waits for the next call.
        if (depth.outermost() && NIL_P(raise))
            run_body(function_name, source_file, line, deliver_posted_messages, nullptr, &raise);
    }
    // Keeps result visible to Ruby's collector through the message delivery until it is returned.
    RB_GC_GUARD(result);
    // Raised here, after the frame_depth object and every C++ object of the body have been
    // destroyed.
    if (!NIL_P(raise)) rb_exc_raise(raise);
    return result;
}

VALUE do_dll_catch(const char* function_name, const char* source_file, int line)
{
    CString location;
    // Gives a location such as "..\skp_ruby\skp_ruby_call: (42):: (ZUZE_calls::dll_call_init)".
    location.Format("%s: (%d):: (%s)", source_file, line, function_name);
    CString caller;
    try {
        // A Ruby exception while fetching the caller leaves the caller text empty, so the report
        // still goes out.
        caller = get_ruby_caller();
    } catch (const zev_ruby_unwind&) {
        caller.Empty();
    }
    try {
        if (zev_trace_gate(2))
            cl_trace(ZUZE_CALLS_FILE, __LINE__, "do_dll_catch", 2, 0)(
                "Unknown error during DLL CALL: %s called by: %s", location.GetString(), caller.GetString());
    } catch (const zev_ruby_exception&) {
        // A Ruby exception from the trace goes on to run_body, which raises it instead of the
        // generic Exception. Any other failure of the trace is dropped.
        throw;
    } catch (...) {
    }
    return rb_exc_new_cstr(rb_eException, "Unknown error during Quorvane DLL CALL");
}

// ---- registration ----------------------------------------------------------------------------

namespace {

// count is the number of registrations made under the name; zev_bind_ruby_methods refuses a name
// with more than one.
struct registered_method {
    int argc = 0;
    zev_ruby_method_func func = nullptr;
    int count = 0;
};

std::map<std::string, registered_method>& method_registry()
{
    // A function-local static, so registrations made from static initialisers in other files
    // always find the map constructed.
    static std::map<std::string, registered_method> registry;
    return registry;
}

}  // namespace

bool zev_register_ruby_method(const char* name, int argc, zev_ruby_method_func func)
{
    // operator[] creates a zeroed entry on first use. A repeat registration overwrites argc and
    // func but still counts up, so the duplicate is caught at bind time rather than here.
    registered_method& m = method_registry()[name];
    ++m.count;
    m.argc = argc;
    m.func = func;
    // Returns true only so that the call can initialise the static bool that ZEV_RUBY_METHOD
    // declares.
    return true;
}

void zev_bind_ruby_methods(VALUE klass, const zev_ruby_method_row* rows, int count)
{
    const auto& registry = method_registry();
    for (int i = 0; i < count; ++i) {
        // Checks run in order: a handler exists, its registered argc matches the row, and it was
        // registered once. Any failure raises LoadError, leaving the rows before it already
        // defined on klass.
        auto it = registry.find(rows[i].name);
        if (it == registry.end() || !it->second.func)
            rb_raise(rb_eLoadError, "ZEV_VosTools: no handler registered for %s", rows[i].name);
        if (it->second.argc != rows[i].argc)
            rb_raise(rb_eLoadError, "ZEV_VosTools: %s registered with %d arguments, the method takes %d", rows[i].name,
                     it->second.argc, rows[i].argc);
        if (it->second.count > 1)
            rb_raise(rb_eLoadError, "ZEV_VosTools: %s has %d handlers", rows[i].name, it->second.count);
        (rb_define_method)(klass, rows[i].name, it->second.func, rows[i].argc);
    }
}

void Init_DLL_calls(VALUE klass)
{
    if (zev_trace_gate(0)) {
        CString class_text;
        try {
            // text_of_value is called only when the access object exists; a Ruby exception while
            // describing klass leaves the text empty.
            class_text = get_cl_ruby() ? get_cl_ruby()->text_of_value(klass) : CString();
        } catch (const zev_ruby_unwind&) {
        }
        ZTRACE("Init_DLL_calls Base: %s %s", get_product_name().GetString(), class_text.GetString());
    }
    // Raises LoadError through zev_bind_ruby_methods when any shared row lacks exactly one
    // matching handler.
    zev_bind_ruby_methods(klass, zev_shared_methods, zev_shared_method_count);
}

// ---- the method tables -----------------------------------------------------------------------

const zev_ruby_method_row zev_shared_methods[] = {
    {"dll_call_do_trace", 2},
    {"dll_call_do_error", 2},
    {"dll_call_is_debug", 0},
    {"dll_call_init", 5},
    {"dll_call_set_sketchup_window", 1},
    {"dll_call_set_sketchup_window_from_hwnd", 1},
    {"dll_call_set_unit", 1},
    {"dll_call_set_application_folder", 2},
    {"dll_call_set_sketchup_focus", 0},
    {"dll_call_get_exe_folder", 0},
    {"dll_call_get_module_version", 1},
    {"dll_call_get_application_string", 1},
    {"dll_call_getini", 4},
    {"dll_call_putini", 4},
    {"dll_call_dump_calls", 0},
    {"dll_call_execute_command", 4},
    {"dll_call_check_file_for_write", 4},
    {"dll_call_load_default_settings", 0},
    {"dll_call_sleep_dialog", 3},
    {"dll_call_load_support_dlg", 1},
    {"dll_call_load_toolbar_dlg", 1},
    {"dll_call_load_dialog", 1},
    {"dll_call_load_dialog_special", 3},
    {"dll_call_enable_control", 3},
    {"dll_call_set_item_text", 3},
    {"dll_call_set_dialog_title", 2},
    {"dll_call_is_dialog_up", 1},
    {"dll_call_dialog_do_getvals", 1},
    {"dll_call_unload_dialog", 1},
    {"dll_call_get_current_dialog", 0},
    {"dll_call_do_tab", 3},
    {"dll_call_get_current_tab_name", 2},
    {"dll_call_get_keystate", 1},
    {"dll_call_set_progress", 6},
    {"dll_call_update_dialog", 1},
    {"dll_call_update_options_dialog", 1},
    {"dll_call_is_option_dialog_up", 0},
    {"dll_call_close_options_dialog", 0},
    {"dll_call_get_image_data", 2},
    {"dll_call_adjust_illumination", 2},
    {"dll_call_merge_alpha_image", 3},
    {"dll_call_trim_alpha", 2},
    {"dll_call_make_alpha", 4},
    {"dll_call_make_alpha2", 5},
    {"dll_call_make_tileable", 3},
    {"dll_call_load_image", 4},
    {"dll_call_make_bump_map", 2},
    {"dll_call_get_skp_thumbnail", 4},
    {"dll_call_get_image_size", 2},
    {"dll_call_trim_image", 2},
    {"dll_call_get_global_save_type", 1},
    {"dll_call_get_global_String", 1},
    {"dll_call_get_global_int", 1},
    {"dll_call_get_global_bool", 1},
    {"dll_call_get_global_double", 1},
    {"dll_call_get_global_COLORREF", 1},
    {"dll_call_set_global_String", 2},
    {"dll_call_set_global_int", 2},
    {"dll_call_set_global_bool", 2},
    {"dll_call_set_global_double", 2},
    {"dll_call_set_global_COLORREF", 2},
    {"dll_call_preset_global_String", 4},
    {"dll_call_preset_global_int", 4},
    {"dll_call_preset_global_bool", 4},
    {"dll_call_preset_global_COLORREF", 4},
    {"dll_call_preset_global_double", 4},
    {"dll_call_get_globals", 2},
    {"dll_call_reset_globals", 0},
    {"dll_call_set_global_value", 2},
    {"dll_call_get_global_keyword", 1},
    {"dll_call_get_global_display_string", 1},
    {"dll_call_is_name_for_traces", 1},
    {"dll_call_get_user_folder", 0},
    {"dll_call_get_my_documents_folder", 0},
    {"dll_call_get_project_folder", 0},
    {"dll_call_get_report_folder", 0},
    {"dll_call_get_user_app_data_folder", 0},
    {"dll_call_get_zev_app_data_folder", 0},
    {"dll_call_get_install_folder", 0},
    {"dll_call_get_zev_user_folder", 0},
    {"dll_call_get_program_files", 0},
    {"dll_call_get_install_target_dir", 2},
    {"dll_call_launch_file_dialog", 3},
    {"dll_call_show_text_box", 2},
    {"dll_call_to_csv", 2},
    {"dll_call_from_csv", 2},
    {"dll_call_load_language_handler", 1},
    {"dll_call_save_language_handler_strings", 1},
    {"dll_call_translate", 1},
    {"dll_call_encrypt", 1},
    {"dll_call_format_currency", 1},
    {"dll_call_format_value", 2},
    {"dll_call_scan_currency", 1},
    {"dll_call_browse_file", 4},
    {"dll_call_browse_for_folder", 2},
    {"dll_call_get_uuid", 0},
    {"dll_call_escape_bad_chars", 1},
    {"dll_call_unescape_bad_chars", 1},
    {"dll_call_create_folder_from_zip_file", 2},
    {"dll_call_create_zip_file_from_folder", 2},
    {"dll_call_start_memory_check", 0},
    {"dll_call_end_memory_check", 0},
};
// The table's total size divided by one row's size, so the count follows the table as rows are
// added or removed.
const int zev_shared_method_count = int(sizeof zev_shared_methods / sizeof zev_shared_methods[0]);
