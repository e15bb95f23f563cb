// The range controls: progress bar, trackbar, up-down, scroll bar and date-time picker, with
// their positions and ranges and the scroll notices a user's move sends.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ui/commctrl.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/uipaint.h"

using namespace zui;

namespace {

// One state shape serves all five range controls, and each reads only its own fields: time and
// time_none only the date-time picker, buddy only the up-down.
struct RangeState : ControlState {
    int low = 0, high = 100, pos = 0;
    int step = 10, page = 10, line = 1, tic_freq = 1;
    HWND buddy = nullptr;
    // Starts from a fixed valid date, so the picker has a time to show before one is set.
    SYSTEMTIME time{2000, 1, 6, 1, 0, 0, 0, 0};
    bool time_none = false;
};

RangeState* rs(HWND h) { return state_of<RangeState>(h); }

// Works with reversed ranges too: low 10 and high 0 clamp into 0 through 10.
int clamp_pos(const RangeState& s, int v) { return std::clamp(v, std::min(s.low, s.high), std::max(s.low, s.high)); }

void paint_range(HWND h, HDC dc, const char* kind)
{
    Window* w = find(h);
    auto* s = rs(h);
    if (!w || !s) return;
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // The span is at least 1, so a range with low equal to high does not divide by zero.
    int span = std::max(1, s->high - s->low);
    double f = double(clamp_pos(*s, s->pos) - s->low) / span;
    if (!strcmp(kind, "progress")) {
        RECT bar = r;
        // The bar's width is the fraction of the client width, rounded: 200 pixels, range 0 to 100
        // and position 25 give 50 pixels.
        bar.right = bar.left + int((r.right - r.left) * f + 0.5);
        FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
    } else if (!strcmp(kind, "trackbar")) {
        int mid = (r.top + r.bottom) / 2;
        RECT channel{r.left + 8, mid - 2, r.right - 8, mid + 2};
        DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
        // The thumb moves along the channel between 8-pixel margins; it is 11 pixels wide.
        int x = r.left + 8 + int((r.right - r.left - 16) * f);
        RECT thumb{x - 5, r.top + 2, x + 6, r.bottom - 2};
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    } else if (!strcmp(kind, "scrollbar")) {
        // Arrows at both ends and a thumb in the trough between them.
        FillRect(dc, &r, GetSysColorBrush(COLOR_SCROLLBAR));
        bool vert = (w->style & SBS_VERT) != 0;
        int len = vert ? r.bottom - r.top : r.right - r.left, side = vert ? r.right - r.left : r.bottom - r.top;
        RECT a = vert ? RECT{r.left, r.top, r.right, r.top + side} : RECT{r.left, r.top, r.left + side, r.bottom};
        RECT b = vert ? RECT{r.left, r.bottom - side, r.right, r.bottom} : RECT{r.right - side, r.top, r.right, r.bottom};
        DrawFrameControl(dc, &a, DFC_SCROLL, vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
        DrawFrameControl(dc, &b, DFC_SCROLL, vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
        // The arrows are squares as long as the bar is thick, and so is the thumb, which therefore
        // travels len minus three sides. A 200x20 horizontal bar at half range has a track of 140,
        // putting the thumb at 90 to 110.
        int track = std::max(0, len - 3 * side), at = side + int(track * f);
        RECT thumb = vert ? RECT{r.left, r.top + at, r.right, r.top + at + side} : RECT{r.left + at, r.top, r.left + at + side, r.bottom};
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    } else if (!strcmp(kind, "updown")) {
        RECT up{r.left, r.top, r.right, (r.top + r.bottom) / 2}, down{r.left, up.bottom, r.right, r.bottom};
        DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP);
        DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN);
    } else {
        // Any other kind, here the date-time picker, paints its text in a field, greyed when
        // disabled.
        RECT field = zev_paint_field(dc, r, !(w->style & WS_DISABLED));
        zev_paint_text(dc, reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0)), w->text, field,
                       DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, w->style & WS_DISABLED, false);
    }
}

