// Material pictures: colour swatches with the transparency triangle, pictures read from archive
// members, the age test of a thumbnail archive, and the picker's picture folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/cstring.h"
#include "platform/folder_names.h"
#include "platform/wintypes.h"
#include "zev/imaging/zev_ext_image.h"

class CRasterImage;
class cl_zip_file;

// "CV_MATERIAL_IMAGES" in the temporary folder: the thumbnails and textures the picker writes.
CString material_images_folder();
// A material name as a file name: every byte other than letters, digits, "-" and "_" becomes
// "%" and two hexadecimal digits, so no name reaches outside the folder it is written in.
CString material_safe_file_name(const CString& name);

// The thumbnail files the picker writes, and what one fill of its list keeps from row to row, so
// that a row costs the same however many rows there are and however many pictures the folder
// holds: the picture folder made and found once; its names read at most once, so that a new
// thumbnail's name is not looked up in the whole folder again; a thumbnail that holds the bytes
// already is not written again (rewriting a file in place makes the disk flush it); and the
// pictures of the material files met last, so that rows naming one file read it once. Made for
// one fill (or one picture), as files change between fills.
class material_thumbnail_files {
public:
    // The picture folder, made when this is first asked.
    const CString& folder();
    // Writes the bytes as the file `name` of the folder (the spelling the folder has for it),
    // unless it holds them already; `path` gets the file's path. False when it cannot be
    // written (reported).
    bool write(const CString& name, std::string_view bytes, CString& path);
    // The picture the material file gave earlier, or null.
    const cl_ext_image* picture_of(const CString& material_file) const;
    void keep(const CString& material_file, const cl_ext_image& picture);

private:
    CString m_folder;
    std::optional<zev_folder_names> m_names;
    std::unordered_map<std::string, cl_ext_image> m_pictures;
};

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
