// Saved views: the camera lines written into a view's picture and read back into the camera
// settings, the point syntax, and the saved-view folders.
#include "zev_saved_views.h"

#include "jpeg_comments.h"
#include "platform/fileapi.h"
#include "platform/stale_temps.h"
#include "zev/app/zev_host.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_length_units.h"

// Full paths of the saved-view pictures. find_saved_view_images adds to this list, and the tree
// and thumbnail code read it.
CStringArray saved_view_files;

namespace {

// Inches in a metre and in a foot.
constexpr double INCHES_PER_METRE = 39.37007874015748;
constexpr double INCHES_PER_FOOT = 12.0;
// Gives the metres written beside a parallel view's height in inches.
constexpr double METRES_PER_INCH = 0.0254;

cl_global_variable_array& store() { return get_global_variable_array(); }

void set_double(const char* name, double value) { store().set_global_double(name, &value, SAVE_NONE); }
void set_bool(const char* name, bool value)
{
    BYTE b = value ? 1 : 0;
    store().set_global_bool(name, &b, SAVE_NONE);
}
void set_point(const char* name, const fpt& p) { store().set_global_fpt(name, &p, SAVE_NONE); }
void set_text(const char* name, const CString& value) { store().set_global_String(name, value, SAVE_NONE); }

// A marker line: SAVED_VIEW_MARKER, the label, then CRLF. An empty label gives the line that ends
// a view block for read_view_lines.
CString marker_line(const char* label) { return zev_format("%s%s\r\n", SAVED_VIEW_MARKER, label); }

// A coordinate of the point syntax: "10'" feet, "2m" metres, else inches.
double view_coordinate(CString text)
{
    // A trailing ' means feet, so "10'" gives 120 inches. A trailing m means metres, so "2m" gives
    // about 78.74 inches. Anything else is read as inches.
    text.Trim();
    int n = text.GetLength();
    if (n > 0 && text[n - 1] == '\'') return zev_atof(text.Left(n - 1)) * INCHES_PER_FOOT;
    if (n > 0 && text[n - 1] == 'm') return zev_atof(text.Left(n - 1)) * INCHES_PER_METRE;
    return zev_atof(text);
}

// True only when start begins at position 0 of text.
bool begins_with(const CString& text, const char* start) { return text.Find(start) == 0; }

// Letters safe in a folder name, and no component that climbs out.
CString safe_category(const CString& category)
{
    // Each component goes through make_valid_file_name and is trimmed. Empty, "." and ".."
    // components are dropped, so "House/../ Floor 1 " becomes "House\Floor 1".
    CString out;
    CString rest = category;
    rest.Replace('/', '\\');
    int start = 0;
    for (CString part = rest.Tokenize("\\", start); start >= 0; part = rest.Tokenize("\\", start)) {
        part = make_valid_file_name(part);
        part.Trim();
        if (part.IsEmpty() || part == "." || part == "..") continue;
        if (!out.IsEmpty()) out += "\\";
        out += part;
    }
    return out;
}

}  // namespace

// Builds one view block: a View: line, Persp as 1 or 0, Eye and Dir each twice, Up, and FOV. A
// parallel view adds a Height line in metres and inches. An empty marker line closes the block.
// read_view_lines parses the points from the precise Eye and Dir lines and shows the plain Eye2
// and Dir2 forms.
CString make_view_comment(const saved_view_camera& c)
{
    CString text = marker_line("View:");
    text += zev_format("%s%s %d\r\n", SAVED_VIEW_MARKER, "Persp:", c.perspective ? 1 : 0);
    text += zev_format("%s%s %s\r\n", SAVED_VIEW_MARKER, "Eye:", float3_to_text_precise(c.eye).GetString());
    text += zev_format("%s%s %s\r\n", SAVED_VIEW_MARKER, "Eye2:", float3_to_text(c.eye).GetString());
    text += zev_format("%s%s %s\r\n", SAVED_VIEW_MARKER, "Dir:", float3_to_text_precise(c.direction).GetString());
    text += zev_format("%s%s %s\r\n", SAVED_VIEW_MARKER, "Dir2:", float3_to_text(c.direction).GetString());
    text += zev_format("%s%s %s\r\n", SAVED_VIEW_MARKER, "Up:", float3_to_text_precise(c.up).GetString());
    text += zev_format("%s%s %f\r\n", SAVED_VIEW_MARKER, "FOV:", c.field_of_view);
    if (!c.perspective)
        text += zev_format("%s%s %fm (%f\")\r\n", SAVED_VIEW_MARKER, "Height:", c.height * METRES_PER_INCH, c.height);
    text += marker_line("");
    return text;
}

