// The picker's layout, its placement in the profile, the selection display, the replace-list
// buttons, placing the selected material, unique names of model materials, and the material
// dialog's command.
#include "zev_material_picker_actions.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "zev/app/zev_host.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_language_handler.h"
#include "zev/base/zev_std_profile.h"
#include "zev/base/zev_trace.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev_script_functions.h"
#include "zev_select_material_dlg.h"

namespace {

// Profile section holding the window's position, size and thumbnail mode.
constexpr const char* PLACEMENT_SECTION = "MaterialSelectDlg";

// A control moved to the rectangle (client pixels) and shown; nothing when it is missing.
struct layout_helper {
    cl_select_material_dlg& dlg;
    CWnd* item(int id) const { return dlg.GetDlgItem(id); }
    CRect rect(int id) const
    {
        // A missing control gives an empty rectangle, so sizes taken from it are 0.
        CRect r(0, 0, 0, 0);
        if (CWnd* w = item(id)) {
            w->GetWindowRect(&r);
            // Window rectangles are in screen coordinates; converted to the dialog's client
            // coordinates so they can go back into MoveWindow.
            dlg.ScreenToClient(&r);
        }
        return r;
    }
    void place(int id, int x, int y, int w, int h) const
    {
        if (CWnd* c = item(id)) {
            // Negative sizes from a small window are clamped to 0.
            c->MoveWindow(x, y, std::max(0, w), std::max(0, h), TRUE);
            c->ShowWindow(SW_SHOW);
        }
    }
    void hide(int id) const
    {
        if (CWnd* c = item(id)) c->ShowWindow(SW_HIDE);
    }
};

}  // namespace

