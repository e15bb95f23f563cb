// Ruby methods whose parts are not built yet: each raises NotImplementedError naming itself.
//
// To build one, write its handler in the file of its group (with ZEV_RUBY_METHOD) and delete its
// line here.
#include "skp_ruby_call.h"

// ---- shared methods ----------------------------------------------------------------------------

ZEV_RUBY_NOT_BUILT(dll_call_is_name_for_traces, 1);  // call-seq: dll_call_is_name_for_traces(name) -> true or false

// ---- the module's own methods ------------------------------------------------------------------

ZEV_RUBY_NOT_BUILT(dll_call_select_component, 0);  // call-seq: dll_call_select_component -> true
ZEV_RUBY_NOT_BUILT(dll_call_display_component, 0);  // call-seq: dll_call_display_component -> true
ZEV_RUBY_NOT_BUILT(dll_call_redisplay_selection, 0);  // call-seq: dll_call_redisplay_selection -> true
ZEV_RUBY_NOT_BUILT(dll_call_reload_selection, 0);  // call-seq: dll_call_reload_selection -> true
ZEV_RUBY_NOT_BUILT(dll_call_set_in_adjacent_place_command, 1);  // call-seq: dll_call_set_in_adjacent_place_command(flag) -> true