// Writes the host's current camera into the picture's comment. It returns false without a host,
// and otherwise whatever write_jpeg_comment returns.
bool write_view_comment(const CString& jpeg_file)
{
    cl_zev_host* ruby = zev_host();
    if (!ruby) {
        ZERROR("Cannot read the view's camera without Ruby: %s", jpeg_file.GetString());
        return false;
    }
    // The active view's camera supplies the projection and, for a parallel view, the height. Eye,
    // direction and up come from the host's own getters.
    zev_host_value camera = ruby->run_func0(ruby->run_func0(ruby->get_active_model(), "active_view"), "camera");
    saved_view_camera c;
    c.perspective = ruby->value_to_bool(ruby->run_func0(camera, "perspective?"));
    c.field_of_view = ruby->get_sketchup_view_fov();
    fpt32 eye = ruby->get_sketchup_camera_eye(), dir = ruby->get_sketchup_camera_direction(),
          up = ruby->get_sketchup_camera_up();
    const fpt32* from[3] = {&eye, &dir, &up};
    float* to[3] = {c.eye, c.direction, c.up};
    for (int i = 0; i < 3; ++i) {
        to[i][0] = from[i]->x;
        to[i][1] = from[i]->y;
        to[i][2] = from[i]->z;
    }
    if (!c.perspective) c.height = ruby->value_to_double(ruby->run_func0(camera, "height"));
    return write_jpeg_comment(jpeg_file, make_view_comment(c));
}

// Reads "(x, y, z)" with optional parentheses: x and y end at a comma, and z takes the rest.
// "(10', 2m, 36)" gives 120, about 78.74 and 36 inches. A missing comma leaves that coordinate as
// constructed and passes the remaining text on.
fpt parse_view_point(CString text)
{
    fpt p;
    text.Trim();
    if (text.GetLength() > 0 && text[0] == '(') text = text.Mid(1);
    if (text.GetLength() > 0 && text[text.GetLength() - 1] == ')') text = text.Left(text.GetLength() - 1);
    double* component[2] = {&p.x, &p.y};
    for (double* c : component) {
        int comma = text.Find(',');
        if (comma < 0) continue;
        *c = view_coordinate(text.Left(comma));
        text = text.Mid(comma + 1);
    }
    p.z = view_coordinate(text);
    return p;
}

// The temporary folder without trailing slashes, plus a fixed file name. The current view's camera
// is read from this picture.
CString get_current_view_image()
{
    CString folder = get_temporary_directory();
    while (folder.GetLength() > 0 && (folder[folder.GetLength() - 1] == '\\' || folder[folder.GetLength() - 1] == '/'))
        folder = folder.Left(folder.GetLength() - 1);
    return folder + "\\zev_temp_camera_image.jpg";
}

