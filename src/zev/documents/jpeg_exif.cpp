// The EXIF reader of the JPEG comment module: directories in either byte order, the tags the
// image-information record keeps, GPS text, one maker's notes, and the small written segment.
#include "jpeg_exif.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

// The entry formats and their sizes in bytes.
enum exif_format {
    FMT_BYTE = 1,
    FMT_STRING = 2,
    FMT_USHORT = 3,
    FMT_ULONG = 4,
    FMT_URATIONAL = 5,
    FMT_SBYTE = 6,
    FMT_UNDEFINED = 7,
    FMT_SSHORT = 8,
    FMT_SLONG = 9,
    FMT_SRATIONAL = 10,
    FMT_SINGLE = 11,
    FMT_DOUBLE = 12,
    FMT_LAST = FMT_DOUBLE,
};
const unsigned k_format_size[FMT_LAST + 1] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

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
constexpr size_t EXIF_ENTRY_SIZE = 12;
// Decimals a GPS part is shown with at most.
constexpr int GPS_MAX_DECIMALS = 6;

struct entry {
    unsigned tag = 0;
    unsigned format = 0;
    unsigned count = 0;
    size_t value_at = 0;  // from the TIFF header
    size_t byte_count = 0;
};

class exif_reader {
public:
    exif_reader(const BYTE* tiff, size_t length, jpeg_image_info& info, exif_message_sink sink, void* context)
        : m_base(tiff), m_length(length), m_info(info), m_sink(sink), m_context(context)
    {
    }

    void run(bool motorola, size_t first_directory)
    {
        m_motorola = motorola;
        process_directory(first_directory, 0);
        finish();
    }

    unsigned get16(size_t at) const
    {
        const BYTE* p = m_base + at;
        return m_motorola ? unsigned(p[0]) << 8 | p[1] : unsigned(p[1]) << 8 | p[0];
    }
    unsigned get32(size_t at) const
    {
        const BYTE* p = m_base + at;
        return m_motorola ? unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3]
                          : unsigned(p[3]) << 24 | unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
    }

