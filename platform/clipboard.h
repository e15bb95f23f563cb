// The clipboard: an in-process store of global memory blocks by format, opened and closed as
// the system's clipboard is. Tests read and set it directly. Honours the "clipboard" fault
// hook (OpenClipboard fails, as when another program holds the clipboard).
#pragma once

#include <string>

#include "platform/globalmem.h"
#include "platform/wintypes.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_UNICODETEXT 13

// Fails while another window holds the clipboard open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees what the clipboard holds and makes the opener its owner. Needs the clipboard open.
BOOL EmptyClipboard();
// The clipboard takes the block (the caller must not free it) and returns it; null when the
// clipboard is not open (ERROR_CLIPBOARD_NOT_OPEN) or the block is not a live global block.
HANDLE SetClipboardData(UINT format, HANDLE mem);
// The block held for the format (still the clipboard's), or null. Needs the clipboard open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// For tests and the automation class: the CF_TEXT text (up to its terminator, "" when
// none), putting text there as another program would, and a fresh, closed clipboard.
std::string zev_clipboard_text();
void zev_clipboard_set_text(const std::string& text);
void zev_clipboard_reset();
