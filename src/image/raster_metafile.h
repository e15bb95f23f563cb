// Record players for Windows metafiles (16-bit records) and enhanced metafiles, drawing into a
// device context through the GDI.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi.h"

// Plays the records of a Windows metafile (from its 18-byte header on) into `dc`, whose
// mapping is already set. False when a record is malformed (a size below 3 words or past the
// data's end); what was drawn before stays.
bool raster_play_wmf(HDC dc, const uint8_t* data, size_t size);

// Plays the records of an enhanced metafile (from its header record on) into `dc`, so that its
// bounds rectangle (in reference-device pixels) fills width x height pixels of the context;
// the metafile's own mapping records are composed with that. False when a record is malformed
// (a size below 8 bytes, not a multiple of 4, or past the data's end).
bool raster_play_emf(HDC dc, const uint8_t* data, size_t size, int width, int height);
