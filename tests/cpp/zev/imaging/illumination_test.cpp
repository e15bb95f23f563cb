// Illumination levelling: the fitted slope, the lightness shift with its limits, alpha, and the
// PNG output.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "operations_fixture.h"
#include "zev/imaging/zev_illumination.h"

// The processors the process may use, as the affinity read answers them to the module: a test
// scripts the answers (the set changing under a call, as a `taskset -p` or a cgroup change would);
// with no script the kernel answers.
namespace {
// Tests illumination levelling. illumination_slope fits a least-squares line through column means.
// For grey pictures, adjust_illumination shifts each pixel by its column's distance from the
// middle times that slope, clamped to 0 to 255. It writes PNG whatever the output extension and
// keeps alpha when there is some. The file also defines sched_getaffinity for the test binary:
// while a scripted_affinity lives, each read returns the next processor count from its list. This
// changes the processor set in the middle of a call. The mutex guards the answers and the read
// count.
std::mutex g_affinity_lock;
std::vector<int> g_affinity_answers;  // processors per read, in turn; the last one stays
// Counts reads since the script was set; it indexes the answers, capped at the last.
size_t g_affinity_reads = 0;
}  // namespace

extern "C" int sched_getaffinity(pid_t pid, size_t size, cpu_set_t* set) noexcept
{
    {
        std::lock_guard<std::mutex> hold(g_affinity_lock);
        if (!g_affinity_answers.empty()) {
            // With answers {1, 4}, the first read gives 1 processor and every later read gives 4.
            const int n = g_affinity_answers[std::min(g_affinity_reads++, g_affinity_answers.size() - 1)];
            // The _S forms work on a set of size bytes; processors 0 to n - 1 are marked.
            CPU_ZERO_S(size, set);
            for (int i = 0; i < n; ++i) CPU_SET_S(size_t(i), size, set);
            return 0;
        }
    }
    // With no script the kernel is asked through the raw syscall, because the library name now
    // refers to this function.
    const long got = syscall(SYS_sched_getaffinity, pid, size, set);
    if (got < 0) return -1;
    // The syscall returns how many bytes it filled. The rest of the caller's set is cleared so no
    // stale bits read as processors.
    std::memset(reinterpret_cast<char*>(set) + got, 0, size - size_t(got));
    return 0;
}

namespace {

// Scripts the affinity reads while it lives.
struct scripted_affinity {
    explicit scripted_affinity(std::vector<int> answers)
    {
        std::lock_guard<std::mutex> hold(g_affinity_lock);
        g_affinity_answers = std::move(answers);
        // Reset so reads() counts only the reads made while this script lives.
        g_affinity_reads = 0;
    }
    ~scripted_affinity()
    {
        std::lock_guard<std::mutex> hold(g_affinity_lock);
        // With no answers left, reads go back to the kernel.
        g_affinity_answers.clear();
    }
    size_t reads() const
    {
        std::lock_guard<std::mutex> hold(g_affinity_lock);
        return g_affinity_reads;
    }
};

using ops::Pic;
using ops::Px;
using Illumination = OperationsTest;

// The levelled lightness of every pixel of a grey picture, worked out here.
std::vector<int> levelled(const Pic& p)
{
    // First each column's mean lightness, taken from the red channel of a grey picture.
    std::vector<double> means(size_t(p.w), 0);
    for (int x = 0; x < p.w; ++x) {
        for (int y = 0; y < p.h; ++y) means[size_t(x)] += p.at(x, y).r;
        means[size_t(x)] /= p.h;
    }
    // mx is the mean of x over 0 to w - 1, and the slope is Sxy / Sxx. With one column Sxx is 0
    // and the slope is taken as 0.
    double mx = (p.w - 1) / 2.0, sxx = 0, sxy = 0;
    for (int x = 0; x < p.w; ++x) {
        sxx += (x - mx) * (x - mx);
        sxy += (x - mx) * means[size_t(x)];
    }
    const double slope = sxx > 0 ? sxy / sxx : 0;
    std::vector<int> out;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            // The shift is measured from w / 2, not from mx. Adding 0.49999 before floor rounds
            // halves down. For the 21-wide ramp 100 + x (slope 1), x = 0 gives floor(100 + 10.5 +
            // 0.49999) = 110, and x = 20 gives 120 - 9.5, also 110.
            double l = std::floor(p.at(x, y).r + (p.w * 0.5 - x) * slope + 0.49999);
            out.push_back(int(std::clamp(l, 0.0, 255.0)));
        }
    return out;
}

// The output must stay grey and lie within 1 of the reference at every pixel.
void expect_levelled(const Pic& in, const Pic& out)
{
    std::vector<int> want = levelled(in);
    ASSERT_EQ(out.w, in.w);
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            const Px& p = out.at(x, y);
            EXPECT_EQ(p.r, p.g);
            EXPECT_EQ(p.r, p.b);
            EXPECT_NEAR(p.r, want[size_t(y * in.w + x)], 1) << x << "," << y;
        }
}

