// ZEV_Headless: the automation class of the headless window system, for tests and the demo:
// the UI driver's queue, what the user would have seen, the debugger output, the clipboard,
// dumps and pictures of open dialogs, and the progress window.
#include <ruby.h>

#include "platform/clipboard.h"
#include "platform/debug.h"
#include "platform/ui/uidriver.h"
#include "skp_ruby/skp_ruby_call.h"
#include "zev/zev_progress.h"
#include "zev/zev_sleep_dialog.h"

namespace {

// The action's name from a Symbol or a String; raises before any C++ object exists.
const char* action_name(VALUE v)
{
    // A Symbol gives its name through its ID, and a String gives its C text, where StringValueCStr
    // raises ArgumentError on an embedded NUL byte. Anything else raises TypeError, and rb_raise
    // does not return, so no value follows that call.
    if (SYMBOL_P(v)) return rb_id2name(SYM2ID(v));
    if (RB_TYPE_P(v, T_STRING)) return StringValueCStr(v);
    rb_raise(rb_eTypeError, "ZEV_Headless.queue: the action must be a Symbol or a String");
}

// Each line is copied by pointer and length, so a line with NUL bytes keeps them whole, and the
// array's capacity is reserved for the count up front.
VALUE strings_to_array(const std::vector<std::string>& lines)
{
    VALUE a = rb_ary_new_capa(long(lines.size()));
    for (auto& l : lines) rb_ary_push(a, rb_str_new(l.data(), long(l.size())));
    return a;
}

// ZEV_Headless.queue(action, *args) -> number of actions waiting
VALUE headless_queue(int argc, VALUE* argv, VALUE)
{
    // Registered with arity -1, so Ruby hands over the count and the argument array. Every check
    // below raises before ZUZE_CALL runs, so a malformed call queues nothing.
    if (argc < 1) rb_raise(rb_eArgError, "ZEV_Headless.queue: an action is needed");
    const char* kind = action_name(argv[0]);
    static const char* const kinds[] = {"click", "set_text", "check", "select", "key", "answer", "file", "folder",
                                        "color", "menu", "advance", "hover", "close", "snapshot", "dump"};
    bool known = false;
    // Every name is compared, and any match marks the action known.
    for (const char* k : kinds) known |= strcmp(k, kind) == 0;
    if (!known) rb_raise(rb_eArgError, "ZEV_Headless.queue: unknown action %s", kind);
    // The arguments each action takes: a target text, then a text or a number.
    bool wants_number = !strcmp(kind, "check") || !strcmp(kind, "color") || !strcmp(kind, "advance");
    bool no_target = !strcmp(kind, "color") || !strcmp(kind, "advance") || !strcmp(kind, "close") || !strcmp(kind, "dump");
    // need counts the action itself. :close and :dump take only the action (1); :set_text, :check
    // and :select take action, target and value (3); the rest take 2. For example, queue(:click,
    // "OK") has argc 2 and need 2.
    int need = !strcmp(kind, "close") || !strcmp(kind, "dump") ? 1 : (!strcmp(kind, "set_text") || !strcmp(kind, "check") || !strcmp(kind, "select")) ? 3 : 2;
    if (argc != need) rb_raise(rb_eArgError, "ZEV_Headless.queue(:%s): %d arguments expected, %d given", kind, need, argc);
    VALUE target = Qnil, extra = Qnil;
    // rb_obj_as_string accepts any target, so queue(:click, 5) targets the text "5".
    if (!no_target) target = rb_obj_as_string(argv[1]);
    if (need == 3) extra = argv[2];
    // :color and :advance have no target, so their second argument is the value. queue(:advance,
    // 500) leaves target nil and extra 500. Two-argument actions with a target, such as :click,
    // keep extra nil.
    if (no_target && need == 2) extra = argv[1];
    long long number = 0;
    bool has_number = false;
    VALUE text = Qnil;
    if (!NIL_P(extra)) {
        // An Integer becomes the number with has_value set; NUM2LL raises RangeError past the
        // 64-bit range. A non-Integer raises for :check, :color and :advance, and becomes text for
        // the other actions.
        if (RB_INTEGER_TYPE_P(extra)) {
            number = NUM2LL(extra);
            has_number = true;
        } else if (wants_number) {
            rb_raise(rb_eTypeError, "ZEV_Headless.queue(:%s): an Integer is needed", kind);
        } else {
            text = rb_obj_as_string(extra);
        }
    }
    // Only :advance checks the sign; it always has an Integer here, because a non-Integer has
    // already raised.
    if (!strcmp(kind, "advance") && number < 0) rb_raise(rb_eArgError, "ZEV_Headless.queue(:advance): milliseconds must not be negative");
    // An empty text stands for a missing target or value, so the queued action never holds a null
    // pointer.
    const char* target_text = NIL_P(target) ? "" : StringValueCStr(target);
    const char* extra_text = NIL_P(text) ? "" : StringValueCStr(text);
    // The answer is the count zev_ui_pending reports after this action is added.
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

// The count is read directly, outside ZUZE_CALL, unlike the other methods of the module.
VALUE headless_pending(VALUE) { return LONG2NUM(long(zev_ui_pending())); }

VALUE headless_events(VALUE)
{
    // The events come back in the order zev_ui_events returns them, one String each.
    return ZUZE_CALL(ZEV_Headless.events, [&] { return strings_to_array(zev_ui_events()); });
}

VALUE headless_debug_output(VALUE)
{
    // Each debugger output line becomes one String of the array, in the order returned.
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
        // The text is copied by length, so an empty clipboard gives an empty String.
        std::string t = zev_clipboard_text();
        return rb_str_new(t.data(), long(t.size()));
    });
}

