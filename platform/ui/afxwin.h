// The framework's window classes over the headless window system: CObject with run-time
// classes, CWnd with message maps, reflection and the modal loop, CDialog with in-memory
// templates, and data exchange (DDX).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/gdi_mfc.h"
#include "platform/globalmem.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/winuser.h"
#include "platform/winapp.h"

// The framework's module-state guard: one module, nothing to switch.
struct AFX_MAINTAIN_STATE2 {
    // Takes the module state and keeps nothing, so guard declarations compile and cost nothing.
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE*) {}
};

// ---- run-time classes ------------------------------------------------------------------------
class CObject;
// There is one static record per class. m_pBaseClass links to the base's record, which is how
// IsDerivedFrom can relate two classes.
struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    CObject* (*m_pfnCreateObject)();
    // IMPLEMENT_DYNAMIC stores a null factory, so those classes yield null here.
    // IMPLEMENT_DYNCREATE's factory returns a new object that the caller then owns.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    virtual ~CObject() = default;
    static const CRuntimeClass classCObject;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    // GetRuntimeClass is virtual, so the check starts from the most derived class's record, even
    // when called through a base pointer.
    BOOL IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
};

// Token pasting turns RUNTIME_CLASS(CWnd) into &CWnd::classCWnd. The class must therefore have the
// static member that DECLARE_DYNAMIC declares.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)
// This leaves the access at public for the members after it. It declares GetRuntimeClass with
// override, so it only compiles in classes derived from CObject.
#define DECLARE_DYNAMIC(class_name)                  \
public:                                              \
    static const CRuntimeClass class##class_name;    \
    const CRuntimeClass* GetRuntimeClass() const override;
// IMPLEMENT_DYNCREATE's factory uses `new class_name`, so the class needs an accessible default
// constructor.
#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();
#define IMPLEMENT_DYNAMIC(class_name, base_name)                                                               \
    const CRuntimeClass class_name::class##class_name = {#class_name, RUNTIME_CLASS(base_name), nullptr};      \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return &class##class_name; }
#define IMPLEMENT_DYNCREATE(class_name, base_name)                                                                       \
    CObject* class_name::CreateObject() { return new class_name; }                                                       \
    const CRuntimeClass class_name::class##class_name = {#class_name, RUNTIME_CLASS(base_name), &class_name::CreateObject}; \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return &class##class_name; }
// The object expression is evaluated up to three times, so pass a plain variable. The result is
// null both for a null object and for one of another class.
#define DYNAMIC_DOWNCAST(class_name, object) \
    ((object) && (object)->IsKindOf(RUNTIME_CLASS(class_name)) ? static_cast<class_name*>(object) : nullptr)
// No run-time check is made: a wrong class gives an unchecked cast.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
};

// ---- message maps ----------------------------------------------------------------------------
class CWnd;
// Messages reflected back to the control that caused them.
#define WM_REFLECT_BASE 0xBC00

// END_MESSAGE_MAP ends the entry array with a sentinel whose message is 0 and whose handler is
// null.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;   // the message (WM_COMMAND and WM_NOTIFY entries match by code and id)
    UINT nCode;      // control notification code
    UINT nID;        // control id, or the first of a range
    UINT nLastID;    // the last of a range
    // Calls the handler; false when it declines (the _EX forms) so the message goes on.
    BOOL (*pfn)(CWnd* target, WPARAM wp, LPARAM lp, LRESULT* result);
};
// pfnGetBaseMap leads to the base class's map, so entries of every class up the chain can be
// reached from a derived class's map.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// This switches to protected access, so members declared after it in the class are protected
// unless another specifier follows.
#define DECLARE_MESSAGE_MAP()                       \
protected:                                          \
    static const AFX_MSGMAP* GetThisMessageMap();   \
    const AFX_MSGMAP* GetMessageMap() const override;

// BEGIN defines the typedefs ThisClass and TheBaseClass, which the entry macros and END rely on.
// Entries go between BEGIN and END, each entry macro supplying its own trailing comma.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                 \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }          \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                            \
    {                                                                                          \
        typedef theClass ThisClass;                                                            \
        typedef baseClass TheBaseClass;                                                        \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// The map is a function-local static, built once on first use. The base class must provide a
// GetThisMessageMap reachable from this class.
#define END_MESSAGE_MAP()                                                                      \
    {0, 0, 0, 0, nullptr}                                                                      \
    };                                                                                         \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                        \
    }