LRESULT paint_msg(HWND h, const char* kind)
{
    PAINTSTRUCT ps;
    // EndPaint is called even when no DC came back, pairing every BeginPaint.
    HDC dc = BeginPaint(h, &ps);
    if (dc) paint_range(h, dc, kind);
    EndPaint(h, &ps);
    return 0;
}

LRESULT common(HWND h, UINT m, WPARAM wp, LPARAM lp, const char* kind)
{
    Window* w = find(h);
    if (!w) return 0;
    switch (m) {
    case WM_NCCREATE:
        w->state = std::make_unique<RangeState>();
        return TRUE;
    case WM_PAINT: return paint_msg(h, kind);
    // Reports the background as erased, since the painter fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case ZEV_UM_DESCRIBE:
        if (auto* out = reinterpret_cast<std::string*>(lp); out && rs(h))
            *out = std::to_string(rs(h)->pos) + " in " + std::to_string(rs(h)->low) + ".." + std::to_string(rs(h)->high);
        return 0;
    }
    return DefWindowProcA(h, m, wp, lp);
}

LRESULT CALLBACK_progress(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    auto* s = rs(h);
    switch (m) {
    case PBM_SETRANGE: {
        if (!s) return 0;
        // The returned old range packs low and high into 16-bit words, so wider values set through
        // SETRANGE32 come back truncated.
        LRESULT old = MAKELONG(WORD(s->low), WORD(s->high));
        // The 16-bit halves are taken unsigned, so this form covers 0 to 65535; PBM_SETRANGE32
        // takes full ints from wp and lp.
        s->low = LOWORD(lp);
        s->high = HIWORD(lp);
        s->pos = clamp_pos(*s, s->pos);
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case PBM_SETRANGE32: {
        if (!s) return 0;
        LRESULT old = MAKELONG(WORD(s->low), WORD(s->high));
        s->low = int(wp);
        s->high = int(lp);
        s->pos = clamp_pos(*s, s->pos);
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case PBM_GETRANGE:
        if (!s) return 0;
        if (lp) *reinterpret_cast<PBRANGE*>(lp) = PBRANGE{s->low, s->high};
        // A nonzero wp asks for the low end and zero for the high end; lp, when given, receives
        // both.
        return wp ? s->low : s->high;
    case PBM_SETPOS: {
        if (!s) return 0;
        int old = s->pos;
        s->pos = clamp_pos(*s, int(wp));
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case PBM_DELTAPOS: {
        if (!s) return 0;
        int old = s->pos;
        s->pos = clamp_pos(*s, s->pos + int(wp));
        return old;
    }
    case PBM_SETSTEP: {
        if (!s) return 0;
        int old = s->step;
        s->step = int(wp);
        return old;
    }
    case PBM_STEPIT: {
        if (!s) return 0;
        int old = s->pos;
        s->pos += s->step;
        // Past the top, the overshoot restarts from low: with range 0 to 100 and step 10, position
        // 95 gives 105 and then 5. The clamp then catches steps larger than the range.
        if (s->pos > s->high) s->pos = s->low + (s->pos - s->high);  // it wraps around
        s->pos = clamp_pos(*s, s->pos);
        return old;
    }
    case PBM_GETPOS: return s ? s->pos : 0;
    case PBM_SETBARCOLOR: return 0;
    }
    return common(h, m, wp, lp, "progress");
}

void scroll_notice(HWND h, UINT code, int pos)
{
    // live is used so that no notice goes out for a control that is already gone.
    Window* w = live(h);
    if (!w || !w->parent) return;
    bool vert = (w->style & TBS_VERT) != 0;
    // The position travels in the high word, truncated to 16 bits.
    SendMessageA(w->parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(pos)), reinterpret_cast<LPARAM>(h));
}

LRESULT CALLBACK_trackbar(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    auto* s = rs(h);
    switch (m) {
    case TBM_GETPOS: return s ? s->pos : 0;
    case TBM_GETRANGEMIN: return s ? s->low : 0;
    case TBM_GETRANGEMAX: return s ? s->high : 0;
    case TBM_SETPOS:
        if (s) s->pos = clamp_pos(*s, int(lp));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_SETRANGE:
        if (s) {
            s->low = short(LOWORD(lp));
            // The halves are read as signed 16-bit values here, unlike in the progress bar.
            s->high = short(HIWORD(lp));
            s->pos = clamp_pos(*s, s->pos);
        }
        return 0;
    case TBM_SETRANGEMIN:
        if (s) s->low = int(lp), s->pos = clamp_pos(*s, s->pos);
        return 0;
    case TBM_SETRANGEMAX:
        if (s) s->high = int(lp), s->pos = clamp_pos(*s, s->pos);
        return 0;
    case TBM_SETTICFREQ:
        // Kept at least 1, since the tick count divides by it.
        if (s) s->tic_freq = std::max(1, int(wp));
        return 0;
    case TBM_GETNUMTICS:
        // A range of 0 to 100 with frequency 10 gives 11 ticks; the TBS_NOTICKS style gives 0.
        return s ? (GetWindowLongA(h, GWL_STYLE) & TBS_NOTICKS) ? 0 : (s->high - s->low) / s->tic_freq + 1 : 0;
    case TBM_SETTIC:
    case TBM_CLEARTICS: return TRUE;
    case TBM_SETPAGESIZE: {
        int old = s ? s->page : 0;
        if (s) s->page = int(lp);
        return old;
    }
    case TBM_GETPAGESIZE: return s ? s->page : 0;
    case TBM_SETLINESIZE: {
        int old = s ? s->line : 0;
        if (s) s->line = int(lp);
        return old;
    }
    case TBM_GETLINESIZE: return s ? s->line : 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        if (!s) return 0;
        int code;
        int p = s->pos;
        switch (wp) {
        // Left and Up move towards low by the line size and PageUp by the page size; Home and End
        // jump to the ends.
        case VK_LEFT: case VK_UP: code = TB_LINEUP; p -= s->line; break;
        case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; p += s->line; break;
        case VK_PRIOR: code = TB_PAGEUP; p -= s->page; break;
        case VK_NEXT: code = TB_PAGEDOWN; p += s->page; break;
        case VK_HOME: code = TB_TOP; p = s->low; break;
        case VK_END: code = TB_BOTTOM; p = s->high; break;
        default: return 0;
        }
        s->pos = clamp_pos(*s, p);
        // Each key sends its scroll code with the clamped position, then TB_ENDTRACK with 0.
        scroll_notice(h, UINT(code), s->pos);
        scroll_notice(h, TB_ENDTRACK, 0);
        return 0;
    }
    case ZEV_UM_USER_SELECT: {
        if (!s) return 0;
        // lp, when given, is read as a decimal text; otherwise wp is the position.
        int p = lp ? atoi(reinterpret_cast<const char*>(lp)) : int(intptr_t(wp));
        s->pos = clamp_pos(*s, p);
        InvalidateRect(h, nullptr, TRUE);
        // A drag of the thumb: tracking, its end position, then the end of tracking.
        scroll_notice(h, TB_THUMBTRACK, s->pos);
        // The state is fetched again before each further notice, because the parent's handler may
        // destroy the control.
        if (rs(h)) scroll_notice(h, TB_THUMBPOSITION, rs(h)->pos);
        if (rs(h)) scroll_notice(h, TB_ENDTRACK, 0);
        return 1;
    }
    }
    return common(h, m, wp, lp, "trackbar");
}

void updown_set_buddy_text(HWND h, const RangeState& s)
{
    // The buddy gets the position as decimal text only when a buddy is set and the UDS_SETBUDDYINT
    // style is on.
    if (!s.buddy || !(GetWindowLongA(h, GWL_STYLE) & UDS_SETBUDDYINT)) return;
    char buf[32];
    snprintf(buf, sizeof buf, "%d", s.pos);
    SetWindowTextA(s.buddy, buf);
}

void updown_move(HWND h, int delta)
{
    auto* s = rs(h);
    Window* w = find(h);
    if (!s || !w) return;
    NMUPDOWN nm{};
    nm.iPos = s->pos;
    nm.iDelta = delta;
    // A nonzero reply to UDN_DELTAPOS cancels the move. The state is fetched again after the
    // reply, since the handler may have destroyed the control.
    if (notify_parent(h, &nm.hdr, UDN_DELTAPOS)) return;  // the parent refused the change
    s = rs(h);
    if (!s) return;
    int lo = std::min(s->low, s->high), hi = std::max(s->low, s->high);
    // On a reversed range the step direction flips: with low 10 and high 0, a delta of +1 lowers
    // the position.
    int p = s->pos + (s->low <= s->high ? delta : -delta);
    // Past either end, the position wraps to the other end with UDS_WRAP and otherwise stops at
    // the end: in 0 to 5 at 5, +1 gives 0 or 5. A large delta also lands on an end, not on a
    // remainder.
    if (p > hi) p = (w->style & UDS_WRAP) ? lo : hi;
    if (p < lo) p = (w->style & UDS_WRAP) ? hi : lo;
    s->pos = p;
    updown_set_buddy_text(h, *s);
    if (Window* ww = live(h); ww && ww->parent) {
        UINT msg = (ww->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        // SB_THUMBPOSITION goes first, and SB_ENDSCROLL follows only if the control survived it.
        SendMessageA(ww->parent, msg, MAKEWPARAM(SB_THUMBPOSITION, WORD(p)), reinterpret_cast<LPARAM>(h));
        if (live(h)) SendMessageA(ww->parent, msg, MAKEWPARAM(SB_ENDSCROLL, WORD(p)), reinterpret_cast<LPARAM>(h));
    }
}

LRESULT CALLBACK_updown(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    auto* s = rs(h);
    switch (m) {
    case UDM_SETRANGE:
        // The packing is reversed: the high word holds low and the low word holds high, both
        // signed 16-bit.
        if (s) s->low = short(HIWORD(lp)), s->high = short(LOWORD(lp)), s->pos = clamp_pos(*s, s->pos);
        return 0;
    case UDM_SETRANGE32:
        if (s) s->low = int(wp), s->high = int(lp), s->pos = clamp_pos(*s, s->pos);
        return 0;
    // Packs the range in the same reversed way UDM_SETRANGE reads it.
    case UDM_GETRANGE: return s ? MAKELONG(WORD(s->high), WORD(s->low)) : 0;
    case UDM_GETRANGE32:
        if (s && wp) *reinterpret_cast<int*>(wp) = s->low;
        if (s && lp) *reinterpret_cast<int*>(lp) = s->high;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        if (!s) return 0;
        int old = s->pos;
        s->pos = clamp_pos(*s, m == UDM_SETPOS ? short(LOWORD(lp)) : int(lp));
        updown_set_buddy_text(h, *s);
        return old;
    }
    // A missing state sets the high word to 1 as the error flag.
    case UDM_GETPOS: return s ? MAKELONG(WORD(s->pos), 0) : MAKELONG(0, 1);
    case UDM_GETPOS32:
        // lp, when given, receives TRUE if there is no state to read and FALSE otherwise.
        if (lp) *reinterpret_cast<BOOL*>(lp) = s ? FALSE : TRUE;
        return s ? s->pos : 0;
    case UDM_SETBUDDY: {
        if (!s) return 0;
        HWND old = s->buddy;
        s->buddy = reinterpret_cast<HWND>(wp);
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return s ? reinterpret_cast<LRESULT>(s->buddy) : 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        // Up and Right step up by one; Down and Left step down.
        if (wp == VK_UP || wp == VK_RIGHT) updown_move(h, 1);
        else if (wp == VK_DOWN || wp == VK_LEFT) updown_move(h, -1);
        return 0;
    case ZEV_UM_USER_SELECT: {
        if (!s) return 0;
        int p = lp ? atoi(reinterpret_cast<const char*>(lp)) : int(intptr_t(wp));
        // Turned into a delta so that a user's choice passes through the parent's veto, the wrap
        // rule and the notices, like a key press.
        updown_move(h, p - s->pos);
        return 1;
    }
    }
    return common(h, m, wp, lp, "updown");
}

LRESULT CALLBACK_scrollbar(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    auto* s = rs(h);
    switch (m) {
    case SBM_SETPOS: {
        if (!s) return 0;
        int old = s->pos;
        s->pos = clamp_pos(*s, int(wp));
        return old;
    }
    case SBM_GETPOS: return s ? s->pos : 0;
    case SBM_SETRANGE:
        if (s) s->low = int(wp), s->high = int(lp), s->pos = clamp_pos(*s, s->pos);
        return 0;
    case SBM_GETRANGE:
        if (s && wp) *reinterpret_cast<int*>(wp) = s->low;
        if (s && lp) *reinterpret_cast<int*>(lp) = s->high;
        return 0;
    case SBM_SETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lp);
        if (!s || !si) return 0;
        // Only the fields named in fMask change, and the position is clamped afterwards even when
        // only the range moved. The page is stored but takes no part in clamping.
        if (si->fMask & SIF_RANGE) s->low = si->nMin, s->high = si->nMax;
        if (si->fMask & SIF_PAGE) s->page = int(si->nPage);
        if (si->fMask & SIF_POS) s->pos = si->nPos;
        s->pos = clamp_pos(*s, s->pos);
        return s->pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lp);
        if (!s || !si) return FALSE;
        // Every field is filled regardless of fMask, and the track position equals the position.
        si->nMin = s->low;
        si->nMax = s->high;
        si->nPage = UINT(s->page);
        si->nPos = si->nTrackPos = s->pos;
        return TRUE;
    }
    case ZEV_UM_USER_SELECT: {
        if (!s) return 0;
        s->pos = clamp_pos(*s, lp ? atoi(reinterpret_cast<const char*>(lp)) : int(intptr_t(wp)));
        Window* w = find(h);
        UINT msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        // Sends only SB_THUMBPOSITION with the clamped position.
        SendMessageA(w->parent, msg, MAKEWPARAM(SB_THUMBPOSITION, WORD(s->pos)), reinterpret_cast<LPARAM>(h));
        return 1;
    }
    }
    return common(h, m, wp, lp, "scrollbar");
}

