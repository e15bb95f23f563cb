// Tab boxes: tabs over a standard tab control, the selection of a tab with its sub-dialog loaded
// on first use and kept hidden afterwards, wizard buttons, and the heights of paned dialogs.
#include "zev_dialog_tabs.h"

#include <algorithm>

#include "zev/dialogs/dlg_dcl_load.h"
#include "zev/dcl/dlg_layout.h"
#include "platform/exceptions.h"
#include "platform/ui/afxcmn.h"
#include "zev_dynamic_dialog.h"
#include "zev_image_box.h"
#include "zev/base/zev_globals.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_trace.h"

namespace {

// A non-null pointer is not enough: its HWND must exist and still be a window.
bool window_exists(const CWnd* w) { return w && w->GetSafeHwnd() && IsWindow(w->GetSafeHwnd()); }

// The bottom of the window of a control of `owner` less the top of the paned dialog's window;
// false without that control's window.
bool control_bottom(cl_dynamic_dialog* owner, const char* sid, cl_dynamic_dialog* paned, int& out)
{
    cl_dialog_item* item = owner ? owner->get_control(sid) : nullptr;
    if (!window_exists(item) || !window_exists(paned)) return false;
    RECT c, d;
    item->GetWindowRect(&c);
    paned->GetWindowRect(&d);
    // Both rectangles are in screen coordinates, so the difference is measured from the paned
    // dialog's top; e.g. a control bottom of 640 with a dialog top of 400 gives 240.
    out = c.bottom - d.top;
    return true;
}

}  // namespace

// dynamic_cast makes null and any item that is not a tab box yield null.
cl_tabs_box* as_tabs_box(cl_dialog_item* item) { return dynamic_cast<cl_tabs_box*>(item); }

// ---- the interface's own answers (a tab box without its control) ------------------------------

bool cl_tabs_box::add_tab(const CString&, const CString&, const CString&, const CString&) { return false; }
void cl_tabs_box::delete_tab(int) {}
int cl_tabs_box::get_tab_count() { return tabs.GetSize(); }
// The base keeps its entries only in tabs and has no selection, so it reports -1 and
// get_cur_tab_text and get_cur_tab_name throw for it.
int cl_tabs_box::get_cur_tab() { return -1; }
void cl_tabs_box::set_cur_tab(int) {}

CString cl_tabs_box::get_cur_tab_text()
{
    cl_tab_entry* e = entry(get_cur_tab());
    if (!e) AfxThrowInvalidArgException();
    return e->text;
}

CString cl_tabs_box::get_cur_tab_name()
{
    cl_tab_entry* e = entry(get_cur_tab());
    if (!e) AfxThrowInvalidArgException();
    return e->name;
}

// Each coordinate passes through uint32_t first, so a negative x does not sign-extend into the
// high half; e.g. pane_origin (2, 27) packs as (27 << 32) | 2.
unsigned long long cl_tabs_box::sub_dialog_offset() const
{
    return static_cast<unsigned long long>(static_cast<uint32_t>(pane_origin.x)) |
           (static_cast<unsigned long long>(static_cast<uint32_t>(pane_origin.y)) << 32);
}

// The clamping holds -1 on the last tab and -2 on the first; e.g. count 4 with current 3 and index
// -1 gives 4, clamped to 3. With no tabs the index ends at 0 and the count check returns.
void cl_tabs_box::select_tab(int index)
{
    int count = get_tab_count();
    if (index == -1)
        index = get_cur_tab() + 1;
    else if (index == -2)
        index = get_cur_tab() - 1;
    if (index >= count) index = count - 1;
    if (index < 0) index = 0;
    if (index >= count || !GetSafeHwnd()) return;
    // If the control rejects the selection, the method returns before the global or the shown pane
    // change.
    if (SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index), 0) == -1) return;
    // The global gets the new index before the sub-dialog switch, so the tab's command lines run
    // further on can read it.
    set_variable_from_int(index);
    set_cur_tab(index);
    show_selected_tab();
}

