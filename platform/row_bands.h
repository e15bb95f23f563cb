// The one runner of row bands on worker threads, sized by the process's CPU affinity.
#pragma once

#include <cstdint>
#include <functional>

// Processors this process may run on (its affinity, not the machine's count); at least one.
unsigned usable_processors();

// Bands worth cutting `rows` into: no more than the usable processors and `most`, and each of
// at least `least_rows` rows; at least one.
int row_band_count(int64_t rows, int64_t least_rows, int64_t most);

// Runs body(band, first, end) over `bands` even bands of the rows 0 to rows - 1, side by side:
// the calling thread takes band 0, a band whose thread cannot start runs on the calling thread,
// and every band has ended when this returns.
void run_row_bands(int64_t rows, int bands, const std::function<void(int band, int64_t first, int64_t end)>& body);
