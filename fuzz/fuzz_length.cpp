// Fuzz target for typed lengths: any text read as a length in every model unit and with every
// default unit gives a finite number of inches, and a written length reads back.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zev/dialogs/zev_length_units.h"

namespace {
const char* const GERMAN_LOCALE = "ZEV_LOCALE=de-DE";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the user locale (decimal point or decimal comma); the rest is the text.
    if (size > 0 && (data[0] & 1))
        putenv(const_cast<char*>(GERMAN_LOCALE));  // a static text: no copy piles up
    else
        unsetenv("ZEV_LOCALE");
    std::string text = size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();
    const int models[] = {LENGTH_UNIT_FEET, LENGTH_UNIT_INCHES, LENGTH_UNIT_METRES, LENGTH_UNIT_MILLIMETRES, LENGTH_UNIT_CENTIMETRES};
    const int defaults[] = {LENGTH_UNIT_FEET, LENGTH_UNIT_INCHES, LENGTH_UNIT_METRES, LENGTH_UNIT_MILLIMETRES,
                            LENGTH_UNIT_CENTIMETRES, LENGTH_UNIT_MODEL, LENGTH_UNIT_INCHES_OR_MM, 7};
    cl_length_units& units = get_current_units();
    for (int model : models) {
        units.unit_code = model;
        for (int unit : defaults) {
            double inches = units.parse_length(CString(text.c_str()), unit);
            if (!std::isfinite(inches)) std::abort();
            // A length the module writes reads back as a finite length too.
            if (!std::isfinite(units.parse_length(units.format_length(inches), LENGTH_UNIT_MODEL))) std::abort();
        }
    }
    units.unit_code = LENGTH_UNIT_INCHES;
    unsetenv("ZEV_LOCALE");
    return 0;
}