void layout_material_dialog(cl_select_material_dlg& dlg)
{
    if (!dlg.GetSafeHwnd()) return;
    layout_helper l{dlg};
    CRect client;
    dlg.GetClientRect(&client);
    const int W = client.Width() - 24;
    // W is the client width less 24, split 5:6:8 into three columns; a client 784 wide gives W
    // 760, A 200, B 240, C 320.
    const int A = W * 5 / 19, B = W * 6 / 19, C = W * 8 / 19;
    const int bottom = client.Height() - 8;

    l.place(IDC_MATL_GROUP, 6, 4, A + B + 4, bottom - 4);
    // R is the group's right edge plus 4: 6 + 200 + 240 + 4 = 450 in the example.
    const int R = 6 + A + B + 4;
    dlg.SetWindowText(get_language_handler().translate("Select Material to Place"));

    // The small buttons along the bottom.
    const CRect small = l.rect(IDC_MATL_EXPAND);
    // Every small button takes the size of IDC_MATL_EXPAND; they are laid left to right 4 pixels
    // apart, and row_right is the right edge of the last.
    const int bw = small.Width(), bh = small.Height();
    const int row_y = bottom - bh - 4;
    int x = 6;
    for (int id : {IDC_MATL_EXPAND, IDC_MATL_COLLAPSE, IDC_MATL_REFRESH, IDC_MATL_MODEL, IDC_MATL_DEFAULT, IDC_MATL_NEW,
                   IDC_MATL_STYLES}) {
        l.place(id, x, row_y, bw, bh);
        x += bw + 4;
    }
    const int row_right = x - 4;
    l.hide(IDC_MATL_OPEN);

    l.place(IDC_MATL_TREE, 10, 19, A - 12, row_y - 19 - 4);
    // T is the tree's right edge: 10 + 200 - 12 = 198 in the example.
    const int T = 10 + A - 12;

    const CRect list_radio = l.rect(IDC_MATL_SHOW_LIST), thumb_radio = l.rect(IDC_MATL_SHOW_THUMBNAILS);
    if (CWnd* radio = l.item(IDC_MATL_SHOW_LIST)) radio->SetWindowText(get_language_handler().translate("List"));
    if (CWnd* radio = l.item(IDC_MATL_SHOW_THUMBNAILS)) radio->SetWindowText(get_language_handler().translate("Thumbnails"));
    l.place(IDC_MATL_SHOW_LIST, T + 4, 18, list_radio.Width(), list_radio.Height());
    const int thumb_y = 22 + list_radio.Height();
    l.place(IDC_MATL_SHOW_THUMBNAILS, T + 4, thumb_y, thumb_radio.Width(), thumb_radio.Height());
    const int list_x = T + 4, list_y = thumb_y + thumb_radio.Height() + 4;
    // The list reaches down to the bottom only when it starts right of the button row; otherwise
    // it stops 4 pixels above the buttons.
    const int list_bottom = list_x < row_right - 4 ? row_y - 4 : bottom - 4;
    l.place(IDC_MATL_LIST, list_x, list_y, R - list_x - 4, list_bottom - list_y);

    l.place(IDC_MATL_TABS, R + 4, 4, C, bottom - 4);
    // x0 and pane_right bound the tab pane's content; P is its width.
    const int x0 = R + 6, P = C - 4, pane_right = x0 + P;

    // Buttons laid from the pane's right edge leftwards; one that would start left of the pane goes.
    // Answers the left edge the last one was given, whether it was placed or hidden.
    auto right_to_left = [&](std::initializer_list<int> ids, int first_right) {
        int prev_left = 0, prev_width = 0;
        bool first = true;
        for (int id : ids) {
            const CRect r = l.rect(id);
            // The first button's right edge is first_right; each next one's left is the previous
            // left less 4 and the previous width. Widths of 75 and first_right 1086 give 1011,
            // then 932.
            const int bx = first ? first_right - r.Width() : prev_left - 4 - prev_width;
            // Positions only decrease, so once one button is hidden every later one is hidden too.
            if (bx < x0)
                l.hide(id);
            else
                l.place(id, bx, bottom - r.Height() - 4, r.Width(), r.Height());
            prev_left = bx;
            prev_width = r.Width();
            first = false;
        }
        return prev_left;
    };

    // Tab 1 shows the replace list and its buttons; every other tab shows the preview and the
    // place buttons.
    if (dlg.m_current_tab == 1) {
        for (int id : {IDC_MATL_PLACE, IDC_MATL_EDIT, IDC_MATL_INFO3, IDC_MATL_INFO2, IDC_MATL_INFO1, IDC_MATL_SURFACE_ONLY,
                       IDC_MATL_REPLACE_EXISTING, IDC_MATL_UNDO})
            l.hide(id);
        if (CWnd* apply = l.item(IDC_MATL_APPLY)) apply->SetWindowText("Apply");
        const int clear_x = right_to_left({IDC_MATL_APPLY, IDC_MATL_ASSIGN, IDC_MATL_CLEAR_ALL}, pane_right - 4);
        const CRect pick = l.rect(IDC_MATL_SELECT);
        // IDC_MATL_SELECT goes 4 pixels left of the last button placed or hidden, or is hidden
        // when it would start left of the pane.
        const int pick_x = clear_x - 4 - pick.Width();
        if (pick_x < x0)
            l.hide(IDC_MATL_SELECT);
        else
            l.place(IDC_MATL_SELECT, pick_x, bottom - pick.Height() - 4, pick.Width(), pick.Height());
        l.place(IDC_MATL_PREVIEW, x0 + 4, 28, 48, 48);
        const CRect part = l.rect(IDC_MATL_PART_NUMBER);
        l.place(IDC_MATL_PART_NUMBER, x0 + 56, 76 - part.Height(), P - 60, part.Height());
        const int buttons_top = bottom - l.rect(IDC_MATL_APPLY).Height() - 4;
        // The replace list fills from below the part number down to the buttons.
        l.place(IDC_MATL_REPLACE_LIST, x0 + 4, 80, P - 8, buttons_top - 80);
        return;
    }

    for (int id : {IDC_MATL_APPLY, IDC_MATL_ASSIGN, IDC_MATL_CLEAR_ALL, IDC_MATL_REPLACE_LIST, IDC_MATL_UNDO}) l.hide(id);
    right_to_left({IDC_MATL_PLACE, IDC_MATL_EDIT, IDC_MATL_SELECT}, pane_right - 4);
    // The check boxes stack upwards from the Place row, each 4 pixels above the one below; top
    // ends at the topmost.
    int top = bottom - l.rect(IDC_MATL_PLACE).Height() - 4;
    for (int id : {IDC_MATL_REPLACE_EXISTING, IDC_MATL_SURFACE_ONLY}) {
        const CRect r = l.rect(id);
        top -= 4 + r.Height();
        l.place(id, x0 + 4, top, r.Width(), r.Height());
    }
    for (int id : {IDC_MATL_INFO3, IDC_MATL_INFO2, IDC_MATL_INFO1}) l.hide(id);
    const CRect part = l.rect(IDC_MATL_PART_NUMBER);
    // The part number shows only for MATERIAL_ORIGIN_LIBRARY_SKM, above the check boxes; the
    // preview takes whatever height remains from y 28 down to top.
    if (dlg.m_material_origin == MATERIAL_ORIGIN_LIBRARY_SKM) {
        top -= 4 + part.Height();
        l.place(IDC_MATL_PART_NUMBER, x0 + 4, top, P - 8, part.Height());
    } else {
        l.hide(IDC_MATL_PART_NUMBER);
    }
    l.place(IDC_MATL_PREVIEW, x0 + 4, 28, P - 8, top - 4 - 28);
}

