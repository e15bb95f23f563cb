// Material pictures: colour swatches with the transparency triangle, pictures read from archive
// members, the age test of a thumbnail archive, and the picker's picture folder.
#pragma once

#include "platform/cstring.h"
#include "platform/wintypes.h"
#include "zev/imaging/zev_ext_image.h"

class CRasterImage;
class cl_zip_file;

// "CV_MATERIAL_IMAGES" in the temporary folder: the thumbnails and textures the picker writes.
CString material_images_folder();
// A material name as a file name: every byte other than letters, digits, "-" and "_" becomes
// "%" and two hexadecimal digits, so no name reaches outside the folder it is written in.
CString material_safe_file_name(const CString& name);

// A 256 x 256 picture of the colour; with a transparency above 0.1 the lower right half
// (x more than y + 1, rows counted from the bottom) is lightened: 255 - (255 - c) / 3 a channel,
// less 15 each when all three come to 251 or more.
cl_ext_image material_colour_picture(COLORREF colour, double transparency);

// The archive the picker reads thumbnails from, shared from call to call.
cl_zip_file& zev_material_zip_file();

// Decodes a picture member of an archive (the type from the member's extension) into out.
// False for an empty member name, a missing archive or member, or bytes that decode to nothing.
bool load_zip_member_image(CString archive, CString member, CRasterImage* out, CString password);

// True when the material file was changed before the archive (a thumbnail in the archive is
// still good); equal or later times, or a missing file, give false.
bool zip_file_is_newer(CString archive, CString material_file);
