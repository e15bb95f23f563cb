// The process-wide table of open files: share modes checked as Windows checks them.
#include "platform/file_share.h"

#include <sys/stat.h>

#include <mutex>
#include <vector>

namespace {

struct entry {
    long id;
    dev_t dev;
    ino_t ino;
    zev_share_request req;
};

// Never destroyed: files held by other static objects (the application object's archives) are
// closed during the process's exit, after this file's statics would be gone.
std::mutex& g_mutex = *new std::mutex;
std::vector<entry>& g_open = *new std::vector<entry>;
long g_next_id = 1;

// An open conflicts when either side asks for an access the other side's share mode denies.
bool conflicts(const zev_share_request& a, const zev_share_request& b)
{
    return (a.read && b.deny_read) || (a.write && b.deny_write) || (b.read && a.deny_read) ||
           (b.write && a.deny_write);
}

}  // namespace

bool zev_share_acquire(dev_t dev, ino_t ino, const zev_share_request& request, long& id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const entry& e : g_open)
        if (e.dev == dev && e.ino == ino && conflicts(e.req, request)) return false;
    id = g_next_id++;
    g_open.push_back(entry{id, dev, ino, request});
    return true;
}

void zev_share_release(long id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (size_t i = 0; i < g_open.size(); ++i) {
        if (g_open[i].id == id) {
            g_open.erase(g_open.begin() + long(i));
            return;
        }
    }
}

bool zev_share_is_open(const std::string& os_path)
{
    struct stat st;
    if (::stat(os_path.c_str(), &st) != 0) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const entry& e : g_open)
        if (e.dev == st.st_dev && e.ino == st.st_ino) return true;
    return false;
}
