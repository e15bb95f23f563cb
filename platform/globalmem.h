// Global memory blocks: the handles the clipboard takes and gives.
//
// A handle is checked before use: an unknown or freed handle fails with ERROR_INVALID_HANDLE
// instead of touching memory.
#pragma once

#include "platform/winerror.h"
#include "platform/wintypes.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Null when the size cannot be had (ERROR_NOT_ENOUGH_MEMORY). A fixed block's handle is its
// address, as on Windows.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags);
// Null on success, the handle when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL mem);
LPVOID GlobalLock(HGLOBAL mem);
// TRUE while other locks remain; FALSE with NO_ERROR once unlocked.
BOOL GlobalUnlock(HGLOBAL mem);
size_t GlobalSize(HGLOBAL mem);
HGLOBAL GlobalHandle(LPCVOID pointer);
// True for a live block's handle.
bool zev_global_is_valid(HGLOBAL mem);

// The largest block handed out (a guard against a size computed from bad data).
constexpr size_t ZEV_GLOBAL_MAX_BYTES = size_t(1) << 31;