void cl_tabs_box::show_selected_tab()
{
    cl_dynamic_dialog* dialog = get_dialog();
    if (!dialog) return;
    cl_global_variable_array& store = get_global_variable_array();
    // A shown sub-dialog that has gone (closed by its own buttons) is forgotten.
    if (sub_dialog && !get_dialog_table().contains(sub_dialog)) sub_dialog = nullptr;
    // The pane being left has its values read back and all globals saved before it is hidden, so
    // edits survive the tab switch.
    if (sub_dialog) {
        sub_dialog->do_getvals(DO_DIALOG_ONLY);
        store.save_all_globals();
    }
    int current = get_cur_tab();
    // Every other tab's sub-dialog is looked up by name and hidden; a sub-dialog that was never
    // loaded is simply not found.
    for (int i = 0; i < tabs.GetSize(); ++i) {
        if (i == current) continue;
        cl_dynamic_dialog* other = get_dialog_table().find_dialog(tabs[i].name);
        if (window_exists(other)) other->ShowWindow(SW_HIDE);
    }
    cl_tab_entry* cur = entry(current);
    // An open dialog that already has the tab's name is reused, so each tab loads its sub-dialog
    // only once.
    sub_dialog = cur ? get_dialog_table().find_dialog(cur->name) : nullptr;
    if (cur && !sub_dialog) {
        // The packed pane_origin goes to the loader as the offset of the new sub-dialog.
        long long loaded = dlg_load_dialog_or_sub(cur->name, dialog, "", 0, sub_dialog_offset(), true);
        // Only a dialog that stays open (a modeless pane) can be the tab's sub-dialog.
        cl_dynamic_dialog* made = get_dialog_table().find_dialog(cur->name);
        ZTRACE("Load New sub dialog:  %#x %s", static_cast<unsigned>(reinterpret_cast<uintptr_t>(made)),
               cur->name.GetString());
        // The loader returns the dialog's address only for a dialog that stays open; any other
        // result leaves sub_dialog null.
        if (made && reinterpret_cast<intptr_t>(made) == loaded) {
            sub_dialog = made;
            sub_dialog->is_tab_pane = true;
            // Without a sub-dialog control of its parent the pane is put below the tab row.
            if (dialog->dialog_item.dcl_data.sub_dialog_control.IsEmpty() && window_exists(this) &&
                window_exists(sub_dialog) && (sub_dialog->GetStyle() & WS_CHILD)) {
                RECT item_rect, own;
                GetWindowRect(&item_rect);
                dialog->ScreenToClient(&item_rect);
                sub_dialog->GetWindowRect(&own);
                // The position is the tab control's rectangle in the dialog's client coordinates
                // plus pane_origin; e.g. a control at (10, 40) with origin (2, 27) puts the pane
                // at (12, 67).
                int left = item_rect.left + pane_origin.x, top = item_rect.top + pane_origin.y;
                sub_dialog->MoveWindow(left, top, own.right - own.left, own.bottom - own.top, TRUE);
            }
        }
    }

    int count = get_tab_count();
    // last is also true with no tabs, since -1 >= -1; back is then disabled too.
    bool last = current >= count - 1;
    if (cl_dialog_item* back = dialog->get_control("back"); window_exists(back)) back->EnableWindow(current > 0);
    // On the last tab a finish_label on the sub-dialog turns Next into an enabled finish button;
    // otherwise the button reads Next and is disabled on the last tab.
    if (cl_dialog_item* next = dialog->get_control("next"); window_exists(next)) {
        CString finish = sub_dialog ? sub_dialog->dialog_item.dcl_data.finish_label : CString();
        if (last && !finish.IsEmpty()) {
            next->SetWindowText(finish);
            next->EnableWindow(TRUE);
        } else {
            next->SetWindowText("Next");
            next->EnableWindow(!last);
        }
    }
    if (dialog->dialog_item.dcl_data.sizeable_dialog) {
        RECT client;
        dialog->GetClientRect(&client);
        dialog->resize_controls(client);
    }
    if (sub_dialog) {
        // The shared flag can still be read after the tab's command lines run; when it reads false
        // the pointer is dropped without being touched again.
        std::shared_ptr<bool> alive = sub_dialog->zev_alive;
        sub_dialog->ShowWindow(SW_SHOW);
        store.set_global_String("stab_current_tab", sub_dialog->name, 0);
        if (sub_dialog->dialog_item.has_lines(DCL_LIST_TAB))
            sub_dialog->dialog_item.list(DCL_LIST_TAB).run_commands(sub_dialog, sub_dialog->get_main_item());
        if (!*alive) {
            sub_dialog = nullptr;
        } else {
            sub_dialog->refresh_dialog();
            if (sub_dialog->dialog_item.dcl_data.sizeable_dialog) {
                RECT client;
                sub_dialog->GetClientRect(&client);
                sub_dialog->resize_controls(client);
            }
        }
    }
    // Paned dialogs recompute their height without reset here, so stored pane heights can only
    // grow across tab switches.
    if (!dialog->dialog_item.dcl_data.pane_dialog_global.IsEmpty()) show_paned_dlg(dialog, false, "show_selected_tab");
    // The repaint happens only if the sub-dialog's window still exists after all of the above.
    if (window_exists(sub_dialog)) {
        sub_dialog->InvalidateRect(nullptr, TRUE);
        sub_dialog->UpdateWindow();
    }
}

