// Fuzz target for the encoding of web-script option values: the encoded text holds only the kept
// characters and "%" with two hexadecimal digits, and decoding it gives the text back.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zev/mail/zev_php.h"

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string encoded = encode_url_value(CString(text)).str();
    std::string decoded;
    for (size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '%') {
            if (i + 2 >= encoded.size()) std::abort();
            int high = hex_value(encoded[i + 1]), low = hex_value(encoded[i + 2]);
            if (high < 0 || low < 0) std::abort();
            decoded += char(high * 16 + low);
            i += 2;
        } else {
            if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("!\"'()*,-.?_", c)) std::abort();
            decoded += c;
        }
    }
    if (decoded != text) std::abort();
    return 0;
}
