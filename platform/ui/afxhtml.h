// The framework's HTML surfaces over a headless pane: the HTML editing control holds its
// document's HTML as text; the browser view keeps its address and raises the navigation events
// for each request. Nothing renders or runs HTML: the pane shows the document's text plainly.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/afxwin.h"
#include "platform/winerror.h"

// The window class of the headless HTML pane (editing control and browser view alike).
#define ZEV_HTML_PANE_CLASS "ZevHtmlPane"
// The first pane of a frame: the id of a view filling its parent.
#define AFX_IDW_PANE_FIRST 0xE900

class CHtmlEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CHtmlEditCtrl)
public:
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id, void* context = nullptr);
    // The document's HTML; E_NOINTERFACE when there is no document (no window).
    HRESULT GetDocumentHTML(CString& html) const;
    HRESULT SetDocumentHTML(LPCSTR html);
};

// One request to the browser with its arguments as the browser receives them: the address,
// the target frame and the headers as texts, the flags as a 32-bit number, and the data to
// post as a byte array (none when `has_post_data` is false).
struct zev_browser_request {
    std::string url;
    long flags = 0;
    std::string target_frame;
    std::string headers;
    std::vector<unsigned char> post_data;
    bool has_post_data = false;
};

class CHtmlView : public CWnd {
    DECLARE_DYNAMIC(CHtmlView)
public:
    BOOL Create(LPCSTR class_name, LPCSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr);
    // The browser's navigation: the before-navigate event may cancel it; otherwise the view takes
    // the address and the download and document events follow. S_OK, or E_NOINTERFACE without a
    // window.
    HRESULT zev_browse(const zev_browser_request& request);
    CString GetLocationURL() const { return location; }
    // Every request the view was given, in order (for tests).
    const std::vector<zev_browser_request>& zev_requests() const { return requests; }

    virtual void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR target_frame, std::vector<BYTE>& posted_data,
                                   LPCSTR headers, BOOL* cancel);
    virtual void OnDownloadComplete() {}
    virtual void OnDocumentComplete(LPCSTR url);
    // A link the driver's user follows (its text is the address).
    BOOL OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
    CString location;
    std::vector<zev_browser_request> requests;
};