// ---- the tab box over a tab control ------------------------------------------------------------

int cl_tab_ctrl_box::create_control(cl_dynamic_dialog* dialog)
{
    if (!dialog || !dialog->GetSafeHwnd()) return 0;
    // TCS_MULTILINE is removed so the tabs stay on one row, the single row whose height is
    // measured below; the client edge is removed from the default extended style.
    DWORD window_style = style & ~DWORD(TCS_MULTILINE);
    DWORD ex_style = (defaults ? defaults->ex_style : 0) & ~DWORD(WS_EX_CLIENTEDGE);
    RECT px = rect;
    // rect is in dialog units; MapDialogRect turns it into the pixels CreateEx needs.
    dialog->MapDialogRect(&px);
    if (!CreateEx(ex_style, "SysTabControl32", "", window_style, px, dialog, control_id)) return 0;
    RECT first{0, 0, 0, 0};
    int row_height = 0;
    // TCM_GETITEMRECT fails while the control holds no tab.
    if (SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first))) {
        row_height = first.bottom - first.top;
    } else {
        // No tab yet: the row's height is what the control keeps above its display area.
        RECT display{0, 0, 0, 0};
        SendMessage(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        // TCM_ADJUSTRECT with FALSE moves an empty rectangle's top down to the display area;
        // subtracting 3 and clamping at 0 gives the estimated row height.
        row_height = std::max(0, static_cast<int>(display.top) - 3);
    }
    // Panes start 2 pixels in from the left and 3 below the row; e.g. a 24-pixel row gives (2,
    // 27).
    pane_origin = POINT{2, row_height + 3};
    return 1;
}

bool cl_tab_ctrl_box::add_tab(const CString& tab_text, const CString& tab_name, const CString& image_name,
                              const CString&)
{
    if (!GetSafeHwnd()) return false;
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(tab_text.GetString());
    // Each tab is inserted at the end, so the control's order matches the order of the tabs array.
    LRESULT at = SendMessage(TCM_INSERTITEMA, static_cast<WPARAM>(get_tab_count()), reinterpret_cast<LPARAM>(&item));
    if (at == -1) return false;
    // The row's height is known once it holds a tab: the panes go below it.
    RECT first{0, 0, 0, 0};
    // Only the first tab is measured here; its real rectangle replaces the estimate made in
    // create_control.
    if (tabs.GetSize() == 0 && SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)))
        pane_origin = POINT{2, first.bottom - first.top + 3};
    // The entry is appended only after the control accepted the item, so the two indexes stay
    // aligned.
    cl_tab_entry e;
    e.text = tab_text;
    e.name = tab_name;
    e.image_name = image_name;
    tabs.Add(e);
    return true;
}

void cl_tab_ctrl_box::delete_tab(int index)
{
    if (!GetSafeHwnd()) return;
    // The array entry is removed only when the control deleted the tab and the index is in range.
    if (SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index), 0) && index >= 0 && index < tabs.GetSize())
        tabs.RemoveAt(index);
}

// The count and the selection come from the control; without a window there are no tabs and the
// selection is -1.
int cl_tab_ctrl_box::get_tab_count() { return GetSafeHwnd() ? static_cast<int>(SendMessage(TCM_GETITEMCOUNT, 0, 0)) : 0; }

