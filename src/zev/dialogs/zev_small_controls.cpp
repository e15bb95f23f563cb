// The progress bar, rich edit and date items: creation over their standard controls, the
// progress position, the rich edit's text and the date's text form moving to their settings.
#include "zev_small_controls.h"

#include <cstdio>
#include <limits>

#include "platform/ui/uidriver.h"
#include "zev/base/zev_trace.h"
#include "zev/dcl/dlg_layout.h"
#include "zev_dynamic_dialog.h"

namespace {

// True only when the wrapper has a handle that still names a live window; the item accessors below
// use it so they do nothing once the control is gone.
bool window_exists(const CWnd& w) { return w.GetSafeHwnd() && IsWindow(w.GetSafeHwnd()); }

// The range does not fit the 16-bit halves of PBM_SETRANGE.
bool needs_wide_range(int low, int high)
{
    // PBM_SETRANGE packs each limit into an unsigned 16-bit half, so only 0 to 65535 fit; for
    // example 0 to 100000, or -10 to 10, needs the 32-bit range.
    constexpr int largest = std::numeric_limits<WORD>::max();
    return low < 0 || high < 0 || low > largest || high > largest;
}

}  // namespace

// ---- the progress bar -------------------------------------------------------------------------------------

cl_dlg_progress_bar::cl_dlg_progress_bar(const CString& item_name, UINT type, cl_dialog_item* parent_item)
    : cl_dialog_item(item_name, type, parent_item)
{
}

cl_dlg_progress_bar::~cl_dlg_progress_bar()
{
    delete progress;  // its window goes with it
    progress = nullptr;
    // The item's handle was only the control's, copied at creation; clearing it leaves the item
    // with no handle to the destroyed window.
    m_hWnd = nullptr;
}

int cl_dlg_progress_bar::create_progress_bar(cl_dynamic_dialog* dialog)
{
    if (!dialog || !dialog->GetSafeHwnd()) return 0;
    RECT px = rect;
    dialog->MapDialogRect(&px);
    // Creating again replaces any earlier control and its window.
    delete progress;
    progress = new cl_progress_ctrl;
    progress->owner = this;
    // Returns 0 when the window cannot be made; the new control object stays in progress.
    if (!progress->CreateEx(defaults ? defaults->ex_style : 0, PROGRESS_CLASSA, "", style | PROGRESS_EXTRA_STYLE, px, dialog,
                            control_id))
        return 0;
    cl_dcl_data& d = dcl_data;
    // Equal limits (for example both 0) would give an empty range, so they become 0 to 100, and
    // the item's own limits are changed with them.
    if (d.min_value == d.max_value) {
        d.min_value = 0;
        d.max_value = 100;
    }
    int low = static_cast<int>(d.min_value), high = static_cast<int>(d.max_value);
    // Limits beyond the 16-bit halves are set whole instead of wrapping.
    if (needs_wide_range(low, high))
        progress->SetRange32(low, high);
    else
        progress->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(WORD(low), WORD(high)));
    // From here the item shares the control's handle.
    m_hWnd = progress->GetSafeHwnd();
    return 1;
}

void cl_dlg_progress_bar::get_item_value(int* value)
{
    // Without a live control the value is left as it was, so describe_value then reports "position
    // 0".
    if (value && progress && window_exists(*progress)) *value = progress->GetPos();
}

void cl_dlg_progress_bar::set_item_value(const int* value)
{
    if (value && progress && window_exists(*progress)) progress->SetPos(*value);
}

CString cl_dlg_progress_bar::describe_value()
{
    int position = 0;
    get_item_value(&position);
    CString out;
    out.Format("position %d", position);
    return out;
}

BOOL cl_progress_ctrl::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // The owner gets each message first; a true answer means it handled the message and the
    // control's own handling is skipped.
    if (owner && owner->describe_for_dump(this, message, wp, lp, result)) return TRUE;
    return CProgressCtrl::OnWndMsg(message, wp, lp, result);
}

// ---- the rich edit ---------------------------------------------------------------------------------------

cl_richedit_box::cl_richedit_box(const CString& item_name, UINT type, cl_dialog_item* parent_item)
    : cl_dialog_item(item_name, type, parent_item)
{
    richedit.owner = this;
}

cl_richedit_box::~cl_richedit_box()
{
    if (window_exists(richedit)) richedit.DestroyWindow();
    m_hWnd = nullptr;
}

int cl_richedit_box::create_richedit_box(cl_dynamic_dialog* dialog)
{
    if (!dialog || !dialog->GetSafeHwnd()) return 0;
    RECT px = rect;
    dialog->MapDialogRect(&px);
    ZTRACE("layout.windows_style %d, %x", style, style);
    DWORD edit_style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN;
    if (!richedit.CreateEx(0, RICHEDIT_CLASSA, "", edit_style, px, dialog, control_id)) return 0;
    m_hWnd = richedit.GetSafeHwnd();
    return 1;
}

void cl_richedit_box::DoDataExchange(CDataExchange* dx)
{
    // Nothing moves for an item of global type 0 or before its window exists; a read-only item
    // shows its setting but never writes it back.
    if (get_global_type() == 0 || !m_hWnd) return;
    if (dx->m_bSaveAndValidate) {
        if (dcl_data.read_only) return;
        CString t;
        GetWindowText(t);
        set_variable_from_text(t);
    } else {
        CString t;
        get_text_from_variable(t);
        SetWindowText(t);
    }
}

