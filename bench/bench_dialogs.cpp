// Benchmark of the dialog road: a generated dialog of labelled edit boxes, check boxes and
// combo boxes bound to settings, compiled, laid out, shown modal, filled by the UI driver and
// closed with OK; reports dialogs and controls per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/uidriver.h"
#include "zev/commands/dlg_commands.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev/app/zev_application_data.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/base/zev_globals.h"

namespace {

// Writes the text byte for byte; a file that cannot be opened aborts the process.
void write_file(const std::filesystem::path& p, const std::string& text)
{
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

struct bench_dialog {
    std::filesystem::path root;
    int rows;

    explicit bench_dialog(int row_count) : rows(row_count)
    {
        // The folder is named by pid only; its one instance is the static in BM_DialogRoad.
        root = std::filesystem::temp_directory_path() / ("zev_bench_dialogs_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "appl/bench/dcl");
        std::filesystem::create_directories(root / "appl/comm/dcl");
        // comm_ok gives the dialog its OK button with sid IDOK, which the queued click on "OK"
        // uses.
        write_file(root / "appl/comm/dcl/comm_vode_common.dcl",
                   "comm_ok : push_button { label = \"OK\"; sid = \"IDOK\"; }\n");
        std::string text = "bench_dlg : dialog {\n label = \"Bench %\";\n";
        for (int r = 0; r < rows; ++r) {
            std::string n = std::to_string(r);
            // Each row holds three controls, addressed by the sids e<n>, c<n> and k<n> and bound
            // to the settings sbench_e<n>, bbench_c<n> and ibench_k<n>.
            text += " row {\n  edit_box { sid = \"e" + n + "\"; label = \"Name " + n + "\"; global = \"sbench_e" + n +
                    "\"; characters = 12; }\n  check_box { sid = \"c" + n + "\"; label = \"On\"; global = \"bbench_c" + n +
                    "\"; }\n  combo_box { sid = \"k" + n + "\"; global = \"ibench_k" + n +
                    "\"; value_table \"one\" = 1; value_table \"two\" = 2; }\n }\n";
        }
        text += " comm_ok;\n}\n";
        write_file(root / "appl/bench/dcl/bench_dlg.dcl", text);
        current_application_data.application_folder = root.c_str();
        add_dialog_commands();
    }
    ~bench_dialog() { std::filesystem::remove_all(root); }
};

// A value of -1 means none. has_value is set only for value >= 0, so 0 can still be sent as a real
// value.
void queue(const char* kind, const std::string& target, const std::string& text = "", long long value = -1)
{
    zev_ui_action a;
    a.kind = kind;
    a.target = target;
    a.text = text;
    if (value >= 0) {
        a.value = value;
        a.has_value = true;
    }
    zev_ui_queue(a);
}

void BM_DialogRoad(benchmark::State& state)
{
    // Static, so the files are written once, on the first call, with that run's row count, and
    // removed only at program exit.
    static bench_dialog files(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Every tenth row is driven. At 100 rows that is 10 rows × 3 actions, 30 actions, plus the
        // OK click.
        for (int r = 0; r < files.rows; r += 10) {
            std::string n = std::to_string(r);
            queue("set_text", "e" + n, "typed " + n);
            queue("check", "c" + n, "", 1);
            queue("select", "k" + n, "two");
        }
        queue("click", "OK");
        // Returns once the dialog closes; a result of 1 is taken as closed with OK.
        long long result = dlg_load_dialog_or_sub("bench_dlg", nullptr, "", 0, 0, true);
        if (result != 1) state.SkipWithError("the dialog did not close with OK");
        // Clearing leaves no action over for the next iteration.
        zev_ui_clear();
    }
    state.counters["dialogs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Counts three controls per row, 300 at 100 rows; the OK button is not counted.
    state.counters["controls/s"] =
        benchmark::Counter(double(state.iterations()) * files.rows * 3, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DialogRoad)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
