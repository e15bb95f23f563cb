// The shell's thumbnail of a document: finding the embedded PNG, decoding and fitting it.
#include "platform/shell_thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/gdi_png.h"
#include "platform/paths.h"

namespace {

// The eight bytes that open every PNG stream.
const unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t read_be32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The length of the PNG stream at `at` (signature through IEND), or 0 when it is cut short or
// damaged in its chunk structure.
size_t png_stream_length(const unsigned char* data, size_t size, size_t at)
{
    // Each chunk holds a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence the 12.
    // The CRC is not checked.
    size_t pos = at + sizeof png_signature;
    bool first = true;
    while (pos + 12 <= size) {
        uint32_t length = read_be32(data + pos);
        // Testing against size - pos - 12 cannot underflow, since the loop keeps pos + 12 <= size,
        // and it avoids summing pos + 12 + length.
        if (length > 0x7FFFFFFFu || length > size - pos - 12) return 0;
        const unsigned char* type = data + pos + 4;
        // Chunk types are four ASCII letters; any other byte means this is not a chunk boundary.
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z'))) return 0;
        // A PNG stream must begin with IHDR.
        if (first && std::memcmp(type, "IHDR", 4) != 0) return 0;
        first = false;
        pos += 12 + length;
        // The length runs from the signature through IEND's CRC.
        if (std::memcmp(type, "IEND", 4) == 0) return pos - at;
    }
    return 0;
}

// The first complete PNG stream at or after `from`: true with its offset and length.
bool find_png(const unsigned char* bytes, size_t size, size_t from, size_t& at, size_t& length)
{
    for (at = from; at + sizeof png_signature <= size; ++at) {
        // memchr skips straight to the next byte that could start a signature instead of testing
        // every offset.
        const void* hit = std::memchr(bytes + at, png_signature[0], size - at);
        if (!hit) return false;
        at = size_t(static_cast<const unsigned char*>(hit) - bytes);
        if (at + sizeof png_signature > size) return false;
        // On a false start, the loop's ++at resumes one byte past this hit. A signature whose
        // chunks do not check out is passed over the same way.
        if (std::memcmp(bytes + at, png_signature, sizeof png_signature) != 0) continue;
        length = png_stream_length(bytes, size, at);
        if (length) return true;
    }
    return false;
}

}  // namespace

std::string zev_find_embedded_png(const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    size_t at = 0, length = 0;
    // Null data gives an empty result.
    if (!bytes || !find_png(bytes, size, 0, at, length)) return std::string();
    return std::string(reinterpret_cast<const char*>(bytes + at), length);
}

HBITMAP zev_extract_file_thumbnail(const char* path, int width, int height)
{
    if (!path) return nullptr;
    std::string file;
    if (!zev_read_file(path, file, zev_thumbnail_file_limit)) return nullptr;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(file.data());
    HBITMAP picture = nullptr;
    size_t from = 0, at = 0, length = 0;
    // A PNG stream whose contents do not decode is passed over for the next one (a few times).
    for (int tries = 0; !picture && tries < 16 && find_png(bytes, file.size(), from, at, length); ++tries) {
        picture = zev_png_decode(bytes + at, length, true);
        from = at + 1;
    }
    if (!picture) return nullptr;
    BITMAP bm{};
    GetObjectA(picture, sizeof bm, &bm);
    if (width <= 0 || height <= 0 || (bm.bmWidth <= width && bm.bmHeight <= height)) return picture;

    // Fit within the box, keeping the aspect.
    double scale = std::min(double(width) / bm.bmWidth, double(height) / bm.bmHeight);
    // Rounded to the nearest pixel and kept at least 1, so a very thin picture does not vanish.
    int w = std::max(1, int(bm.bmWidth * scale + 0.5));
    int h = std::max(1, int(bm.bmHeight * scale + 0.5));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP fitted = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC src = CreateCompatibleDC(nullptr);
    HDC dst = CreateCompatibleDC(nullptr);
    // If any of the three creations failed, drawing is skipped; whatever was created is released
    // below.
    bool ok = fitted && src && dst;
    if (ok) {
        HGDIOBJ old_src = SelectObject(src, picture);
        HGDIOBJ old_dst = SelectObject(dst, fitted);
        // HALFTONE averages source pixels while shrinking, rather than dropping them.
        SetStretchBltMode(dst, HALFTONE);
        ok = StretchBlt(dst, 0, 0, w, h, src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY) != 0;
        // The original objects are put back before the DCs are deleted.
        SelectObject(src, old_src);
        SelectObject(dst, old_dst);
    }
    if (src) DeleteDC(src);
    if (dst) DeleteDC(dst);
    // The decoded picture is deleted whether or not scaling worked, so the caller gets only the
    // fitted copy, or null.
    DeleteObject(picture);
    if (!ok && fitted) {
        DeleteObject(fitted);
        fitted = nullptr;
    }
    return fitted;
}
