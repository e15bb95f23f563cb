// The framework's GDI classes: handle maps (permanent and temporary wrappers), object
// selection through CDC, window device contexts, point fonts and image lists.
#include "platform/gdi_mfc.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdi_internal.h"

namespace {

// Process-wide registry keyed by handle value. Each map holds at most one wrapper per handle, and
// every lookup tries the permanent wrapper before a temporary one.
struct Maps {
    // Permanent wrappers, registered by Attach. Their owners own them; the map does not.
    std::unordered_map<uintptr_t, CGdiObject*> objects;
    // Temporary wrappers made by FromHandle for handles that have no permanent owner. The map owns
    // them, and they are never meant to delete their handle.
    std::unordered_map<uintptr_t, std::unique_ptr<CGdiObject>> temp_objects;
    std::unordered_map<uintptr_t, CDC*> dcs;
    std::unordered_map<uintptr_t, std::unique_ptr<CDC>> temp_dcs;
    // Same pair for image lists. Only zev_gdi_free_temp_objects releases temporary lists; neither
    // the deletion observer nor bury_if_many touches them.
    std::unordered_map<uintptr_t, CImageList*> lists;
    std::unordered_map<uintptr_t, std::unique_ptr<CImageList>> temp_lists;
    // Temporaries whose handle died; freed later, never from inside one of their own calls.
    std::vector<std::unique_ptr<CGdiObject>> dead_objects;
    std::vector<std::unique_ptr<CDC>> dead_dcs;
    // Set by zev_gdi_set_hwnd_of. While it is null, every window DC class gets a null HWND.
    HWND (*hwnd_of)(const CWnd*) = nullptr;
};

void on_handle_deleted(uintptr_t h);

// Creates the registry on first use and registers the deletion observer exactly once. The Maps
// object is never deleted, so wrappers destroyed late in shutdown still find it.
Maps& maps()
{
    static Maps* m = [] {
        auto* mm = new Maps();
        zgdi::add_delete_observer(on_handle_deleted);
        return mm;
    }();
    return *m;
}

// Handles are compared by pointer value, so equal handle values share one entry.
uintptr_t key(const void* h) { return reinterpret_cast<uintptr_t>(h); }

// Runs when zgdi reports a deleted handle. Permanent entries are simply dropped, because their
// owner still holds the wrapper. Temporaries get a null handle and move to a dead list instead of
// being destroyed on the spot.
void on_handle_deleted(uintptr_t h)
{
    Maps& m = maps();
    m.objects.erase(h);
    m.dcs.erase(h);
    auto t = m.temp_objects.find(h);
    if (t != m.temp_objects.end()) {
        // With a null handle, the wrapper's destructor will not delete the handle a second time.
        t->second->m_hObject = nullptr;
        m.dead_objects.push_back(std::move(t->second));
        m.temp_objects.erase(t);
    }
    auto d = m.temp_dcs.find(h);
    if (d != m.temp_dcs.end()) {
        // Clearing both fields stops ~CDC from calling DeleteDC on the dead handle.
        d->second->m_hDC = d->second->m_hAttribDC = nullptr;
        m.dead_dcs.push_back(std::move(d->second));
        m.temp_dcs.erase(d);
    }
}

// Frees dead wrappers only once more than 256 have piled up; at 257 the whole list goes. It runs
// at the start of each CGdiObject and CDC FromHandle.
void bury_if_many()
{
    Maps& m = maps();
    if (m.dead_objects.size() > 256) m.dead_objects.clear();
    if (m.dead_dcs.size() > 256) m.dead_dcs.clear();
}

// Returns null when either the window or the hwnd_of hook is missing.
HWND hwnd_for(CWnd* w)
{
    Maps& m = maps();
    return w && m.hwnd_of ? m.hwnd_of(w) : nullptr;
}

// a * b / c rounded half away from zero, as MulDiv.
int mul_div(int a, int b, int c)
{
    // A zero divisor yields -1 instead of dividing.
    if (c == 0) return -1;
    // The 64-bit product cannot overflow for int inputs. q is truncated toward zero, and r keeps
    // the sign of v.
    long long v = (long long)a * b, q = v / c, r = v % c;
    // Rounds away from zero when the remainder is at least half the divisor. For 120*100/720:
    // q=16, r=480, and 960 >= 720 gives 17. For -7*1/2: q=-3, r=-1, the signs differ, so the
    // result is -4.
    if (2 * std::llabs(r) >= std::llabs((long long)c)) q += ((v < 0) != (c < 0)) ? -1 : 1;
    return int(q);
}

}  // namespace