// This cast assumes the window object really is the class whose map holds the entry.
#define ZEV_MSG_THIS(w) static_cast<ThisClass*>(w)
// The entry's handler is a captureless lambda, which converts to the plain function pointer in
// pfn. The body must end by returning a BOOL, and the void casts keep unused parameters from
// warning.
#define ZEV_MSG_ENTRY(msg, code, id, last, body) \
    {UINT(msg), UINT(code), UINT(id), UINT(last), [](CWnd* w_, WPARAM wp_, LPARAM lp_, LRESULT* r_) -> BOOL { (void)w_; (void)wp_; (void)lp_; (void)r_; body }},

// Command entries match any notification code (nCode 0) for exactly one id. The handler takes no
// arguments, and the entry returns TRUE, so the message is consumed.
#define ON_COMMAND(id, fn) ZEV_MSG_ENTRY(WM_COMMAND, 0, id, id, (ZEV_MSG_THIS(w_)->*fn)(); return TRUE;)
// The handler receives the command id from LOWORD(wp). For example, command 1005 matching the
// range 1000 to 1010 calls fn(1005).
#define ON_COMMAND_RANGE(first, last, fn) ZEV_MSG_ENTRY(WM_COMMAND, 0, first, last, (ZEV_MSG_THIS(w_)->*fn)(UINT(LOWORD(wp_))); return TRUE;)
// Unlike ON_COMMAND, this entry also requires the notification code to match.
#define ON_CONTROL(code, id, fn) ZEV_MSG_ENTRY(WM_COMMAND, code, id, id, (ZEV_MSG_THIS(w_)->*fn)(); return TRUE;)
#define ON_CONTROL_RANGE(code, first, last, fn) ZEV_MSG_ENTRY(WM_COMMAND, code, first, last, (ZEV_MSG_THIS(w_)->*fn)(UINT(LOWORD(wp_))); return TRUE;)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DBLCLK, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
// The handler gets the NMHDR that lp points to and the result pointer, so it can set the message's
// result itself.
#define ON_NOTIFY(code, id, fn) \
    ZEV_MSG_ENTRY(WM_NOTIFY, code, id, id, (ZEV_MSG_THIS(w_)->*fn)(reinterpret_cast<NMHDR*>(lp_), r_); return TRUE;)
#define ON_NOTIFY_RANGE(code, first, last, fn) \
    ZEV_MSG_ENTRY(WM_NOTIFY, code, first, last, (ZEV_MSG_THIS(w_)->*fn)(UINT(reinterpret_cast<NMHDR*>(lp_)->idFrom), reinterpret_cast<NMHDR*>(lp_), r_); return TRUE;)
// The handler's BOOL becomes the entry's return, so FALSE lets the message go on. ON_NOTIFY_EX
// passes the map's id, while the range form passes the sender's idFrom.
#define ON_NOTIFY_EX(code, id, fn) \
    ZEV_MSG_ENTRY(WM_NOTIFY, code, id, id, return (ZEV_MSG_THIS(w_)->*fn)(UINT(id), reinterpret_cast<NMHDR*>(lp_), r_);)
#define ON_NOTIFY_EX_RANGE(code, first, last, fn) \
    ZEV_MSG_ENTRY(WM_NOTIFY, code, first, last, return (ZEV_MSG_THIS(w_)->*fn)(UINT(reinterpret_cast<NMHDR*>(lp_)->idFrom), reinterpret_cast<NMHDR*>(lp_), r_);)
// Reflected entries are keyed on WM_REFLECT_BASE plus the original message with id 0. A reflected
// WM_NOTIFY (0x004E) is 0xBC4E, and a reflected WM_COMMAND (0x0111) is 0xBD11.
#define ON_NOTIFY_REFLECT(code, fn) \
    ZEV_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, (ZEV_MSG_THIS(w_)->*fn)(reinterpret_cast<NMHDR*>(lp_), r_); return TRUE;)
