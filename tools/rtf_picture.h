// The picture of a rich-text document as the sign editor's stand-in draws it: one line per
// paragraph, each run in Liberation Sans of its size, weight, slant and colour, on the sign's
// background, at 192 pixels an inch.
#pragma once

#include <cstdint>
#include <string>

#include "rtf_reader.h"

// Pixels of the picture's border around the text, and its largest side.
constexpr int RTF_PICTURE_MARGIN = 16;
constexpr int RTF_PICTURE_MAX_SIDE = 8192;
// The pictures of signs are taken at this many pixels an inch.
constexpr int RTF_PICTURE_DPI = 192;

// Draws the document and writes it as a PNG (through a temporary file). False with a message
// when it cannot be drawn or written.
bool write_rtf_picture(const rtf_document& document, uint32_t background, const std::string& png_path,
                       std::string& error);
