// Replays every file of a corpus folder through a fuzz target, so that saved
// reproducers run as ordinary regression tests in builds without libFuzzer. A small input
// must also cost little: one under SMALL_INPUT bytes that takes more than MAX_SECONDS of
// processor time or needs more than MAX_GROWTH_KB fails the run. What it needs is the growth of
// the resident size, or under the sanitizer (which sees every allocation) the peak of the
// memory allocated, untouched pages included.
#include <atomic>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZEV_REPLAY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEV_REPLAY_SANITIZED 1
#endif
#endif
#ifdef ZEV_REPLAY_SANITIZED
// The sanitizer runtime's allocator interface (its header comes with clang only).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*);
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr size_t SMALL_INPUT = 1024;
#ifdef ZEV_REPLAY_SANITIZED
constexpr double MAX_SECONDS = 3.0;  // the sanitizers slow everything down about threefold
#else
constexpr double MAX_SECONDS = 1.0;
#endif
constexpr long MAX_GROWTH_KB = 100 * 1024;

#ifdef ZEV_REPLAY_SANITIZED
std::atomic<long long> g_live{0}, g_peak{0};

void on_malloc(const volatile void*, size_t size)
{
    long long now = g_live += (long long)size;
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void on_free(const volatile void* p) { g_live -= (long long)__sanitizer_get_allocated_size(p); }

// The allocation peak from here on, in kB above what is allocated now.
struct allocation_meter {
    allocation_meter() { g_peak = g_live.load(); }
    long growth_kb() const { return long((g_peak.load() - start) / 1024); }
    long long start = g_live.load();
};
#endif

// A "Vm...:" line of /proc/self/status in kB; -1 when it cannot be read.
long status_kb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

// Starts the peak resident size afresh from the current one.
void reset_peak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
#ifdef ZEV_REPLAY_SANITIZED
    __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
#endif
    const bool verbose = std::getenv("ZEV_REPLAY_VERBOSE") != nullptr;  // every input's cost
    int replayed = 0;
    int too_costly = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!fs::exists(argv[i], ec)) continue;
        std::vector<fs::path> files;
        if (fs::is_directory(argv[i], ec)) {
            for (const auto& e : fs::recursive_directory_iterator(argv[i], ec))
                if (e.is_regular_file()) files.push_back(e.path());
        } else {
            files.push_back(argv[i]);
        }
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            reset_peak();
#ifdef ZEV_REPLAY_SANITIZED
            allocation_meter meter;
#else
            long rss = status_kb("VmRSS");
#endif
            double start = cpu_seconds();
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            double seconds = cpu_seconds() - start;
#ifdef ZEV_REPLAY_SANITIZED
            long growth = meter.growth_kb();
#else
            long growth = rss < 0 ? 0 : status_kb("VmHWM") - rss;
#endif
            ++replayed;
            if (verbose) std::printf("%s: %zu bytes, %.3f s, %ld kB\n", f.c_str(), bytes.size(), seconds, growth);
            if (bytes.size() < SMALL_INPUT && (seconds > MAX_SECONDS || growth > MAX_GROWTH_KB)) {
                std::printf("%s: %zu bytes cost %.2f s and %ld MB\n", f.c_str(), bytes.size(), seconds, growth / 1024);
                ++too_costly;
            }
        }
    }
    // An empty input as well: every target must survive it.
    LLVMFuzzerTestOneInput(nullptr, 0);
    std::printf("replayed %d inputs\n", replayed);
    return too_costly ? 1 : 0;
}
