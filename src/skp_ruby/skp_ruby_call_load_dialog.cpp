// Ruby methods that open, query, refresh and close the module's dialogs, set a dialog's title
// and a control's text or state, and tell the cursor's place and a dialog's size.
#include "zev/app/skp_dll_app.h"
#include "skp_ruby/skp_ruby_call.h"
#include "zev/commands/dlg_commands.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/base/zev_trace.h"

// call-seq: dll_call_load_dialog(dialog_name) -> Integer
//
// Opens the dialog "<application>_<name>" and, for a modal dialog, waits until it closes:
// 1 closed by OK, 2 cancelled, 0 for a dialog that could not be loaded or that stays open.
static VALUE dll_call_load_dialog(VALUE self, VALUE dialog_name)
{
    return ZUZE_CALL(dll_call_load_dialog, [&] {
        CString name;
        get_cl_ruby()->value_to_CString(name, dialog_name);
        return cl_ruby::int_to_value(get_skp_dll_app()->do_load_dialog(name, "", ""));
    });
}
ZEV_RUBY_METHOD(dll_call_load_dialog, 1);

// call-seq: dll_call_load_dialog_special(dialog_name, file_path, parent_dialog_name) -> Integer
//
// As dll_call_load_dialog, the dialog compiled from the file when a path is given.
static VALUE dll_call_load_dialog_special(VALUE self, VALUE dialog_name, VALUE file_path, VALUE parent_name)
{
    return ZUZE_CALL(dll_call_load_dialog_special, [&] {
        CString name, path, parent;
        get_cl_ruby()->value_to_CString(name, dialog_name);
        get_cl_ruby()->value_to_CString(path, file_path);
        get_cl_ruby()->value_to_CString(parent, parent_name);
        return cl_ruby::int_to_value(get_skp_dll_app()->do_load_dialog(name, path, parent));
    });
}
ZEV_RUBY_METHOD(dll_call_load_dialog_special, 3);

