// The shell's path-text helpers. They work on the text only (both "\" and "/" count as
// separators), except PathFileExistsA, which asks the file system.
#pragma once

#include "platform/wintypes.h"

// "C:\dir\file" -> "C:\dir", "C:\file" -> "C:\", "\file" -> "\", "file" -> "".
// TRUE when something was removed.
BOOL PathRemoveFileSpecA(LPSTR path);
// Appends "\" unless the text is empty or ends in one; returns the terminator's position,
// or null when the result would not fit in MAX_PATH.
LPSTR PathAddBackslashA(LPSTR path);
// Keeps only the last part: "C:\dir\file" -> "file", "C:\dir\sub\" -> "sub\".
void PathStripPathA(LPSTR path);
// Removes the extension of the last part ("a\b.c.txt" -> "a\b.c").
void PathRemoveExtensionA(LPSTR path);
// The last part, and the extension's "." (or the terminator when there is none).
LPSTR PathFindFileNameA(LPCSTR path);
LPSTR PathFindExtensionA(LPCSTR path);
BOOL PathFileExistsA(LPCSTR path);
// Copies src into out (max characters with the terminator), replacing the middle with "..."
// when it is too long; the file name is kept whole when it fits.
BOOL PathCompactPathExA(LPSTR out, LPCSTR src, UINT max, DWORD flags);

// The forms without the A.
inline BOOL PathRemoveFileSpec(LPSTR path) { return PathRemoveFileSpecA(path); }
inline LPSTR PathAddBackslash(LPSTR path) { return PathAddBackslashA(path); }
inline void PathStripPath(LPSTR path) { PathStripPathA(path); }
inline void PathRemoveExtension(LPSTR path) { PathRemoveExtensionA(path); }
inline LPSTR PathFindFileName(LPCSTR path) { return PathFindFileNameA(path); }
inline LPSTR PathFindExtension(LPCSTR path) { return PathFindExtensionA(path); }
inline BOOL PathFileExists(LPCSTR path) { return PathFileExistsA(path); }
inline BOOL PathCompactPathEx(LPSTR out, LPCSTR src, UINT max, DWORD flags)
{
    return PathCompactPathExA(out, src, max, flags);
}
