// The edit and rich edit classes: text, selection, read-only, limits, the clipboard commands,
// typing as the user does, and EN_CHANGE, EN_SETFOCUS and EN_KILLFOCUS to the parent.
#include <algorithm>
#include <cstring>

#include "platform/clipboard.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/uipaint.h"

using namespace zui;

namespace {

// The selection ends may be out of order or past the text; selection() orders and clamps them.
// limit defaults to 30000 characters. A background of 0xFFFFFFFF means no colour of its own.
struct EditState : ControlState {
    int sel_start = 0, sel_end = 0;
    bool modified = false;
    size_t limit = 30000;
    char password = 0;
    bool rich = false;
    DWORD event_mask = 0;
    COLORREF background = 0xFFFFFFFF;
};

// The selection clamped to the text (the ends in order).
std::pair<size_t, size_t> selection(const Window& w, const EditState& s)
{
    size_t n = w.text.size();
    // Sel 7 and 2 in a 5-character text clamp to 5 and 2, then swap to (2,5).
    size_t a = size_t(std::clamp(s.sel_start, 0, int(n))), b = size_t(std::clamp(s.sel_end, 0, int(n)));
    if (a > b) std::swap(a, b);
    return {a, b};
}

void changed(HWND h)
{
    auto* s = state_of<EditState>(h);
    if (!s) return;
    s->modified = true;
    // modified is set even when a rich edit without ENM_CHANGE sends no notifications.
    if (s->rich && !(s->event_mask & ENM_CHANGE)) return;
    notify_parent_command(h, EN_UPDATE);
    notify_parent_command(h, EN_CHANGE);
}

void replace_selection(HWND h, const std::string& with)
{
    Window* w = live(h);
    auto* s = state_of<EditState>(h);
    if (!w || !s) return;
    auto [a, b] = selection(*w, *s);
    std::string text = w->text.substr(0, a) + with + w->text.substr(b);
    // An edit that would pass the limit is refused whole: with limit 10, inserting 3 into 8
    // characters leaves the text unchanged and sends EN_MAXTEXT.
    if (text.size() > s->limit) {
        notify_parent_command(h, EN_MAXTEXT);
        return;
    }
    w->text = text;
    // The caret lands just after the inserted text.
    s->sel_start = s->sel_end = int(a + with.size());
    InvalidateRect(h, nullptr, TRUE);
    changed(h);
}

void copy_selection(HWND h)
{
    Window* w = live(h);
    auto* s = state_of<EditState>(h);
    // Password edits never copy.
    if (!w || !s || (w->style & ES_PASSWORD)) return;
    auto [a, b] = selection(*w, *s);
    if (a == b) return;
    std::string t = w->text.substr(a, b - a);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, t.size() + 1);
    if (!mem) return;
    memcpy(GlobalLock(mem), t.c_str(), t.size() + 1);
    GlobalUnlock(mem);
    if (!OpenClipboard(h)) {
        GlobalFree(mem);
        return;
    }
    EmptyClipboard();
    // Once SetClipboardData succeeds, the clipboard owns mem; otherwise it is freed here.
    if (!SetClipboardData(CF_TEXT, mem)) GlobalFree(mem);
    CloseClipboard();
}

