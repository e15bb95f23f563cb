// Item events: button clicks with the OK, Cancel, apply, reset and retire conventions, edit-box
// notifications, arrow keys with their modifiers, hover tracking and tool tips.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/exceptions.h"
#include "platform/ui/uidriver.h"
#include "zev/app/zev_application_data.h"
#include "zev_cmenu.h"
#include "zev_dialog_controls.h"
#include "zev_dynamic_dialog.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev_tip_wnd.h"
#include "zev/base/zev_trace.h"

namespace {

// Keeps the click guard for one click and restores the previous one on every way out.
struct click_guard {
    cl_dynamic_dialog* saved_dialog;
    bool saved_alive;
    explicit click_guard(cl_dynamic_dialog* dialog) : saved_dialog(g_click_dialog), saved_alive(g_click_dialog_alive)
    {
        g_click_dialog = dialog;
        g_click_dialog_alive = true;
    }
    ~click_guard()
    {
        // A dialog that died meanwhile stays dead for an outer run on the same dialog.
        bool died_here = !g_click_dialog_alive && g_click_dialog == saved_dialog;
        g_click_dialog = saved_dialog;
        g_click_dialog_alive = saved_alive && !died_here;
    }
    bool dialog_died() const { return !g_click_dialog_alive; }
};

}  // namespace

