// The value box at work: the trackbar and spin-button notices, committing typed text, the
// value-changed step with its commands, the box's frame and the self-painted spin buttons, and
// the driver's text and picks handed to the part they are meant for.
#include <algorithm>
#include <cmath>

#include "platform/ui/uidriver.h"
#include "zev/app/zev_ruby_unwind.h"
#include "zev/base/zev_math.h"
#include "zev/base/zev_trace.h"
#include "zev_dynamic_dialog.h"
#include "zev_tip_wnd.h"
#include "zev_value_box.h"

namespace {

// A raised half of a spin button with a black arrow of rows that widen by a pixel on each side.
void draw_spin_half(HDC dc, RECT r, bool up)
{
    // An empty rectangle draws nothing, so a button too short to split leaves its halves
    // unpainted.
    if (r.bottom - r.top < 1 || r.right - r.left < 1) return;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    draw_two_pixel_frame(dc, r, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW);
    int width = r.right - r.left, height = r.bottom - r.top;
    // The arrow gets at most half the height and a quarter of the width, less the frame, and at
    // least one row. For example, 10 high and 16 wide gives min(3, 3) = 3 rows, starting 3 pixels
    // down so they sit in the middle.
    int rows = std::max(1, std::min((height - 4) / 2, (width - 4) / 4));
    int cx = r.left + width / 2, top = r.top + (height - rows) / 2;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int i = 0; i < rows; ++i) {
        // Row i is 2*half+1 pixels wide. Upward the rows are 1, 3 and 5 pixels, so the point is on
        // top; downward the order is reversed.
        int half = up ? i : rows - 1 - i;
        RECT line{cx - half, top + i, cx + half + 1, top + i + 1};
        FillRect(dc, &line, black);
    }
}

// A part counts as live only while it has a handle that zev_window_alive still accepts.
bool window_live(const CWnd& w) { return w.GetSafeHwnd() && zev_window_alive(w.GetSafeHwnd()); }

}  // namespace

// ---- the edit ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cl_edit_box, CEdit)
    ON_WM_KILLFOCUS()
    ON_WM_SETFOCUS()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

void cl_edit_box::OnKillFocus(CWnd*)
{
    // The edit handles its own focus loss first; commit_text may then rewrite the text or show a
    // tip.
    Default();
    if (owner) owner->commit_text();
}

void cl_edit_box::OnSetFocus(CWnd*)
{
    Default();
    if (owner) owner->clear_hover_tip();
}

void cl_edit_box::OnMouseMove(UINT, CPoint)
{
    // tracking keeps one hover-and-leave request open at a time: it is set here and cleared on
    // leave, so moves in between request nothing.
    if (owner && !owner->tracking) {
        TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, 250};
        owner->tracking = TrackMouseEvent(&t) ? 1 : 0;
    }
    Default();
}

void cl_edit_box::OnMouseHover(UINT, CPoint)
{
    if (!owner) return;
    owner->hover = 1;
    POINT p{0, 0};
    // The tip gets the cursor's screen position, not the message's client point.
    GetCursorPos(&p);
    owner->show_tool_tip(CPoint(p.x, p.y));
}

void cl_edit_box::OnMouseLeave()
{
    if (!owner) return;
    owner->hover = 0;
    owner->tracking = 0;
    owner->clear_hover_tip();
}

// ---- the spin buttons -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cl_value_box_updown, CSpinButtonCtrl)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL cl_value_box_updown::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // Only the end of a spin-button move steps the value; every other notice goes on to the base
    // class.
    if ((message != WM_VSCROLL && message != WM_HSCROLL) || LOWORD(wp) != SB_THUMBPOSITION || !owner)
        return CSpinButtonCtrl::OnChildNotify(message, wp, lp, result);
    // The whole position, not the 16 bits of the notice (the range is wider).
    int position = GetPos32();
    // The value moves by the positions gone times the step: from 100 to 101 with a step of 0.5
    // adds 0.5. last_position keeps the base for the next move.
    double delta = static_cast<double>(position - last_position) * step;
    last_position = position;
    owner->step_value(delta);
    // The notice is handled here with a result of 0, so it goes no further.
    if (result) *result = 0;
    return TRUE;
}