void save_material_dialog_placement(cl_select_material_dlg& dlg)
{
    // Nothing is saved before initialisation, without a window, or while minimised.
    if (!dlg.m_initialised || !dlg.GetSafeHwnd() || dlg.IsIconic()) return;
    CRect r;
    dlg.GetWindowRect(&r);
    // A window whose corner is at 0,0 is not written, so the last saved placement stays.
    if (r.left == 0 && r.top == 0) return;
    write_profile_int(PLACEMENT_SECTION, "X", r.left);
    write_profile_int(PLACEMENT_SECTION, "Y", r.top);
    write_profile_int(PLACEMENT_SECTION, "W", r.Width());
    write_profile_int(PLACEMENT_SECTION, "H", r.Height());
    write_profile_int(PLACEMENT_SECTION, "Thumbnails", dlg.m_thumbnails);
}

void clear_material_selection(cl_select_material_dlg& dlg)
{
    dlg.m_selected_display_name.Empty();
    dlg.m_part_number.Empty();
    dlg.m_info_line.Empty();
    dlg.m_list_info.Empty();
    if (dlg.GetSafeHwnd()) {
        for (int id : {IDC_MATL_PART_NUMBER, IDC_MATL_INFO1, IDC_MATL_INFO2, IDC_MATL_INFO3}) dlg.SetDlgItemText(id, "");
        for (int id : {IDC_MATL_PLACE, IDC_MATL_EDIT})
            if (CWnd* c = dlg.GetDlgItem(id)) c->EnableWindow(FALSE);
    }
    // Both previews are cleared with 255 and the preview control repainted; the list's own
    // selection is not touched.
    dlg.m_current_preview.Clear(255);
    dlg.m_fallback_preview.Clear(255);
    if (CWnd* preview = dlg.GetDlgItem(IDC_MATL_PREVIEW)) preview->Invalidate();
}

