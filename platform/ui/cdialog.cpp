// CDialog (modal and modeless, from in-memory templates or registered resource templates),
// the data exchange calls, and dialogs' drop-file support.
#include <cmath>
#include <cstring>
#include <map>

#include "platform/debug.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/uidriver.h"

// Builds dialog windows from templates, shows them modeless or in a nested modal loop, and
// provides the data-exchange routines that copy values between controls and variables. Templates
// registered by id are copied into a process-wide map, and Create and DoModal look them up there
// unless InitModalIndirect supplied an in-memory template. DoModal disables the root owner, runs
// the modal loop, and prefers the result stored by EndDialog over the loop's return value.
// OnInitDialog fills controls through UpdateData(FALSE), and OnOK reads them back through
// UpdateData(TRUE), closing only when that succeeds. Each DDX routine first calls PrepareCtrl or
// PrepareEditCtrl, so the DDV checks and Fail can act on the last control prepared.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

namespace {

std::map<UINT, std::vector<WORD>>& templates()
{
    // The map is allocated once and never deleted, so lookups keep working even during static
    // destruction.
    static auto* t = new std::map<UINT, std::vector<WORD>>;
    return *t;
}

}  // namespace

void zev_register_dialog_template(UINT id, const void* data, size_t size)
{
    // The size is rounded up to whole WORDs, so 7 bytes gives 4 WORDs with the padding byte left
    // zero, and the data stays 2-byte aligned. Registering an id again replaces the earlier
    // template.
    std::vector<WORD> copy((size + 1) / 2);
    if (size) memcpy(copy.data(), data, size);
    templates()[id] = std::move(copy);
}

const DLGTEMPLATE* zev_find_dialog_template(UINT id)
{
    auto it = templates().find(id);
    // The returned pointer points into the stored vector and stays valid until the same id is
    // registered again.
    return it == templates().end() ? nullptr : reinterpret_cast<const DLGTEMPLATE*>(it->second.data());
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT template_id, CWnd* parent) : m_pParentWnd(parent), m_template_id(template_id) {}

CDialog::~CDialog() = default;

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent, void*)
{
    m_lpDialogTemplate = tmpl;
    m_pParentWnd = parent;
    // Nothing is created here; the function only records the template and parent for DoModal, and
    // returns FALSE for a null template.
    return tmpl != nullptr;
}

BOOL CDialog::InitModalIndirect(HGLOBAL tmpl, CWnd* parent)
{
    return InitModalIndirect(static_cast<LPCDLGTEMPLATE>(GlobalLock(tmpl)), parent);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent, void*)
{
    // Returns FALSE for a missing template or when this object already owns a window.
    if (!tmpl || m_hWnd) return FALSE;
    m_pParentWnd = parent;
    // The creating-window marker is set only for the duration of the create call and is cleared
    // whether or not creation succeeds.
    zev_set_creating_window(this);
    HWND h = CreateDialogIndirectParamA(nullptr, tmpl, parent ? parent->m_hWnd : nullptr, nullptr, 0);
    zev_set_creating_window(nullptr);
    if (h) zev_ui_event("dialog created", zui::find(h) ? zui::find(h)->text : "");
    return h != nullptr;
}

BOOL CDialog::CreateIndirect(HGLOBAL tmpl, CWnd* parent)
{
    return CreateIndirect(static_cast<LPCDLGTEMPLATE>(GlobalLock(tmpl)), parent);
}

BOOL CDialog::Create(UINT template_id, CWnd* parent)
{
    m_template_id = template_id;
    return CreateIndirect(zev_find_dialog_template(template_id), parent);
}

