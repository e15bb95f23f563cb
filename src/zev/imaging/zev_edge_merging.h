// Laying the edge pass of a view over another picture of the same view.
#pragma once

#include "platform/cstring.h"
#include "zev/imaging/zev_image_results.h"

// A pixel of the edge pass is an edge when any of its channels is at or below this.
constexpr int edge_channel_limit = 192;
// The mode that puts edges on every other pixel only (a checkerboard).
constexpr int edge_mode_checkerboard = 1;

// Mixes each edge pixel into the picture, edge × strength + picture × (1 - strength) per
// channel, truncated; with the checkerboard mode only where x + y is even. The result has the
// picture's size. Failed when a file cannot be loaded or the output cannot be written;
// size_mismatch, writing nothing, when the edge pass is smaller than the picture.
zev_image_result merge_edges(const CString& image_file, const CString& edge_file, const CString& output_file,
                             double strength, int mode);
