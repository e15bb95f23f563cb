// Windows command-line splitting and quoting.
#include <gtest/gtest.h>

#include "platform/cmdline.h"

using args = std::vector<std::string>;

TEST(CommandLine, SplitsByTheWindowsRules)
{
    // Backslashes are literal unless a quote follows. Before a quote, 2n backslashes give n and
    // the quote toggles grouping; 2n+1 give n and a literal quote. Traced: a\\\"b has three
    // backslashes, so one backslash and a literal quote make a\"b. a\\\\"b has four, so two
    // backslashes and the quote opens a group. Inside a group, "" gives one literal quote and the
    // group stays open.
    struct Case { const char* line; args out; } cases[] = {
        {R"(prog "abc" d e)", {"prog", "abc", "d", "e"}},
        {R"(prog a\\b d"e f"g h)", {"prog", R"(a\\b)", "de fg", "h"}},
        {R"(prog a\\\"b c d)", {"prog", R"(a\"b)", "c", "d"}},
        {R"(prog a\\\\"b c" d e)", {"prog", R"(a\\b c)", "d", "e"}},
        {R"(prog a"b"" c d)", {"prog", R"(ab" c d)"}},
        {R"(prog "" x "")", {"prog", "", "x", ""}},
        {"prog\t a \t b  ", {"prog", "a", "b"}},
        {R"(prog C:\dir\ x)", {"prog", R"(C:\dir\)", "x"}},
        // The forms the module builds.
        {R"("C:\Program Files\App\app.exe" "C:\Users\Ann\doc one.txt")",
         {R"(C:\Program Files\App\app.exe)", R"(C:\Users\Ann\doc one.txt)"}},
        {R"(explorer "C:\Users\Ann\My Documents")", {"explorer", R"(C:\Users\Ann\My Documents)"}},
        {R"("C:\z\7z.exe"  a -tzip "C:\out.zip" "C:\src dir\*")",
         {R"(C:\z\7z.exe)", "a", "-tzip", R"(C:\out.zip)", R"(C:\src dir\*)"}},
        {R"("C:\z\7z.exe" x -r -o"C:\target dir" "C:\in.zip")",
         {R"(C:\z\7z.exe)", "x", "-r", R"(-oC:\target dir)", R"(C:\in.zip)"}},
        {R"(C:\I\ZADudIVO.exe -d "xxx not used yet?" -c 255 -o "C:\t\s.png" -k "Quorvane Systems" -a "VosTools")",
         {R"(C:\I\ZADudIVO.exe)", "-d", "xxx not used yet?", "-c", "255", "-o", R"(C:\t\s.png)", "-k",
          "Quorvane Systems", "-a", "VosTools"}},
        // The program name takes no escapes: quotes only group.
        {R"("C:\a b\p.exe"x y)", {R"(C:\a b\p.exex)", "y"}},
        {R"(C:\dir\p\"q r" s)", {R"(C:\dir\p\q r)", "s"}},
        {"", {}},
        {"   ", {}},
        {R"(p "unclosed \"quote)", {"p", R"(unclosed "quote)"}},
    };
    // An empty or blank line yields no arguments at all, not one empty program name.
    for (const auto& k : cases) EXPECT_EQ(zev_split_command_line(k.line), k.out) << k.line;
    EXPECT_EQ(zev_split_arguments(R"(-o "a b" c)"), (args{"-o", "a b", "c"}));
    size_t rest = 0;
    // rest is the index just past the program. Two spaces, the opening quote, the 12 characters of
    // C:\x y\p.exe and the closing quote make 16, which is the space before -q.
    EXPECT_EQ(zev_command_program(R"(  "C:\x y\p.exe" -q)", &rest), R"(C:\x y\p.exe)");
    EXPECT_EQ(rest, 16u);
}

TEST(CommandLine, QuotingRoundTrips)
{
    args cases[] = {
        {"p", "plain", "two words", "", R"(trailing\)", R"(quote"inside)", R"(back\\"slash)", "\t", R"(C:\x y\)"},
        {"C:\\Program Files\\x.exe", R"(\\server\share\)", R"(\")", "a\"\"b"},
    };
    for (const auto& a : cases) {
        // Joining and splitting again must give the same vector. That includes empty strings,
        // tabs, embedded quotes and trailing backslashes.
        std::string line = zev_join_command_line(a);
        EXPECT_EQ(zev_split_command_line(line), a) << line;
    }
    // An argument with no space or quote is left bare.
    EXPECT_EQ(zev_quote_argument("simple"), "simple");
    // A trailing backslash is doubled inside the quotes so that it does not escape the closing
    // quote.
    EXPECT_EQ(zev_quote_argument(R"(C:\a b\)"), R"("C:\a b\\")");
    EXPECT_EQ(zev_quote_argument(R"(say "hi")"), R"("say \"hi\"")");
}
