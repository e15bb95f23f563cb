// The EXIF reader: JPEG marker segments, comment, frame header and the EXIF directories.
#include "image/raster_exif.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "image/raster_exif_directory.h"

namespace {

// The deepest chain of linked sub-directories the walker follows from the first directory, which
// is depth 0. Deeper links end quietly through the TOO_DEEP problem.
constexpr int MAX_DIR_DEPTH = 8;

// Marker codes, each the byte after 0xFF. DHT, JPG and DAC lie inside the SOF range but are not
// frame headers, which is why Read lists the frame markers one by one.
enum {
    M_SOF0 = 0xC0, M_SOF15 = 0xCF, M_DHT = 0xC4, M_JPG = 0xC8, M_DAC = 0xCC,
    M_SOI = 0xD8, M_EOI = 0xD9, M_SOS = 0xDA, M_JFIF = 0xE0, M_EXIF = 0xE1, M_COM = 0xFE
};

enum {
    TAG_MAKE = 0x010F, TAG_MODEL = 0x0110, TAG_ORIENTATION = 0x0112, TAG_XRESOLUTION = 0x011A,
    TAG_YRESOLUTION = 0x011B, TAG_RESOLUTIONUNIT = 0x0128, TAG_THUMBNAIL_OFFSET = 0x0201,
    TAG_THUMBNAIL_LENGTH = 0x0202, TAG_EXPOSURETIME = 0x829A, TAG_FNUMBER = 0x829D,
    TAG_EXPOSURE_PROGRAM = 0x8822, TAG_EXIF_OFFSET = 0x8769, TAG_ISO_EQUIVALENT = 0x8827,
    TAG_EXIF_VERSION = 0x9000, TAG_DATETIME_ORIGINAL = 0x9003, TAG_COMPRESSION_LEVEL = 0x9102,
    TAG_SHUTTERSPEED = 0x9201, TAG_APERTURE = 0x9202, TAG_BRIGHTNESS = 0x9203,
    TAG_EXPOSURE_BIAS = 0x9204, TAG_MAXAPERTURE = 0x9205, TAG_SUBJECT_DISTANCE = 0x9206,
    TAG_METERING_MODE = 0x9207, TAG_LIGHT_SOURCE = 0x9208, TAG_FLASH = 0x9209,
    TAG_FOCALLENGTH = 0x920A, TAG_USERCOMMENT = 0x9286, TAG_EXIF_IMAGEWIDTH = 0xA002,
    TAG_EXIF_IMAGELENGTH = 0xA003, TAG_INTEROP_OFFSET = 0xA005, TAG_FOCALPLANEXRES = 0xA20E,
    TAG_FOCALPLANEYRES = 0xA20F, TAG_FOCALPLANEUNITS = 0xA210
};

// Inches per unit of a resolution unit code; false leaves the factor as it was.
bool unit_factor(int unit, float* factor)
{
    // Codes 1 and 2 both give 1. Code 3 gives inches per centimetre (1/2.54), 4 a tenth of that
    // and 5 a ten-thousandth.
    switch (unit) {
    case 1: *factor = 1.0f; return true;
    case 2: *factor = 1.0f; return true;
    case 3: *factor = 0.3937007874f; return true;
    case 4: *factor = 0.03937007874f; return true;
    case 5: *factor = 0.00003937007874f; return true;
    default: return false;
    }
}

// Copies at most `max` characters of a value of `bytes` bytes, NUL-terminated.
void copy_text(char* dst, size_t max, const unsigned char* src, uint64_t bytes)
{
    // dst needs max + 1 bytes: with max 31, up to 31 characters land in dst[0..30] and the NUL
    // goes in dst[31]. Copying also stops at the value's end or at its first NUL.
    size_t n = 0;
    while (n < max && n < bytes && src[n]) {
        dst[n] = char(src[n]);
        ++n;
    }
    dst[n] = 0;
}

// An entry's first value as a number; 0 for texts and for a value shorter than its format.
double entry_number(const exif_entry& e, const unsigned char* value, bool motorola)
{
    // The byte count must hold at least one value of the format, so ValueToDouble reads only bytes
    // the entry declares.
    const bool numeric = e.byte_count >= EXIF_FORMAT_SIZE[e.format] && e.format != EXIF_FMT_STRING &&
                         e.format != EXIF_FMT_UNDEFINED;
    return numeric ? CRasterExifReader::ValueToDouble(value, int(e.format), motorola) : 0.0;
}

// The same as an int; 0 outside the int range.
int entry_int(const exif_entry& e, const unsigned char* value, bool motorola)
{
    double v = entry_number(e, value, motorola);
    // The negated test also sends NaN to 0, since NaN fails both comparisons. Converting such
    // doubles to int would be undefined.
    if (!(v > -2147483648.0 && v < 2147483647.0)) return 0;
    return int(v);
}

}  // namespace

