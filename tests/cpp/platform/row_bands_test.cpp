// Row bands: the count follows the process's CPU affinity and is taken once; every row runs
// once; a band that throws reaches the caller after every band has ended.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/row_bands.h"

TEST(RowBands, CountFollowsTheAffinityAndTheLimitsAndIsTakenOnce)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    const unsigned all = usable_processors();
    EXPECT_EQ(all, unsigned(CPU_COUNT(&saved)));
    EXPECT_EQ(row_bands::worth(1000, 1, 1000).count(), int(all));
    EXPECT_EQ(row_bands::worth(1000, 400, 1000).count(), std::min(int(all), 2));
    EXPECT_EQ(row_bands::worth(10, 64, 8).count(), 1);
    EXPECT_EQ(row_bands::worth(0, 1, 8).count(), 1);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(usable_processors(), 1u);
    const row_bands narrow = row_bands::worth(1000, 1, 8);
    EXPECT_EQ(narrow.count(), 1);
    // The set grows again before the bands run: they are still the bands counted.
    ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
    std::atomic<int> ran{0};
    narrow.run([&](int band, int64_t, int64_t) {
        EXPECT_EQ(band, 0);
        ++ran;
    });
    EXPECT_EQ(ran, 1);
}

TEST(RowBands, EveryRowRunsOnceInItsBand)
{
    struct Case {
        int64_t rows;
        int bands;
        int count;
    };
    for (Case c : {Case{100, 4, 4}, Case{7, 3, 3}, Case{3, 8, 3}, Case{1, 1, 1}, Case{0, 4, 1}, Case{5, 0, 1},
                   Case{5, -2, 1}}) {
        const row_bands cut(c.rows, c.bands);
        ASSERT_EQ(cut.count(), c.count) << c.rows << " rows in " << c.bands;
        std::vector<std::atomic<int>> seen(size_t(c.rows));
        std::vector<std::atomic<int>> bands(size_t(cut.count()));
        cut.run([&](int band, int64_t first, int64_t end) {
            ASSERT_GE(band, 0);
            ASSERT_LT(band, cut.count());
            EXPECT_EQ(first, c.rows * band / c.count);
            EXPECT_EQ(end, c.rows * (band + 1) / c.count);
            ++bands[size_t(band)];
            for (int64_t y = first; y < end; ++y) ++seen[size_t(y)];
        });
        for (auto& b : bands) EXPECT_EQ(b, 1) << c.rows;
        for (auto& s : seen) EXPECT_EQ(s, 1) << c.rows;
    }
}

TEST(RowBands, AThrowingBandReachesTheCallerOnceEveryBandHasEnded)
{
    // Band 0 runs on the calling thread, the others on threads of their own.
    for (const std::vector<int>& throwing : {std::vector<int>{0}, std::vector<int>{2}, std::vector<int>{1, 3}}) {
        std::atomic<int> ended{0};
        std::string what;
        try {
            row_bands(400, 4).run([&](int band, int64_t, int64_t) {
                for (int t : throwing)
                    if (band == t) throw std::runtime_error("band " + std::to_string(band));
                // The bands that do not throw end well after those that do.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                ++ended;
            });
        } catch (const std::runtime_error& e) {
            what = e.what();
            EXPECT_EQ(ended, 4 - int(throwing.size())) << "every other band ended before the throw reached here";
        }
        bool known = false;
        for (int t : throwing) known = known || what == "band " + std::to_string(t);
        EXPECT_TRUE(known) << "caught: '" << what << "'";
    }
}
