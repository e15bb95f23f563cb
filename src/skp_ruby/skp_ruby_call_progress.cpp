// Ruby method that shows progress in a dialog's progress bar: the dialog opened when it is not,
// its title from the message, the bar's range and position.
#include "skp_ruby/skp_ruby_call.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_trace.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_small_controls.h"

namespace {

// The message that names the geometry being written: the title is this text without its colon.
constexpr const char* WRITING_GEOMETRY = "Writing Geometry:";

}  // namespace

// call-seq: dll_call_set_progress(dialog_name, control_name, message, min, max, position) -> nil or false
//
// Opens the dialog when it is not open; its title becomes the message ("Writing Geometry" for a
// message holding "Writing Geometry:", whose rest then goes, with " - Please Wait", to the
// setting "scomm_progress_message"); the progress bar takes the range and the position. nil,
// also when the dialog cannot be found; false when the control is no progress bar.
static VALUE dll_call_set_progress(VALUE self, VALUE dialog_name, VALUE control_name, VALUE message, VALUE min,
                                   VALUE max, VALUE position)
{
    return ZUZE_CALL(dll_call_set_progress, [&]() -> VALUE {
        cl_ruby& r = *get_cl_ruby();
        CString dialog_text, sid, message_text;
        r.value_to_CString(dialog_text, dialog_name);
        r.value_to_CString(sid, control_name);
        r.value_to_CString(message_text, message);
        int low = r.value_to_int(min), high = r.value_to_int(max), pos = r.value_to_int(position);
        cl_dynamic_dialog* dialog = find_open_dialog(dialog_text);
        if (!dialog) {
            long long loaded = dlg_load_dialog(dialog_text, nullptr);
            // A modal dialog has come and gone by now; only one that stays open can show progress.
            dialog = loaded > 2 ? reinterpret_cast<cl_dynamic_dialog*>(static_cast<intptr_t>(loaded)) : nullptr;
            if (dialog && !get_dialog_table().contains(dialog)) dialog = nullptr;
        }
        if (!dialog) {
            ZERROR("Dialog not found: %s", dialog_text.GetString());
            return Qnil;
        }
        CString title = message_text;
        if (message_text.Find(WRITING_GEOMETRY) >= 0) {
            title = "Writing Geometry";
            CString rest = message_text;
            rest.Replace(WRITING_GEOMETRY, "");
            get_global_variable_array().set_global_String("scomm_progress_message", rest + " - Please Wait", 0);
            dialog->refresh_dialog();
        }
        dialog->set_dialog_title(title);
        auto* bar = dynamic_cast<cl_dlg_progress_bar*>(dialog->get_control(sid));
        if (!bar || !bar->progress || !bar->progress->GetSafeHwnd()) {
            ZNOTE("Cannot process progress dialog. Image box control not found: %s - %s.", dialog_text.GetString(),
                  sid.GetString());
            return Qfalse;
        }
        bar->progress->SetRange32(low, high);
        bar->progress->SetPos(pos);
        return Qnil;
    });
}
ZEV_RUBY_METHOD(dll_call_set_progress, 6);
