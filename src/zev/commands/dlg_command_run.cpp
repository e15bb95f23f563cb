// Running command lines: parameter expansion, the command context's parameter readers, a list
// run with its stop rules, one line run with its failures, and running a command by name.
#include <cstdlib>
#include <exception>

#include "dlg_command_line.h"
#include "dlg_commands.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "platform/exceptions.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/base/zev_globals.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_trace.h"

// Shared text describing the command now running: the dialog title and name, the control's dump,
// and the command with its expanded parameters. run_command fills it before calling a handler, and
// command_text_guard empties it on each way out of that call. The failure paths also empty it
// themselves before they report.
CString g_current_command_text;

namespace {

// The buffer is zeroed first, so a message that GetErrorMessage leaves unwritten comes back as an
// empty string. MFC copies at most 511 characters plus the terminator, so a longer message arrives
// cut short.
CString exception_text(const CException& e)
{
    char buffer[512] = {0};
    e.GetErrorMessage(buffer, sizeof buffer);
    return buffer;
}

// Clears the current command text on every way out of a handler.
struct command_text_guard {
    // Runs both on a normal return and when an exception leaves the handler's scope, such as a
    // rethrown zev_ruby_unwind. That way the text never outlives the command it describes.
    ~command_text_guard() { g_current_command_text.Empty(); }
};

}  // namespace

// Only a type 1 parameter whose text holds a '%' is expanded; any other parameter comes back
// exactly as written. For example, "%dlg%_%sid%" with dialog "render" and an item whose sid is
// "ok_btn" gives "render_ok_btn". With a null item, %id%, %sid% and %global% all become empty.
CString cl_dcl_parameter::expand_value(const CString& dialog_name, const cl_dialog_item* item) const
{
    if (type != 1 || text.Find('%') < 0) return text;
    CString out = text;
    CString sid = item ? item->dcl_data.sid : CString();
    out.Replace("%dlg%", dialog_name);
    out.Replace("%id%", sid);
    out.Replace("%sid%", sid);
    // get_global_name is called only when the token is actually present, and only when there is an
    // item.
    if (out.Find("%global%") >= 0) out.Replace("%global%", item ? item->get_global_name() : CString());
    return out;
}

// Quotes each expanded value and joins them with ", ". Values "a" and "b" give ("a", "b"), an
// empty list gives (), and a null parameter slot gives "".
CString cl_dialog_command_line::format_parameters(const CString& dialog_name, const cl_dialog_item* item) const
{
    CString out = "(";
    for (int i = 0; i < parameters.GetSize(); ++i) {
        if (i) out += ", ";
        out += "\"" + (parameters[i] ? parameters[i]->expand_value(dialog_name, item) : CString()) + "\"";
    }
    return out + ")";
}

int cl_dialog_command::parameter_count() const { return command_line ? command_line->parameters.GetSize() : 0; }

CString cl_dialog_command::dialog_name() const { return dialog ? dialog->name : CString(); }

// The index is 1-based: 1 is the first parameter. An index outside 1..count, a missing command
// line or a null slot all give default_value. Expansion uses this command's dialog name and item.
CString cl_dialog_command::get_string_parameter(int index, const CString& default_value) const
{
    if (!command_line || index < 1 || index > command_line->parameters.GetSize()) return default_value;
    const cl_dcl_parameter* p = command_line->parameters[index - 1];
    return p ? p->expand_value(dialog_name(), item) : default_value;
}

// The range check is repeated so that an out-of-range index yields default_value rather than
// atoi("") = 0. An in-range slot still gives 0 for non-numeric text ("abc" → 0, "12px" → 12) and
// for a null slot, never the default.
int cl_dialog_command::get_int_parameter(int index, int default_value) const
{
    if (!command_line || index < 1 || index > command_line->parameters.GetSize()) return default_value;
    return std::atoi(get_string_parameter(index, "").GetString());
}

double cl_dialog_command::get_double_parameter(int index, double default_value) const
{
    if (!command_line || index < 1 || index > command_line->parameters.GetSize()) return default_value;
    return std::atof(get_string_parameter(index, "").GetString());
}