#define ON_NOTIFY_REFLECT_EX(code, fn) \
    ZEV_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, return (ZEV_MSG_THIS(w_)->*fn)(reinterpret_cast<NMHDR*>(lp_), r_);)
#define ON_CONTROL_REFLECT(code, fn) ZEV_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, (ZEV_MSG_THIS(w_)->*fn)(); return TRUE;)
#define ON_CONTROL_REFLECT_EX(code, fn) ZEV_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, return (ZEV_MSG_THIS(w_)->*fn)();)
#define ON_BN_CLICKED_REFLECT(fn) ON_CONTROL_REFLECT(BN_CLICKED, fn)
// The handler's LRESULT is written through r_ without a null check, so whoever runs the entry must
// pass a result pointer.
#define ON_MESSAGE(msg, fn) ZEV_MSG_ENTRY(msg, 0, 0, 0, *r_ = (ZEV_MSG_THIS(w_)->*fn)(wp_, lp_); return TRUE;)

// The words are read as signed 16-bit values, so points left of or above the client area come out
// negative: a low word of 0xFFFB gives x = -5.
#define ZEV_PT(lp) CPoint(short(LOWORD(lp)), short(HIWORD(lp)))
// Entries whose handler returns a value store it through r_ as the message result. Void handlers
// leave the result as it was.
#define ON_WM_CREATE() ZEV_MSG_ENTRY(WM_CREATE, 0, 0, 0, *r_ = ZEV_MSG_THIS(w_)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lp_)); return TRUE;)
#define ON_WM_NCCREATE() ZEV_MSG_ENTRY(WM_NCCREATE, 0, 0, 0, *r_ = ZEV_MSG_THIS(w_)->OnNcCreate(reinterpret_cast<LPCREATESTRUCT>(lp_)); return TRUE;)
#define ON_WM_DESTROY() ZEV_MSG_ENTRY(WM_DESTROY, 0, 0, 0, ZEV_MSG_THIS(w_)->OnDestroy(); return TRUE;)
#define ON_WM_NCDESTROY() ZEV_MSG_ENTRY(WM_NCDESTROY, 0, 0, 0, ZEV_MSG_THIS(w_)->OnNcDestroy(); return TRUE;)
// lp carries the new client width in its low word and the height in its high word. wp is the
// sizing type.
#define ON_WM_SIZE() ZEV_MSG_ENTRY(WM_SIZE, 0, 0, 0, ZEV_MSG_THIS(w_)->OnSize(UINT(wp_), short(LOWORD(lp_)), short(HIWORD(lp_))); return TRUE;)
#define ON_WM_MOVE() ZEV_MSG_ENTRY(WM_MOVE, 0, 0, 0, ZEV_MSG_THIS(w_)->OnMove(short(LOWORD(lp_)), short(HIWORD(lp_))); return TRUE;)
#define ON_WM_PAINT() ZEV_MSG_ENTRY(WM_PAINT, 0, 0, 0, ZEV_MSG_THIS(w_)->OnPaint(); return TRUE;)
// wp is the DC handle, wrapped by CDC::FromHandle for the handler.
#define ON_WM_ERASEBKGND() ZEV_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0, *r_ = ZEV_MSG_THIS(w_)->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wp_))); return TRUE;)
#define ON_WM_TIMER() ZEV_MSG_ENTRY(WM_TIMER, 0, 0, 0, ZEV_MSG_THIS(w_)->OnTimer(UINT_PTR(wp_)); return TRUE;)
#define ON_WM_CLOSE() ZEV_MSG_ENTRY(WM_CLOSE, 0, 0, 0, ZEV_MSG_THIS(w_)->OnClose(); return TRUE;)
#define ON_WM_SHOWWINDOW() ZEV_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, ZEV_MSG_THIS(w_)->OnShowWindow(BOOL(wp_), UINT(lp_)); return TRUE;)
#define ON_WM_MOUSEMOVE() ZEV_MSG_ENTRY(WM_MOUSEMOVE, 0, 0, 0, ZEV_MSG_THIS(w_)->OnMouseMove(UINT(wp_), ZEV_PT(lp_)); return TRUE;)
#define ON_WM_LBUTTONDOWN() ZEV_MSG_ENTRY(WM_LBUTTONDOWN, 0, 0, 0, ZEV_MSG_THIS(w_)->OnLButtonDown(UINT(wp_), ZEV_PT(lp_)); return TRUE;)
#define ON_WM_LBUTTONUP() ZEV_MSG_ENTRY(WM_LBUTTONUP, 0, 0, 0, ZEV_MSG_THIS(w_)->OnLButtonUp(UINT(wp_), ZEV_PT(lp_)); return TRUE;)
#define ON_WM_LBUTTONDBLCLK() ZEV_MSG_ENTRY(WM_LBUTTONDBLCLK, 0, 0, 0, ZEV_MSG_THIS(w_)->OnLButtonDblClk(UINT(wp_), ZEV_PT(lp_)); return TRUE;)
#define ON_WM_RBUTTONDOWN() ZEV_MSG_ENTRY(WM_RBUTTONDOWN, 0, 0, 0, ZEV_MSG_THIS(w_)->OnRButtonDown(UINT(wp_), ZEV_PT(lp_)); return TRUE;)
#define ON_WM_RBUTTONUP() ZEV_MSG_ENTRY(WM_RBUTTONUP, 0, 0, 0, ZEV_MSG_THIS(w_)->OnRButtonUp(UINT(wp_), ZEV_PT(lp_)); return TRUE;)
#define ON_WM_MOUSEHOVER() ZEV_MSG_ENTRY(WM_MOUSEHOVER, 0, 0, 0, ZEV_MSG_THIS(w_)->OnMouseHover(UINT(wp_), ZEV_PT(lp_)); return TRUE;)
#define ON_WM_MOUSELEAVE() ZEV_MSG_ENTRY(WM_MOUSELEAVE, 0, 0, 0, ZEV_MSG_THIS(w_)->OnMouseLeave(); return TRUE;)
// wp is the top-level window being activated, the low word of lp is the hit-test code, and the
// high word is the mouse message.
#define ON_WM_MOUSEACTIVATE() \
    ZEV_MSG_ENTRY(WM_MOUSEACTIVATE, 0, 0, 0, *r_ = ZEV_MSG_THIS(w_)->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(wp_)), LOWORD(lp_), HIWORD(lp_)); return TRUE;)
