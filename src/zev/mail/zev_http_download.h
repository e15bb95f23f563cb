// Downloading an address to a file: the picture a dialog command fetches.
#pragma once

#include <cstddef>

#include "platform/cstring.h"

// The largest download kept; a larger answer is refused.
constexpr size_t ZEV_DOWNLOAD_LIMIT = size_t(32) << 20;

// Reads the address (http or https; "http://" is assumed when it names none) and writes its bytes
// to the file under a temporary name, then renames it into place. False with the reason, leaving
// any old file as it was, when the address cannot be read, the server answers with other than
// success, the answer is empty or beyond the limit, or the file cannot be written.
bool zev_download_url_to_file(const CString& address, const CString& file, CString& reason);
