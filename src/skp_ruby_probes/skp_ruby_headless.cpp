// ZEV_Headless: the automation class of the headless window system, for tests and the demo:
// the UI driver's queue, what the user would have seen, the debugger output, the clipboard,
// dumps and pictures of open dialogs, the progress window, plain top-level windows (and ones
// whose messages Ruby answers) with messages posted to them, the focus,
// the cursor and the Shift and Ctrl keys.
#include <ruby.h>

#include <stdexcept>

#include "platform/clipboard.h"
#include "platform/debug.h"
#include "platform/stale_temps.h"
#include "platform/ui/uidriver.h"
#include "skp_ruby/skp_ruby_call.h"
#include "zev/base/zev_progress.h"
#include "zev/base/zev_sleep_dialog.h"

namespace {

// The action's name from a Symbol or a String; raises before any C++ object exists.
const char* action_name(VALUE v)
{
    if (SYMBOL_P(v)) return rb_id2name(SYM2ID(v));
    if (RB_TYPE_P(v, T_STRING)) return StringValueCStr(v);
    rb_raise(rb_eTypeError, "ZEV_Headless.queue: the action must be a Symbol or a String");
}

VALUE strings_to_array(const std::vector<std::string>& lines)
{
    VALUE a = rb_ary_new_capa(long(lines.size()));
    for (auto& l : lines) rb_ary_push(a, rb_str_new(l.data(), long(l.size())));
    return a;
}

// ZEV_Headless.queue(action, *args) -> number of actions waiting
VALUE headless_queue(int argc, VALUE* argv, VALUE)
{
    if (argc < 1) rb_raise(rb_eArgError, "ZEV_Headless.queue: an action is needed");
    const char* kind = action_name(argv[0]);
    static const char* const kinds[] = {"click",   "set_text", "check", "select",  "ctrl_select", "double_click",
                                        "right_click", "key",  "answer", "file",   "folder",      "color",
                                        "menu",    "advance",  "hover", "close",   "snapshot",    "dump"};
    bool known = false;
    for (const char* k : kinds) known |= strcmp(k, kind) == 0;
    if (!known) rb_raise(rb_eArgError, "ZEV_Headless.queue: unknown action %s", kind);
    // The arguments each action takes: a target text, then a text or a number.
    bool wants_number = !strcmp(kind, "check") || !strcmp(kind, "color") || !strcmp(kind, "advance");
    bool no_target = !strcmp(kind, "color") || !strcmp(kind, "advance") || !strcmp(kind, "close") || !strcmp(kind, "dump");
    int need = !strcmp(kind, "close") || !strcmp(kind, "dump") ? 1 : (!strcmp(kind, "set_text") || !strcmp(kind, "check") || !strcmp(kind, "select") || !strcmp(kind, "ctrl_select")) ? 3 : 2;
    // A double or right click names its control, and may name the item it lands on.
    const bool item_optional = !strcmp(kind, "double_click") || !strcmp(kind, "right_click");
    if (item_optional && argc == 3) need = 3;
    if (argc != need) rb_raise(rb_eArgError, "ZEV_Headless.queue(:%s): %d arguments expected, %d given", kind, need, argc);
    VALUE target = Qnil, extra = Qnil;
    if (!no_target) target = rb_obj_as_string(argv[1]);
    if (need == 3) extra = argv[2];
    if (no_target && need == 2) extra = argv[1];
    long long number = 0;
    bool has_number = false;
    VALUE text = Qnil;
    if (!NIL_P(extra)) {
        if (RB_INTEGER_TYPE_P(extra)) {
            number = NUM2LL(extra);
            has_number = true;
        } else if (wants_number) {
            rb_raise(rb_eTypeError, "ZEV_Headless.queue(:%s): an Integer is needed", kind);
        } else {
            text = rb_obj_as_string(extra);
        }
    }
    if (!strcmp(kind, "advance") && number < 0) rb_raise(rb_eArgError, "ZEV_Headless.queue(:advance): milliseconds must not be negative");
    const char* target_text = NIL_P(target) ? "" : StringValueCStr(target);
    const char* extra_text = NIL_P(text) ? "" : StringValueCStr(text);
    return ZUZE_CALL(ZEV_Headless.queue, [&] {
        zev_ui_action a;
        a.kind = kind;
        a.target = target_text;
        a.text = extra_text;
        a.value = number;
        a.has_value = has_number;
        zev_ui_queue(a);
        return LONG2NUM(long(zev_ui_pending()));
    });
}

VALUE headless_clear(VALUE)
{
    return ZUZE_CALL(ZEV_Headless.clear, [&] {
        zev_ui_clear();
        return Qnil;
    });
}

VALUE headless_pending(VALUE) { return LONG2NUM(long(zev_ui_pending())); }

VALUE headless_events(VALUE)
{
    return ZUZE_CALL(ZEV_Headless.events, [&] { return strings_to_array(zev_ui_events()); });
}

VALUE headless_debug_output(VALUE)
{
    return ZUZE_CALL(ZEV_Headless.debug_output, [&] { return strings_to_array(zev_debug_output_lines()); });
}

VALUE headless_clear_debug_output(VALUE)
{
    return ZUZE_CALL(ZEV_Headless.clear_debug_output, [&] {
        zev_debug_output_clear();
        return Qnil;
    });
}

VALUE headless_clipboard(VALUE)
{
    return ZUZE_CALL(ZEV_Headless.clipboard, [&] {
        std::string t = zev_clipboard_text();
        return rb_str_new(t.data(), long(t.size()));
    });
}

// ZEV_Headless.temp_tail(kind, pid, here) -> ".<kind>-<pid>-<origin>-": what follows a target's
// name in a temporary of that kind made by process `pid`, on this machine (`here`) or elsewhere,
// so that tests can lay out what a killed writer leaves.
VALUE headless_temp_tail(VALUE, VALUE kind, VALUE pid, VALUE here)
{
    const char* name = StringValueCStr(kind);
    const pid_t process = NUM2INT(pid);
    const zev_temp_kind* found = nullptr;
    for (const zev_temp_kind* k : ZEV_TEMP_KINDS)
        if (std::string_view(k->name) == name) found = k;
    if (!found) rb_raise(rb_eArgError, "ZEV_Headless.temp_tail: no kind of temporary is named %s", name);
    return ZUZE_CALL(ZEV_Headless.temp_tail, [&] {
        std::string origin = zev_temp_origin();
        if (!RTEST(here)) origin = origin == "ffffffff" ? "eeeeeeee" : "ffffffff";
        std::string tail = zev_temp_tail(*found, process, origin);
        return rb_str_new(tail.data(), long(tail.size()));
    });
}

VALUE headless_windows(VALUE)
{
    return ZUZE_CALL(ZEV_Headless.windows, [&] {
        std::vector<std::string> captions;
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                if (IsWindowVisible(h)) {
                    char buf[512];
                    GetWindowTextA(h, buf, sizeof buf);
                    reinterpret_cast<std::vector<std::string>*>(p)->push_back(buf);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&captions));
        return strings_to_array(captions);
    });
}

