// Ruby methods of the renderer options dialog: whether it is up, closing it, and updating the
// pages of its tabs after the model's settings changed.
#include "skp_ruby/skp_ruby_call.h"
#include "zev/dialogs/zev_options_dialog.h"

// call-seq: dll_call_is_option_dialog_up -> true or false
static VALUE dll_call_is_option_dialog_up(VALUE self)
{
    return ZUZE_CALL(dll_call_is_option_dialog_up, [&] {
        return is_options_dialog_up() ? Qtrue : Qfalse;
    });
}
ZEV_RUBY_METHOD(dll_call_is_option_dialog_up, 0);

// call-seq: dll_call_close_options_dialog -> true
//
// Cancels the options dialog when it is open.
static VALUE dll_call_close_options_dialog(VALUE self)
{
    return ZUZE_CALL(dll_call_close_options_dialog, [&] {
        close_options_dialog();
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_close_options_dialog, 0);

// call-seq: dll_call_update_options_dialog(save) -> true
//
// The options dialog's pages brought up to date (update_options_dialog); a current tab outside
// the tabs raises the failure of the Ruby boundary.
static VALUE dll_call_update_options_dialog(VALUE self, VALUE save)
{
    return ZUZE_CALL(dll_call_update_options_dialog, [&] {
        update_options_dialog(get_cl_ruby()->value_to_bool(save));
        return Qtrue;
    });
}
ZEV_RUBY_METHOD(dll_call_update_options_dialog, 1);