// Installs the HWND lookup used by CPaintDC, CClientDC and CWindowDC. Call it before constructing
// any of them.
void zev_gdi_set_hwnd_of(HWND (*hwnd_of)(const CWnd*)) { maps().hwnd_of = hwnd_of; }

// Each live temporary's handle is nulled first, so destroying the wrapper leaves the GDI object,
// DC or image list alone. Permanent wrappers are untouched, but every pointer FromHandle returned
// for a temporary dangles afterwards.
void zev_gdi_free_temp_objects()
{
    Maps& m = maps();
    for (auto& [h, o] : m.temp_objects) o->m_hObject = nullptr;
    for (auto& [h, d] : m.temp_dcs) d->m_hDC = d->m_hAttribDC = nullptr;
    for (auto& [h, l] : m.temp_lists) l->m_hImageList = nullptr;
    m.temp_objects.clear();
    m.temp_dcs.clear();
    m.temp_lists.clear();
    // The dead wrappers already had their handles cleared by on_handle_deleted.
    m.dead_objects.clear();
    m.dead_dcs.clear();
}

// ----- CGdiObject and its kinds

CGdiObject::~CGdiObject() { DeleteObject(); }

// Takes ownership of handle and registers this as its permanent wrapper, replacing any earlier
// entry for the same value. A null handle fails before anything changes, so a failed create call
// keeps the current handle.
BOOL CGdiObject::Attach(HGDIOBJ handle)
{
    if (!handle) return FALSE;
    // The previous handle is deleted, not just released.
    if (m_hObject) DeleteObject();
    m_hObject = handle;
    maps().objects[key(handle)] = this;
    return TRUE;
}

// Gives up ownership without deleting the handle. The map entry is removed only if it still names
// this, so a wrapper whose entry was taken by a later Attach of the same handle cannot unregister
// the newer owner.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h) {
        auto& objs = maps().objects;
        auto it = objs.find(key(h));
        if (it != objs.end() && it->second == this) objs.erase(it);
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) return FALSE;
    // Detach runs first, so the map no longer refers to this wrapper once the handle is deleted.
    return ::DeleteObject(Detach());
}

// Looks for a permanent wrapper, then an existing temporary, and otherwise makes a new temporary
// of the class that matches the handle's GDI type. Repeated calls for one handle return the same
// pointer until that wrapper is freed.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle)
{
    if (!handle) return nullptr;
    Maps& m = maps();
    bury_if_many();
    auto p = m.objects.find(key(handle));
    if (p != m.objects.end()) return p->second;
    auto t = m.temp_objects.find(key(handle));
    if (t != m.temp_objects.end()) return t->second.get();
    std::unique_ptr<CGdiObject> o;
    switch (::GetObjectType(handle)) {
    case OBJ_PEN: case OBJ_EXTPEN: o = std::make_unique<CPen>(); break;
    case OBJ_BRUSH: o = std::make_unique<CBrush>(); break;
    case OBJ_FONT: o = std::make_unique<CFont>(); break;
    case OBJ_BITMAP: o = std::make_unique<CBitmap>(); break;
    case OBJ_REGION: o = std::make_unique<CRgn>(); break;
    case OBJ_PAL: o = std::make_unique<CPalette>(); break;
    // Nothing is stored for a dead handle.
    case 0: return nullptr;  // not a live object
    // Other object types get a plain CGdiObject.
    default: o = std::make_unique<CGdiObject>(); break;
    }
    o->m_hObject = handle;
    CGdiObject* raw = o.get();
    m.temp_objects[key(handle)] = std::move(o);
    return raw;
}

