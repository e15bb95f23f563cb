// Pictures of bitmaps as PNG files: saving a bitmap or what a device context shows, and
// reading a PNG back into a 32-bit DIB section (for snapshots and their checks).
#pragma once

#include "platform/gdi.h"

// Writes the bitmap as an RGB PNG (RGBA with `with_alpha`, taking the fourth byte of 32-bit
// pixels as straight alpha). The file is written under a temporary name and renamed into
// place. Returns false for a bad handle or when the file cannot be written.
bool zev_png_save_bitmap(HBITMAP bitmap, const char* path, bool with_alpha = false);

// Writes the part of a device context's surface inside `area` (device coordinates; null for
// everything the DC shows) as an RGB PNG.
bool zev_png_save_dc(HDC dc, const RECT* area, const char* path);

// Reads a PNG into a new top-down 32-bit DIB section with straight alpha in the fourth byte.
// Null for a missing, damaged or oversized file; with `small`, also for a picture beyond the
// budget of a picture shown small (platform/small_picture.h), refused before it is decoded.
HBITMAP zev_png_load(const char* path);
HBITMAP zev_png_decode(const void* data, size_t size, bool small = false);