// Runs the lines in order, each through its own cl_dialog_command. Null lines are skipped. The run
// stops at the first negative result, at any exception other than zev_ruby_unwind (giving -1), or
// once the click dialog has gone. It returns the last result, so an empty list gives 0.
int cl_dialog_command_list::run_commands(cl_dynamic_dialog* dialog, cl_dialog_item* item)
{
    if (!dialog || !item) return -1;
    int result = 0;
    for (int i = 0; i < lines.GetSize(); ++i) {
        cl_dialog_command_line* line = lines[i];
        if (!line) continue;
        // The dialog name and control description are taken before the command runs, so an error
        // report shows them as they were before the handler acted.
        CString dialog_name = dialog->name;
        CString description = item->dump_item();
        try {
            cl_dialog_command command(line, dialog, item);
            result = command.run_command();
        } catch (const zev_ruby_unwind&) {
            throw;
        } catch (const CException& e) {
            // The parameters are formatted with a null item, so %id%, %sid% and %global% show as
            // empty in this report.
            ZERROR("Error while running dialog command: dialog: %s control: %s command: %s%s\n%s", dialog_name.GetString(),
                   description.GetString(), line->name.GetString(),
                   line->format_parameters(dialog_name, nullptr).GetString(), exception_text(e).GetString());
            return -1;
        } catch (...) {
            ZERROR("Unknown error while running dialog command: dialog:%s control: %s command: %s%s : Unknown Error",
                   dialog_name.GetString(), description.GetString(), line->name.GetString(),
                   line->format_parameters(dialog_name, nullptr).GetString());
            return -1;
        }
        if (result < 0) return result;
        // Once the dialog being clicked is flagged as no longer alive, the remaining lines are not
        // run, since the next iteration would read dialog->name.
        if (dialog == g_click_dialog && !g_click_dialog_alive) return -1;
    }
    return result;
}

// Returns -1 without touching the shared text when the line, dialog or item is missing. Otherwise
// it fills the text, traces it when bcomm_use_debug_file is nonzero, and calls the entry's
// handler. Every negative result and every caught exception collapses to -1.
int cl_dialog_command::run_command()
{
    if (!command_line || !dialog || !item) return -1;
    cl_dialog_command_line* line = command_line;
    // Unlike the error reports in run_commands, the parameters here are expanded with the real
    // item.
    CString params = line->format_parameters(dialog->name, item);
    g_current_command_text.Format("    Current dialog: '%s' ('%s' %s)\n    command: %s%s", dialog->title.GetString(),
                                  dialog->name.GetString(), item->dump_item().GetString(), line->name.GetString(),
                                  params.GetString());
    // Declared after the Format call, so the text stays set for the whole handler call and is
    // cleared on every exit below.
    command_text_guard guard;
    if (cl_variable_base* v = get_global_variable_array().lookup_global("bcomm_use_debug_file"); v && v->get_int_value())
        ZTRACE("BUTTON CMD: %s", g_current_command_text.GetString());
    // An entry with a null handler lands here; find_command creates such an entry for an "rb_"
    // name when dc_run_rb_auto is not registered.
    if (!line->entry || !line->entry->handler) {
        g_current_command_text.Empty();
        ZERROR("'%s' dialog command : '%s%s' not found. (from dialog: '%s')", item->dcl_data.sid.GetString(),
               line->name.GetString(), params.GetString(), dialog->name.GetString());
        return -1;
    }
    // Copied before the call so the catch-all report still has the dialog name and sid after the
    // handler has run.
    CString dialog_name = dialog->name;
    CString sid = item->dcl_data.sid;
    int result = 0;
    try {
        result = line->entry->handler(this);
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (const CException& e) {
        g_current_command_text.Empty();
        ZERROR("Error while running command: %s(%s) \n\n%s", line->name.GetString(), params.GetString(),
               exception_text(e).GetString());
        return -1;
    } catch (...) {
        g_current_command_text.Empty();
        ZERROR("Unknown error while running command : '%s%s'\nCalled from dialog: '%s' (sid: '%s')",
               line->name.GetString(), params.GetString(), dialog_name.GetString(), sid.GetString());
        return -1;
    }
    // Any negative handler result becomes -1. Zero and positive values pass through, such as the 1
    // from dc_apply_view_text.
    return result >= 0 ? result : -1;
}

long long cl_dialog_command::load_dialog(const CString& dialog_name, cl_dynamic_dialog* parent_dialog)
{
    // A null parent_dialog falls back to this command's dialog. The loader's result is returned
    // unchanged.
    return dlg_load_dialog(dialog_name, parent_dialog ? parent_dialog : dialog);
}

// Runs a named command against the dialog's main item. Nothing happens when find_command gives no
// entry or the dialog is null. The found entry only decides whether the command runs; the
// temporary line built here is what run_command uses, and its result is discarded.
void run_dc_command(cl_dynamic_dialog* dialog, const CString& name, int count, const CString& parameter1,
                    const CString& parameter2)
{
    cl_dialog_command_table_entry* entry = get_dialog_command_table().find_command(name);
    ZTRACE("command_table_entry: %p", static_cast<void*>(entry));
    if (!entry || !dialog) return;
    cl_dialog_item* item = dialog->get_main_item();
    cl_dialog_command_line line(name);
    // Parameters are added as type 1, so % tokens in them are expanded. A count of 0 adds none; a
    // count above 2 adds only parameter1, because the second test needs exactly 2.
    if (count >= 1) line.add_parameter(parameter1, 1);
    if (count == 2) line.add_parameter(parameter2, 1);
    cl_dialog_command command(&line, dialog, item);
    command.run_command();
}
