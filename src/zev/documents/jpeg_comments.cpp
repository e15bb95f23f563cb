// JPEG comments: reading the marker segments, decoding and replacing the comment, replacing the
// EXIF segment, and writing the picture back through a temporary file.
#include "jpeg_comments.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/paths.h"
#include "zev/base/zev_trace.h"

namespace {

// The longest path the module hands to this reader (the record's file-name field).
constexpr int JPEG_MAX_PATH = 259;
// Fill bytes before a marker that are looked through.
constexpr int JPEG_MAX_MARKER_BYTES = 7;
// The largest picture file read whole.
constexpr size_t JPEG_MAX_FILE_SIZE = size_t(1) << 30;
// The JFIF header written when the first segment is neither APP0 nor APP1: version 1.1, dots
// per inch, 300 by 300, no thumbnail.
const unsigned char k_jfif_header[] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01,
                                       0x01, 0x01, 0x01, 0x2C, 0x01, 0x2C, 0x00, 0x00};

// Big-endian 16 bits: bytes 0x01 0x2C give 300.
unsigned be16(const BYTE* p) { return unsigned(p[0]) << 8 | p[1]; }

bool is_sof_marker(int marker)
{
    // 0xC0 to 0xCF are frame headers, except DHT, JPG and DAC, which share the range.
    return marker >= M_SOF0 && marker <= M_SOF15 && marker != M_DHT && marker != M_JPG && marker != M_DAC;
}

std::string local_time_text()
{
    std::time_t now = std::time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    char text[32];
    // The 19-character "YYYY:MM:DD HH:MM:SS" form fits the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &t);
    return text;
}

}  // namespace

void cl_jpeg_sections::fatal(const char* text)
{
    // The message is kept for get_last_error and logged with the file name.
    m_last_error = text;
    ZDEVERROR("Error : %s in file '%s'", text, m_file.GetString());
}

void cl_jpeg_sections::nonfatal(const char* text) { ZTRACE("Nonfatal Error : '%s' %s", m_file.GetString(), text); }

void cl_jpeg_sections::exif_sink(void* context, const char* message)
{
    // This is the EXIF parser's callback: the context is the object that called the parser, and
    // every message it passes is non-fatal.
    static_cast<cl_jpeg_sections*>(context)->nonfatal(message);
}

const BYTE* cl_jpeg_sections::data(const section& s) const
{
    // Read segments point into m_bytes by offset; segments made here carry their own bytes.
    return reinterpret_cast<const BYTE*>(s.own.empty() ? m_bytes.data() + s.offset : s.own.data());
}

bool cl_jpeg_sections::read_sections(std::string bytes, const CString& file_name)
{
    m_bytes = std::move(bytes);
    m_sections.clear();
    m_have_all = false;
    m_comment_seen = false;
    m_comment.Empty();
    m_info.clear();
    m_file = file_name;
    m_last_error.Empty();
    // The file name kept in the info is cut to 259 characters.
    m_info.file_name = file_name.str().substr(0, JPEG_MAX_PATH);

    const BYTE* b = reinterpret_cast<const BYTE*>(m_bytes.data());
    const size_t size = m_bytes.size();
    if (size < 2 || b[0] != 0xFF || b[1] != M_SOI) {
        fatal("Not JPEG");
        return false;
    }
    size_t pos = 2;
    auto fail = [&](const char* why) {
        fatal(why);
        m_sections.clear();
        return false;
    };
    for (;;) {
        int marker = -1;
        // Up to seven bytes are read. 0xFF fill bytes are skipped and the first other byte is the
        // marker, so FF FF E1 gives marker 0xE1; seven 0xFF in a row fail.
        for (int a = 0; a < JPEG_MAX_MARKER_BYTES; ++a) {
            if (pos >= size) return fail("Premature end of file?");
            marker = b[pos++];
            if (marker != 0xFF) break;
            if (a == JPEG_MAX_MARKER_BYTES - 1) return fail("too many padding bytes");
        }
        // The end of the picture before any scan: the end marker has no length.
        if (marker == M_EOI) return fail("No image in jpeg!");
        if (pos + 2 > size) return fail("Premature end of file?");
        // The length counts its own two bytes, so a value below 2 is malformed. A segment may end
        // exactly at the end of the bytes.
        size_t length = be16(b + pos);
        if (length < 2) return fail("invalid marker");
        if (length > size - pos) return fail("Premature end of file?");
        section s;
        s.type = marker;
        s.offset = pos;
        s.size = length;
        pos += length;
        const BYTE* d = b + s.offset;

        switch (marker) {
        // The start of scan ends the reading. Its header is kept, and everything after it,
        // including any end marker, becomes one image-data segment that is written back unchanged.
        case M_SOS: {
            m_sections.push_back(s);
            section image;
            image.type = JPEG_PSEUDO_IMAGE_DATA;
            image.offset = pos;
            image.size = size - pos;
            m_sections.push_back(image);
            m_have_all = true;
            return true;
        }
        case M_JFIF:
            break;  // written anew when needed
        case M_EXIF:
            // An APP1 segment is kept when it holds Exif (and is parsed into m_info) or XMP
            // starting "http:", which gets its own type. Any other APP1 segment is dropped.
            if (length >= 6 && std::memcmp(d + 2, "Exif", 4) == 0) {
                m_sections.push_back(s);
                parse_exif_segment(d, length, m_info, exif_sink, this);
            } else if (length >= 7 && std::memcmp(d + 2, "http:", 5) == 0) {
                s.type = JPEG_PSEUDO_XMP;
                m_sections.push_back(s);
            }
            break;
        case M_COM:
            // Only the first comment segment is kept and decoded; later ones are dropped.
            if (!m_comment_seen) {
                m_comment_seen = true;
                m_sections.push_back(s);
                decode_comment(d, length);
            }
            break;
        default:
            // After the two length bytes, a frame header holds the precision at byte 2, height at
            // 3, width at 5 and component count at 7.
            if (is_sof_marker(marker) && length >= 8) {
                m_info.bits_per_sample = d[2];
                m_info.height = int(be16(d + 3));
                m_info.width = int(be16(d + 5));
                m_info.components = d[7];
            }
            m_sections.push_back(s);
            break;
        }
    }
}