// Each returns null when the handle is of another kind, or when its permanent wrapper is a plain
// CGdiObject. For example, CPen::FromHandle on a brush handle returns null.
CPen* CPen::FromHandle(HPEN h) { return dynamic_cast<CPen*>(CGdiObject::FromHandle(h)); }
CBrush* CBrush::FromHandle(HBRUSH h) { return dynamic_cast<CBrush*>(CGdiObject::FromHandle(h)); }
CFont* CFont::FromHandle(HFONT h) { return dynamic_cast<CFont*>(CGdiObject::FromHandle(h)); }
CBitmap* CBitmap::FromHandle(HBITMAP h) { return dynamic_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
CRgn* CRgn::FromHandle(HRGN h) { return dynamic_cast<CRgn*>(CGdiObject::FromHandle(h)); }
CPalette* CPalette::FromHandle(HPALETTE h) { return dynamic_cast<CPalette*>(CGdiObject::FromHandle(h)); }

CBrush::CBrush(CBitmap* bitmap) { CreatePatternBrush(bitmap); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    // A null bitmap fails without touching the current brush.
    return bitmap ? Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject))) : FALSE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    // The bitmap takes the format of dc's output handle; a null dc fails.
    return dc ? Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height)) : FALSE;
}

// Only the height, charset and face are set; the rest of the LOGFONT is zero. strncpy copies at
// most LF_FACESIZE-1 bytes into the zeroed array, so the name stays terminated.
BOOL CFont::CreatePointFont(int point_size_tenths, LPCSTR face, CDC* dc)
{
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = point_size_tenths;
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTA* font, CDC* dc)
{
    if (!font) return FALSE;
    // Resolution comes from the attribute DC, or from a screen DC borrowed for this call.
    HDC h = dc ? dc->m_hAttribDC : ::GetDC(nullptr);
    // Tenths of a point to device pixels, then to logical units of the DC.
    POINT pt{0, mul_div(::GetDeviceCaps(h, LOGPIXELSY), font->lfHeight, 720)};
    // Converting the origin too and subtracting removes any window or viewport offset, leaving
    // only the scaled height.
    POINT org{0, 0};
    ::DPtoLP(h, &pt, 1);
    ::DPtoLP(h, &org, 1);
    LOGFONTA lf = *font;
    // For example, at 96 pixels per inch and 100 tenths, mul_div gives 13 pixels. Under MM_TEXT
    // that is 13 logical units, stored as -13 so that GDI matches character height.
    lf.lfHeight = -std::abs(int(pt.y - org.y));
    // The screen DC is released only when it was borrowed here.
    if (!dc) ::ReleaseDC(nullptr, h);
    return CreateFontIndirect(&lf);
}

// ----- CDC

CDC::~CDC()
{
    // A CDC deletes the DC it holds. The window DC subclasses clear the handle in their own
    // destructors, which run before this one.
    if (m_hDC) ::DeleteDC(Detach());
}

// Works like CGdiObject::Attach: it deletes any previous DC, sets both the output and attribute
// handles to dc, and registers this as the permanent wrapper.
BOOL CDC::Attach(HDC dc)
{
    if (!dc) return FALSE;
    if (m_hDC) DeleteDC();
    m_hDC = m_hAttribDC = dc;
    maps().dcs[key(dc)] = this;
    return TRUE;
}

// Removes the map entry only if it still names this, then clears both handles.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h) {
        auto& dcs = maps().dcs;
        auto it = dcs.find(key(h));
        if (it != dcs.end() && it->second == this) dcs.erase(it);
    }
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    return ::DeleteDC(Detach());
}

// Same lookup order as CGdiObject::FromHandle. A new temporary points both of its handles at dc.
CDC* CDC::FromHandle(HDC dc)
{
    // A handle that zgdi::get_dc does not recognise gets no wrapper.
    if (!dc || !zgdi::get_dc(dc)) return nullptr;
    Maps& m = maps();
    bury_if_many();
    auto p = m.dcs.find(key(dc));
    if (p != m.dcs.end()) return p->second;
    auto t = m.temp_dcs.find(key(dc));
    if (t != m.temp_dcs.end()) return t->second.get();
    auto o = std::make_unique<CDC>();
    o->m_hDC = o->m_hAttribDC = dc;
    CDC* raw = o.get();
    m.temp_dcs[key(dc)] = std::move(o);
    return raw;
}

// Each typed overload returns the wrapper for the previously selected object, usually a temporary
// owned by the registry. Keep it only until temporaries are freed, and use it to restore the old
// selection.
CPen* CDC::SelectObject(CPen* pen)
{
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* font)
{
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}