// call-seq: dll_call_unload_dialog(dialog_name) -> true or false
//
// Cancels the open dialog; false when no dialog of that name is open.
static VALUE dll_call_unload_dialog(VALUE self, VALUE dialog_name)
{
    return ZUZE_CALL(dll_call_unload_dialog, [&] {
        cl_dynamic_dialog* d = find_open_dialog(get_cl_ruby()->value_to_string(dialog_name));
        if (!d) return Qfalse;
        d->OnCancel();
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_unload_dialog, 1);

// call-seq: dll_call_is_dialog_up(dialog_name) -> true or false
static VALUE dll_call_is_dialog_up(VALUE self, VALUE dialog_name)
{
    return ZUZE_CALL(dll_call_is_dialog_up, [&] {
        return cl_ruby::bool_to_value(find_open_dialog(get_cl_ruby()->value_to_string(dialog_name)) != nullptr);
    });
}
ZEV_RUBY_METHOD(dll_call_is_dialog_up, 1);

// call-seq: dll_call_dialog_do_getvals(dialog_name) -> true or false
//
// Collects the open dialog's control values into their settings.
static VALUE dll_call_dialog_do_getvals(VALUE self, VALUE dialog_name)
{
    return ZUZE_CALL(dll_call_dialog_do_getvals, [&] {
        cl_dynamic_dialog* d = find_open_dialog(get_cl_ruby()->value_to_string(dialog_name));
        if (!d) return Qfalse;
        d->do_getvals(DO_DIALOG_AND_CONNECTED);
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_dialog_do_getvals, 1);

// call-seq: dll_call_get_current_dialog -> String
//
// The name of the dialog opened last that is still open; empty when none is.
static VALUE dll_call_get_current_dialog(VALUE self)
{
    return ZUZE_CALL(dll_call_get_current_dialog, [&] {
        const auto& open = get_dialog_table().dialogs();
        return cl_ruby::CString_to_value(open.empty() ? CString() : open.back()->name);
    });
}
ZEV_RUBY_METHOD(dll_call_get_current_dialog, 0);

// call-seq: dll_call_load_support_dlg(dialog_name) -> 0
static VALUE dll_call_load_support_dlg(VALUE self, VALUE dialog_name)
{
    return ZUZE_CALL(dll_call_load_support_dlg, [&] {
        return cl_ruby::int_to_value(load_support_dialog(get_cl_ruby()->value_to_string(dialog_name), nullptr));
    });
}
ZEV_RUBY_METHOD(dll_call_load_support_dlg, 1);

// call-seq: dll_call_load_toolbar_dlg(unused) -> true
//
// Opens the dialog "vostools_toolbar".
static VALUE dll_call_load_toolbar_dlg(VALUE self, VALUE)
{
    return ZUZE_CALL(dll_call_load_toolbar_dlg, [&] {
        dlg_load_dialog("vostools_toolbar", nullptr);
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_load_toolbar_dlg, 1);

// call-seq: dll_call_update_dialog(dialog_name) -> true
//
// The open dialog's controls show their settings again.
static VALUE dll_call_update_dialog(VALUE self, VALUE dialog_name)
{
    return ZUZE_CALL(dll_call_update_dialog, [&] {
        if (cl_dynamic_dialog* d = find_open_dialog(get_cl_ruby()->value_to_string(dialog_name)); d && d->GetSafeHwnd())
            d->UpdateData(FALSE);
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_update_dialog, 1);

// call-seq: dll_call_enable_control(dialog_name, control_name, enable) -> true
static VALUE dll_call_enable_control(VALUE self, VALUE dialog_name, VALUE control_name, VALUE enable)
{
    return ZUZE_CALL(dll_call_enable_control, [&] {
        CString dialog = get_cl_ruby()->value_to_string(dialog_name);
        CString sid = get_cl_ruby()->value_to_string(control_name);
        bool on = get_cl_ruby()->value_to_bool(enable);
        if (cl_dynamic_dialog* d = find_open_dialog(dialog))
            d->enable_control(sid, on ? TRUE : FALSE);
        else
            ZNOTE("Dialog not found for enable_control: %s sid: %s", dialog.GetString(), sid.GetString());
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_enable_control, 3);

// call-seq: dll_call_set_item_text(dialog_name, control_name, text) -> nil
static VALUE dll_call_set_item_text(VALUE self, VALUE dialog_name, VALUE control_name, VALUE text)
{
    return ZUZE_CALL(dll_call_set_item_text, [&] {
        CString dialog = get_cl_ruby()->value_to_string(dialog_name);
        CString sid = get_cl_ruby()->value_to_string(control_name);
        CString value = get_cl_ruby()->value_to_string(text);
        cl_dynamic_dialog* d = find_open_dialog(dialog);
        if (!d) {
            ZERROR("Dialog not found for dll_call_set_item_text: '%s' sid: '%s'", dialog.GetString(), sid.GetString());
            return Qnil;
        }
        cl_dialog_item* item = d->get_control(sid);
        if (!item) {
            ZERROR("Dialog Control not found for dll_call_set_item_text: '%s' sid: '%s''", dialog.GetString(), sid.GetString());
            return Qnil;
        }
        item->set_item_text(value);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_set_item_text, 3);

// call-seq: dll_call_set_dialog_title(dialog_name, title) -> nil
static VALUE dll_call_set_dialog_title(VALUE self, VALUE dialog_name, VALUE title)
{
    return ZUZE_CALL(dll_call_set_dialog_title, [&] {
        CString dialog = get_cl_ruby()->value_to_string(dialog_name);
        CString text = get_cl_ruby()->value_to_string(title);
        if (cl_dynamic_dialog* d = find_open_dialog(dialog))
            d->set_dialog_title(text);
        else
            ZERROR("Dialog not found for dll_call_set_dialog_title: '%s'", dialog.GetString());
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_set_dialog_title, 2);

namespace {

// The open dialog and, when named and found, its control; the lines for what is missing.
cl_dynamic_dialog* find_dialog_and_control(const CString& dialog_name, const CString& control_name,
                                           cl_dialog_item** control)
{
    *control = nullptr;
    if (dialog_name.IsEmpty()) return nullptr;
    cl_dynamic_dialog* d = get_dialog_table().find_dialog(dialog_name);
    if (!d) {
        ZDEVERROR("Dialog not found: %s %s", dialog_name.GetString(), control_name.GetString());
        return nullptr;
    }
    if (!control_name.IsEmpty()) {
        cl_dialog_item* c = d->get_control(control_name);
        if (c && c->GetSafeHwnd())
            *control = c;
        else
            ZDEVERROR("Control not found: %s %s", dialog_name.GetString(), control_name.GetString());
    }
    return d;
}

}  // namespace

// call-seq: dll_call_get_cursor_position(dialog_name, control_name) -> Geom::Point3d
//
// The cursor in screen coordinates, or relative to the named control (else the named dialog).
static VALUE dll_call_get_cursor_position(VALUE self, VALUE dialog_name, VALUE control_name)
{
    return VOSTOOLS_CALL(dll_call_get_cursor_position, [&] {
        CString dialog, control;
        get_cl_ruby()->value_to_CString(dialog, dialog_name);
        get_cl_ruby()->value_to_CString(control, control_name);
        POINT p{0, 0};
        GetCursorPos(&p);
        cl_dialog_item* item = nullptr;
        if (cl_dynamic_dialog* d = find_dialog_and_control(dialog, control, &item)) {
            if (item)
                item->ScreenToClient(&p);
            else if (d->GetSafeHwnd())
                d->ScreenToClient(&p);
        }
        ZTRACE("CURSOR POS: %d %d ", static_cast<int>(p.x), static_cast<int>(p.y));
        fpt point;
        point.x = p.x;
        point.y = p.y;
        return get_cl_ruby()->fpt_to_value(point);
    });
}
ZEV_RUBY_METHOD(dll_call_get_cursor_position, 2);

// call-seq: dll_call_get_dialog_size(dialog_name, control_name) -> Geom::Point3d
//
// The window size (width, height, 0) of the named control, else of the named dialog; (0, 0, 0)
// when the dialog is not open.
static VALUE dll_call_get_dialog_size(VALUE self, VALUE dialog_name, VALUE control_name)
{
    return VOSTOOLS_CALL(dll_call_get_dialog_size, [&] {
        CString dialog, control;
        get_cl_ruby()->value_to_CString(dialog, dialog_name);
        get_cl_ruby()->value_to_CString(control, control_name);
        fpt size;
        cl_dialog_item* item = nullptr;
        cl_dynamic_dialog* d = find_dialog_and_control(dialog, control, &item);
        CWnd* window = item ? static_cast<CWnd*>(item) : static_cast<CWnd*>(d);
        if (window && window->GetSafeHwnd()) {
            RECT r;
            window->GetWindowRect(&r);
            size.x = r.right - r.left;
            size.y = r.bottom - r.top;
            ZTRACE("DIALOG SIZE: %d %d ", static_cast<int>(size.x), static_cast<int>(size.y));
        }
        return get_cl_ruby()->fpt_to_value(size);
    });
}
ZEV_RUBY_METHOD(dll_call_get_dialog_size, 2);
