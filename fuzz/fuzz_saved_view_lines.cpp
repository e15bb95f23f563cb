// Camera comments from outside: the view-line reader (with and without metric texts) and the
// point syntax.
#include <cstdint>

#include "zev/documents/zev_saved_views.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CString text(reinterpret_cast<const char*>(data), int(size));
    for (bool metric : {false, true}) {
        saved_view_reading r = read_view_lines(text, "fuzz", metric);
        if (!r.found && !r.persp_text.IsEmpty()) __builtin_trap();
    }
    parse_view_point(text);
    return 0;
}