void format_time(HWND h)
{
    Window* w = find(h);
    auto* s = rs(h);
    if (!w || !s) return;
    char buf[64];
    const SYSTEMTIME& t = s->time;
    // Compared as a whole, so all of the DTS_TIMEFORMAT bits must be set. Times show as hh:mm:ss
    // and dates as yyyy-mm-dd.
    if ((w->style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) snprintf(buf, sizeof buf, "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    else snprintf(buf, sizeof buf, "%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
    // In the none state the text is empty.
    w->text = s->time_none ? std::string() : buf;
}

bool valid_time(const SYSTEMTIME& t)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The year range is the one SYSTEMTIME supports; the day of week and the milliseconds are not
    // checked.
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1) return false;
    // A year divisible by 100 is a leap year only if it is also divisible by 400.
    bool leap = (t.wYear % 4 == 0 && t.wYear % 100 != 0) || t.wYear % 400 == 0;
    int last = days[t.wMonth - 1] + (t.wMonth == 2 && leap ? 1 : 0);
    return t.wDay <= last && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}

LRESULT CALLBACK_datetime(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    auto* s = rs(h);
    switch (m) {
    // Fills the text at creation, so the initial time shows before any set.
    case WM_CREATE: format_time(h); return 0;
    case DTM_GETSYSTEMTIME:
        if (!s || !lp) return GDT_ERROR;
        // GDT_NONE leaves the caller's structure untouched.
        if (s->time_none) return GDT_NONE;
        *reinterpret_cast<SYSTEMTIME*>(lp) = s->time;
        return GDT_VALID;
    case DTM_SETSYSTEMTIME:
        if (!s) return FALSE;
        if (wp == GDT_NONE) {
            // The none state is allowed only with the DTS_SHOWNONE style.
            if (!(GetWindowLongA(h, GWL_STYLE) & DTS_SHOWNONE)) return FALSE;
            s->time_none = true;
        } else {
            if (!lp || !valid_time(*reinterpret_cast<SYSTEMTIME*>(lp))) return FALSE;
            s->time = *reinterpret_cast<SYSTEMTIME*>(lp);
            s->time_none = false;
        }
        format_time(h);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case DTM_SETFORMATA: return TRUE;
    case ZEV_UM_USER_SELECT:
    case ZEV_UM_USER_TEXT: {
        if (!s || !lp) return 0;
        SYSTEMTIME t = s->time;
        unsigned a = 0, b = 0, c = 0;
        const char* text = reinterpret_cast<const char*>(lp);
        if ((GetWindowLongA(h, GWL_STYLE) & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
            // A time needs at least hours and minutes; seconds default to 0, so "12:30" gives
            // 12:30:00.
            if (sscanf(text, "%u:%u:%u", &a, &b, &c) < 2) return 0;
            t.wHour = WORD(a), t.wMinute = WORD(b), t.wSecond = WORD(c);
        } else {
            if (sscanf(text, "%u-%u-%u", &a, &b, &c) != 3) return 0;
            // Values are capped to fit their WORD fields before valid_time rejects an impossible
            // month or day.
            t.wYear = WORD(std::min(a, 65535u)), t.wMonth = WORD(std::min(b, 99u)), t.wDay = WORD(std::min(c, 99u));
        }
        if (!valid_time(t)) return 0;
        s->time = t;
        s->time_none = false;
        format_time(h);
        NMDATETIMECHANGE nm{};
        nm.dwFlags = GDT_VALID;
        nm.st = t;
        // The parent is notified only after the new time is stored and the text reformatted.
        notify_parent(h, &nm.nmhdr, DTN_DATETIMECHANGE);
        return 1;
    }
    case ZEV_UM_DESCRIBE:
        // The description is the shown text, which is empty in the none state.
        if (auto* out = reinterpret_cast<std::string*>(lp); out && find(h)) *out = find(h)->text;
        return 0;
    }
    return common(h, m, wp, lp, "datetime");
}

}  // namespace

