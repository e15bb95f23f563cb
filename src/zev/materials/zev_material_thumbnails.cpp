// Material pictures and values: colour swatches with the transparency triangle, the thumbnail
// and values of a material file, pictures read from archive members, and the age test of a
// thumbnail archive.
#include "zev_material_thumbnails.h"

#include <algorithm>
#include <string_view>

#include "platform/files.h"
#include "platform/paths.h"
#include "zev/app/skp_dll_app.h"
#include "zev/archive/zev_zip_file.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_csv.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev_material_values.h"
#include "zev_script_functions.h"
#include "zev_select_material_dlg.h"

namespace {

// The folder of the picker's picture files in the temporary folder.
constexpr const char* MATERIAL_IMAGES_FOLDER = "CV_MATERIAL_IMAGES";
constexpr const char* THUMBNAIL_PREFIX = "CV_THUMB_";
// The most pictures of material files one fill keeps: enough for rows of one file, which mostly
// come together, without holding a picture for every row.
constexpr size_t KEPT_PICTURES = 64;
// The size of a colour's picture.
constexpr int COLOUR_PICTURE_SIZE = 256;
// The longest extension a texture file keeps.
constexpr int TEXTURE_EXTENSION_LIMIT = 8;

bool starts_with_lower(CString text, const char* prefix)
{
    text.MakeLower();
    return text.Left(int(std::char_traits<char>::length(prefix))) == prefix;
}

void set_int(const char* name, int value) { get_global_variable_array().set_global_int(name, &value, 0); }
void set_double(const char* name, double value) { get_global_variable_array().set_global_double(name, &value, 0); }
void set_bool(const char* name, bool value)
{
    BYTE b = value ? 1 : 0;
    get_global_variable_array().set_global_bool(name, &b, 0);
}
void set_string(const char* name, const CString& value) { get_global_variable_array().set_global_String(name, value, 0); }

// The bytes of the open member as a view.
std::string_view member_text(const cl_zip_file& zip) { return std::string_view(zip.m_buffer, zip.m_length); }

// The bytes written as the whole file; false when it cannot be written (reported).
bool write_whole_file(const CString& path, std::string_view bytes)
{
    cl_output_file file;
    if (!file.open_binary(path, 0)) return false;
    bool ok = file.write_data(bytes.data(), unsigned(bytes.size()));
    try {
        file.Close();
    } catch (CException* e) {
        e->Delete();
        ok = false;
    }
    return ok;
}

// The member's bytes written as the whole file; false when it cannot be written (reported).
bool write_member_file(const cl_zip_file& zip, const CString& path) { return write_whole_file(path, member_text(zip)); }

// The picture folder, made when missing.
CString made_images_folder()
{
    CString folder = material_images_folder();
    make_folder(folder, "Material images folder");
    return folder;
}

// The base name of a path ("C:\lib\oak.skm" -> "oak").
CString base_name(const CString& path)
{
    int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    CString name = path.Mid(cut + 1);
    if (int dot = name.ReverseFind('.'); dot > 0) name = name.Left(dot);
    return name;
}

// The extension of a texture path, letters and digits only ("png" when it has none that is).
CString texture_extension(const CString& path)
{
    int dot = path.ReverseFind('.');
    if (dot < 0) return "png";
    CString ext = path.Mid(dot + 1);
    if (ext.IsEmpty() || ext.GetLength() > TEXTURE_EXTENSION_LIMIT) return "png";
    for (unsigned char c : ext.str())
        if (!std::isalnum(c)) return "png";
    return ext;
}

}  // namespace

CString material_images_folder()
{
    CString folder;
    folder.Format("%s\\%s", get_temporary_directory().GetString(), MATERIAL_IMAGES_FOLDER);
    return folder;
}