CRasterExifReader::CRasterExifReader(CRasterExifRecord* info)
    : m_exifinfo(info), ExifImageWidth(0), MotorolaOrder(false), SectionsRead(0), freeinfo(false)
{
    // With no record given, the reader allocates a zeroed one and owns it; freeinfo tells the
    // destructor to free it.
    if (!m_exifinfo) {
        m_exifinfo = static_cast<CRasterExifRecord*>(calloc(1, sizeof(CRasterExifRecord)));
        freeinfo = true;
    }
    m_szLastError[0] = 0;
    memset(Sections, 0, sizeof(Sections));
}

CRasterExifReader::~CRasterExifReader()
{
    // Only kept sections remain below SectionsRead. The sections Read drops are freed at once and
    // taken off the count.
    for (int i = 0; i < SectionsRead; ++i) free(Sections[i].Data);
    if (freeinfo) free(m_exifinfo);
}

void CRasterExifReader::SetError(const char* text)
{
    strncpy(m_szLastError, text, sizeof(m_szLastError) - 1);
    m_szLastError[sizeof(m_szLastError) - 1] = 0;
}

bool CRasterExifReader::Read(CRasterFile* hFile)
{
    if (!hFile || !m_exifinfo) {
        SetError(hFile ? "No record to fill" : "null file handler");
        return false;
    }
    // The file must open with 0xFF followed by the start-of-image marker. A -1 from GetC at the
    // end of the file fails the same test.
    if (hFile->GetC() != 0xFF || hFile->GetC() != M_SOI) {
        SetError("Not a JPEG file: no start of image");
        return false;
    }
    // SectionsRead carries over between calls, so a reader that is already full refuses before
    // storing anything.
    if (SectionsRead >= MAX_SECTIONS) {
        SetError("Too many sections in jpg file");
        return false;
    }
    for (;;) {
        long marker = 0;
        // Reads up to six 0xFF fill bytes. The first other byte is the marker, or -1 at the end of
        // the file; a seventh 0xFF is an error.
        for (int a = 0; a < 7; ++a) {
            marker = hFile->GetC();
            if (marker != 0xFF) break;
            if (a >= 6) {
                SetError("too many padding bytes");
                return false;
            }
        }
        if (marker < 0) {
            SetError("Premature end of file?");
            return false;
        }
        long lh = hFile->GetC(), ll = hFile->GetC();
        if (lh < 0 || ll < 0) {
            SetError("Premature end of file?");
            return false;
        }
        // The big-endian length counts its own two bytes, so 2 is an empty segment and anything
        // smaller is invalid. For example, bytes 0x00 0x10 give 16, of which 14 follow.
        unsigned itemlen = unsigned((lh << 8) | ll);
        if (itemlen < 2) {
            SetError("invalid marker");
            return false;
        }
        unsigned char* Data = static_cast<unsigned char*>(malloc(itemlen));
        if (!Data) {
            SetError("Could not allocate memory");
            return false;
        }
        // Keeping the length bytes at the front makes offsets in Data equal to segment offsets,
        // which ProcessCOM and ProcessSOFn rely on.
        Data[0] = (unsigned char)lh;
        Data[1] = (unsigned char)ll;
        if (hFile->Read(Data + 2, 1, itemlen - 2) != itemlen - 2) {
            free(Data);
            SetError("Premature end of file?");
            return false;
        }
        // Every segment is stored first; the cases below that do not keep it free it and take the
        // count back.
        Section& s = Sections[SectionsRead];
        s.Data = Data;
        s.Size = itemlen;
        s.Type = int(marker);
        ++SectionsRead;

        switch (marker) {
        // Reading stops at the scan header, which leaves the stream at the start of the compressed
        // data; the scan header section is kept.
        case M_SOS:
            return true;
        case M_EOI:
            SetError("No image in jpeg!");
            return false;
        case M_COM:
            {
                // Only the first comment segment is parsed and kept; later ones are dropped.
                bool first = true;
                for (int i = 0; i < SectionsRead - 1; ++i)
                    if (Sections[i].Type == M_COM) first = false;
                if (first) {
                    ProcessCOM(Data, itemlen);
                } else {
                    free(Data);
                    --SectionsRead;
                }
            }
            break;
        case M_JFIF:
            free(Data);
            --SectionsRead;
            break;
        case M_EXIF:
            // An APP1 segment is kept only when its payload starts with "Exif"; any other APP1 is
            // dropped. IsExif takes the parse result, so a malformed block stays stored but leaves
            // IsExif false.
            if (itemlen >= 6 && memcmp(Data + 2, "Exif", 4) == 0) {
                m_exifinfo->IsExif = ProcessExif(Data + 2, itemlen - 2);
            } else {
                free(Data);
                --SectionsRead;
            }
            break;
        case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC5: case 0xC6: case 0xC7:
        case 0xC9: case 0xCA: case 0xCB: case 0xCD: case 0xCE: case 0xCF:
            ProcessSOFn(Data, itemlen, int(marker));
            break;
        default:
            break;
        }
        // Checked after each stored section, so the next iteration's Sections[SectionsRead] always
        // lies inside the array.
        if (SectionsRead >= MAX_SECTIONS) {
            SetError("Too many sections in jpg file");
            return false;
        }
    }
}

