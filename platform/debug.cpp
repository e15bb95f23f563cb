// The debugger-output sink.
#include "platform/debug.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

namespace {

// Completed lines, oldest first and at most ZEV_DEBUG_KEEP_LINES, plus the tail of text that no
// '\n' has ended yet.
struct sink {
    std::deque<std::string> lines;
    std::string partial;  // text written without its line end yet
};

sink& the_sink()
{
    // Built on first use, so writes made while other statics are being built still find it ready.
    static sink s;
    return s;
}

}  // namespace

void OutputDebugStringA(const char* text)
{
    if (!text) return;
    sink& s = the_sink();
    if (const char* file = std::getenv("ZEV_DEBUG_OUTPUT"); file && *file) {
        if (FILE* f = std::fopen(file, "ab")) {
            std::fputs(text, f);
            std::fclose(f);
        }
    }
    if (std::getenv("ZEV_DEBUG_STDERR")) std::fputs(text, stderr);
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            // "\r\n" ends a line just as '\n' does: the carriage return is dropped, so "a\r\n"
            // stores "a".
            if (!s.partial.empty() && s.partial.back() == '\r') s.partial.pop_back();
            s.lines.push_back(std::move(s.partial));
            s.partial.clear();
            // Past the cap the oldest line goes: after 10001 lines, the first is gone.
            if (s.lines.size() > ZEV_DEBUG_KEEP_LINES) s.lines.pop_front();
        } else {
            s.partial += *p;
        }
    }
}

std::vector<std::string> zev_debug_output_lines()
{
    const sink& s = the_sink();
    std::vector<std::string> out(s.lines.begin(), s.lines.end());
    // An unfinished tail is returned as a last line but stays pending, so later text extends it.
    if (!s.partial.empty()) out.push_back(s.partial);
    return out;
}

void zev_debug_output_clear()
{
    sink& s = the_sink();
    s.lines.clear();
    s.partial.clear();
}