private:
    bool has(size_t at, size_t n) const { return at <= m_length && n <= m_length - at; }

    void message(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (m_sink) m_sink(m_context, text);
    }

    // One value of an entry as a double; 0 outside the data.
    double value(const entry& e, unsigned index)
    {
        size_t size = k_format_size[e.format];
        size_t at = e.value_at + size_t(index) * size;
        if (index >= e.count || !has(at, size)) return 0;
        const BYTE* p = m_base + at;
        switch (e.format) {
        case FMT_SBYTE: return double(static_cast<signed char>(p[0]));
        case FMT_BYTE:
        case FMT_STRING:
        case FMT_UNDEFINED: return double(p[0]);
        case FMT_USHORT: return double(get16(at));
        case FMT_SSHORT: return double(static_cast<int16_t>(get16(at)));
        case FMT_ULONG: return double(get32(at));
        case FMT_SLONG: return double(static_cast<int32_t>(get32(at)));
        case FMT_URATIONAL:
        case FMT_SRATIONAL: {
            double num = e.format == FMT_URATIONAL ? double(get32(at)) : double(static_cast<int32_t>(get32(at)));
            double den = e.format == FMT_URATIONAL ? double(get32(at + 4)) : double(static_cast<int32_t>(get32(at + 4)));
            return den == 0 ? 0 : num / den;
        }
        case FMT_SINGLE: {
            uint32_t bits = get32(at);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return std::isfinite(f) ? double(f) : 0;
        }
        case FMT_DOUBLE: {
            uint64_t bits = m_motorola ? uint64_t(get32(at)) << 32 | get32(at + 4) : uint64_t(get32(at + 4)) << 32 | get32(at);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return std::isfinite(d) ? d : 0;
        }
        default:
            message("Illegal format code %d", int(e.format));
            return 0;
        }
    }
    int int_value(const entry& e, unsigned index = 0)
    {
        double v = value(e, index);
        if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
        return int(v);
    }

    // The entry at `at`: false (after its message) when it is to be skipped.
    bool read_entry(size_t at, entry& e)
    {
        e.tag = get16(at);
        e.format = get16(at + 2);
        e.count = get32(at + 4);
        if (e.format < FMT_BYTE || e.format > FMT_LAST) {
            message("Illegal number format %d for tag %04x", int(e.format), e.tag);
            return false;
        }
        if (e.count >= EXIF_MAX_COMPONENTS + 1) {
            message("Illegal number of components %d for tag %04x", int(e.count), e.tag);
            return false;
        }
        e.byte_count = size_t(e.count) * k_format_size[e.format];
        if (e.byte_count > 4) {
            size_t offset = get32(at + 8);
            if (!has(offset, e.byte_count)) {
                message("Illegal value pointer for tag %04x", e.tag);
                return false;
            }
            e.value_at = offset;
        } else {
            e.value_at = at + 8;
        }
        return true;
    }

    // A directory's entry count, checked to lie within the data with its link (or to end
    // exactly at the data's end or 2 bytes short of the link); false after the message.
    bool directory_fits(size_t dir, unsigned& count, size_t& end, const char* what)
    {
        if (!has(dir, 2)) {
            message("Illegally sized exif %s (%d entries)", what, 0);
            return false;
        }
        count = get16(dir);
        end = dir + 2 + EXIF_ENTRY_SIZE * count;
        if (end + 4 > m_length && end + 2 != m_length && end != m_length) {
            message("Illegally sized exif %s (%d entries)", what, int(count));
            return false;
        }
        return true;
    }

    // Guards against links that point back at directories already read.
    bool may_visit(size_t dir)
    {
        if (int(m_visited.size()) >= EXIF_MAX_DIRECTORIES) {
            message("More than %d exif directories (looping offsets)", EXIF_MAX_DIRECTORIES);
            return false;
        }
        if (!m_visited.insert(dir).second) {
            message("Exif directory at %u read twice (looping offsets)", unsigned(dir));
            return false;
        }
        return true;
    }

    std::string text_value(const entry& e, size_t limit)
    {
        size_t n = std::min(e.byte_count, limit);
        const char* p = reinterpret_cast<const char*>(m_base + e.value_at);
        size_t len = 0;
        while (len < n && p[len]) ++len;
        return std::string(p, len);
    }

    void take_user_comment(const entry& e)
    {
        if (!m_info.comment.empty()) {
            message("Multiple comments in exif header");
            return;
        }
        size_t n = std::min<size_t>(e.byte_count, JPEG_INFO_COMMENT);
        const char* p = reinterpret_cast<const char*>(m_base + e.value_at);
        while (n > 0 && p[n - 1] == ' ') --n;
        size_t start = 0;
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

    void take_wide_comment(const entry& e)
    {
        size_t chars = std::min<size_t>(e.byte_count / 2, JPEG_INFO_COMMENT);
        m_info.comment_wide_chars = int(chars);
        if (!m_info.comment.empty()) return;
        std::string text;
        for (size_t i = 0; i < chars; ++i) {
            unsigned c = unsigned(m_base[e.value_at + 2 * i]) | unsigned(m_base[e.value_at + 2 * i + 1]) << 8;
            if (c == 0) break;
            text += c < 0x80 ? char(c) : '?';
        }
        m_info.comment = text;
    }

    // The first date tag met fills the date.
    void take_date(const entry& e)
    {
        if (m_info.date_time.empty()) m_info.date_time = text_value(e, JPEG_INFO_DATE_TEXT);
        if (m_info.date_tag_count >= JPEG_INFO_MAX_DATE_TAGS) {
            message("More than %d date fields!  This is nuts", JPEG_INFO_MAX_DATE_TAGS);
            return;
        }
        m_info.date_tag_offsets[m_info.date_tag_count++] = unsigned(e.value_at);
    }

    void follow_link(const entry& e, int depth, bool gps)
    {
        if (!has(e.value_at, 4)) return;
        size_t link = get32(e.value_at);
        if (link > m_length) {
            message(gps ? "Illegal GPS directory link" : "Illegal exif or interop ofset directory link");
            return;
        }
        if (gps) {
            m_info.has_gps = true;
            process_gps(link);
        } else {
            process_directory(link, depth + 1);
        }
    }

    void process_directory(size_t dir, int depth)
    {
        if (depth > EXIF_MAX_NESTING) {
            message("Maximum directory nesting exceeded (corrupt exif header)");
            return;
        }
        if (!may_visit(dir)) return;
        unsigned count = 0;
        size_t end = 0;
        if (!directory_fits(dir, count, end, "subdirectory")) return;

        for (unsigned i = 0; i < count; ++i) {
            entry e;
            if (!read_entry(dir + 2 + EXIF_ENTRY_SIZE * i, e)) continue;
            take_tag(e, depth);
        }
        // The link to a following directory, read only when its four bytes are there.
        if (has(end, 4)) {
            size_t link = get32(end);
            if (link) {
                if (link > m_length) message("Illegal subdirectory link");
                else process_directory(link, depth + 1);
            }
        }
    }

    void take_tag(const entry& e, int depth)
    {
        switch (e.tag) {
        case TAG_MAKE: m_info.camera_make = text_value(e, JPEG_INFO_CAMERA_TEXT); break;
        case TAG_MODEL: m_info.camera_model = text_value(e, JPEG_INFO_CAMERA_TEXT); break;
        case TAG_ORIENTATION:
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
            if (m_info.aperture == 0) m_info.aperture = std::exp(value(e, 0) * std::log(2.0) * 0.5);
            break;
        case TAG_FOCALLENGTH: m_info.focal_length = value(e, 0); break;
        case TAG_SUBJECT_DISTANCE: m_info.distance = value(e, 0); break;
        case TAG_EXPOSURETIME: m_info.exposure_time = value(e, 0); break;
        case TAG_SHUTTERSPEED:
            if (m_info.exposure_time == 0) {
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
        case TAG_THUMBNAIL_OFFSET: m_thumbnail_offset = unsigned(int_value(e)); break;
        case TAG_THUMBNAIL_LENGTH: m_thumbnail_size = unsigned(int_value(e)); break;
        case TAG_EXIF_OFFSET:
        case TAG_INTEROP_OFFSET: follow_link(e, depth, false); break;
        case TAG_GPSINFO: follow_link(e, depth, true); break;
        case TAG_MAKER_NOTE:
            if (m_info.camera_make.find("Canon") != std::string::npos) process_canon_notes(e.value_at);
            break;
        default: break;
        }
    }

    // "%0.0fd %0.0fm %0.0fs" with as many decimals for each part as its denominator has digits.
    std::string gps_position(const entry& e)
    {
        std::string out;
        for (unsigned a = 0; a < 3; ++a) {
            size_t at = e.value_at + size_t(a) * 8;
            int digits = 0;
            for (long long den = static_cast<int32_t>(get32(at + 4)); den > 1 && digits <= GPS_MAX_DECIMALS; den /= 10)
                ++digits;
            digits = std::min(digits, GPS_MAX_DECIMALS);
            char part[64];
            std::snprintf(part, sizeof part, "%*.*f%c", 2 + digits + (digits ? 1 : 0), digits, value(e, a), "dms"[a]);
            if (a) out += ' ';
            out += part;
        }
        return out;
    }

    void process_gps(size_t dir)
    {
        if (!may_visit(dir)) return;
        if (!has(dir, 2)) {
            message("GPS info directory goes past end of exif");
            return;
        }
        unsigned count = get16(dir);
        char lat_ref = ' ', long_ref = ' ', alt_ref = ' ';
        std::string latitude, longitude, altitude;
        for (unsigned i = 0; i < count; ++i) {
            size_t at = dir + 2 + EXIF_ENTRY_SIZE * i;
            if (!has(at, EXIF_ENTRY_SIZE)) {
                message("GPS info directory goes past end of exif");
                break;
            }
            entry e;
            if (!read_entry(at, e)) continue;
            switch (e.tag) {
            case TAG_GPS_LAT_REF: lat_ref = e.byte_count ? char(m_base[e.value_at]) : ' '; break;
            case TAG_GPS_LONG_REF: long_ref = e.byte_count ? char(m_base[e.value_at]) : ' '; break;
            case TAG_GPS_LAT:
            case TAG_GPS_LONG:
                if (e.format != FMT_URATIONAL || e.count < 3) {
                    message("Inappropriate format (%d) for GPS coordinates!", int(e.format));
                    break;
                }
                (e.tag == TAG_GPS_LAT ? latitude : longitude) = gps_position(e);
                break;
            case TAG_GPS_ALT_REF: alt_ref = e.byte_count && m_base[e.value_at] ? '-' : ' '; break;
            case TAG_GPS_ALT: {
                char text[64];
                std::snprintf(text, sizeof text, "%.2fm", value(e, 0));
                altitude = text;
                break;
            }
            default: break;
            }
        }
        auto cut = [](std::string s) { return s.size() > size_t(JPEG_INFO_GPS_TEXT) ? s.substr(0, JPEG_INFO_GPS_TEXT) : s; };
        if (!latitude.empty()) m_info.gps_latitude = cut(std::string(1, lat_ref) + " " + latitude);
        if (!longitude.empty()) m_info.gps_longitude = cut(std::string(1, long_ref) + " " + longitude);
        if (!altitude.empty()) m_info.gps_altitude = cut(std::string(1, alt_ref) + altitude);
    }

    void process_canon_notes(size_t dir)
    {
        if (!may_visit(dir)) return;
        unsigned count = 0;
        size_t end = 0;
        if (!directory_fits(dir, count, end, "makernote subdir")) return;
        for (unsigned i = 0; i < count; ++i) {
            entry e;
            if (!read_entry(dir + 2 + EXIF_ENTRY_SIZE * i, e)) continue;
            if (e.tag == TAG_CANON_SETTINGS && e.count > 16) {
                int code = int_value(e, 16);
                if (code >= 16 && code <= 24 && m_info.iso_equivalent == 0) m_info.iso_equivalent = 50 << (code - 16);
            }
            if (e.tag == TAG_CANON_SHOT_INFO && e.count > 7) {
                m_info.white_balance = int_value(e, 7);
                if (e.count >= 20 && m_info.distance == 0) m_info.distance = value(e, 19) / 100.0;
            }
        }
    }

    void finish()
    {
        if (m_thumbnail_offset && m_thumbnail_offset <= m_length) {
            m_info.thumbnail_offset = m_thumbnail_offset;
            m_info.thumbnail_size = unsigned(std::min<size_t>(m_thumbnail_size, m_length - m_thumbnail_offset));
            m_info.thumbnail_at_end = m_info.thumbnail_offset + m_info.thumbnail_size == m_length;
        }
        if (m_focal_plane_x_res != 0 && m_exif_image_width > 0) {
            double ccd = m_exif_image_width * m_focal_plane_units / m_focal_plane_x_res;
            if (std::isfinite(ccd)) m_info.ccd_width = ccd;
        }
        if (m_info.focal_length != 0 && m_info.focal_length_35mm == 0 && m_info.ccd_width != 0) {
            double f = m_info.focal_length / m_info.ccd_width * 36 + 0.5;
            if (f > 0 && f < 2147483647.0) m_info.focal_length_35mm = int(f);
        }
    }

    const BYTE* m_base;
    size_t m_length;
    jpeg_image_info& m_info;
    exif_message_sink m_sink;
    void* m_context;
    bool m_motorola = false;
    std::set<size_t> m_visited;
    double m_exif_image_width = 0;
    double m_focal_plane_x_res = 0;
    double m_focal_plane_units = 0;
    unsigned m_thumbnail_offset = 0;
    unsigned m_thumbnail_size = 0;
};

void tell(exif_message_sink sink, void* context, const char* text)
{
    if (sink) sink(context, text);
}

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
    if (!data || length < 2 + 6 || std::memcmp(data + 2, "Exif\0\0", 6) != 0) {
        tell(sink, context, "Incorrect Exif header");
        return;
    }
    if (length < EXIF_HEADER_SIZE + 8) {
        tell(sink, context, "Invalid Exif alignment marker.");
        return;
    }
    const BYTE* tiff = data + EXIF_HEADER_SIZE;
    size_t tiff_length = length - EXIF_HEADER_SIZE;
    bool motorola;
    if (tiff[0] == 'I' && tiff[1] == 'I') motorola = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M') motorola = true;
    else {
        tell(sink, context, "Invalid Exif alignment marker.");
        return;
    }
    // The byte order decides how the header's numbers read.
    unsigned magic = motorola ? unsigned(tiff[2]) << 8 | tiff[3] : unsigned(tiff[3]) << 8 | tiff[2];
    if (magic != TIFF_MAGIC) {
        tell(sink, context, "Invalid Exif start (1)");
        return;
    }
    unsigned first = motorola ? unsigned(tiff[4]) << 24 | unsigned(tiff[5]) << 16 | unsigned(tiff[6]) << 8 | tiff[7]
                              : unsigned(tiff[7]) << 24 | unsigned(tiff[6]) << 16 | unsigned(tiff[5]) << 8 | tiff[4];
    if (first < 8 || first > 16) tell(sink, context, "Suspicious offset of first IFD value");
    exif_reader(tiff, tiff_length, info, sink, context).run(motorola, first);
}