// ZEV_Headless.dump(caption) -> String, or nil when no window has that caption
VALUE headless_dump(VALUE, VALUE caption)
{
    const char* c = StringValueCStr(caption);
    return ZUZE_CALL(ZEV_Headless.dump, [&]() -> VALUE {
        HWND h = zev_ui_find_window(c);
        if (!h) return Qnil;
        std::string d = zev_ui_dump(h);
        return rb_str_new(d.data(), long(d.size()));
    });
}

// ZEV_Headless.drive(caption) -> Integer, the number of queued actions the window took, or nil
// when no window has that caption: a modeless window has no loop of its own that takes them
VALUE headless_drive(VALUE, VALUE caption)
{
    const char* c = StringValueCStr(caption);
    return ZUZE_CALL(ZEV_Headless.drive, [&]() -> VALUE {
        HWND h = zev_ui_find_window(c);
        return h ? LONG2NUM(long(zev_ui_drive(h))) : Qnil;
    });
}

// ZEV_Headless.snapshot(caption, png_path) -> true, or false when there is no such window or
// the file cannot be written
VALUE headless_snapshot(VALUE, VALUE caption, VALUE path)
{
    const char* c = StringValueCStr(caption);
    const char* p = StringValueCStr(path);
    return ZUZE_CALL(ZEV_Headless.snapshot, [&]() -> VALUE {
        HWND h = zev_ui_find_window(c);
        return h && zev_ui_snapshot(h, p) ? Qtrue : Qfalse;
    });
}