BOOL dlg_richedit_ctrl::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // With an owner, every child notice goes to the item and the rich edit's own handling of it is
    // skipped.
    if (owner) return owner->OnChildNotify(message, wp, lp, result);
    return CRichEditCtrl::OnChildNotify(message, wp, lp, result);
}

BOOL dlg_richedit_ctrl::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    if (owner && owner->describe_for_dump(this, message, wp, lp, result)) return TRUE;
    return CRichEditCtrl::OnWndMsg(message, wp, lp, result);
}

// ---- the date and time control -------------------------------------------------------------------------

bool parse_date_text(const CString& text, bool time, SYSTEMTIME* out)
{
    unsigned a = 0, b = 0, c = 0;
    char tail = 0;
    SYSTEMTIME t{};
    if (time) {
        // The trailing %c catches any text after the last number, which makes the count 4 and
        // fails; a count of 2 is "HH:MM", with the seconds left at 0.
        int n = std::sscanf(text.GetString(), "%u:%u:%u%c", &a, &b, &c, &tail);
        if (n != 2 && n != 3) return false;
        if (a > 23 || b > 59 || c > 59) return false;
        // A time alone carries a placeholder day of 1 January 2000; set_item_text swaps in the
        // shown day.
        t.wYear = 2000;
        t.wMonth = 1;
        t.wDay = 1;
        t.wHour = WORD(a);
        t.wMinute = WORD(b);
        t.wSecond = WORD(c);
    } else {
        if (std::sscanf(text.GetString(), "%u-%u-%u%c", &a, &b, &c, &tail) != 3) return false;
        static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // Years are held to the range SYSTEMTIME accepts; the day limit is the month's table entry
        // plus one for a leap February, so 2024-02-29 passes and 2023-02-29 or 1900-02-29 fails.
        if (a < 1601 || a > 30827 || b < 1 || b > 12 || c < 1) return false;
        bool leap = (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
        if (c > days[b - 1] + (b == 2 && leap ? 1 : 0)) return false;
        t.wYear = WORD(a);
        t.wMonth = WORD(b);
        t.wDay = WORD(c);
    }
    // With a null out the text is only checked.
    if (out) *out = t;
    return true;
}

CString format_date_text(const SYSTEMTIME& t, bool time)
{
    CString out;
    if (time)
        out.Format("%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    else
        out.Format("%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
    return out;
}

cl_date_ctrl_box::cl_date_ctrl_box(const CString& item_name, UINT type, cl_dialog_item* parent_item)
    : cl_dialog_item(item_name, type, parent_item), kind(type == DCL_TYPE_TIME_BOX ? "time" : "date")
{
    date.owner = this;
}

cl_date_ctrl_box::~cl_date_ctrl_box()
{
    if (window_exists(date)) date.DestroyWindow();
    m_hWnd = nullptr;
}

int cl_date_ctrl_box::create_date_box(cl_dynamic_dialog* dialog)
{
    if (!dialog || !dialog->GetSafeHwnd()) return 0;
    RECT px = rect;
    dialog->MapDialogRect(&px);
    // The item's style gets the long date format or the time format by kind.
    DWORD date_style = style | (kind == "date" ? DWORD(DTS_LONGDATEFORMAT) : DWORD(DTS_TIMEFORMAT));
    if (!date.CreateEx(0, DATETIMEPICK_CLASSA, "", date_style, px, dialog, control_id)) return 0;
    m_hWnd = date.GetSafeHwnd();
    return 1;
}

CString cl_date_ctrl_box::get_item_text()
{
    SYSTEMTIME t{};
    // A picker with no valid time gives an empty text.
    if (!window_exists(date) || date.GetTime(&t) != GDT_VALID) return CString();
    return format_date_text(t, kind != "date");
}

void cl_date_ctrl_box::set_item_text(const CString& value)
{
    if (!window_exists(date)) return;
    SYSTEMTIME t{};
    // A text that does not parse is noted in the trace with the value still shown, and the control
    // keeps that value.
    if (!parse_date_text(value, kind != "date", &t)) {
        ZNOTE("Not a %s: \"%s\"; %s keeps %s", kind.GetString(), value.GetString(), dcl_data.sid.GetString(),
              get_item_text().GetString());
        return;
    }
    if (kind != "date") {
        // A time keeps the shown day.
        SYSTEMTIME shown{};
        // If the picker holds no valid time, the placeholder day from parse_date_text is kept.
        if (date.GetTime(&shown) == GDT_VALID) {
            t.wYear = shown.wYear;
            t.wMonth = shown.wMonth;
            t.wDay = shown.wDay;
        }
    }
    date.SetTime(&t);
}

void cl_date_ctrl_box::DoDataExchange(CDataExchange* dx)
{
    if (get_global_type() == 0 || !m_hWnd) return;
    if (dx->m_bSaveAndValidate) {
        // The setting is written from the shown text, which is empty when no valid time is shown.
        if (!dcl_data.read_only) set_variable_from_text(get_item_text());
    } else {
        CString t;
        get_text_from_variable(t);
        // An empty setting leaves the shown date as it is.
        if (!t.IsEmpty()) set_item_text(t);
    }
}

BOOL dlg_date_ctrl::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    if (owner && owner->describe_for_dump(this, message, wp, lp, result)) return TRUE;
    return CDateTimeCtrl::OnWndMsg(message, wp, lp, result);
}