void CRasterExifReader::ProcessCOM(const unsigned char* Data, unsigned length)
{
    char* out = m_exifinfo->Comments;
    size_t n = 0;
    // Text starts after the two length bytes. At most the first 1000 bytes of the segment are
    // used, and no more than one less than Comments holds. A CR right before an LF is skipped, so
    // "a\r\nb" becomes "a\nb"; other control and non-ASCII bytes become '?'.
    unsigned end = length < 1000 ? length : 1000;
    for (unsigned a = 2; a < end && n < sizeof(m_exifinfo->Comments) - 1; ++a) {
        unsigned char ch = Data[a];
        if (ch == '\r' && a + 1 < end && Data[a + 1] == '\n') continue;
        if ((ch >= 32 && ch < 127) || ch == '\n' || ch == '\t') out[n++] = char(ch);
        else out[n++] = '?';
    }
    out[n] = 0;
}

void CRasterExifReader::ProcessSOFn(const unsigned char* Data, unsigned length, int marker)
{
    // Precision, height, width and the number of components follow the length.
    if (length < 8) return;
    // Data[2] is the precision. Height is bytes 3-4 and width bytes 5-6, both big-endian, and
    // three components count as colour. A later frame header overwrites an earlier one.
    m_exifinfo->Height = (Data[3] << 8) | Data[4];
    m_exifinfo->Width = (Data[5] << 8) | Data[6];
    m_exifinfo->IsColor = Data[7] == 3 ? 1 : 0;
    m_exifinfo->Process = marker;
}

