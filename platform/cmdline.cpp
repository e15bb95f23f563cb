// Windows command-line splitting and quoting.
#include "platform/cmdline.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Parses arguments from `pos` on, by the rules for everything after the program name.
void split_rest(std::string_view s, size_t pos, std::vector<std::string>& out)
{
    // Each outer round skips blanks, then builds one argument until an unquoted blank or the end;
    // a quoted run can span blanks, so a" "b gives the single argument a b.
    size_t n = s.size();
    for (;;) {
        while (pos < n && blank(s[pos])) ++pos;
        if (pos >= n) return;
        std::string arg;
        bool quoted = false;
        while (pos < n) {
            char c = s[pos];
            if (blank(c) && !quoted) break;
            if (c == '\\') {
                size_t count = 0;
                while (pos < n && s[pos] == '\\') {
                    ++count;
                    ++pos;
                }
                // Backslashes count only before a quote: three then a quote give one backslash and
                // a literal quote, two give one backslash and leave the quote to toggle grouping;
                // anywhere else all are kept, so a\\b stays as it is.
                if (pos < n && s[pos] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2) {
                        arg += '"';
                        ++pos;
                    }
                    // An even count leaves the quote to the next round.
                } else {
                    arg.append(count, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside a quoted run a doubled quote yields one literal quote and keeps the run
                // open; any other quote only toggles grouping and is dropped.
                if (quoted && pos + 1 < n && s[pos + 1] == '"') {
                    arg += '"';
                    pos += 2;
                    continue;
                }
                quoted = !quoted;
                ++pos;
                continue;
            }
            arg += c;
            ++pos;
        }
        // Pushed even when empty, so "" on its own yields one empty argument.
        out.push_back(std::move(arg));
    }
}

}  // namespace

std::string zev_command_program(std::string_view line, size_t* rest)
{
    size_t pos = 0, n = line.size();
    while (pos < n && blank(line[pos])) ++pos;
    std::string program;
    bool quoted = false;
    while (pos < n) {
        char c = line[pos];
        // In the program name a quote only toggles grouping and backslashes are always literal, so
        // "C:\a b\x.exe" -v gives C:\a b\x.exe, with rest at the blank before -v.
        if (c == '"') {
            quoted = !quoted;
            ++pos;
            continue;
        }
        if (blank(c) && !quoted) break;
        program += c;
        ++pos;
    }
    if (rest) *rest = pos;
    return program;
}

std::vector<std::string> zev_split_command_line(std::string_view line)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < line.size() && blank(line[pos])) ++pos;
    // Checked here because zev_command_program would otherwise turn a blank line into one empty
    // program name.
    if (pos >= line.size()) return out;
    size_t rest = 0;
    out.push_back(zev_command_program(line, &rest));
    split_rest(line, rest, out);
    return out;
}

std::vector<std::string> zev_split_arguments(std::string_view text)
{
    std::vector<std::string> out;
    split_rest(text, 0, out);
    return out;
}

std::string zev_quote_argument(std::string_view arg, bool always)
{
    // Left bare only when non-empty and free of blanks and quotes; backslashes alone need nothing,
    // being literal unless a quote follows.
    if (!always && !arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) return std::string(arg);
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are doubled and one more escapes the quote: a\"b becomes
            // "a\\\"b".
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(backslashes, '\\');
            out += c;
        }
        backslashes = 0;
    }
    out.append(backslashes * 2, '\\');  // before the closing quote
    out += '"';
    return out;
}

std::string zev_join_command_line(const std::vector<std::string>& args)
{
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ' ';
        if (i == 0) {
            // The program name gets plain quotes without escaping, matching zev_command_program,
            // where quotes only group; an empty name becomes "" so it still counts as a word.
            bool needs = args[0].empty() || args[0].find_first_of(" \t") != std::string::npos;
            out += needs ? "\"" + args[0] + "\"" : args[0];
        } else {
            out += zev_quote_argument(args[i]);
        }
    }
    return out;
}