INT_PTR CDialog::DoModal()
{
    // An in-memory template from InitModalIndirect takes precedence over the registered template
    // id.
    LPCDLGTEMPLATE tmpl = m_lpDialogTemplate ? m_lpDialogTemplate : zev_find_dialog_template(m_template_id);
    if (!tmpl || m_hWnd) return -1;
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!owner) {
        CWnd* safe = CWnd::GetSafeOwner();
        owner = safe ? safe->m_hWnd : nullptr;
    }
    // The top-level ancestor is the window that gets disabled, so input is blocked across the
    // whole owner window. It is re-enabled later only if it was enabled to begin with, so an owner
    // that was already disabled stays disabled.
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    bool reenable = owner && ::IsWindowEnabled(owner);
    m_nModalResult = -1;
    zev_set_creating_window(this);
    HWND h = CreateDialogIndirectParamA(nullptr, tmpl, owner, nullptr, 0);
    zev_set_creating_window(nullptr);
    if (!h) return -1;
    std::string caption = zui::find(h) ? zui::find(h)->text : "";
    zev_ui_event("dialog opened", caption);
    // The owner is disabled only after creation succeeds, so a failed creation leaves it
    // untouched.
    if (reenable) ::EnableWindow(owner, FALSE);
    // The destructor re-enables the owner both on a normal return and when an exception leaves the
    // loop.
    struct Restore {
        HWND owner;
        bool reenable;
        ~Restore()
        {
            if (reenable && IsWindow(owner)) ::EnableWindow(owner, TRUE);
        }
    } restore{owner, reenable};
    // If this shared flag is cleared during the loop, the code below touches no members and
    // returns the loop's own result.
    std::shared_ptr<bool> alive = zev_alive;
    INT_PTR r = -1;
    try {
        if (IsWindow(h)) {
            ::ShowWindow(h, SW_SHOW);
            m_bContinueModal = TRUE;
            r = zev_run_modal_loop(h, IDCANCEL);
        }
    } catch (...) {
        // The dialog window is destroyed before the exception is rethrown, so no orphaned window
        // remains.
        if (IsWindow(h)) ::DestroyWindow(h);
        throw;
    }
    if (IsWindow(h)) {
        // The caption is read again because its text may have changed while the dialog was open.
        if (zui::find(h)) caption = zui::find(h)->text;
        ::DestroyWindow(h);
    }
    zev_ui_event("dialog closed", caption);
    if (!*alive) return r;
    m_bContinueModal = FALSE;
    // A result passed to EndDialog wins: OnOK yields IDOK even if the loop returned something
    // else. A dialog closed without EndDialog reports the loop's result.
    return m_nModalResult != -1 ? m_nModalResult : r;
}

void CDialog::EndDialog(int result)
{
    // The result and flag are stored on the object first, so DoModal can report the result even
    // when no window exists.
    m_nModalResult = result;
    m_bContinueModal = FALSE;
    if (m_hWnd) ::EndDialog(m_hWnd, result);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    // An lParam of TRUE tells WM_NEXTDLGCTL that wParam is the handle of the control to focus. A
    // null control is ignored.
    if (control) ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When validation fails, UpdateData returns FALSE and the dialog stays open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* msg) { return CWnd::PreTranslateMessage(msg); }

LRESULT CDialog::WindowProc(UINT message, WPARAM wp, LPARAM lp)
{
    // The previous current-message record is saved and restored around OnInitDialog. The restore
    // is skipped if the shared flag was cleared, because the object may no longer be usable.
    if (message == WM_INITDIALOG) {
        std::shared_ptr<bool> alive = zev_alive;
        zev_current_msg saved = m_current;
        m_current = zev_current_msg{message, wp, lp};
        BOOL r = OnInitDialog();
        if (*alive) m_current = saved;
        return r;
    }
    return CWnd::WindowProc(message, wp, lp);
}

// ---- data exchange --------------------------------------------------------------------------

BOOL CUserException::GetErrorMessage(LPSTR text, UINT size, UINT*) const { return copy_message("", text, size); }