// The click runs in a fixed order: the colour chooser or the OK/Cancel check, the context menu,
// getvals, the command list, then the apply list, the reset list and retire.
void cl_dialog_item::OnBnClicked()
{
    cl_dynamic_dialog* dialog = get_dialog();
    if (!dialog) {
        ZNOTE("DLG not found for OnBnClicked()");
        return;
    }
    // Both strings are copied before any command runs, so the catch handlers below never read the
    // dialog or the item.
    CString dialog_name = dialog->name;
    CString description = dump_item();
    try {
        const cl_dcl_data& d = dcl_data;
        bool colour = control_type == DCL_TYPE_COLOR_BOX || control_type == DCL_TYPE_COLOR_BUTTON;
        // A colour item whose sid contains "inactive_color_box" skips the chooser. Colour items
        // never take the IDOK/IDCANCEL path. The label is rewritten and repainted only when the
        // item is not read-only and the chooser returns true.
        if (colour && d.sid.Find("inactive_color_box") < 0) {
            if (!d.read_only && zev_choose_color(color, dialog)) {
                SetWindowText(d.label);
                Invalidate();
            }
        } else {
            // OK and Cancel return at once: no getvals, command list, apply, reset or retire runs
            // for them.
            if (d.sid == "IDCANCEL" || control_id == IDCANCEL) {
                dialog->OnCancel();
                return;
            }
            if (d.sid == "IDOK" || control_id == IDOK) {
                dialog->OnOK();
                return;
            }
        }
        // The context menu opens at the cursor, and the click then carries on with the steps
        // below.
        if (control_type == DCL_TYPE_CMENU) {
            POINT p{0, 0};
            GetCursorPos(&p);
            cmenu_values().show_cmenu(this, p);
        }
        // A radio button defers to its group's first button, so one getvals flag and one command
        // list serve the whole group.
        cl_dialog_item* leader = control_type == DCL_TYPE_RADIO_BUTTON ? as_dialog_item(radio_first) : nullptr;
        bool own_lines = has_lines(DCL_LIST_COMMAND);
        // Values are pulled from the controls into their globals before the commands run, so the
        // commands see what the user has set.
        if (d.getvals == 1 || own_lines)
            dialog->do_getvals(DO_DIALOG_AND_CONNECTED);
        else if (leader && (leader->dcl_data.getvals || leader->has_lines(DCL_LIST_COMMAND)))
            dialog->do_getvals(DO_DIALOG_AND_CONNECTED);

        // The guard spans every command list below. When a list closes the dialog, the checks
        // return before dialog->dialog_item is touched again.
        click_guard guard(dialog);
        if (own_lines)
            list(DCL_LIST_COMMAND).run_commands(dialog, this);
        else if (leader && leader->has_lines(DCL_LIST_COMMAND))
            leader->list(DCL_LIST_COMMAND).run_commands(dialog, this);
        if (guard.dialog_died()) return;
        // IDAPPLY runs the dialog's exit list without closing the dialog. IDRESET runs the reset
        // list the same way.
        if (d.sid == "IDAPPLY" && dialog->dialog_item.has_lines(DCL_LIST_EXIT)) {
            dialog->dialog_item.list(DCL_LIST_EXIT).run_commands(dialog, &dialog->dialog_item);
            if (guard.dialog_died()) return;
        }
        if (d.sid == "IDRESET" && dialog->dialog_item.has_lines(DCL_LIST_RESET)) {
            dialog->dialog_item.list(DCL_LIST_RESET).run_commands(dialog, &dialog->dialog_item);
            if (guard.dialog_died()) return;
        }
        // A retiring button closes the dialog like OK, but only after its commands have run.
        if (d.retire) dialog->OnOK();
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (const CException& e) {
        char buffer[512] = {0};
        e.GetErrorMessage(buffer, sizeof buffer);
        ZERROR("Error while processing dialog command: dialog: %s control: %s\n\n%s", dialog_name.GetString(),
               description.GetString(), buffer);
    } catch (...) {
        ZERROR("Unknown error while processing dialog command: dialog:%s control: %s: Unknown Error",
               dialog_name.GetString(), description.GetString());
    }
}

// Builds the demangled dynamic class name, then adds " " and the item's value, then ", " and own.
// For example "cl_dialog_item 5, caller". When demangling fails, the raw type name is used
// instead.
std::string cl_dialog_item::describe(const std::string& own)
{
    int status = 0;
    char* class_name = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && class_name ? class_name : typeid(*this).name();
    std::free(class_name);
    CString value = describe_value();
    if (!value.IsEmpty()) out += " " + value.str();
    if (!own.empty()) out += ", " + own;
    return out;
}

// A ZEV_UM_DESCRIBE message carries a std::string* in lp. The default procedure runs first, and
// the text it leaves there is passed to describe as own. The message is consumed, with a result of
// 0.
bool cl_dialog_item::describe_for_dump(CWnd* window, UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    if (message != ZEV_UM_DESCRIBE || !lp || !window) return false;
    auto* out = reinterpret_cast<std::string*>(lp);
    window->DefWindowProc(message, wp, lp);
    *out = describe(*out);
    if (result) *result = 0;
    return true;
}

// Returns 0 without running when a run is already in progress on this item. This stops an
// EN_CHANGE raised by a command's own text change from recursing.
int cl_dialog_item::run_edit_commands(cl_dynamic_dialog* dialog, dcl_command_list_index which)
{
    if (edit_commands_running()) return 0;
    // A command may close the dialog and delete this item with it.
    std::shared_ptr<bool> alive = zev_alive;
    ++edit_commands_depth;
    struct leave {
        cl_dialog_item* item;
        std::shared_ptr<bool> alive;
        ~leave()
        {
            if (*alive) --item->edit_commands_depth;
        }
    } on_leave{this, alive};
    return list(which).run_commands(dialog, this);
}

void cl_dialog_item::OnComboEditChange() { ZTRACE("OnComboEditChange %d", control_id); }

BOOL cl_dialog_item::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    try {
        // Edit and rich-edit boxes with a command list run it on every change and on focus loss.
        // The notification still goes on to the base class.
        if (message == WM_COMMAND && (control_type == DCL_TYPE_EDIT_BOX || control_type == DCL_TYPE_RICHEDIT_BOX) &&
            has_lines(DCL_LIST_COMMAND)) {
            UINT code = HIWORD(wp);
            if (code == EN_KILLFOCUS || code == EN_CHANGE)
                if (cl_dynamic_dialog* dialog = get_dialog()) run_edit_commands(dialog, DCL_LIST_COMMAND);
        }
        return CWnd::OnChildNotify(message, wp, lp, result);
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (...) {
        return 0;
    }
}

BOOL cl_dialog_item::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    if (describe_for_dump(this, message, wp, lp, result)) return TRUE;
    // g_arrow_key_text is set for every arrow key. Modifiers are added only when the dialog has an
    // arrow list. For example, Ctrl+Shift+Up becomes "Ctrl-Shift-Up".
    if (message == WM_KEYDOWN) {
        const char* key = nullptr;
        switch (wp) {
        case VK_LEFT: key = "Left"; break;
        case VK_RIGHT: key = "Right"; break;
        case VK_UP: key = "Up"; break;
        case VK_DOWN: key = "Down"; break;
        default: break;
        }
        if (key) {
            g_arrow_key_text = key;
            cl_dynamic_dialog* dialog = get_dialog();
            if (dialog && dialog->dialog_item.has_lines(DCL_LIST_ARROW)) {
                CString text = key;
                // GetKeyState is negative while the key is held down.
                if (GetKeyState(VK_SHIFT) < 0) text = "Shift-" + text;
                if (GetKeyState(VK_CONTROL) < 0) text = "Ctrl-" + text;
                g_arrow_key_text = text;
                dialog->dialog_item.list(DCL_LIST_ARROW).run_commands(dialog, &dialog->dialog_item);
            }
        }
    }
    // The arrow key still reaches the control's own handling after the arrow list has run.
    return CWnd::OnWndMsg(message, wp, lp, result);
}