// A region becomes the clip region, and the result is SelectClipRgn's region-type code. A null
// region passes a null HRGN.
int CDC::SelectObject(CRgn* region)
{
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
}

// A null object returns null without selecting anything.
CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object) return nullptr;
    HGDIOBJ old = ::SelectObject(m_hDC, object->m_hObject);
    // For a region, SelectObject returns a region-type code rather than a handle, so there is
    // nothing to wrap.
    if (::GetObjectType(object->m_hObject) == OBJ_REGION) return nullptr;
    return CGdiObject::FromHandle(old);
}

// Returns the object of the same kind that was selected before, or null when index names no stock
// object.
CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ stock = ::GetStockObject(index);
    if (!stock) return nullptr;
    return CGdiObject::FromHandle(::SelectObject(m_hDC, stock));
}

// A null palette passes as a null HPALETTE. The result wraps the palette that was selected before.
CPalette* CDC::SelectPalette(CPalette* palette, BOOL force_background)
{
    return CPalette::FromHandle(::SelectPalette(m_hDC, palette ? HPALETTE(*palette) : nullptr, force_background));
}

// These wrap what is selected now: temporaries, unless a permanent wrapper holds the handle.
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH))); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CBitmap* CDC::GetCurrentBitmap() const { return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP))); }

// The zero-initialised POINT is what comes back if the API call does not fill it.
CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT old{0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetBrushOrg() const
{
    POINT p{0, 0};
    ::GetBrushOrgEx(m_hDC, &p);
    return CPoint(p);
}

#define POINT_PAIR(SetName, GetName, SetApi, GetApi)   \
    CPoint CDC::SetName(int x, int y)                  \
    {                                                  \
        POINT old{0, 0};                               \
        SetApi(m_hDC, x, y, &old);                     \
        return CPoint(old);                            \
    }                                                  \
    CPoint CDC::GetName() const                        \
    {                                                  \
        POINT p{0, 0};                                 \
        GetApi(m_hDC, &p);                             \
        return CPoint(p);                              \
    }
// Each expansion defines a setter that returns the previous value and a matching getter, both
// working on m_hDC.
POINT_PAIR(SetWindowOrg, GetWindowOrg, ::SetWindowOrgEx, ::GetWindowOrgEx)
POINT_PAIR(SetViewportOrg, GetViewportOrg, ::SetViewportOrgEx, ::GetViewportOrgEx)

#define SIZE_PAIR(SetName, GetName, SetApi, GetApi)    \
    CSize CDC::SetName(int x, int y)                   \
    {                                                  \
        SIZE old{0, 0};                                \
        SetApi(m_hDC, x, y, &old);                     \
        return CSize(old);                             \
    }                                                  \
    CSize CDC::GetName() const                         \
    {                                                  \
        SIZE s{0, 0};                                  \
        GetApi(m_hDC, &s);                             \
        return CSize(s);                               \
    }
SIZE_PAIR(SetWindowExt, GetWindowExt, ::SetWindowExtEx, ::GetWindowExtEx)
SIZE_PAIR(SetViewportExt, GetViewportExt, ::SetViewportExtEx, ::GetViewportExtEx)

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    POINT old{0, 0};
    ::OffsetWindowOrgEx(m_hDC, dx, dy, &old);
    return CPoint(old);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT old{0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return CPoint(old);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetCurrentPosition() const
{
    POINT p{0, 0};
    ::GetCurrentPositionEx(m_hDC, &p);
    return CPoint(p);
}

// ExtTextOut with ETO_OPAQUE and no text paints only the rectangle, in the background colour just
// set.
void CDC::FillSolidRect(LPCRECT r, COLORREF color)
{
    ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
}

// right = x + cx and bottom = y + cy; for example, 10,5,20,3 gives {10,5,30,8}.
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF top_left, COLORREF bottom_right)
{
    // r must not be null.
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, top_left, bottom_right);
}

// The top and left edges stop one pixel short of the far corners. For example, x=10 and cx=20 give
// a top strip with left 10 and right 29.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF top_left, COLORREF bottom_right)
{
    FillSolidRect(x, y, cx - 1, 1, top_left);
    FillSolidRect(x, y, 1, cy - 1, top_left);
    // The negative width gives left x+cx and right x+cx-1, for example 30 and 29 when x=10 and
    // cx=20. The bottom edge does the same with y+cy.
    FillSolidRect(x + cx, y, -1, cy, bottom_right);
    FillSolidRect(x, y + cy, cx, -1, bottom_right);
}

