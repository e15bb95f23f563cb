// Benchmark of the control kinds: a dialog of value boxes, a tree filled with folders and
// entries and a thumbnail list filled with pictures (1x: 200 value boxes, 10,000 tree items,
// 1,000 pictures; then 4x and 16x) opens, is driven through OK and closes; reports dialogs
// and items per second, which stay level when the cost grows linearly with the count.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/uidriver.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_globals.h"
#include "zev/commands/dlg_commands.h"
#include "zev/dialogs/dlg_dcl_load.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_list_boxes.h"
#include "zev/dialogs/zev_tree_box.h"

namespace {

// Counts at scale 1. Value boxes, folders and pictures are multiplied by g_scale, but entries per
// folder are not, so at 4x the tree holds 400 folders of 100 items, 40,000 in all.
constexpr int VALUE_BOXES = 200;
constexpr int TREE_FOLDERS = 100;
constexpr int TREE_ENTRIES_PER_FOLDER = 99;  // with its folder: 100 items a folder
constexpr int PICTURES = 1000;

// The scale of the running benchmark, set by BM_ControlsDialog before the dialog loads. fill_tree
// and fill_thumbnails read it here because they receive only the command.
int g_scale = 1;

void write_file(const std::filesystem::path& p, const std::string& text)
{
    // Opens in binary so the text is written byte for byte; a file that cannot be opened aborts
    // the process.
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// dc_bench_fill_tree(): the tree's folders and entries, each folder filled as a picker does.
int fill_tree(cl_dialog_command* c)
{
    // The command's item must be the tree control; any other item returns -1 and adds nothing.
    auto* tree = dynamic_cast<cl_tree_ctrl_box*>(c->item);
    if (!tree) return -1;
    for (int f = 0; f < TREE_FOLDERS * g_scale; ++f) {
        // Each folder is added at the top level with no parent and then gets its 99 entries, named
        // "Entry f.e" with "Entry f.e.skm" as the third argument. At 1x that is 100 folders × 100
        // items = 10,000.
        HTREEITEM folder = tree->tree_ctrl_add_parent_sorted(("Folder " + std::to_string(f)).c_str(), nullptr);
        for (int e = 0; e < TREE_ENTRIES_PER_FOLDER; ++e) {
            std::string name = "Entry " + std::to_string(f) + "." + std::to_string(e);
            tree->tree_ctrl_add_item_sorted(name.c_str(), folder, (name + ".skm").c_str());
        }
    }
    return 0;
}

// dc_bench_fill_thumbnails(): one 64 x 48 picture fitted into every thumbnail.
int fill_thumbnails(cl_dialog_command* c)
{
    auto* box = dynamic_cast<cl_thumbnail_box*>(c->item);
    if (!box) return -1;
    BITMAPINFO bi{};
    // 64 x 48 at 24 bits makes each row 64 × 3 = 192 bytes, already a multiple of 4, so the bits
    // are exactly 64 × 48 × 3 = 9,216 bytes with no row padding, which the fill loop below covers.
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 64, 48, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Each byte is i × 7 wrapped to a byte, giving a varying pattern rather than a flat colour.
    for (int i = 0; i < 64 * 48 * 3; ++i) static_cast<unsigned char*>(bits)[i] = static_cast<unsigned char>(i * 7);
    // The one bitmap is passed to every picture and deleted only after the loop.
    for (int p = 0; p < PICTURES * g_scale; ++p) box->add_picture(("Picture " + std::to_string(p)).c_str(), picture);
    DeleteObject(picture);
    return 0;
}

struct bench_files {
    std::filesystem::path root;
    explicit bench_files(int scale)
    {
        // Both the pid and the scale go into the folder name, so each scale's run writes, and
        // later removes, its own tree.
        root = std::filesystem::temp_directory_path() / ("zev_bench_controls_" + std::to_string(::getpid()) + "_" +
                                                         std::to_string(scale));
        std::filesystem::create_directories(root / "appl/bench/dcl");
        std::filesystem::create_directories(root / "appl/comm/dcl");
        // Defines comm_ok, the OK button with sid IDOK, which the generated dialog places last;
        // the queued click on "OK" closes the dialog through it.
        write_file(root / "appl/comm/dcl/comm_vode_common.dcl", "comm_ok : push_button { label = \"OK\"; sid = \"IDOK\"; }\n");
        std::string text = "bench_controls : dialog {\n label = \"Controls %\";\n row {\n  column {\n";
        for (int v = 0; v < VALUE_BOXES * scale; ++v) {
            std::string n = std::to_string(v);
            // Each value box v<n> is bound to the setting rbench_v<n>; BM_ControlsDialog reads
            // rbench_v0 back after OK.
            text += "   value_box { sid = \"v" + n + "\"; format = \"D\"; global = \"rbench_v" + n + "\"; }\n";
        }
        // The init_command names are the two commands BM_ControlsDialog registers, so loading the
        // dialog calls fill_tree and fill_thumbnails.
        text += "  }\n  column {\n"
                "   list_tree { sid = \"tree\"; image_name = \"IDB_FOLDERS\"; width = 40; height = 20; init_command = dc_bench_fill_tree(); }\n"
                "   thumbnail_box { sid = \"thumbs\"; width = 60; height = 20; thumbnail_width = 48; thumbnail_height = 36;"
                " init_command = dc_bench_fill_thumbnails(); }\n"
                "  }\n }\n comm_ok;\n}\n";
        write_file(root / "appl/bench/dcl/bench_controls.dcl", text);
    }
    ~bench_files() { std::filesystem::remove_all(root); }
};

void BM_ControlsDialog(benchmark::State& state)
{
    // Set before anything loads, because the fill commands read g_scale while the dialog is being
    // loaded.
    g_scale = static_cast<int>(state.range(0));
    bench_files files(g_scale);
    current_application_data.application_folder = files.root.c_str();
    add_dialog_commands();
    get_dialog_command_table().add_command(2, "dc_bench_fill_tree", fill_tree, 0, "");
    get_dialog_command_table().add_command(2, "dc_bench_fill_thumbnails", fill_thumbnails, 0, "");
    // Each iteration queues its UI actions first and only then loads the dialog, with true as the
    // last argument, and takes its closing result.
    for (auto _ : state) {
        // Every tenth box gets the text 5'6": 20 boxes at 1x, 80 at 4x and 320 at 16x, always
        // including v0.
        for (int v = 0; v < VALUE_BOXES * g_scale; v += 10) {
            zev_ui_action a;
            a.kind = "set_text";
            a.target = "v" + std::to_string(v);
            a.text = "5'6\"";
            zev_ui_queue(a);
        }
        // At 1x the path is "Folder 50/Entry 50.50", the middle folder and an entry that exists,
        // since every folder holds entries 0 to 98.
        zev_ui_queue("select", "tree", "Folder " + std::to_string(TREE_FOLDERS * g_scale / 2) + "/Entry " +
                                            std::to_string(TREE_FOLDERS * g_scale / 2) + ".50");
        zev_ui_queue("select", "thumbs", "Picture " + std::to_string(PICTURES * g_scale / 2));
        zev_ui_queue("click", "OK");
        long long result = dlg_load_dialog_or_sub("bench_controls", nullptr, "", 0, 0, true);
        if (result != 1) state.SkipWithError("the dialog did not close with OK");
        // The check expects 66 for the typed 5'6", which is 5 × 12 + 6, so the stored setting is
        // the length in inches.
        if (get_global_variable_array().get_global_double("rbench_v0", false, 0) != 66)
            state.SkipWithError("the typed length did not reach its setting");
        // Drops whatever the run left queued, so the next iteration starts from an empty queue.
        zev_ui_clear();
    }
    // Items per dialog: at 1x this is 200 + 100 × (99 + 1) + 1,000 = 11,200, scaled linearly by
    // g_scale.
    double items = double(g_scale) * (VALUE_BOXES + TREE_FOLDERS * (TREE_ENTRIES_PER_FOLDER + 1) + PICTURES);
    state.counters["dialogs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["items/s"] = benchmark::Counter(double(state.iterations()) * items, benchmark::Counter::kIsRate);
}
// Three fixed iterations at each scale.
BENCHMARK(BM_ControlsDialog)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