int cl_tab_ctrl_box::get_cur_tab() { return GetSafeHwnd() ? static_cast<int>(SendMessage(TCM_GETCURSEL, 0, 0)) : -1; }

void cl_tab_ctrl_box::set_cur_tab(int index)
{
    if (GetSafeHwnd()) SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The item's value is the selected tab index, or -1 when there is none.
void cl_tab_ctrl_box::get_item_value(int* value)
{
    if (value) *value = get_cur_tab();
}

void cl_tab_ctrl_box::set_item_value(const int* value)
{
    if (value) set_cur_tab(*value);
}

// Handles only TCN_SELCHANGE from this control; every other message goes to the base item.
BOOL cl_tab_ctrl_box::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lp);
    if (message != WM_NOTIFY || !header || header->hwndFrom != m_hWnd || header->code != TCN_SELCHANGE)
        return cl_dialog_item::OnChildNotify(message, wp, lp, result);
    // The global is updated before the command lines run, so they see the new tab index.
    try {
        set_variable_from_int(get_cur_tab());
        if (has_lines(DCL_LIST_COMMAND))
            if (cl_dynamic_dialog* dialog = get_dialog()) list(DCL_LIST_COMMAND).run_commands(dialog, this);
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (...) {
        ZDEVERROR("tab change failed: %s", dcl_data.sid.GetString());
    }
    if (result) *result = 0;
    return TRUE;
}

// ---- paned dialogs -----------------------------------------------------------------------------

void show_paned_dlg(cl_dynamic_dialog* dialog, bool reset, const CString& caller)
{
    if (!window_exists(dialog)) return;
    const CString& pane_global = dialog->dialog_item.dcl_data.pane_dialog_global;
    if (pane_global.IsEmpty()) {
        ZDEVERROR("pane_dialog_global not set for dialog: %s", dialog->name.GetString());
        return;
    }
    // The pane global, read as a bool, selects the full height when true and the split height when
    // false.
    bool expanded = get_global_variable_array().get_global_bool(pane_global, true, 0) != 0;
    // These values, 220 and 500, are used when a tab sub-dialog lacks the marker controls.
    int split = 220, full = 500;
    RECT w;
    dialog->GetWindowRect(&w);
    CWnd* owner = dialog->GetParent();
    // Keeps the left, top and width and changes only the height; for a child window the screen
    // rectangle is first converted to the owner's client coordinates.
    auto move_to_height = [&](int height) {
        RECT r = w;
        if (owner && (dialog->GetStyle() & WS_CHILD)) owner->ScreenToClient(&r);
        dialog->MoveWindow(r.left, r.top, r.right - r.left, height, TRUE);
    };
    cl_tabs_box* tabs = as_tabs_box(dialog->get_control("subdlg"));
    // Without a tab box named subdlg, the dialog itself must hold pane_split and pane_bottom; each
    // height is that control's bottom plus 16, e.g. 200 gives 216.
    if (!tabs) {
        int split_bottom = 0, full_bottom = 0;
        if (!control_bottom(dialog, "pane_split", dialog, split_bottom) || !control_bottom(dialog, "pane_bottom", dialog, full_bottom)) {
            ZDEVERROR("Cannot resize this pane dialog.");
            return;
        }
        split = split_bottom + 16;
        full = full_bottom + 16;
        move_to_height(expanded ? full : split);
    } else {
        cl_tab_entry* cur = tabs->entry(tabs->get_cur_tab());
        cl_dynamic_dialog* sub = cur ? get_dialog_table().find_dialog(cur->name) : nullptr;
        if (sub) {
            int bottom = 0, render = 0;
            // A green_render_button, when present, sets a floor for both heights so that the
            // button stays inside the window.
            bool has_render = control_bottom(dialog, "green_render_button", dialog, render);
            if (control_bottom(sub, "pane_split", dialog, bottom)) split = bottom + 16;
            if (has_render) split = std::max(split, render + 16);
            bool has_full = control_bottom(sub, "pane_bottom", dialog, bottom);
            if (has_full) full = bottom + 16;
            if (has_render) full = std::max(full, render + 16);
            // With reset the newly measured heights replace the stored ones; otherwise the stored
            // heights only grow, so a shorter tab keeps the taller size.
            if (reset) {
                dialog->pane_split_height = split;
                dialog->pane_full_height = full;
            } else {
                dialog->pane_split_height = std::max(dialog->pane_split_height, split);
                dialog->pane_full_height = std::max(dialog->pane_full_height, full);
            }
            // When the sub-dialog has no pane_bottom, the full height is 500 whatever was stored.
            if (!has_full) dialog->pane_full_height = 500;
            move_to_height(expanded ? dialog->pane_full_height : dialog->pane_split_height);
            show_paned_tab_items(sub);
        }
    }
    // OK_MOVEABLE keeps its size and left edge and sits 14 pixels above the dialog's bottom; e.g.
    // a bottom of 700 and a height of 23 give a screen top of 663.
    if (cl_dialog_item* ok = dialog->get_control("OK_MOVEABLE"); window_exists(ok)) {
        RECT r, d;
        ok->GetWindowRect(&r);
        dialog->GetWindowRect(&d);
        int height = r.bottom - r.top;
        POINT top_left{r.left, d.bottom - 14 - height};
        dialog->ScreenToClient(&top_left);
        ok->MoveWindow(top_left.x, top_left.y, r.right - r.left, height, TRUE);
        // Only the post_init call records the moved rectangle as the button's layout rectangle.
        if (caller == "post_init") ok->layout_window_rect = RECT{top_left.x, top_left.y, top_left.x + (r.right - r.left), top_left.y + height};
    }
}

