// The process-wide length-unit holder.
#include "zev_length_units.h"

cl_length_units& get_current_units()
{
    static cl_length_units units;
    return units;
}
