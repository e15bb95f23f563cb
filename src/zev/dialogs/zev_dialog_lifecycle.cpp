// A dynamic dialog's run: OnInitDialog (model settings, placement, controls, init commands,
// data exchange, focus), the exchange of every control with its global, the routing of control
// notifications, closing by OK or Cancel with exit and cleanup commands, saved positions,
// resizing and the DPI factor.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "zev/base/zev_math.h"
#include "zev_dialog_controls.h"
#include "zev_dynamic_dialog.h"
#include "zev/base/zev_globals.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_std_profile.h"
#include "zev/base/zev_std_windows.h"
#include "zev_tip_wnd.h"
#include "zev/base/zev_trace.h"

namespace {

void fit_dialog_to_screen(CWnd* window, RECT r)
{
    fit_window_to_screen(window, r);
}

// True only for a non-null CWnd whose handle is set and still names a live window. It is checked
// before reading a parent's or host's rectangle, or before giving that window focus.
bool window_exists(const CWnd* w) { return w && w->GetSafeHwnd() && IsWindow(w->GetSafeHwnd()); }

}  // namespace

double get_dpi_factor()
{
    double factor = 1.0;
    // Without a screen DC the factor stays 1.0, but it is still written to the global below.
    if (HDC dc = GetDC(nullptr)) {
        int dpi = GetDeviceCaps(dc, LOGPIXELSX);
        ReleaseDC(nullptr, dc);
        // The screen's horizontal DPI over 96, cut down to a multiple of one half and raised to at
        // least 1. For example, 120 DPI gives 2.5, truncated to 2, so 1.0. 144 DPI gives 1.5, and
        // 192 gives 2.0. 72 DPI gives 1.5, truncated to 1, so 0.5, which is then raised to 1.0.
        factor = static_cast<int>(dpi / 96.0 * 2.0) / 2.0;
        if (factor < 1.0) factor = 1.0;
    }
    // The setting is the module's own and its name lacks the letter of doubles: it is stored
    // past the name check, which would report every dialog load as an error.
    cl_variable_base* v = get_global_variable_array().find_global("zev_dpi_factor", 0, false);
    // Each OnInitDialog calls this, so the global holds the factor of the screen as of the dialog
    // most recently opened.
    v->set_flag = 1;
    v->set_variable_value_double(factor);
    return factor;
}

