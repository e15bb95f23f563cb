// The EXIF reader of the JPEG comment module: directories in either byte order, the tags the
// image-information record keeps, GPS text, one maker's notes, and the small written segment.
#include "jpeg_exif.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "image/raster_exif_directory.h"

namespace {

// Tags the record takes.
enum exif_tag : unsigned {
    TAG_MAKE = 0x010F,
    TAG_MODEL = 0x0110,
    TAG_ORIENTATION = 0x0112,
    TAG_DATETIME = 0x0132,
    TAG_THUMBNAIL_OFFSET = 0x0201,
    TAG_THUMBNAIL_LENGTH = 0x0202,
    TAG_EXPOSURETIME = 0x829A,
    TAG_FNUMBER = 0x829D,
    TAG_EXIF_OFFSET = 0x8769,
    TAG_EXPOSURE_PROGRAM = 0x8822,
    TAG_GPSINFO = 0x8825,
    TAG_ISO_EQUIVALENT = 0x8827,
    TAG_DATETIME_ORIGINAL = 0x9003,
    TAG_DATETIME_DIGITIZED = 0x9004,
    TAG_SHUTTERSPEED = 0x9201,
    TAG_APERTURE = 0x9202,
    TAG_EXPOSURE_BIAS = 0x9204,
    TAG_MAXAPERTURE = 0x9205,
    TAG_SUBJECT_DISTANCE = 0x9206,
    TAG_METERING_MODE = 0x9207,
    TAG_LIGHT_SOURCE = 0x9208,
    TAG_FLASH = 0x9209,
    TAG_FOCALLENGTH = 0x920A,
    TAG_MAKER_NOTE = 0x927C,
    TAG_USERCOMMENT = 0x9286,
    TAG_XP_COMMENT = 0x9C9C,
    TAG_EXIF_IMAGEWIDTH = 0xA002,
    TAG_EXIF_IMAGELENGTH = 0xA003,
    TAG_INTEROP_OFFSET = 0xA005,
    TAG_FOCALPLANEXRES = 0xA20E,
    TAG_FOCALPLANEUNITS = 0xA210,
    TAG_EXPOSURE_MODE = 0xA402,
    TAG_WHITEBALANCE = 0xA403,
    TAG_DIGITALZOOMRATIO = 0xA404,
    TAG_FOCALLENGTH_35MM = 0xA405,
    TAG_GPS_LAT_REF = 1,
    TAG_GPS_LAT = 2,
    TAG_GPS_LONG_REF = 3,
    TAG_GPS_LONG = 4,
    TAG_GPS_ALT_REF = 5,
    TAG_GPS_ALT = 6,
    TAG_CANON_SETTINGS = 1,
    TAG_CANON_SHOT_INFO = 4,
};

// The "Exif\0\0" header and the TIFF header behind it.
constexpr size_t EXIF_HEADER_SIZE = 8;
constexpr unsigned TIFF_MAGIC = 42;
// Decimals a GPS part is shown with at most.
constexpr int GPS_MAX_DECIMALS = 6;

// Directories as this reader takes them: a faulty entry, directory or link is skipped with a
// message, and a directory may end where its link, or half of it, would begin.
exif_walk_rules reader_rules()
{
    exif_walk_rules rules;
    rules.max_depth = EXIF_MAX_NESTING;
    rules.max_components = EXIF_MAX_COMPONENTS;
    rules.link_room = exif_link_room::NONE_HALF_OR_WHOLE;
    rules.link_may_reach_end = true;
    return rules;
}

// Reads one TIFF block in place. The walker steps through the directories and hands each entry to
// take_tag, which copies values into the caller's record. A few values are held back and only
// combined by finish once all directories are read. Offsets inside entries count from m_base, the
// start of the TIFF header.
class exif_reader {
public:
    // The record is held by reference and filled as tags arrive; fields that no tag touches keep
    // whatever the caller left in them.
    exif_reader(const BYTE* tiff, size_t length, bool motorola, jpeg_image_info& info, exif_message_sink sink,
                void* context)
        : m_walker(tiff, length, motorola, reader_rules()), m_base(tiff), m_length(length), m_info(info),
          m_sink(sink), m_context(context)
    {
        // The same handler pair serves the first directory and every EXIF or interop directory
        // linked from it, so they all land in one record; returning true keeps the walk going
        // after each entry.
        m_directories.entry = [this](const exif_entry& e, int depth) {
            take_tag(e, depth);
            return true;
        };
        // Every directory problem is reported and skipped rather than ending the walk.
        m_directories.problem = [this](const exif_problem& p) { return report(p, "subdirectory"); };
    }

