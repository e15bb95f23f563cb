// CWnd: wrapping window handles, creation, the framework's window procedure, message-map
// dispatch with reflection to controls, the PreTranslateMessage chain and the modal loop.
#include <unordered_map>

#include "platform/debug.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/ui_internal.h"

// Keeps a process-wide table from window handles to wrapper objects and sends every message of a
// wrapped window through AfxWndProc, WindowProc and OnWndMsg into the class's chain of message
// maps. A wrapper becomes permanent through Attach, either by SubclassWindow or inside CreateEx,
// where the creating pointer set before CreateWindowExA is picked up by zev_ui_window_created.
// Handles with no permanent wrapper get temporary ones from FromHandle, which the table owns until
// zev_free_temporary_windows or zev_ui_forget_window drops them. Notifications that a control
// sends about itself are offered to the control's own wrapper as reflected messages before the
// parent's map sees them. A shared alive flag lets the procedure notice when a handler deleted its
// own object in the middle of a message.
const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Walks from this class up the m_pBaseClass links, so a class counts as derived from itself,
    // and a null base never matches because the loop ends on null.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return TRUE;
    return FALSE;
}

namespace {

// permanent points at objects it does not own, while temporary owns its wrappers; creating hands
// an object from CreateEx to the created-window hook, and ctlcolor_kind holds the offset of the
// last colour message from WM_CTLCOLORMSGBOX.
struct Maps {
    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
    CWnd* creating = nullptr;
    UINT ctlcolor_kind = 0;
};

Maps& maps()
{
    // Allocated once and never freed, so wrappers destroyed late during static destruction can
    // still reach the table.
    static Maps* m = new Maps;
    return *m;
}

BOOL pretranslate(MSG* msg)
{
    // From the window of the message up to its top-level window, each wrapper may take it.
    for (HWND h = msg->hwnd; h; h = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (w && w->PreTranslateMessage(msg)) return TRUE;
        // If a handler destroyed the target window, the message is reported as taken so that
        // nothing dispatches it to a dead handle.
        if (!IsWindow(msg->hwnd)) return TRUE;
    }
    return FALSE;
}

// Given to the GDI layer so it can turn a wrapper into its handle; a null wrapper yields a null
// handle.
HWND hwnd_of(const CWnd* w) { return w ? w->m_hWnd : nullptr; }

void install()
{
    // Runs once only; both the CWnd constructor and the created-window hook call it, so the hooks
    // are in place as soon as any wrapper exists.
    static bool done = false;
    if (done) return;
    done = true;
    zev_set_pretranslate_hook(pretranslate);
    zev_gdi_set_hwnd_of(hwnd_of);
}

// Relies on the seven WM_CTLCOLOR* codes being consecutive, from MSGBOX to STATIC.
bool is_ctlcolor(UINT m) { return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC; }

// Calls the map entries of the object's class chain that match; true once one takes it.
BOOL dispatch(CWnd* w, UINT message, bool by_code, UINT code, bool by_id, UINT id, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // The class's own map is searched first, then each base map; the first entry whose handler
    // returns TRUE ends the search, and a handler that returns FALSE lets later entries try.
    for (const AFX_MSGMAP* map = w->GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        // Each entry list ends at the first entry with a null handler.
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->nMessage != message) continue;
            if (by_code && e->nCode != code) continue;
            // The id range is inclusive: an entry for 100 to 105 matches id 103 but not 106.
            if (by_id && (id < e->nID || id > e->nLastID)) continue;
            if (e->pfn(w, wp, lp, result)) return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

void zev_set_creating_window(CWnd* window) { maps().creating = window; }

UINT zev_ctlcolor_kind() { return maps().ctlcolor_kind; }

// Called for each new handle; only a window created while a CreateEx is pending gets a wrapper
// here.
void zev_ui_window_created(HWND h)
{
    install();
    auto& m = maps();
    CWnd* w = m.creating;
    if (!w) return;
    // The pointer is cleared before Attach, so windows created later, for example by this window's
    // handlers, are not bound to the same object.
    m.creating = nullptr;
    w->Attach(h);
    // The class procedure is saved before AfxWndProc replaces it, so DefWindowProc can pass
    // unhandled messages on to it.
    w->m_pfnSuper = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_WNDPROC));
    SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
    w->PreSubclassWindow();
}

void zev_ui_forget_window(HWND h)
{
    auto& m = maps();
    m.temporary.erase(h);
}