// Order matters here. Controls are created and measured before the init lists run, so commands
// find live windows. The base OnInitDialog then fills the controls from their globals. Only after
// that do focus and the post-init lists come. The result is TRUE unless an item took focus.
BOOL cl_dynamic_dialog::OnInitDialog()
{
    BOOL result = TRUE;
    const cl_dcl_data& d = dialog_item.dcl_data;
    try {
        // Model-backed globals are pulled in first, so the init lists and the data exchange below
        // read the model's values.
        if (d.use_option_globals || d.use_database_globals) zev_dialog_run_ruby("rb_get_globals_from_sketchup_model");
        // layout_client_rect is the client size as laid out. OnSize does nothing until it is set,
        // and resize_controls measures growth against it.
        GetClientRect(&layout_client_rect);
        client_rect = layout_client_rect;

        // Placement.
        cl_dynamic_dialog* parent_dialog = get_parent_dialog();
        // Fixed-location dialogs are placed against their parent, or against a host control of the
        // parent dialog. Every other dialog, and mode 1 even when fixed, returns to the spot
        // stored by save_dialog_position.
        if (d.fixed_location && mode != 1) {
            if (d.main_dialog && window_exists(parent)) {
                RECT p, r;
                parent->GetWindowRect(&p);
                GetWindowRect(&r);
                // half is half the width difference between parent and dialog. A 600-pixel parent
                // and a 400-pixel dialog give 100. A dialog as wide as its parent, or wider, is
                // left where it is.
                int half = ((p.right - p.left) - (r.right - r.left)) / 2;
                if (half > 0) {
                    RECT n;
                    // The new rectangle keeps the dialog's size and its offsets from the parent's
                    // top-left corner, shifted right by 2 plus half.
                    n.left = r.left - p.left + 2 + half;
                    n.top = r.top - p.top;
                    n.bottom = r.bottom - p.top;
                    n.right = n.left + (r.right - r.left);
                    fit_dialog_to_screen(this, n);
                    UpdateWindow();
                }
            } else if (parent_dialog && !parent_dialog->dialog_item.dcl_data.sub_dialog_control.IsEmpty()) {
                // This is a sub dialog shown inside a control of the parent dialog. The modal
                // frame style is removed before it is moved over that control.
                ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
                cl_dialog_item* host = parent_dialog->get_control(parent_dialog->dialog_item.dcl_data.sub_dialog_control);
                if (!host || !host->GetSafeHwnd()) {
                    ZDEVERROR("sub dialog control not found for: %s - %s", name.GetString(),
                              parent_dialog->dialog_item.dcl_data.sub_dialog_control.GetString());
                } else {
                    RECT r;
                    host->GetWindowRect(&r);
                    parent_dialog->ScreenToClient(&r);
                    // The host control's rectangle in the parent's client coordinates, with its
                    // top-left moved by orgx and orgy. A host whose left is 10, with orgx 5, gives
                    // a left of 15.
                    RECT n{r.left + d.orgx, r.top + d.orgy, r.right, r.bottom};
                    // A scrolling sub dialog keeps its own width and height instead of taking the
                    // host control's bottom-right corner.
                    if (d.sub_dialog_scroll) {
                        RECT own;
                        GetWindowRect(&own);
                        n.right = n.left + (own.right - own.left);
                        n.bottom = n.top + (own.bottom - own.top);
                    }
                    MoveWindow(&n, TRUE);
                    UpdateWindow();
                    ShowWindow(SW_SHOW);
                }
            } else if (parent_dialog) {
                ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
            }
        } else {
            CWnd* host = zev_dialog_host_window();
            RECT r;
            GetWindowRect(&r);
            int w = r.right - r.left, h = r.bottom - r.top;
            // Saved positions are relative to the host window's client area, as
            // save_dialog_position writes them. They default to 30,30 for a dialog never saved.
            int px = get_profile_int("Dialogs", name + "_x", 30, 1);
            int py = get_profile_int("Dialogs", name + "_y", 30, 1);
            if (d.sizeable_dialog) {
                w = get_profile_int("Dialogs", name + "_w", w, 1);
                h = get_profile_int("Dialogs", name + "_h", h, 1);
                // A saved height under 50 is treated as unusable and replaced by 500.
                if (h < 50) h = 500;
            }
            // Without a live host window, the dialog keeps the position its template gave it.
            if (window_exists(host)) {
                POINT origin{px, py};
                host->ClientToScreen(&origin);
                fit_dialog_to_screen(this, RECT{origin.x, origin.y, origin.x + w, origin.y + h});
                UpdateWindow();
            }
        }

        // Controls.
        double dpi = get_dpi_factor();
        // Each control's id comes from its index: DCL_FIRST_CONTROL_ID + 10*i, so item 3 gets
        // base+30. OnCommand and OnDrawItem divide by 10 to map an id back to its item.
        for (int i = 0; i < items.GetSize(); ++i) {
            cl_dialog_item* item = items[i];
            if (!item || item->skip || !item->has_control) continue;
            item->index = i;
            item->control_id = DCL_FIRST_CONTROL_ID + 10 * i;
            // A control that fails to create is logged and skipped. It has no window, so the later
            // loops that test GetSafeHwnd pass over it.
            if (!item->create_control(this)) {
                ZNOTE("Failed to create DlgItem: %s (%s)", item->window_class_name.GetString(), item->dump_item().GetString());
                continue;
            }
            if (!item->GetSafeHwnd()) continue;
            // font_size 0 means the item shares the dialog's font, label included. Otherwise the
            // item gets its own font of that height times the DPI factor. Size 16 at factor 1.5
            // gives lfHeight 24, in the dialog's face or MS Shell Dlg.
            if (item->dcl_data.font_size == 0) {
                item->set_font(font, FALSE);
                if (item->label && item->label->GetSafeHwnd()) item->label->SetFont(font, FALSE);
            } else {
                LOGFONTA lf{};
                CString face = d.face_name.IsEmpty() ? CString("MS Shell Dlg") : d.face_name;
                strncpy(lf.lfFaceName, face.GetString(), sizeof lf.lfFaceName - 1);
                lf.lfHeight = static_cast<LONG>(item->dcl_data.font_size * dpi);
                // The item owns own_font. Any previous one is deleted before the new one is made
                // and handed over.
                delete item->own_font;
                item->own_font = new CFont;
                item->own_font->CreateFontIndirect(&lf);
                item->set_font(item->own_font, TRUE);
            }
            // The rectangle as created, in dialog client coordinates, becomes the baseline that
            // resize_controls offsets from. current_window_rect starts equal to it.
            RECT wr;
            item->GetWindowRect(&wr);
            ScreenToClient(&wr);
            item->layout_window_rect = wr;
            item->current_window_rect = wr;
            // The label's baseline is kept apart in rect_pixels, because resize_controls moves
            // labels by their own rule.
            if (item->label && item->label->GetSafeHwnd()) {
                RECT lr;
                item->label->GetWindowRect(&lr);
                ScreenToClient(&lr);
                item->label->rect_pixels = lr;
            }
        }
        // Items marked disabled in their data are disabled only once all controls exist, before
        // any init list runs.
        for (cl_dialog_item* item : items)
            if (item && !item->skip && item->dcl_data.is_enabled == 0) item->enable_item(FALSE);

        // The dialog's own init list runs before the items' lists. Those run in index order,
        // starting at index 1.
        if (dialog_item.has_lines(DCL_LIST_INIT)) dialog_item.list(DCL_LIST_INIT).run_commands(this, &dialog_item);
        for (int i = 1; i < items.GetSize(); ++i)
            if (items[i] && !items[i]->skip && items[i]->has_lines(DCL_LIST_INIT))
                items[i]->list(DCL_LIST_INIT).run_commands(this, items[i]);

        // The base class calls UpdateData(FALSE), which lands in DoDataExchange and fills each
        // control from the globals the init lists may have just set.
        CDialog::OnInitDialog();

        for (cl_dialog_item* item : items) {
            if (!item || item->skip || !item->GetSafeHwnd()) continue;
            // WM_NEXTDLGCTL with lParam TRUE focuses that exact window. Returning FALSE keeps the
            // dialog manager from moving focus again. When several items qualify, the last one in
            // the list ends up focused, and is_default is treated the same way.
            if (item->dcl_data.set_focus) {
                SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item->GetSafeHwnd()), TRUE);
                result = FALSE;
            }
            if (item->dcl_data.is_default) {
                SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item->GetSafeHwnd()), TRUE);
                result = FALSE;
            }
        }
        // Post-init lists run once the controls show their values and focus is set, with the
        // dialog's list first and then the items'.
        if (dialog_item.has_lines(DCL_LIST_POST_INIT)) dialog_item.list(DCL_LIST_POST_INIT).run_commands(this, &dialog_item);
        for (int i = 1; i < items.GetSize(); ++i)
            if (items[i] && !items[i]->skip && items[i]->has_lines(DCL_LIST_POST_INIT))
                items[i]->list(DCL_LIST_POST_INIT).run_commands(this, items[i]);

        // SWP_SHOWWINDOW shows the dialog in the same call that makes it topmost.
        if (dialog_item.always_on_top) ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
        if (accepts_rpc_drop) DragAcceptFiles(TRUE);
        tip_window->create(this, 1);
        // The controls' tips come from OnToolTipText.
        EnableToolTips(TRUE);
        ShowWindow(SW_SHOW);
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (...) {
        ZNOTE("Could not init dialog");
    }
    return result;
}

