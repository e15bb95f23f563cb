// HDR pictures: the outside batch program converts a ".hdr" file to a PNG picture, from which a
// thumbnail twice as wide as high is made; both are kept in the user's data folder and the
// thumbnail is used again until it is stale.
//
// File times: Linux cannot set a file's creation time, so where thumbnails are compared with
// the cut-off time and with their HDR file, the modification time stands for it.
#pragma once

#include "platform/cstring.h"

class cl_ext_image;
class cl_fast_image;

// The folders of the kept pictures, below the user's data folder.
constexpr const char* ZEV_HDR_THUMBNAIL_FOLDER = "HDRI Thumbnails";
constexpr const char* ZEV_HDR_IMAGE_FOLDER = "HDRI Images";
// While a file or folder of this name is in the temporary folder, every request through
// cl_ext_image remakes its thumbnail.
constexpr const char* ZEV_HDR_REMAKE_MARKER = "ZEV_REMAKE_THUMBNAILS";
// The longest command line the converter is started with.
constexpr int ZEV_HDR_MAX_COMMAND_LINE = 1279;

// True when the image holds the thumbnail picture of the HDR file.
bool convert_hdr_to_image(CString hdr_path, cl_ext_image* image);
bool convert_hdr_to_image(CString hdr_path, cl_fast_image* image);

// The converter's command line for the HDR file and the picture to write (each path quoted).
CString hdr_converter_command_line(const CString& program, const CString& hdr_path, const CString& picture_path);