    // finish must run after the whole walk, because thumbnail bounds, sensor width and the 35 mm
    // focal length depend on tags that may sit in different directories and arrive in any order.
    void run(size_t first_directory)
    {
        m_walker.walk(first_directory, 0, m_directories);
        finish();
    }

private:
    bool has(size_t at, uint64_t n) const { return m_walker.has(at, n); }
    unsigned get16(size_t at) const { return m_walker.get16(at); }
    unsigned get32(size_t at) const { return m_walker.get32(at); }

    // Formats into a 256-byte buffer, so longer messages are cut; without a sink the text is
    // dropped.
    void message(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (m_sink) m_sink(m_context, text);
    }

    // Tells a problem of a directory (`what` names its kind); the walk goes on past it.
    bool report(const exif_problem& p, const char* what)
    {
        switch (p.kind) {
        case exif_problem::TOO_DEEP: message("Maximum directory nesting exceeded (corrupt exif header)"); break;
        case exif_problem::TOO_MANY_DIRECTORIES:
            message("More than %d exif directories (looping offsets)", EXIF_MAX_DIRECTORIES);
            break;
        case exif_problem::READ_TWICE: message("Exif directory at %u read twice (looping offsets)", unsigned(p.offset)); break;
        case exif_problem::DIRECTORY_OUTSIDE:
        case exif_problem::DIRECTORY_TOO_LONG:
        case exif_problem::ENTRIES_CUT: message("Illegally sized exif %s (%d entries)", what, int(p.count)); break;
        case exif_problem::BAD_FORMAT: message("Illegal number format %d for tag %04x", int(p.format), p.tag); break;
        case exif_problem::TOO_MANY_COMPONENTS:
            message("Illegal number of components %d for tag %04x", int(p.count), p.tag);
            break;
        case exif_problem::VALUE_OUTSIDE: message("Illegal value pointer for tag %04x", p.tag); break;
        case exif_problem::LINK_OUTSIDE: message("Illegal subdirectory link"); break;
        }
        return true;
    }

    // One value of an entry as a double; 0 outside the data.
    double value(const exif_entry& e, unsigned index)
    {
        // Reads value number `index` by stepping through the entry by the format's size. An index
        // past the count, a value past the data, a zero denominator or a non-finite float all give
        // 0, so callers cannot tell a stored 0 from a missing one.
        size_t size = EXIF_FORMAT_SIZE[e.format];
        size_t at = e.value_at + size_t(index) * size;
        if (index >= e.count || !has(at, size)) return 0;
        const BYTE* p = m_base + at;
        switch (e.format) {
        case EXIF_FMT_SBYTE: return double(static_cast<signed char>(p[0]));
        case EXIF_FMT_BYTE:
        case EXIF_FMT_STRING:
        case EXIF_FMT_UNDEFINED: return double(p[0]);
        case EXIF_FMT_USHORT: return double(get16(at));
        case EXIF_FMT_SSHORT: return double(static_cast<int16_t>(get16(at)));
        case EXIF_FMT_ULONG: return double(get32(at));
        case EXIF_FMT_SLONG: return double(static_cast<int32_t>(get32(at)));
        case EXIF_FMT_URATIONAL:
        case EXIF_FMT_SRATIONAL: {
            // A rational is two 32-bit words, numerator then denominator: 28 and 10 give 2.8.
            double num = e.format == EXIF_FMT_URATIONAL ? double(get32(at)) : double(static_cast<int32_t>(get32(at)));
            double den = e.format == EXIF_FMT_URATIONAL ? double(get32(at + 4)) : double(static_cast<int32_t>(get32(at + 4)));
            return den == 0 ? 0 : num / den;
        }
        case EXIF_FMT_SINGLE: {
            uint32_t bits = get32(at);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return std::isfinite(f) ? double(f) : 0;
        }
        case EXIF_FMT_DOUBLE: {
            // The 8-byte double is built from two 32-bit reads; in motorola (big-endian) data the
            // first word is the high half, otherwise the second one is.
            uint64_t bits = m_walker.motorola() ? uint64_t(get32(at)) << 32 | get32(at + 4) : uint64_t(get32(at + 4)) << 32 | get32(at);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return std::isfinite(d) ? d : 0;
        }
        default:
            message("Illegal format code %d", int(e.format));
            return 0;
        }
    }
    // NaN and values outside the int range give 0, so the cast below cannot overflow.
    int int_value(const exif_entry& e, unsigned index = 0)
    {
        double v = value(e, index);
        if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
        return int(v);
    }

