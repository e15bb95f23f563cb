// cl_length_units: the process-wide length unit of the host's model, with the conversions,
// the display text of a length in that unit and the reading of a typed length.
#pragma once

#include "platform/cstring.h"

// Unit codes. The dialog language names the first six FOOT, INCH, METER, MM, CM and
// UNIT_DATABASE.
constexpr int LENGTH_UNIT_FEET = 0;
constexpr int LENGTH_UNIT_INCHES = 1;
constexpr int LENGTH_UNIT_METRES = 10;
constexpr int LENGTH_UNIT_MILLIMETRES = 11;
constexpr int LENGTH_UNIT_CENTIMETRES = 12;
// The model's current unit.
constexpr int LENGTH_UNIT_MODEL = 100;
// Inches in conversions; as the default unit of parse_length, a bare number is millimetres in
// a metric model and inches otherwise.
constexpr int LENGTH_UNIT_INCHES_OR_MM = 101;

// Millimetres per foot, the product 12 x 25.4 in doubles (one unit in the last place below 304.8):
// every conversion uses it.
constexpr double LENGTH_MM_PER_FOOT = 12 * 25.4;

class cl_length_units {
public:
    int unit_code = LENGTH_UNIT_INCHES;

    bool is_metric() const
    {
        return unit_code == LENGTH_UNIT_METRES || unit_code == LENGTH_UNIT_MILLIMETRES || unit_code == LENGTH_UNIT_CENTIMETRES;
    }
    // The value in the `to` unit; LENGTH_UNIT_MODEL stands for unit_code, LENGTH_UNIT_INCHES_OR_MM
    // for inches, an unknown code for feet.
    double convert(int from_unit, int to_unit, double value) const;
    // The text of a length given in inches, in the model unit: 0.5', 25.4mm, 2' 6", 5.5".
    CString format_length(double inches) const;
    // A typed length as inches: 5'6", 5-6, 5', 66", 1.68m, 25.4mm, 2.54cm, or a bare number in
    // the default unit (LENGTH_UNIT_INCHES_OR_MM: millimetres in a metric model, else inches).
    // A text without a number, or whose number overflows, is 0.
    double parse_length(CString text, int default_unit) const;
    // The same, false (and 0) when the length overflows.
    bool read_length(CString text, int default_unit, double* inches) const;
};

cl_length_units& get_current_units();

// The number at the start of a text in the C form ([blanks][sign]digits[.digits][e[sign]digits]):
// true with the number, or false when the text does not start with digits (an infinity, a NaN,
// a hexadecimal number and an overflow are no numbers). `end` gets the first byte after it.
bool read_leading_number(const char* text, double* value, const char** end = nullptr);
// Whether a text starts with a number's digits (after blanks and a sign): where read_leading_number
// fails on such a text, the number overflows.
bool starts_number(const char* text);
