// Ruby methods for dialogs and windows: the please-wait window, the host's main window and its
// focus, the cursor's colour and the keyboard's Shift and Ctrl keys.
#include "skp_ruby/skp_ruby_call.h"
#include "platform/gdi.h"
#include "zev/app/skp_dll_app.h"
#include "zev/base/zev_sleep_dialog.h"
#include "zev/base/zev_trace.h"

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

// call-seq: dll_call_set_sketchup_window(unused) -> nil
//
// Looks for the host's main window and keeps it as the owner of the module's windows.
static VALUE dll_call_set_sketchup_window(VALUE self, VALUE unused)
{
    return ZUZE_CALL(dll_call_set_sketchup_window, [&] {
        if (cl_skp_dll_app* app = get_skp_dll_app()) app->get_sketchup_window();
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_set_sketchup_window, 1);

// call-seq: dll_call_set_sketchup_window_from_hwnd(hwnd) -> nil
//
// The window of the handle (a signed 32-bit number) becomes the host's main window. One window
// object serves every call: it lets go of the previous handle before it takes the new one.
static VALUE dll_call_set_sketchup_window_from_hwnd(VALUE self, VALUE hwnd)
{
    return ZUZE_CALL(dll_call_set_sketchup_window_from_hwnd, [&] {
        int number = get_cl_ruby()->value_to_int(hwnd);
        HWND handle = reinterpret_cast<HWND>(intptr_t(number));
        static CWnd* host = new CWnd;
        if (host->m_hWnd) host->Detach();
        // A window another object already stands for is only named here, never owned.
        if (!host->Attach(handle) && IsWindow(handle)) host->m_hWnd = handle;
        if (cl_skp_dll_app* app = get_skp_dll_app()) app->set_sketchup_window(host);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_set_sketchup_window_from_hwnd, 1);

// call-seq: dll_call_set_sketchup_focus -> true
//
// Gives the host's main window the keyboard focus, when there is one.
static VALUE dll_call_set_sketchup_focus(VALUE self)
{
    return ZUZE_CALL(dll_call_set_sketchup_focus, [&] {
        cl_skp_dll_app* app = get_skp_dll_app();
        if (CWnd* w = app ? app->get_sketchup_window() : nullptr) w->SetFocus();
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_set_sketchup_focus, 0);

// call-seq: dll_call_get_cursor_color -> Integer
//
// The colour (0x00BBGGRR) of the screen pixel under the cursor.
static VALUE dll_call_get_cursor_color(VALUE self)
{
    return VOSTOOLS_CALL(dll_call_get_cursor_color, [&] {
        POINT p{0, 0};
        GetCursorPos(&p);
        HDC screen = GetDC(nullptr);
        COLORREF colour = screen ? GetPixel(screen, p.x, p.y) : CLR_INVALID;
        if (screen) ReleaseDC(nullptr, screen);
        return cl_ruby::int_to_value(int(colour));
    });
}
ZEV_RUBY_METHOD(dll_call_get_cursor_color, 0);

// call-seq: dll_call_get_keystate(key_name) -> true or false
//
// Whether the key is down: "Shift" or "Ctrl"; false for any other name.
static VALUE dll_call_get_keystate(VALUE self, VALUE key_name)
{
    return ZUZE_CALL(dll_call_get_keystate, [&] {
        CString name = get_cl_ruby()->value_to_string(key_name);
        bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        bool down = name == "Shift" ? shift : name == "Ctrl" ? control : false;
        return cl_ruby::bool_to_value(down);
    });
}
ZEV_RUBY_METHOD(dll_call_get_keystate, 1);