CSize CDC::GetTextExtent(LPCSTR text, int n) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32A(m_hDC, text, n, &s);
    return CSize(s);
}

int CDC::GetTextFace(CString& face) const
{
    // The count returned comes straight from GetTextFaceA; face receives buf up to its first null.
    char buf[LF_FACESIZE + 1] = {};
    int n = ::GetTextFaceA(m_hDC, sizeof buf, buf);
    face = buf;
    return n;
}

// ----- Window device contexts

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(hwnd_for(window)) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

// A paint DC ends with EndPaint, not DeleteDC. The registry entry is erased by hand, and both
// handles are cleared so that ~CDC then does nothing.
CPaintDC::~CPaintDC()
{
    if (m_hDC) {
        maps().dcs.erase(key(m_hDC));
        ::EndPaint(m_hWnd, &m_ps);
        m_hDC = m_hAttribDC = nullptr;
    }
}

// m_hWnd is set before the body runs, so GetDC receives the window from hwnd_for. A failed GetDC
// leaves the object with no handle.
CClientDC::CClientDC(CWnd* window) : m_hWnd(hwnd_for(window)) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC()
{
    // Detach clears m_hDC before ~CDC runs, so the DC is released, never deleted.
    if (m_hDC) ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* window) : m_hWnd(hwnd_for(window)) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC()
{
    if (m_hDC) ::ReleaseDC(m_hWnd, Detach());
}

// ----- CImageList

CImageList::~CImageList() { DeleteImageList(); }

// Same ownership and registration rules as CGdiObject::Attach, applied to image lists.
BOOL CImageList::Attach(HIMAGELIST list)
{
    if (!list) return FALSE;
    if (m_hImageList) DeleteImageList();
    m_hImageList = list;
    maps().lists[key(list)] = this;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    if (h) {
        auto& lists = maps().lists;
        auto it = lists.find(key(h));
        if (it != lists.end() && it->second == this) lists.erase(it);
    }
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList) return FALSE;
    // Detach runs first, so the map no longer refers to this wrapper.
    return ::ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    return Attach(::ImageList_Create(cx, cy, flags, initial, grow));
}

// MAKEINTRESOURCEA turns the id into the name argument that the string overload takes.
BOOL CImageList::Create(UINT bitmap_id, int cx, int grow, COLORREF mask)
{
    return Create(MAKEINTRESOURCEA(bitmap_id), cx, grow, mask);
}

BOOL CImageList::Create(LPCSTR bitmap_name, int cx, int grow, COLORREF mask)
{
    // The bitmap is loaded with a null instance handle.
    HBITMAP bm = ::LoadBitmapA(nullptr, bitmap_name);
    if (!bm) return FALSE;
    BITMAP info{};
    ::GetObjectA(bm, sizeof info, &info);
    // Images are cx wide and as tall as the bitmap. ILC_MASK is added only when a mask colour is
    // given, and the list starts empty.
    BOOL ok = Attach(::ImageList_Create(cx, info.bmHeight, ILC_COLOR24 | (mask != CLR_NONE ? ILC_MASK : 0), 0, grow));
    // Adding the whole strip splits it into cx-wide images; a negative result means failure.
    if (ok) ok = (mask != CLR_NONE ? ::ImageList_AddMasked(m_hImageList, bm, mask) : ::ImageList_Add(m_hImageList, bm, nullptr)) >= 0;
    ::DeleteObject(bm);
    // By this point the loaded bitmap has been deleted on every path. A failed add also destroys
    // the new list.
    if (!ok) DeleteImageList();
    return ok;
}

// Same lookup order as CGdiObject::FromHandle, but with no validity check and no dead-list sweep.
CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    if (!list) return nullptr;
    Maps& m = maps();
    auto p = m.lists.find(key(list));
    if (p != m.lists.end()) return p->second;
    auto t = m.temp_lists.find(key(list));
    if (t != m.temp_lists.end()) return t->second.get();
    auto o = std::make_unique<CImageList>();
    o->m_hImageList = list;
    CImageList* raw = o.get();
    m.temp_lists[key(list)] = std::move(o);
    return raw;
}
