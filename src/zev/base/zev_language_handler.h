// The language handler: the table of English texts and their translations, read from and
// written to a ";"-separated language file. Every text shown to the user passes through
// translate, which gives it back unchanged.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"

class cl_language_handler : public CMapStringToString {
public:
    cl_language_handler();

    // Reads the file into the table (emptied first with `replace`; otherwise translations
    // already held stay). False when the file is missing, unreadable or too large.
    bool load_language_file(const CString& file_name, bool replace);
    // Writes both tables as a language file ("%d: %s" numbered from 1000); texts with product
    // macros are left out.
    bool write_translation_file(const CString& file_name);

    CString translate(const char* text);
    CString translate_string(const CString& text);

    // A further table written out like the first (nothing fills it yet).
    CMapStringToString m_second;
    bool m_loaded = false;
};

// The one handler of the process.
cl_language_handler& get_language_handler();

// The largest language file read (bytes).
constexpr unsigned long long zev_language_file_limit = 16ull << 20;
