// Fuzz target: Windows command-line splitting never fails, and quoting round-trips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cmdline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args = zev_split_command_line(line);
    std::vector<std::string> rest = zev_split_arguments(line);
    (void)rest;

    // Whatever came out, joined again, splits into the same arguments.
    if (!args.empty() && args[0].find('"') == std::string::npos) {
        std::string again = zev_join_command_line(args);
        if (zev_split_command_line(again) != args) std::abort();
    }
    // Each argument alone survives quoting.
    for (const std::string& a : args) {
        std::vector<std::string> one = zev_split_arguments(zev_quote_argument(a));
        if (one.size() != 1 || one[0] != a) std::abort();
    }
    return 0;
}
