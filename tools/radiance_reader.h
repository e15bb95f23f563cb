// Radiance RGBE pictures (".hdr"): the reader of the header, the resolution line and the
// scanlines (flat, old run-length and new run-length rows), and the tone mapping that turns the
// radiance into 8-bit colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct radiance_picture {
    int width = 0;
    int height = 0;
    std::vector<float> rgb;  // red, green, blue for each pixel, rows from the top
    double exposure = 1.0;   // the product of the header's EXPOSURE lines
};

// Reads the whole file image. False, with the reason in `error`, for a header that is not a
// Radiance header, a format other than 32-bit RGBE, a bad resolution line, a size over
// max_side a side or max_pixels in all, a run past the end of its row, or data that ends early.
// Memory grows only with rows actually decoded.
bool read_radiance(const unsigned char* data, size_t size, radiance_picture& out, std::string& error,
                   uint32_t max_side, uint64_t max_pixels);

// The colour of one RGBE pixel (0 when the exponent byte is 0).
void rgbe_to_float(const unsigned char rgbe[4], float out[3]);

// Tone mapping: the global photographic operator on luminance (key 0.18 over the picture's
// log-average luminance, L / (1 + L)), each channel scaled alike, then the sRGB curve. Writes
// red, green, blue bytes for each pixel, rows from the top.
std::vector<uint8_t> tone_map(const radiance_picture& picture);