CString material_safe_file_name(const CString& name)
{
    static const char hex[] = "0123456789abcdef";
    CString out;
    for (unsigned char c : name.str()) {
        if (std::isalnum(c) || c == '-' || c == '_') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

const CString& material_thumbnail_files::folder()
{
    if (!m_names) {
        m_folder = made_images_folder();
        m_names.emplace(zev_os_path(m_folder.str()));
    }
    return m_folder;
}

bool material_thumbnail_files::write(const CString& name, std::string_view bytes, CString& path)
{
    folder();
    std::string spelling;
    if (m_names->find(name.str(), spelling)) {
        path = m_folder + "\\" + CString(spelling);
        return m_names->holds(spelling, bytes.data(), bytes.size()) || write_whole_file(path, bytes);
    }
    path = m_folder + "\\" + name;
    // A new name is made as it is spelled; when that fails, the ordinary write says why.
    return m_names->create(name.str(), bytes.data(), bytes.size()) || write_whole_file(path, bytes);
}

const cl_ext_image* material_thumbnail_files::picture_of(const CString& material_file) const
{
    auto it = m_pictures.find(material_file.str());
    return it == m_pictures.end() ? nullptr : &it->second;
}

void material_thumbnail_files::keep(const CString& material_file, const cl_ext_image& picture)
{
    if (m_pictures.size() >= KEPT_PICTURES) m_pictures.clear();
    m_pictures.insert_or_assign(material_file.str(), picture);
}

cl_ext_image material_colour_picture(COLORREF colour, double transparency)
{
    cl_ext_image image(COLOUR_PICTURE_SIZE, COLOUR_PICTURE_SIZE, 24);
    image.fill_rect(0, 0, COLOUR_PICTURE_SIZE, COLOUR_PICTURE_SIZE, colour);
    if (transparency > MATERIAL_TRIANGLE_TRANSPARENCY) {
        int c[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
        for (int& v : c) v = 255 - (255 - v) / 3;
        if (c[0] >= 251 && c[1] >= 251 && c[2] >= 251)
            for (int& v : c) v -= 15;
        const COLORREF light = RGB(c[0], c[1], c[2]);
        for (int y = 0; y < COLOUR_PICTURE_SIZE; ++y)  // rows counted from the bottom
            for (int x = y + 2; x < COLOUR_PICTURE_SIZE; ++x) image.SetPixelColor(x, y, light);
    }
    return image;
}

cl_zip_file& zev_material_zip_file()
{
    if (cl_skp_dll_app* app = get_skp_dll_app()) return app->material_zip_file;
    static cl_zip_file own;
    return own;
}

bool load_zip_member_image(CString archive, CString member, CRasterImage* out, CString password)
{
    if (member.IsEmpty() || !out) return false;
    if (!does_file_exist(archive, "Zip file", 1)) return false;
    cl_zip_file& zip = zev_material_zip_file();
    if (!zip.is_open() || zip.m_zip_file_name != archive) {
        if (zip.open_zip(archive, 1, password) != 0) return false;
    }
    if (zip.open_member(member, 1, password, SKM_MEMBER_LIMIT) != 0) return false;
    cl_ext_image image;
    image.load_small_buffer(reinterpret_cast<const BYTE*>(zip.m_buffer), zip.m_length, member, MATERIAL_THUMBNAIL_SIZE,
                            MATERIAL_THUMBNAIL_SIZE);
    zip.close_member();
    if (!image.IsValid()) return false;
    *out = image;
    return out->IsValid();
}

bool zip_file_is_newer(CString archive, CString material_file)
{
    CFileStatus zip_status, material_status;
    if (!CFile::GetStatus(archive, zip_status) || !CFile::GetStatus(material_file, material_status)) {
        ZTRACE("zip_file_is_newer: missing %s or %s", archive.GetString(), material_file.GetString());
        return false;
    }
    ZTRACE("zip_file_time: %s", zip_status.m_mtime.Format("%Y:%m:%d %H:%M:%S").GetString());
    ZTRACE("kwo_matl_time: %s", material_status.m_mtime.Format("%Y:%m:%d %H:%M:%S").GetString());
    if (material_status.m_mtime < zip_status.m_mtime) return true;
    ZTRACE("Newer Material file: %s", material_file.GetString());
    return false;
}

cl_ext_image cl_select_material_dlg::get_material_thumbnail(CString reference, bool no_values, int list_index)
{
    auto redraw_preview = [this] {
        if (CWnd* preview = GetDlgItem(IDC_MATL_PREVIEW)) preview->Invalidate();
    };

    // Partner textures: nothing fills their tables, so "generic:" gives no picture and "mfgr:"
    // is taken as a file path.
    if (starts_with_lower(reference, "generic:")) return cl_ext_image();
    const bool partner = starts_with_lower(reference, "mfgr:");

    if (!partner && reference.Find('.') < 0) {
        if (reference == DEFAULT_MATERIAL_NAME) return m_default_swatch;
        double transparency = 0;
        if (list_index >= 0 && list_index < m_shown_materials.GetSize())
            transparency = 1.0 - m_shown_materials[list_index].opacity;
        cl_ext_image picture = material_colour_picture(COLORREF(zev_atoi(reference)), transparency);
        redraw_preview();
        return picture;
    }

    reference.Trim();
    // Drawing the list: a material file met earlier in this fill gives the picture it gave then.
    material_thumbnail_files* fill = no_values ? m_thumbnail_files : nullptr;
    if (fill)
        if (const cl_ext_image* kept = fill->picture_of(reference)) return *kept;
    material_thumbnail_files alone;
    material_thumbnail_files& files = fill ? *fill : alone;
    // In a fill the file was found in its folder's names already.
    if (reference.IsEmpty() || (!fill && !does_file_exist(reference, "Thumbnail file", 1))) return cl_ext_image();

    m_texture_loaded = false;
    m_current_preview.mean_lightness = m_current_preview.mean_red = m_current_preview.mean_green =
        m_current_preview.mean_blue = m_current_preview.nominal_width = 0;

    cl_ext_image picture;
    cl_zip_file zip;
    if (zip.open_zip(reference, 1, "") == 0) {
        const CString folder = files.folder();

        CString thumbnail_member = SKM_DEFAULT_THUMBNAIL;
        if (zip.open_member(SKM_PROPERTIES_MEMBER, 1, "", SKM_MEMBER_LIMIT) == 0) {
            thumbnail_member = skm_thumbnail_member_name(member_text(zip));
            zip.close_member();
        }
        if (zip.open_member(thumbnail_member, 1, "", SKM_MEMBER_LIMIT) == 0 && zip.m_length > 0) {
            const CString name = THUMBNAIL_PREFIX + base_name(reference) + ".png";
            CString thumbnail_file;
            const bool written = files.write(name, member_text(zip), thumbnail_file);
            // Shown in the list's cells and the preview: a picture larger than either is never wanted.
            // The file now holds the member's bytes; they are decoded as they are, not read back.
            const int shown = std::max({MATERIAL_THUMBNAIL_SIZE, m_preview_width, m_preview_height});
            if (written) {
                picture.load_small_buffer(reinterpret_cast<const BYTE*>(zip.m_buffer), zip.m_length, thumbnail_file, shown, shown);
                if (!picture.IsValid())
                    ZTRACE("Thumbnail of %s cannot be read: %s", reference.GetString(), thumbnail_member.GetString());
            }
            redraw_preview();
        }
        zip.close_member();

        if (!no_values) publish_skm_values(zip, reference, picture, list_index, folder);
    }
    zip.close_zip();
    if (fill) fill->keep(reference, picture);

    // The values are published to the host only when they were read: drawing thumbnails of the
    // list leaves the host's selection alone.
    if (!no_values && !m_selected_display_name.IsEmpty()) {
        set_bool("bff_is_model_material", false);
        run_script_function(zev_script::SET_MATERIAL_GLOBALS);
        if (m_initialised) run_script_function(zev_script::PLACE_SELECTED_MATERIAL);
    }
    return picture;
}

void cl_select_material_dlg::publish_skm_values(cl_zip_file& zip, const CString& reference, const cl_ext_image& picture,
                                                int list_index, const CString& folder)
{
    m_current_preview = picture;
    m_fallback_preview = picture;

    set_string("sff_material_path", "color");
    set_int("iff_material_red", 255);
    set_int("iff_material_grn", 255);
    set_int("iff_material_blu", 255);
    set_double("rff_material_x", 0);
    set_double("rff_material_y", 0);
    set_double("rff_material_alpha", 1.0);
    set_double("rff_material_refl", 0);
    set_bool("bff_material_sandpaper", false);

    cl_skm_document_values values;
    if (zip.open_member(SKM_DOCUMENT_MEMBER, 1, "", SKM_MEMBER_LIMIT) == 0) {
        values = read_skm_document_values(member_text(zip));
        zip.close_member();
    } else {
        ZTRACE("No %s in %s", SKM_DOCUMENT_MEMBER, reference.GetString());
    }
    if (!values.name.IsEmpty()) {
        m_selected_display_name = values.name;
        if (list_index >= 0 && list_index < m_shown_materials.GetSize()) m_shown_materials[list_index].name = values.name;
    }

    const cl_skm_numbers n = skm_document_numbers(values);
    set_int("iff_material_type", n.type);
    set_int("iff_material_red", n.red);
    set_int("iff_material_grn", n.green);
    set_int("iff_material_blu", n.blue);
    set_double("rff_material_x", n.x_scale);
    set_double("rff_material_y", n.y_scale);
    set_double("rff_material_alpha", 1.0 - n.transparency);
    set_double("rff_material_refl", 0);
    set_bool("bff_material_sandpaper", false);

    CString reflectivity, transparency;
    reflectivity.Format("Reflectivity: %d%%", 0);
    transparency.Format("Transparency:  %d%%", int(n.transparency * 100));

    if (!values.path.IsEmpty() &&
        zip.open_member(SKM_TEXTURE_FOLDER + values.path, 1, "", SKM_MEMBER_LIMIT) == 0 && zip.m_length > 0) {
        CString texture_file;
        texture_file.Format("%s\\%s.%s", folder.GetString(), material_safe_file_name(m_selected_display_name).GetString(),
                            texture_extension(values.path).GetString());
        if (write_member_file(zip, texture_file)) {
            set_string("sff_material_path", texture_file);
            ZTRACE("set: sff_material_path  %s  (simg)", texture_file.GetString());
            m_texture_loaded = true;
            if (m_current_preview.Load(texture_file, 0) && n.type == 2) {
                m_current_preview.colorize(RGB(n.red, n.green, n.blue), 1, 1);
                m_current_preview.save_typed(texture_file, 0);
            }
        }
    }
    zip.close_member();

    set_string("sff_material_name", m_selected_display_name);

    CString line;
    if (!values.path.IsEmpty())
        line.Format("Texture: %s  x  %s ", format_feet_inches(n.x_scale).GetString(),
                    format_feet_inches(n.y_scale).GetString());
    else
        line.Format("Color - RGB: %s, %s, %s", values.red.GetString(), values.green.GetString(), values.blue.GetString());
    if (ends_with_nocase(line, ".armaterial")) line = line.Left(line.GetLength() - 11);
    m_info_line = line;
    SetDlgItemText(IDC_MATL_INFO1, line);
    SetDlgItemText(IDC_MATL_INFO2, reflectivity);
    SetDlgItemText(IDC_MATL_INFO3, transparency);
}
