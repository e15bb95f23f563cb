// Ruby methods whose parts are not built yet: each raises NotImplementedError naming itself.
//
// To build one, write its handler in the file of its group (with ZEV_RUBY_METHOD) and delete its
// line here.
#include "skp_ruby_call.h"

// ---- shared methods ----------------------------------------------------------------------------

ZEV_RUBY_NOT_BUILT(dll_call_is_name_for_traces, 1);  // call-seq: dll_call_is_name_for_traces(name) -> true or false

