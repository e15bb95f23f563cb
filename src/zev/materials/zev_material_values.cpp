// The values of a SketchUp material file: thumbnail member name and "document.xml" attributes.
#include "zev_material_values.h"

#include <algorithm>
#include <cmath>

#include "zev/base/zev_std_strings.h"

namespace {

// The member name of the thumbnail is the text between these two tags in "documentProperties.xml".
constexpr std::string_view THUMBNAIL_OPEN = "<dp:thumbnail>";
constexpr std::string_view THUMBNAIL_CLOSE = "</dp:thumbnail>";

// A channel text as a number the colour can take: "300" gives 255, "128" stays 128.
int channel(const CString& text) { return std::clamp(zev_atoi(text), 0, 255); }

// NaN or an infinity read from a text becomes 0, so the clamp and the arithmetic after it only
// ever see finite values.
double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

}  // namespace

bool find_skm_document_value(std::string_view text, const char* key, bool empty_is_absent, CString& value)
{
    value.Empty();
    // Only the first place the key occurs counts, wherever it is in the text.
    size_t at = text.find(key);
    if (at == std::string_view::npos) return false;
    // The extra 1 steps over the opening quote: "trans=" found at 10 gives start 10 + 6 + 1 = 17.
    // The test after it keeps a key that ends the text from starting the search past the end.
    size_t start = at + std::char_traits<char>::length(key) + 1;
    if (start > text.size()) return false;
    size_t end = text.find('"', start);
    if (end == std::string_view::npos) return false;
    value = CString(text.substr(start, end - start));
    return !(empty_is_absent && value.IsEmpty());
}

cl_skm_document_values read_skm_document_values(std::string_view text)
{
    cl_skm_document_values v;
    find_skm_document_value(text, "colorBlue=", false, v.blue);
    find_skm_document_value(text, "colorGreen=", false, v.green);
    find_skm_document_value(text, "colorRed=", false, v.red);
    find_skm_document_value(text, "useTrans=", false, v.use_trans);
    // Without a non-zero "useTrans=" the "trans" text stays empty.
    if (zev_atoi(v.use_trans) != 0) find_skm_document_value(text, "trans=", false, v.trans);
    find_skm_document_value(text, "path=", true, v.path);
    find_skm_document_value(text, "textureFilename=", true, v.texture_filename);
    find_skm_document_value(text, "xScale=", true, v.x_scale);
    find_skm_document_value(text, "yScale=", true, v.y_scale);
    // The leading space means the key has to follow a space, so a longer attribute name ending in
    // "type=" or "name=" is not taken for it.
    find_skm_document_value(text, " type=", true, v.type);
    find_skm_document_value(text, " name=", true, v.name);
    return v;
}

CString skm_thumbnail_member_name(std::string_view properties)
{
    size_t open = properties.find(THUMBNAIL_OPEN);
    if (open != std::string_view::npos) {
        size_t start = open + THUMBNAIL_OPEN.size();
        size_t close = properties.find(THUMBNAIL_CLOSE, start);
        if (close != std::string_view::npos) return CString(properties.substr(start, close - start));
    }
    // Reached when the open tag is missing or is never closed.
    return SKM_DEFAULT_THUMBNAIL;
}

cl_skm_numbers skm_document_numbers(const cl_skm_document_values& values)
{
    cl_skm_numbers n;
    n.type = zev_atoi(values.type);
    n.red = channel(values.red);
    n.green = channel(values.green);
    n.blue = channel(values.blue);
    n.x_scale = finite_or_zero(zev_atof(values.x_scale));
    n.y_scale = finite_or_zero(zev_atof(values.y_scale));
    // The transparency is made finite before the clamp, because a NaN passed to std::clamp would
    // not come back within 0 to 1.
    n.transparency = std::clamp(finite_or_zero(zev_atof(values.trans)), 0.0, 1.0);
    return n;
}