#define ON_WM_KEYDOWN() ZEV_MSG_ENTRY(WM_KEYDOWN, 0, 0, 0, ZEV_MSG_THIS(w_)->OnKeyDown(UINT(wp_), LOWORD(lp_), HIWORD(lp_)); return TRUE;)
#define ON_WM_KEYUP() ZEV_MSG_ENTRY(WM_KEYUP, 0, 0, 0, ZEV_MSG_THIS(w_)->OnKeyUp(UINT(wp_), LOWORD(lp_), HIWORD(lp_)); return TRUE;)
#define ON_WM_CHAR() ZEV_MSG_ENTRY(WM_CHAR, 0, 0, 0, ZEV_MSG_THIS(w_)->OnChar(UINT(wp_), LOWORD(lp_), HIWORD(lp_)); return TRUE;)
// The low word of wp is the scroll request and the high word is the thumb position. lp is the
// scroll bar's handle, which FromHandle may wrap as a temporary window object.
#define ON_WM_HSCROLL() \
    ZEV_MSG_ENTRY(WM_HSCROLL, 0, 0, 0, ZEV_MSG_THIS(w_)->OnHScroll(LOWORD(wp_), HIWORD(wp_), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lp_)))); return TRUE;)
#define ON_WM_VSCROLL() \
    ZEV_MSG_ENTRY(WM_VSCROLL, 0, 0, 0, ZEV_MSG_THIS(w_)->OnVScroll(LOWORD(wp_), HIWORD(wp_), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lp_)))); return TRUE;)
