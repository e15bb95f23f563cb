// Browsing from dialogs: the file dialog (the module's own, or the host's open panel through
// Ruby) and the folder picker, with the choice shown in a control and kept in a setting.
#include "dlg_command_line.h"
#include "dlg_commands.h"
#include "zev/app/zev_host.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/base/zev_globals.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_std_browse.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_trace.h"

// A path of up to 45 characters is returned whole. A 50-character path becomes "..." followed by
// its last 40 characters, 43 in all.
CString compact_browse_path(const CString& path)
{
    if (path.GetLength() <= 45) return path;
    return "..." + path.Right(40);
}

// current_path is taken by value, so fixing its slashes leaves the caller's string alone. Kind 0
// passes false as the last argument; every other kind passes true.
CString browse_file_ruby_text(const CString& title, const CString& file_type, CString current_path, int kind)
{
    // Only the path has its slashes made the system's; every argument is quoted whole, so a
    // quote, a backslash or "#{" in it arrives as written.
    fix_path_slashes(current_path);
    CString text;
    text.Format("rb_browse_file('%s', '%s', '%s', %s)", zev_ruby_single_quoted_body(title).GetString(),
                zev_ruby_single_quoted_body(file_type).GetString(),
                zev_ruby_single_quoted_body(current_path).GetString(), kind == 0 ? "false" : "true");
    return text;
}

int dlg_do_browse_file(cl_dynamic_dialog* dialog, const CString& title, const CString& file_type,
                       const CString& current_path, CString& out_path, int kind)
{
    cl_global_variable_array& store = get_global_variable_array();
    BYTE off = 0;
    // Presets the setting with the value 0 held in off before it is read below.
    store.preset_global_bool("bzev_use_openpanel_for_browse", 0, &off, 1, 0, true, 0);
    // When the setting is off, the module's own file dialog is used and returns 0 with out_path
    // filled, or -1. Otherwise the Ruby script path below runs.
    if (!store.get_global_bool("bzev_use_openpanel_for_browse", true, 0)) {
        // Kind 1 maps to mode 0 and kind 2 to mode 1; any other kind, 0 included, maps to mode 2.
        int mode = kind == 1 ? 0 : kind == 2 ? 1 : 2;
        try {
            return browse_for_file(dialog, title, current_path, out_path, file_type, mode) ? 0 : -1;
        } catch (const zev_ruby_unwind&) {
            throw;
        } catch (...) {
            ZERROR("Unknown Error during dc_browse_file");
            return -1;
        }
    }
    ZTRACE("USING rb_browse_file");
    // The file type "image" is passed to the script as "*.jpg"; any other type goes through
    // unchanged.
    CString type = file_type == "image" ? CString("*.jpg") : file_type;
    CString text = browse_file_ruby_text(title, type, current_path, kind);
    ZTRACE("SCOMMAND: %s", text.GetString());
    // With no host, or a nil script result, the function returns -1 and out_path is left
    // unchanged.
    if (!zev_host()) return -1;
    zev_host_value result = zev_host()->run_script_text(text);
    CString result_text = zev_host_is_nil(result) ? CString() : zev_host()->text_of_value(result);
    ZTRACE("result: %s", result_text.GetString());
    if (zev_host_is_nil(result)) return -1;
    out_path = result_text;
    return 0;
}

// Parameters: 1 the control's sid, 2 the title, 3 the file type, 4 the setting that holds the
// path, 5 the kind (default 1). The current path comes from the setting. On cancel it returns -1
// and changes nothing; otherwise the control shows the compacted path and the setting keeps the
// full one.
int dc_browse_file(cl_dialog_command* c)
{
    CString sid = c->get_string_parameter(1, "");
    CString setting = c->get_string_parameter(4, "");
    cl_global_variable_array& store = get_global_variable_array();
    CString current = store.get_global_String(setting, true, 0);
    CString chosen;
    int kind = c->get_int_parameter(5, 1);
    if (dlg_do_browse_file(c->dialog, c->get_string_parameter(2, ""), c->get_string_parameter(3, ""), current, chosen,
                           kind) != 0)
        return -1;
    if (c->dialog) c->dialog->set_item_text(sid, compact_browse_path(chosen));
    store.set_global_String(setting, chosen, 0);
    return 0;
}

// Parameters: 1 the control's sid, 2 the title, 3 an optional setting. Browsing starts from the
// control's text and falls back to the setting only when that text is empty. Cancelling returns 0,
// not -1. The control gets the full chosen path, not the compacted one.
int dc_browse_folder(cl_dialog_command* c)
{
    CString sid = c->get_string_parameter(1, "");
    CString setting = c->get_string_parameter(3, "");
    cl_global_variable_array& store = get_global_variable_array();
    CString start = c->dialog ? c->dialog->get_item_text(sid) : CString();
    if (!setting.IsEmpty() && start.IsEmpty()) start = store.get_global_String(setting, true, 0);
    CString chosen;
    if (!browse_for_folder(c->dialog, c->get_string_parameter(2, ""), start, chosen)) return 0;
    if (c->dialog) c->dialog->set_item_text(sid, chosen);
    if (!setting.IsEmpty()) store.set_global_String(setting, chosen, 0);
    return 0;
}