void cl_dynamic_dialog::DoDataExchange(CDataExchange* dx)
{
    // Items are walked from last to first, and only live, unskipped items with a control take
    // part. m_bSaveAndValidate sets the direction: TRUE copies controls into globals, FALSE fills
    // controls from them.
    for (int i = items.GetSize() - 1; i >= 0; --i) {
        cl_dialog_item* item = items[i];
        if (!item || !item->GetSafeHwnd() || item->skip || !item->has_control) continue;
        try {
            switch (item->control_type) {
            case DCL_TYPE_COMBO_BOX:
                if (dx->m_bSaveAndValidate)
                    item->set_variable_from_combo_box();
                else
                    item->select_combo_box_from_variable();
                break;
            case DCL_TYPE_LIST_BOX:
                if (dx->m_bSaveAndValidate)
                    item->set_variable_from_list_box();
                else
                    item->select_list_box_from_variable();
                break;
            // Tabs are only read. The selected tab index goes into the item's variable, and
            // nothing is pushed back when loading.
            case DCL_TYPE_TAB_CTRL:
            case DCL_TYPE_BUTTON_TAB_CONTROL:
                if (dx->m_bSaveAndValidate) {
                    int tab = static_cast<int>(item->SendMessage(TCM_GETCURSEL, 0, 0));
                    item->set_variable_from_int(tab);
                }
                break;
            default:
                item->DoDataExchange(dx);
                break;
            }
        } catch (const zev_ruby_unwind&) {
            throw;
        } catch (...) {
            ZDEVERROR("Could not DoDataExchange: %s", item->dump_item().GetString());
        }
    }
}

