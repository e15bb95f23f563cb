// The Radiance RGBE reader and the tone mapping of the HDR converter.
#include "radiance_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Caps one header line, so a file with no newline fails on its first long line and does not grow
// the line without end.
constexpr size_t max_header_line = 4096;
constexpr int min_rle_width = 8;
constexpr int max_rle_width = 0x7FFF;
constexpr double key_value = 0.18;
constexpr double log_floor = 1e-6;

// Shared read position of the functions below: p moves forward through the file's bytes up to end,
// and left() is the count of bytes still unread.
struct cursor {
    const unsigned char* p;
    const unsigned char* end;
    size_t left() const { return size_t(end - p); }
};

// Reads up to a '\n', which it drops; a '\r' stays in the line. Data that ends before a newline
// returns false, so the last header line must end with '\n'.
bool read_line(cursor& c, std::string& line)
{
    line.clear();
    while (c.p < c.end) {
        char ch = char(*c.p++);
        if (ch == '\n') return true;
        if (line.size() >= max_header_line) return false;
        line += ch;
    }
    return false;
}

// Parses "-Y h +X w" (and the other orientations with Y first): the size, and whether rows run
// from the bottom or columns from the right.
bool parse_resolution(const std::string& line, int& width, int& height, bool& bottom_up, bool& right_to_left)
{
    char ys = 0, xs = 0, ya = 0, xa = 0;
    long long h = 0, w = 0;
    char extra = 0;
    // Exactly six fields must match; a trailing token fills extra and makes seven, which is
    // refused. "-Y 480 +X 640" gives h 480 and w 640.
    if (std::sscanf(line.c_str(), " %c%c %lld %c%c %lld %c", &ys, &ya, &h, &xs, &xa, &w, &extra) != 6) return false;
    if (ya != 'Y' || xa != 'X' || (ys != '-' && ys != '+') || (xs != '-' && xs != '+')) return false;
    if (h <= 0 || w <= 0 || h > 0x7FFFFFFF || w > 0x7FFFFFFF) return false;
    width = int(w);
    height = int(h);
    // "+Y" stores the bottom row first and "-X" stores each row's rightmost pixel first;
    // read_radiance undoes both.
    bottom_up = ys == '+';
    right_to_left = xs == '-';
    return true;
}

// One scanline of `width` RGBE pixels into `row` (4 bytes a pixel). The previous row's last
// pixel is not needed: an old run repeats the last pixel of this row.
bool read_scanline(cursor& c, int width, std::vector<unsigned char>& row, std::string& error)
{
    row.assign(size_t(width) * 4, 0);
    // A row starting 2, 2 with the high bit of the third byte clear is run-length coded. Widths
    // outside 8 to 0x7FFF always take the flat branch below.
    if (width >= min_rle_width && width <= max_rle_width && c.left() >= 4 && c.p[0] == 2 && c.p[1] == 2 &&
        !(c.p[2] & 0x80)) {
        int stated = c.p[2] << 8 | c.p[3];
        if (stated != width) {
            error = "run-length row of " + std::to_string(stated) + " pixels in a picture " + std::to_string(width) + " wide";
            return false;
        }
        c.p += 4;
        // The row holds four planes one after another: all first bytes, then all second bytes, and
        // so on, each filled across the whole width.
        for (int component = 0; component < 4; ++component) {
            int x = 0;
            while (x < width) {
                if (c.left() < 1) {
                    error = "the data ends inside a row";
                    return false;
                }
                int count = *c.p++;
                // A count over 128 repeats the next byte count - 128 times (130 gives 2 copies of
                // one byte). Otherwise the next count bytes are copied as they stand, 128
                // included.
                bool run = count > 128;
                if (run) count -= 128;
                if (count == 0 || x + count > width) {
                    error = "a run past the end of the row";
                    return false;
                }
                if (c.left() < size_t(run ? 1 : count)) {
                    error = "the data ends inside a row";
                    return false;
                }
                for (int i = 0; i < count; ++i) row[size_t(x + i) * 4 + size_t(component)] = run ? c.p[0] : c.p[i];
                c.p += run ? 1 : count;
                x += count;
            }
        }
        return true;
    }
    // Flat pixels, where (1, 1, 1, n) repeats the last pixel n times (shifted by 8 bits for
    // each repeat code in a row).
    int x = 0, shift = 0;
    while (x < width) {
        if (c.left() < 4) {
            error = "the data ends inside a row";
            return false;
        }
        const unsigned char* px = c.p;
        c.p += 4;
        if (px[0] == 1 && px[1] == 1 && px[2] == 1) {
            // A repeat code at x 0 has no pixel to copy. After three codes in a row shift is 24,
            // and a fourth code is refused.
            if (x == 0 || shift > 16) {
                error = "a repeat code with nothing to repeat";
                return false;
            }
            // Repeat codes in a row build a count: (1,1,1,3) then (1,1,1,2) repeat 3 and then 2 <<
            // 8 = 512 pixels.
            long long count = static_cast<long long>(px[3]) << shift;
            if (x + count > width) {
                error = "a run past the end of the row";
                return false;
            }
            // Each pixel is copied from the one just before it, so the whole run repeats the same
            // pixel.
            for (long long i = 0; i < count; ++i, ++x) std::memcpy(&row[size_t(x) * 4], &row[size_t(x - 1) * 4], 4);
            shift += 8;
            continue;
        }
        std::memcpy(&row[size_t(x) * 4], px, 4);
        ++x;
        // A plain pixel ends a run of repeat codes, so the next code's count starts at 8 bits
        // again.
        shift = 0;
    }
    return true;
}

