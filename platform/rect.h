// The rectangle helpers of the window manager (SetRect, InflateRect, IntersectRect, ...),
// with their documented results: an empty result is all zeros.
#pragma once

#include "platform/wintypes.h"

// A null rectangle is refused with FALSE and nothing is written; every helper here that writes
// checks its pointers the same way.
inline BOOL SetRect(LPRECT r, int left, int top, int right, int bottom)
{
    if (!r) return FALSE;
    *r = {left, top, right, bottom};
    return TRUE;
}

inline BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

inline BOOL CopyRect(LPRECT dst, const RECT* src)
{
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}

// A null pointer counts as empty, as does zero or negative width or height: {5,5,5,9} and
// {8,0,2,4} are both empty.
inline BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

inline BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (!r) return FALSE;
    r->left -= dx; r->right += dx; r->top -= dy; r->bottom += dy;
    return TRUE;
}

inline BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r) return FALSE;
    r->left += dx; r->right += dx; r->top += dy; r->bottom += dy;
    return TRUE;
}

inline BOOL PtInRect(const RECT* r, POINT p)
{
    // Right and bottom are exclusive: {0,0,10,10} holds (9,9) but not (10,5).
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

inline BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

inline BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b) return FALSE;
    // The overlap takes the larger left and top and the smaller right and bottom: {0,0,10,10} with
    // {5,5,20,20} gives {5,5,10,10}.
    RECT r{a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
           a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
    // Disjoint or merely touching inputs leave an empty overlap, so dst becomes all zeros and the
    // answer is FALSE.
    if (IsRectEmpty(&r)) { SetRectEmpty(dst); return FALSE; }
    *dst = r;
    return TRUE;
}

inline BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b) return FALSE;
    // Empty inputs add nothing: with one empty the other is copied, and with both empty dst is
    // zeroed and FALSE returned.
    if (IsRectEmpty(a)) { if (IsRectEmpty(b)) { SetRectEmpty(dst); return FALSE; } *dst = *b; return TRUE; }
    if (IsRectEmpty(b)) { *dst = *a; return TRUE; }
    *dst = {a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
            a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom};
    return TRUE;
}