void cl_dialog_item::OnMouseMove(UINT, CPoint)
{
    if (!tracking) {
        // Hover and leave tracking is armed once, with a 250 ms hover time. The tracking flag
        // keeps each mouse move from re-arming it until OnMouseLeave clears the flag.
        TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, 250};
        tracking = TrackMouseEvent(&t) ? 1 : 0;
    }
    Default();
}

void cl_dialog_item::OnMouseHover(UINT, CPoint)
{
    hover = 1;
    POINT p{0, 0};
    GetCursorPos(&p);
    show_tool_tip(CPoint(p.x, p.y));
}

void cl_dialog_item::OnMouseLeave()
{
    hover = 0;
    tracking = 0;
    if (cl_dynamic_dialog* dialog = get_dialog(); dialog && dialog->tip_window) dialog->tip_window->hide();
}

// The client point is offset by the window's top-left corner to get the screen position. When no
// tip is shown, the click gets default handling.
void cl_dialog_item::OnRButtonUp(UINT, CPoint point)
{
    RECT r{0, 0, 0, 0};
    GetWindowRect(&r);
    if (!show_help_tip(CPoint(r.left + point.x, r.top + point.y))) Default();
}

int cl_dialog_item::show_help_tip(CPoint point)
{
    // With help_next set, the next item by index shows its tip. This falls back to the item itself
    // when there is no dialog or no next item.
    if (dcl_data.help_next == 0) return show_tool_tip(point);
    cl_dynamic_dialog* dialog = get_dialog();
    if (!dialog) return show_tool_tip(point);
    cl_dialog_item* next = dialog->get_item(index + 1);
    return (next ? next : this)->show_tool_tip(point);
}

// The tip text comes from the item's help_tip, else the nearest ancestor's help_tip. An ancestor
// with nohelp stops the search with 0. Without a help_label, the dialog's tip is used, then an RGB
// text for colour items. Macros are then expanded and a heading is prefixed.
int cl_dialog_item::show_tool_tip(CPoint)
{
    const cl_dcl_data& d = dcl_data;
    if (d.nohelp) return 0;
    CString tip = d.help_tip;
    if (tip.IsEmpty()) {
        for (cl_dcl_item* p = parent; p; p = p->parent) {
            if (p->dcl_data.nohelp) return 0;
            if (!p->dcl_data.help_tip.IsEmpty()) {
                tip = p->dcl_data.help_tip;
                break;
            }
        }
    }
    cl_dynamic_dialog* dialog = get_dialog();
    if (tip.IsEmpty() && d.help_label.IsEmpty()) {
        if (dialog) tip = dialog->dialog_item.dcl_data.help_tip;
        if (tip.IsEmpty() && (control_type == DCL_TYPE_COLOR_BOX || control_type == DCL_TYPE_COLOR_BUTTON)) {
            CString own;
            if (m_hWnd) GetWindowText(own);
            if (own.IsEmpty())
                tip.Format("RGB(%d, %d, %d)", GetRValue(color), GetGValue(color), GetBValue(color));
            else
                tip.Format("%s, RGB(%d, %d, %d)", own.GetString(), GetRValue(color), GetGValue(color), GetBValue(color));
        }
    }
    tip = current_application_data.expand_macros(tip);
    // For example, a label "Width" and a tip "in mm" give "Width  --   in mm".
    CString heading = d.help_label.IsEmpty() ? d.label : d.help_label;
    if (!tip.IsEmpty() && !heading.IsEmpty())
        tip = heading + "  --   " + tip;
    else if (tip.IsEmpty())
        tip = heading;
    CString trimmed = tip;
    trimmed.Trim();
    // Whitespace-only text returns 0, so a right-click falls through to Default.
    if (trimmed.IsEmpty()) return 0;
    if (dialog && dialog->tip_window) {
        // The text is padded, and each literal backslash-n becomes an indented line break. The tip
        // is shown at the cursor in the dialog's client coordinates. The method returns 1 even
        // when the dialog has no tip window.
        CString shown = "   " + tip + "    ";
        shown.Replace("\\n", "   \r\n   ");
        POINT p{0, 0};
        GetCursorPos(&p);
        dialog->ScreenToClient(&p);
        dialog->tip_window->show(shown, p);
    }
    return 1;
}