    // Copies at most `limit` bytes and stops at the first zero byte, so a 40-character Make text
    // comes back as its first 31 characters.
    std::string text_value(const exif_entry& e, size_t limit)
    {
        size_t n = std::min(e.byte_count, limit);
        const char* p = reinterpret_cast<const char*>(m_base + e.value_at);
        size_t len = 0;
        while (len < n && p[len]) ++len;
        return std::string(p, len);
    }

    // Only the first user comment is kept; later ones are reported and ignored. Trailing spaces
    // are trimmed before the code prefix is examined.
    void take_user_comment(const exif_entry& e)
    {
        if (!m_info.comment.empty()) {
            message("Multiple comments in exif header");
            return;
        }
        size_t n = std::min<size_t>(e.byte_count, JPEG_INFO_COMMENT);
        const char* p = reinterpret_cast<const char*>(m_base + e.value_at);
        while (n > 0 && p[n - 1] == ' ') --n;
        size_t start = 0;
        // With an ASCII prefix, the text starts at the first byte in positions 5 to 9 that is
        // neither zero nor a space, so "ASCII\0\0\0Hello" starts at 8 and gives "Hello". If all of
        // those bytes are padding, start equals n and the comment is empty. Texts with any other
        // prefix are copied as they stand, up to the first zero.
        if (n > 5 && std::memcmp(p, "ASCII", 5) == 0) {
            start = n;
            for (size_t a = 5; a < 10 && a < n; ++a)
                if (p[a] != '\0' && p[a] != ' ') {
                    start = a;
                    break;
                }
        }
        size_t len = start;
        while (len < n && p[len]) ++len;
        m_info.comment.assign(p + start, len - start);
    }

    void take_wide_comment(const exif_entry& e)
    {
        // The text is read as 16-bit little-endian units whatever the block's byte order, two
        // bytes per character. The character count is recorded even when a user comment has
        // already filled the text, which is then left alone.
        size_t chars = std::min<size_t>(e.byte_count / 2, JPEG_INFO_COMMENT);
        m_info.comment_wide_chars = int(chars);
        if (!m_info.comment.empty()) return;
        std::string text;
        for (size_t i = 0; i < chars; ++i) {
            unsigned c = unsigned(m_base[e.value_at + 2 * i]) | unsigned(m_base[e.value_at + 2 * i + 1]) << 8;
            if (c == 0) break;
            // Units from 0x80 up become '?', so the record's comment stays one byte per character.
            text += c < 0x80 ? char(c) : '?';
        }
        m_info.comment = text;
    }

    // The first date tag met fills the date.
    void take_date(const exif_entry& e)
    {
        if (m_info.date_time.empty()) m_info.date_time = text_value(e, JPEG_INFO_DATE_TEXT);
        if (m_info.date_tag_count >= JPEG_INFO_MAX_DATE_TAGS) {
            message("More than %d date fields!  This is nuts", JPEG_INFO_MAX_DATE_TAGS);
            return;
        }
        // Offsets count from the TIFF header. The limit stops only this offset list; the date text
        // was already taken from the first date tag.
        m_info.date_tag_offsets[m_info.date_tag_count++] = unsigned(e.value_at);
    }

    // The entry's first four bytes hold an offset from the TIFF header. A GPS link is read as its
    // own directory at once. EXIF and interop links are walked one level deeper with the shared
    // handlers, so the walker's depth limit applies to them.
    void follow_link(const exif_entry& e, int depth, bool gps)
    {
        if (!has(e.value_at, 4)) return;
        size_t link = get32(e.value_at);
        if (!m_walker.link_within(link)) {
            message(gps ? "Illegal GPS directory link" : "Illegal exif or interop ofset directory link");
            return;
        }
        if (gps) {
            m_info.has_gps = true;
            process_gps(link);
        } else {
            m_walker.walk(link, depth + 1, m_directories);
        }
    }