void select_list_item_by_display_name(cl_select_material_dlg& dlg, int index)
{
    if (!dlg.m_list.GetSafeHwnd()) return;
    // -1 clears the selected name and texts and disables OK; any other index only matters as not
    // being -1, since the row is found by m_selected_display_name.
    if (index == -1) {
        dlg.m_selected_display_name.Empty();
        dlg.m_part_number.Empty();
        for (int id : {IDC_MATL_PART_NUMBER, IDC_MATL_INFO1, IDC_MATL_INFO2, IDC_MATL_INFO3}) dlg.SetDlgItemText(id, "");
        if (CWnd* ok = dlg.GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
        return;
    }
    int row = 0;
    // The first row whose material has the selected display name is chosen; with no match, row 0
    // is selected when the list has rows.
    for (int r = 0; r < dlg.m_list.GetItemCount(); ++r) {
        int d = int(dlg.m_list.GetItemData(r));
        if (d >= 0 && d < dlg.m_shown_materials.GetSize() &&
            dlg.m_shown_materials[d].display_name == dlg.m_selected_display_name) {
            row = r;
            break;
        }
    }
    if (dlg.m_list.GetItemCount() > 0) {
        dlg.m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        dlg.m_list.EnsureVisible(row, FALSE);
    }
    // OK is enabled even when the list is empty.
    if (CWnd* ok = dlg.GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
}

void enable_replace_buttons(cl_select_material_dlg& dlg)
{
    if (!dlg.GetSafeHwnd()) return;
    int assigned = 0;
    if (dlg.m_replace_list.GetSafeHwnd()) {
        for (int r = 0; r < dlg.m_replace_list.GetItemCount(); ++r) {
            int d = int(dlg.m_replace_list.GetItemData(r));
            // Rows whose item data lies outside m_model_materials are not counted.
            if (d >= 0 && d < dlg.m_model_materials.GetSize() && !dlg.m_model_materials[d].assigned_material.IsEmpty())
                ++assigned;
        }
    }
    const bool selected = dlg.m_replace_list.GetSafeHwnd() && dlg.m_replace_list.GetSelectedCount() > 0;
    if (CWnd* c = dlg.GetDlgItem(IDC_MATL_APPLY)) c->EnableWindow(assigned > 0);
    if (CWnd* c = dlg.GetDlgItem(IDC_MATL_ASSIGN)) c->EnableWindow(selected);
    if (CWnd* c = dlg.GetDlgItem(IDC_MATL_CLEAR_ALL)) {
        c->EnableWindow(assigned > 0);
        // Apply and Clear need at least one assigned row, Assign a selected row; the caption reads
        // "Clear" for 0 or 1 and "Clear All" for 2 or more.
        c->SetWindowText(assigned < 2 ? "Clear" : "Clear All");
    }
}

void whiten_static_backgrounds(cl_select_material_dlg& dlg)
{
    if (!dlg.GetSafeHwnd()) return;
    for (CWnd* child = dlg.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const DWORD kind = child->GetStyle() & 0xFFFF;
        if (kind != 0 && kind != 2 && kind != 4 && kind != 32) continue;
        HDC dc = ::GetDC(child->GetSafeHwnd());
        if (!dc) continue;
        SetBkColor(dc, RGB(255, 255, 255));
        ::ReleaseDC(child->GetSafeHwnd(), dc);
    }
}

// ---- the selected material ----

void place_selected_library_material(cl_select_material_dlg& dlg, bool place)
{
    if (!dlg.m_list.GetSafeHwnd()) return;
    const int row = dlg.m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;  // nothing selected: nothing to place
    const int index = int(dlg.m_list.GetItemData(row));
    // Item data outside the shown materials places nothing.
    if (index < 0 || index >= dlg.m_shown_materials.GetSize()) return;
    const cl_material_libtree_material& m = dlg.m_shown_materials[index];
    // A material already in the model keeps its name; any other gets a name no model material has
    // yet.
    const CString name = m.in_model ? m.name : unique_model_material_name(m.name);
    get_global_variable_array().set_global_String("sff_material_name", name, 0);
    // The name goes to the global before the scripts run; the globals script runs on every call,
    // the place script only when place is true.
    run_script_function(zev_script::SET_MATERIAL_GLOBALS_NO_STOP);
    if (place) run_script_function(zev_script::PLACE_SELECTED_MATERIAL);
}

CString unique_model_material_name(const CString& name)
{
    cl_zev_host* ruby = zev_host();
    // Without a host nothing counts as taken, so the name comes back unchanged.
    auto taken = [&](const CString& n) { return ruby && !zev_host_is_nil(ruby->get_model_material(n)); };
    if (!taken(name)) return name;
    // The counter is the first rest of the name, two characters or more, that is wholly a number
    // above 0 ("Wood 12" counts on from "Wood"); a lone last digit is never one ("Wood2" gives
    // "Wood21"), nor a number inside the text, nor the whole name ("2x4 Oak" keeps its text).
    const std::string text = name.GetString();
    std::string base = text;
    for (size_t p = 1; p + 2 <= text.size(); ++p) {
        const char* rest = text.c_str() + p;
        char* end = nullptr;
        const long long value = std::strtoll(rest, &end, 10);
        // strtoll skips leading spaces, so in "Wood 12" the rest " 12" at p 4 reads as 12 and the
        // base becomes "Wood".
        if (end != rest && *end == '\0' && value > 0) {
            base = text.substr(0, p);
            break;
        }
    }
    // Candidates run from base1 upward; if all of them are taken, the last candidate tried comes
    // back.
    constexpr int MOST_TRIES = 1000000;
    CString candidate;
    for (int n = 1; n <= MOST_TRIES; ++n) {
        // Example: "Wood 12" taken with "Wood1" free gives "Wood1"; "Wood2" taken gives "Wood21"
        // or later.
        candidate.Format("%s%d", base.c_str(), n);
        if (!taken(candidate)) break;
    }
    return candidate;
}

CString replace_row_text(const cl_material_libtree_material& m)
{
    // An assigned material shows as "Oak <-- Pine"; without one, just the display name.
    if (m.assigned_display_name.IsEmpty()) return m.display_name;
    return m.display_name + " <-- " + m.assigned_display_name;
}

int dc_select_material(cl_dialog_command* command)
{
    const CString sub = command->get_string_parameter(2, "");
    // Only these four values of parameter 2 refresh the dialog; the command reports 1 either way.
    if (sub == "matl_color" || sub == "matl_trans" || sub == "matl_refl" || sub == "special_function")
        if (command->dialog) command->dialog->refresh_dialog();
    return 1;
}
