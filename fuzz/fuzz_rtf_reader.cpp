// Rich-text documents from outside through the sign editor stand-in's RTF reader.
#include <cstdint>
#include <string>

#include "rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rtf_document document;
    if (read_rtf(std::string(reinterpret_cast<const char*>(data), size), document) && !document.error.empty())
        __builtin_trap();
    return 0;
}
