// The framework's GDI classes: CGdiObject, CPen, CBrush, CFont, CBitmap, CRgn, CPalette,
// CDC with CPaintDC, CClientDC and CWindowDC, and CImageList, as thin owners of handles.
//
// FromHandle gives the wrapper that owns a handle, or a temporary wrapper of the right class;
// temporaries go away when their handle is deleted or at zev_gdi_free_temp_objects().
// GetSafeHandle and GetSafeHdc need an object: test a pointer that may be null first.
#pragma once

#include "platform/cstring.h"
#include "platform/gdi.h"
#include "platform/imagelist.h"

class CWnd;

// The window system tells the window DC classes which window a CWnd is.
void zev_gdi_set_hwnd_of(HWND (*hwnd_of)(const CWnd* window));
// Releases the temporary wrappers made by FromHandle (the framework does this when idle).
void zev_gdi_free_temp_objects();

// Owns one GDI handle. Attach takes ownership and registers the wrapper, Detach gives it up, and
// the destructor deletes whatever is still held. Copying is deleted because two copies would
// delete the same handle.
class CGdiObject {
public:
    // Null when empty. Code that writes this field directly bypasses the registry that Attach and
    // Detach keep.
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Lets the wrapper stand where a handle is expected; an empty wrapper yields null.
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    static CGdiObject* FromHandle(HGDIOBJ handle);
    BOOL Attach(HGDIOBJ handle);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Fills buffer with the object's description; size must match the structure for the object's
    // kind.
    int GetObject(int size, LPVOID buffer) const { return ::GetObjectA(m_hObject, size, buffer); }
    UINT GetObjectType() const { return UINT(::GetObjectType(m_hObject)); }
    BOOL CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
    BOOL UnrealizeObject() { return m_hObject != nullptr; }
};

// Every create call goes through Attach. It returns FALSE on a null handle and, on success,
// deletes any pen held before.
class CPen : public CGdiObject {
public:
    CPen() = default;
    // The constructor ignores failure, so check m_hObject afterwards.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    BOOL CreatePenIndirect(const LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN handle);
    // Returns the byte count from GetObject, or 0 on failure.
    int GetLogPen(LOGPEN* pen) const { return GetObject(sizeof(LOGPEN), pen); }
};

class CBitmap;

// Each kind of brush is created through Attach, so a failed create keeps the current brush.
class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    // explicit, so a CBitmap pointer never turns into a brush silently.
    explicit CBrush(CBitmap* bitmap);
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    BOOL CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
    BOOL CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH handle);
    // Reads the brush back as a LOGBRUSH through GetObject.
    int GetLogBrush(LOGBRUSH* brush) const { return GetObject(sizeof(LOGBRUSH), brush); }
};

class CDC;

// Fonts are built from a LOGFONTA or from explicit fields; both paths end in Attach.
class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }
    // The arguments reach CreateFontA in the same order. height follows the LOGFONT sign rules,
    // with a negative value meaning character height.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strike_out, BYTE charset, BYTE out_precision, BYTE clip_precision, BYTE quality,
                    BYTE pitch_and_family, LPCSTR face)
    {
        return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strike_out,
                                    charset, out_precision, clip_precision, quality, pitch_and_family, face));
    }
    // A size in tenths of a point, converted with the DC's (or the screen's) resolution.
    BOOL CreatePointFont(int point_size_tenths, LPCSTR face, CDC* dc = nullptr);
    // font->lfHeight is read in tenths of a point and replaced by the converted height; every
    // other field is copied as given. A null font fails.
    BOOL CreatePointFontIndirect(const LOGFONTA* font, CDC* dc = nullptr);
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT handle);
    // Reads the current font back into a LOGFONTA.
    int GetLogFont(LOGFONTA* font) const { return GetObject(sizeof(LOGFONTA), font); }
};

class CBitmap : public CGdiObject {
public:
    // Loads from a null instance handle, either by id or by name.
    BOOL LoadBitmap(UINT id) { return Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(id))); }
    BOOL LoadBitmap(LPCSTR name) { return Attach(::LoadBitmapA(nullptr, name)); }
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits)
    {
        return Attach(::CreateBitmap(width, height, planes, bits_per_pixel, bits));
    }
    // Copies the size, planes, depth and bits from bm; a null bm fails.
    BOOL CreateBitmapIndirect(const BITMAP* bm)
    {
        return bm ? CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits) : FALSE;
    }
    // Needs a non-null dc; the new bitmap matches that DC's format.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
    // size is cast to LONG for GetBitmapBits. The result is the number of bytes copied.
    DWORD GetBitmapBits(DWORD size, LPVOID bits) const { return DWORD(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), LONG(size), bits)); }
    DWORD SetBitmapBits(DWORD size, const void* bits) { return DWORD(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), size, bits)); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP handle);
};

