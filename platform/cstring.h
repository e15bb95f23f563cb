// CString: the module's 8-bit text type, with the framework's operations as the module uses them.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

#define ZEV_PRINTF_FORMAT(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

class CString {
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int length) : m_s(s ? std::string(s, length > 0 ? size_t(length) : 0) : std::string()) {}
    CString(char c, int repeat = 1) : m_s(repeat > 0 ? size_t(repeat) : 0, c) {}
    CString(const std::string& s) : m_s(s) {}
    CString(std::string&& s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}

    // Implicit view as a C string, as the framework's type allows.
    operator const char*() const { return m_s.c_str(); }
    const char* GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string& str() { return m_s; }

    int GetLength() const { return int(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return m_s.at(size_t(i)); }
    void SetAt(int i, char c) { m_s.at(size_t(i)) = c; }
    char operator[](int i) const { return GetAt(i); }

    CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
    CString& operator=(char c) { m_s.assign(1, c); return *this; }
    CString& operator=(const std::string& s) { m_s = s; return *this; }
    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const char* s) { if (s) m_s += s; return *this; }
    CString& operator+=(char c) { m_s += c; return *this; }
    void Append(const char* s) { if (s) m_s += s; }
    void Append(const char* s, int n) { if (s && n > 0) m_s.append(s, size_t(n)); }
    void AppendChar(char c) { m_s += c; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_s); }
    friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
    friend CString operator+(char a, const CString& b) { return CString(a + b.m_s); }

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
    friend bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

    // Byte-wise, case-sensitive: "Zeta" sorts before "alpha".
    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    int Collate(const char* s) const { return Compare(s); }
    int CollateNoCase(const char* s) const { return CompareNoCase(s); }

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;

    // Positions are 0-based; -1 when not found.
    int Find(char c, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set) const;

    int Replace(char old_c, char new_c);
    int Replace(const char* old_s, const char* new_s);
    int Remove(char c);
    int Insert(int index, char c);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    CString& Trim();
    CString& Trim(char c);
    CString& Trim(const char* set);
    CString& TrimLeft();
    CString& TrimLeft(char c);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char c);
    CString& TrimRight(const char* set);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // printf semantics. A format the C library cannot be trusted with (an unknown
    // conversion, a "%n") is not formatted: the result is empty and false is returned.
    bool Format(const char* fmt, ...) ZEV_PRINTF_FORMAT(2, 3);
    bool FormatV(const char* fmt, va_list args);
    bool AppendFormat(const char* fmt, ...) ZEV_PRINTF_FORMAT(2, 3);

    // Splits at any of `delims`, skipping empty tokens. Returns the empty text and sets
    // `start` to -1 when no token is left.
    CString Tokenize(const char* delims, int& start) const;

    // Raw buffer access for calls that fill a char array.
    char* GetBuffer(int min_length = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int new_length = -1);
    void Truncate(int length) { if (length >= 0 && size_t(length) < m_s.size()) m_s.resize(size_t(length)); }

private:
    std::string m_s;
};

// Checks a printf format string: every conversion is one the C library formats safely
// ("%n" is refused). Used before formatting text that comes from outside.
bool zev_is_safe_format(const char* fmt);

// A formatted std::string; the empty string when the format is refused.
CString zev_format(const char* fmt, ...) ZEV_PRINTF_FORMAT(1, 2);
CString zev_vformat(const char* fmt, va_list args);

namespace std {
template <> struct hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
}
