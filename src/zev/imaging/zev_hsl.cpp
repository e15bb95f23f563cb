// The colour functions of the image operations: byte-order swaps and the 0..255 HSL conversions.
#include "zev/imaging/zev_hsl.h"

#include <algorithm>

namespace {

// The hue scale: 255 steps stand for 360 degrees, so a sixth of the circle is 42.5 steps.
constexpr int hue_sixth = 42;
// The exact sixth keeps the half step in the red branch, which works in doubles; the green and
// blue branches use the whole-number sixth. A third of the circle is 85 steps, so green is centred
// at 85 and blue at 170.
constexpr double hue_sixth_exact = 42.5;
constexpr int hue_green = 85;
constexpr int hue_blue = 170;

// Each argument keeps only its low byte, and b0 goes lowest: pack(1, 2, 3) is 0x030201 and
// pack(-21, 0, 0) is 0xEB.
DWORD pack(int b0, int b1, int b2) { return DWORD(BYTE(b0)) | DWORD(BYTE(b1)) << 8 | DWORD(BYTE(b2)) << 16; }

}  // namespace

DWORD rgbquad_to_colorref(const BYTE* bytes) { return pack(bytes[2], bytes[1], bytes[0]); }

DWORD rgb_to_hsl(const COLORREF* colour)
{
    const BYTE* c = reinterpret_cast<const BYTE*>(colour);
    // Swapping the first and third bytes puts the colour in the blue, green, red byte order that
    // rgbquad_to_hsl reads.
    DWORD dib = rgbquad_to_colorref(c);
    BYTE bytes[4] = {BYTE(dib), BYTE(dib >> 8), BYTE(dib >> 16), 0};
    return rgbquad_to_hsl(bytes);
}

DWORD rgbquad_to_hsl(const BYTE* bytes)
{
    const int b = bytes[0], g = bytes[1], r = bytes[2];
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int sum = max + min, d = max - min;
    // Lightness is half of max + min, rounded up. A grey has d == 0 and returns saturation 0 with
    // hue 170; white gives pack(255, 0, 170).
    const int l = (sum + 1) / 2;
    if (d == 0) return pack(l, 0, hue_blue);
    int s;
    // The grey return keeps 510 - sum above zero here, and d > 0 keeps sum above zero in the other
    // branch. For pure red, sum is 255 and l is 128, so s = (65025 + 127) / 255 = 255.
    if (l > 127)
        s = (d * 255 + (510 - sum) / 2) / (510 - sum);
    else
        s = int((d * 255 + sum * 0.5) / sum);
    int h;
    if (r == max) {
        // Worked example for r=255, g=0, b=128: d is 255, bd is 21.67 and gd is 43. The hue is
        // int(-21.33) = -21, which the mask below turns into 235.
        double bd = ((max - b) * hue_sixth_exact + d * 0.5) / d;
        double gd = ((max - g) * hue_sixth_exact + d * 0.5) / d;
        h = int(bd - gd);
    } else {
        // Adding d / 2 before dividing rounds each term to the nearest whole step.
        const int rd = ((max - r) * hue_sixth + d / 2) / d;
        const int gd = ((max - g) * hue_sixth + d / 2) / d;
        const int bd = ((max - b) * hue_sixth + d / 2) / d;
        h = g == max ? rd - bd + hue_green : gd - rd + hue_blue;
    }
    return pack(l, s, h & 0xFF);
}

DWORD hsl_to_rgb(const DWORD* hsl)
{
    DWORD lsh = rgbquad_to_colorref(reinterpret_cast<const BYTE*>(hsl));
    BYTE bytes[4] = {BYTE(lsh), BYTE(lsh >> 8), BYTE(lsh >> 16), 0};
    return hsl_to_rgbquad(bytes);
}

DWORD hsl_to_rgbquad(const BYTE* bytes)
{
    // The hue byte is scaled back to degrees, and saturation and lightness to 0..1. m1 and m2 are
    // the low and high ends of the channel values.
    const float h = bytes[2] * 360.0f / 255.0f;
    const float s = bytes[1] / 255.0f;
    const float l = bytes[0] / 255.0f;
    const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    int r, g, b;
    if (s == 0.0f) {
        // The grey is truncated, not rounded, to a byte.
        r = g = b = int(l * 255.0f);
    } else {
        // Red reads the segment function 120 degrees ahead of the hue and blue 120 degrees behind.
        // The inputs therefore range from -120 to 480.
        r = int(hue_to_value(m1, m2, h + 120.0f) * 255);
        g = int(hue_to_value(m1, m2, h) * 255);
        b = int(hue_to_value(m1, m2, h - 120.0f) * 255);
    }
    // Blue goes in the low byte, the DIB order.
    return pack(b, g, r);
}

double hue_to_value(double m1, double m2, double hue)
{
    // One wrap each way is enough for the -120 to 480 range that hsl_to_rgbquad passes in.
    if (hue > 360) hue -= 360;
    if (hue < 0) hue += 360;
    if (hue < 60) return m1 + (m2 - m1) * hue / 60;
    if (hue < 180) return m2;
    if (hue < 240) return m1 + (m2 - m1) * (240 - hue) / 60;
    return m1;
}