// Each operation converts *this to an HRGN, so a region must be held before calling it.
class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
    BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
    BOOL CreateEllipticRgnIndirect(LPCRECT r) { return Attach(::CreateEllipticRgnIndirect(r)); }
    BOOL CreatePolygonRgn(const POINT* p, int n, int mode) { return Attach(::CreatePolygonRgn(p, n, mode)); }
    BOOL CreatePolyPolygonRgn(const POINT* p, const INT* counts, int n, int mode) { return Attach(::CreatePolyPolygonRgn(p, counts, n, mode)); }
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) { return Attach(::CreateRoundRectRgn(l, t, r, b, w, h)); }
    // Writes the combination of a and b into this region. b may be null for modes that use a
    // single source.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode)
    {
        return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
    }
    // RGN_COPY with no second source replaces this region with src.
    int CopyRgn(const CRgn* src) { return ::CombineRgn(*this, src ? HRGN(*src) : nullptr, nullptr, RGN_COPY); }
    // A null other returns FALSE without calling EqualRgn.
    BOOL EqualRgn(const CRgn* other) const { return other ? ::EqualRgn(*this, *other) : FALSE; }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
    int OffsetRgn(POINT p) { return ::OffsetRgn(*this, p.x, p.y); }
    int GetRgnBox(LPRECT r) const { return ::GetRgnBox(*this, r); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
    BOOL RectInRegion(LPCRECT r) const { return ::RectInRegion(*this, r); }
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
    // r must not be null.
    void SetRectRgn(LPCRECT r) { ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN handle);
};

class CPalette : public CGdiObject {
public:
    BOOL CreatePalette(const LOGPALETTE* p) { return Attach(::CreatePalette(p)); }
    // Asking for zero entries with no buffer returns how many entries the palette holds.
    int GetEntryCount() const { return int(::GetPaletteEntries(*this, 0, 0, nullptr)); }
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const { return ::GetPaletteEntries(*this, start, count, entries); }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    static CPalette* FromHandle(HPALETTE handle);
};

