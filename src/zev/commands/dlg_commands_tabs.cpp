// The dialog commands of tab dialogs, wizards and paned dialogs: adding tabs filtered by the
// edition settings, starting, showing and selecting tabs, replacing a tab's sub-dialog.
#include <cstdio>

#include "dlg_command_line.h"
#include "dlg_commands.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "platform/fileapi.h"
#include "zev/dialogs/zev_dialog_tabs.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_language_handler.h"
#include "zev/base/zev_trace.h"

namespace {

// Which editions may show a tab: Z in Zyn mode, L in low-end mode, R a room tab.
struct tab_filter_row {
    // The name is compared exactly and case-sensitively, and tab_passes_filter takes the first row
    // whose name matches.
    const char* name;
    bool zyn, lowend, room;
};

// A tab name that has no row here passes every flag test below, because tab_passes_filter returns
// true as soon as its lookup finds no row.
const tab_filter_row g_tab_filter[] = {
    {"Render", 1, 1, 0},        {"Tone", 0, 0, 0},          {"Iray", 0, 0, 0},
    {"Camera", 0, 0, 0},        {"Render 2", 1, 1, 0},      {"Bgnd", 1, 1, 0},
    {"Fgnd", 1, 0, 0},          {"Plants", 1, 1, 0},        {"Fog/Haze", 1, 0, 0},
    {"HDRi", 1, 1, 0},          {"Image", 1, 1, 0},         {"Lights", 1, 0, 0},
    {"More", 1, 0, 0},          {"Presets", 1, 1, 0},       {"Styles", 1, 1, 0},
    {"Layers", 1, 0, 0},        {"Sun", 1, 0, 0},           {"Sky", 1, 0, 0},
    {"Special", 1, 0, 0},       {"Preset Rooms", 0, 0, 1},  {"Custom Settings", 0, 0, 1},
    {"Walls", 0, 0, 1},         {"Backgrounds", 0, 0, 1},   {"Create_Room", 0, 0, 0},
    {"Room_Debug", 0, 0, 1},    {"Table", 1, 1, 0},         {"Floor", 1, 1, 0},
    {"Linear", 1, 0, 0},        {"Camera", 1, 0, 0},        {"Beams", 1, 0, 0},
    {"Wall", 1, 0, 0},
};

// Any nonzero value of the global bool counts as on.
bool setting_on(const char* name) { return get_global_variable_array().get_global_bool(name, true, 0) != 0; }

int setting_int(const CString& name) { return get_global_variable_array().get_global_int(name, true, 0); }

// The dialog named by the parameter when it is given (null when it is not open), else the
// command's dialog; the control of the sid when given, else the command's item.
struct tab_target {
    cl_dynamic_dialog* dialog = nullptr;
    cl_dialog_item* item = nullptr;
    // Set only when a dialog name was given and no open dialog has that name. find_tab_target then
    // returns at once and leaves item null.
    bool dialog_missing = false;
    // Set when a sid was given and the chosen dialog has no such control, or when there is no
    // dialog to search.
    bool control_missing = false;
};

tab_target find_tab_target(cl_dialog_command* command, const CString& sid, const CString& dialog_name)
{
    tab_target t;
    t.dialog = command->dialog;
    if (!dialog_name.IsEmpty()) {
        t.dialog = get_dialog_table().find_dialog(dialog_name);
        if (!t.dialog) {
            t.dialog_missing = true;
            return t;
        }
    }
    t.item = command->item;
    if (!sid.IsEmpty()) {
        // If the command has no dialog and no dialog name was given, the sid cannot be looked up,
        // so the control counts as missing.
        t.item = t.dialog ? t.dialog->get_control(sid) : nullptr;
        if (!t.item) t.control_missing = true;
    }
    return t;
}

// The lookup with its notes; the tab box, or null after the note.
cl_tabs_box* find_tab_box_reporting(cl_dialog_command* command)
{
    // Parameter 1 is the control's sid and parameter 2 the dialog's name. When both are empty, the
    // command's own item is used.
    CString sid = command->get_string_parameter(1, "");
    CString dialog_name = command->get_string_parameter(2, "");
    tab_target t = find_tab_target(command, sid, dialog_name);
    if (t.dialog_missing) {
        ZNOTE("Cannot find tab dialog: %s", dialog_name.GetString());
        return nullptr;
    }
    if (t.control_missing) {
        ZNOTE("Cannot find tab control: %s", sid.GetString());
        return nullptr;
    }
    // An item that is not a tab box gives null here, and the caller gets null after the error.
    cl_tabs_box* tabs = as_tabs_box(t.item);
    if (!tabs) ZDEVERROR("control is not a tab control");
    return tabs;
}

// Matches only when the name equals one of the listed names exactly.
bool in(const CString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

}  // namespace

bool tab_passes_filter(const CString& tab_name)
{
    bool room_mode = setting_on("blx_load_auto_room_tab") || setting_on("bzyn_is_tessmoor");
    // Batch mode hides these five tabs and lets "Tone" go on to the row checks. Outside batch
    // mode, "Tone" is always hidden.
    if (setting_on("bqj_is_pelgrin_batch")) {
        if (in(tab_name, {"Presets", "Lights", "HDRi", "Bgnd", "Fgnd"})) return false;
    } else if (tab_name == "Tone") {
        return false;
    }
    const tab_filter_row* row = nullptr;
    for (const tab_filter_row& r : g_tab_filter)
        if (tab_name == r.name) {
            row = &r;
            break;
        }
    if (!row) return true;
    // In room mode with show-all off, only "Render", "Create_Room" and rows with the room flag
    // pass. For example, "Walls" passes and "Sky" is hidden. Outside room mode, every room row is
    // hidden.
    if (room_mode) {
        if (!setting_on("blx_auto_room_show_all_tabs") && tab_name != "Render" && tab_name != "Create_Room" && !row->room)
            return false;
    } else if (row->room) {
        return false;
    }
    bool odd_host = setting_on("bzyn_is_bricscad") || setting_on("bzyn_is_tarrow");
    if (odd_host && in(tab_name, {"Plants", "Fog/Haze", "Special"})) return false;
    if (setting_on("blx_lumivex_zyn_mode") && !room_mode && !row->zyn) return false;
    if (tab_name == "Camera" && setting_on("bzyn_is_acad_oem")) return false;
    if (tab_name == "Create_Room" && !setting_on("blx_load_auto_room_tab")) return false;
    if (tab_name == "Room_Debug" && !setting_on("blx_show_room_debug_tab")) return false;
    if (!room_mode && setting_on("blx_lowend_render_mode") && !row->lowend) return false;
    return true;
}

int dc_add_tab(cl_dialog_command* command)
{
    CString tab_name = command->get_string_parameter(1, "");
    CString sub_name = command->get_string_parameter(2, "");
    CString image_name = command->get_string_parameter(3, "");
    CString number_setting = command->get_string_parameter(4, "");
    // Example: sub_name "render_" with the setting at 3 gives "render_3". The copy keeps Format
    // from reading the buffer it is writing.
    if (!number_setting.IsEmpty()) sub_name.Format("%s%d", CString(sub_name).GetString(), setting_int(number_setting));
    // The show setting is switched on before the filter runs, so a tab that is filtered out can
    // still turn it on.
    if (setting_on("blx_lumivex_zyn_mode") && !setting_on("blx_lowend_render_mode") &&
        GetFileAttributesA("\\Program Files\\Helvane Studio\\KwoStudio.exe") != INVALID_FILE_ATTRIBUTES) {
        BYTE on = 1;
        get_global_variable_array().set_global_bool("blx_show_kwostudio", &on, 0);
    }
    // Returns 0 for a filtered tab. Otherwise it returns 1, even when the item is not a tab box
    // and nothing is added.
    if (!tab_passes_filter(tab_name)) return 0;
    if (cl_tabs_box* tabs = as_tabs_box(command->item))
        tabs->add_tab(get_language_handler().translate_string(tab_name), sub_name, image_name, command->dialog_name());
    return 1;
}

int dc_start_tab(cl_dialog_command* command)
{
    cl_tabs_box* tabs = find_tab_box_reporting(command);
    if (!tabs) return -1;
    int index = 0;
    // When the call reports failure, index goes back to 0 and the first tab is selected.
    if (!tabs->get_dialog_control_from_item_variable(index)) index = 0;
    tabs->select_tab(index);
    cl_dynamic_dialog* dialog = tabs->get_dialog();
    if (!dialog) return 0;
    // The paned dialog is shown only when the pane global is set. The pane buttons are updated in
    // either case.
    if (!dialog->dialog_item.dcl_data.pane_dialog_global.IsEmpty()) show_paned_dlg(dialog, true, "dc_start_tab");
    update_pane_buttons(dialog);
    cl_dynamic_dialog* sub = tabs->sub_dialog;
    // Both windows are redrawn only when the sub-dialog is still in the dialog table and has an
    // html_box control.
    if (sub && get_dialog_table().contains(sub) && sub->get_control("html_box")) {
        for (cl_dynamic_dialog* d : {dialog, sub}) {
            d->ShowWindow(SW_SHOW);
            d->InvalidateRect(nullptr, TRUE);
            d->UpdateWindow();
        }
    }
    return 0;
}

int dc_do_tab(cl_dialog_command* command)
{
    cl_tabs_box* tabs = find_tab_box_reporting(command);
    if (!tabs) return -1;
    tabs->show_selected_tab();
    return 0;
}

namespace {

int select_tab_command(cl_dialog_command* command, int index)
{
    tab_target t = find_tab_target(command, command->get_string_parameter(2, ""), command->get_string_parameter(3, ""));
    cl_tabs_box* tabs = as_tabs_box(t.item);
    if (!tabs) return 1;
    int current = tabs->get_cur_tab();
    int count = tabs->get_tab_count();
    // Index -1 on the last tab means finish: the last tab's dialog runs its finish list, if it has
    // one, and the dialog is closed with OK.
    if (index == -1 && current == count - 1) {
        cl_tab_entry* e = tabs->entry(current);
        cl_dynamic_dialog* last = e ? get_dialog_table().find_dialog(e->name) : nullptr;
        bool has_finish = last && last->dialog_item.has_lines(DCL_LIST_FINISH);
        ZTRACE("index: %d size: %d command: %d", current, count, has_finish ? 1 : 0);
        if (has_finish && command->dialog) {
            // The shared flag is copied before the finish commands run, because they may close the
            // dialog. The copy outlives it, so *alive can still be read afterwards.
            std::shared_ptr<bool> alive = command->dialog->zev_alive;
            last->dialog_item.list(DCL_LIST_FINISH).run_commands(command->dialog, tabs);
            if (*alive && command->dialog->GetSafeHwnd()) command->dialog->OnOK();
        }
        return 1;
    }
    tabs->select_tab(index);
    return 1;
}

}  // namespace

int dc_sel_tab(cl_dialog_command* command) { return select_tab_command(command, command->get_int_parameter(1, 0)); }

int dc_sel_tab_from_global(cl_dialog_command* command)
{
    // Parameter 1 names the int setting that holds the tab index.
    return select_tab_command(command, setting_int(command->get_string_parameter(1, "")));
}

int dc_replace_tab_dialog(cl_dialog_command* command)
{
    CString name;
    // Example: parameters "view" and a setting holding 2 give the name "view2".
    name.Format("%s%d", command->get_string_parameter(1, "").GetString(),
                setting_int(command->get_string_parameter(2, "")));
    cl_dynamic_dialog* host = command->dialog ? command->dialog->get_parent_dialog() : nullptr;
    cl_tabs_box* tabs = host ? as_tabs_box(host->get_control("subdlg")) : nullptr;
    if (!tabs) return -1;
    if (tabs->sub_dialog && get_dialog_table().contains(tabs->sub_dialog)) {
        cl_dynamic_dialog* old = tabs->sub_dialog;
        // The pointer is cleared before OnCancel, so the tab box no longer refers to the dialog
        // being closed.
        tabs->sub_dialog = nullptr;
        old->OnCancel();
    }
    tabs->sub_dialog = nullptr;
    // The current tab's entry takes the new name before show_selected_tab runs.
    if (cl_tab_entry* e = tabs->entry(tabs->get_cur_tab())) e->name = name;
    tabs->show_selected_tab();
    return 0;
}

int dc_update_subdlg(cl_dialog_command* command)
{
    cl_dynamic_dialog* dialog = command->dialog;
    cl_tabs_box* tabs = dialog ? as_tabs_box(dialog->get_control("subdlg")) : nullptr;
    cl_dynamic_dialog* sub = tabs ? tabs->sub_dialog : nullptr;
    // Only a sub-dialog still listed in the dialog table is touched. A pointer that is no longer
    // listed is ignored.
    if (!sub || !get_dialog_table().contains(sub)) return 0;
    for (cl_dynamic_dialog* d : {dialog, sub}) {
        d->ShowWindow(SW_SHOW);
        d->InvalidateRect(nullptr, TRUE);
        d->UpdateWindow();
    }
    return 0;
}

int dc_dynamic_tab(cl_dialog_command* command)
{
    command->get_string_parameter(1, "");
    cl_dynamic_dialog* dialog = command->dialog;
    // Acts only for the dialog named zev_open_model_tabs.
    if (!dialog || dialog->name != "zev_open_model_tabs") return 0;
    cl_tabs_box* tabs = as_tabs_box(dialog->get_control("subdlg"));
    if (!tabs) return 0;
    // While the sub-dialog is open and listed, nothing is loaded again, so repeated calls load it
    // once.
    if (tabs->sub_dialog && get_dialog_table().contains(tabs->sub_dialog)) return 0;
    dlg_load_dialog_or_sub("lumivex_tutorial_tabs", dialog, "", 0, tabs->sub_dialog_offset(), true);
    // The pointer comes from a lookup by name after the load. If the load failed it stays null,
    // and the pane flag is not set.
    tabs->sub_dialog = get_dialog_table().find_dialog("lumivex_tutorial_tabs");
    if (tabs->sub_dialog) tabs->sub_dialog->is_tab_pane = true;
    return 0;
}
