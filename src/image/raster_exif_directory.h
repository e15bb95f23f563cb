// The directory walker of EXIF data (a TIFF structure): entries checked against the data, links
// followed within bounds on nesting and on the directories read, each problem told to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>

// The formats of an entry's values, and their sizes in bytes.
enum exif_format : unsigned {
    EXIF_FMT_BYTE = 1,
    EXIF_FMT_STRING,
    EXIF_FMT_USHORT,
    EXIF_FMT_ULONG,
    EXIF_FMT_URATIONAL,
    EXIF_FMT_SBYTE,
    EXIF_FMT_UNDEFINED,
    EXIF_FMT_SSHORT,
    EXIF_FMT_SLONG,
    EXIF_FMT_SRATIONAL,
    EXIF_FMT_SINGLE,
    EXIF_FMT_DOUBLE,
};
constexpr unsigned EXIF_FORMAT_SIZE[EXIF_FMT_DOUBLE + 1] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

constexpr size_t EXIF_ENTRY_SIZE = 12;
// Directories read from one block in all: a picture has half a dozen; links that lead back to
// directories already read (loops) or fan out end here instead of running on.
constexpr int EXIF_MAX_DIRECTORIES = 64;

// "Exif\0\0" and the TIFF header behind it: the byte order and the first directory's offset.
struct exif_header {
    bool motorola = false;
    uint32_t first_directory = 0;
};
// Reads the header from the start of an EXIF segment's data (after its length bytes): nullptr,
// or the text of what is wrong with it.
const char* read_exif_header(const uint8_t* data, size_t length, exif_header& header);

// One entry whose value lies within the data. Offsets count from the TIFF header.
struct exif_entry {
    unsigned tag = 0;
    unsigned format = 0;
    unsigned count = 0;
    size_t value_at = 0;  // in the entry itself for 4 bytes or less
    uint64_t byte_count = 0;
    size_t directory = 0;  // the directory holding the entry
};

struct exif_problem {
    enum kind_t {
        TOO_DEEP,              // a directory nested beyond the rules' depth: not read
        TOO_MANY_DIRECTORIES,  // beyond EXIF_MAX_DIRECTORIES: not read
        READ_TWICE,            // a directory already read (a loop): not read again
        DIRECTORY_OUTSIDE,     // no room for the entry count: not read
        DIRECTORY_TOO_LONG,    // the entries (and room for the link) run past the data: not read
        ENTRIES_CUT,           // a directory read as far as the data goes ends early
        BAD_FORMAT,            // an entry's format is not 1-12: entry skipped
        TOO_MANY_COMPONENTS,   // more values than the rules allow: entry skipped
        VALUE_OUTSIDE,         // the value runs past the data: entry skipped
        LINK_OUTSIDE,          // the link after a directory points past the data: not followed
    };
    kind_t kind;
    size_t offset = 0;  // the directory, the entry or the link's target
    unsigned count = 0;  // entries of the directory, or values of the entry
    unsigned tag = 0;
    unsigned format = 0;
};

// What the data must hold after a directory's entries.
enum class exif_link_room {
    ANY,                 // nothing, part of the link or all of it; a whole link is followed
    NONE_HALF_OR_WHOLE,  // nothing, 2 bytes (a cut some writers make) or the whole link
};

// How a reader wants directories read; each problem goes to its handler, whatever the rules.
struct exif_walk_rules {
    int max_depth = 8;            // directories nested below the first one that are read
    unsigned max_components = 0;  // values one entry may hold; 0 for no limit
    exif_link_room link_room = exif_link_room::ANY;
    bool link_may_reach_end = false;  // a link equal to the data's length is followed (and fails there)
};

// The reader's side of a walk. `entry` takes one entry (and may walk sub-directories it links
// to); false abandons the walk. `problem` answers true to skip the faulty part and go on, false
// to abandon. `done`, when set, hears of each directory read whole with all it links to.
struct exif_walk_handlers {
    std::function<bool(const exif_entry& entry, int depth)> entry;
    std::function<bool(const exif_problem& problem)> problem;
    std::function<void(size_t directory)> done;
};

// How much of a directory a single read takes.
enum class exif_extent {
    WHOLE,           // refused whole when it does not fit (as by the rules' link room)
    AS_FAR_AS_DATA,  // its entries as far as the data holds them
};

class exif_directory_walker {
public:
    exif_directory_walker(const uint8_t* tiff, size_t length, bool motorola, const exif_walk_rules& rules)
        : m_data(tiff), m_length(length), m_motorola(motorola), m_rules(rules)
    {
    }

    // Reads the directory at `dir` (nesting `depth`) and, after its entries, the chain of
    // directories its link leads to. False when a handler abandoned the walk.
    bool walk(size_t dir, int depth, const exif_walk_handlers& handlers);
    // Reads one directory without its link and without a depth check (maker notes, GPS); its
    // entries come at depth 0.
    bool read_single(size_t dir, exif_extent extent, const exif_walk_handlers& handlers);

    // Whether a link may be followed: within the data (or at its end, as the rules say).
    bool link_within(size_t link) const { return m_rules.link_may_reach_end ? link <= m_length : link < m_length; }
    bool has(size_t at, uint64_t n) const { return at <= m_length && n <= m_length - at; }
    // Numbers in the data's byte order; the caller makes sure they lie within it.
    unsigned get16(size_t at) const;
    uint32_t get32(size_t at) const;
    const uint8_t* data() const { return m_data; }
    size_t length() const { return m_length; }
    bool motorola() const { return m_motorola; }

private:
    enum class outcome { READ, SKIPPED, ABANDONED };
    outcome read_directory(size_t dir, int depth, exif_extent extent, const exif_walk_handlers& handlers, size_t& end);
    bool directory_fits(size_t end) const;
    // The entry at `at`, or the problem that skips it.
    bool read_entry(size_t at, exif_entry& entry, exif_problem& problem) const;

    const uint8_t* m_data;
    size_t m_length;
    bool m_motorola;
    exif_walk_rules m_rules;
    std::set<size_t> m_visited;
};
