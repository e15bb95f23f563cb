// The one runner of row bands on worker threads, sized by the process's CPU affinity.
#pragma once

#include <cstdint>
#include <functional>

// Processors this process may run on (its affinity, not the machine's count); at least one.
unsigned usable_processors();

// Rows cut into bands, counted once. The processors a process may use change under it (an
// affinity or cgroup change), so they are read once, by worth(), and the count travels with the
// bands: state kept per band is sized from count(), and run() runs exactly that many bands.
class row_bands {
public:
    // `bands` even bands of the rows 0 to rows - 1: at least one, and no more than the rows
    // (where there are any).
    row_bands(int64_t rows, int bands);

    // As many bands as are worth cutting `rows` into: no more than the usable processors and
    // `most`, and each of at least `least_rows` rows; at least one.
    static row_bands worth(int64_t rows, int64_t least_rows, int64_t most);

    int count() const { return m_count; }
    int64_t rows() const { return m_rows; }

    // Runs body(band, first, end) once for each band 0 to count() - 1 (rows first to end - 1),
    // side by side: the calling thread takes band 0, and a band whose thread cannot start runs on
    // the calling thread. Every band has ended when this returns; when bodies threw, the first
    // exception is thrown again here.
    void run(const std::function<void(int band, int64_t first, int64_t end)>& body) const;

private:
    int64_t first_row(int band) const { return m_rows * band / m_count; }

    int64_t m_rows;
    int m_count;
};
