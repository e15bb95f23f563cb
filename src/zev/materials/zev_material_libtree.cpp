// The material picker's value records: pictures held apart, construction and reset of the tree,
// the partner tables.
#include "zev_material_libtree.h"

#include <cstring>
#include <utility>

// A copy gets its own picture, or none when the other holds none, so two records never share one.
cl_record_picture::cl_record_picture(const cl_record_picture& other)
    : m_picture(other.m_picture ? std::make_unique<cl_ext_image>(*other.m_picture) : nullptr)
{
}

cl_record_picture& cl_record_picture::operator=(const cl_record_picture& other)
{
    // Self-assignment is skipped; otherwise the held picture is replaced by a fresh copy or
    // dropped.
    if (this != &other) m_picture = other.m_picture ? std::make_unique<cl_ext_image>(*other.m_picture) : nullptr;
    return *this;
}

cl_record_picture& cl_record_picture::operator=(cl_ext_image picture)
{
    // An invalid picture drops the held one rather than keeping an empty object.
    if (picture.IsValid()) m_picture = std::make_unique<cl_ext_image>(std::move(picture));
    else m_picture.reset();
    return *this;
}

cl_ext_image& cl_record_picture::get()
{
    // Made on first use so a loader can write into it; shown() still answers null until it has a
    // width.
    if (!m_picture) m_picture = std::make_unique<cl_ext_image>();
    return *m_picture;
}

cl_ext_image* cl_record_picture::shown() { return m_picture && m_picture->GetWidth() > 0 ? m_picture.get() : nullptr; }

// Construction and reset share one path, so a new tree starts exactly as a reset one.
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
    // Only texts is emptied here; more_texts keeps its contents.
    for (CString& t : data.texts) t.Empty();
    data.current_material_index = -1;
    data.number = 0;
    std::memset(data.spare, 0, sizeof data.spare);
    data.factor = 1.0;
}

cl_material_texture_tables& generic_texture_tables()
{
    // One table set per kind, made on the first call and shared by every caller after it.
    static cl_material_texture_tables tables;
    return tables;
}

cl_material_texture_tables& manufacturer_texture_tables()
{
    static cl_material_texture_tables tables;
    return tables;
}