LRESULT AfxWndProc(HWND h, UINT message, WPARAM wp, LPARAM lp)
{
    // Handles with no permanent wrapper, including ones whose object already went away, get only
    // the default procedure.
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (!w) return DefWindowProcA(h, message, wp, lp);
    // A copy of the shared flag outlives the object, so it can still be read if WindowProc deleted
    // w.
    std::shared_ptr<bool> alive = w->zev_alive;
    LRESULT r = w->WindowProc(message, wp, lp);
    // Cleanup runs only when the object survived the message and is still the one bound to h.
    if (message == WM_NCDESTROY && *alive && CWnd::FromHandlePermanent(h) == w) {
        // The window is gone: the object lets go of it, then may delete itself.
        WNDPROC super = w->m_pfnSuper;
        w->Detach();
        if (super) SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        w->PostNcDestroy();
    }
    return r;
}

CWnd::CWnd() { install(); }

// The flag is cleared first so frames of AfxWndProc or WindowProc still on the stack stop touching
// this object.
CWnd::~CWnd()
{
    *zev_alive = false;
    auto& m = maps();
    auto it = m_hWnd ? m.permanent.find(m_hWnd) : m.permanent.end();
    if (it != m.permanent.end() && it->second == this) {
        // A window whose object goes first is destroyed with it, without the object: its
        // messages go to the window's own procedure.
        HWND h = m_hWnd;
        m.permanent.erase(it);
        if (m_pfnSuper && IsWindow(h)) SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        if (IsWindow(h)) ::DestroyWindow(h);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND h)
{
    auto& m = maps();
    auto it = m.permanent.find(h);
    return it == m.permanent.end() ? nullptr : it->second;
}

// Order: permanent wrapper, then a check that the handle is a live window, then a cached
// temporary, and last a new temporary owned by the table.
CWnd* CWnd::FromHandle(HWND h)
{
    if (!h) return nullptr;
    if (CWnd* w = FromHandlePermanent(h)) return w;
    if (!IsWindow(h)) return nullptr;
    auto& m = maps();
    auto it = m.temporary.find(h);
    if (it != m.temporary.end()) return it->second.get();
    auto w = std::make_unique<CWnd>();
    // m_hWnd is set directly rather than through Attach, so the temporary never enters the
    // permanent table and never subclasses the window.
    w->m_hWnd = h;
    CWnd* raw = w.get();
    m.temporary[h] = std::move(w);
    return raw;
}

void zev_free_temporary_windows() { maps().temporary.clear(); }

BOOL CWnd::Attach(HWND h)
{
    // Fails on a null handle, on an object already bound, or on a handle that already has a
    // permanent wrapper.
    if (!h || m_hWnd || FromHandlePermanent(h)) return FALSE;
    m_hWnd = h;
    maps().permanent[h] = this;
    // A temporary wrapper for the same handle is destroyed, so any pointer to it obtained earlier
    // from FromHandle is no longer valid.
    maps().temporary.erase(h);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        auto& m = maps();
        auto it = m.permanent.find(h);
        // Only erases the entry when it names this object; m_hWnd is cleared and the old handle
        // returned in every case.
        if (it != m.permanent.end() && it->second == this) m.permanent.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND h)
{
    if (!IsWindow(h) || !Attach(h)) return FALSE;
    PreSubclassWindow();
    // SetWindowLongPtrA returns the previous procedure, which becomes the one DefWindowProc
    // forwards to.
    m_pfnSuper = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent) return FALSE;
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, int(id)));
}

HWND CWnd::UnsubclassWindow()
{
    if (m_pfnSuper && m_hWnd) SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, int x, int y, int w, int h, HWND parent,
                    HMENU menu_or_id, LPVOID param)
{
    if (m_hWnd) return FALSE;
    // Braces follow CREATESTRUCT's field order, which is why height comes before width and y
    // before x.
    CREATESTRUCT cs{param, nullptr, menu_or_id, parent, h, w, y, x, LONG(style), text, class_name, ex_style};
    // PreCreateWindow may change any field, and the changed fields are what CreateWindowExA
    // receives, except param, which is passed unchanged.
    if (!PreCreateWindow(cs)) return FALSE;
    // The pending pointer lets the created-window hook attach this object while the window is
    // still being built; it is cleared afterwards in case creation failed before the hook ran.
    maps().creating = this;
    HWND made = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass ? cs.lpszClass : "Static", cs.lpszName, DWORD(cs.style), cs.x,
                                  cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, nullptr, param);
    maps().creating = nullptr;
    return made != nullptr;
}

