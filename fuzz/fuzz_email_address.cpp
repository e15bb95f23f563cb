// Fuzz target for the e-mail address check: any text is judged without harm, and a text judged
// valid has what every address needs: one "@" that ends a local part not ending with ".", and a
// domain of plain characters holding a dot, never starting with one or holding two in a row.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zev/mail/zev_email.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    if (!is_valid_email_address(text.c_str())) return 0;
    size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0 || text[at - 1] == '.') std::abort();
    std::string domain = text.substr(at + 1);
    if (domain.empty() || domain[0] == '.' || domain.find("..") != std::string::npos ||
        domain.find('.') == std::string::npos)
        std::abort();
    for (unsigned char c : domain)
        if (c <= 32 || c >= 127 || std::strchr("()<>@,;:\\[]\"", c)) std::abort();
    for (unsigned char c : text)
        if (c < 32 || c >= 127) std::abort();  // line breaks never pass
    return 0;
}