// Reflected scrolling goes to the control's own HScroll or VScroll with just the request and
// position.
#define ON_WM_HSCROLL_REFLECT() ZEV_MSG_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0, ZEV_MSG_THIS(w_)->HScroll(LOWORD(wp_), HIWORD(wp_)); return TRUE;)
#define ON_WM_VSCROLL_REFLECT() ZEV_MSG_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0, ZEV_MSG_THIS(w_)->VScroll(LOWORD(wp_), HIWORD(wp_)); return TRUE;)
// Both entries set the result to TRUE after the handler, whatever the handler did.
#define ON_WM_DRAWITEM() ZEV_MSG_ENTRY(WM_DRAWITEM, 0, 0, 0, ZEV_MSG_THIS(w_)->OnDrawItem(int(wp_), reinterpret_cast<LPDRAWITEMSTRUCT>(lp_)); *r_ = TRUE; return TRUE;)
#define ON_WM_MEASUREITEM() ZEV_MSG_ENTRY(WM_MEASUREITEM, 0, 0, 0, ZEV_MSG_THIS(w_)->OnMeasureItem(int(wp_), reinterpret_cast<LPMEASUREITEMSTRUCT>(lp_)); *r_ = TRUE; return TRUE;)
// WM_CTLCOLOR stands for every WM_CTLCOLOR* message in a map.
#define WM_CTLCOLOR 0x0019
// These kinds tell the handler which WM_CTLCOLOR* message arrived, since one map entry covers all
// of them.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
// The DC comes from wp and the control from lp, while the kind comes from zev_ctlcolor_kind rather
// than from the message arguments. The returned brush becomes the message result.
#define ON_WM_CTLCOLOR()                                                                                                      \
    ZEV_MSG_ENTRY(WM_CTLCOLOR, 0, 0, 0,                                                                                       \
                  *r_ = reinterpret_cast<LRESULT>(ZEV_MSG_THIS(w_)->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wp_)),    \
                                                                                 CWnd::FromHandle(reinterpret_cast<HWND>(lp_)),\
                                                                                 zev_ctlcolor_kind())); return TRUE;)
// The entry reports handled only when CtlColor returns a brush. A null brush declines, so the
// message goes on to normal handling.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                              \
    ZEV_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0,                                                                     \
                  { HBRUSH b_ = ZEV_MSG_THIS(w_)->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wp_)), zev_ctlcolor_kind()); \
                    *r_ = reinterpret_cast<LRESULT>(b_); return b_ != nullptr; })
#define ON_WM_SETFOCUS() ZEV_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0, ZEV_MSG_THIS(w_)->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp_))); return TRUE;)
#define ON_WM_KILLFOCUS() ZEV_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0, ZEV_MSG_THIS(w_)->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp_))); return TRUE;)
#define ON_WM_DROPFILES() ZEV_MSG_ENTRY(WM_DROPFILES, 0, 0, 0, ZEV_MSG_THIS(w_)->OnDropFiles(reinterpret_cast<HDROP>(wp_)); return TRUE;)
// Mapped on WM_HELP, where lp points to the HELPINFO.
#define ON_WM_HELPINFO() ZEV_MSG_ENTRY(WM_HELP, 0, 0, 0, *r_ = ZEV_MSG_THIS(w_)->OnHelpInfo(reinterpret_cast<HELPINFO*>(lp_)); return TRUE;)
#define ON_WM_CONTEXTMENU() ZEV_MSG_ENTRY(WM_CONTEXTMENU, 0, 0, 0, ZEV_MSG_THIS(w_)->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wp_)), ZEV_PT(lp_)); return TRUE;)
// wp is the sending window and lp the COPYDATASTRUCT; the handler's BOOL becomes the result.
#define ON_WM_COPYDATA() \
    ZEV_MSG_ENTRY(WM_COPYDATA, 0, 0, 0, *r_ = ZEV_MSG_THIS(w_)->OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(wp_)), reinterpret_cast<COPYDATASTRUCT*>(lp_)); return TRUE;)
#define ON_WM_GETDLGCODE() ZEV_MSG_ENTRY(WM_GETDLGCODE, 0, 0, 0, *r_ = ZEV_MSG_THIS(w_)->OnGetDlgCode(); return TRUE;)

// The kind (CTLCOLOR_*) of the WM_CTLCOLOR* message being handled.
UINT zev_ctlcolor_kind();

ZEV_DECLARE_HANDLE(HDROP);
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR file, UINT size);
#define DragQueryFile DragQueryFileA
void DragFinish(HDROP drop);
void DragAcceptFiles(HWND window, BOOL accept);
// Drops files on a window as the shell would (WM_DROPFILES); for tests and the driver.
void zev_drop_files(HWND window, const std::vector<std::string>& files);

class CScrollBar;
class CMenu;