// Scans the comment line by line. A Resolution line counts wherever it appears. Other lines count
// only after a View line, until an empty marker line or a Sun line. A Persp line marks the view as
// found and sets its name and projection text.
saved_view_reading read_view_lines(const CString& comment, const CString& view_name, bool metric)
{
    saved_view_reading r;
    CString rest = comment;
    bool in_view = false;
    while (!rest.IsEmpty()) {
        CString line;
        int end = rest.Find("\r\n");
        if (end == 0) {  // an empty line: nothing to read on it
            rest = rest.Mid(2);
            continue;
        }
        if (end > 0) {
            // The line is cut with its CRLF, which Trim then removes. A last line without CRLF is
            // taken whole.
            line = rest.Left(end + 2);
            rest = rest.Mid(end + 2);
        } else {
            line = rest;
            rest.Empty();
        }
        line.Trim();
        if (!begins_with(line, SAVED_VIEW_MARKER)) continue;
        // Strips the marker; the size of the marker includes its terminating null, hence the minus
        // one.
        line = line.Mid(int(sizeof SAVED_VIEW_MARKER) - 1);
        line.Trim();
        if (begins_with(line, "Resolution:")) {
            r.resolution_text = line;
            continue;
        }
        if (begins_with(line, "View:")) {
            in_view = true;
            continue;
        }
        if (!in_view) continue;
        // An empty marker line, like the one make_view_comment ends with, or a Sun line closes the
        // block.
        if (line.IsEmpty() || begins_with(line, "Sun:")) break;
        int colon = line.Find(':');
        if (colon < 1) continue;
        CString key = line.Left(colon);
        CString value = line.Mid(colon + 1);
        value.Trim();
        if (key == "Persp") {
            r.perspective = zev_atoi(value) != 0;
            r.found = true;
            r.name_text = view_name;
            r.persp_text = r.perspective ? "Perspective View" : "Parallel View";
        } else if (key == "Eye" || key == "Eye2") {
            // A value holding both 'm' and '(' is split: the metric part before the parenthesis,
            // or the parenthesised part when units are not metric. Since Eye2 follows Eye, the
            // shown text comes from Eye2 while the point comes from Eye.
            r.eye_text = "Eye: " + value;
            int m = value.Find('m'), paren = value.Find('(');
            if (m >= 1 && paren >= 1) r.eye_text = "Eye: " + (metric ? value.Left(paren) : value.Mid(paren));
            if (key == "Eye") {
                // Mid(4) keeps the blank after "Eye:", which parse_view_point trims.
                r.eye = parse_view_point(r.eye_text.Mid(4));
                double e[3] = {r.eye.x, r.eye.y, r.eye.z};
                ZTRACE("EYE: %s <> %s", r.eye_text.GetString(), double3_to_text(e).GetString());
            }
        } else if (key == "Dir" || key == "Dir2") {
            r.dir_text = "Dir: " + value;
            if (key == "Dir") {
                r.direction = parse_view_point(r.dir_text.Mid(4));
                double d[3] = {r.direction.x, r.direction.y, r.direction.z};
                ZTRACE("DIR: %s <> %s", r.dir_text.GetString(), double3_to_text(d).GetString());
            }
        } else if (key == "Up") {
            r.up_text = "Up: " + value;
            r.up = parse_view_point(r.up_text.Mid(3));
            double u[3] = {r.up.x, r.up.y, r.up.z};
            ZTRACE("UP: %s <> %s", r.up_text.GetString(), double3_to_text(u).GetString());
        } else if (key == "Height") {
            // Worked through "0.254000m (10.000000")": metres becomes "0.254000m". The rest is
            // trimmed to "(10.000000")", its parentheses are removed to give "10.000000"", and the
            // quote is dropped, giving height 10. The shown height is the metres, or the inch text
            // with its quote.
            int m = value.Find('m');
            if (m >= 1) {
                CString metres = value.Left(m + 1);
                metres.Trim();
                CString inches = value.Mid(m + 1);
                inches.Trim();
                inches = inches.GetLength() >= 2 ? inches.Mid(1, inches.GetLength() - 2) : CString();
                r.height = zev_atof(inches.Left(std::max(0, inches.GetLength() - 1)));
                r.persp_text += ", Ht: " + (metric ? metres : inches);
            }
        } else if (key == "FOV") {
            int paren = value.Find('(');
            // Anything from a parenthesis on is dropped before the FOV is read.
            if (paren >= 1) value = value.Left(paren);
            r.fov_text = "FOV: " + value;
            r.field_of_view = zev_atof(value);
            ZTRACE("fov: %s <> %f", r.fov_text.GetString(), r.field_of_view);
        }
    }
    // Without a Persp line, the name, projection, resolution, eye, direction and FOV texts are
    // emptied, so a picture with no view shows none of them.
    if (!r.found) {
        r.name_text.Empty();
        r.persp_text.Empty();
        r.resolution_text.Empty();
        r.eye_text.Empty();
        r.dir_text.Empty();
        r.fov_text.Empty();
    }
    return r;
}