    // Unlisted tags are ignored. Some fields depend on arrival order: the first orientation and
    // date win, FNumber overwrites an APEX aperture, and maker notes are read only if Make has
    // already been seen.
    void take_tag(const exif_entry& e, int depth)
    {
        switch (e.tag) {
        case TAG_MAKE: m_info.camera_make = text_value(e, JPEG_INFO_CAMERA_TEXT); break;
        case TAG_MODEL: m_info.camera_model = text_value(e, JPEG_INFO_CAMERA_TEXT); break;
        case TAG_ORIENTATION:
            // The first orientation tag sets the value, a second is only counted, and from the
            // third on each one is reported. Values outside 1..8 are reported and stored as 0.
            if (m_info.orientation_count >= 2) {
                message("More than two orientation tags!");
                break;
            }
            if (m_info.orientation_count++ == 0) {
                m_info.orientation = int_value(e);
                if (m_info.orientation < 1 || m_info.orientation > 8) {
                    message("Undefined rotation value %d", m_info.orientation);
                    m_info.orientation = 0;
                }
            }
            break;
        case TAG_DATETIME_ORIGINAL:
        case TAG_DATETIME_DIGITIZED:
        case TAG_DATETIME: take_date(e); break;
        case TAG_USERCOMMENT: take_user_comment(e); break;
        case TAG_XP_COMMENT: take_wide_comment(e); break;
        case TAG_FNUMBER: m_info.aperture = value(e, 0); break;
        case TAG_APERTURE:
        case TAG_MAXAPERTURE:
            // An APEX aperture value v becomes the f-number 2^(v/2), so v = 4 gives f/4. It is
            // used only while no f-number is set, and a later FNumber tag still overwrites it.
            if (m_info.aperture == 0) m_info.aperture = std::exp(value(e, 0) * std::log(2.0) * 0.5);
            break;
        case TAG_FOCALLENGTH: m_info.focal_length = value(e, 0); break;
        case TAG_SUBJECT_DISTANCE: m_info.distance = value(e, 0); break;
        case TAG_EXPOSURETIME: m_info.exposure_time = value(e, 0); break;
        case TAG_SHUTTERSPEED:
            if (m_info.exposure_time == 0) {
                // An APEX shutter value v means 1/2^v seconds, so v = 7 gives 2^7 = 128 and an
                // exposure of 1/128 s. It is used only while exposure_time is still 0, and a
                // result of 0 or a non-finite one is stored as 0.
                double t = std::exp(value(e, 0) * std::log(2.0));
                m_info.exposure_time = t > 0 && std::isfinite(t) ? 1.0 / t : 0;
            }
            break;
        case TAG_FLASH: m_info.flash = int_value(e); break;
        case TAG_FOCALPLANEXRES: m_focal_plane_x_res = value(e, 0); break;
        case TAG_FOCALPLANEUNITS:
            switch (int_value(e)) {
            case 1:
            case 2: m_focal_plane_units = 25.4; break;  // inches
            case 3: m_focal_plane_units = 10; break;    // centimetres
            case 4: m_focal_plane_units = 1; break;     // millimetres
            case 5: m_focal_plane_units = 0.001; break; // micrometres
            default: break;
            }
            break;
        case TAG_EXIF_IMAGEWIDTH:
        // Width and length feed the larger of the two, so finish works out the sensor width from
        // the long side.
        case TAG_EXIF_IMAGELENGTH: m_exif_image_width = std::max(m_exif_image_width, value(e, 0)); break;
        case TAG_EXPOSURE_BIAS: m_info.exposure_bias = value(e, 0); break;
        case TAG_WHITEBALANCE: m_info.white_balance = int_value(e); break;
        case TAG_LIGHT_SOURCE: m_info.light_source = int_value(e); break;
        case TAG_METERING_MODE: m_info.metering_mode = int_value(e); break;
        case TAG_EXPOSURE_PROGRAM: m_info.exposure_program = int_value(e); break;
        case TAG_EXPOSURE_MODE: m_info.exposure_mode = int_value(e); break;
        case TAG_ISO_EQUIVALENT: m_info.iso_equivalent = int_value(e); break;
        case TAG_DIGITALZOOMRATIO: m_info.digital_zoom = value(e, 0); break;
        case TAG_FOCALLENGTH_35MM: m_info.focal_length_35mm = int_value(e); break;
        // Held until finish, which checks them against the block's length.
        case TAG_THUMBNAIL_OFFSET: m_thumbnail_offset = unsigned(int_value(e)); break;
        case TAG_THUMBNAIL_LENGTH: m_thumbnail_size = unsigned(int_value(e)); break;
        case TAG_EXIF_OFFSET:
        case TAG_INTEROP_OFFSET: follow_link(e, depth, false); break;
        case TAG_GPSINFO: follow_link(e, depth, true); break;
        case TAG_MAKER_NOTE:
            // The note's value offset is read directly as a directory offset from the TIFF header,
            // and only when the make text already read contains the name checked here.
            if (m_info.camera_make.find("Canon") != std::string::npos) process_canon_notes(e.value_at);
            break;
        default: break;
        }
    }

