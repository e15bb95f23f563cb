// Ruby methods for dialogs, windows and the system: the please-wait window.
#include "skp_ruby/skp_ruby_call.h"
#include "skp_ruby/skp_dll_app.h"
#include "zev/zev_sleep_dialog.h"

namespace {
// The one please-wait window of the Ruby methods.
cl_sleep_dialog* g_sleep_dialog = nullptr;
}  // namespace

// call-seq: dll_call_sleep_dialog(text1, text2, position) -> nil
//
// An empty second text closes the window when there is one; otherwise the window is made when
// needed (titled with the first text) and shows the second text and the position.
static VALUE dll_call_sleep_dialog(VALUE self, VALUE text1, VALUE text2, VALUE position)
{
    return ZUZE_CALL(dll_call_sleep_dialog, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString first = r.value_to_string(text1);
        CString second = r.value_to_string(text2);
        int pos = r.value_to_int(position);
        if (second.IsEmpty() && g_sleep_dialog) {
            delete g_sleep_dialog;
            g_sleep_dialog = nullptr;
            return Qnil;
        }
        if (!g_sleep_dialog) {
            CWnd* host = get_skp_dll_app() ? get_skp_dll_app()->get_sketchup_window() : nullptr;
            g_sleep_dialog = new cl_sleep_dialog(first, second, host);
        }
        g_sleep_dialog->set_progress(pos, second);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_sleep_dialog, 3);
