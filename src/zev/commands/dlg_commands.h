// The command table: the one process-wide map from a dialog command's name ("dc_..." or
// "rb_...") to its handler, consulted when dialog files are read and when commands run.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "platform/wintypes.h"

class cl_dialog_command;
class cl_dynamic_dialog;
class CWnd;

typedef int (*dialog_command_handler)(cl_dialog_command* command);

class cl_dialog_command_table_entry {
public:
    UINT category = 0;  // 0 acts outside the dialog, 2 on the dialog, 0xFFFFFFFF a Ruby command
    CString name;
    dialog_command_handler handler = nullptr;
    CString signature;  // one letter per parameter: s, i or r
    UINT parameter_count = 0;
};

class cl_dialog_command_table : public CMapStringToPtr {
public:
    cl_dialog_command_table();
    ~cl_dialog_command_table() override;

    // Stores a new entry under its name; a second add of a name replaces the map slot.
    void add_command(UINT category, const CString& name, dialog_command_handler handler, UINT parameter_count,
                     const CString& signature);
    // The entry of a command name; "rb_" names are added on first sight, unknown "dc_" names
    // give the "dc_command_not_found" entry; a name with neither prefix gives null.
    cl_dialog_command_table_entry* find_command(const CString& name);
    // Deletes every entry.
    void delete_all();
};

// The process-wide table and the flag that says it has been filled.
cl_dialog_command_table& get_dialog_command_table();
extern bool g_dialog_command_table_initialized;

// Fills the table with every built-in command, in the table's order (sets the flag first).
void add_dialog_commands();

// Handlers of the commands built so far; a command whose body is not here answers through
// dc_command_not_found.
int dc_command_not_found(cl_dialog_command* command);
int dc_run_rb_auto(cl_dialog_command* command);
int dc_load_support_dialog(cl_dialog_command* command);
int rb_lumivex_support_dlg(cl_dialog_command* command);
int dc_no_effect_0(cl_dialog_command* command);
int dc_no_effect_1(cl_dialog_command* command);
int dc_show_error_file(cl_dialog_command* command);

// Tabs, wizards and paned dialogs.
int dc_add_tab(cl_dialog_command* command);
int dc_start_tab(cl_dialog_command* command);
int dc_do_tab(cl_dialog_command* command);
int dc_sel_tab(cl_dialog_command* command);
int dc_sel_tab_from_global(cl_dialog_command* command);
int dc_replace_tab_dialog(cl_dialog_command* command);
int dc_update_subdlg(cl_dialog_command* command);
int dc_dynamic_tab(cl_dialog_command* command);
// Whether the edition settings let a tab of that name be added.
bool tab_passes_filter(const CString& tab_name);

// The dialog language's own commands.
int dc_load_dialog(cl_dialog_command* command);
int dc_load_dialog_from_global(cl_dialog_command* command);
int dc_set_focus(cl_dialog_command* command);
int dc_restore_focus(cl_dialog_command* command);
int dc_update_dialog(cl_dialog_command* command);
int dc_set_check_box(cl_dialog_command* command);
int dc_enable_control(cl_dialog_command* command);
int dc_set_item_text(cl_dialog_command* command);
int dc_get_item_text(cl_dialog_command* command);
int dc_set_item_check(cl_dialog_command* command);
int dc_get_item_check(cl_dialog_command* command);
int dc_set_item_radio(cl_dialog_command* command);
int dc_get_item_radio(cl_dialog_command* command);
int dc_set_global_int(cl_dialog_command* command);
int dc_set_global_double(cl_dialog_command* command);
int dc_set_global_bool(cl_dialog_command* command);
int dc_set_global_String(cl_dialog_command* command);
int dc_load_webpage(cl_dialog_command* command);
int dc_check_for_updates(cl_dialog_command* command);
int dc_load_help(cl_dialog_command* command);
// Shows a picture in an image box: [1] the box's sid, [2] application, [3] image file.
int dc_load_image(cl_dialog_command* command);
int dc_apply_view_text(cl_dialog_command* command);
int dc_set_trace_values(cl_dialog_command* command);
int dc_show_debug_file(cl_dialog_command* command);
int dc_test_command(cl_dialog_command* command);
int dc_sky_color(cl_dialog_command* command);
int dc_lumivex_new_material(cl_dialog_command* command);
// The launch dialog's buttons: open the file, its folder, or choose its program.
int dc_launch_file(cl_dialog_command* command);
// The help page of a topic ("Lumivex_Zyn_Options" picks the setup tab's topic), the
// version-check page, and the camera settings parsed from a view text.
CString help_topic_address(CString topic);
CString version_check_address();
void apply_view_text(const CString& text);
// Browsing into a control and a setting.
int dc_browse_file(cl_dialog_command* command);
int dc_browse_folder(cl_dialog_command* command);
// The file dialog of the browse command: 0 with the chosen path, -1 when none was chosen. Kind 1
// opens an existing file, 2 any file name, anything else saves.
int dlg_do_browse_file(cl_dynamic_dialog* dialog, const CString& title, const CString& file_type,
                       const CString& current_path, CString& out_path, int kind);
// The path as a browse command shows it: up to 45 characters whole, else "..." and the last 40.
CString compact_browse_path(const CString& path);
// The Ruby call of the host's open panel, every argument quoted whole.
CString browse_file_ruby_text(const CString& title, const CString& file_type, CString current_path, int kind);
// The colour chooser: true with the chosen colour when it ends with OK.
bool dlg_choose_color(COLORREF& color, CWnd* parent);

// Mail and web scripts: the e-mail dialogs' command and the advertisement picture.
int dc_send_email(cl_dialog_command* command);
int dc_get_ad(cl_dialog_command* command);

// Loads and runs a dialog with the parent, traces its result; always 0.
int load_support_dialog(const CString& dialog_name, cl_dynamic_dialog* parent);