// Applies the sRGB curve; input is clamped first, so anything over 1 becomes full brightness.
double srgb(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

}  // namespace

void rgbe_to_float(const unsigned char rgbe[4], float out[3])
{
    // Exponent 0 stands for black whatever the mantissas say.
    if (rgbe[3] == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    // Each mantissa is scaled by 2^(e - 136): for (128, 64, 0, 129) f is 2^-7, giving 1.0, 0.5 and
    // 0.
    float f = std::ldexp(1.0f, int(rgbe[3]) - (128 + 8));
    out[0] = rgbe[0] * f;
    out[1] = rgbe[1] * f;
    out[2] = rgbe[2] * f;
}

bool read_radiance(const unsigned char* data, size_t size, radiance_picture& out, std::string& error,
                   uint32_t max_side, uint64_t max_pixels)
{
    // Starts from a fresh picture, so rgb appends and the EXPOSURE product do not build on values
    // the caller passed in.
    out = radiance_picture();
    cursor c{data, data + size};
    std::string line;
    if (!read_line(c, line) || (line.rfind("#?RADIANCE", 0) != 0 && line.rfind("#?RGBE", 0) != 0)) {
        error = "not a Radiance picture (no #?RADIANCE line)";
        return false;
    }
    // A wrong FORMAT does not stop the read at once; the header is read to its blank line first. A
    // later FORMAT line overrides an earlier one.
    bool format_ok = true;
    for (;;) {
        if (!read_line(c, line)) {
            error = "the header does not end";
            return false;
        }
        if (line.empty()) break;
        if (line.rfind("FORMAT=", 0) == 0) {
            format_ok = line == "FORMAT=32-bit_rle_rgbe";
            if (!format_ok) error = "unsupported " + line;
        } else if (line.rfind("EXPOSURE=", 0) == 0) {
            char* end = nullptr;
            double e = std::strtod(line.c_str() + 9, &end);
            if (!(e > 0) || !std::isfinite(e)) {
                error = "bad " + line;
                return false;
            }
            // Several EXPOSURE lines multiply together.
            out.exposure *= e;
        }
    }
    if (!format_ok) return false;
    bool bottom_up = false, right_to_left = false;
    if (!read_line(c, line) || !parse_resolution(line, out.width, out.height, bottom_up, right_to_left)) {
        error = "bad resolution line";
        return false;
    }
    // The size is checked before any row is stored, so a huge stated size allocates nothing.
    if (uint32_t(out.width) > max_side || uint32_t(out.height) > max_side ||
        uint64_t(out.width) * uint64_t(out.height) > max_pixels) {
        error = "picture of " + std::to_string(out.width) + " x " + std::to_string(out.height) + " is too large";
        return false;
    }
    std::vector<unsigned char> row;
    const size_t row_floats = size_t(out.width) * 3;
    for (int y = 0; y < out.height; ++y) {
        if (!read_scanline(c, out.width, row, error)) {
            error += " (row " + std::to_string(y) + ")";
            return false;
        }
        size_t at = out.rgb.size();
        out.rgb.resize(at + row_floats);
        for (int x = 0; x < out.width; ++x) rgbe_to_float(&row[size_t(x) * 4], &out.rgb[at + size_t(x) * 3]);
    }
    // Rows are stored in file order and reordered only at the end: columns are mirrored within
    // each row, then rows are reversed, which leaves the top-left pixel first.
    if (right_to_left)
        for (int y = 0; y < out.height; ++y) {
            float* r = &out.rgb[size_t(y) * row_floats];
            for (int a = 0, b = out.width - 1; a < b; ++a, --b) std::swap_ranges(r + a * 3, r + a * 3 + 3, r + b * 3);
        }
    if (bottom_up)
        for (int a = 0, b = out.height - 1; a < b; ++a, --b)
            std::swap_ranges(out.rgb.begin() + long(size_t(a) * row_floats), out.rgb.begin() + long(size_t(a + 1) * row_floats),
                             out.rgb.begin() + long(size_t(b) * row_floats));
    return true;
}

std::vector<uint8_t> tone_map(const radiance_picture& picture)
{
    const size_t n = size_t(picture.width) * size_t(picture.height);
    std::vector<uint8_t> out(n * 3);
    // An empty picture, or one with fewer floats than its size needs, gives all-black output of
    // the stated size.
    if (n == 0 || picture.rgb.size() < n * 3) return out;
    auto luminance = [&](size_t i) {
        const float* p = &picture.rgb[i * 3];
        // Rec. 709 luminance weights, divided by the header's exposure to undo the exposure the
        // file says was applied.
        return (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / picture.exposure;
    };
    double log_sum = 0;
    // log_floor keeps black pixels from taking log(0).
    for (size_t i = 0; i < n; ++i) log_sum += std::log(log_floor + luminance(i));
    const double average = std::exp(log_sum / double(n));
    // Maps the log-average luminance to the key: with an average of 0.36, scale is 0.5.
    const double scale = key_value / average;
    for (size_t i = 0; i < n; ++i) {
        const double l = luminance(i);
        const double ls = l * scale;
        // The channels are scaled by display luminance over scene luminance, which keeps their
        // ratios. With the scale above, L 0.36 gives ls 0.18 and a display luminance of 0.18 /
        // 1.18 ≈ 0.153. Zero luminance gives black.
        const double factor = l > 0 ? (ls / (1 + ls)) / l : 0;
        for (int k = 0; k < 3; ++k)
            out[i * 3 + size_t(k)] = uint8_t(std::lround(srgb(picture.rgb[i * 3 + size_t(k)] / picture.exposure * factor) * 255));
    }
    return out;
}
