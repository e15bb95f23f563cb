// The shell's thumbnail of a document: the preview picture that the file itself carries, found
// as the first complete PNG image stored inside it (model files keep their preview that way).
#pragma once

#include <cstddef>
#include <string>

#include "platform/gdi.h"

// The largest file searched for a preview (bytes).
constexpr size_t zev_thumbnail_file_limit = size_t(256) << 20;

// The bytes of the first complete PNG image inside the data (signature, chunks with lengths
// that fit, up to IEND); empty when there is none.
std::string zev_find_embedded_png(const void* data, size_t size);

// The file's preview as a new top-down 32-bit DIB section, scaled down to fit within
// width x height with its aspect kept (its own size when it fits, or when either is 0 or
// less). Null when the file cannot be read or carries no readable picture; a preview beyond
// the budget of a picture shown small is passed over undecoded.
HBITMAP zev_extract_file_thumbnail(const char* path, int width, int height);