VALUE headless_windows(VALUE)
{
    return ZUZE_CALL(ZEV_Headless.windows, [&] {
        std::vector<std::string> captions;
        // The captureless lambda converts to the callback pointer EnumWindows needs. The vector's
        // address travels in the LPARAM, and returning TRUE keeps the enumeration going over every
        // top-level window.
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                if (IsWindowVisible(h)) {
                    char buf[512];
                    // Only visible windows are listed; a caption longer than the 512-byte buffer
                    // is cut short.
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
    // The caption is converted before ZUZE_CALL, so a non-String raises TypeError there and no
    // window search starts.
    const char* c = StringValueCStr(caption);
    return ZUZE_CALL(ZEV_Headless.dump, [&]() -> VALUE {
        HWND h = zev_ui_find_window(c);
        if (!h) return Qnil;
        std::string d = zev_ui_dump(h);
        return rb_str_new(d.data(), long(d.size()));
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
        // && stops at a missing window, so no snapshot is tried without one.
        return h && zev_ui_snapshot(h, p) ? Qtrue : Qfalse;
    });
}

// ZEV_Headless.show_progress(percent, title, message) -> true when the user asked to stop
VALUE headless_show_progress(VALUE, VALUE percent, VALUE title, VALUE message)
{
    // NUM2INT raises for a non-number or a value outside int; the percent is passed on unclamped.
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

}  // namespace

// Defines ZEV_Headless beside ZEV_VosTools.
void zev_define_headless()
{
    // rb_define_module returns the module if it already exists, so a second call redefines the
    // same functions. Only queue takes a variable count (-1).
    VALUE m = rb_define_module("ZEV_Headless");
    rb_define_module_function(m, "queue", RUBY_METHOD_FUNC(headless_queue), -1);
    rb_define_module_function(m, "clear", RUBY_METHOD_FUNC(headless_clear), 0);
    rb_define_module_function(m, "pending", RUBY_METHOD_FUNC(headless_pending), 0);
    rb_define_module_function(m, "events", RUBY_METHOD_FUNC(headless_events), 0);
    rb_define_module_function(m, "debug_output", RUBY_METHOD_FUNC(headless_debug_output), 0);
    rb_define_module_function(m, "clear_debug_output", RUBY_METHOD_FUNC(headless_clear_debug_output), 0);
    rb_define_module_function(m, "clipboard", RUBY_METHOD_FUNC(headless_clipboard), 0);
    rb_define_module_function(m, "windows", RUBY_METHOD_FUNC(headless_windows), 0);
    rb_define_module_function(m, "dump", RUBY_METHOD_FUNC(headless_dump), 1);
    rb_define_module_function(m, "snapshot", RUBY_METHOD_FUNC(headless_snapshot), 2);
    rb_define_module_function(m, "show_progress", RUBY_METHOD_FUNC(headless_show_progress), 3);
    rb_define_module_function(m, "close_progress", RUBY_METHOD_FUNC(headless_close_progress), 0);
}
