// Row bands on worker threads: how many, and running them.
#include "platform/row_bands.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

unsigned usable_processors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? unsigned(n) : 1;
}

row_bands::row_bands(int64_t rows, int bands)
    : m_rows(std::max<int64_t>(rows, 0)),
      m_count(int(std::clamp<int64_t>(bands, 1, std::max<int64_t>(m_rows, 1))))
{
}

row_bands row_bands::worth(int64_t rows, int64_t least_rows, int64_t most)
{
    int64_t n = std::min<int64_t>(usable_processors(), most);
    if (least_rows > 0) n = std::min(n, rows / least_rows);
    return row_bands(rows, int(std::max<int64_t>(n, 1)));
}

void row_bands::run(const std::function<void(int band, int64_t first, int64_t end)>& body) const
{
    // A body's exception must not leave a thread unjoined (that ends the process): each band's is
    // caught where it ran, and the first is thrown again once every band has ended.
    std::mutex lock;
    std::exception_ptr first_error;
    auto band = [&](int i) noexcept {
        try {
            body(i, first_row(i), first_row(i + 1));
        } catch (...) {
            std::lock_guard<std::mutex> hold(lock);
            if (!first_error) first_error = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(m_count - 1));
    for (int i = 1; i < m_count; ++i) {
        bool started = false;
        try {
            threads.emplace_back(band, i);
            started = true;
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        if (!started) band(i);
    }
    band(0);
    for (std::thread& t : threads) t.join();
    if (first_error) std::rethrow_exception(first_error);
}