BOOL cl_dynamic_dialog::OnCommand(WPARAM wp, LPARAM lp)
{
    UINT code = HIWORD(wp), id = LOWORD(wp);
    cl_dialog_item* item = nullptr;
    // Reverses the id scheme of OnInitDialog. Id base+30 gives index 3, and the item counts only
    // if its control_id matches. Base+31 also gives index 3, but then it does not match, and no
    // item is found.
    if (id >= DCL_FIRST_CONTROL_ID) {
        int index = static_cast<int>(id - DCL_FIRST_CONTROL_ID) / 10;
        if (index >= 0 && index < items.GetSize() && items[index] && items[index]->control_id == id) item = items[index];
    }
    if (item) {
        // getvals 1 makes every handled notification collect all values first. For combo and list
        // boxes, having the list about to run does the same.
        int getvals = item->dcl_data.getvals;
        switch (item->control_type) {
        case DCL_TYPE_COMBO_BOX:
            if (code == CBN_EDITCHANGE) {
                ZTRACE("CBN_EDITCHANGE  %d", id);
                if (getvals == 1 || item->has_lines(DCL_LIST_EDIT)) do_getvals(DO_DIALOG_AND_CONNECTED);
                item->list(DCL_LIST_EDIT).run_commands(this, item);
                return TRUE;
            }
            // Any combo box notification other than CBN_EDITCHANGE is handled as a list box's
            // would be.
            [[fallthrough]];
        case DCL_TYPE_LIST_BOX:
            // Code 1 is both CBN_SELCHANGE and LBN_SELCHANGE, so a selection change in either
            // control runs its command list.
            if (code == 1) {
                if (getvals == 1 || item->has_lines(DCL_LIST_COMMAND)) do_getvals(DO_DIALOG_AND_CONNECTED);
                item->list(DCL_LIST_COMMAND).run_commands(this, item);
                return TRUE;
            }
            break;
        case DCL_TYPE_EDIT_BOX:
            if (code == EN_CHANGE && item->has_lines(DCL_LIST_EDIT)) {
                if (item->edit_commands_running()) return TRUE;  // a change its own commands made
                if (getvals == 1) do_getvals(DO_DIALOG_AND_CONNECTED);
                item->run_edit_commands(this, DCL_LIST_EDIT);
                return TRUE;
            }
            break;
        default:
            break;
        }
        return CWnd::OnCommand(wp, lp);
    }
    // Enter arrives as IDOK with code 0. It runs the carriage-return list of whichever item has
    // focus and returns TRUE, so it never reaches OnOK through this route.
    if (code == 0 && id == IDOK) {
        HWND focus = ::GetFocus();
        for (int i = 1; i < items.GetSize(); ++i) {
            cl_dialog_item* it = items[i];
            if (it && !it->skip && it->GetSafeHwnd() && it->GetSafeHwnd() == focus && it->has_lines(DCL_LIST_CR))
                it->list(DCL_LIST_CR).run_commands(this, it);
        }
        return TRUE;
    }
    return CWnd::OnCommand(wp, lp);
}

void cl_dynamic_dialog::OnOK()
{
    ZTRACE("OnOK: %s", name.GetString());
    // The position is stored while the window still exists, before do_close_dialog may destroy it.
    save_dialog_position();
    cancelled = false;
    do_close_dialog();
}

