// The directory walker of EXIF data: the header, directory bounds, entries and links.
#include "image/raster_exif_directory.h"

#include <cstring>

const char* read_exif_header(const uint8_t* data, size_t length, exif_header& header)
{
    // The six bytes "Exif" and two zero bytes come first; everything after them is the TIFF
    // header, whose offsets the directory walker counts from.
    if (!data || length < 6 || std::memcmp(data, "Exif\0\0", 6) != 0) return "Incorrect Exif header";
    // Byte order, the magic number and the first directory's offset.
    if (length < 14) return "Invalid Exif alignment marker.";
    const uint8_t* tiff = data + 6;
    if (tiff[0] == 'I' && tiff[1] == 'I') header.motorola = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M') header.motorola = true;
    else return "Invalid Exif alignment marker.";
    // A walker over just the eight header bytes, used only to read numbers in the byte order found
    // above; it walks no directories.
    exif_directory_walker numbers(tiff, 8, header.motorola, exif_walk_rules());
    // 42 is the TIFF magic number; in Intel order its bytes appear as 2A 00, in Motorola order as
    // 00 2A.
    if (numbers.get16(2) != 42) return "Invalid Exif start (1)";
    header.first_directory = numbers.get32(4);
    return nullptr;
}

unsigned exif_directory_walker::get16(size_t at) const
{
    const uint8_t* p = m_data + at;
    // Motorola order is big-endian. For example, bytes 01 02 give 0x0102 in Motorola order and
    // 0x0201 in Intel order.
    return m_motorola ? unsigned(p[0]) << 8 | p[1] : unsigned(p[1]) << 8 | p[0];
}

uint32_t exif_directory_walker::get32(size_t at) const
{
    const uint8_t* p = m_data + at;
    return m_motorola ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                      : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

bool exif_directory_walker::walk(size_t dir, int depth, const exif_walk_handlers& handlers)
{
    // Each directory in a link chain is walked one level deeper, so max_depth also bounds how long
    // a chain may run.
    if (depth > m_rules.max_depth) return handlers.problem({exif_problem::TOO_DEEP, dir});
    size_t end = 0;
    outcome read = read_directory(dir, depth, exif_extent::WHOLE, handlers, end);
    // A directory the handler chose to skip still counts as success, so the caller goes on with
    // its siblings; only an abandoned read stops the walk.
    if (read != outcome::READ) return read == outcome::SKIPPED;
    // The link to a following directory, read only when its four bytes are there.
    if (has(end, 4)) {
        size_t link = get32(end);
        // A link of 0 ends the chain. An out-of-bounds link the handler accepts is not followed,
        // but done is still called for this directory.
        if (link && !link_within(link)) {
            if (!handlers.problem({exif_problem::LINK_OUTSIDE, link})) return false;
        } else if (link && !walk(link, depth + 1, handlers)) {
            return false;
        }
    }
    if (handlers.done) handlers.done(dir);
    return true;
}

bool exif_directory_walker::read_single(size_t dir, exif_extent extent, const exif_walk_handlers& handlers)
{
    size_t end = 0;
    outcome read = read_directory(dir, 0, extent, handlers, end);
    // done is not called when the directory was skipped. A skip still returns true, because only
    // an abandoned read fails.
    if (read == outcome::READ && handlers.done) handlers.done(dir);
    return read != outcome::ABANDONED;
}

exif_directory_walker::outcome exif_directory_walker::read_directory(size_t dir, int depth, exif_extent extent,
                                                                     const exif_walk_handlers& handlers, size_t& end)
{
    auto refuse = [&](const exif_problem& p) { return handlers.problem(p) ? outcome::SKIPPED : outcome::ABANDONED; };
    // m_visited is kept across every walk and read_single call on this walker, so the limit and
    // the loop check cover the whole block.
    if (int(m_visited.size()) >= EXIF_MAX_DIRECTORIES) return refuse({exif_problem::TOO_MANY_DIRECTORIES, dir});
    // The offset is recorded before any bounds check, so a directory refused as outside still
    // counts toward the limit.
    if (!m_visited.insert(dir).second) return refuse({exif_problem::READ_TWICE, dir});
    if (!has(dir, 2)) return refuse({exif_problem::DIRECTORY_OUTSIDE, dir});
    unsigned count = get16(dir);
    // At most 2 + 12 x 65535 bytes past an offset within the data: no overflow.
    end = dir + 2 + EXIF_ENTRY_SIZE * count;
    // With AS_FAR_AS_DATA the size check is skipped, and entries are read until the data runs out.
    if (extent == exif_extent::WHOLE && !directory_fits(end))
        return refuse({exif_problem::DIRECTORY_TOO_LONG, dir, count});

    for (unsigned i = 0; i < count; ++i) {
        size_t at = dir + 2 + EXIF_ENTRY_SIZE * i;
        // This can only happen with AS_FAR_AS_DATA, because a WHOLE directory that passed
        // directory_fits ends within the data. If the handler accepts the cut, the entries before
        // it still count as a READ directory.
        if (!has(at, EXIF_ENTRY_SIZE)) {
            if (!handlers.problem({exif_problem::ENTRIES_CUT, dir, count})) return outcome::ABANDONED;
            break;
        }
        exif_entry entry;
        // The problem is filled in before the entry is read so that read_entry only has to set its
        // kind; it already carries the entry's offset as the place a handler is told about.
        exif_problem problem{exif_problem::BAD_FORMAT, at};
        entry.directory = dir;
        if (!read_entry(at, entry, problem)) {
            if (!handlers.problem(problem)) return outcome::ABANDONED;
            continue;
        }
        if (!handlers.entry(entry, depth)) return outcome::ABANDONED;
    }
    return outcome::READ;
}

bool exif_directory_walker::directory_fits(size_t end) const
{
    if (m_rules.link_room == exif_link_room::ANY) return end <= m_length;
    // For example, with 100 bytes of data, an end of 96 leaves the whole link, 98 leaves the
    // two-byte cut, and 100 leaves nothing: all three fit. An end of 97 or 99 is refused.
    return end + 4 <= m_length || end + 2 == m_length || end == m_length;
}

bool exif_directory_walker::read_entry(size_t at, exif_entry& entry, exif_problem& problem) const
{
    entry.tag = get16(at);
    entry.format = get16(at + 2);
    entry.count = get32(at + 4);
    problem.tag = entry.tag;
    problem.format = entry.format;
    problem.count = entry.count;
    if (entry.format < EXIF_FMT_BYTE || entry.format > EXIF_FMT_DOUBLE) {
        problem.kind = exif_problem::BAD_FORMAT;
        return false;
    }
    if (m_rules.max_components && entry.count > m_rules.max_components) {
        problem.kind = exif_problem::TOO_MANY_COMPONENTS;
        return false;
    }
    // The count times the format size is taken in 64 bits, so a count near 2^32 with 8-byte values
    // cannot wrap.
    entry.byte_count = uint64_t(entry.count) * EXIF_FORMAT_SIZE[entry.format];
    // Values of four bytes or less are stored in the entry's own offset field. For example, USHORT
    // with count 2 is 4 bytes and sits inline; count 3 is 6 bytes and is read through the offset.
    if (entry.byte_count <= 4) {
        entry.value_at = at + 8;
        return true;
    }
    size_t offset = get32(at + 8);
    if (!has(offset, entry.byte_count)) {
        problem.kind = exif_problem::VALUE_OUTSIDE;
        return false;
    }
    entry.value_at = offset;
    return true;
}
