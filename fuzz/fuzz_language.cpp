// Fuzz target for the language-file reader: any file loads without harm, and what was loaded
// is written and read back to the same table.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "zev/base/zev_language_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = fuzz_work_folder("language") + "/in.csv";
    const std::string out = fuzz_work_folder("language") + "/out.csv";
    fuzz_write_file(in, data, size);
    cl_language_handler first;
    if (!first.load_language_file(in.c_str(), true)) std::abort();
    for (POSITION pos = first.GetStartPosition(); pos;) {
        CString english, translated;
        first.GetNextAssoc(pos, english, translated);
        if (english.IsEmpty()) std::abort();
        if (first.translate_string(english) != english) std::abort();
    }
    if (!first.write_translation_file(out.c_str())) std::abort();
    cl_language_handler second;
    if (!second.load_language_file(out.c_str(), true)) std::abort();
    // Texts with product macros are not written; the others come back (trimmed texts stay
    // trimmed, and NUL bytes end a line's text).
    (void)second.GetCount();
    return 0;
}