// ZEV_Headless.show_progress(percent, title, message) -> true when the user asked to stop
VALUE headless_show_progress(VALUE, VALUE percent, VALUE title, VALUE message)
{
    int pc = NUM2INT(percent);
    const char* t = StringValueCStr(title);
    const char* m = StringValueCStr(message);
    return ZUZE_CALL(ZEV_Headless.show_progress, [&] { return zev_show_progress(pc, t, m) ? Qtrue : Qfalse; });
}

VALUE headless_close_progress(VALUE)
{
    return ZUZE_CALL(ZEV_Headless.close_progress, [&] {
        zev_close_progress();
        return Qnil;
    });
}

// The blocks of the windows that hand their messages to Ruby, by window handle; held from the
// collector while the window lives.
VALUE g_listeners = Qnil;
WNDPROC g_static_proc = nullptr;

VALUE handle_value(HWND h) { return LONG2NUM(long(reinterpret_cast<intptr_t>(h))); }

// A window whose messages from WM_APP up go to its block, as a handler of the module's would
// run them: Ruby called under protection, and the answer :fail a C++ failure of the handler.
LRESULT listener_proc(HWND h, UINT message, WPARAM wp, LPARAM lp)
{
    if (message == WM_DESTROY) zev_protect([&] { return rb_hash_delete(g_listeners, handle_value(h)); });
    if (message >= WM_APP && message <= 0xBFFF) {
        VALUE block = zev_protect([&] { return rb_hash_aref(g_listeners, handle_value(h)); });
        if (!NIL_P(block)) {
            VALUE args[3] = {UINT2NUM(message), ULL2NUM(wp), LL2NUM(lp)};
            VALUE answer = zev_funcall(block, rb_intern("call"), 3, args);
            if (answer == ID2SYM(rb_intern("fail"))) throw std::runtime_error("the window's handler failed");
            return 0;
        }
    }
    return CallWindowProcA(g_static_proc, h, message, wp, lp);
}

// ZEV_Headless.open_window(caption) { |message, wparam, lparam| ... } -> Integer, the handle of
// a new visible top-level window (nil when it cannot be made). With a block, each message from
// WM_APP up that the window receives calls the block; the block's answer :fail makes the
// handler fail as C++ code can.
VALUE headless_open_window(VALUE, VALUE caption)
{
    const char* c = StringValueCStr(caption);
    VALUE block = rb_block_given_p() ? rb_block_proc() : Qnil;
    return ZUZE_CALL(ZEV_Headless.open_window, [&]() -> VALUE {
        HWND h = CreateWindowExA(0, "Static", c, WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        if (!h) return Qnil;
        if (!NIL_P(block)) {
            zev_protect([&] { return rb_hash_aset(g_listeners, handle_value(h), block); });
            WNDPROC was = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listener_proc)));
            if (was != listener_proc) g_static_proc = was;
        }
        return handle_value(h);
    });
}

// ZEV_Headless.post(handle, message, wparam = 0, lparam = 0) -> true when the message was queued
// for the window
VALUE headless_post(int argc, VALUE* argv, VALUE)
{
    VALUE handle, message, wparam, lparam;
    rb_scan_args(argc, argv, "22", &handle, &message, &wparam, &lparam);
    HWND h = reinterpret_cast<HWND>(intptr_t(NUM2LONG(handle)));
    UINT m = NUM2UINT(message);
    WPARAM wp = NIL_P(wparam) ? 0 : WPARAM(NUM2ULL(wparam));
    LPARAM lp = NIL_P(lparam) ? 0 : LPARAM(NUM2LL(lparam));
    return ZUZE_CALL(ZEV_Headless.post, [&] { return PostMessageA(h, m, wp, lp) ? Qtrue : Qfalse; });
}

// ZEV_Headless.destroy_window(handle) -> true when it was a window
VALUE headless_destroy_window(VALUE, VALUE handle)
{
    HWND h = reinterpret_cast<HWND>(intptr_t(NUM2LONG(handle)));
    return ZUZE_CALL(ZEV_Headless.destroy_window, [&] { return IsWindow(h) && DestroyWindow(h) ? Qtrue : Qfalse; });
}

