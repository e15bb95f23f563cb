// Row bands: the thread count follows the process's CPU affinity; every row runs once.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <vector>

#include "platform/row_bands.h"

TEST(RowBands, CountFollowsTheAffinityAndTheLimits)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    const unsigned all = usable_processors();
    EXPECT_EQ(all, unsigned(CPU_COUNT(&saved)));
    EXPECT_EQ(row_band_count(1000, 1, 1000), int(all));
    EXPECT_EQ(row_band_count(1000, 400, 1000), std::min(int(all), 2));
    EXPECT_EQ(row_band_count(10, 64, 8), 1);
    EXPECT_EQ(row_band_count(0, 1, 8), 1);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(usable_processors(), 1u);
    EXPECT_EQ(row_band_count(1000, 1, 8), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
}

TEST(RowBands, EveryRowRunsOnceInItsBand)
{
    struct Case {
        int64_t rows;
        int bands;
        int ran;
    };
    for (Case c : {Case{100, 4, 4}, Case{7, 3, 3}, Case{3, 8, 3}, Case{1, 1, 1}, Case{0, 4, 0}, Case{5, 0, 1}}) {
        std::vector<std::atomic<int>> seen(size_t(c.rows));
        std::atomic<int> bands{0};
        run_row_bands(c.rows, c.bands, [&](int band, int64_t first, int64_t end) {
            EXPECT_EQ(first, c.rows * band / std::max<int64_t>(1, std::min<int64_t>(c.bands ? c.bands : 1, c.rows)));
            ++bands;
            for (int64_t y = first; y < end; ++y) ++seen[size_t(y)];
        });
        EXPECT_EQ(bands, c.ran) << c.rows;
        for (auto& s : seen) EXPECT_EQ(s, 1) << c.rows;
    }
}
