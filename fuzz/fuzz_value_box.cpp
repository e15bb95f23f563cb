// Fuzz target for the value box's text readers: any text read by every format letter, in each
// model unit and locale, gives either a finite value within the box's limits or a reason, and
// the text of a value read back is read again without harm.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zev/dcl/dlg_dcl_data.h"
#include "zev/dialogs/zev_length_units.h"
#include "zev/dialogs/zev_value_box.h"

namespace {
const char* const GERMAN_LOCALE = "ZEV_LOCALE=de-DE";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    // The first byte picks the locale, the model unit and the limits; the second the format.
    const int models[] = {LENGTH_UNIT_FEET, LENGTH_UNIT_INCHES, LENGTH_UNIT_METRES, LENGTH_UNIT_MILLIMETRES, LENGTH_UNIT_CENTIMETRES};
    const char* formats[] = {"I", "D", "P", "C", "F", "R", "", "d"};
    if (data[0] & 1)
        putenv(const_cast<char*>(GERMAN_LOCALE));  // a static text: no copy piles up
    else
        unsetenv("ZEV_LOCALE");
    get_current_units().unit_code = models[(data[0] >> 1) % 5];
    cl_dcl_data record;
    record.format = formats[data[1] % 8];
    record.no_commas = (data[1] >> 3) & 1;
    if (data[0] & 0x80) {
        record.min_value = -50;
        record.max_value = 500;
    }
    std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const cl_length_units* units = (data[1] & 0x80) ? nullptr : &get_current_units();
    double value = 0;
    CString why;
    if (value_box_read(CString(text.c_str()), record, units, &value, &why)) {
        if (!std::isfinite(value) || value < record.min_value || value > record.max_value) std::abort();
        CString shown = value_box_format(value, record, units);
        double again = 0;
        CString why_again;
        if (value_box_read(shown, record, units, &again, &why_again) && !std::isfinite(again)) std::abort();
    } else if (why.IsEmpty()) {
        std::abort();
    }
    get_current_units().unit_code = LENGTH_UNIT_INCHES;
    unsetenv("ZEV_LOCALE");
    return 0;
}