void show_paned_tab_items(cl_dynamic_dialog* sub)
{
    if (!window_exists(sub)) return;
    const CString& pane_global = sub->dialog_item.dcl_data.pane_dialog_global;
    if (pane_global.IsEmpty()) {
        ZDEVERROR("pane_dialog_global not set for sub_dialog: %s", sub->name.GetString());
        return;
    }
    bool expanded = get_global_variable_array().get_global_bool(pane_global, true, 0) != 0;
    bool in_pane = false;
    // Walks the child windows in z-order; from the first control with do_hide onward, every later
    // child is shown when expanded and hidden otherwise, so do_hide marks where the lower pane
    // starts.
    for (HWND h = ::GetWindow(sub->GetSafeHwnd(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (!in_pane) {
            auto* item = dynamic_cast<cl_dialog_item*>(CWnd::FromHandlePermanent(h));
            in_pane = item && item->dcl_data.do_hide;
        }
        if (in_pane) ::ShowWindow(h, expanded ? SW_SHOW : SW_HIDE);
    }
    cl_dynamic_dialog* parent = sub->get_parent_dialog();
    if (window_exists(parent)) {
        RECT own, p;
        sub->GetWindowRect(&own);
        parent->GetWindowRect(&p);
        parent->ScreenToClient(&own);
        // Keeps its position and width and takes the parent's full window height.
        sub->MoveWindow(own.left, own.top, own.right - own.left, p.bottom - p.top, TRUE);
        cl_image_box* picture = parent->get_image_box("current_tab_image");
        cl_tabs_box* tabs = as_tabs_box(parent->get_control("subdlg"));
        // The parent's current_tab_image picture shows the image named by the current tab entry.
        if (picture && tabs)
            if (cl_tab_entry* current = tabs->entry(tabs->get_cur_tab())) picture->set_image("lumivex", current->image_name);
    }
}

void update_pane_buttons(cl_dynamic_dialog* dialog)
{
    if (!dialog) return;
    cl_global_variable_array& globals = get_global_variable_array();
    const CString& pane_global = dialog->dialog_item.dcl_data.pane_dialog_global;
    if (cl_image_box* toggle = dialog->get_image_box("toggle_pane_size_button")) {
        // An empty pane global counts as collapsed, so the add picture shows.
        bool expanded = !pane_global.IsEmpty() && globals.get_global_bool(pane_global, true, 0) != 0;
        toggle->set_image("comm", expanded ? "remove_pane.png" : "add_pane.png");
    }
    if (cl_image_box* tack = dialog->get_image_box("tack_button"))
        tack->set_image("comm", globals.get_global_bool("btack_options_dialog", true, 0) ? "tack.png" : "hide.png");
}