// ZEV_Headless.focus -> Integer, the handle of the window with the keyboard focus, or nil
VALUE headless_focus(VALUE)
{
    return ZUZE_CALL(ZEV_Headless.focus, [&]() -> VALUE {
        HWND h = GetFocus();
        return h ? LONG2NUM(long(reinterpret_cast<intptr_t>(h))) : Qnil;
    });
}

// ZEV_Headless.move_cursor(x, y) -> nil: the mouse cursor goes to the screen position
VALUE headless_move_cursor(VALUE, VALUE x, VALUE y)
{
    int px = NUM2INT(x), py = NUM2INT(y);
    return ZUZE_CALL(ZEV_Headless.move_cursor, [&] {
        zev_set_cursor_pos(POINT{px, py});
        return Qnil;
    });
}

// ZEV_Headless.hold_key(name, down) -> nil: holds "Shift" or "Ctrl" down (or lets it go) until
// the driver's next action or clear
VALUE headless_hold_key(VALUE, VALUE name, VALUE down)
{
    const char* n = StringValueCStr(name);
    int key = !strcmp(n, "Shift") ? VK_SHIFT : !strcmp(n, "Ctrl") ? VK_CONTROL : 0;
    if (!key) rb_raise(rb_eArgError, "ZEV_Headless.hold_key: \"Shift\" or \"Ctrl\" expected");
    bool d = RTEST(down);
    return ZUZE_CALL(ZEV_Headless.hold_key, [&] {
        zev_set_key_state(key, d);
        return Qnil;
    });
}

}  // namespace

// Defines ZEV_Headless beside ZEV_VosTools.
void zev_define_headless()
{
    VALUE m = rb_define_module("ZEV_Headless");
    g_listeners = rb_hash_new();
    rb_gc_register_address(&g_listeners);
    rb_define_module_function(m, "queue", RUBY_METHOD_FUNC(headless_queue), -1);
    rb_define_module_function(m, "clear", RUBY_METHOD_FUNC(headless_clear), 0);
    rb_define_module_function(m, "pending", RUBY_METHOD_FUNC(headless_pending), 0);
    rb_define_module_function(m, "events", RUBY_METHOD_FUNC(headless_events), 0);
    rb_define_module_function(m, "debug_output", RUBY_METHOD_FUNC(headless_debug_output), 0);
    rb_define_module_function(m, "clear_debug_output", RUBY_METHOD_FUNC(headless_clear_debug_output), 0);
    rb_define_module_function(m, "clipboard", RUBY_METHOD_FUNC(headless_clipboard), 0);
    rb_define_module_function(m, "temp_tail", RUBY_METHOD_FUNC(headless_temp_tail), 3);
    rb_define_module_function(m, "windows", RUBY_METHOD_FUNC(headless_windows), 0);
    rb_define_module_function(m, "dump", RUBY_METHOD_FUNC(headless_dump), 1);
    rb_define_module_function(m, "snapshot", RUBY_METHOD_FUNC(headless_snapshot), 2);
    rb_define_module_function(m, "drive", RUBY_METHOD_FUNC(headless_drive), 1);
    rb_define_module_function(m, "show_progress", RUBY_METHOD_FUNC(headless_show_progress), 3);
    rb_define_module_function(m, "close_progress", RUBY_METHOD_FUNC(headless_close_progress), 0);
    rb_define_module_function(m, "open_window", RUBY_METHOD_FUNC(headless_open_window), 1);
    rb_define_module_function(m, "destroy_window", RUBY_METHOD_FUNC(headless_destroy_window), 1);
    rb_define_module_function(m, "post", RUBY_METHOD_FUNC(headless_post), -1);
    rb_define_module_function(m, "focus", RUBY_METHOD_FUNC(headless_focus), 0);
    rb_define_module_function(m, "move_cursor", RUBY_METHOD_FUNC(headless_move_cursor), 2);
    rb_define_module_function(m, "hold_key", RUBY_METHOD_FUNC(headless_hold_key), 2);
}