BOOL CWnd::CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id, LPVOID param)
{
    // A rect of {10, 20, 110, 70} becomes x 10, y 20, width 100, height 50; the id travels in the
    // menu slot.
    return CreateEx(ex_style, class_name, text, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(uintptr_t(id)), param);
}

BOOL CWnd::Create(LPCSTR class_name, LPCSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id, void*)
{
    // Always adds WS_CHILD and uses no extended style.
    return CreateEx(0, class_name, text, style | WS_CHILD, r, parent, id);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wp, LPARAM lp)
{
    std::shared_ptr<bool> alive = zev_alive;
    // The outer message is saved and put back afterwards, so after a nested message Default again
    // replays the outer one; nothing is written if the object was deleted.
    zev_current_msg saved = m_current;
    m_current = zev_current_msg{message, wp, lp};
    LRESULT r = 0;
    try {
        if (!OnWndMsg(message, wp, lp, &r) && *alive) r = DefWindowProc(message, wp, lp);
    } catch (...) {
        if (*alive) m_current = saved;
        throw;
    }
    if (*alive) m_current = saved;
    return r;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wp, LPARAM lp)
{
    if (m_pfnSuper) return CallWindowProcA(m_pfnSuper, m_hWnd, message, wp, lp);
    return ::DefWindowProcA(m_hWnd, message, wp, lp);
}

// Replays the message currently being handled, with its original parameters, to the saved or
// default procedure.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wp, m_current.lp); }

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    // A map holding only the terminator and no base map, so every chain of maps ends here.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wp, lp)) return FALSE;
        // A handled WM_COMMAND always reports 1 as its result.
        if (result) *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!lp) return FALSE;
        return OnNotify(wp, lp, result ? result : &r);
    }
    // Messages a control sends about itself go back to the control first.
    HWND child = nullptr;
    // The control is found from the item struct for drawing, by the id in wp for measuring, and
    // from lp for colour and scroll-bar messages.
    if (message == WM_DRAWITEM && lp) child = reinterpret_cast<LPDRAWITEMSTRUCT>(lp)->hwndItem;
    else if (message == WM_MEASUREITEM && lp) child = ::GetDlgItem(m_hWnd, int(wp));
    else if (is_ctlcolor(message) || ((message == WM_HSCROLL || message == WM_VSCROLL) && lp)) child = reinterpret_cast<HWND>(lp);
    // A window never reflects a message to itself.
    if (child && child != m_hWnd) {
        CWnd* c = FromHandlePermanent(child);
        // Set before the child's handler runs so it can read the kind through zev_ctlcolor_kind;
        // WM_CTLCOLORSTATIC gives 6.
        if (is_ctlcolor(message)) maps().ctlcolor_kind = message - WM_CTLCOLORMSGBOX;
        if (c && c->OnChildNotify(message, wp, lp, result ? result : &r)) return TRUE;
    }
    UINT lookup = message;
    if (is_ctlcolor(message)) {
        maps().ctlcolor_kind = message - WM_CTLCOLORMSGBOX;
        // All seven colour messages reach the map under the single WM_CTLCOLOR entry.
        lookup = WM_CTLCOLOR;
    }
    // When the caller passes no result pointer, a local one is used so handlers always have
    // somewhere to write.
    return dispatch(this, lookup, false, 0, false, 0, wp, lp, result ? result : &r);
}

BOOL CWnd::OnCommand(WPARAM wp, LPARAM lp)
{
    // lp is zero for menu and accelerator commands, which therefore skip reflection.
    HWND control = reinterpret_cast<HWND>(lp);
    LRESULT r = 0;
    if (control && control != m_hWnd) {
        CWnd* c = FromHandlePermanent(control);
        if (c && c->OnChildNotify(WM_COMMAND, wp, lp, &r)) return TRUE;
    }
    // Matched on the notification code in the high word and the id in the low word: BN_CLICKED
    // from id 1001 matches entries for BN_CLICKED whose range covers 1001.
    return dispatch(this, WM_COMMAND, true, HIWORD(wp), true, LOWORD(wp), wp, lp, &r);
}

