// The dialog language's own commands: opening dialogs, focus and refresh, control texts, checks
// and radio values, settings, web pages and help topics, camera text, trace switches and the
// test and edition commands.
#include <cstdlib>
#include <cstring>
#include <string>

#include "dlg_command_line.h"
#include "dlg_commands.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev/app/zev_application_data.h"
#include "zev/dialogs/zev_cmenu.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_image_box.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_launch.h"
#include "zev/base/zev_trace.h"

namespace {

// The maker's web host: the help pages and the version check live there.
const char* const maker_web_host = "https://www.quorvane-systems.example";

cl_global_variable_array& store() { return get_global_variable_array(); }

// A missing parameter reads as an empty string or 0, never as a caller-chosen default.
CString sparam(cl_dialog_command* c, int i) { return c->get_string_parameter(i, ""); }
int iparam(cl_dialog_command* c, int i) { return c->get_int_parameter(i, 0); }

// The open dialog of the name, or the command's dialog when the name is empty; null when a
// named dialog is not open.
cl_dynamic_dialog* named_or_own(cl_dialog_command* c, const CString& name)
{
    return name.IsEmpty() ? c->dialog : get_dialog_table().find_dialog(name);
}

// A pointer alone is not enough: the window also needs a handle, and IsWindow must confirm the
// handle is still a live window.
bool window_exists(const CWnd* w) { return w && w->GetSafeHwnd() && IsWindow(w->GetSafeHwnd()); }

void set_double(const char* name, double value) { store().set_global_double(name, &value, 0); }

}  // namespace

bool dlg_choose_color(COLORREF& color, CWnd* parent) { return zev_choose_color(color, parent); }

// Parameter 1 is the dialog name. A nonzero parameter 2 makes the new dialog's parent the window
// that owns the command's dialog, instead of that dialog itself. The parent is null when the
// command has no dialog.
int dc_load_dialog(cl_dialog_command* c)
{
    CString name = sparam(c, 1);
    CWnd* parent = c->dialog;
    if (iparam(c, 2) != 0 && c->dialog) {
        CWnd* previous = c->dialog->GetParent();
        ZTRACE("GET PREVIOUS PARENT: %#x --> %#x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(c->dialog)),
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(previous)));
        parent = previous;
    }
    dlg_load_dialog_or_sub(name, parent, "", 0, 0, true);
    return 0;
}

// Both parameters name settings rather than values. If parameter 1 names a setting holding
// "materials", the sub-dialog "materials" is loaded. An empty parameter 2 gives an empty option.
int dc_load_dialog_from_global(cl_dialog_command* c)
{
    CString name = store().get_global_String(sparam(c, 1), true, 0);
    CString option_setting = sparam(c, 2);
    CString option = option_setting.IsEmpty() ? CString() : store().get_global_String(option_setting, true, 0);
    dlg_load_sub_dialog(name, c->dialog, option, 0, true);
    return 0;
}

// Parameter 1 is the sid, and an empty sid uses the command's own item. Parameter 2 is a dialog
// name, and an empty one uses the command's dialog. It returns -1 only when a named dialog is not
// open; a missing control leaves focus unchanged and returns 0. With TRUE as the last argument,
// WM_NEXTDLGCTL takes the control's handle itself.
int dc_set_focus(cl_dialog_command* c)
{
    CString dialog_name = sparam(c, 2);
    cl_dynamic_dialog* dialog = named_or_own(c, dialog_name);
    if (!dialog) return -1;
    CString sid = sparam(c, 1);
    cl_dialog_item* control = sid.IsEmpty() ? c->item : dialog->get_control(sid);
    if (window_exists(dialog) && window_exists(control))
        dialog->SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->GetSafeHwnd()), TRUE);
    return 0;
}

int dc_restore_focus(cl_dialog_command*)
{
    if (CWnd* host = zev_dialog_host_window(); window_exists(host)) host->SetFocus();
    return 0;
}

