// The values of a SketchUp material file (".skm", a zip archive): the name of its thumbnail
// member, read from "documentProperties.xml", and the attributes of "document.xml" as texts and
// as the numbers the material settings take.
#pragma once

#include <string_view>

#include "platform/cstring.h"
#include "platform/wintypes.h"

// The largest member of a material file that is read: thumbnails, textures and documents are
// far smaller, and a member claiming more is refused before it is inflated.
constexpr DWORD SKM_MEMBER_LIMIT = DWORD(64) << 20;
// The thumbnail member when "documentProperties.xml" names none.
constexpr const char* SKM_DEFAULT_THUMBNAIL = "doc_thumbnail.png";
constexpr const char* SKM_PROPERTIES_MEMBER = "documentProperties.xml";
constexpr const char* SKM_DOCUMENT_MEMBER = "document.xml";
// The folder of a material's texture member ("ref\" and the "path" value).
constexpr const char* SKM_TEXTURE_FOLDER = "ref\\";

// The attribute texts of "document.xml"; a missing key leaves its text empty.
struct cl_skm_document_values {
    CString type, name, red, green, blue, use_trans, trans, path, texture_filename, x_scale, y_scale;
};

// The value of an attribute: the key (with its "=") is found, the value starts one character
// after the "=" (past the opening quote) and ends before the next double quote. False when the
// key is missing or its value is not closed, and, with empty_is_absent, when the value is empty.
bool find_skm_document_value(std::string_view text, const char* key, bool empty_is_absent, CString& value);

// Every attribute the picker reads. "trans=" is looked for only when "useTrans=" is a non-zero
// number.
cl_skm_document_values read_skm_document_values(std::string_view text);

// The thumbnail member named between "<dp:thumbnail>" and "</dp:thumbnail>", or the default one.
CString skm_thumbnail_member_name(std::string_view properties);

// The numbers of the settings, each within what the setting can mean: colour channels 0 to 255,
// transparency 0 to 1, scales and type finite (0 when a text gives none).
struct cl_skm_numbers {
    int type = 0;
    int red = 0, green = 0, blue = 0;
    double x_scale = 0, y_scale = 0;
    double transparency = 0;
};
cl_skm_numbers skm_document_numbers(const cl_skm_document_values& values);