BOOL CWnd::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result)
{
    auto* h = reinterpret_cast<NMHDR*>(lp);
    if (!h) return FALSE;
    if (h->hwndFrom && h->hwndFrom != m_hWnd) {
        CWnd* c = FromHandlePermanent(h->hwndFrom);
        if (c && c->OnChildNotify(WM_NOTIFY, wp, lp, result)) return TRUE;
    }
    UINT id = UINT(h->idFrom);
    // A tip for a control names the control by its handle; the map matches its id.
    if (h->code == TTN_NEEDTEXTA || h->code == TTN_NEEDTEXTW) {
        HWND control = reinterpret_cast<HWND>(h->idFrom);
        // The id is replaced only when idFrom holds a live window handle; otherwise it stays as
        // given.
        if (IsWindow(control)) id = UINT(::GetDlgCtrlID(control));
    }
    return dispatch(this, WM_NOTIFY, true, h->code, true, id, wp, lp, result);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    return ReflectChildNotify(message, wp, lp, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result)
{
    switch (message) {
    case WM_COMMAND:
        // A reflected command is matched on its code alone, with no id check, since the control
        // receives it about itself.
        return dispatch(this, WM_REFLECT_BASE + WM_COMMAND, true, HIWORD(wp), false, 0, wp, lp, result);
    case WM_NOTIFY: {
        auto* h = reinterpret_cast<NMHDR*>(lp);
        return h && dispatch(this, WM_REFLECT_BASE + WM_NOTIFY, true, h->code, false, 0, wp, lp, result);
    }
    case WM_DRAWITEM:
        // Drawing and measuring are handed to the zev_reflect functions instead of the message
        // map; TRUE is reported only when they took the item.
        if (zev_reflect_draw_item(reinterpret_cast<LPDRAWITEMSTRUCT>(lp))) {
            if (result) *result = TRUE;
            return TRUE;
        }
        return FALSE;
    case WM_MEASUREITEM:
        if (zev_reflect_measure_item(reinterpret_cast<LPMEASUREITEMSTRUCT>(lp))) {
            if (result) *result = TRUE;
            return TRUE;
        }
        return FALSE;
    case WM_HSCROLL:
    case WM_VSCROLL:
        return dispatch(this, WM_REFLECT_BASE + message, false, 0, false, 0, wp, lp, result);
    }
    // All colour variants reflect under the single WM_CTLCOLOR entry.
    if (is_ctlcolor(message)) return dispatch(this, WM_REFLECT_BASE + WM_CTLCOLOR, false, 0, false, 0, wp, lp, result);
    return FALSE;
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    // Replays the parent's current message to the child's wrapper; both child and parent must have
    // permanent wrappers.
    CWnd* c = FromHandlePermanent(child);
    CWnd* parent = c ? FromHandlePermanent(::GetParent(child)) : nullptr;
    if (!c || !parent) return FALSE;
    LRESULT r = 0;
    return c->OnChildNotify(parent->m_current.message, parent->m_current.wp, parent->m_current.lp, result ? result : &r);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::ContinueModal() { return m_bContinueModal; }

void CWnd::EndModalLoop(int result)
{
    // The stored result wins over what the modal loop returns, unless it is still -1.
    m_nModalResult = result;
    m_bContinueModal = FALSE;
    if (m_hWnd) ::EndDialog(m_hWnd, result);
}

int CWnd::RunModalLoop(DWORD)
{
    // The flag is set even when there is no window, in which case -1 is returned without running a
    // loop.
    m_bContinueModal = TRUE;
    if (!m_hWnd) return -1;
    INT_PTR r = zev_run_modal_loop(m_hWnd, IDCANCEL);
    m_bContinueModal = FALSE;
    return m_nModalResult != -1 ? m_nModalResult : int(r);
}

BOOL CWnd::UpdateData(BOOL save)
{
    CDataExchange dx(this, save);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// These helpers may return temporary wrappers, which stay valid only until the temporary table is
// cleared.
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(GetAncestor(m_hWnd, GA_ROOT)); }

CWnd* CWnd::SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr)); }

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const
{
    return FromHandle(::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}

void CWnd::GetWindowText(CString& text) const
{
    int n = ::GetWindowTextLengthA(m_hWnd);
    // One extra byte for the terminator; the text is built from the count actually copied, which
    // may be less than the length first reported.
    std::string buf(size_t(n) + 1, '\0');
    int got = ::GetWindowTextA(m_hWnd, buf.data(), n + 1);
    text = CString(buf.c_str(), got);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND h = ::GetDlgItem(m_hWnd, id);
    text.Empty();
    if (!h) return 0;
    // FromHandle cannot return null here, since GetDlgItem only returns live child handles.
    FromHandle(h)->GetWindowText(text);
    return text.GetLength();
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    // Returns FALSE without touching the window when the new style equals the old one.
    DWORD s = GetStyle(), n = (s & ~remove) | add;
    if (s == n) return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, LONG(n));
    // Move, size, z-order and activation are always suppressed, so only the caller's frame or
    // redraw flags take effect.
    if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    DWORD s = GetExStyle(), n = (s & ~remove) | add;
    if (s == n) return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, LONG(n));
    if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
{
    // The special HWND constants arrive disguised as wrapper pointers and are compared by value
    // before any pointer is dereferenced.
    HWND a = after == reinterpret_cast<const CWnd*>(HWND_TOPMOST) ? HWND_TOPMOST
           : after == reinterpret_cast<const CWnd*>(HWND_NOTOPMOST) ? HWND_NOTOPMOST
           : after == reinterpret_cast<const CWnd*>(HWND_BOTTOM) ? HWND_BOTTOM
           : after ? after->m_hWnd : nullptr;
    return ::SetWindowPos(m_hWnd, a, x, y, cx, cy, flags);
}