    // "%0.0fd %0.0fm %0.0fs" with as many decimals for each part as its denominator has digits.
    std::string gps_position(const exif_entry& e)
    {
        std::string out;
        for (unsigned a = 0; a < 3; ++a) {
            size_t at = e.value_at + size_t(a) * 8;
            int digits = 0;
            // The number of decimals follows the denominator: 1 gives 0, 10 gives 1 and 100 gives
            // 2, capped at GPS_MAX_DECIMALS. A zero or negative denominator gives no decimals.
            for (long long den = static_cast<int32_t>(get32(at + 4)); den > 1 && digits <= GPS_MAX_DECIMALS; den /= 10)
                ++digits;
            digits = std::min(digits, GPS_MAX_DECIMALS);
            char part[64];
            // The field width is two digits plus the decimals plus the point, so 40/1 prints "40d"
            // and 4650/100 prints "46.50s".
            std::snprintf(part, sizeof part, "%*.*f%c", 2 + digits + (digits ? 1 : 0), digits, value(e, a), "dms"[a]);
            if (a) out += ' ';
            out += part;
        }
        return out;
    }

    // The GPS directory is read as far as the data holds its entries.
    void process_gps(size_t dir)
    {
        // A reference stays a space when its tag is absent, so a position without a reference
        // still gets a leading ' '.
        char lat_ref = ' ', long_ref = ' ', alt_ref = ' ';
        std::string latitude, longitude, altitude;
        exif_walk_handlers gps;
        gps.problem = [this](const exif_problem& p) {
            // A GPS directory cut off by the end of the block gets its own message; other problems
            // go through report with an empty kind name.
            if (p.kind != exif_problem::DIRECTORY_OUTSIDE && p.kind != exif_problem::ENTRIES_CUT) return report(p, "");
            message("GPS info directory goes past end of exif");
            return true;
        };
        gps.entry = [&](const exif_entry& e, int) {
            switch (e.tag) {
            case TAG_GPS_LAT_REF: lat_ref = e.byte_count ? char(m_base[e.value_at]) : ' '; break;
            case TAG_GPS_LONG_REF: long_ref = e.byte_count ? char(m_base[e.value_at]) : ' '; break;
            case TAG_GPS_LAT:
            case TAG_GPS_LONG:
                // A position needs three unsigned rationals for degrees, minutes and seconds;
                // anything else is reported and that part is left empty.
                if (e.format != EXIF_FMT_URATIONAL || e.count < 3) {
                    message("Inappropriate format (%d) for GPS coordinates!", int(e.format));
                    break;
                }
                (e.tag == TAG_GPS_LAT ? latitude : longitude) = gps_position(e);
                break;
            // Any non-zero first byte of the altitude reference marks the altitude as negative
            // with '-'.
            case TAG_GPS_ALT_REF: alt_ref = e.byte_count && m_base[e.value_at] ? '-' : ' '; break;
            case TAG_GPS_ALT: {
                char text[64];
                std::snprintf(text, sizeof text, "%.2fm", value(e, 0));
                altitude = text;
                break;
            }
            default: break;
            }
            return true;
        };
        m_walker.read_single(dir, exif_extent::AS_FAR_AS_DATA, gps);
        auto cut = [](std::string s) { return s.size() > size_t(JPEG_INFO_GPS_TEXT) ? s.substr(0, JPEG_INFO_GPS_TEXT) : s; };
        // Each text is the reference plus the position, for example "N 40d 26m 46s", cut to
        // JPEG_INFO_GPS_TEXT characters. A part whose position tag never came keeps what the
        // record already held.
        if (!latitude.empty()) m_info.gps_latitude = cut(std::string(1, lat_ref) + " " + latitude);
        if (!longitude.empty()) m_info.gps_longitude = cut(std::string(1, long_ref) + " " + longitude);
        if (!altitude.empty()) m_info.gps_altitude = cut(std::string(1, alt_ref) + altitude);
    }