void cl_dynamic_dialog::OnCancel()
{
    save_dialog_position();
    cancelled = true;
    do_close_dialog();
}

// The sequence collects values, saves globals and the model, runs the exit or cleanup lists, then
// ends the dialog. Those lists may destroy the dialog, so after each step the copied alive flag
// and g_click_dialog_alive are checked before members are touched.
void cl_dynamic_dialog::do_close_dialog()
{
    const cl_dcl_data& d = dialog_item.dcl_data;
    bool focus_parent = d.parent_focus && parent;
    // This is a copy of the shared flag, so it stays readable if this object is deleted during the
    // calls below. A false value means it has been.
    std::shared_ptr<bool> alive = zev_alive;
    do_getvals(DO_DIALOG_AND_CONNECTED);
    get_global_variable_array().save_all_globals();
    if (d.use_option_globals) {
        zev_dialog_run_ruby("rb_save_globals_to_sketchup_model");
    } else if (d.use_database_globals) {
        ZTRACE("CALL rb_save_globals_to_sketchup_model in ONOK: %s", dialog_item.name.GetString());
        zev_dialog_run_ruby("rb_save_globals_to_sketchup_model");
    }
    if (!*alive) return;
    // The lists below may close this dialog themselves: each run is watched.
    cl_dynamic_dialog* saved_dialog = g_click_dialog;
    bool saved_alive = g_click_dialog_alive;
    g_click_dialog = this;
    g_click_dialog_alive = true;
    struct restore_guard {
        cl_dynamic_dialog* d;
        bool a;
        ~restore_guard()
        {
            // A dialog that died meanwhile stays dead for an outer run on the same dialog.
            bool died_here = !g_click_dialog_alive && g_click_dialog == d;
            g_click_dialog = d;
            g_click_dialog_alive = a && !died_here;
        }
    } restore{saved_dialog, saved_alive};
    // True when this object was deleted, or when something in the lists marked the watched dialog
    // as closed.
    auto died = [&] { return !*alive || !g_click_dialog_alive; };
    // On cancel each item runs its cleanup list, or its exit list when it has no cleanup list. A
    // negative result from any list stops the close and leaves the dialog open.
    if (cancelled) {
        for (int i = 1; i < items.GetSize(); ++i) {
            cl_dialog_item* item = items[i];
            if (!item || item->skip) continue;
            int r = 0;
            if (item->has_lines(DCL_LIST_CLEANUP))
                r = item->list(DCL_LIST_CLEANUP).run_commands(this, item);
            else if (item->has_lines(DCL_LIST_EXIT))
                r = item->list(DCL_LIST_EXIT).run_commands(this, item);
            if (died()) return;
            if (r < 0) return;
        }
    }
    // The dialog's own list is cleanup on cancel and exit on OK. A negative result again leaves
    // the dialog open.
    dcl_command_list_index own = cancelled ? DCL_LIST_CLEANUP : DCL_LIST_EXIT;
    if (dialog_item.has_lines(own)) {
        int r = dialog_item.list(own).run_commands(this, &dialog_item);
        if (died()) return;
        if (r < 0) return;
    }
    try {
        if (dialog_item.modeless) {
            // The focus target and its handle are read before DestroyWindow, since members cannot
            // be read after it.
            CWnd* focus_to = focus_parent ? parent : zev_dialog_host_window();
            HWND focus_window = focus_to ? focus_to->GetSafeHwnd() : nullptr;
            DestroyWindow();  // a modeless dialog deletes itself here
            if (focus_window && IsWindow(focus_window)) ::SetFocus(focus_window);
            return;
        }
        // A modal dialog ends through the base handlers, which return IDCANCEL or IDOK from
        // DoModal.
        if (cancelled)
            CDialog::OnCancel();
        else
            CDialog::OnOK();
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (...) {
        ZDEVERROR("Could not Close Dialog %s", name.GetString());
    }
    // After a modal end, focus goes to the parent when parent_focus is set, and otherwise to the
    // host window.
    CWnd* focus_to = focus_parent ? parent : zev_dialog_host_window();
    if (window_exists(focus_to)) focus_to->SetFocus();
}

// DO_DIALOG_ONLY reads only this dialog's controls. DO_DIALOG_AND_SUBS also reads the pages shown
// by its tab items. DO_DIALOG_AND_CONNECTED called on a tab pane starts over at the top-most
// parent dialog, in SUBS mode.
void cl_dynamic_dialog::do_getvals(int mode_value)
{
    if (!m_hWnd || !IsWindow(m_hWnd)) return;
    static const char* const names[] = {"DO_DIALOG_AND_SUBS", "DO_DIALOG_AND_CONNECTED", "DO_DIALOG_ONLY"};
    ZTRACE("do_getvals: %s %s", name.GetString(), mode_value >= 0 && mode_value <= 2 ? names[mode_value] : "?");
    if (mode_value == DO_DIALOG_AND_CONNECTED && is_tab_pane) {
        cl_dynamic_dialog* top = nullptr;
        // Follows get_parent_dialog to the last non-null ancestor. A pane with no parent falls
        // back to SUBS mode on itself.
        for (cl_dynamic_dialog* p = get_parent_dialog(); p; p = p->get_parent_dialog()) top = p;
        if (top) {
            top->do_getvals(DO_DIALOG_AND_SUBS);
            return;
        }
        mode_value = DO_DIALOG_AND_SUBS;
        ZTRACE("PROCESSING SUB DIALOGS");
    }
    // UpdateData(TRUE) runs DoDataExchange in the save direction.
    UpdateData(TRUE);
    if (mode_value == DO_DIALOG_ONLY) return;
    // Each tab item hands the call to the page it shows, so that what was typed on the current
    // page is collected too. A page reached twice (tabs that show each other) is done once.
    static std::vector<const cl_dynamic_dialog*> collecting;
    // collecting is one static stack shared by all dialogs, holding the dialogs on the current
    // call chain. The guard pops this entry on every exit, an exception included.
    collecting.push_back(this);
    struct pop_guard {
        ~pop_guard() { collecting.pop_back(); }
    } pop;
    for (int i = items.GetSize() - 1; i >= 0; --i) {
        cl_tabs_box* tabs = as_tabs_box(items[i]);
        if (!tabs || tabs->skip) continue;
        cl_dynamic_dialog* page = tabs->sub_dialog;
        // A page is followed only while it is still listed in the dialog table, so a tab's pointer
        // to a closed page is never called.
        if (!page || !get_dialog_table().contains(page)) continue;
        if (std::find(collecting.begin(), collecting.end(), page) != collecting.end()) continue;
        page->do_getvals(DO_DIALOG_AND_SUBS);
    }
}

void cl_dynamic_dialog::save_dialog_position()
{
    CWnd* host = zev_dialog_host_window();
    // Only free dialogs in mode 0 store a position, in host client coordinates, under the same
    // keys OnInitDialog reads.
    if (!m_hWnd || !IsWindow(m_hWnd) || !window_exists(host) || dialog_item.dcl_data.fixed_location || mode != 0) return;
    RECT r;
    GetWindowRect(&r);
    host->ScreenToClient(&r);
    write_profile_int("Dialogs", name + "_x", r.left);
    write_profile_int("Dialogs", name + "_y", r.top);
    if (dialog_item.dcl_data.sizeable_dialog) {
        int h = r.bottom - r.top;
        write_profile_int("Dialogs", name + "_w", r.right - r.left);
        // A height under 100 is logged but still written, and OnInitDialog later replaces one
        // under 50 with 500.
        if (h < 100) ZNOTE("BAD DIALOG HEIGHT: %d", h);
        write_profile_int("Dialogs", name + "_h", h);
    }
}

void cl_dynamic_dialog::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // OnSize can arrive before OnInitDialog records the layout size. An all-zero layout rectangle
    // means nothing is laid out yet, and no control is moved.
    if (layout_client_rect.right == 0 && layout_client_rect.bottom == 0) return;
    RECT r;
    GetClientRect(&r);
    resize_controls(r);
}

