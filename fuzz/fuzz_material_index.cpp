// Fuzz target for the material index reader: any text reads without harm, every category has a
// level the reader can give, and every material has a file name and a category.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zev/materials/zev_material_index.h"
#include "zev/materials/zev_material_libtree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    for (const char* root : {"", "SketchUp"}) {
        cl_material_libtree_data tree;
        read_material_index_text(CString(text), root, tree, "fuzz");
        if (size_t(tree.items.GetSize()) > lines + 1) std::abort();
        for (const cl_material_libtree_item& item : tree.items) {
            if (item.level < 0 || size_t(item.level) > size + 1) std::abort();
            for (const cl_material_libtree_material& m : item.materials)
                if (m.file.IsEmpty() || m.name != m.display_name) std::abort();
        }
        if (*root && (tree.items.GetSize() == 0 || tree.items[0].name != root || tree.items[0].level != 0)) std::abort();
    }
    return 0;
}