int dc_update_dialog(cl_dialog_command* c)
{
    if (c->dialog) c->dialog->refresh_dialog();
    return 0;
}

// The parameter order is dialog name, sid, value, unlike dc_set_item_check, which takes sid and
// value.
int dc_set_check_box(cl_dialog_command* c)
{
    int value = iparam(c, 3);
    if (cl_dynamic_dialog* dialog = named_or_own(c, sparam(c, 1))) dialog->set_item_check(sparam(c, 2), &value);
    return 0;
}

// The order here is sid, enable flag (nonzero enables), then an optional dialog name.
int dc_enable_control(cl_dialog_command* c)
{
    if (cl_dynamic_dialog* dialog = named_or_own(c, sparam(c, 3))) dialog->enable_control(sparam(c, 1), iparam(c, 2) != 0);
    return 0;
}

int dc_set_item_text(cl_dialog_command* c)
{
    if (c->dialog) c->dialog->set_item_text(sparam(c, 1), sparam(c, 2));
    return 0;
}

int dc_get_item_text(cl_dialog_command* c)
{
    if (c->dialog) c->dialog->get_item_text(sparam(c, 1));
    return 0;
}

// Returns the check state that was read. It gives -1 when there is no dialog or no control with
// that sid, and also when get_item_check leaves the state unwritten.
int dc_get_item_check(cl_dialog_command* c)
{
    CString sid = sparam(c, 1);
    if (!c->dialog || !c->dialog->get_control(sid)) return -1;
    int state = -1;
    c->dialog->get_item_check(sid, &state);
    return state;
}

// After setting the check, it returns the state read back through dc_get_item_check, which reads
// the same sid from parameter 1.
int dc_set_item_check(cl_dialog_command* c)
{
    CString sid = sparam(c, 1);
    if (!c->dialog || !c->dialog->get_control(sid)) return -1;
    int value = iparam(c, 2);
    c->dialog->set_item_check(sid, &value);
    return dc_get_item_check(c);
}

// Returns the radio value read back after setting it; -1 only when there is no dialog.
int dc_set_item_radio(cl_dialog_command* c)
{
    if (!c->dialog) return -1;
    c->dialog->set_item_radio(sparam(c, 1), iparam(c, 2));
    return c->dialog->get_item_radio(sparam(c, 1));
}

int dc_get_item_radio(cl_dialog_command* c) { return c->dialog ? c->dialog->get_item_radio(sparam(c, 1)) : -1; }

// In all four setting commands, parameter 1 is the setting name and parameter 2 the value.
int dc_set_global_int(cl_dialog_command* c)
{
    int value = iparam(c, 2);
    store().set_global_int(sparam(c, 1), &value, 0);
    return 0;
}

int dc_set_global_double(cl_dialog_command* c)
{
    double value = c->get_double_parameter(2, 0.0);
    store().set_global_double(sparam(c, 1), &value, 0);
    return 0;
}

int dc_set_global_bool(cl_dialog_command* c)
{
    // Any nonzero value is stored as 1, so "5" stores 1 and "abc" stores 0.
    BYTE value = iparam(c, 2) != 0 ? 1 : 0;
    store().set_global_bool(sparam(c, 1), &value, 0);
    return 0;
}

int dc_set_global_String(cl_dialog_command* c)
{
    store().set_global_String(sparam(c, 1), sparam(c, 2), 0);
    return 0;
}

int dc_load_webpage(cl_dialog_command* c)
{
    // Macros in the address are expanded by the application data before the page is loaded.
    load_url(current_application_data.expand_macros(sparam(c, 1)));
    return 0;
}

// The query carries the product name, version and build code from the application data, appended
// to the maker's host and the version-check page.
CString version_check_address()
{
    CString query;
    query.Format("product=%s&current_version=%s&build=%s", current_application_data.name.GetString(),
                 current_application_data.version.GetString(), current_application_data.build_code.GetString());
    return CString(maker_web_host) + "/php/latest_version.php?" + query;
}

