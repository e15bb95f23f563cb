// Row bands on worker threads: how many, and running them.
#include "platform/row_bands.h"

#include <sched.h>

#include <algorithm>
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

int row_band_count(int64_t rows, int64_t least_rows, int64_t most)
{
    int64_t n = std::min<int64_t>(usable_processors(), most);
    if (least_rows > 0) n = std::min(n, rows / least_rows);
    return int(std::max<int64_t>(n, 1));
}

void run_row_bands(int64_t rows, int bands, const std::function<void(int band, int64_t first, int64_t end)>& body)
{
    if (rows <= 0) return;
    bands = int(std::clamp<int64_t>(bands, 1, rows));
    auto first_of = [rows, bands](int i) { return rows * i / bands; };
    std::vector<std::thread> threads;
    threads.reserve(size_t(bands));
    for (int i = 1; i < bands; ++i) {
        try {
            threads.emplace_back([&body, first_of, i] { body(i, first_of(i), first_of(i + 1)); });
        } catch (const std::system_error&) {
            body(i, first_of(i), first_of(i + 1));
        }
    }
    body(0, 0, first_of(1));
    for (std::thread& t : threads) t.join();
}
