// The dialog manager: dialogs from in-memory templates, the dialog procedure's defaults,
// dialog units, the default button, keyboard navigation (Enter, Escape, Tab, arrows) and
// modal dialog boxes.
#include <algorithm>
#include <cstring>

#include "platform/debug.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/uidriver.h"
#include "platform/ui/ui_internal.h"

using namespace zui;

namespace {

// True for Button controls of any push-button type, including owner-drawn and user buttons.
// Because of this, Enter on any of them reports that button's own id instead of the default
// button's.
bool is_push_button(HWND h)
{
    if (!same_class(zev_window_class(h), "Button")) return false;
    DWORD t = DWORD(GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK;
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW || t == BS_USERBUTTON;
}

// Reads only the control's own style. It needs WS_TABSTOP and WS_VISIBLE together and no
// WS_DISABLED; a hidden or disabled parent is not checked.
bool can_take_focus(HWND h)
{
    DWORD s = DWORD(GetWindowLongA(h, GWL_STYLE));
    return (s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// The dialog's controls in tab order (nested control-parent dialogs included).
void tab_order(HWND parent, std::vector<HWND>& out)
{
    // Walks the children lists depth first. A nested dialog or a WS_EX_CONTROLPARENT container is
    // not listed itself, only its descendants, so Tab moves straight into its controls.
    Window* w = find(parent);
    if (!w) return;
    for (HWND k : w->children) {
        Window* kw = find(k);
        if (!kw) continue;
        if (kw->is_dialog || (kw->ex_style & WS_EX_CONTROLPARENT)) tab_order(k, out);
        else out.push_back(k);
    }
}

// Stores the id for DM_GETDEFID, then restyles each plain push button so that only the one with
// that id shows BS_DEFPUSHBUTTON. Owner-drawn and user buttons keep their type, and BM_SETSTYLE
// (with redraw) is sent only when a button's type must change.
void set_default_button(HWND dialog, int id)
{
    Window* d = live(dialog);
    if (!d) return;
    d->default_id = id;
    std::vector<HWND> all;
    tab_order(dialog, all);
    for (HWND k : all) {
        if (!is_push_button(k)) continue;
        DWORD t = DWORD(GetWindowLongA(k, GWL_STYLE)) & BS_TYPEMASK;
        if (t == BS_OWNERDRAW || t == BS_USERBUTTON) continue;
        DWORD want = GetDlgCtrlID(k) == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if (t != want) SendMessageA(k, BM_SETSTYLE, want, TRUE);
    }
}

HWND first_tab_item(HWND dialog)
{
    std::vector<HWND> all;
    tab_order(dialog, all);
    for (HWND k : all)
        if (can_take_focus(k)) return k;
    return nullptr;
}

void focus_control(HWND dialog, HWND control)
{
    // last_focus lets WM_SETFOCUS on the dialog return to this control later.
    if (!control) return;
    SetFocus(control);
    if (Window* d = live(dialog)) d->last_focus = control;
    // An edit takes the focus with its whole text selected.
    if (same_class(zev_window_class(control), "Edit")) SendMessageA(control, EM_SETSEL, 0, -1);
}

// Pixels of dialog units with the dialog's base units.
int du_x(const Window& d, int v) { return v * d.base_units.cx / 4; }
// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height, truncated. With base units 6 by 13, 100 by 50 units give 150 by 81 pixels.
int du_y(const Window& d, int v) { return v * d.base_units.cy / 8; }

// The WC_DIALOG class procedure, which hands everything to DefDlgProcA; that runs the dialog
// procedure before any default.
LRESULT CALLBACK_dialog(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefDlgProcA(h, m, wp, lp); }

}  // namespace

namespace zui {
void register_dialog_class()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = CALLBACK_dialog;
    wc.lpszClassName = WC_DIALOG;
    RegisterClassA(&wc);
}
}  // namespace zui

LRESULT DefDlgProcA(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Window* d = find(h);
    if (!d) return 0;
    // Only windows marked is_dialog by CreateDialogIndirectParamA have a dialog procedure. Other
    // windows of the class get only the defaults below.
    DLGPROC proc = d->is_dialog ? reinterpret_cast<DLGPROC>(d->dlg_longs[DWLP_DLGPROC]) : nullptr;
    if (proc) {
        // Cleared so that a result stored for an earlier message is not returned for this one.
        d->dlg_longs[DWLP_MSGRESULT] = 0;
        INT_PTR handled = proc(h, m, wp, lp);
        // Looked up again because the procedure may have destroyed the window.
        d = find(h);
        if (!d) return 0;
        if (handled) {
            // WM_INITDIALOG and the WM_CTLCOLOR messages return the procedure's own value (the
            // focus flag or a brush). Every other handled message returns what the procedure
            // stored in DWLP_MSGRESULT, which is 0 if it stored nothing.
            switch (m) {
            case WM_INITDIALOG:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
                return handled;
            }
            return d->dlg_longs[DWLP_MSGRESULT];
        }
    }
    switch (m) {
    // TRUE makes CreateDialogIndirectParamA focus the first tab item.
    case WM_INITDIALOG: return TRUE;
    case WM_CLOSE:
        // Closing acts as a click on Cancel; lParam is the IDCANCEL control, or null when the
        // dialog has none.
        SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
        return 0;
    // The low word is the id last stored in default_id and the high word is DC_HASDEFID, so
    // callers take LOWORD.
    case DM_GETDEFID: return MAKELONG(WORD(d->default_id), DC_HASDEFID);
    case DM_SETDEFID: set_default_button(h, int(wp)); return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        // A nonzero low word of lParam means wParam is the control itself. Otherwise a nonzero
        // wParam means the previous tab item and zero means the next.
        if (LOWORD(lp)) target = reinterpret_cast<HWND>(wp);
        else target = GetNextDlgTabItem(h, GetFocus(), wp ? TRUE : FALSE);
        // A target outside the dialog is ignored.
        if (target && (target == h || IsChild(h, target))) focus_control(h, target);
        return 0;
    }
    case WM_SETFOCUS: {
        // Returns to the last focused control while it is still alive and inside the dialog;
        // otherwise uses the first tab item.
        HWND f = d->last_focus && live(d->last_focus) && IsChild(h, d->last_focus) ? d->last_focus : first_tab_item(h);
        if (f) SetFocus(f);
        return 0;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Dialogs, statics and buttons paint on the button-face colour with window-text colour,
        // and get the button-face brush.
        SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_BTNFACE));
        SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_COMMAND:
    case WM_NOTIFY:
        return 0;
    case WM_NCDESTROY:
        // This slot holds the font that CreateDialogIndirectParamA built from the template. It is
        // zeroed before deletion so the font is freed only once.
        if (HFONT f = reinterpret_cast<HFONT>(d->dlg_longs[DWLP_USER + 100])) {
            d->dlg_longs[DWLP_USER + 100] = 0;
            DeleteObject(f);
        }
        return 0;
    }
    return DefWindowProcA(h, m, wp, lp);
}

