// CString: formatting, searching, editing and tokenizing as the module relies on them.
#include <gtest/gtest.h>

#include "platform/cstring.h"

TEST(CString, FormatFollowsPrintfAndRefusesUnsafeFormats)
{
    CString s;
    // 1 << 40 is 1099511627776. %g prints 0.1 without trailing zeros.
    EXPECT_TRUE(s.Format("%s=%d %.2f %g %lld", "a", 42, 1.5, 0.1, (long long)1 << 40));
    EXPECT_EQ(s, "a=42 1.50 0.1 1099511627776");
    // %n writes through its argument, so it is refused, as is a null format.
    EXPECT_FALSE(zev_is_safe_format("%n"));
    EXPECT_FALSE(zev_is_safe_format(nullptr));
    // Flags, width, precision, * and length modifiers such as hh, z, l and I32 are accepted. An
    // unknown conversion such as %y and a lone % are refused.
    struct Case { const char* fmt; bool safe; } cases[] = {
        {"plain", true}, {"%%", true}, {"%-08.3lf", true}, {"%*d", true}, {"%y", false},
        {"%", false}, {"%ls", true}, {"%hhx", true}, {"%zu", true}, {"%I32d", true},
    };
    for (const auto& c : cases) EXPECT_EQ(zev_is_safe_format(c.fmt), c.safe) << c.fmt;
    CString big;
    // Output of 2000 characters must come out whole, not cut short.
    big.Format("%s", std::string(2000, 'x').c_str());
    EXPECT_EQ(big.GetLength(), 2000);
}

TEST(CString, SearchAndSlice)
{
    CString s("C:\\dir\\file.ext");
    // The start index is where the search begins: the first backslash is at 2, the next at 6. A
    // start past the end gives -1.
    EXPECT_EQ(s.Find('\\'), 2);
    EXPECT_EQ(s.Find('\\', 3), 6);
    EXPECT_EQ(s.Find("file"), 7);
    EXPECT_EQ(s.Find("nope"), -1);
    EXPECT_EQ(s.Find('x', 100), -1);
    // ReverseFind finds the last '.', at index 11.
    EXPECT_EQ(s.ReverseFind('.'), 11);
    EXPECT_EQ(s.Left(2), "C:");
    EXPECT_EQ(s.Mid(7), "file.ext");
    EXPECT_EQ(s.Mid(7, 4), "file");
    // Out-of-range arguments are clamped. Mid(100) is empty, Mid(-3, 2) starts at 0, Right(100) is
    // the whole string and Left(-1) is empty.
    EXPECT_EQ(s.Mid(100), "");
    EXPECT_EQ(s.Mid(-3, 2), "C:");
    EXPECT_EQ(s.Right(3), "ext");
    EXPECT_EQ(s.Right(100), s);
    EXPECT_EQ(s.Left(-1), "");
}

TEST(CString, EditCaseAndCompare)
{
    CString s("  a,b,,c \r\n");
    s.Trim();
    EXPECT_EQ(s, "a,b,,c");
    // Replace returns the 3 commas it replaced. Each becomes ";;", so Remove then counts 6
    // semicolons.
    EXPECT_EQ(s.Replace(",", ";;"), 3);
    EXPECT_EQ(s, "a;;b;;;;c");
    EXPECT_EQ(s.Remove(';'), 6);
    EXPECT_EQ(s, "abc");
    s.Insert(1, "XY");
    EXPECT_EQ(s, "aXYbc");
    s.MakeUpper();
    EXPECT_EQ(s, "AXYBC");
    // Compare is case-sensitive by character code: 'Z' (90) sorts before 'a' (97), so the result
    // is negative.
    EXPECT_LT(CString("Zeta").Compare("alpha"), 0);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    CString t("xxhixx");
    t.Trim('x');
    EXPECT_EQ(t, "hi");
}

TEST(CString, TokenizeSkipsEmptyTokens)
{
    CString s(";a;;b;");
    int pos = 0;
    std::vector<std::string> got;
    // Tokenize sets pos to -1 once no token is left. The loop tests pos before using tok, so the
    // final empty result is never pushed. Empty tokens between separators are skipped.
    for (CString tok = s.Tokenize(";", pos); pos != -1; tok = s.Tokenize(";", pos)) got.push_back(tok.GetString());
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
}

TEST(CString, BufferRoundTrip)
{
    CString s;
    // The buffer holds at least 16 characters. ReleaseBuffer with no length measures up to the
    // zero byte, giving 5.
    char* p = s.GetBuffer(16);
    std::snprintf(p, 16, "%s", "hello");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(s.GetLength(), 5);
}