void cl_jpeg_sections::decode_comment(const BYTE* data, size_t length)
{
    // The length includes the two length bytes skipped below, so at most 32765 text bytes are
    // read.
    size_t end = std::min<size_t>(length, JPEG_MAX_COMMENT);
    std::string caller, record;
    caller.reserve(end);
    record.reserve(end);
    for (size_t i = 2; i < end; ++i) {
        BYTE c = data[i];
        // For the caller's text, LF becomes CR LF and control bytes other than tab are dropped.
        // For the record, a CR before LF is dropped and other control bytes but LF and tab become
        // '?'.
        if (c >= 32 || c == '\t') caller += char(c);
        else if (c == '\n') caller += "\r\n";
        if (c == '\r' && i + 1 < end && data[i + 1] == '\n') continue;
        record += (c >= 32 || c == '\n' || c == '\t') ? char(c) : '?';
    }
    m_comment = CString(std::move(caller));
    m_info.comment = record;
}

void cl_jpeg_sections::replace_exif_segment(const std::string& now)
{
    // The picture's own date is kept when it had a date tag.
    std::string date = m_info.date_tag_count > 0 ? m_info.date_time : now;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        // Only the first EXIF segment is removed; XMP segments have their own type and stay.
        if (m_sections[i].type == M_EXIF) {
            m_sections.erase(m_sections.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    section s;
    s.type = M_EXIF;
    s.own = make_written_exif_segment(date);
    s.size = s.own.size();
    m_sections.insert(m_sections.begin(), s);
    // m_info is read again from the written segment so it matches what will be saved.
    parse_exif_segment(data(m_sections[0]), s.size, m_info, exif_sink, this);
}

bool cl_jpeg_sections::set_comment(const CString& comment, bool& ok)
{
    ok = true;
    size_t at = m_sections.size();
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].type == M_COM) {
            at = i;
            break;
        }
    if (at == m_sections.size()) {
        if (m_sections.size() < 2) {
            fatal("Too few sections!");
            ok = false;
            return false;
        }
        section s;
        s.type = M_COM;
        s.own = std::string("\x00\x02", 2);
        s.size = 2;
        // The third segment, but never behind the start of the scan: there it would be written
        // into the image data.
        at = 2;
        // The comment goes at index 2, unless one of the first two segments is the start of scan;
        // then it goes before it. [EXIF, SOS, image] puts it at 1.
        for (size_t i = 0; i < at && i < m_sections.size(); ++i)
            if (m_sections[i].type == M_SOS) at = i;
        m_sections.insert(m_sections.begin() + std::ptrdiff_t(at), s);
    }
    section& com = m_sections[at];
    // The stored text length, without the two length bytes.
    size_t stored = com.size - 2;
    if (stored > size_t(JPEG_MAX_COMMENT)) {
        ZNOTE("Truncating comment at %d chars from %d", JPEG_MAX_COMMENT, int(stored));
        stored = JPEG_MAX_COMMENT;
    }
    // The comment is the text up to its first zero byte.
    size_t wanted = std::strlen(comment.GetString());
    if (wanted > size_t(JPEG_MAX_COMMENT)) {
        ZNOTE("Truncating comment at %d chars from %d", JPEG_MAX_COMMENT, int(wanted));
        wanted = JPEG_MAX_COMMENT;
    }
    const BYTE* old = data(com) + 2;
    // When the same text is already stored, nothing changes. A comment segment just inserted
    // stores 0 bytes, so an empty comment is written as an empty segment.
    if (wanted == stored && std::memcmp(old, comment.GetString(), wanted) == 0) return false;
    std::string block(2 + wanted, '\0');
    // The length is big-endian and includes its own two bytes: 10 characters give 0x00 0x0C.
    block[0] = char((wanted + 2) >> 8);
    block[1] = char((wanted + 2) & 0xFF);
    std::memcpy(&block[2], comment.GetString(), wanted);
    com.own = std::move(block);
    com.size = com.own.size();
    return true;
}