double CRasterExifReader::ValueToDouble(const unsigned char* p, int Format, bool motorola)
{
    // Motorola order is big-endian, otherwise the order is little-endian. For example, bytes 0x01
    // 0x02 give 258 in Motorola order and 513 otherwise.
    auto u16 = [&](const unsigned char* q) -> unsigned {
        return motorola ? (unsigned(q[0]) << 8) | q[1] : (unsigned(q[1]) << 8) | q[0];
    };
    auto u32 = [&](const unsigned char* q) -> uint32_t {
        return motorola ? (uint32_t(q[0]) << 24) | (uint32_t(q[1]) << 16) | (uint32_t(q[2]) << 8) | q[3]
                        : (uint32_t(q[3]) << 24) | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
    };
    switch (Format) {
    case EXIF_FMT_BYTE: return p[0];
    case EXIF_FMT_SBYTE: return double(int8_t(p[0]));
    case EXIF_FMT_USHORT: return u16(p);
    case EXIF_FMT_SSHORT: return double(int16_t(u16(p)));
    case EXIF_FMT_ULONG: return u32(p);
    case EXIF_FMT_SLONG: return double(int32_t(u32(p)));
    case EXIF_FMT_URATIONAL: {
        // A zero denominator yields 0 instead of a division; 28/10 gives 2.8.
        uint32_t num = u32(p), den = u32(p + 4);
        return den == 0 ? 0 : double(num) / double(den);
    }
    case EXIF_FMT_SRATIONAL: {
        int32_t num = int32_t(u32(p)), den = int32_t(u32(p + 4));
        return den == 0 ? 0 : double(num) / double(den);
    }
    case EXIF_FMT_SINGLE: {
        float f;
        memcpy(&f, p, 4);
        return f;
    }
    case EXIF_FMT_DOUBLE: {
        double d;
        memcpy(&d, p, 8);
        return d;
    }
    default: return 0;
    }
}

bool CRasterExifReader::ProcessExif(unsigned char* CharBuf, unsigned length)
{
    // These are cleared before parsing, so a COM comment read earlier is lost once an EXIF segment
    // is parsed, unless the user comment tag replaces it.
    m_exifinfo->FlashUsed = 0;
    m_exifinfo->Comments[0] = 0;
    ExifImageWidth = 0;

    exif_header header;
    if (const char* wrong = read_exif_header(CharBuf, length, header)) {
        SetError(wrong);
        return false;
    }
    MotorolaOrder = header.motorola;
    // Only first-directory offsets from 8 to 16 are accepted; 8 is the position right behind the
    // 8-byte TIFF header.
    if (header.first_directory < 8 || header.first_directory > 16) {
        SetError("Suspicious offset of first IFD value");
        return false;
    }
    // The first directory is read right behind the TIFF header whatever the offset says.
    if (!ProcessExifDirectories(CharBuf + 6, length - 6, 8)) return false;
    // The sensor width in inches is pixels times inches per unit, divided by pixels per unit. For
    // example, 3000 px at 1000 per centimetre gives 3000 × 0.3937 / 1000 ≈ 1.18. With no unit tag,
    // the factor keeps whatever the record held.
    if (m_exifinfo->FocalplaneXRes != 0)
        m_exifinfo->CCDWidth = float(ExifImageWidth * m_exifinfo->FocalplaneUnits / m_exifinfo->FocalplaneXRes);
    return true;
}

