// cl_sleep_dialog: the please-wait window.
#include "zev_sleep_dialog.h"

#include "zev/app/skp_dll_app.h"
#include "zev_resources.h"
#include "zev_trace.h"

// If Create fails, the constructor returns early with no window, and set_progress and close check
// for that.
cl_sleep_dialog::cl_sleep_dialog(CString title, CString message, CWnd* owner)
{
    zev_ensure_common_resources();
    if (!owner) {
        // With no owner given, the host's main window from the app object is used, or no owner
        // when there is no app.
        if (cl_skp_dll_app* app = get_skp_dll_app()) owner = app->get_sketchup_window();
    }
    bool made = false;
    // An MFC exception thrown by Create counts as a failure to create.
    try {
        made = Create(IDD_ZEV_SLEEP, owner);
    } catch (CException* e) {
        e->Delete();
    }
    if (!made) {
        ZDEVERROR("Cannot create sleep dialog");
        return;
    }
    if (!title.IsEmpty()) SetWindowText(title);
    m_message.Empty();
    m_status_text.Empty();
    ShowWindow(SW_SHOW);
    // Takes the hidden placeholder's rectangle in client coordinates. If the placeholder is
    // missing, r stays zero and the bar has no size.
    RECT r{};
    if (CWnd* place = GetDlgItem(IDC_ZEV_SLEEP_PROGRESS)) {
        place->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    m_progress.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | PBS_SMOOTH, r, this, IDC_ZEV_SLEEP_PROGRESS);
    m_progress.ShowWindow(SW_SHOW);
    m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    // The bar starts at 2 of 0..100 so it shows something at once.
    m_progress.SendMessage(PBM_SETPOS, 2);
    m_message = message;
    // Writes m_message and the empty status into the two statics through DoDataExchange.
    UpdateData(FALSE);
}

// Destroying the object also destroys its window, if it still has one.
cl_sleep_dialog::~cl_sleep_dialog() { close(); }

void cl_sleep_dialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_ZEV_SLEEP_MESSAGE, m_message);
    DDX_Text(dx, IDC_ZEV_SLEEP_STATUS, m_status_text);
}

void cl_sleep_dialog::set_progress(int position, CString text)
{
    if (!m_hWnd || !IsWindow(m_hWnd)) return;
    if (m_progress.m_hWnd) m_progress.SendMessage(PBM_SETPOS, WPARAM(position));
    m_status_text = text;
    // The status static is repainted, and UpdateData then writes the new text into it.
    if (CWnd* status = GetDlgItem(IDC_ZEV_SLEEP_STATUS)) status->Invalidate();
    UpdateData(FALSE);
}

void cl_sleep_dialog::close()
{
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}