int dc_check_for_updates(cl_dialog_command*)
{
    load_url(current_application_data.expand_macros(version_check_address()));
    return 0;
}

// The setup-options topic is replaced by the entry for the tab index stored in ilx_setup_tab; with
// index 3, for example, the fourth entry is used. An index outside the list keeps the topic as
// given. An empty topic falls back to the getting-started topic, and the page becomes the host
// plus "/wk/<topic>_w.htm".
CString help_topic_address(CString topic)
{
    static const char* const setup_topics[] = {
        "Lumivex_Presets_Tab", "Lumivex_Render_Tab",     "Lumivex_Lights_Tab",     "Lumivex_Sky_Tab",
        "Lumivex_HDRi_Tab",    "Lumivex_Background_Tab", "Lumivex_Foreground_Tab", "Lumivex_Special_Tab",
        "Lumivex_Image_Tab",   "Lumivex_More_Tab",       "Lumivex_Zyn_Tab",
    };
    if (topic == "Lumivex_Zyn_Options") {
        int tab = store().get_global_int("ilx_setup_tab", true, 0);
        // There are 11 entries, so only indexes 0 to 10 are accepted.
        if (tab >= 0 && tab < static_cast<int>(sizeof setup_topics / sizeof setup_topics[0])) topic = setup_topics[tab];
    }
    if (topic.IsEmpty()) topic = "Getting_Started_with_Lumivex";
    CString page;
    page.Format("/wk/%s_w.htm", topic.GetString());
    return CString(maker_web_host) + page;
}

int dc_load_help(cl_dialog_command* c)
{
    load_url(current_application_data.expand_macros(help_topic_address(sparam(c, 1))));
    return 0;
}

int dc_load_image(cl_dialog_command* c)
{
    // Parameters: control sid, application and image file. The loader's result is returned
    // unchanged.
    return load_image_from_control(c->dialog, sparam(c, 1), sparam(c, 2), sparam(c, 3));
}

// Only the first occurrence of each keyword counts. "PEYE;1,2,3\n" sets eye x, y and z to 1, 2 and
// 3. Without the final newline only x and y are set, because reading stops at the first missing
// separator.
void apply_view_text(const CString& text)
{
    std::string t = text.GetString();
    // Reads the components after the keyword, each up to its separator; calls store(i, value)
    // for each one found, stopping at the first that is not. The number found.
    auto read_components = [&](const char* keyword, auto&& stored) {
        size_t at = t.find(keyword);
        if (at == std::string::npos) return -1;
        size_t pos = at + std::strlen(keyword);
        // The first two components end at a comma and the third at a newline.
        const char separators[3] = {',', ',', '\n'};
        int found = 0;
        for (int i = 0; i < 3; ++i) {
            size_t end = t.find(separators[i], pos);
            if (end == std::string::npos) break;
            // atof turns text that is not a number into 0.
            stored(i, std::atof(t.substr(pos, end - pos).c_str()));
            ++found;
            pos = end + 1;
        }
        return found;
    };
    const char* eye[3] = {"rlx_camera_eye_x", "rlx_camera_eye_y", "rlx_camera_eye_z"};
    read_components("PEYE;", [&](int i, double v) { set_double(eye[i], v); });
    double dir[3] = {0, 0, 0};
    // A result of 0 or more means the keyword was present. All three direction settings are then
    // written, and any component not read stays 0.
    if (read_components("PDIR;", [&](int i, double v) { dir[i] = v; }) >= 0) {
        set_double("rlx_camera_dir_x", dir[0]);
        set_double("rlx_camera_dir_y", dir[1]);
        set_double("rlx_camera_dir_z", dir[2]);
    }
    const char* up[3] = {"rlx_camera_up_x", "rlx_camera_up_y", "rlx_camera_up_z"};
    read_components("PUP;", [&](int i, double v) { set_double(up[i], v); });
    size_t fov = t.find("FOV;");
    if (fov != std::string::npos) {
        size_t pos = fov + 4;
        size_t end = t.find('\n', pos);
        double value = std::atof(t.substr(pos, end == std::string::npos ? std::string::npos : end - pos).c_str());
        // The field of view runs to the newline or, without one, to the end of the text. In the
        // second case a value of 0 is not stored, so "FOV;" at the very end leaves the setting
        // alone.
        if (end != std::string::npos || value != 0.0) set_double("rlx_camera_fov", value);
    }
}