    // Reads the whole maker-note directory. ISO is taken only when no ISO tag has set it and
    // distance only while it is still 0, but white balance replaces any value already set.
    void process_canon_notes(size_t dir)
    {
        exif_walk_handlers notes;
        notes.problem = [this](const exif_problem& p) { return report(p, "makernote subdir"); };
        notes.entry = [this](const exif_entry& e, int) {
            if (e.tag == TAG_CANON_SETTINGS && e.count > 16) {
                int code = int_value(e, 16);
                // Codes 16 to 24 map to 50 doubled per step: 16 gives 50, 17 gives 100 and 20
                // gives 800.
                if (code >= 16 && code <= 24 && m_info.iso_equivalent == 0) m_info.iso_equivalent = 50 << (code - 16);
            }
            if (e.tag == TAG_CANON_SHOT_INFO && e.count > 7) {
                m_info.white_balance = int_value(e, 7);
                // The twentieth value is in hundredths, so 250 gives a distance of 2.5.
                if (e.count >= 20 && m_info.distance == 0) m_info.distance = value(e, 19) / 100.0;
            }
            return true;
        };
        m_walker.read_single(dir, exif_extent::WHOLE, notes);
    }

    void finish()
    {
        // A thumbnail offset past the block is dropped, and the size is clipped to the bytes that
        // remain. For example, block length 5000, offset 4000 and size 1500 give a size of 1000,
        // which ends exactly at the block's end, so thumbnail_at_end is set.
        if (m_thumbnail_offset && m_thumbnail_offset <= m_length) {
            m_info.thumbnail_offset = m_thumbnail_offset;
            m_info.thumbnail_size = unsigned(std::min<size_t>(m_thumbnail_size, m_length - m_thumbnail_offset));
            m_info.thumbnail_at_end = m_info.thumbnail_offset + m_info.thumbnail_size == m_length;
        }
        if (m_focal_plane_x_res != 0 && m_exif_image_width > 0) {
            // Sensor width is pixels times millimetres per unit over pixels per unit. For example,
            // 3000 px at 4000 px per inch gives 3000 × 25.4 / 4000 = 19.05. Without a units tag,
            // m_focal_plane_units stays 0 and so does the result.
            double ccd = m_exif_image_width * m_focal_plane_units / m_focal_plane_x_res;
            if (std::isfinite(ccd)) m_info.ccd_width = ccd;
        }
        if (m_info.focal_length != 0 && m_info.focal_length_35mm == 0 && m_info.ccd_width != 0) {
            // Assumes a 36 mm frame width and rounds. Focal length 10 with a 19.05 mm sensor gives
            // 10 / 19.05 × 36 + 0.5 = 19.4, stored as 19. A 35 mm focal length tag already read
            // takes precedence.
            double f = m_info.focal_length / m_info.ccd_width * 36 + 0.5;
            if (f > 0 && f < 2147483647.0) m_info.focal_length_35mm = int(f);
        }
    }