// ---- CWnd ---------------------------------------------------------------------------------------
class CWnd : public CCmdTarget {
    // CWnd's record has CCmdTarget as its base, so IsKindOf(RUNTIME_CLASS(CCmdTarget)) can relate
    // every window class to it.
    DECLARE_DYNAMIC(CWnd)
public:
    // This is null until the object is created or attached. Most inline wrappers below pass it
    // straight to the window API without checking.
    HWND m_hWnd = nullptr;

    CWnd();
    ~CWnd() override;
    // Copying is deleted, so no two objects can hold the same m_hWnd and the same zev_alive flag.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // These need an object: test a pointer that may be null first.
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    // FromHandle may give a temporary wrapper that zev_free_temporary_windows deletes at idle, so
    // its pointer must not be kept. The permanent lookup returns only objects the program owns.
    static CWnd* FromHandle(HWND h);
    static CWnd* FromHandlePermanent(HWND h);
    BOOL Attach(HWND h);
    HWND Detach();
    BOOL SubclassWindow(HWND h);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // This is virtual so classes such as the HTML pane's can supply their own signature and window
    // class.
    virtual BOOL Create(LPCSTR class_name, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id, void* context = nullptr);
    virtual BOOL CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, int x, int y, int w, int h,
                          HWND parent, HMENU menu_or_id, LPVOID param = nullptr);
    // This is the form taking a RECT, a parent object and a control id that the derived classes
    // call.
    BOOL CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    // Overridables.
    virtual LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wp, LPARAM lp);
    // Overrides may catch a message before the base dispatch, as the HTML view does for link
    // selection. Returning TRUE, with the result set, marks the message handled.
    virtual BOOL OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wp, LPARAM lp);
    virtual BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result);
    virtual BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void PreSubclassWindow() {}
    virtual BOOL PreCreateWindow(CREATESTRUCT&) { return TRUE; }
    virtual void PostNcDestroy() {}
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int result);
    virtual void DoDataExchange(class CDataExchange*) {}
    // Owner drawing reflected to the control's wrapper (the control classes forward to DrawItem).
    virtual BOOL zev_reflect_draw_item(LPDRAWITEMSTRUCT) { return FALSE; }
    virtual BOOL zev_reflect_measure_item(LPMEASUREITEMSTRUCT) { return FALSE; }
    BOOL ReflectChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result);
    // The result pointer is optional and defaults to null.
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    // Default hands the message recorded in m_current to the window's previous procedure, which is
    // why the default handlers below take no message arguments.
    LRESULT Default();
    int RunModalLoop(DWORD flags = 0);
    BOOL UpdateData(BOOL save_and_validate = TRUE);
    BOOL ExecuteDlgInit(LPVOID) { return TRUE; }

    // Window state.
    CWnd* GetParent() const;
    // This has no separate owner: it always returns the parent.
    CWnd* GetOwner() const { return GetParent(); }
    CWnd* GetTopLevelParent() const;
    CWnd* SetParent(CWnd* parent);
    CWnd* GetDlgItem(int id) const;
    // The handle is written through out unchecked, so out must be valid.
    void GetDlgItem(int id, HWND* out) const { *out = ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // Returns the previous id, narrowed to int from SetWindowLongPtrA's result.
    int SetDlgCtrlID(int id) { return int(::SetWindowLongPtrA(m_hWnd, GWLP_ID, id)); }
    // The result goes through FromHandle, so it may be a temporary object.
    CWnd* GetWindow(UINT relation) const { return FromHandle(::GetWindow(m_hWnd, relation)); }
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
    BOOL IsChild(const CWnd* w) const { return ::IsChild(m_hWnd, w ? w->m_hWnd : nullptr); }
    void SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
    int GetWindowText(LPSTR buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemTextA(m_hWnd, id, text); }
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT v, BOOL is_signed = TRUE) { ::SetDlgItemInt(m_hWnd, id, v, is_signed); }
    UINT GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL is_signed = TRUE) const { return ::GetDlgItemInt(m_hWnd, id, ok, is_signed); }
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
    LRESULT SendDlgItemMessage(int id, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return ::SendDlgItemMessageA(m_hWnd, id, m, wp, lp); }
    DWORD GetStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    // Right and bottom become width and height: {10, 20, 110, 70} moves to (10, 20) at 100 by 50.
    void MoveWindow(LPCRECT r, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void MapWindowPoints(CWnd* to, LPRECT r) const;
    // A null target maps to screen coordinates.
    void MapWindowPoints(CWnd* to, LPPOINT p, UINT n) const { ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, p, n); }
    void CenterWindow(CWnd* alternate = nullptr);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* p) const { return ::GetWindowPlacement(m_hWnd, p); }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    // The region argument is ignored and only the rectangle is passed on. With the default flags
    // the window is invalidated, erased and repainted at once.
    BOOL RedrawWindow(LPCRECT r = nullptr, CRgn* = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        // A null rectangle means the whole window.
        return ::RedrawWindow(m_hWnd, r, nullptr, flags);
    }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
    // This always returns null, so callers must handle a missing desktop window.
    static CWnd* GetDesktopWindow() { return nullptr; }
    static CWnd* GetSafeOwner(CWnd* parent = nullptr, HWND* top = nullptr);
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    LRESULT SendMessage(UINT m, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, m, wp, lp); }
    BOOL PostMessage(UINT m, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageA(m_hWnd, m, wp, lp); }
    void SendMessageToDescendants(UINT m, WPARAM wp = 0, LPARAM lp = 0, BOOL deep = TRUE);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    void SetFont(CFont* font, BOOL redraw = TRUE);
    // Sends WM_SETICON with ICON_BIG or ICON_SMALL and returns the message result as the icon.
    HICON SetIcon(HICON icon, BOOL big) { return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon))); }
    HICON GetIcon(BOOL big) const { return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0)); }
    CFont* GetFont() const;
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);
    void DragAcceptFiles(BOOL accept = TRUE) { ::DragAcceptFiles(m_hWnd, accept); }
    BOOL EnableToolTips(BOOL enable = TRUE)
    {
        // Any nonzero value counts as enabling, and the call reports TRUE in every case.
        zev_enable_tooltips(m_hWnd, enable != FALSE);
        return TRUE;
    }
    // SetRedraw sends WM_SETREDRAW with redraw as wp.
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }
    // No menu is ever attached: this always returns null.
    CMenu* GetMenu() const { return nullptr; }

    // Default handlers: each passes the message on to the window's procedure.
    int OnCreate(LPCREATESTRUCT) { return int(Default()); }
    // These handlers are not virtual. A map entry calls the one named in ThisClass, so a derived
    // class's handler of the same name replaces these only when its map lists it.
    BOOL OnNcCreate(LPCREATESTRUCT) { return BOOL(Default()); }
    // Unlike the other defaults, OnHelp does nothing at all and never calls Default.
    void OnHelp() {}
    void OnDestroy() { Default(); }
    void OnNcDestroy() { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnMove(int, int) { Default(); }
    void OnPaint() { Default(); }
    BOOL OnEraseBkgnd(CDC*) { return BOOL(Default()); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnClose() { Default(); }
    void OnShowWindow(BOOL, UINT) { Default(); }
    void OnMouseMove(UINT, CPoint) { Default(); }
    void OnLButtonDown(UINT, CPoint) { Default(); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnLButtonDblClk(UINT, CPoint) { Default(); }
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnRButtonUp(UINT, CPoint) { Default(); }
    void OnMouseHover(UINT, CPoint) { Default(); }
    void OnMouseLeave() { Default(); }
    int OnMouseActivate(CWnd*, UINT, UINT) { return int(Default()); }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    void OnKeyUp(UINT, UINT, UINT) { Default(); }
    void OnChar(UINT, UINT, UINT) { Default(); }
    void OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
    void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
    void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
    void OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
    // The previous procedure's result is taken as the brush handle.
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    void OnDropFiles(HDROP) { Default(); }
    BOOL OnHelpInfo(HELPINFO*) { return BOOL(Default()); }
    void OnContextMenu(CWnd*, CPoint) { Default(); }
    BOOL OnCopyData(CWnd*, COPYDATASTRUCT*) { return BOOL(Default()); }
    UINT OnGetDlgCode() { return UINT(Default()); }

    // This is the root of every map chain, reached by END_MESSAGE_MAP's TheBaseClass lookup in
    // direct subclasses.
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // This stays null until the object takes over a window's procedure.
    WNDPROC m_pfnSuper = nullptr;  // the window's procedure before this object took it
    // The modal result starts at -1 before any modal loop ends.
    int m_nModalResult = -1;
    BOOL m_bContinueModal = FALSE;

    // The message being handled (for Default), innermost first.
    struct zev_current_msg {
        // The fields hold the message and its arguments as Default re-sends them.
        UINT message;
        WPARAM wp;
        LPARAM lp;
    };
    // This starts zeroed, before any message has been handled.
    zev_current_msg m_current{0, 0, 0};
    // Cleared by the destructor: a handler can check whether its object is gone.
    std::shared_ptr<bool> zev_alive = std::make_shared<bool>(true);
};

// The next window created is attached to this object (CDialog's creation uses it).
void zev_set_creating_window(CWnd* window);
// The procedure every framework window runs under.
LRESULT AfxWndProc(HWND h, UINT message, WPARAM wp, LPARAM lp);
// AfxGetMainWnd returns the application's main window.
CWnd* AfxGetMainWnd();
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT help = 0);
// The framework's idle tidying: temporary wrappers made by FromHandle go away.
void zev_free_temporary_windows();

// ---- data exchange ------------------------------------------------------------------------------
class CDataExchange {
public:
    // The members are initialized in declaration order, save flag first and then dialog, matching
    // the list.
    CDataExchange(CWnd* dialog, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dialog) {}
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Fail is [[noreturn]], so code after a call to it never runs. It leaves by throwing
    // CUserException.
    [[noreturn]] void Fail();
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // These hold the last prepared control and whether it was an edit control.
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// UpdateData's failure, thrown by Fail(): the dialog stays open with the focus on the control.
class CUserException : public CException {
public:
    // GetErrorMessage supplies the message text for a failed UpdateData.
    BOOL GetErrorMessage(LPSTR text, UINT size, UINT* = nullptr) const override;
};

// Each DDX_ call moves one control's value and its variable in the direction that
// dx->m_bSaveAndValidate selects.
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_Scroll(CDataExchange* dx, int id, int& value);
void DDX_Slider(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& value);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
// DDX_Control binds the control object to the dialog's child with this id.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// The DDV_ checks take the value already exchanged and call Fail when it is out of bounds.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int max);
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);

// ---- CDialog ------------------------------------------------------------------------------------
class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    // A dialog from a template the application registered under the number (zev_register_dialog_template).
    explicit CDialog(UINT template_id, CWnd* parent = nullptr);
    // The destructor is an override of CWnd's virtual destructor.
    ~CDialog() override;

    // Takes the template in memory, either directly or through a global memory handle.
    BOOL InitModalIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent = nullptr, void* = nullptr);
    BOOL InitModalIndirect(HGLOBAL tmpl, CWnd* parent = nullptr);
    // Returns the result that EndDialog was given.
    virtual INT_PTR DoModal();
    BOOL CreateIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent = nullptr, void* = nullptr);
    BOOL CreateIndirect(HGLOBAL tmpl, CWnd* parent = nullptr);
    // Builds a modeless dialog from the template registered under template_id.
    BOOL Create(UINT template_id, CWnd* parent = nullptr);
    void EndDialog(int result);
    // With lp 0, wp picks the direction: 0 moves to the next control and 1 to the previous.
    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id) { ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0); }
    // GetDefID returns DM_GETDEFID's whole result as a DWORD.
    DWORD GetDefID() const { return DWORD(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
    void MapDialogRect(LPRECT r) const { ::MapDialogRect(m_hWnd, r); }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override;

    // These hold the template, help id, parent and template number that the constructors and init
    // calls set.
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;
    UINT m_template_id = 0;

    // DECLARE_MESSAGE_MAP leaves CDialog's map functions protected.
    DECLARE_MESSAGE_MAP()
};

// The dialog templates of the module's resources, by number: the data is copied.
void zev_register_dialog_template(UINT id, const void* data, size_t size);
// Looks up what zev_register_dialog_template stored. Because registration copies the data, the
// caller's buffer need not outlive the registration.
const DLGTEMPLATE* zev_find_dialog_template(UINT id);