bool CRasterExifReader::ProcessExifDirectories(unsigned char* OffsetBase, unsigned ExifLength, size_t first)
{
    exif_walk_rules rules;
    rules.max_depth = MAX_DIR_DEPTH;
    exif_directory_walker walker(OffsetBase, ExifLength, MotorolaOrder, rules);
    // The thumbnail tags count only when one directory gives both.
    struct thumbnail {
        unsigned offset = 0, size = 0;
        bool have_offset = false, have_size = false;
    };
    // Thumbnail tags are collected per directory offset and settled in the done handler, once the
    // directory and everything it links to have been walked.
    std::map<size_t, thumbnail> thumbnails;

    exif_walk_handlers handlers;
    handlers.entry = [&](const exif_entry& e, int depth) {
        unsigned char* ValuePtr = OffsetBase + e.value_at;
        switch (e.tag) {
        case TAG_EXIF_OFFSET:
        case TAG_INTEROP_OFFSET: {
            // A link needs a four-byte value, and a shorter one is skipped. The sub-directory is
            // walked at once, one level deeper, and its failure becomes this entry's result.
            if (e.byte_count < 4) return true;
            uint32_t sub = walker.get32(e.value_at);
            if (!walker.link_within(sub)) {
                SetError("Illegal subdirectory link");
                return false;
            }
            return walker.walk(sub, depth + 1, handlers);
        }
        case TAG_THUMBNAIL_OFFSET:
            // Offset and length are recorded separately because they may come in either order. A
            // text, or a value outside the int range, gives 0.
            thumbnails[e.directory].offset = unsigned(entry_int(e, ValuePtr, MotorolaOrder));
            thumbnails[e.directory].have_offset = true;
            return true;
        case TAG_THUMBNAIL_LENGTH:
            thumbnails[e.directory].size = unsigned(entry_int(e, ValuePtr, MotorolaOrder));
            thumbnails[e.directory].have_size = true;
            return true;
        default:
            ProcessExifTag(e, ValuePtr);
            return true;
        }
    };
    handlers.problem = [&](const exif_problem& p) {
        switch (p.kind) {
        case exif_problem::TOO_DEEP:
        case exif_problem::TOO_MANY_DIRECTORIES:
        case exif_problem::READ_TWICE: return true;  // a loop or a deep chain ends there, quietly
        // Every other kind of problem sets its message and returns false.
        case exif_problem::BAD_FORMAT: SetError("Illegal format code in EXIF dir"); break;
        case exif_problem::VALUE_OUTSIDE: SetError("Illegal pointer offset value in EXIF."); break;
        case exif_problem::LINK_OUTSIDE: SetError("Illegal subdirectory link"); break;
        default: SetError("Illegally sized directory"); break;
        }
        return false;
    };
    // A directory's thumbnail is taken after all it links to, so the first directory's wins.
    handlers.done = [&](size_t dir) {
        auto t = thumbnails.find(dir);
        // Both tags, a non-zero size and an end inside the block are needed. The sum is taken in
        // 64 bits so an offset near 4 GiB cannot wrap; for example, 0xFFFFFFF0 + 0x20 is rejected.
        if (t == thumbnails.end() || !t->second.have_offset || !t->second.have_size || !t->second.size ||
            uint64_t(t->second.offset) + t->second.size > ExifLength)
            return;
        // The pointer points into the section's data, relative to the TIFF header, so it stays
        // valid until the reader frees its sections.
        m_exifinfo->ThumbnailPointer = OffsetBase + t->second.offset;
        m_exifinfo->ThumbnailSize = t->second.size;
    };
    return walker.walk(first, 0, handlers);
}

