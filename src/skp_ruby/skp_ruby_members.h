// Options objects read by table: each row names a member once and the field its value goes to;
// the field's type chooses the member reader (text, int, bool, double or colour).
#pragma once

#include <variant>

#include "skp_ruby.h"

template <class Options>
struct zev_member_row {
    const char* member;
    std::variant<CString Options::*, int Options::*, bool Options::*, double Options::*, COLORREF Options::*> field;
};

namespace zev_detail {
inline void read_member(cl_ruby& r, VALUE object, const char* member, CString& out)
{
    out = r.get_class_member_CString(object, member);
}
inline void read_member(cl_ruby& r, VALUE object, const char* member, int& out)
{
    out = r.get_class_member_int(object, member);
}
inline void read_member(cl_ruby& r, VALUE object, const char* member, bool& out)
{
    out = r.get_class_member_bool(object, member);
}
inline void read_member(cl_ruby& r, VALUE object, const char* member, double& out)
{
    out = r.get_class_member_double(object, member);
}
inline void read_member(cl_ruby& r, VALUE object, const char* member, COLORREF& out)
{
    out = r.get_class_member_COLORREF(object, member);
}
}  // namespace zev_detail

// Reads every row's member in the table's order. A member the object does not answer is a note
// and reads as the type's empty value; a nil object reads every member so, without notes.
template <class Options, std::size_t N>
Options zev_read_members(cl_ruby& r, VALUE object, const zev_member_row<Options> (&rows)[N])
{
    Options out{};
    for (const zev_member_row<Options>& row : rows)
        std::visit([&](auto field) { zev_detail::read_member(r, object, row.member, out.*field); }, row.field);
    return out;
}
