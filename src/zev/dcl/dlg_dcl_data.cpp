// The control record's defaults and field addresses.
#include "dlg_dcl_data.h"

// Changed by dcl_set_double whenever a file sets moveable_x or moveable_y.
double g_dcl_moveable_x_default = 0.0;
double g_dcl_moveable_y_default = 0.0;

// TEXT fields keep CString's empty default. Every other field takes its listed default, RECT
// fields are zeroed, and moveable_x and moveable_y read the current globals.
cl_dcl_data::cl_dcl_data()
{
#define DCL_DEFAULT_TEXT(name, def)
#define DCL_DEFAULT_INT(name, def) name = def;
#define DCL_DEFAULT_DOUBLE(name, def) name = def;
#define DCL_DEFAULT_FLAG(name, def) name = BYTE(def);
#define DCL_DEFAULT_RECT(name, def) name = RECT{0, 0, 0, 0};
#define DCL_DEFAULT(number, kind, name, def) DCL_DEFAULT_##kind(name, def)
    DCL_DATA_FIELDS(DCL_DEFAULT)
#undef DCL_DEFAULT
}

cl_dcl_data::~cl_dcl_data() = default;

// There is one case per list entry, so field numbers always match the list.
void* cl_dcl_data::field_address(int number, dcl_field_kind* kind)
{
    switch (number) {
#define DCL_ADDRESS(number, field_kind, name, def) \
    case number: *kind = DCL_FIELD_##field_kind; return &name;
        DCL_DATA_FIELDS(DCL_ADDRESS)
#undef DCL_ADDRESS
    default: break;
    }
    *kind = DCL_FIELD_NONE;
    return nullptr;
}
