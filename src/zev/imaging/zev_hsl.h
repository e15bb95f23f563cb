// The colour functions of the image operations: COLORREF and DIB byte order, and RGB to and from
// hue, saturation and lightness on a 0 to 255 scale (a hue of 255 stands for 360 degrees).
#pragma once

#include "platform/wintypes.h"

// Swaps the first and third byte and clears the fourth: DIB order (blue, green, red) becomes a
// COLORREF, and a COLORREF becomes DIB order.
DWORD rgbquad_to_colorref(const BYTE* bytes);
// The HSL triple of a COLORREF, packed lightness, saturation, hue from the low byte.
DWORD rgb_to_hsl(const COLORREF* colour);
// The HSL triple of blue, green, red bytes, packed lightness, saturation, hue from the low byte.
DWORD rgbquad_to_hsl(const BYTE* bytes);
// Hue, saturation, lightness (from the low byte) to a colour in DIB order (blue in the low byte).
DWORD hsl_to_rgb(const DWORD* hsl);
// Lightness, saturation, hue bytes to blue, green, red, 0 (packed from the low byte).
DWORD hsl_to_rgbquad(const BYTE* bytes);
// The segment function of the HSL conversion; hue in degrees.
double hue_to_value(double m1, double m2, double hue);
