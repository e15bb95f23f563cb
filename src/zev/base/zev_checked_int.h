// Doubles read from outside data (dialog files, menus, settings, camera lines, typed values)
// turned into ints without an undefined conversion.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

// The double cut toward zero and held to [low, high]; NaN gives 0 held to the range.
inline int zev_clamp_to_int(double v, int low = INT_MIN, int high = INT_MAX)
{
    if (std::isnan(v)) return std::clamp(0, low, high);
    if (v >= double(high)) return high;
    if (v <= double(low)) return low;
    return int(v);
}
