// Reversible scrambling of short texts (stored passwords and the like): a keyed shift of the
// printable characters. It hides a text from casual reading only; it is not encryption.
#pragma once

#include "platform/cstring.h"

// The mark at the start of a scrambled text.
constexpr const char* zev_scramble_marker = "#EN1#";
// The key built into the module.
constexpr const char* zev_scramble_key = "KkMmRr482";

// Each byte from 40 to 126 shifted up by (key[0] - 40) modulo 88 (into 40 to 127); others kept.
CString encrypt_string(CString text, CString key);
// The inverse: each byte from 40 to 127 shifted back; others kept.
CString decrypt_string(CString text, CString key);
// A text that starts with the mark comes back plain; any other text scrambled, with the mark.
CString toggle_scrambled_text(const CString& text);