HWND CDataExchange::PrepareCtrl(int id)
{
    // A missing control is logged and then throws. Otherwise the control is recorded as the last
    // one, with the edit flag cleared.
    HWND h = ::GetDlgItem(m_pDlgWnd ? m_pDlgWnd->m_hWnd : nullptr, id);
    if (!h) {
        char line[80];
        snprintf(line, sizeof line, "DDX: the dialog has no control %d\n", id);
        OutputDebugStringA(line);
        AfxThrowNotSupportedException();
    }
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND h = PrepareCtrl(id);
    // Marks the control as an edit control, so Fail will also select its text.
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    // In the loading direction a failure is only logged. In the saving direction focus goes back
    // to the offending control, and an edit control's whole text is selected with EM_SETSEL 0,-1
    // before the heap-allocated exception is thrown.
    if (!m_bSaveAndValidate) OutputDebugStringA("DDX: a failure while the dialog is being filled\n");
    else if (m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw new CUserException();
}

namespace {

CString window_text(HWND h)
{
    // The buffer has one extra byte for the terminator, and only the count actually copied is
    // used, in case the text is shorter.
    int n = GetWindowTextLengthA(h);
    std::string buf(size_t(n) + 1, '\0');
    int got = GetWindowTextA(h, buf.data(), n + 1);
    return CString(buf.c_str(), got);
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) value = window_text(h);
    else SetWindowTextA(h, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        CString t;
        t.Format("%d", value);
        SetWindowTextA(h, t);
        return;
    }
    CString t = window_text(h);
    t.Trim();
    char* end = nullptr;
    long long v = strtoll(t, &end, 10);
    // Parsing into a long long lets out-of-range input be detected. "12abc" stops at 'a' and
    // fails, "3000000000" exceeds INT32_MAX and fails, and blank text fails after trimming.
    if (t.IsEmpty() || *end || v < INT32_MIN || v > INT32_MAX) {
        AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = int(v);
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    HWND h = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        CString t;
        // Fifteen significant digits are shown, so 0.1 displays as "0.1" rather than as its full
        // binary expansion.
        t.Format("%.*g", 15, value);
        SetWindowTextA(h, t);
        return;
    }
    CString t = window_text(h);
    t.Trim();
    char* end = nullptr;
    double v = strtod(t, &end);
    // Infinity and NaN are rejected; "1e999" overflows to infinity and fails.
    if (t.IsEmpty() || *end || !std::isfinite(v)) {
        AfxMessageBox("Please enter a number.", MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = v;
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = int(SendMessageA(h, BM_GETCHECK, 0, 0));
    else SendMessageA(h, BM_SETCHECK, WPARAM(value < 0 || value > 2 ? 0 : value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    // The group: this button (which has WS_GROUP) and the following ones up to the next WS_GROUP.
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (HWND k = h; k; k = GetWindow(k, GW_HWNDNEXT)) {
        if (k != h && (GetWindowLongA(k, GWL_STYLE) & WS_GROUP)) break;
        // Controls that are not radio buttons are skipped and do not advance the index. In a group
        // of button A, a label and button B, B has index 1.
        if (!(SendMessageA(k, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (dx->m_bSaveAndValidate) {
            if (SendMessageA(k, BM_GETCHECK, 0, 0)) value = index;
        } else {
            // Only the button whose index equals the value is checked; every other radio in the
            // group is unchecked.
            SendMessageA(k, BM_SETCHECK, index == value, 0);
        }
        ++index;
    }
}

void DDX_Scroll(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = int(SendMessageA(h, SBM_GETPOS, 0, 0));
    else SendMessageA(h, SBM_SETPOS, WPARAM(value), TRUE);
}

void DDX_Slider(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = int(SendMessageA(h, TBM_GETPOS, 0, 0));
    else SendMessageA(h, TBM_SETPOS, TRUE, value);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = int(SendMessageA(h, CB_GETCURSEL, 0, 0));
    else SendMessageA(h, CB_SETCURSEL, WPARAM(value), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = window_text(h);
        return;
    }
    // A wParam of -1 searches the whole list. If no item matches, the text is placed in the edit
    // portion instead.
    if (SendMessageA(h, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR)
        SetWindowTextA(h, value);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = int(SendMessageA(h, LB_GETCURSEL, 0, 0));
    else SendMessageA(h, LB_SETCURSEL, WPARAM(value), 0);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        int i = int(SendMessageA(h, LB_GETCURSEL, 0, 0));
        value.Empty();
        // With no selection, LB_GETCURSEL returns a negative value and the result stays empty.
        if (i >= 0) {
            int n = int(SendMessageA(h, LB_GETTEXTLEN, WPARAM(i), 0));
            std::string buf(size_t(std::max(n, 0)) + 1, '\0');
            SendMessageA(h, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf.data()));
            value = buf.c_str();
        }
        return;
    }
    SendMessageA(h, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString()));
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // A control that is already attached is skipped, so repeated UpdateData calls do not subclass
    // it twice.
    if (control.m_hWnd) return;
    HWND h = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(h)) AfxThrowNotSupportedException();
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int max)
{
    if (!dx->m_bSaveAndValidate) {
        // In the loading direction this limits the length of the edit control prepared just
        // before, so it must follow that control's DDX_Text call.
        if (dx->m_hWndLastControl && dx->m_bEditLastControl) SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, WPARAM(max), 0);
        return;
    }
    if (value.GetLength() > max) {
        CString t;
        t.Format("Enter no more than %d characters.", max);
        AfxMessageBox(t, MB_ICONEXCLAMATION);
        dx->Fail();
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max)
{
    // Does nothing in the loading direction or when the value lies within min to max inclusive.
    if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
    CString t;
    t.Format("Enter an integer between %d and %d.", min, max);
    AfxMessageBox(t, MB_ICONEXCLAMATION);
    dx->Fail();
}