// Returns 1 in every case. The view is applied and the dialog refreshed only when a view_text
// control exists.
int dc_apply_view_text(cl_dialog_command* c)
{
    cl_dynamic_dialog* dialog = c->dialog;
    if (!dialog || !dialog->get_control("view_text")) return 1;
    apply_view_text(dialog->get_item_text("view_text"));
    dialog->refresh_dialog();
    return 1;
}

// Copies five boolean settings into the trace settings; a nonzero value turns the switch on.
int dc_set_trace_values(cl_dialog_command*)
{
    g_trace_settings.use_debug_file = store().get_global_bool("bcomm_use_debug_file", true, 0) != 0;
    g_trace_settings.show_trace_time = store().get_global_bool("bcomm_show_trace_time", true, 0) != 0;
    g_trace_settings.show_trace_memory = store().get_global_bool("bcomm_show_trace_memory", true, 0) != 0;
    g_trace_settings.show_traces_in_ruby = store().get_global_bool("bshow_traces_in_ruby", true, 0) != 0;
    g_trace_settings.show_traces_in_release = store().get_global_bool("bcomm_show_traces_in_release", true, 0) != 0;
    return 0;
}

int dc_show_debug_file(cl_dialog_command*)
{
    show_log_file();
    return 0;
}

int dc_test_command(cl_dialog_command* c)
{
    // Only parameter 2 is logged; parameter 1 is never read.
    ZNOTE("dc_test_command: %s", sparam(c, 2).GetString());
    return 0;
}

// Resets ilx_sky_type to 0, refreshes the dialog when there is one, and returns 1.
int dc_sky_color(cl_dialog_command* c)
{
    int zero = 0;
    store().set_global_int("ilx_sky_type", &zero, 0);
    if (c->dialog) c->dialog->refresh_dialog();
    return 1;
}

// Parameter 2 chooses the action. "init" copies the selected_group control's text into
// slx_selected_group_text (empty when that window is missing) and enables the three controls only
// when ilx_matl_create_mode is nonzero. "assign" disables them, and any other action enables them.
// Without a dialog, "init" still reads the mode but stores no text.
int dc_lumivex_new_material(cl_dialog_command* c)
{
    cl_dynamic_dialog* dialog = c->dialog;
    CString action = sparam(c, 2);
    bool enable = true;
    if (action == "init") {
        if (dialog) {
            cl_dialog_item* group = dialog->get_control("selected_group");
            CString text;
            if (window_exists(group)) group->GetWindowText(text);
            store().set_global_String("slx_selected_group_text", text, 0);
        }
        enable = store().get_global_int("ilx_matl_create_mode", true, 0) != 0;
    } else if (action == "assign") {
        enable = false;
    }
    if (dialog)
        for (const char* sid : {"slx_new_material_cat", "slx_new_material_name", "ilx_make_user_matl"})
            dialog->enable_control(sid, enable);
    return 1;
}

// Parameter 1 is the launch mode, and the launcher's result is returned unchanged. Only the
// "browse" mode refreshes the dialog afterwards.
int dc_launch_file(cl_dialog_command* c)
{
    CString mode = sparam(c, 1);
    int result = run_launch_file_command(mode);
    if (mode == "browse" && c->dialog) c->dialog->refresh_dialog();
    return result;
}
