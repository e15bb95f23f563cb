// cl_length_units: the process-wide length unit of the host's model (the conversions and
// formats of lengths in that unit belong with it).
#pragma once

class cl_length_units {
public:
    // Unit codes: 0 feet, 1 inches, 10 metres, 11 millimetres, 12 centimetres.
    int unit_code = 1;
    bool is_metric() const { return unit_code == 10 || unit_code == 11 || unit_code == 12; }
};

cl_length_units& get_current_units();
