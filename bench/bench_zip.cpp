// Benchmarks of the zip reader: opening archives of many members (linear in their number),
// reading all of them, and reading one large member.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <map>
#include <string>

#include "zip/ZipperArchive.h"

namespace {

std::string temp_path(const std::string& name)
{
    // Files under /tmp carry the pid, so separate runs do not share them; main unlinks them at the
    // end.
    return "/tmp/zev_bench_" + std::to_string(::getpid()) + "_" + name;
}

// An archive of `count` small text members, made once per count.
const std::string& many_members(int count)
{
    // Archives already made are kept by count, so benchmarks asking for the same count, like the
    // two at 50,000, share one file. References into the map stay valid as more entries are added.
    static std::map<int, std::string> made;
    auto it = made.find(count);
    if (it != made.end()) return it->second;
    std::string path = temp_path("many" + std::to_string(count) + ".zip");
    CZipperArchive archive;
    archive.Open(path.c_str(), CZipperArchive::zipCreate);
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Each member is "member i " followed by 100 to 399 copies of one letter, so member sizes
        // vary with i % 300.
        text = "member " + std::to_string(i) + " " + std::string(100 + i % 300, char('a' + i % 26)) + "\n";
        // Members are spread over 100 folders, with names that use a backslash separator.
        std::string name = "dir" + std::to_string(i % 100) + "\\file" + std::to_string(i) + ".txt";
        archive.AddMember(name.c_str(), text.data(), DWORD(text.size()));
    }
    archive.Close();
    return made[count] = path;
}

const std::string& large_member(size_t size)
{
    // Made once: the first size asked for is kept and any later size is ignored; only 64 MiB is
    // registered.
    static std::string path;
    if (!path.empty()) return path;
    path = temp_path("large.zip");
    std::string data;
    data.reserve(size);
    unsigned x = 1;
    while (data.size() < size) {
        // A linear congruential step from seed 1, so the data is the same in every run.
        x = x * 1103515245u + 12345u;
        data += "row " + std::to_string(data.size()) + " value " + std::to_string((x >> 16) % 100000) + "\n";
    }
    // The last row is cut so the member is exactly size bytes: 64 << 20 = 67,108,864 for the
    // registered argument.
    data.resize(size);
    CZipperArchive archive;
    archive.Open(path.c_str(), CZipperArchive::zipCreate);
    archive.AddMember("large.txt", data.data(), DWORD(data.size()));
    archive.Close();
    return path;
}

void BM_OpenAndIndex(benchmark::State& state)
{
    const std::string& path = many_members(int(state.range(0)));
    for (auto _ : state) {
        CZipperArchive archive;
        archive.Open(path.c_str(), CZipperArchive::zipOpenReadOnly);
        archive.EnableFindFast();
        benchmark::DoNotOptimize(archive.GetCount());
    }
    // The complexity fit uses the member count as N and expects N log N.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenAndIndex)->Arg(1000)->Arg(10000)->Arg(50000)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);

void BM_ReadEveryMember(benchmark::State& state)
{
    const std::string& path = many_members(int(state.range(0)));
    for (auto _ : state) {
        CZipperArchive archive;
        archive.Open(path.c_str(), CZipperArchive::zipOpenReadOnly);
        archive.EnableFindFast();
        for (WORD i = 0; i < archive.GetCount(); ++i) {
            // Each member is found again by its own name, case-insensitively, so the timing covers
            // lookup as well as extraction. The WORD counter holds 50,000, which is below 65,535.
            int index = archive.FindFile(archive.GetHeader(i)->GetFileName(), CZipperArchive::ffNoCaseSens);
            CZipperMemFile mem;
            archive.ExtractFile(WORD(index), mem);
            benchmark::DoNotOptimize(mem.GetData());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadEveryMember)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ReadLargeMember(benchmark::State& state)
{
    const std::string& path = large_member(size_t(state.range(0)) << 20);
    for (auto _ : state) {
        CZipperArchive archive;
        archive.Open(path.c_str(), CZipperArchive::zipOpenReadOnly);
        CZipperMemFile mem;
        archive.ExtractFile(0, mem);
        benchmark::DoNotOptimize(mem.GetData());
    }
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_ReadLargeMember)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the files made by many_members and large_member. A file never made, because a filter
    // skipped its benchmark, simply fails to unlink.
    for (const char* name : {"many1000.zip", "many10000.zip", "many50000.zip", "large.zip"}) ::unlink(temp_path(name).c_str());
    return 0;
}
