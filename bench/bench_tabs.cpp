// Benchmark of tab dialogs: a dialog of 20 tabs, each a sub-dialog of 20 edit boxes bound to
// settings; the first pass loads every tab's sub-dialog, later passes switch between the kept
// ones (values collected, the others hidden, the current one refreshed). Reports tab switches
// per second for both.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "zev/commands/dlg_commands.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev/app/zev_application_data.h"
#include "zev/dialogs/zev_dialog_tabs.h"
#include "zev/dialogs/zev_dynamic_dialog.h"

namespace {

// 20 tabs of 20 edit boxes, 400 bound fields in all.
constexpr int tab_count = 20;
constexpr int fields_per_tab = 20;

void write_file(const std::filesystem::path& p, const std::string& text)
{
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

struct bench_files {
    std::filesystem::path root;
    bench_files()
    {
        // Named by pid only; each benchmark keeps its own static instance that writes this same
        // folder.
        root = std::filesystem::temp_directory_path() / ("zev_bench_tabs_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "appl/bench/dcl");
        std::filesystem::create_directories(root / "appl/comm/dcl");
        write_file(root / "appl/comm/dcl/comm_vode_common.dcl", "comm_ok : push_button { label = \"OK\"; sid = \"IDOK\"; }\n");
        std::string adds;
        for (int t = 0; t < tab_count; ++t) {
            std::string n = std::to_string(t);
            // Collects one dc_add_tab call per page. The tab control's init_command runs them in
            // order before dc_start_tab.
            adds += "dc_add_tab(\"Tab " + n + "\", \"bench_page" + n + "\"); ";
            // Each page is its own file and dialog, modeless and fixed in place, with edit boxes
            // bound to sbench_t<tab>_<field>.
            std::string page = "bench_page" + n + " : dialog { label = \"p\"; modeless = 1; fixed_location = 1;\n";
            for (int f = 0; f < fields_per_tab; ++f) {
                std::string m = std::to_string(f);
                page += " edit_box { sid = \"e" + m + "\"; global = \"sbench_t" + n + "_" + m + "\"; characters = 12; }\n";
            }
            write_file(root / ("appl/bench/dcl/bench_page" + n + ".dcl"), page + "}\n");
        }
        write_file(root / "appl/bench/dcl/bench_tabs.dcl",
                   "bench_tabs : dialog { label = \"Tabs %\"; modeless = 1;\n tab_ctrl { sid = \"subdlg\"; global = "
                   "\"ibench_tab\"; width = 300; height = 300;\n  init_command { " + adds + "dc_start_tab(); } }\n}\n");
        current_application_data.application_folder = root.c_str();
        add_dialog_commands();
    }
    ~bench_files() { std::filesystem::remove_all(root); }
};

cl_tabs_box* open_tabs()
{
    // The result is taken as the open dialog's address only when it is above 2; 0, 1 and 2 give
    // null. The tab control is then looked up by its sid, subdlg.
    long long r = dlg_load_dialog_or_sub("bench_tabs", nullptr, "", 1, 0, true);
    auto* d = r > 2 ? reinterpret_cast<cl_dynamic_dialog*>(static_cast<intptr_t>(r)) : nullptr;
    return d ? as_tabs_box(d->get_control("subdlg")) : nullptr;
}

void BM_FirstSelectionLoadsEachTab(benchmark::State& state)
{
    static bench_files files;
    for (auto _ : state) {
        cl_tabs_box* tabs = open_tabs();
        // A missing dialog, or a tab count other than 20, stops the run.
        if (!tabs || tabs->get_tab_count() != tab_count) {
            state.SkipWithError("the tab dialog did not open");
            break;
        }
        // Selects tabs 1 to 19, but the counter still counts all 20 tabs per iteration.
        for (int t = 1; t < tab_count; ++t) tabs->select_tab(t);
        // Destroying the dialog each time makes the next iteration open it and load every tab
        // anew.
        tabs->get_dialog()->DestroyWindow();
    }
    state.counters["tab loads/s"] = benchmark::Counter(double(state.iterations()) * tab_count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FirstSelectionLoadsEachTab)->Unit(benchmark::kMillisecond);

void BM_SwitchBetweenKeptTabs(benchmark::State& state)
{
    static bench_files files;
    cl_tabs_box* tabs = open_tabs();
    if (!tabs) {
        state.SkipWithError("the tab dialog did not open");
        return;
    }
    // Every tab is selected once before timing, so the timed loop only switches between tabs
    // already loaded.
    for (int t = 1; t < tab_count; ++t) tabs->select_tab(t);
    for (auto _ : state)
        for (int t = 0; t < tab_count; ++t) tabs->select_tab(t);
    state.counters["switches/s"] = benchmark::Counter(double(state.iterations()) * tab_count, benchmark::Counter::kIsRate);
    tabs->get_dialog()->DestroyWindow();
}
BENCHMARK(BM_SwitchBetweenKeptTabs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