std::string make_written_exif_segment(const std::string& date_time)
{
    std::string s(EXIF_WRITTEN_SEGMENT_SIZE, '\0');
    s[0] = char(EXIF_WRITTEN_SEGMENT_SIZE >> 8);
    s[1] = char(EXIF_WRITTEN_SEGMENT_SIZE & 0xFF);
    std::memcpy(&s[2], "Exif\0\0II", 8);
    put16le(s, 10, TIFF_MAGIC);
    put32le(s, 12, 8);                        // first directory
    put16le(s, 16, 2);                        // two entries
    put_entry(s, 18, TAG_DATETIME, FMT_STRING, 20, 38);
    put_entry(s, 30, TAG_EXIF_OFFSET, FMT_ULONG, 1, 58);
    put32le(s, 42, 96);                       // the thumbnail directory follows
    std::string date = date_time.substr(0, JPEG_INFO_DATE_TEXT);
    std::memcpy(&s[46], date.data(), date.size());
    put16le(s, 66, 1);                        // the EXIF sub-directory: one entry
    put_entry(s, 68, TAG_DATETIME_ORIGINAL, FMT_STRING, 20, 76);
    put32le(s, 80, 0);
    std::memcpy(&s[84], date.data(), date.size());
    put16le(s, 104, 2);                       // the thumbnail directory
    put_entry(s, 106, TAG_THUMBNAIL_OFFSET, FMT_ULONG, 1, 126);
    put_entry(s, 118, TAG_THUMBNAIL_LENGTH, FMT_ULONG, 1, 0);
    put32le(s, 130, 0);
    return s;
}