bool cl_jpeg_sections::write_bytes(std::string& out) const
{
    out.clear();
    if (!m_have_all || m_sections.empty()) {
        const_cast<cl_jpeg_sections*>(this)->fatal("Can't write back - didn't read all");
        return false;
    }
    // Room for SOI, a possible JFIF header, and each segment with its two marker bytes.
    size_t total = 2 + sizeof k_jfif_header;
    for (const section& s : m_sections) total += s.size + 2;
    out.reserve(total);
    out += "\xFF\xD8";
    int first = m_sections[0].type;
    // Read APP0 segments are dropped, so a picture whose first segment is neither APP0 nor APP1
    // gets this JFIF header instead.
    if (first != M_JFIF && first != M_EXIF) out.append(reinterpret_cast<const char*>(k_jfif_header), sizeof k_jfif_header);
    // Every segment but the last gets 0xFF and its marker before its bytes, which begin with the
    // length. XMP is written as APP1.
    for (size_t i = 0; i + 1 < m_sections.size(); ++i) {
        const section& s = m_sections[i];
        out += char(0xFF);
        out += char(s.type == JPEG_PSEUDO_XMP ? M_EXIF : s.type);
        out.append(reinterpret_cast<const char*>(data(s)), s.size);
    }
    const section& image = m_sections.back();
    // The image data, always the last segment, is written raw with no marker.
    out.append(reinterpret_cast<const char*>(data(image)), image.size);
    return true;
}

bool jpeg_process_file(const CString& file, const CString* comment, jpeg_image_info* info, CString* read_comment)
{
    if (read_comment) read_comment->Empty();
    cl_jpeg_sections sections;
    // Paths of 259 characters or more are refused before anything is read.
    if (file.GetLength() >= JPEG_MAX_PATH) {
        ZDEVERROR("Error : filename too long in file '%s'", file.GetString());
        return false;
    }
    std::string os_path = zev_os_path(file.GetString());
    struct stat st;
    std::string bytes;
    // Only a regular file of at most 1 GiB is read.
    if (::stat(os_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > JPEG_MAX_FILE_SIZE ||
        !zev_read_file(file.GetString(), bytes, JPEG_MAX_FILE_SIZE)) {
        ZDEVERROR("can't open '%s'", file.GetString());
        return false;
    }
    if (!sections.read_sections(std::move(bytes), file)) return false;
    // The comment is taken before any change, so it is the picture's old one.
    if (read_comment) *read_comment = sections.get_comment();
    if (comment) {
        // The EXIF segment is replaced and the file rewritten whenever a comment is given, even
        // when set_comment reports no change.
        sections.replace_exif_segment(local_time_text());
        bool ok = true;
        sections.set_comment(*comment, ok);
        std::string out;
        if (!ok || !sections.write_bytes(out)) return false;
        if (!zev_write_file_atomic(file.GetString(), out)) {
            ZDEVERROR("Error : Could not open file for write in file '%s'", file.GetString());
            return false;
        }
        ZTRACE("Modified: %s", file.GetString());
    }
    // info is filled after any rewrite, so it holds the values of the written EXIF segment.
    if (info) *info = sections.get_info();
    return true;
}

CString read_jpeg_comment(const CString& file)
{
    CString comment;
    // On failure the comment stays empty, as jpeg_process_file empties it at the start.
    jpeg_process_file(file, nullptr, nullptr, &comment);
    return comment;
}

bool write_jpeg_comment(const CString& file, const CString& comment)
{
    return jpeg_process_file(file, &comment, nullptr, nullptr);
}