    exif_directory_walker m_walker;
    // Handlers for the first directory and the sub-directories linked from it; GPS and maker-note
    // directories get their own.
    exif_walk_handlers m_directories;
    const BYTE* m_base;
    size_t m_length;
    jpeg_image_info& m_info;
    exif_message_sink m_sink;
    void* m_context;
    // Values combined only in finish, because their tags may come in any directory and in any
    // order.
    double m_exif_image_width = 0;
    double m_focal_plane_x_res = 0;
    double m_focal_plane_units = 0;
    unsigned m_thumbnail_offset = 0;
    unsigned m_thumbnail_size = 0;
};

// Passes the message on only when a sink is given.
void tell(exif_message_sink sink, void* context, const char* text)
{
    if (sink) sink(context, text);
}

// Writes little-endian into a string that already has its final size. The written segment declares
// Intel order ('II'), so every number in it goes through these helpers.
void put16le(std::string& s, size_t at, unsigned v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8 & 0xFF);
}
void put32le(std::string& s, size_t at, unsigned v)
{
    put16le(s, at, v & 0xFFFF);
    put16le(s, at + 2, v >> 16);
}
// One 12-byte directory entry: tag, format, count, then the value or its offset from the TIFF
// header.
void put_entry(std::string& s, size_t at, unsigned tag, unsigned format, unsigned count, unsigned value)
{
    put16le(s, at, tag);
    put16le(s, at + 2, format);
    put32le(s, at + 4, count);
    put32le(s, at + 8, value);
}

}  // namespace

void parse_exif_segment(const BYTE* data, size_t length, jpeg_image_info& info, exif_message_sink sink, void* context)
{
    exif_header header;
    // `data` starts at the two length bytes, so the Exif header is read from data + 2. The TIFF
    // header follows at data + 8, which is 2 length bytes plus the six bytes of "Exif\0\0".
    const char* wrong = data && length >= 2 ? read_exif_header(data + 2, length - 2, header) : "Incorrect Exif header";
    if (wrong) {
        tell(sink, context, wrong);
        return;
    }
    // An unusual first directory offset is only reported; the walk still starts there.
    if (header.first_directory < 8 || header.first_directory > 16) tell(sink, context, "Suspicious offset of first IFD value");
    // Every offset in the block counts from this base, and the length passed leaves out the 8
    // bytes before it.
    exif_reader(data + EXIF_HEADER_SIZE, length - EXIF_HEADER_SIZE, header.motorola, info, sink, context)
        .run(header.first_directory);
}

// Builds a fixed-size segment with hand-placed offsets. Adding an entry would mean moving every
// offset after it and changing the size constant.
std::string make_written_exif_segment(const std::string& date_time)
{
    std::string s(EXIF_WRITTEN_SEGMENT_SIZE, '\0');
    s[0] = char(EXIF_WRITTEN_SEGMENT_SIZE >> 8);
    s[1] = char(EXIF_WRITTEN_SEGMENT_SIZE & 0xFF);
    // The TIFF header begins at s[8] with "II", and every offset written below counts from there,
    // so offset v lives at s[8 + v].
    std::memcpy(&s[2], "Exif\0\0II", 8);
    put16le(s, 10, TIFF_MAGIC);
    put32le(s, 12, 8);                        // first directory
    put16le(s, 16, 2);                        // two entries
    // DateTime points to 38, that is s[46], where 20 bytes hold the 19-character date and its
    // terminating zero.
    put_entry(s, 18, TAG_DATETIME, EXIF_FMT_STRING, 20, 38);
    put_entry(s, 30, TAG_EXIF_OFFSET, EXIF_FMT_ULONG, 1, 58);
    // The link after the first directory leads from 96 to s[104]. The EXIF offset entry above
    // points to 58, that is s[66].
    put32le(s, 42, 96);                       // the thumbnail directory follows
    std::string date = date_time.substr(0, JPEG_INFO_DATE_TEXT);
    // A date shorter than 19 characters leaves the rest of its field zero.
    std::memcpy(&s[46], date.data(), date.size());
    put16le(s, 66, 1);                        // the EXIF sub-directory: one entry
    put_entry(s, 68, TAG_DATETIME_ORIGINAL, EXIF_FMT_STRING, 20, 76);
    put32le(s, 80, 0);
    std::memcpy(&s[84], date.data(), date.size());
    put16le(s, 104, 2);                       // the thumbnail directory
    // A thumbnail offset of 126 is s[134], the segment's end, with length 0. When this segment is
    // read back, finish sees an empty thumbnail lying exactly at the end of the block.
    put_entry(s, 106, TAG_THUMBNAIL_OFFSET, EXIF_FMT_ULONG, 1, 126);
    put_entry(s, 118, TAG_THUMBNAIL_LENGTH, EXIF_FMT_ULONG, 1, 0);
    // Zero links end the sub-directory and thumbnail chains.
    put32le(s, 130, 0);
    return s;
}
