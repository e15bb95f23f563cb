// Points packed into Ruby Strings: three little-endian doubles in the first 24 bytes, read and
// written in place after the String has been checked.
#pragma once

#include <ruby.h>

#include "zev/base/zev_fpt.h"

// Raises a Ruby exception of the class with the message (through the method frame).
[[noreturn]] void zev_raise_ruby_error(VALUE klass, const char* message);

// The point in the String `value` (argument `what` in messages). A value that is not a String
// raises TypeError; a String shorter than 24 bytes raises ArgumentError.
fpt zev_read_packed_point(VALUE value, const char* what);
// Checks that the String can take a point (as zev_read_packed_point does, and FrozenError for a
// frozen String) and makes its buffer its own. Check every output before writing any.
void zev_prepare_packed_point_write(VALUE value, const char* what);
// Writes the point into the first 24 bytes of a prepared String; the rest and the object stay.
void zev_store_packed_point(VALUE value, const fpt& p);