void CRasterExifReader::ProcessExifTag(const exif_entry& e, unsigned char* ValuePtr)
{
    const uint64_t ByteCount = e.byte_count;
    auto number = [&]() { return entry_number(e, ValuePtr, MotorolaOrder); };
    auto as_int = [&]() { return entry_int(e, ValuePtr, MotorolaOrder); };
    CRasterExifRecord* r = m_exifinfo;
    switch (e.tag) {
    // Each limit is one less than the field must hold, leaving room for copy_text's NUL.
    case TAG_MAKE: copy_text(r->CameraMake, 31, ValuePtr, ByteCount); break;
    case TAG_MODEL: copy_text(r->CameraModel, 39, ValuePtr, ByteCount); break;
    case TAG_EXIF_VERSION: copy_text(r->Version, 4, ValuePtr, ByteCount); break;
    case TAG_DATETIME_ORIGINAL: copy_text(r->DateTime, 19, ValuePtr, ByteCount); break;
    case TAG_USERCOMMENT: {
        if (ByteCount == 0) break;
        // Trailing spaces are cleared to NUL in the section's own bytes.
        for (int64_t a = int64_t(ByteCount) - 1; a >= 0; --a) {
            if (ValuePtr[a] == ' ') ValuePtr[a] = 0;
            else break;
        }
        // An "ASCII" prefix is skipped: the text starts at the first byte among positions 5 to 9
        // that is neither NUL nor space. If there is none, no comment is copied.
        if (ByteCount >= 5 && memcmp(ValuePtr, "ASCII", 5) == 0) {
            for (uint64_t a = 5; a < 10 && a < ByteCount; ++a) {
                int c = ValuePtr[a];
                if (c != 0 && c != ' ') {
                    copy_text(r->Comments, 199, ValuePtr + a, ByteCount - a);
                    break;
                }
            }
        } else {
            copy_text(r->Comments, 199, ValuePtr, ByteCount);
        }
        break;
    }
    case TAG_FNUMBER: r->ApertureFNumber = float(number()); break;
    case TAG_APERTURE:
    case TAG_MAXAPERTURE:
        // The APEX aperture value Av gives an f-number of 2^(Av/2), so Av 4 gives f/4. It is used
        // only while no f-number has been seen, and a later FNumber tag overwrites it.
        if (r->ApertureFNumber == 0) r->ApertureFNumber = float(std::exp(number() * std::log(2.0) * 0.5));
        break;
    case TAG_BRIGHTNESS: r->Brightness = float(number()); break;
    case TAG_FOCALLENGTH: r->FocalLength = float(number()); break;
    case TAG_SUBJECT_DISTANCE: r->Distance = float(number()); break;
    case TAG_EXPOSURETIME: r->ExposureTime = float(number()); break;
    case TAG_SHUTTERSPEED:
        // A shutter speed Tv gives an exposure of 1/2^Tv seconds, so Tv 8 gives 1/256 s. It is
        // taken only while no exposure time is set.
        if (r->ExposureTime == 0) r->ExposureTime = float(1.0 / std::exp(number() * std::log(2.0)));
        break;
    // Any of the low three bits counts as flash used.
    case TAG_FLASH: r->FlashUsed = (as_int() & 7) ? 1 : 0; break;
    case TAG_ORIENTATION: {
        int o = as_int();
        // An out-of-range value sets the error text but does not stop the parse; the orientation
        // becomes 0.
        if (o < 1 || o > 8) {
            SetError("Undefined rotation value");
            o = 0;
        }
        r->Orientation = o;
        break;
    }
    case TAG_EXIF_IMAGELENGTH:
    case TAG_EXIF_IMAGEWIDTH: {
        // Width and length feed the same field, which keeps the larger value for the sensor width.
        int a = as_int();
        if (ExifImageWidth < a) ExifImageWidth = a;
        break;
    }
    case TAG_FOCALPLANEXRES: r->FocalplaneXRes = float(number()); break;
    case TAG_FOCALPLANEYRES: r->FocalplaneYRes = float(number()); break;
    case TAG_RESOLUTIONUNIT: unit_factor(as_int(), &r->ResolutionUnit); break;
    case TAG_FOCALPLANEUNITS: unit_factor(as_int(), &r->FocalplaneUnits); break;
    case TAG_XRESOLUTION: r->Xresolution = float(number()); break;
    case TAG_YRESOLUTION: r->Yresolution = float(number()); break;
    case TAG_EXPOSURE_BIAS: r->ExposureBias = float(number()); break;
    case TAG_LIGHT_SOURCE: r->Whitebalance = as_int(); break;
    case TAG_METERING_MODE: r->MeteringMode = as_int(); break;
    case TAG_EXPOSURE_PROGRAM: r->ExposureProgram = as_int(); break;
    case TAG_ISO_EQUIVALENT: {
        int iso = as_int();
        // Values under 50 are multiplied by 200, so 2 becomes 400. Only a negative value can leave
        // the int range, so only the lower bound is clamped.
        long long v = iso < 50 ? iso * 200LL : iso;
        r->ISOequivalent = int(v < INT32_MIN ? INT32_MIN : v);
        break;
    }
    case TAG_COMPRESSION_LEVEL: r->CompressionLevel = as_int(); break;
    default: break;
    }
}
