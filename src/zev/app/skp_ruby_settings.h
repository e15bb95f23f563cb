// Typed access to the settings for the Ruby methods: plain values in, plain values out. Each
// checks the name's type letter where the settings methods do, then goes to the one store.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"

COLORREF dll_call_get_global_COLORREF(const char* name);
// False at once (without looking the setting up) for a name that does not begin with "b".
bool dll_call_get_global_bool(const char* name);
double dll_call_get_global_double(const char* name);
void dll_call_set_global_COLORREF(const char* name, COLORREF value);
void dll_call_set_global_String(const char* name, const char* value);
void dll_call_set_global_bool(const char* name, bool value);
void dll_call_set_global_double(const char* name, double value);
// The host's unit (0 inches, 1 feet, 2 mm, 3 cm, 4 m) becomes the module's length unit.
void dll_call_set_unit(int host_length_unit);

// The debug-only line of a wrong type letter; false when the name does not begin with the
// letter. A null name passes.
bool check_ruby_global_name(const char* name, char letter, const char* message);

// The save-type text of dll_call_get_global_save_type for a save type.
const char* global_save_type_text(int save_type);