void cl_dynamic_dialog::resize_controls(const RECT& client)
{
    client_rect = client;
    // Growth of the client area since layout. A dialog widened from 400 to 500 gives dx 100.
    int dx = (client.right - client.left) - (layout_client_rect.right - layout_client_rect.left);
    int dy = (client.bottom - client.top) - (layout_client_rect.bottom - layout_client_rect.top);
    for (cl_dialog_item* item : items) {
        if (!item || item->skip || !item->GetSafeHwnd()) continue;
        const cl_dcl_data& d = item->dcl_data;
        // Items whose four move and size factors are all zero stay where they were laid out.
        if (d.moveable_x == 0 && d.moveable_y == 0 && d.sizeable_x == 0 && d.sizeable_y == 0) continue;
        const RECT& l = item->layout_window_rect;
        RECT n;
        // Each rectangle is rebuilt from the layout baseline rather than the current one, so
        // rounding does not add up across many resizes. With dx 100, moveable_x 0.5 shifts the
        // left by 50, and sizeable_x 1.0 adds 100 to the width.
        n.left = l.left + round_nearest_int(dx * d.moveable_x);
        n.top = l.top + round_nearest_int(dy * d.moveable_y);
        n.right = n.left + (l.right - l.left) + round_nearest_int(dx * d.sizeable_x);
        n.bottom = n.top + (l.bottom - l.top) + round_nearest_int(dy * d.sizeable_y);
        item->MoveWindow(&n, TRUE);
        item->current_window_rect = n;
        item->InvalidateRect(nullptr, FALSE);
        if (item->label && item->label->GetSafeHwnd()) {
            RECT lr = item->label->rect_pixels;
            lr.top += round_nearest_int(dy * d.moveable_y);
            lr.bottom += round_nearest_int(dy * d.sizeable_y);
            // Labels of edit and value boxes follow their control only vertically. Other labels
            // also follow it horizontally.
            if (item->control_type != DCL_TYPE_EDIT_BOX && item->control_type != DCL_TYPE_VALUE_BOX) {
                lr.left += round_nearest_int(dx * d.moveable_x);
                lr.right += round_nearest_int(dx * d.sizeable_x);
            }
            item->label->MoveWindow(&lr, TRUE);
            item->label->InvalidateRect(nullptr, TRUE);
        }
    }
}