namespace zui {
void register_range_classes()
{
    register_control_class(PROGRESS_CLASSA, CALLBACK_progress);
    register_control_class(TRACKBAR_CLASSA, CALLBACK_trackbar);
    register_control_class(UPDOWN_CLASSA, CALLBACK_updown);
    register_control_class(WC_SCROLLBARA, CALLBACK_scrollbar);
    register_control_class(DATETIMEPICK_CLASSA, CALLBACK_datetime);
}
}  // namespace zui

int SetScrollPos(HWND h, int bar, int pos, BOOL)
{
    // Only the control form, SB_CTL, is handled; window scroll bars return 0, and the redraw flag
    // is ignored.
    if (bar != SB_CTL) return 0;
    return int(SendMessageA(h, SBM_SETPOS, WPARAM(pos), 0));
}

int GetScrollPos(HWND h, int bar) { return bar == SB_CTL ? int(SendMessageA(h, SBM_GETPOS, 0, 0)) : 0; }

BOOL SetScrollRange(HWND h, int bar, int min, int max, BOOL)
{
    if (bar != SB_CTL || !IsWindow(h)) return FALSE;
    // Forwards to SBM_SETRANGE, whose handler clamps the current position into the new range.
    SendMessageA(h, SBM_SETRANGE, WPARAM(min), LPARAM(max));
    return TRUE;
}

BOOL GetScrollRange(HWND h, int bar, LPINT min, LPINT max)
{
    if (bar != SB_CTL || !IsWindow(h)) return FALSE;
    // Either pointer may be null; the handler writes only the ones given.
    SendMessageA(h, SBM_GETRANGE, reinterpret_cast<WPARAM>(min), reinterpret_cast<LPARAM>(max));
    return TRUE;
}