// Wraps a device context through two handles: drawing uses m_hDC, and
// CFont::CreatePointFontIndirect reads m_hAttribDC. Like CGdiObject, it deletes its DC on
// destruction and cannot be copied. The window subclasses end or release their DC instead.
class CDC {
public:
    // The output handle used by every drawing, selection and mapping call in this class.
    HDC m_hDC = nullptr;
    // This code always sets and clears it together with m_hDC.
    HDC m_hAttribDC = nullptr;

    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    static CDC* FromHandle(HDC dc);
    BOOL Attach(HDC dc);
    HDC Detach();
    // A null dc asks for a DC compatible with the screen.
    BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
    BOOL CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) { return Attach(::CreateDCA(driver, device, output, init)); }
    // Deletes and unregisters the DC; returns FALSE when none is held.
    BOOL DeleteDC();

    // Objects
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Selects the clip region and returns its region type, not a wrapper.
    int SelectObject(CRgn* region);
    CGdiObject* SelectObject(CGdiObject* object);
    // Raw form: no wrapper is made, and the previous handle is returned as is.
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    CGdiObject* SelectStockObject(int index);
    // force_background is passed straight to SelectPalette.
    CPalette* SelectPalette(CPalette* palette, BOOL force_background);
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // Attributes
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    int GetROP2() const { return ::GetROP2(m_hDC); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
    int GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    int SetTextCharacterExtra(int extra) { return ::SetTextCharacterExtra(m_hDC, extra); }
    int SetArcDirection(int dir) { return ::SetArcDirection(m_hDC, dir); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    // The POINT and SIZE overloads of the origin and extent setters forward to the int overloads.
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    CPoint GetBrushOrg() const;

    // Mapping
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const;
    CSize SetWindowExt(int x, int y);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CSize GetWindowExt() const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const;
    CSize SetViewportExt(int x, int y);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize GetViewportExt() const;
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint OffsetViewportOrg(int dx, int dy);
    // Converts the points in place, reading count points from points.
    void DPtoLP(LPPOINT points, int count = 1) const { ::DPtoLP(m_hDC, points, count); }
    // Treats the RECT as its two corner POINTs, top-left and bottom-right.
    void DPtoLP(LPRECT rect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }
    void LPtoDP(LPPOINT points, int count = 1) const { ::LPtoDP(m_hDC, points, count); }
    void LPtoDP(LPRECT rect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }

    // Clipping
    int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
    // A null region passes a null HRGN.
    int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr); }
    // mode chooses how region combines with the current clip, as ExtSelectClipRgn defines.
    int SelectClipRgn(CRgn* region, int mode) { return ::ExtSelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr, mode); }
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
    BOOL RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }

    // Drawing
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* p, int n) { return ::Polyline(m_hDC, p, n); }
    BOOL Polygon(const POINT* p, int n) { return ::Polygon(m_hDC, p, n); }
    BOOL PolyPolygon(const POINT* p, const INT* counts, int n) { return ::PolyPolygon(m_hDC, p, counts, n); }
    BOOL PolyBezier(const POINT* p, int n) { return ::PolyBezier(m_hDC, p, DWORD(n)); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    BOOL RoundRect(LPCRECT r, POINT p) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ::Arc(m_hDC, l, t, r, b, x1, y1, x2, y2); }
    BOOL Arc(LPCRECT r, POINT s, POINT e) { return ::Arc(m_hDC, r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
    BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2); }
    BOOL Pie(LPCRECT r, POINT s, POINT e) { return ::Pie(m_hDC, r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
    BOOL Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ::Chord(m_hDC, l, t, r, b, x1, y1, x2, y2); }
    BOOL Chord(LPCRECT r, POINT s, POINT e) { return ::Chord(m_hDC, r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
    void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, brush ? HBRUSH(*brush) : nullptr); }
    void FrameRect(LPCRECT r, CBrush* brush) { ::FrameRect(m_hDC, r, brush ? HBRUSH(*brush) : nullptr); }
    void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
    // Like the framework, this leaves the background colour set to `color`.
    void FillSolidRect(LPCRECT r, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void Draw3dRect(LPCRECT r, COLORREF top_left, COLORREF bottom_right);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF top_left, COLORREF bottom_right);
    BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
    void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
    BOOL DrawFrameControl(LPRECT r, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, r, type, state); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
    BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }
    // The region and brush arguments are dereferenced, so neither may be null.
    BOOL FillRgn(CRgn* region, CBrush* brush) { return ::FillRgn(m_hDC, *region, *brush); }
    BOOL PaintRgn(CRgn* region) { return ::PaintRgn(m_hDC, *region); }
    BOOL FrameRgn(CRgn* region, CBrush* brush, int w, int h) { return ::FrameRgn(m_hDC, *region, *brush, w, h); }
    BOOL InvertRgn(CRgn* region) { return ::InvertRgn(m_hDC, *region); }

    // Paths
    BOOL BeginPath() { return ::BeginPath(m_hDC); }
    BOOL EndPath() { return ::EndPath(m_hDC); }
    BOOL AbortPath() { return ::AbortPath(m_hDC); }
    BOOL CloseFigure() { return ::CloseFigure(m_hDC); }
    BOOL FillPath() { return ::FillPath(m_hDC); }
    BOOL StrokePath() { return ::StrokePath(m_hDC); }
    BOOL StrokeAndFillPath() { return ::StrokeAndFillPath(m_hDC); }
    BOOL SelectClipPath(int mode) { return ::SelectClipPath(m_hDC, mode); }

    // Blits
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop)
    {
        // A null source passes a null HDC, which only raster operations that ignore the source can
        // use.
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, rop);
    }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, BLENDFUNCTION blend)
    {
        return ::AlphaBlend(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, blend);
    }
    BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, UINT key)
    {
        return ::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, key);
    }

    // Text
    BOOL TextOut(int x, int y, LPCSTR text, int n) { return ::TextOutA(m_hDC, x, y, text, n); }
    BOOL TextOut(int x, int y, const CString& s) { return ::TextOutA(m_hDC, x, y, s, s.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCSTR text, UINT n, const INT* dx)
    {
        return ::ExtTextOutA(m_hDC, x, y, options, r, text, n, dx);
    }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, const CString& s, const INT* dx)
    {
        return ::ExtTextOutA(m_hDC, x, y, options, r, s, UINT(s.GetLength()), dx);
    }
    int DrawText(LPCSTR text, int n, LPRECT r, UINT format) { return ::DrawTextA(m_hDC, text, n, r, format); }
    int DrawText(const CString& s, LPRECT r, UINT format) { return ::DrawTextA(m_hDC, s, s.GetLength(), r, format); }
    CSize GetTextExtent(LPCSTR text, int n) const;
    CSize GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
    // Gives the same result as GetTextExtent here; the output and attribute handles are not told
    // apart.
    CSize GetOutputTextExtent(LPCSTR text, int n) const { return GetTextExtent(text, n); }
    CSize GetOutputTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
    // Reports the metrics of the font currently selected into m_hDC.
    BOOL GetTextMetrics(LPTEXTMETRICA tm) const { return ::GetTextMetricsA(m_hDC, tm); }
    // Fills widths[0] through widths[last-first] for the characters first through last.
    BOOL GetCharWidth(UINT first, UINT last, LPINT widths) const { return ::GetCharWidth32A(m_hDC, first, last, widths); }
    int GetTextFace(CString& face) const;
};

