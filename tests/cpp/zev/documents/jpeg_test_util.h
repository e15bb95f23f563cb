// Small JPEG fixtures for the comment tests: a real picture from the raster library, marker
// segments put in front of its tables, and EXIF blocks laid out by hand in either byte order.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "image/raster_image.h"
#include "test_support.h"

namespace jpegtest {

// One marker segment: 0xFF, the marker, the length and the payload.
inline std::string segment(int marker, const std::string& payload)
{
    size_t n = payload.size() + 2;
    std::string s = {char(0xFF), char(marker), char(n >> 8), char(n & 0xFF)};
    return s + payload;
}

// The tables, scan and image data of a 32 x 16 picture saved by the raster library (SOI, APP0,
// COM and APP1 segments left off).
inline const std::string& picture_body()
{
    static std::string body = [] {
        CRasterImage image;
        image.Create(32, 16, 24, RIMG_FORMAT_JPG);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) image.SetPixelColor(x, y, RGB(x * 8, y * 16, (x ^ y) * 8));
        std::string path = (std::filesystem::temp_directory_path() / ("jpeg_body_" + std::to_string(getpid()) + ".jpg")).string();
        image.Save(path.c_str(), RIMG_FORMAT_JPG);
        std::string bytes = zev_test_read_file(path);
        std::filesystem::remove(path);
        size_t at = 2;
        while (at + 4 <= bytes.size()) {
            int marker = (unsigned char)bytes[at + 1];
            size_t len = size_t((unsigned char)bytes[at + 2]) << 8 | (unsigned char)bytes[at + 3];
            if (marker != 0xE0 && marker != 0xE1 && marker != 0xFE) break;
            at += 2 + len;
        }
        return bytes.substr(at);
    }();
    return body;
}

// A picture with these segments between its SOI and its tables.
inline std::string picture_with(const std::vector<std::string>& segments)
{
    std::string s = "\xFF\xD8";
    for (const std::string& seg : segments) s += seg;
    return s + picture_body();
}

// The JFIF segment a camera or the library writes.
inline std::string jfif_segment()
{
    return segment(0xE0, std::string("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14));
}

// A TIFF structure in either byte order, written at its end.
class tiff_writer {
public:
    explicit tiff_writer(bool motorola) : mm(motorola)
    {
        bytes = motorola ? "MM" : "II";
        bytes += n16(42) + n32(8);
    }
    std::string n16(unsigned v) const
    {
        return mm ? std::string{char(v >> 8), char(v & 0xFF)} : std::string{char(v & 0xFF), char(v >> 8)};
    }
    std::string n32(unsigned v) const { return mm ? n16(v >> 16) + n16(v & 0xFFFF) : n16(v & 0xFFFF) + n16(v >> 16); }
    std::string rational(unsigned num, unsigned den) const { return n32(num) + n32(den); }

    struct entry {
        unsigned tag, format, count;
        std::string value;  // in byte order; values over 4 bytes go after the directory
    };
    // Writes a directory at the end; returns its offset. Links are patched with set_link.
    size_t directory(const std::vector<entry>& entries, unsigned next = 0)
    {
        size_t at = bytes.size();
        size_t values = at + 2 + 12 * entries.size() + 4;
        std::string after;
        bytes += n16(unsigned(entries.size()));
        for (const entry& e : entries) {
            bytes += n16(e.tag) + n16(e.format) + n32(e.count);
            if (e.value.size() <= 4) {
                bytes += e.value + std::string(4 - e.value.size(), '\0');
            } else {
                bytes += n32(unsigned(values + after.size()));
                after += e.value;
            }
        }
        bytes += n32(next);
        bytes += after;
        return at;
    }
    // Sets the 4-byte value of a directory's entry (a sub-directory link).
    void set_value(size_t dir, int index, unsigned value)
    {
        std::string v = n32(value);
        bytes.replace(dir + 2 + 12 * size_t(index) + 8, 4, v);
    }
    void set_next(size_t dir, unsigned value)
    {
        unsigned count = mm ? unsigned((unsigned char)bytes[dir]) << 8 | (unsigned char)bytes[dir + 1]
                            : unsigned((unsigned char)bytes[dir + 1]) << 8 | (unsigned char)bytes[dir];
        bytes.replace(dir + 2 + 12 * count, 4, n32(value));
    }
    // The APP1 segment of this structure.
    std::string segment() const { return jpegtest::segment(0xE1, std::string("Exif\0\0", 6) + bytes); }

    bool mm;
    std::string bytes;
};

inline std::string ascii(const std::string& text) { return text + std::string(1, '\0'); }

// The bytes of the first segment of that marker (from its length bytes on); empty when none.
inline std::vector<std::pair<int, std::string>> segments_of(const std::string& jpeg)
{
    std::vector<std::pair<int, std::string>> out;
    size_t at = 2;
    while (at + 4 <= jpeg.size() && (unsigned char)jpeg[at] == 0xFF) {
        int marker = (unsigned char)jpeg[at + 1];
        size_t len = size_t((unsigned char)jpeg[at + 2]) << 8 | (unsigned char)jpeg[at + 3];
        out.push_back({marker, jpeg.substr(at + 2, len)});
        if (marker == 0xDA) break;
        at += 2 + len;
    }
    return out;
}

// The bytes after the start-of-scan header.
inline std::string image_data_of(const std::string& jpeg)
{
    size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        int marker = (unsigned char)jpeg[at + 1];
        size_t len = size_t((unsigned char)jpeg[at + 2]) << 8 | (unsigned char)jpeg[at + 3];
        at += 2 + len;
        if (marker == 0xDA) return jpeg.substr(at);
    }
    return std::string();
}

inline std::string run_output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace jpegtest