void paint(HWND h, HDC dc)
{
    Window* w = find(h);
    auto* s = state_of<EditState>(h);
    if (!w || !s) return;
    RECT r;
    GetClientRect(h, &r);
    bool enabled = !(w->style & WS_DISABLED);
    // A read-only edit asks the parent for a static colour, so it looks like a label.
    HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(w->parent, (w->style & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                         reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
    // A colour set by EM_SETBKGNDCOLOR wins over the parent's brush.
    if (s->background != 0xFFFFFFFF) {
        HBRUSH b = CreateSolidBrush(s->background);
        FillRect(dc, &r, b);
        DeleteObject(b);
    } else {
        FillRect(dc, &r, brush ? brush : GetSysColorBrush((w->style & ES_READONLY) ? COLOR_BTNFACE : COLOR_WINDOW));
    }
    std::string shown = w->text;
    if (w->style & ES_PASSWORD) shown.assign(shown.size(), s->password ? s->password : '*');
    UINT fmt = DT_NOPREFIX | ((w->style & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    if (w->style & ES_RIGHT) fmt |= DT_RIGHT;
    else if (w->style & ES_CENTER) fmt |= DT_CENTER;
    RECT t = r;
    InflateRect(&t, -2, -1);
    zev_paint_text(dc, reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0)), shown, t, fmt, !enabled, false);
}

LRESULT CALLBACK_edit(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Window* w = find(h);
    if (!w) return 0;
    auto* s = state_of<EditState>(h);
    switch (m) {
    case WM_NCCREATE: {
        auto st = std::make_unique<EditState>();
        st->rich = same_class(w->cls, RICHEDIT_CLASSA);
        // A password edit masks with '*' until EM_SETPASSWORDCHAR changes it.
        if (w->style & ES_PASSWORD) st->password = '*';
        w->state = std::move(st);
        return TRUE;
    }
    case WM_SETTEXT: {
        std::string t = lp ? reinterpret_cast<const char*>(lp) : "";
        // Only plain edits cut text to the limit. The selection and modified flag are reset, yet
        // the change notifications are still sent.
        if (s && t.size() > s->limit && !s->rich) t.resize(s->limit);
        w->text = t;
        if (s) {
            s->sel_start = s->sel_end = 0;
            s->modified = false;
        }
        InvalidateRect(h, nullptr, TRUE);
        if (s && (!s->rich || (s->event_mask & ENM_CHANGE))) {
            notify_parent_command(h, EN_UPDATE);
            notify_parent_command(h, EN_CHANGE);
        }
        return TRUE;
    }
    case ZEV_UM_USER_TEXT:
        // Driver text replaces the whole text as typing would, so the limit applies and the text
        // is marked modified.
        if (!s || (w->style & ES_READONLY)) return 0;
        s->sel_start = 0;
        s->sel_end = int(w->text.size());
        replace_selection(h, lp ? reinterpret_cast<const char*>(lp) : "");
        return 1;
    case WM_CHAR:
        if (!s || (w->style & ES_READONLY)) return 0;
        if (wp == VK_BACK) {
            auto [a, b] = selection(*w, *s);
            // With no selection, Backspace extends it one character left; at position 0 nothing is
            // removed.
            if (a == b && a > 0) s->sel_start = int(a - 1);
            replace_selection(h, "");
        } else if (wp >= 32 || (wp == '\r' && (w->style & ES_MULTILINE))) {
            replace_selection(h, wp == '\r' ? std::string("\r\n") : std::string(1, char(wp)));
        }
        return 0;
    case EM_GETSEL: {
        if (!s) return 0;
        auto [a, b] = selection(*w, *s);
        if (wp) *reinterpret_cast<DWORD*>(wp) = DWORD(a);
        if (lp) *reinterpret_cast<DWORD*>(lp) = DWORD(b);
        // The packed result clamps each end to 16 bits; the pointers get the full values.
        return MAKELONG(WORD(std::min<size_t>(a, 0xFFFF)), WORD(std::min<size_t>(b, 0xFFFF)));
    }
    case EM_SETSEL:
        if (!s) return 0;
        {
            int n = int(w->text.size());
            int a = int(intptr_t(wp)), b = int(lp);
            // A negative start removes the selection and puts the caret at the end. A negative or
            // too-large end means the end of the text. The start is cut to the length, and
            // selection() orders the two ends.
            if (a < 0) {
                s->sel_start = s->sel_end = n;  // -1 removes the selection
                return 0;
            }
            if (b < 0 || b > n) b = n;
            s->sel_start = std::min(a, n);
            s->sel_end = b;
        }
        return 0;
    case ZEV_UM_DESCRIBE: {
        // Dumps show a selection (start-end, in characters) when there is one.
        auto* out = reinterpret_cast<std::string*>(lp);
        if (out && s) {
            auto [a, b] = selection(*w, *s);
            if (a != b) *out = "sel " + std::to_string(a) + "-" + std::to_string(b);
        }
        return 0;
    }
    case EM_REPLACESEL:
        replace_selection(h, lp ? reinterpret_cast<const char*>(lp) : "");
        return 0;
    case EM_SCROLLCARET: return TRUE;
    case EM_GETMODIFY: return s && s->modified;
    case EM_SETMODIFY:
        if (s) s->modified = wp != 0;
        return 0;
    case EM_LIMITTEXT:
    case EM_EXLIMITTEXT:
        // Zero in both parameters means 0x7FFFFFFE. EM_EXLIMITTEXT takes the size from lp, and
        // EM_LIMITTEXT takes it from wp.
        if (s) s->limit = wp || lp ? size_t(m == EM_EXLIMITTEXT ? lp : LPARAM(wp)) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT: return s ? LRESULT(s->limit) : 0;
    case EM_SETREADONLY:
        if (wp) w->style |= ES_READONLY;
        else w->style &= ~DWORD(ES_READONLY);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case EM_SETPASSWORDCHAR:
        if (s) s->password = char(wp);
        if (wp) w->style |= ES_PASSWORD;
        else w->style &= ~DWORD(ES_PASSWORD);
        return 0;
    case EM_GETLINECOUNT:
        // Counts '\n' plus one, so "a\r\nb" is 2 lines; a single-line edit is always 1.
        return (w->style & ES_MULTILINE) ? LRESULT(std::count(w->text.begin(), w->text.end(), '\n') + 1) : 1;
    case EM_SETEVENTMASK: {
        if (!s) return 0;
        DWORD old = s->event_mask;
        s->event_mask = DWORD(lp);
        return old;
    }
    case EM_GETEVENTMASK: return s ? s->event_mask : 0;
    case EM_SETBKGNDCOLOR: {
        if (!s) return 0;
        COLORREF old = s->background;
        // A nonzero wParam goes back to the default colour. The old value is returned, with the
        // default reported as COLOR_WINDOW.
        s->background = wp ? 0xFFFFFFFF : COLORREF(lp);
        return old == 0xFFFFFFFF ? GetSysColor(COLOR_WINDOW) : old;
    }
    case WM_COPY: copy_selection(h); return 0;
    case WM_CUT:
        if (w->style & ES_READONLY) return 0;
        // A password edit copies nothing but still loses the selection.
        copy_selection(h);
        replace_selection(h, "");
        return 0;
    case WM_CLEAR:
        if (!(w->style & ES_READONLY)) replace_selection(h, "");
        return 0;
    case WM_PASTE:
        if (w->style & ES_READONLY) return 0;
        replace_selection(h, zev_clipboard_text());
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        // With ES_WANTRETURN a multiline edit takes all keys except Escape, which is left to the
        // dialog.
        if ((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
        // Enter and Escape in a plain edit go to the dialog.
        if (lp && (w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN)) {
            auto* msg = reinterpret_cast<MSG*>(lp);
            if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) code &= ~LRESULT(DLGC_WANTALLKEYS);
        }
        return code;
    }
    case WM_KEYDOWN:
        if (wp == VK_RETURN && (w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN)) SendMessageA(h, WM_CHAR, '\r', 0);
        if (wp == VK_DELETE && s && !(w->style & ES_READONLY)) {
            auto [a, b] = selection(*w, *s);
            // With no selection, Delete extends it one character right; at the end the clamp
            // leaves nothing to remove.
            if (a == b) s->sel_end = int(a + 1);
            replace_selection(h, "");
        }
        return 0;
    case WM_SETFOCUS: notify_parent_command(h, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: notify_parent_command(h, EN_KILLFOCUS); return 0;
    }
    return control_default(h, m, wp, lp, paint);
}

}  // namespace

namespace zui {
// All three class names share one procedure; WM_NCCREATE decides from the class name whether the
// edit is rich.
void register_edit_classes()
{
    register_control_class(WC_EDITA, CALLBACK_edit);
    register_control_class(RICHEDIT_CLASSA, CALLBACK_edit);
    register_control_class("RichEdit20W", CALLBACK_edit);
}
}  // namespace zui
