// The button class: push, default, check box, radio button (auto and manual), three-state,
// group box and owner-drawn buttons; check state, clicks, BN_CLICKED and painting.
#include "platform/ui/commctrl.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/uipaint.h"

using namespace zui;

namespace {

// check holds a BST_ value. pushed is the BM_SETSTATE highlight that paint shows sunken. image is
// only stored and returned by BM_SETIMAGE and BM_GETIMAGE.
struct ButtonState : ControlState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    HANDLE image = nullptr;
};

// Reads the live style, so a BM_SETSTYLE change is seen at once.
DWORD kind_of(HWND h) { return DWORD(GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK; }

bool is_radio(DWORD k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

// An auto radio button unchecks the others of its group when it is clicked.
void uncheck_group(HWND h)
{
    HWND dlg = GetParent(h);
    // Walks the dialog group from h until it comes back to h. Manual radio buttons and other
    // controls are left as they are.
    for (HWND k = GetNextDlgGroupItem(dlg, h, FALSE); k && k != h; k = GetNextDlgGroupItem(dlg, k, FALSE)) {
        if (same_class(zev_window_class(k), "Button") && kind_of(k) == BS_AUTORADIOBUTTON) SendMessageA(k, BM_SETCHECK, BST_UNCHECKED, 0);
        // Stops if the walk would return the same control again, which would otherwise loop
        // forever.
        if (k == GetNextDlgGroupItem(dlg, k, FALSE)) break;
    }
}

void paint(HWND h, HDC dc)
{
    Window* w = find(h);
    auto* s = state_of<ButtonState>(h);
    if (!w || !s) return;
    RECT r = client_rect(*w);
    DWORD k = w->style & BS_TYPEMASK;
    bool disabled = w->style & WS_DISABLED;
    if (k == BS_OWNERDRAW) {
        // Owner-drawn buttons are drawn by the parent through WM_DRAWITEM, with the pushed,
        // disabled and focus states as ODS flags.
        DRAWITEMSTRUCT di{ODT_BUTTON, UINT(w->id), 0, ODA_DRAWENTIRE, UINT((s->pushed ? ODS_SELECTED : 0) |
                          (disabled ? ODS_DISABLED : 0) | (GetFocus() == h ? ODS_FOCUS : 0)), h, dc, r, 0};
        SendMessageA(w->parent, WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&di));
        return;
    }
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
    if (k == BS_GROUPBOX) {
        RECT frame = r;
        // The frame starts 6 pixels down so the caption sits over its top line.
        frame.top += 6;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        zev_paint_text(dc, font, w->text, RECT{r.left + 8, r.top, r.right - 8, r.top + 14}, DT_LEFT | DT_SINGLELINE, disabled, true);
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE || is_radio(k)) {
        int box = 13;
        // The 13-pixel box is centred vertically: in a 20-pixel-high button it spans top+3 to
        // top+16.
        RECT b{r.left, r.top + (r.bottom - r.top - box) / 2, r.left + box, r.top + (r.bottom - r.top - box) / 2 + box};
        // Only three-state kinds draw the indeterminate look; radio buttons are checked before
        // that test.
        UINT st = is_radio(k) ? DFCS_BUTTONRADIO : (k == BS_3STATE || k == BS_AUTO3STATE) && s->check == BST_INDETERMINATE ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK;
        // Both checked and indeterminate set DFCS_CHECKED.
        if (s->check) st |= DFCS_CHECKED;
        if (disabled) st |= DFCS_INACTIVE;
        DrawFrameControl(dc, &b, DFC_BUTTON, st);
        zev_paint_text(dc, font, w->text, RECT{r.left + box + 4, r.top, r.right, r.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE, disabled, false);
        return;
    }
    RECT b = r;
    // The default push button gets an outer frame, and its edge is drawn one pixel inside.
    if (k == BS_DEFPUSHBUTTON) {
        FrameRect(dc, &b, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&b, -1, -1);
    }
    DrawEdge(dc, &b, s->pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    zev_paint_text(dc, font, w->text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, disabled, false);
}

LRESULT CALLBACK_button(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Window* w = find(h);
    if (!w) return 0;
    switch (m) {
    case WM_NCCREATE:
        // The state is made at WM_NCCREATE, so every later message finds it.
        w->state = std::make_unique<ButtonState>();
        return TRUE;
    case WM_GETDLGCODE: {
        DWORD k = w->style & BS_TYPEMASK;
        if (k == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (k == BS_PUSHBUTTON || k == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (is_radio(k)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (k == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    case BM_GETCHECK: {
        auto* s = state_of<ButtonState>(h);
        return s ? s->check : 0;
    }
    case BM_SETCHECK: {
        auto* s = state_of<ButtonState>(h);
        if (!s) return 0;
        DWORD k = w->style & BS_TYPEMASK;
        int v = int(wp);
        // Unknown values become unchecked, and indeterminate becomes checked on kinds without a
        // third state. Push, group and owner-drawn buttons keep no check.
        if (v != BST_CHECKED && v != BST_INDETERMINATE) v = BST_UNCHECKED;
        if (v == BST_INDETERMINATE && k != BS_3STATE && k != BS_AUTO3STATE) v = BST_CHECKED;
        if (k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_GROUPBOX || k == BS_OWNERDRAW) return 0;
        s->check = v;
        if (is_radio(k)) {
            // A checked radio button is the one its group tabs to.
            if (v) w->style |= WS_TABSTOP;
            else w->style &= ~DWORD(WS_TABSTOP);
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case BM_GETSTATE: {
        auto* s = state_of<ButtonState>(h);
        // Combines the check value with the pushed and focus bits.
        return s ? (s->check | (s->pushed ? BST_PUSHED : 0) | (GetFocus() == h ? BST_FOCUS : 0)) : 0;
    }
    case BM_SETSTATE:
        if (auto* s = state_of<ButtonState>(h)) s->pushed = wp != 0;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_SETSTYLE:
        // Only the type bits are replaced; a nonzero LOWORD of lp asks for a repaint.
        w->style = (w->style & ~DWORD(BS_TYPEMASK)) | (DWORD(wp) & BS_TYPEMASK);
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_SETIMAGE: {
        auto* s = state_of<ButtonState>(h);
        if (!s) return 0;
        HANDLE old = s->image;
        s->image = reinterpret_cast<HANDLE>(lp);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: {
        auto* s = state_of<ButtonState>(h);
        return s ? reinterpret_cast<LRESULT>(s->image) : 0;
    }
    // Disabled buttons and group boxes ignore clicks and send no BN_CLICKED. BS_AUTO3STATE cycles
    // unchecked, checked, indeterminate: 2 becomes (2+1)%3 = 0.
    case BM_CLICK: {
        if (w->style & WS_DISABLED) return 0;
        DWORD k = w->style & BS_TYPEMASK;
        if (k == BS_GROUPBOX) return 0;
        if (k == BS_AUTOCHECKBOX) SendMessageA(h, BM_SETCHECK, SendMessageA(h, BM_GETCHECK, 0, 0) ? BST_UNCHECKED : BST_CHECKED, 0);
        else if (k == BS_AUTO3STATE) SendMessageA(h, BM_SETCHECK, (SendMessageA(h, BM_GETCHECK, 0, 0) + 1) % 3, 0);
        else if (k == BS_AUTORADIOBUTTON) {
            SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
            uncheck_group(h);
        }
        // The check messages may have run code that destroyed the button, so it must still be live
        // before notifying.
        if (live(h)) notify_parent_command(h, BN_CLICKED);
        return 0;
    }
    case WM_LBUTTONUP:
        // A mouse release and the space key both take the one click path.
        SendMessageA(h, BM_CLICK, 0, 0);
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE) SendMessageA(h, BM_CLICK, 0, 0);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Focus changes reach the parent only with BS_NOTIFY.
        if (w->style & BS_NOTIFY) notify_parent_command(h, m == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        return 0;
    case ZEV_UM_DESCRIBE: {
        auto* out = reinterpret_cast<std::string*>(lp);
        DWORD k = w->style & BS_TYPEMASK;
        // The check state is described only for kinds that keep one; out is left untouched for the
        // rest.
        if (out && k != BS_PUSHBUTTON && k != BS_DEFPUSHBUTTON && k != BS_GROUPBOX && k != BS_OWNERDRAW)
            *out = std::to_string(SendMessageA(h, BM_GETCHECK, 0, 0));
        return 0;
    }
    }
    return control_default(h, m, wp, lp, paint);
}

}  // namespace

namespace zui {
void register_button_class()
{
    register_control_class(WC_BUTTONA, CALLBACK_button);
}
}  // namespace zui

// FALSE only when the dialog has no control with that id; the value is normalised by BM_SETCHECK.
BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND h = GetDlgItem(dialog, id);
    if (!h) return FALSE;
    SendMessageA(h, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND h = GetDlgItem(dialog, id);
    return h ? UINT(SendMessageA(h, BM_GETCHECK, 0, 0)) : 0;
}

// Checks the matching id and unchecks the rest of the range, skipping ids without a control. A
// check outside the range unchecks all of them.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    if (first > last) return FALSE;
    for (int id = first; id <= last; ++id)
        if (HWND h = GetDlgItem(dialog, id)) SendMessageA(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
