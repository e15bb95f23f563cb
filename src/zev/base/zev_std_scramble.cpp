// Reversible scrambling: the shift of printable characters by the key's first character.
//
// The shifted range is 40 to 126 and the arithmetic runs modulo 88, so one character lands on
// code 127; unscrambling takes 127 back as well, so every printable character comes back.
// The trace names lengths only: the texts are secrets.
#include "zev_std_scramble.h"

#include "zev_trace.h"

namespace {

int key_shift(const CString& key)
{
    if (key.IsEmpty()) return 0;
    return int(static_cast<signed char>(key[0] - 40));
}

}  // namespace

CString encrypt_string(CString text, CString key)
{
    int b = key_shift(key);
    std::string& s = text.str();
    for (char& c : s) {
        int ch = static_cast<unsigned char>(c);
        if (ch < 40 || ch > 126) continue;
        int m = (ch - 40 + b) % 88;
        if (m < 0) m += 88;
        c = char(m + 40);
    }
    return text;
}

CString decrypt_string(CString text, CString key)
{
    int b = key_shift(key);
    std::string& s = text.str();
    for (char& c : s) {
        int ch = static_cast<unsigned char>(c);
        if (ch < 40 || ch > 127) continue;
        int m = ((ch - 40 - b) % 88 + 88) % 88;
        c = char(m + 40);
    }
    return text;
}

CString toggle_scrambled_text(const CString& text)
{
    CString result;
    if (text.Left(5) == zev_scramble_marker) {
        result = decrypt_string(text.Mid(5), zev_scramble_key);
        ZTRACE("ENCRYPT: unscrambled %d characters", result.GetLength());
    } else {
        result = CString(zev_scramble_marker) + encrypt_string(text, zev_scramble_key);
        ZTRACE("ENCRYPT: scrambled %d characters", text.GetLength());
    }
    return result;
}
