// The material picker's value records: construction and reset of the tree, the partner tables.
#include "zev_material_libtree.h"

#include <cstring>

cl_material_libtree_data::cl_material_libtree_data() { reset_material_libtree_data(*this); }

cl_material_libtree_data::~cl_material_libtree_data()
{
    items.RemoveAll();
    xref.RemoveAll();
}

void reset_material_libtree_data(cl_material_libtree_data& data)
{
    data.items.RemoveAll();
    data.xref.RemoveAll();
    for (CString& t : data.texts) t.Empty();
    data.current_material_index = -1;
    data.number = 0;
    std::memset(data.spare, 0, sizeof data.spare);
    data.factor = 1.0;
}

cl_material_texture_tables& generic_texture_tables()
{
    static cl_material_texture_tables tables;
    return tables;
}

cl_material_texture_tables& manufacturer_texture_tables()
{
    static cl_material_texture_tables tables;
    return tables;
}
