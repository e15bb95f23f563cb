// HTML panes: the HTML box and its editing control with the byte-order mark handling, and the
// browser view with its navigation arguments and "app:" links.
#include "zev_html_panes.h"

#include <cstring>
#include <strings.h>

#include "zev/base/zev_trace.h"
#include "zev_dynamic_dialog.h"

IMPLEMENT_DYNCREATE(CHtmlEditCtrlEx, CHtmlEditCtrl)

namespace {

bool starts_with_bom(const CString& text)
{
    // The first three bytes are compared as bytes. A text shorter than the mark never matches.
    return text.GetLength() >= HTML_BOM_LENGTH && std::memcmp(text.GetString(), HTML_UTF8_BOM, HTML_BOM_LENGTH) == 0;
}

}  // namespace

// ---- the HTML box ------------------------------------------------------------------------------------------

HRESULT dlg_html_ctrl::get_html_text(CString& out)
{
    // A document that starts with '<' is returned as it is, without the byte comparison.
    HRESULT hr = GetDocumentHTML(out);
    // Only a byte-order mark goes: a document of plain text keeps its first characters.
    if (SUCCEEDED(hr) && !out.IsEmpty() && out[0] != '<' && starts_with_bom(out)) out = out.Mid(HTML_BOM_LENGTH);
    return hr;
}

HRESULT dlg_html_ctrl::set_html_text(const CString& value)
{
    // Only one leading mark is dropped: "\xEF\xBB\xBF<p>x</p>" is set as "<p>x</p>".
    CString html = starts_with_bom(value) ? value.Mid(HTML_BOM_LENGTH) : value;
    return SetDocumentHTML(html.GetString());
}

BOOL dlg_html_ctrl::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // The owning box sees each message first. When its describe_for_dump handles the message, the
    // control's own processing is skipped.
    if (owner && owner->describe_for_dump(this, message, wp, lp, result)) return TRUE;
    return CHtmlEditCtrlEx::OnWndMsg(message, wp, lp, result);
}

cl_html_box::cl_html_box(const CString& item_name, UINT type, cl_dialog_item* parent_item)
    : cl_dialog_item(item_name, type, parent_item)
{
}

cl_html_box::~cl_html_box()
{
    // The control is destroyed only while its window still exists. m_hWnd held that same handle,
    // so it is cleared and the item no longer refers to a destroyed window.
    if (html.GetSafeHwnd() && IsWindow(html.GetSafeHwnd())) html.DestroyWindow();
    m_hWnd = nullptr;
}

int cl_html_box::create_html_box(cl_dynamic_dialog* dialog)
{
    // The dialog's window is required because the item's rect is in dialog units, and
    // MapDialogRect turns them into pixels with that window's font.
    if (!dialog || !dialog->GetSafeHwnd()) return 0;
    RECT px = rect;
    dialog->MapDialogRect(&px);
    html.owner = this;
    ZTRACE("layout.windows_style %d, %x", style, style);
    // The control is made as a visible child with the item's control id. The item's own style,
    // traced above, is not applied.
    BOOL made = html.Create("", WS_CHILD | WS_VISIBLE, px, dialog, control_id);
    // The item takes the control's handle, so code that works with the item's window reaches the
    // HTML control. Only a successful creation sets it.
    if (made) m_hWnd = html.GetSafeHwnd();
    return made;
}

CString cl_html_box::get_item_text()
{
    CString t;
    html.get_html_text(t);
    return t;
}

void cl_html_box::set_item_text(const CString& value) { html.set_html_text(value); }

// The box moves no value with its global: it is filled by the dialog's HTML message and read by
// the commands that want its document, so collecting values leaves a global Ruby just set alone.
void cl_html_box::DoDataExchange(CDataExchange*) {}

// ---- the browser view --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(cl_html_window, CHtmlView)
    ON_WM_DESTROY()
    ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

cl_html_window::cl_html_window(CWnd* parent, bool visible)
{
    RECT client{0, 0, 0, 0};
    if (parent && parent->GetSafeHwnd()) parent->GetClientRect(&client);
    // The view takes the parent's client area at construction. Without a parent window it gets an
    // empty rect.
    Create(nullptr, nullptr, WS_CHILD | (visible ? WS_VISIBLE : 0), client, parent, AFX_IDW_PANE_FIRST);
    ZTRACE("CONSTRUCT cl_html_window: %#x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
}

cl_html_window::~cl_html_window()
{
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

HRESULT cl_html_window::Navigate2(LPCSTR url, DWORD flags, LPCSTR target_frame, LPCSTR headers, const void* post_data,
                                  DWORD post_length)
{
    zev_browser_request request;
    request.url = url ? url : "";
    request.flags = static_cast<long>(flags);
    request.target_frame = target_frame ? target_frame : "";
    request.headers = headers ? headers : "";
    if (post_data) {
        // A length of 0 means the data is read as NUL-terminated text: "a=1" gives 3 bytes.
        size_t length = post_length ? post_length : std::strlen(static_cast<const char*>(post_data));
        const auto* bytes = static_cast<const unsigned char*>(post_data);
        request.post_data.assign(bytes, bytes + length);
        request.has_post_data = true;
    }
    // The built request goes to zev_browse rather than to the view's own navigation.
    return zev_browse(request);
}

void cl_html_window::OnBeforeNavigate2(LPCSTR url, DWORD, LPCSTR, std::vector<BYTE>&, LPCSTR, BOOL* cancel)
{
    size_t prefix = std::strlen(HTML_APP_PREFIX);
    // The prefix is matched without regard to case: "APP:open" passes "open" on.
    if (url && std::strlen(url) >= prefix && strncasecmp(url, HTML_APP_PREFIX, prefix) == 0) {
        // The navigation is cancelled before the command runs, so the browser never tries to load
        // the "app:" address.
        if (cancel) *cancel = TRUE;
        on_app_command(url + prefix);
    }
}

void cl_html_window::OnDownloadComplete()
{
    unsigned self = static_cast<unsigned>(reinterpret_cast<uintptr_t>(this));
    ZTRACE("OnDownloadComplete cl_html_window: %#x", self);
    ZTRACE("END OnDownloadComplete cl_html_window: %#x", self);
}

void cl_html_window::OnDocumentComplete(LPCSTR url) { ZTRACE("OnDocumentComplete: %s", url ? url : ""); }

void cl_html_window::on_app_command(const CString&) {}

void cl_html_window::OnDestroy()
{
    ZTRACE("OnDestroy cl_html_window: %#x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    Default();
}

// The default window procedure answers the activation, bypassing the view's own handling.
int cl_html_window::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(::DefWindowProcA(m_hWnd, WM_MOUSEACTIVATE, 0, 0)); }
