// A named pipe where a file should be, for tests of readers that must refuse one. A reader
// that opens it and waits for a writer would hang the test, so a watchdog opens the writing
// end once a grace period has passed: the reader then sees an empty file, and the test can
// tell that it waited.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

class fifo_watchdog {
public:
    explicit fifo_watchdog(std::filesystem::path path,
                           std::chrono::milliseconds grace = std::chrono::milliseconds(1500))
        : m_path(std::move(path))
    {
        std::filesystem::create_directories(m_path.parent_path());
        std::filesystem::remove(m_path);
        m_made = ::mkfifo(m_path.c_str(), 0644) == 0;
        m_thread = std::thread([this, grace] { watch(grace); });
    }
    ~fifo_watchdog()
    {
        finish();
        std::filesystem::remove(m_path);
    }
    fifo_watchdog(const fifo_watchdog&) = delete;
    fifo_watchdog& operator=(const fifo_watchdog&) = delete;

    bool made() const { return m_made; }
    // Stops the watch; true when a reader had to be released.
    bool finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable()) m_thread.join();
        return m_released;
    }

private:
    void watch(std::chrono::milliseconds grace)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_cv.wait_for(lock, grace, [this] { return m_done; })) return;
        // Past the grace period: release every reader that opens the pipe until the test ends.
        while (!m_done) {
            int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_released = true;
                ::close(fd);
            }
            m_cv.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_done; });
        }
    }

    std::filesystem::path m_path;
    bool m_made = false;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};
