// Points packed into Ruby Strings, checked for type, length and frozenness.
#include "skp_ruby_packed.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "skp_ruby.h"

// memcpy moves the bytes unchanged, so the doubles read correctly only on little-endian hosts;
// elsewhere the build stops here.
static_assert(std::endian::native == std::endian::little, "packed points are little-endian doubles");

namespace {

// Three 8-byte doubles: x, y and z, in that order.
constexpr long packed_point_size = 24;

void check_string(VALUE value, const char* what)
{
    if (!RB_TYPE_P(value, T_STRING)) {
        CString m;
        m.Format("%s must be a String of at least %ld bytes (three packed doubles)", what, packed_point_size);
        zev_raise_ruby_error(rb_eTypeError, m);
    }
    if (RSTRING_LEN(value) < packed_point_size) {
        CString m;
        m.Format("%s holds %ld bytes; three packed doubles need %ld", what, long(RSTRING_LEN(value)),
                 packed_point_size);
        zev_raise_ruby_error(rb_eArgError, m);
    }
}

}  // namespace

void zev_raise_ruby_error(VALUE klass, const char* message)
{
    // rb_raise runs under zev_protect; the throw is reached only if it returns, which keeps the
    // [[noreturn]] promise.
    zev_protect([&]() -> VALUE { rb_raise(klass, "%s", message); });
    throw std::logic_error("rb_raise returned");
}

fpt zev_read_packed_point(VALUE value, const char* what)
{
    check_string(value, what);
    double d[3];
    // Only the first 24 bytes are read; the rest of a longer String is ignored.
    std::memcpy(d, RSTRING_PTR(value), sizeof d);
    return fpt{d[0], d[1], d[2]};
}

void zev_prepare_packed_point_write(VALUE value, const char* what)
{
    check_string(value, what);
    zev_protect([&]() -> VALUE {
        // rb_str_modify raises FrozenError for a frozen String and gives a shared buffer its own
        // copy, so a later write changes no other String.
        rb_str_modify(value);
        return Qnil;
    });
}

void zev_store_packed_point(VALUE value, const fpt& p)
{
    // The String is checked again because Ruby code may have shortened or replaced it between
    // preparation and this write.
    if (!RB_TYPE_P(value, T_STRING) || RSTRING_LEN(value) < packed_point_size)
        zev_raise_ruby_error(rb_eArgError, "the String no longer holds 24 bytes");
    double d[3] = {p.x, p.y, p.z};
    std::memcpy(RSTRING_PTR(value), d, sizeof d);
}