// Loads a picture's view into the camera globals. When a view is found, the current-camera values
// are set, with the target at eye plus direction: eye (0,0,60) and direction (1,0,0) give target
// (1,0,60). The shown texts and the picture path are set in every case.
bool set_globals_from_image_file(CString path, const CString& view_name, cl_dynamic_dialog* dialog)
{
    // The current view is read from the temporary picture instead of from the given path.
    if (view_name == CURRENT_VIEW_NAME) path = get_current_view_image();
    // The texts are metric only when there is a dialog and the current units are metric.
    const bool metric = dialog && get_current_units().is_metric();
    saved_view_reading r;
    // A missing file leaves the reading at its defaults, so the view counts as not found.
    if (zev_access(path, 0) == 0) r = read_view_lines(read_jpeg_comment(path), view_name, metric);
    if (r.found) {
        const fpt& eye = r.eye;
        const fpt& dir = r.direction;
        set_point("plx_cur_camera_eye", eye);
        set_point("plx_cur_camera_dir", dir);
        set_point("plx_cur_camera_up", r.up);
        set_bool("blx_cur_camera_persp", r.perspective);
        set_double("rlx_cur_camera_fov", r.field_of_view);
        set_double("rlx_cur_camera_height", r.height);
        set_double("rlx_camera_eye_x", eye.x);
        set_double("rlx_camera_eye_y", eye.y);
        set_double("rlx_camera_eye_z", eye.z);
        set_double("rlx_camera_target_x", eye.x + dir.x);
        set_double("rlx_camera_target_y", eye.y + dir.y);
        set_double("rlx_camera_target_z", eye.z + dir.z);
        set_double("rlx_camera_up_x", r.up.x);
        set_double("rlx_camera_up_y", r.up.y);
        set_double("rlx_camera_up_z", r.up.z);
        set_double("rlx_camera_fov", r.field_of_view);
        set_bool("blx_camera_is_persp", r.perspective);
        set_double("rlx_camera_height", r.height);
    }
    set_text("slx_camera_name", r.name_text);
    set_text("slx_camera_persp", r.persp_text);
    set_text("slx_camera_pixels", r.resolution_text);
    set_text("slx_camera_eye", r.eye_text);
    set_text("slx_camera_dir", r.dir_text);
    set_text("slx_camera_fov", r.fov_text);
    set_text("slx_camera_image_full", path);
    return r.found;
}

// Makes each level of the folder on every call and records the folder in slx_saved_camera_folder.
CString get_saved_views_folder()
{
    CString appdata = get_appdata_folder();
    zev_mkdir(appdata);
    zev_mkdir(appdata + "\\ZEV");
    CString folder = appdata + "\\ZEV" + "\\Saved Views";
    zev_mkdir(folder);
    set_text("slx_saved_camera_folder", folder);
    return folder;
}

// The folder of a category, made level by level. An empty category uses the model's title, and a
// category with no usable component falls back to the saved-views folder itself.
CString make_saved_view_folder(CString category)
{
    if (category.IsEmpty()) category = get_model_title();
    CString folder = get_saved_views_folder();
    CString safe = safe_category(category);
    if (safe.IsEmpty()) return folder;
    CString path = folder;
    int start = 0;
    for (CString part = safe.Tokenize("\\", start); start >= 0; part = safe.Tokenize("\\", start)) {
        path += "\\" + part;
        _mkdir(path);
    }
    return path;
}

// The model file's name without its folder or extension, or "Untitled" when there is no host or no
// path.
CString get_model_title()
{
    CString path;
    if (cl_zev_host* ruby = zev_host()) path = ruby->get_sketchup_model_path();
    path.Replace('/', '\\');
    int slash = path.ReverseFind('\\');
    CString name = slash >= 0 ? path.Mid(slash + 1) : path;
    int dot = name.ReverseFind('.');
    if (dot >= 0) name = name.Left(dot);
    return name.IsEmpty() ? CString("Untitled") : name;
}

namespace {

// Accepts a path that starts with "/", or a "C:\..." form with something after the drive's slash.
// Any other form, such as a relative path, is not searched.
bool has_drive_letter(const CString& folder)
{
    if (folder.GetLength() > 0 && folder[0] == '/') return true;  // a local Linux path
    return folder.Find('\\') >= 0 && folder.GetLength() >= 4 && folder[1] == ':' && folder[2] == '\\';
}

// Adds every .jpg file (in any case) below the folder to saved_view_files, going into subfolders
// up to SAVED_VIEWS_MAX_DEPTH levels. The list is not emptied first.
void find_images(const CString& folder, int depth)
{
    if (depth > SAVED_VIEWS_MAX_DEPTH || !has_drive_letter(folder)) return;
    DIR dir;
    if (!dir.open_dir(folder)) return;
    while (dir.read_dir()) {
        CString path = zev_format("%s\\%s", folder.GetString(), dir.name.GetString());
        if (dir.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            find_images(path, depth + 1);
        } else {
            CString lower = dir.name;
            lower.MakeLower();
            // A picture being saved, under its temporary name, is no view yet.
            bool saving = zev_is_temp_name(dir.name.GetString(), ZEV_TEMP_VIEW);
            if (!saving && lower.GetLength() >= 4 && lower.Right(4) == ".jpg") saved_view_files.Add(path);
        }
    }
}

}  // namespace

// The search starts at depth 0, so the depth limit counts from the given folder.
void find_saved_view_images(const CString& folder) { find_images(folder, 0); }