void cl_dynamic_dialog::OnDrawItem(int id, LPDRAWITEMSTRUCT draw)
{
    // Maps ids to items by the same division by ten. An id below the base fails the first test,
    // and unlike OnCommand the control_id is not compared.
    int index = (id - static_cast<int>(DCL_FIRST_CONTROL_ID)) / 10;
    if (id >= static_cast<int>(DCL_FIRST_CONTROL_ID) && index >= 0 && index < items.GetSize() && items[index]) {
        items[index]->draw_item(this, draw);
        return;
    }
    CWnd::OnDrawItem(id, draw);
}

void cl_dynamic_dialog::OnHScroll(UINT code, UINT, CScrollBar* bar)
{
    // Codes above TB_ENDTRACK are only traced, and the handling below goes on regardless.
    if (code > TB_ENDTRACK) ZTRACE("Unknown (yet) value!!!: %d", code);
    HWND h = bar ? bar->GetSafeHwnd() : nullptr;
    cl_dialog_item* owner = nullptr;
    for (cl_dialog_item* item : items)
        if (h && item && item->GetSafeHwnd() == h) owner = item;
    if (owner && zev_window_class(h) && CString(zev_window_class(h)).CompareNoCase(TRACKBAR_CLASSA) == 0) {
        int position = static_cast<int>(::SendMessageA(h, TBM_GETPOS, 0, 0));
        // The last position per trackbar handle is cached. TB_THUMBTRACK then TB_ENDTRACK both at
        // 40 run the command list only once.
        auto last = trackbar_positions.find(h);
        if (last != trackbar_positions.end() && last->second == position) return;
        trackbar_positions[h] = position;
        if (owner->has_lines(DCL_LIST_COMMAND)) {
            do_getvals(DO_DIALOG_AND_CONNECTED);
            owner->list(DCL_LIST_COMMAND).run_commands(this, owner);
            return;
        }
    }
    // Anything not handled above, such as a trackbar without a command list or a scroll bar of no
    // item, gets default processing.
    Default();
}

