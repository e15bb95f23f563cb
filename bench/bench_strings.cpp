// Benchmarks of the text helpers that run per value shown or stored: numbers in the user's
// locale, the name escape, scrambling and Bezier sampling.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "zev/base/VosTools_curves.h"
#include "zev/base/zev_std_scramble.h"
#include "zev/base/zev_std_strings.h"

static void BM_format_number_for_locale(benchmark::State& state)
{
    // Argument 1 sets ZEV_LOCALE to de-DE and 0 clears it. It is cleared again at the end, so
    // later benchmarks run without it.
    if (state.range(0)) setenv("ZEV_LOCALE", "de-DE", 1);
    else unsetenv("ZEV_LOCALE");
    CString out;
    for (auto _ : state) benchmark::DoNotOptimize(format_number_for_locale(&out, "-1234567.891234", 2));
    unsetenv("ZEV_LOCALE");
}
BENCHMARK(BM_format_number_for_locale)->Arg(0)->Arg(1);

static void BM_locale_atof(benchmark::State& state)
{
    for (auto _ : state) {
        // The text is built inside the loop, so each timed call includes constructing it.
        CString text = "1,234,567.5";
        benchmark::DoNotOptimize(locale_atof(text));
    }
}
BENCHMARK(BM_locale_atof);

static void BM_escape_round_trip(benchmark::State& state)
{
    CString name = "C:\\Users\\me\\Documents\\My Models\\house (2).skp";
    for (auto _ : state) benchmark::DoNotOptimize(unescape_bad_chars(escape_bad_chars(name)));
    // Bytes processed are the name's length for each round trip.
    state.SetBytesProcessed(int64_t(state.iterations()) * name.GetLength());
}
BENCHMARK(BM_escape_round_trip);

static void BM_feet_inches(benchmark::State& state)
{
    double v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format_feet_inches(v));
        // Steps by 0.37, so each call formats a different value.
        v += 0.37;
    }
}
BENCHMARK(BM_feet_inches);

static void BM_scramble_round_trip(benchmark::State& state)
{
    CString text = "a stored password with \\ and ~ in it";
    // Two toggles in a row, so each iteration times a scramble and the toggle back.
    for (auto _ : state) benchmark::DoNotOptimize(toggle_scrambled_text(toggle_scrambled_text(text)));
}
BENCHMARK(BM_scramble_round_trip);

static void BM_bezier_points(benchmark::State& state)
{
    cl_bezier_curve_data c;
    c.control1 = {1, 3, -2};
    c.control2 = {4, 5, 7};
    c.pt2 = {6, -1, 2};
    CArray<fpt> out;
    // out is reused across iterations.
    for (auto _ : state) c.get_bezier_points(int(state.range(0)), out);
    // Counts range + 1 points per call: 25 for 24 and 10,001 for 10,000.
    state.SetItemsProcessed(int64_t(state.iterations()) * (state.range(0) + 1));
}
BENCHMARK(BM_bezier_points)->Arg(24)->Arg(10000);

BENCHMARK_MAIN();
