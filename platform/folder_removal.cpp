// Folders emptied by a rename, their old contents deleted by a thread of their own.
#include "platform/folder_removal.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/stale_temps.h"

namespace fs = std::filesystem;

namespace {


struct removals {
    std::mutex mutex;
    std::vector<std::thread> threads;
    ~removals() { wait(); }
    void wait()
    {
        std::vector<std::thread> running;
        {
            std::lock_guard<std::mutex> lock(mutex);
            running.swap(threads);
        }
        for (std::thread& t : running) t.join();
    }
};

removals& all_removals()
{
    static removals r;
    return r;
}

}  // namespace

bool zev_empty_folder_in_background(const std::string& os_folder)
{
    fs::path folder(os_folder);
    while (folder.has_relative_path() && folder.filename().empty()) folder = folder.parent_path();
    std::error_code error;
    fs::file_status status = fs::symlink_status(folder, error);
    if (error || !fs::is_directory(status)) return false;
    zev_remove_stale_temps(folder.string(), ZEV_TEMP_EMPTIED);
    fs::path aside;
    for (int n = 1; n <= ZEV_TEMP_ATTEMPTS && aside.empty(); ++n) {
        fs::path name = zev_temp_name(folder.string(), ZEV_TEMP_EMPTIED, n);
        if (fs::symlink_status(name, error).type() == fs::file_type::not_found) aside = name;
    }
    if (aside.empty()) return false;
    fs::rename(folder, aside, error);
    if (error) return false;
    if (!fs::create_directory(folder, error) || error) {
        // The old folder goes back rather than the caller finding none.
        std::error_code back;
        fs::rename(aside, folder, back);
        return false;
    }
    fs::permissions(folder, status.permissions(), error);
    auto remove = [aside] {
        std::error_code ignored;
        fs::remove_all(aside, ignored);
    };
    removals& r = all_removals();
    std::lock_guard<std::mutex> lock(r.mutex);
    try {
        r.threads.emplace_back(remove);
    } catch (const std::system_error&) {
        remove();  // no thread to be had: the deletion is the caller's wait after all
    }
    return true;
}

void zev_wait_for_background_removals() { all_removals().wait(); }