LRESULT cl_dynamic_dialog::init_html(WPARAM, LPARAM)
{
    ZTRACE("init_html()");
    // Looks up the control named html_box and, when it names a global, loads that global's text
    // into it as HTML.
    auto* box = dynamic_cast<cl_html_box*>(get_control("html_box"));
    if (box && !box->dcl_data.global_variable.IsEmpty())
        box->html.set_html_text(get_global_variable_array().get_global_String(box->dcl_data.global_variable, true, 0));
    return 0;
}

BOOL cl_dynamic_dialog::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    if (!header) return FALSE;
    // The sending control is found by matching its window handle to idFrom, searching from the
    // last item down.
    HWND from = reinterpret_cast<HWND>(header->idFrom);
    cl_dialog_item* found = nullptr;
    for (int i = items.GetSize() - 1; i >= 0 && !found; --i)
        if (items[i] && !items[i]->skip && items[i]->GetSafeHwnd() && items[i]->GetSafeHwnd() == from) found = items[i];
    if (!found) return FALSE;
    CString tip = found->dcl_data.tool_tip.IsEmpty() ? found->dcl_data.help_label : found->dcl_data.tool_tip;
    if (tip.IsEmpty()) return FALSE;
    // Cut to 79 characters so the text and its terminator fit the 80-character szText buffer. The
    // wide branch copies each byte as one wchar_t.
    tip = tip.Left(79);
    if (header->code == TTN_NEEDTEXTA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        strncpy(info->szText, tip.GetString(), sizeof info->szText - 1);
        info->szText[sizeof info->szText - 1] = '\0';
    } else {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        int n = 0;
        for (; n < tip.GetLength() && n < 79; ++n) info->szText[n] = static_cast<wchar_t>(static_cast<unsigned char>(tip[n]));
        info->szText[n] = 0;
    }
    if (result) *result = 0;
    return TRUE;
}

BOOL cl_dynamic_dialog::OnNcCreate(LPCREATESTRUCT create)
{
    if (!CWnd::OnNcCreate(create)) return FALSE;
    // Adds the title-bar help button. OnHelpInfo returns TRUE, so WM_HELP from that button or F1
    // goes no further.
    ModifyStyleEx(0, WS_EX_CONTEXTHELP);
    return TRUE;
}

BOOL cl_dynamic_dialog::OnHelpInfo(HELPINFO*) { return TRUE; }

void cl_dynamic_dialog::OnDropFiles(HDROP drop)
{
    char buffer[261] = {0};
    // Only the first dropped file is read, into a buffer one character longer than the length
    // passed.
    DragQueryFileA(drop, 0, buffer, 260);
    CString path = buffer;
    // The name starts after the last backslash or slash, and with neither the whole path is used.
    // C:\a\Tree.RPC gives base Tree and extension .rpc once lowercased.
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    CString file = path.Mid(slash + 1);
    int dot = file.ReverseFind('.');
    CString extension = dot >= 0 ? file.Mid(dot) : CString();
    extension.MakeLower();
    CString base = dot >= 0 ? file.Left(dot) : file;
    if (extension == ".rpc") {
        // The two globals are set only while the dialog named kwodll_get_rpc_obj is open, and that
        // dialog is then refreshed.
        if (cl_dynamic_dialog* target = find_open_dialog("kwodll_get_rpc_obj")) {
            get_global_variable_array().set_global_String("skwodll_rpc_obj_name", base, 0);
            get_global_variable_array().set_global_String("slx_last_rpc_fullpath", path, 0);
            target->refresh_dialog();
        }
    }
    CWnd::OnDropFiles(drop);
}

void cl_dynamic_dialog::OnHeaderItemClick(UINT, NMHDR* header, LRESULT* result)
{
    auto* h = reinterpret_cast<NMHEADERA*>(header);
    int item = h ? h->iItem : 0, button = h ? h->iButton : 0;
    // The clicked column and button go into two globals before the dialog's header list runs, so
    // its commands can read them. A null header stores 0 for both.
    get_global_variable_array().set_global_int("ilx_list_hdr_item", &item, 0);
    get_global_variable_array().set_global_int("ilx_list_hdr_subitem", &button, 0);
    if (dialog_item.has_lines(DCL_LIST_LIST_BOX_HDR)) dialog_item.list(DCL_LIST_LIST_BOX_HDR).run_commands(this, &dialog_item);
    if (result) *result = 0;
}
