// Ruby methods of tab dialogs: choosing a tab of an open dialog and naming its current tab.
#include "skp_ruby/skp_ruby_call.h"
#include "zev/dialogs/zev_dialog_tabs.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/base/zev_trace.h"

namespace {

cl_tabs_box* find_tab_box(const CString& dialog_name, const CString& sid)
{
    cl_dynamic_dialog* dialog = get_dialog_table().find_dialog(dialog_name);
    return dialog ? as_tabs_box(dialog->get_control(sid)) : nullptr;
}

}  // namespace

// call-seq: dll_call_do_tab(dialog_name, tab_control, index) -> nil or -1
//
// Makes the tab of that index current in the open dialog's tab control and shows its
// sub-dialog; -1 when the dialog is not open or the control is no tab control.
static VALUE dll_call_do_tab(VALUE self, VALUE dialog_name, VALUE tab_control, VALUE index)
{
    return ZUZE_CALL(dll_call_do_tab, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString name = r.value_to_string(dialog_name);
        CString sid = r.value_to_string(tab_control);
        int i = r.value_to_int(index);
        cl_tabs_box* tabs = find_tab_box(name, sid);
        if (!tabs) {
            ZDEVERROR("control is not a tab control");
            return cl_ruby::int_to_value(-1);
        }
        tabs->set_cur_tab(i);
        tabs->show_selected_tab();
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_do_tab, 3);

// call-seq: dll_call_get_current_tab_name(dialog_name, tab_control) -> String or nil
//
// The sub-dialog name of the current tab of the open dialog's tab control; nil when there is
// no such tab control. A tab control with no current tab raises the failure of the Ruby boundary.
static VALUE dll_call_get_current_tab_name(VALUE self, VALUE dialog_name, VALUE tab_control)
{
    return ZUZE_CALL(dll_call_get_current_tab_name, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString name = r.value_to_string(dialog_name);
        CString sid = r.value_to_string(tab_control);
        cl_tabs_box* tabs = find_tab_box(name, sid);
        if (!tabs) {
            ZDEVERROR("control is not a tab control: %s", sid.GetString());
            return Qnil;
        }
        CString current = tabs->get_cur_tab_name();
        ZTRACE("dll_call_get_current_tab_name: %s %s --> %s", name.GetString(), sid.GetString(), current.GetString());
        return cl_ruby::CString_to_value(current);
    });
}
ZEV_RUBY_METHOD(dll_call_get_current_tab_name, 2);