void CWnd::ClientToScreen(LPRECT r) const
{
    // Each corner is converted on its own, so the rect keeps its width and height.
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ::ClientToScreen(m_hWnd, &a);
    ::ClientToScreen(m_hWnd, &b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPRECT r) const
{
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

// The rect is passed as its two corner points.
void CWnd::MapWindowPoints(CWnd* to, LPRECT r) const { ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(r), 2); }

void CWnd::CenterWindow(CWnd* alternate)
{
    // Centres over the screen unless there is an alternate window or a parent.
    RECT me, area{0, 0, zev_screen_width(), zev_screen_height()};
    ::GetWindowRect(m_hWnd, &me);
    HWND around = alternate ? alternate->m_hWnd : ::GetParent(m_hWnd);
    if (around) ::GetWindowRect(around, &area);
    int w = me.right - me.left, h = me.bottom - me.top;
    // Over an area from 0 to 800, a window 200 wide gets x = 0 + (800 - 200) / 2 = 300.
    int x = area.left + (area.right - area.left - w) / 2, y = area.top + (area.bottom - area.top - h) / 2;
    POINT p{x, y};
    // A child window is placed in its parent's client coordinates, so the screen point is
    // converted first.
    if (GetStyle() & WS_CHILD) ::ScreenToClient(::GetParent(m_hWnd), &p);
    ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::SendMessageToDescendants(UINT m, WPARAM wp, LPARAM lp, BOOL deep)
{
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        ::SendMessageA(c, m, wp, lp);
        // The handler may have destroyed the child, so recursion only continues into windows that
        // still exist, through temporary wrappers where needed.
        if (deep && IsWindow(c)) FromHandle(c)->SendMessageToDescendants(m, wp, lp, TRUE);
    }
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    HGDIOBJ f = reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    // A null font handle yields null rather than a wrapper.
    return f ? static_cast<CFont*>(CGdiObject::FromHandle(f)) : nullptr;
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
// A null device context returns 0 without calling ReleaseDC.
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    // Without a caption the application name is used, or an empty string when there is no
    // application or name.
    if (!caption) caption = AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : "";
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

CWnd* CWnd::GetSafeOwner(CWnd* parent, HWND* top)
{
    // The owner is the parent, else the main window, else the active window, and then whichever of
    // these is found is raised to its top-level ancestor.
    HWND h = parent ? parent->m_hWnd : nullptr;
    if (!h && AfxGetMainWnd()) h = AfxGetMainWnd()->m_hWnd;
    if (!h) h = ::GetActiveWindow();
    if (h) h = GetAncestor(h, GA_ROOT);
    if (top) *top = h;
    return FromHandle(h);
}

CWnd* AfxGetMainWnd() { return AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr; }

int AfxMessageBox(LPCSTR text, UINT type, UINT)
{
    CWnd* owner = CWnd::GetSafeOwner();
    const char* caption = AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : "";
    // The third argument is ignored.
    return ::MessageBoxA(owner ? owner->m_hWnd : nullptr, text, caption, type);
}

BOOL CWinApp::PumpMessage()
{
    MSG m;
    // FALSE only when GetMessageA returns zero, which happens on WM_QUIT.
    if (!::GetMessageA(&m, nullptr, 0, 0)) return FALSE;
    zev_pump_one(m);
    return TRUE;
}
