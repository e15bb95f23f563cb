// Temporary names that carry the id of the process that made them, and the removal of those
// whose process is gone.
#include "platform/stale_temps.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool process_is_gone(pid_t pid)
{
    if (pid <= 0 || pid == ::getpid()) return false;
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The process id in a name that starts with `start`: digits up to the end, a "-" or a ".".
pid_t pid_in_name(const std::string& name, const std::string& start)
{
    if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0) return 0;
    const char* first = name.data() + start.size();
    const char* last = name.data() + name.size();
    long pid = 0;
    auto [end, error] = std::from_chars(first, last, pid);
    if (error != std::errc() || end == first) return 0;
    if (end != last && *end != '-' && *end != '.') return 0;
    return pid > 0 && pid == long(pid_t(pid)) ? pid_t(pid) : 0;
}

}  // namespace

std::string zev_temp_name_start(const std::string& target, const char* kind)
{
    return target + "." + kind + "-" + std::to_string(::getpid()) + "-";
}

void zev_remove_stale_temps(const std::string& target, const char* kind)
{
    fs::path path(target);
    while (path.has_relative_path() && path.filename().empty()) path = path.parent_path();
    std::string start = path.filename().string() + "." + kind + "-";
    if (start.size() == std::string(kind).size() + 2) return;
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!process_is_gone(pid_in_name(name, start))) continue;
        std::error_code ignored;
        // A link goes as a link, never followed.
        fs::remove_all(it->path(), ignored);
    }
}
