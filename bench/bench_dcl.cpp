// Benchmark of the dialog language compiler: a generated dialog file with thousands of
// controls, prototypes in an included file, defines and skipped regions, compiled whole;
// reports controls and bytes per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "zev/commands/dlg_commands.h"
#include "zev/dcl/dlg_dcl_loader.h"
#include "zev/app/zev_application_data.h"
#include "zev/dialogs/zev_dynamic_dialog.h"

namespace {

int bench_command(cl_dialog_command*) { return 0; }

void write_file(const std::filesystem::path& p, const std::string& text)
{
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

struct bench_files {
    std::filesystem::path root;
    size_t bytes = 0;
    int rows = 0;

    explicit bench_files(int row_count) : rows(row_count)
    {
        root = std::filesystem::temp_directory_path() / ("zev_bench_dcl_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "appl/bench/dcl");
        std::filesystem::create_directories(root / "appl/comm/dcl");
        write_file(root / "appl/comm/dcl/comm_vode_common.dcl", "comm_ok : push_button { label = \"OK\"; }\n");
        std::string protos = "// prototypes\n";
        for (int i = 0; i < 20; ++i)
            protos += "proto_" + std::to_string(i) + " : group_row { label = \"P" + std::to_string(i) +
                      "\"; text { sid = \"t\"; } edit_box { global = \"scomm_x\"; } }\n";
        write_file(root / "appl/bench/dcl/bench_protos.dcl", protos);
        std::string main = "#define FAST\n#include \"bench_protos.dcl\"\nbench_dlg : dialog {\n label = \"Bench\";\n";
        for (int r = 0; r < rows; ++r) {
            std::string n = std::to_string(r);
            main += " row {\n  sid = \"row_" + n + "\";\n"
                    "  push_button { label = `Button " + n + "`; command { dc_a(\"" + n + "\", 1, 2.5); rb_go(); } }\n"
                    "  combo_box { global = \"icomm_c" + n + "\"; value_table \"one\" = 1; value_table (2) \"two\" = 2; }\n"
                    "  value_box { min_value = -1.5; max_value = 100; help_text = \"line one \"\n   \"line two\"; }\n"
                    "  /* a comment\n     over two lines */\n"
                    "#ifdef FAST\n  check_box { label = \"on\"; }\n#else\n  check_box { label = \"off\"; }\n#endif\n"
                    "  proto_" + std::to_string(r % 20) + ";\n }\n";
        }
        main += "}\n";
        bytes = main.size();
        write_file(root / "appl/bench/dcl/bench_dlg.dcl", main);
        current_application_data.application_folder = root.c_str();
        cl_dialog_command_table& table = get_dialog_command_table();
        for (const char* name : {"dc_a", "dc_command_not_found", "dc_run_rb_auto"})
            table.add_command(2, name, bench_command, 1, "s");
        g_dialog_command_table_initialized = true;
    }
    ~bench_files() { std::filesystem::remove_all(root); }
};

// The controls of the compiled dialog, or -1 when the compile fails.
long compile_bench_dialog()
{
    cl_dynamic_dialog dialog(nullptr, "bench", "bench_dlg");
    cl_dcl_loader loader;
    loader.dialog = &dialog;
    if (loader.load_from_dcl("bench", "bench_dlg", "", true) != 0) return -1;
    loader.dlg_resolve_includes(&dialog, &dialog.dialog_item);
    return long(dialog.items.GetSize());
}

void BM_CompileLargeDialog(benchmark::State& state)
{
    bench_files files(int(state.range(0)));
    // One untimed compile first: the large sizes run a single timed iteration, which would
    // otherwise pay for the process's heap growing into fresh pages (about a page per control)
    // while the small size, run many times, reuses its heap; all sizes then time the same work.
    if (compile_bench_dialog() < 0) {
        state.SkipWithError("compile failed");
        return;
    }
    size_t controls = 0;
    for (auto _ : state) {
        long compiled = compile_bench_dialog();
        if (compiled < 0) {
            state.SkipWithError("compile failed");
            break;
        }
        controls = size_t(compiled);
        benchmark::DoNotOptimize(controls);
    }
    state.counters["controls"] = double(controls);
    state.counters["controls_per_s"] = benchmark::Counter(double(controls), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_s"] = benchmark::Counter(double(files.bytes), benchmark::Counter::kIsIterationInvariantRate);
}
// 1, 4 and 16 times the same rows (8 controls each; 16 times stays under the limit of controls in
// a dialog): the rate should not fall with the size.
BENCHMARK(BM_CompileLargeDialog)->Arg(750)->Arg(3000)->Arg(12000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
