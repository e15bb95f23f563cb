// Windows command lines: splitting into arguments by the run-time's rules, and quoting back.
//
// The program name (the first word) ends at the first blank outside double quotes; quotes
// there only group. After it, arguments are split at blanks and tabs outside quotes; 2n
// backslashes before a quote give n backslashes and the quote groups, 2n + 1 give n and a
// literal quote; other backslashes are literal; "" inside a quoted run is a literal quote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every argument, the program name first (none for an empty or blank line).
std::vector<std::string> zev_split_command_line(std::string_view line);
// The arguments only, as for a parameters text that has no program name.
std::vector<std::string> zev_split_arguments(std::string_view text);
// The program name and where the arguments start in the line.
std::string zev_command_program(std::string_view line, size_t* rest = nullptr);

// One argument quoted so that splitting gives it back unchanged; in double quotes only when it
// needs them, unless always is set.
std::string zev_quote_argument(std::string_view arg, bool always = false);
// Arguments joined into a line that splits back into them (the first as the program name,
// which must not hold a double quote).
std::string zev_join_command_line(const std::vector<std::string>& args);
