// HTML panes: the HTML box item over an HTML editing control, whose document moves to and from
// a text setting with its byte-order mark handled, and the browser view that builds the
// arguments of a navigation and keeps "app:" links for itself.
#pragma once

#include "platform/ui/afxhtml.h"
#include "zev_dialog_item.h"

class cl_html_box;

// The bytes of the UTF-8 byte-order mark.
constexpr const char* HTML_UTF8_BOM = "\xEF\xBB\xBF";
constexpr int HTML_BOM_LENGTH = 3;
// The address prefix of links the view keeps for itself.
constexpr const char* HTML_APP_PREFIX = "app:";

// The HTML editing control whose messages pass on unchanged (the browser's own menu stays).
class CHtmlEditCtrlEx : public CHtmlEditCtrl {
    DECLARE_DYNCREATE(CHtmlEditCtrlEx)
public:
    BOOL PreTranslateMessage(MSG* msg) override { return CWnd::PreTranslateMessage(msg); }
};

class dlg_html_ctrl : public CHtmlEditCtrlEx {
public:
    // The document's HTML; a leading byte-order mark is dropped.
    HRESULT get_html_text(CString& out);
    // Sets the document's HTML, a leading UTF-8 byte-order mark dropped first.
    HRESULT set_html_text(const CString& text);
    BOOL OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;

    cl_html_box* owner = nullptr;
    CString text;
};

class cl_html_box : public cl_dialog_item {
public:
    cl_html_box(const CString& name, UINT control_type, cl_dialog_item* parent);
    ~cl_html_box() override;

    int create_html_box(cl_dynamic_dialog* dialog);
    // No exchange: the document is empty until the dialog's HTML message fills it.
    void DoDataExchange(CDataExchange* dx) override;
    CString get_item_text() override;
    void set_item_text(const CString& value) override;

    dlg_html_ctrl html;
};

// A browser view filling its parent's client area.
class cl_html_window : public CHtmlView {
public:
    cl_html_window(CWnd* parent, bool visible);
    ~cl_html_window() override;

    // Navigates with the arguments as the browser takes them; post data of length 0 is sent
    // with the length of its text.
    HRESULT Navigate2(LPCSTR url, DWORD flags, LPCSTR target_frame, LPCSTR headers, const void* post_data,
                      DWORD post_length);
    // "app:" links (in any letter case) are cancelled and their rest goes to on_app_command.
    void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR target_frame, std::vector<BYTE>& posted_data, LPCSTR headers,
                           BOOL* cancel) override;
    void OnDownloadComplete() override;
    void OnDocumentComplete(LPCSTR url) override;
    // What an "app:" link asks for; nothing here (a view of its own gives it meaning).
    virtual void on_app_command(const CString& command);
    void OnDestroy();
    int OnMouseActivate(CWnd* desktop, UINT hit, UINT message);

protected:
    DECLARE_MESSAGE_MAP()
};
