// CString operations.
#include "platform/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The cast keeps bytes above 0x7F out of the negative range std::isspace does not accept.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Clamps a position into 0 through size, so a negative start means 0 and one past the end means
// the end.
size_t clamp_index(int i, size_t size)
{
    if (i < 0) return 0;
    return std::min(size_t(i), size);
}

}  // namespace

int CString::Compare(const char* s) const
{
    // A null argument compares as the empty text, and the result is folded to -1, 0 or 1.
    int r = std::strcmp(m_s.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const
{
    // The same folding, with strcasecmp ignoring letter case.
    int r = strcasecmp(m_s.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

CString CString::Mid(int first) const
{
    return CString(m_s.substr(clamp_index(first, m_s.size())));
}

CString CString::Mid(int first, int count) const
{
    // Example: "hello".Mid(3, 10) gives "lo" as substr stops at the end, and Mid(-2, 2) gives "he"
    // as the start is clamped to 0.
    size_t f = clamp_index(first, m_s.size());
    if (count <= 0) return CString();
    return CString(m_s.substr(f, size_t(count)));
}

CString CString::Left(int count) const
{
    // A count past the length gives the whole text.
    if (count <= 0) return CString();
    return CString(m_s.substr(0, size_t(count)));
}

CString CString::Right(int count) const
{
    if (count <= 0) return CString();
    // n is cut to the length so the start cannot wrap: "hello".Right(10) gives "hello".
    size_t n = std::min(size_t(count), m_s.size());
    return CString(m_s.substr(m_s.size() - n));
}

CString CString::SpanIncluding(const char* set) const
{
    // npos, when every character is in the set, makes substr take the whole text; SpanExcluding
    // likewise takes all when none is in the set.
    size_t n = m_s.find_first_not_of(set ? set : "");
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const
{
    size_t n = m_s.find_first_of(set ? set : "");
    return CString(m_s.substr(0, n));
}

int CString::Find(char c, int start) const
{
    // A start equal to the length gives -1 here, while the substring Find accepts it and finds an
    // empty substring there.
    if (start < 0 || size_t(start) >= m_s.size()) return -1;
    size_t p = m_s.find(c, size_t(start));
    return p == std::string::npos ? -1 : int(p);
}

int CString::Find(const char* sub, int start) const
{
    if (!sub || start < 0 || size_t(start) > m_s.size()) return -1;
    size_t p = m_s.find(sub, size_t(start));
    return p == std::string::npos ? -1 : int(p);
}

int CString::ReverseFind(char c) const
{
    size_t p = m_s.rfind(c);
    return p == std::string::npos ? -1 : int(p);
}

int CString::FindOneOf(const char* set) const
{
    if (!set) return -1;
    size_t p = m_s.find_first_of(set);
    return p == std::string::npos ? -1 : int(p);
}

int CString::Replace(char old_c, char new_c)
{
    int n = 0;
    for (char& c : m_s)
        if (c == old_c) { c = new_c; ++n; }
    return n;
}

// Matches are taken left to right without overlap: replacing "aa" by "b" in "aaa" gives "ba" and
// returns 1; the text is rebuilt in out and swapped in only when something matched.
int CString::Replace(const char* old_s, const char* new_s)
{
    // An empty pattern would match at the same place forever, so it replaces nothing.
    if (!old_s || !*old_s) return 0;
    std::string from(old_s), to(new_s ? new_s : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        size_t p = m_s.find(from, pos);
        if (p == std::string::npos) break;
        out.append(m_s, pos, p - pos);
        out += to;
        pos = p + from.size();
        ++n;
    }
    if (n) {
        out.append(m_s, pos, std::string::npos);
        m_s.swap(out);
    }
    return n;
}

int CString::Remove(char c)
{
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), c), m_s.end());
    // Returns how many characters were removed.
    return int(before - m_s.size());
}

int CString::Insert(int index, char c)
{
    // The index is clamped into the text, and the new length is returned.
    m_s.insert(clamp_index(index, m_s.size()), 1, c);
    return GetLength();
}

int CString::Insert(int index, const char* s)
{
    if (s) m_s.insert(clamp_index(index, m_s.size()), s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // An index at or past the end deletes nothing; erase cuts an over-long count at the end.
    if (index >= 0 && count > 0 && size_t(index) < m_s.size()) m_s.erase(size_t(index), size_t(count));
    return GetLength();
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && is_space(m_s[i])) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_s.size();
    while (n > 0 && is_space(m_s[n - 1])) --n;
    m_s.resize(n);
    return *this;
}

CString& CString::TrimLeft(const char* set)
{
    size_t i = m_s.find_first_not_of(set ? set : "");
    // npos means every character is in the set, so all of it goes.
    m_s.erase(0, i == std::string::npos ? m_s.size() : i);
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    size_t i = m_s.find_last_not_of(set ? set : "");
    // Likewise npos empties the text.
    m_s.resize(i == std::string::npos ? 0 : i + 1);
    return *this;
}

CString& CString::TrimLeft(char c)
{
    // A one-character set; for c equal to '\0' the set is empty and nothing is trimmed.
    const char set[2] = {c, 0};
    return TrimLeft(set);
}

CString& CString::TrimRight(char c)
{
    const char set[2] = {c, 0};
    return TrimRight(set);
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char c) { return TrimRight(c).TrimLeft(c); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::MakeUpper()
{
    // Cast to unsigned char for the same reason as in is_space.
    for (char& c : m_s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

bool zev_is_safe_format(const char* fmt)
{
    if (!fmt) return false;
    // Walks each conversion as flags, width, precision, length modifier and conversion letter;
    // anything else there refuses the whole format, so "%n" and "%5$d" are refused, and a lone %
    // at the end fails the final check.
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // %% is a literal percent; the loop's ++p steps past the second one.
        if (*p == '%') continue;
        // flags
        while (*p && std::strchr("-+ #0'", *p)) ++p;
        // width
        if (*p == '*') ++p;
        else while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        // precision
        if (*p == '.') {
            ++p;
            if (*p == '*') ++p;
            else while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        }
        // length modifiers, including the Windows I64 and I32 forms
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') p += 3;
        else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') p += 3;
        else if (p[0] == 'h' && p[1] == 'h') p += 2;
        else if (p[0] == 'l' && p[1] == 'l') p += 2;
        else if (*p && std::strchr("hlLqjzt", *p)) ++p;
        // On success p rests on the conversion letter, which the loop's ++p steps past.
        if (!*p || !std::strchr("diouxXeEfFgGaAcsp", *p)) return false;
    }
    return true;
}

namespace {

// The Windows "I64" length modifier means "ll" here.
std::string translate_format(const char* fmt)
{
    std::string f(fmt);
    size_t p = 0;
    // Each I64 becomes ll; p moves past the inserted text.
    while ((p = f.find("I64", p)) != std::string::npos) { f.replace(p, 3, "ll"); p += 2; }
    p = 0;
    // p stays put because the removal shifts the following text into place.
    while ((p = f.find("I32", p)) != std::string::npos) { f.replace(p, 3, ""); }
    return f;
}

bool vformat_into(std::string& out, const char* fmt, va_list args)
{
    if (!zev_is_safe_format(fmt)) return false;
    std::string f;
    const char* use = fmt;
    if (std::strstr(fmt, "I64") || std::strstr(fmt, "I32")) {
        f = translate_format(fmt);
        use = f.c_str();
    }
    // args is copied for each vsnprintf pass, since using a va_list consumes it and the second
    // pass needs it again.
    va_list copy;
    va_copy(copy, args);
    char small[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // First pass into a stack buffer; n is the full length needed, without the terminator.
    int n = std::vsnprintf(small, sizeof small, use, copy);
    va_end(copy);
    if (n < 0) return false;
    // Fits only when n is below 512, one byte going to the terminator; otherwise a second pass
    // fills an n + 1 buffer and the resize drops the terminator.
    if (size_t(n) < sizeof small) {
        out.append(small, size_t(n));
        return true;
    }
    std::string big(size_t(n) + 1, '\0');
    va_copy(copy, args);
    std::vsnprintf(big.data(), big.size(), use, copy);
    va_end(copy);
#pragma GCC diagnostic pop
    big.resize(size_t(n));
    out += big;
    return true;
}

}  // namespace

bool CString::FormatV(const char* fmt, va_list args)
{
    std::string out;
    bool ok = vformat_into(out, fmt, args);
    // On refusal out is empty, so the old text is replaced rather than kept.
    m_s.swap(out);
    return ok;
}

bool CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    bool ok = FormatV(fmt, args);
    va_end(args);
    return ok;
}

bool CString::AppendFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string out;
    // Formats into a separate string so a refused format leaves the existing text untouched.
    bool ok = vformat_into(out, fmt, args);
    va_end(args);
    if (ok) m_s += out;
    return ok;
}

CString zev_vformat(const char* fmt, va_list args)
{
    CString s;
    // The success flag is dropped; a refused format shows only as the empty result.
    s.FormatV(fmt, args);
    return s;
}

CString zev_format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    CString s = zev_vformat(fmt, args);
    va_end(args);
    return s;
}

CString CString::Tokenize(const char* delims, int& start) const
{
    // Example with delims ",": on "a,,b" from 0 it returns "a" with start 2, then skips the comma
    // at 2 and returns "b" with start 4, then sets start to -1 and returns the empty text.
    if (start < 0) return CString();
    std::string_view d(delims ? delims : "");
    size_t i = size_t(start);
    while (i < m_s.size() && d.find(m_s[i]) != std::string_view::npos) ++i;
    if (i >= m_s.size()) {
        start = -1;
        return CString();
    }
    size_t j = i;
    while (j < m_s.size() && d.find(m_s[j]) == std::string_view::npos) ++j;
    // start moves past the delimiter that ended the token, or to the end when the text ran out.
    start = int(j < m_s.size() ? j + 1 : j);
    return CString(m_s.substr(i, j - i));
}

char* CString::GetBuffer(int min_length)
{
    // Only grows; the pointer is good until the text next changes, and text written shorter than
    // the length stays padded until ReleaseBuffer.
    if (min_length > 0 && size_t(min_length) > m_s.size()) m_s.resize(size_t(min_length));
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_s.resize(length > 0 ? size_t(length) : 0);
    return m_s.data();
}

void CString::ReleaseBuffer(int new_length)
{
    if (new_length < 0) {
        // With -1 the length is taken from the first NUL in the buffer, so text is cut at its
        // terminator.
        m_s.resize(std::strlen(m_s.c_str()));
    } else {
        m_s.resize(size_t(new_length));
    }
}