TEST(IlluminationSlope, LeastSquaresLine)
{
    const double ramp[] = {100, 101, 102, 103, 104};
    // Values rising by 1 per column give a slope of exactly 1.
    EXPECT_DOUBLE_EQ(illumination_slope(ramp, 5), 1.0);
    const double flat[] = {50, 50, 50};
    EXPECT_EQ(illumination_slope(flat, 3), 0.0);
    const double one[] = {77};
    EXPECT_EQ(illumination_slope(one, 1), 0.0) << "one column has no slope";
    const double noisy[] = {10, 30, 20, 40};  // mean x 1.5: Sxy = 40, Sxx = 5
    EXPECT_DOUBLE_EQ(illumination_slope(noisy, 4), 8.0);
}

TEST_F(Illumination, GreyRampIsLevelledAndLimitsHold)
{
    Pic ramp = Pic(21, 6).fill([](int x, int) { int v = 100 + x; return Px{v, v, v}; });
    ops::write(f("ramp.png"), ramp);
    ASSERT_TRUE(adjust_illumination(c("ramp.png"), c("ramp.jpg")));
    EXPECT_TRUE(ops::is_png(f("ramp.jpg")));
    Pic out = ops::read(f("ramp.jpg"));
    expect_levelled(ramp, out);
    // Levelling flattens the ramp, so each column matches the middle one within 1.
    for (int x = 0; x < 21; ++x) EXPECT_NEAR(out.at(x, 3).r, out.at(10, 3).r, 1) << x;

    // Columns whose pixels are pushed beyond 0 and 255.
    const int rows[3][3] = {{0, 0, 255}, {100, 100, 100}, {255, 255, 10}};
    // rows[x][y] makes each inner triple a column, with means 85, 100 and 173.33, giving slope
    // 88.33 / 2 = 44.17. Column 0 gains 1.5 * 44.17 = 66, so 255 clamps to 255. Column 2 loses 0.5
    // * 44.17 = 22, so 10 clamps to 0.
    Pic steep = Pic(3, 3).fill([&](int x, int y) { int v = rows[x][y]; return Px{v, v, v}; });
    ops::write(f("steep.png"), steep);
    ASSERT_TRUE(adjust_illumination(c("steep.png"), c("steep.png.out")));
    Pic steep_out = ops::read(f("steep.png.out"));
    expect_levelled(steep, steep_out);
    EXPECT_EQ(steep_out.at(0, 2).r, 255);
    EXPECT_EQ(steep_out.at(2, 2).r, 0);

    // A single column has slope 0, so the output equals the input.
    Pic single = Pic(1, 4).fill([](int, int y) { return Px{y * 50, y * 50, y * 50}; });
    ops::write(f("single.png"), single);
    ASSERT_TRUE(adjust_illumination(c("single.png"), c("single_out.png")));
    expect_levelled(single, ops::read(f("single_out.png")));
}

TEST_F(Illumination, ColoursKeepTheirHueAndAlphaIsCarried)
{
    // Every column is alike, so the slope is 0. Colours stay within 2, and each pixel's own alpha
    // is copied.
    Pic in = Pic(4, 2).fill([](int x, int y) { return Px{200, 40, 40, 60 + x * 10 + y}; });
    ops::write(f("in.png"), in, true);
    ASSERT_TRUE(adjust_illumination(c("in.png"), c("out.png")));
    Pic out = ops::read(f("out.png"));
    ASSERT_TRUE(out.alpha);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(out.at(x, y).a, 60 + x * 10 + y);
            EXPECT_NEAR(out.at(x, y).r, 200, 2) << "a flat picture stays as it was";
            EXPECT_NEAR(out.at(x, y).g, 40, 2);
        }
    ops::write(f("rgb.png"), Pic(3, 2, {10, 20, 30}));
    ASSERT_TRUE(adjust_illumination(c("rgb.png"), c("rgb_out.png")));
    EXPECT_FALSE(ops::read(f("rgb_out.png")).alpha) << "24 bits stay 24 bits";
    // A missing input fails with a trace. An output into a folder that does not exist also fails,
    // and neither call leaves x.png behind.
    EXPECT_FALSE(adjust_illumination(c("none.png"), c("x.png")));
    EXPECT_TRUE(traced("Could not create load image : " + f("none.png")));
    EXPECT_FALSE(adjust_illumination(c("rgb.png"), c("gone/x.png")));
    EXPECT_FALSE(ops::exists(f("x.png")));
}

TEST_F(Illumination, ProcessorsAddedDuringACallChangeNothing)
{
    // Tall enough for several bands; the columns differ, so every band's sums count.
    Pic in = Pic(37, 300).fill([](int x, int y) { int v = 60 + 3 * x + (y * 7 + x) % 11; return Px{v, v, v}; });
    ops::write(f("tall.png"), in);
    // The processor count either grows (1 to 2, 1 to 4) or shrinks (4 to 1) between the first read
    // and the later ones. Each time the result must still match the reference.
    for (const std::vector<int>& answers : {std::vector<int>{1, 2}, std::vector<int>{1, 4}, std::vector<int>{4, 1}}) {
        const scripted_affinity script(answers);
        ASSERT_TRUE(adjust_illumination(c("tall.png"), c("tall_out.png")));
        EXPECT_GE(script.reads(), 2u) << "the processors were read again during the call";
        expect_levelled(in, ops::read(f("tall_out.png")));
    }
}

}  // namespace