void cl_value_box_updown::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (dc) {
        RECT r;
        GetClientRect(&r);
        // Each half is (height - 1) / 2 rows, one from the top edge and one from the bottom. A
        // 21-pixel button gets rows 0-9 and 11-20, and the middle row stays unpainted.
        int half = (r.bottom - r.top - 1) / 2;
        draw_spin_half(dc, RECT{r.left, r.top, r.right, r.top + half}, true);
        draw_spin_half(dc, RECT{r.left, r.bottom - half, r.right, r.bottom}, false);
    }
    EndPaint(m_hWnd, &ps);
}

void cl_value_box_updown::OnLButtonUp(UINT, CPoint)
{
    if (owner) owner->clear_hover_tip();
    Default();
}

// ---- the trackbar -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cl_slider_ctrl, CSliderCtrl)
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void cl_slider_ctrl::OnLButtonUp(UINT, CPoint)
{
    if (owner) owner->clear_hover_tip();
    // Taking the focus makes an edit that had it lose it, which commits its typed text.
    SetFocus();
    Default();
}

// ---- the box ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cl_value_box, cl_dialog_item)
    ON_WM_HSCROLL()
    ON_WM_CTLCOLOR()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void cl_value_box::draw_item(cl_dynamic_dialog*, LPDRAWITEMSTRUCT draw)
{
    // Only a box with an edit part gets a frame. It uses the spin buttons' four frame colors in
    // reverse order.
    if (!draw || !draw->hDC || edit_part_width == 0) return;
    draw_two_pixel_frame(draw->hDC, draw->rcItem, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT);
}

void cl_value_box::OnHScroll(UINT code, UINT, CScrollBar* bar)
{
    if (bar && slider.GetSafeHwnd() && bar->GetSafeHwnd() == slider.GetSafeHwnd()) {
        // This copy of the liveness flag outlives the box. value_changed can run commands that
        // destroy the box, so the flag is checked before Default touches the window again.
        std::shared_ptr<bool> alive = zev_alive;
        int position = slider.GetPos();
        slider.last_position = position;
        const cl_dcl_data& d = dcl_data;
        // Real formats map the position to a value. Other formats take the position itself, or,
        // with a split position, the mapped value rounded to the nearest integer.
        if (d.format == "R" || d.format == "F") {
            set_item_value(slider_value(position));
        } else {
            int value = position;
            if (d.slider_bar_split_pos > 0) {
                double x = slider_value(position);
                ZTRACE("OnHScroll I POS: %d MAX: %g SPLIT: %d dpos: %g", position, d.max_value, d.slider_bar_split_pos, x);
                value = round_nearest_int(x);
            }
            set_item_value(&value);
        }
        // During a drag the change runs only when the box has command lines; otherwise it waits
        // for the end of tracking. value_changed itself drops repeats of the same value.
        if (code == TB_ENDTRACK || has_lines(DCL_LIST_COMMAND)) value_changed();
        if (!*alive) return;
    }
    Default();
}

HBRUSH cl_value_box::OnCtlColor(CDC* dc, CWnd* window, UINT)
{
    // Only the edit of an enabled box is drawn on the window color; its other parts, and the edit
    // of a disabled box, take the button face.
    bool editing = IsWindowEnabled() && window && edit.GetSafeHwnd() && window->GetSafeHwnd() == edit.GetSafeHwnd();
    int color = editing ? COLOR_WINDOW : COLOR_BTNFACE;
    if (dc) dc->SetBkColor(GetSysColor(color));
    return GetSysColorBrush(color);
}

void cl_value_box::OnLButtonUp(UINT, CPoint)
{
    clear_hover_tip();
    Default();
}

BOOL cl_value_box::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // The driver types into the edit and picks with the trackbar (or the first spin button).
    if (message == ZEV_UM_USER_TEXT && edit.GetSafeHwnd()) {
        edit.SetFocus();
        // The focus change can run another part's kill-focus handling and its commands, so the
        // edit is checked again before the text is sent.
        LRESULT r = window_live(edit) ? edit.SendMessage(message, wp, lp) : 0;
        if (result) *result = r;
        return TRUE;
    }
    if (message == ZEV_UM_USER_SELECT) {
        // The trackbar takes a pick when there is one, else the first spin button; without either,
        // the message goes on to cl_dialog_item.
        CWnd* part = slider.GetSafeHwnd() ? static_cast<CWnd*>(&slider)
                                          : spinners[0].GetSafeHwnd() ? static_cast<CWnd*>(&spinners[0]) : nullptr;
        if (part) {
            part->SetFocus();
            LRESULT r = window_live(*part) ? part->SendMessage(message, wp, lp) : 0;
            if (result) *result = r;
            return TRUE;
        }
    }
    return cl_dialog_item::OnWndMsg(message, wp, lp, result);
}