// Cycles through the focusable controls in tab order: with A, B, C, the next after C is A and the
// previous before A is C. A control not in the list gives the first (or the last, going back), and
// with nothing focusable the control itself comes back.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> all;
    tab_order(dialog, all);
    std::vector<HWND> ok;
    for (HWND k : all)
        if (can_take_focus(k)) ok.push_back(k);
    if (ok.empty()) return control;
    auto it = std::find(ok.begin(), ok.end(), control);
    if (it == ok.end()) return previous ? ok.back() : ok.front();
    size_t i = size_t(it - ok.begin());
    return previous ? ok[(i + ok.size() - 1) % ok.size()] : ok[(i + 1) % ok.size()];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> all;
    tab_order(dialog, all);
    auto it = std::find(all.begin(), all.end(), control);
    if (it == all.end()) return control;
    // The group runs from the last WS_GROUP at or before the control to the next WS_GROUP.
    size_t i = size_t(it - all.begin()), start = i, end = i + 1;
    while (start > 0 && !(GetWindowLongA(all[start], GWL_STYLE) & WS_GROUP)) --start;
    while (end < all.size() && !(GetWindowLongA(all[end], GWL_STYLE) & WS_GROUP)) ++end;
    size_t n = end - start;
    for (size_t step = 1; step < n; ++step) {
        // Steps around the group cyclically. With A (WS_GROUP), B, C, D (WS_GROUP) and B at i = 1,
        // start is 0, end is 3 and n is 3, so forward tries C then A, and backward tries A then C.
        // Unlike tab order, WS_TABSTOP is not needed here, only visible and enabled.
        size_t j = previous ? start + (i - start + n - step) % n : start + (i - start + step) % n;
        DWORD s = DWORD(GetWindowLongA(all[j], GWL_STYLE));
        if ((s & WS_VISIBLE) && !(s & WS_DISABLED)) return all[j];
    }
    // With no other usable control in the group, the control itself comes back.
    return control;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    Window* d = find(dialog);
    if (!d || !rect) return FALSE;
    rect->left = du_x(*d, rect->left);
    rect->right = du_x(*d, rect->right);
    rect->top = du_y(*d, rect->top);
    rect->bottom = du_y(*d, rect->bottom);
    return TRUE;
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg)
{
    // Returns FALSE with no message, a dead dialog, or a message for another window, so the caller
    // dispatches it. Every other message is handled or dispatched here and gives TRUE.
    if (!msg || !live(dialog) || !(msg->hwnd == dialog || IsChild(dialog, msg->hwnd))) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        HWND target = msg->hwnd;
        // The focused control's WM_GETDLGCODE answer lets it keep keys for itself. A key it claims
        // breaks out of the switch to normal dispatch.
        LRESULT code = SendMessageA(target, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        // Answering may destroy the dialog; in that case the key is consumed.
        if (!live(dialog)) return TRUE;
        switch (msg->wParam) {
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS) break;
            // Enter clicks the focused push button, or else the default button from DM_GETDEFID.
            int id = is_push_button(target) ? GetDlgCtrlID(target) : LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0));
            HWND button = GetDlgItem(dialog, id);
            // A disabled button swallows the key. With no control of that id, the command is still
            // sent, with a null lParam.
            if (button && !IsWindowEnabled(button)) return TRUE;
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
        case VK_ESCAPE: {
            if (code & DLGC_WANTALLKEYS) break;
            // Escape reports IDCANCEL the same way, even when the dialog has no Cancel control.
            HWND button = GetDlgItem(dialog, IDCANCEL);
            if (button && !IsWindowEnabled(button)) return TRUE;
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
            // The high bit of GetKeyState means Shift is down, which moves to the previous tab
            // item.
            SendMessageA(dialog, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
            return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
            {
                // Left and Up move backward within the group; Right and Down move forward.
                HWND next = GetNextDlgGroupItem(dialog, target, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                if (next && next != target) {
                    focus_control(dialog, next);
                    // Arriving on a radio button also checks it by clicking it.
                    if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageA(next, BM_CLICK, 0, 0);
                }
            }
            return TRUE;
        }
    }
    // Other keys and all other messages reach the control's procedure in the usual way.
    DispatchMessageA(msg);
    return TRUE;
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM param)
{
    register_standard_classes();
    zev_template t;
    std::string error;
    if (!zev_read_dialog_template(tmpl, ZEV_TEMPLATE_LIMIT, &t, &error)) {
        OutputDebugStringA(("DIALOG: template refused: " + error + "\n").c_str());
        return nullptr;
    }
    bool child = (t.style & WS_CHILD) != 0;
    if (parent && !live(parent)) return nullptr;
    if (child && !parent) return nullptr;

    // Dialog units come from the template's font.
    SIZE base{LOWORD(GetDialogBaseUnits()), HIWORD(GetDialogBaseUnits())};
    HFONT font = nullptr;
    if (t.style & DS_SETFONT) {
        HDC screen = GetDC(nullptr);
        // Rounds points to pixels and negates the result so it selects by character height: 8
        // points at 96 dots per inch give (768 + 36) / 72 = 11, so the height is -11. A zero point
        // size counts as 8.
        int height = -((t.point_size ? t.point_size : 8) * GetDeviceCaps(screen, LOGPIXELSY) + 36) / 72;
        ReleaseDC(nullptr, screen);
        font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, t.face.c_str());
        // With a font, the base units come from it; otherwise the system dialog base units stay.
        if (font) zev_font_base_units(font, &base);
    }
    // Falls back to 6 by 13 when either unit is zero or negative.
    if (base.cx <= 0 || base.cy <= 0) base = SIZE{6, 13};
    auto px = [&](int v) { return v * base.cx / 4; };
    auto py = [&](int v) { return v * base.cy / 8; };

    // The dialog stays hidden while its controls are made and WM_INITDIALOG runs. It is shown at
    // the end only if the template asks for it.
    DWORD style = t.style & ~DWORD(WS_VISIBLE);
    // The size in the template is the client area's; the frame and caption go around it.
    Window probe;
    probe.style = style;
    probe.ex_style = t.ex_style;
    probe.rect = RECT{0, 0, 1000, 1000};
    RECT cr = client_rect(probe);
    // Measures the frame by laying out a 1000 by 1000 window with the dialog's styles. If its
    // client area is 992 by 970, the window grows by 8 by 30 pixels around the template size.
    int extra_w = 1000 - cr.right, extra_h = 1000 - cr.bottom;
    int width = px(std::max<short>(t.cx, 0)) + extra_w, height = py(std::max<short>(t.cy, 0)) + extra_h;
    int x = px(t.x), y = py(t.y);
    if (!child) {
        POINT o{0, 0};
        // A top-level dialog's template position is relative to the parent's client origin on
        // screen.
        if (parent) ClientToScreen(parent, &o);
        x += o.x;
        y += o.y;
        // Centres the dialog when DS_CENTER is set, or when the template puts it at 0,0 without
        // DS_ABSALIGN. It centres over the parent's top-level window, or else the screen: a
        // 300-pixel-wide dialog on a 1024-pixel screen gets x = 362. Clamping then keeps the
        // top-left corner on screen.
        if ((t.style & DS_CENTER) || (t.x == 0 && t.y == 0 && !(t.style & DS_ABSALIGN))) {
            RECT area{0, 0, zev_screen_width(), zev_screen_height()};
            if (parent) GetWindowRect(GetAncestor(parent, GA_ROOT), &area);
            x = area.left + ((area.right - area.left) - width) / 2;
            y = area.top + ((area.bottom - area.top) - height) / 2;
            x = std::clamp(x, 0, std::max(0, zev_screen_width() - width));
            y = std::clamp(y, 0, std::max(0, zev_screen_height() - height));
        }
    }
    // An empty class name, which a missing or ordinal class in the template leaves, means
    // WC_DIALOG.
    const char* cls = t.class_name.empty() ? WC_DIALOG : t.class_name.c_str();
    HWND dlg = CreateWindowExA(t.ex_style, cls, t.caption.c_str(), style, x, y, width, height, parent, nullptr, instance, nullptr);
    if (!dlg) {
        if (font) DeleteObject(font);
        return nullptr;
    }
    Window* d = find(dlg);
    d->is_dialog = true;
    d->base_units = base;
    d->dlg_longs[DWLP_DLGPROC] = reinterpret_cast<LONG_PTR>(proc);
    // From here on the dialog owns the font, and DefDlgProcA frees it at WM_NCDESTROY.
    d->dlg_longs[DWLP_USER + 100] = reinterpret_cast<LONG_PTR>(font);  // owned font, freed on destroy
    if (font) SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    // IDOK is the default unless an item is a BS_DEFPUSHBUTTON; the last such item wins.
    int default_id = IDOK;
    for (const zev_template_item& it : t.items) {
        // Creating a control can run code that destroys the dialog, so each step checks that it is
        // still alive.
        if (!live(dlg)) return nullptr;
        DWORD s = (it.style | WS_CHILD) & ~DWORD(WS_POPUP);
        HWND c = CreateWindowExA(it.ex_style, it.class_name.c_str(), it.text.c_str(), s, px(it.x), py(it.y),
                                 px(std::max<short>(it.cx, 0)), py(std::max<short>(it.cy, 0)), dlg,
                                 reinterpret_cast<HMENU>(intptr_t(it.id)), instance,
                                 it.extra.empty() ? nullptr : const_cast<BYTE*>(it.extra.data()));
        if (!c) {
            OutputDebugStringA(("DIALOG: cannot create control of class " + it.class_name + "\n").c_str());
            // One failed control destroys the whole dialog, together with the controls already
            // made.
            DestroyWindow(dlg);
            return nullptr;
        }
        if (font) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (same_class(it.class_name, "Button") && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) default_id = it.id;
    }
    if (Window* dd = live(dlg)) dd->default_id = default_id;
    HWND first = first_tab_item(dlg);
    // wParam is the control meant for focus; a nonzero answer asks for it to be focused.
    LRESULT focus = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!live(dlg)) return nullptr;
    // Focus moves only when no window has it or it lies outside the dialog. A procedure that moved
    // focus into the dialog itself during WM_INITDIALOG keeps its choice.
    if (focus && first && live(first) && !GetFocus()) focus_control(dlg, first);
    else if (focus && first && live(first) && GetFocus() && !IsChild(dlg, GetFocus())) focus_control(dlg, first);
    if (t.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOW);
    return live(dlg) ? dlg : nullptr;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    Window* d = live(dialog);
    if (!d) return FALSE;
    // Only records the result and hides a modal dialog; the window stays until
    // DialogBoxIndirectParamA destroys it after its loop.
    d->ended = true;
    d->end_result = result;
    if (d->modal) ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM param)
{
    // The parent's top-level window owns the dialog and is the window disabled while the dialog
    // runs.
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    // An owner that was already disabled is left disabled afterwards too.
    bool reenable = owner && IsWindowEnabled(owner);
    HWND dlg = CreateDialogIndirectParamA(instance, tmpl, owner, proc, param);
    if (!dlg) return -1;
    if (reenable) EnableWindow(owner, FALSE);
    ShowWindow(dlg, SW_SHOW);
    zev_ui_event("dialog opened", zui::find(dlg) ? zui::find(dlg)->text : "");
    INT_PTR r = zev_run_modal_loop(dlg, IDCANCEL);
    // The owner may have been destroyed while the dialog ran.
    if (reenable && IsWindow(owner)) EnableWindow(owner, TRUE);
    zev_ui_event("dialog closed", zui::find(dlg) ? zui::find(dlg)->text : "");
    DestroyWindow(dlg);
    return r;
}
