// The headless HTML pane: its window class (the document as text, painted without its tags)
// and the framework's HTML editing control and browser view over it.
#include "platform/ui/afxhtml.h"

#include "platform/ui/ui_internal.h"
#include "platform/ui/uipaint.h"

using namespace zui;

// IMPLEMENT_DYNAMIC gives both classes a run-time class record that names CWnd as the base and has
// no creation function. RUNTIME_CLASS and IsKindOf work on them, but CreateObject on their records
// returns null.
IMPLEMENT_DYNAMIC(CHtmlEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHtmlView, CWnd)

namespace {

// The document's text without its tags, blank runs kept to one.
std::string visible_text(const std::string& html)
{
    std::string out;
    // A '<' starts dropping characters until the next '>'. Both brackets are dropped, and so is a
    // stray '>' outside a tag. Carriage returns and tabs become spaces while newlines stay, so
    // "<b>a\tb</b>\r\n" gives "a b \n".
    bool in_tag = false;
    for (char c : html) {
        if (c == '<') in_tag = true;
        else if (c == '>') in_tag = false;
        else if (!in_tag) out += (c == '\r' || c == '\t') ? ' ' : c;
    }
    return out;
}

void paint_pane(HWND h, HDC dc)
{
    // A handle with no window record gets nothing painted, not even the background.
    Window* w = find(h);
    if (!w) return;
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    // The whole client area is filled first, then the text box is inset 4 pixels on each side, so
    // text never touches the edge.
    InflateRect(&r, -4, -4);
    // The font is whatever WM_GETFONT returns for the pane. The flags wrap words from the top-left
    // corner and keep '&' as written instead of treating it as a mnemonic.
    zev_paint_text(dc, reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0)), visible_text(w->text), r,
                   DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX, false, false);
}

LRESULT pane_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == ZEV_UM_DESCRIBE) {
        // Writes the raw HTML length into the caller's string, so a 12-character document gives
        // "12 bytes of HTML". A null lp or an unknown window leaves the string untouched, and the
        // message returns 0 either way.
        if (auto* out = reinterpret_cast<std::string*>(lp); out && find(h)) *out = std::to_string(find(h)->text.size()) + " bytes of HTML";
        return 0;
    }
    if (m == ZEV_UM_USER_TEXT) {
        // The driver's user rewrites the document in the editor.
        SetWindowTextA(h, lp ? reinterpret_cast<const char*>(lp) : "");
        // The invalidate makes the next paint show the new document; returning 1 reports the edit
        // as taken.
        InvalidateRect(h, nullptr, TRUE);
        return 1;
    }
    return control_default(h, m, wp, lp, paint_pane);
}

void register_pane()
{
    // Registration happens on the first Create of either class and is skipped after that, because
    // the static flag lives for the whole process.
    static bool done = false;
    if (done) return;
    done = true;
    register_control_class(ZEV_HTML_PANE_CLASS, pane_proc);
}

}  // namespace

BOOL CHtmlEditCtrl::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    register_pane();
    // WS_CHILD is always added. The text argument becomes the initial document, which is the
    // pane's window text.
    return CWnd::CreateEx(0, ZEV_HTML_PANE_CLASS, text, style | WS_CHILD, rect, parent, id);
}

HRESULT CHtmlEditCtrl::GetDocumentHTML(CString& html) const
{
    // A stale handle (a destroyed window whose m_hWnd was kept) fails the same way as a null one.
    if (!m_hWnd || !IsWindow(m_hWnd)) return E_NOINTERFACE;
    GetWindowText(html);
    return S_OK;
}

HRESULT CHtmlEditCtrl::SetDocumentHTML(LPCSTR html)
{
    // A null pointer clears the document to empty text.
    if (!m_hWnd || !IsWindow(m_hWnd)) return E_NOINTERFACE;
    ::SetWindowTextA(m_hWnd, html ? html : "");
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return S_OK;
}

BOOL CHtmlView::Create(LPCSTR, LPCSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    register_pane();
    // The class_name argument is ignored and the pane class is used. A null name becomes an empty
    // document. Unlike the editing control, no WS_CHILD is forced here.
    return CWnd::CreateEx(0, ZEV_HTML_PANE_CLASS, window_name ? window_name : "", style, rect, parent, id);
}

void CHtmlView::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, std::vector<BYTE>&, LPCSTR, BOOL*) {}

void CHtmlView::OnDocumentComplete(LPCSTR) {}

HRESULT CHtmlView::zev_browse(const zev_browser_request& request)
{
    if (!m_hWnd || !IsWindow(m_hWnd)) return E_NOINTERFACE;
    // The request is recorded before any event runs, so cancelled requests also show up in
    // zev_requests.
    requests.push_back(request);
    // The local copy of the shared flag outlives the view, so the flag can still be read if a
    // handler destroys the view.
    std::shared_ptr<bool> alive = zev_alive;
    // The handler gets a writable copy of the post data; its edits reach neither the recorded
    // request nor anything later.
    std::vector<BYTE> posted(request.post_data.begin(), request.post_data.end());
    BOOL cancel = FALSE;
    OnBeforeNavigate2(request.url.c_str(), DWORD(request.flags), request.target_frame.c_str(), posted, request.headers.c_str(),
                      &cancel);
    // A cancel, or a view destroyed inside the handler, ends the call with S_OK and leaves the
    // address and window text unchanged.
    if (!*alive || cancel) return S_OK;
    // The address becomes both the location and the window text, so the pane paints the URL
    // itself.
    location = request.url.c_str();
    ::SetWindowTextA(m_hWnd, request.url.c_str());
    // The download event always runs before the document event; the document event is skipped if
    // the view died in between.
    OnDownloadComplete();
    if (*alive) OnDocumentComplete(request.url.c_str());
    return S_OK;
}

BOOL CHtmlView::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // lp is read as a C string holding the link's address. It is browsed with default flags and no
    // frame, headers or post data, and the message result is 1. A null lp falls through to CWnd's
    // dispatch.
    if (message == ZEV_UM_USER_SELECT && lp) {
        zev_browser_request link;
        link.url = reinterpret_cast<const char*>(lp);
        zev_browse(link);
        if (result) *result = 1;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wp, lp, result);
}
