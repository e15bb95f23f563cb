// Benchmark of the material picker's list: a material index whose one category holds many rows
// (1x: 12,500 rows, then 4x and 16x) is read, and the category is listed in the list view and
// in the thumbnail view; reports rows per second, which stays level when the cost grows
// linearly with the rows.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "zev/app/zev_application_data.h"
#include "zev/base/zev_globals.h"
#include "zev/materials/zev_material_index.h"
#include "zev/materials/zev_material_library_tree.h"
#include "zev/materials/zev_select_material_dlg.h"

namespace {

constexpr int ROWS = 12500;

// A library folder whose index lists `rows` materials in one category, with names in no order;
// the folder holds none of their files, as an index left behind by a library that moved.
struct bench_library {
    std::filesystem::path root, index;
    explicit bench_library(int rows)
    {
        static const std::filesystem::path temp = std::filesystem::temp_directory_path();
        root = temp /
               ("zev_bench_material_list_" + std::to_string(::getpid()) + "_" + std::to_string(rows));
        std::filesystem::create_directories(root / "appdata");
        std::filesystem::create_directories(root / "library" / "Bulk");
        setenv("ZEV_APPDATA", (root / "appdata").c_str(), 1);
        setenv("TEMP", root.c_str(), 1);
        index = root / "VosR_materials.csv";
        std::string text = "Lev_1,Lev_2,Name,Display_Name,Folder,Name,\r\nBulk,\r\n";
        for (int i = 0; i < rows; ++i) {
            std::string name = "Material " + std::to_string((i * 7919) % rows);
            text += "\"   \",\"   \",M-" + std::to_string(i) + "," + name + ",Bulk," + name + ".skm,\r\n";
        }
        FILE* f = std::fopen(index.c_str(), "wb");
        if (!f) std::abort();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    ~bench_library() { std::filesystem::remove_all(root); }
};

void BM_ListCategory(benchmark::State& state, int view)
{
    const int rows = ROWS * int(state.range(0));
    bench_library library(rows);
    current_application_data.name = current_application_data.product_name = "Bench";
    get_global_variable_array().set_global_String("sff_skp_materials_folder", (library.root / "library").c_str(), 0);
    auto* dlg = new cl_select_material_dlg(nullptr);
    if (!dlg->Create(IDD_SELECT_MATERIAL, nullptr)) {
        state.SkipWithError("the picker did not open");
        return;
    }
    // The model's category first, as the picker has it, then the library with its one category.
    reset_material_libtree_data(dlg->m_libtree);
    dlg->m_libtree.items.Add(cl_material_libtree_item());
    read_material_index_file(library.index.c_str(), "Library", dlg->m_libtree);
    const int category = dlg->m_libtree.items.GetSize() - 1;
    dlg->m_thumbnails = view;
    for (auto _ : state) {
        show_category_materials(*dlg, category);
        if (dlg->m_list.GetItemCount() != rows) state.SkipWithError("not every row was listed");
    }
    dlg->DestroyWindow();
    state.counters["rows/s"] =
        benchmark::Counter(double(state.iterations()) * rows, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_ListCategory, list, 0)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ListCategory, thumbnails, 1)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