// Calls BeginPaint in its constructor and EndPaint in its destructor, so create it only while the
// window is handling a paint request.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    // Comes from the hook set by zev_gdi_set_hwnd_of; it is null when no hook is set or window is
    // null.
    HWND m_hWnd = nullptr;
    // Filled by BeginPaint and handed back to EndPaint.
    PAINTSTRUCT m_ps{};
};

// Holds the window's client-area DC from GetDC until destruction, then releases it.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;
    HWND m_hWnd = nullptr;
};

// Like CClientDC, but takes the whole window's DC, non-client area included, through GetWindowDC.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* window);
    ~CWindowDC() override;
    HWND m_hWnd = nullptr;
};

// Owns one image list handle under the same Attach, Detach and delete rules as CGdiObject.
// Temporaries from FromHandle stay until zev_gdi_free_temp_objects.
class CImageList {
public:
    HIMAGELIST m_hImageList = nullptr;

    CImageList() = default;
    virtual ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Create attaches the new list, so a list held before is destroyed only when creation
    // succeeds.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // From a bitmap resource: as many images of cx pixels as it holds, masked by `mask`.
    BOOL Create(UINT bitmap_id, int cx, int grow, COLORREF mask);
    // Fails when the bitmap cannot be loaded. If adding the images fails, the newly made list is
    // destroyed.
    BOOL Create(LPCSTR bitmap_name, int cx, int grow, COLORREF mask);
    // Returns FALSE when no list is held.
    BOOL DeleteImageList();
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
    static CImageList* FromHandle(HIMAGELIST list);

    int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
    BOOL SetImageCount(UINT n) { return ::ImageList_SetImageCount(m_hImageList, n); }
    // Returns the index of the first added image, or -1 on failure. Null bitmaps pass as null
    // handles.
    int Add(CBitmap* image, CBitmap* mask) { return ::ImageList_Add(m_hImageList, image ? HBITMAP(*image) : nullptr, mask ? HBITMAP(*mask) : nullptr); }
    // Pixels of the mask colour become transparent.
    int Add(CBitmap* image, COLORREF mask) { return ::ImageList_AddMasked(m_hImageList, image ? HBITMAP(*image) : nullptr, mask); }
    BOOL Replace(int index, CBitmap* image, CBitmap* mask)
    {
        return ::ImageList_Replace(m_hImageList, index, image ? HBITMAP(*image) : nullptr, mask ? HBITMAP(*mask) : nullptr);
    }
    BOOL Remove(int index) { return ::ImageList_Remove(m_hImageList, index); }
    // A null dc passes a null HDC; p gives the top-left corner of the drawn image.
    BOOL Draw(CDC* dc, int index, POINT p, UINT style) { return ::ImageList_Draw(m_hImageList, index, dc ? dc->m_hDC : nullptr, p.x, p.y, style); }
    COLORREF SetBkColor(COLORREF c) { return ::ImageList_SetBkColor(m_hImageList, c); }
    COLORREF GetBkColor() const { return ::ImageList_GetBkColor(m_hImageList); }
};
