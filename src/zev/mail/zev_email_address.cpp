// The check of an e-mail address: a local part (plain or with quoted pieces), "@", and a domain
// with at least one dot.
#include "zev_email.h"

#include <cstring>

namespace {

bool is_special(unsigned char c) { return c != 0 && std::strchr("()<>@,;:\\[]\"", c) != nullptr; }

bool is_plain_byte(unsigned char c) { return c > 32 && c < 127 && !is_special(c); }

}  // namespace

bool is_valid_email_address(const char* text)
{
    if (!text || !*text) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t n = std::strlen(text);
    size_t i = 0;
    size_t at = n;  // where the "@" that ends the local part is
    while (i < n && at == n) {
        unsigned char c = p[i];
        if (c == '"' && (i == 0 || p[i - 1] == '.' || p[i - 1] == '"')) {
            // A quoted piece: printable characters, a backslash and a blank as a pair, closed by a
            // double quote followed by "@" or ".".
            for (++i;; ++i) {
                if (i >= n) return false;
                unsigned char q = p[i];
                if (q == '\\' && i + 1 < n && p[i + 1] == ' ') {
                    ++i;
                    continue;
                }
                if (q == '"') {
                    if (i + 1 < n && p[i + 1] == '@') {
                        at = i + 1;
                    } else if (i + 1 < n && p[i + 1] == '.') {
                        i += 2;
                    } else {
                        return false;
                    }
                    break;
                }
                if (q < 32 || q > 126) return false;
            }
            continue;
        }
        if (c == '@') {
            at = i;
            break;
        }
        if (!is_plain_byte(c)) return false;
        ++i;
    }
    if (at == n || at == 0 || p[at - 1] == '.') return false;
    const unsigned char* domain = p + at + 1;
    size_t length = n - at - 1;
    if (length == 0) return false;
    bool dot = false;
    for (size_t k = 0; k < length; ++k) {
        unsigned char c = domain[k];
        if (c == '.') {
            if (k == 0 || domain[k - 1] == '.') return false;
            dot = true;
            continue;
        }
        if (!is_plain_byte(c)) return false;
    }
    return dot;
}