// ---- stepping, committing and the change --------------------------------------------------------

void cl_value_box::step_value(double delta)
{
    const cl_dcl_data& d = dcl_data;
    double v = 0;
    get_item_value(&v);
    v += delta;
    bool clamped = false;
    // Below the minimum, the value is set to the minimum and marked clamped. The maximum limits it
    // only when there is no split trackbar mapping.
    if (v < d.min_value) {
        v = d.min_value;
        clamped = true;
    }
    if (d.slider_bar_split_pos == 0 && v > d.max_value) v = d.max_value;
    // A no-zero box reaching zero keeps its old value when it got there by stepping. It takes the
    // step's size when it got there by clamping. For example, with min 0, value 0.5 and step -1,
    // -0.5 clamps to 0 and then becomes 1.
    if (d.nozero && std::fabs(v) <= 1e-7) {
        if (!clamped) return;
        v = std::fabs(delta);
    }
    set_item_value(v);
    value_changed();
}

void cl_value_box::commit_text()
{
    // A box whose dialog is being destroyed has nothing left to run.
    if (!window_live(*this)) return;
    clear_hover_tip();
    CString t = get_item_text();
    // An empty text is left as it is and runs nothing.
    if (t.IsEmpty()) return;
    // The first text and the last good text are taken without reading them again. Any other text
    // is only checked here, since no value is wanted.
    if (t != initial_text && t != good_text) {
        CString why;
        if (!value_box_read(t, dcl_data, value_box_units(this), nullptr, &why)) {
            ZNOTE("Value box %s: %s; it keeps %s", dcl_data.sid.GetString(), why.GetString(), good_text.GetString());
            set_item_text(good_text);
            zev_ui_event("tip", why.str());
            if (cl_dynamic_dialog* dialog = get_dialog(); dialog && dialog->tip_window && dialog->tip_window->GetSafeHwnd()) {
                RECT r;
                GetWindowRect(&r);
                // The tip goes under the box's lower-left corner, in dialog client coordinates,
                // padded with spaces around the reason.
                POINT p{r.left, r.bottom};
                dialog->ScreenToClient(&p);
                dialog->tip_window->show("   " + why + "    ", p);
            }
            return;
        }
    }
    double v = 0;
    get_item_value(&v);
    // A good text moves the trackbar to match before the change runs.
    if (slider.GetSafeHwnd()) slider.SetPos(slider_position(v));
    value_changed();
}

void cl_value_box::value_changed()
{
    double v = 0;
    get_item_value(&v);
    // last_value makes the commands run once per new value, whether the trackbar, a spin button or
    // typing produced it.
    if (v == last_value) return;
    last_value = v;
    cl_dynamic_dialog* dialog = get_dialog();
    if (!dialog) return;
    try {
        // The slider-end list, when it has lines, takes the place of the command list. The
        // dialog's values are gathered first so the commands see the new value. Without lines,
        // gathering happens only when the record's getvals asks for it.
        dcl_command_list_index which = has_lines(DCL_LIST_SLIDER_END) ? DCL_LIST_SLIDER_END : DCL_LIST_COMMAND;
        if (has_lines(which)) {
            dialog->do_getvals(DO_DIALOG_AND_CONNECTED);
            list(which).run_commands(dialog, this);
        } else if (dcl_data.getvals) {
            dialog->do_getvals(DO_DIALOG_AND_CONNECTED);
        }
    } catch (const zev_ruby_unwind&) {
        throw;
    } catch (...) {
        ZDEVERROR("value change failed: %s", dcl_data.sid.GetString());
    }
}

void cl_value_box::clear_hover_tip()
{
    cl_dynamic_dialog* dialog = get_dialog();
    if (dialog && dialog->tip_window && dialog->tip_window->GetSafeHwnd()) dialog->tip_window->hide();
}

void cl_value_box::enable_parts(BOOL enable)
{
    if (edit.GetSafeHwnd()) edit.EnableWindow(enable);
    // Only the edit and the spin buttons follow the box here; the trackbar is left as it is.
    for (cl_value_box_updown& s : spinners)
        if (s.GetSafeHwnd()) s.EnableWindow(enable);
}
