// Saved views: pictures of the model's view whose JPEG comment carries the camera as "*@Zyn;"
// lines; writing those lines, reading them back into the camera settings and their display
// texts, the point syntax (inches, feet, metres), and the folders where saved views are kept.
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"
#include "zev/base/zev_fpt.h"

class cl_dynamic_dialog;

// The marker that opens every camera line.
constexpr char SAVED_VIEW_MARKER[] = "*@Zyn;";
// The name of the view being saved before it has one.
constexpr char CURRENT_VIEW_NAME[] = "*Current View";
// Folder levels below a saved-views folder that are searched for pictures.
constexpr int SAVED_VIEWS_MAX_DEPTH = 32;

// A camera as the view lines carry it.
struct saved_view_camera {
    bool perspective = true;
    double field_of_view = 0.0;
    float eye[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    float up[3] = {0, 0, 0};
    double height = 0.0;  // inches; parallel views only
};

// What the view lines of a comment say: the camera and the display texts.
struct saved_view_reading {
    fpt eye, direction, up;
    double field_of_view = 0.0;
    double height = 0.0;
    bool perspective = false;
    bool found = false;  // a "Persp" line inside a view block
    CString name_text, persp_text, resolution_text, eye_text, dir_text, up_text, fov_text;
};
// Reads the view lines of a comment (CR LF line ends). Lengths in the display texts are shown
// metric when `metric` is set.
saved_view_reading read_view_lines(const CString& comment, const CString& view_name, bool metric);

// The view lines of a camera, each ending in CR LF (nine for a perspective view, ten for a
// parallel one).
CString make_view_comment(const saved_view_camera& camera);
// Reads the active view's camera from the host and writes its lines as the picture's comment.
// False when the picture could not be rewritten (it is then left as it was).
bool write_view_comment(const CString& jpeg_file);
// Reads the picture's view lines into the camera settings and the display texts. The view name
// "*Current View" reads the temporary picture of the view being saved; a dialog (may be null)
// shows lengths metric when the model's unit is. True when the picture holds a view.
bool set_globals_from_image_file(CString path, const CString& view_name, cl_dynamic_dialog* dialog);
// "(x, y, z)" with each coordinate in inches, feet (10') or metres (2m).
fpt parse_view_point(CString text);

// The temporary picture of the view being saved.
CString get_current_view_image();
// "<application data>\ZEV\Saved Views", made when missing; kept in slx_saved_camera_folder.
CString get_saved_views_folder();
// The folder of a category below the saved-views folder, made when missing; an empty category
// is the model's title. Folder names are made safe for files and cannot climb out ("..").
CString make_saved_view_folder(CString category);
// The model's file name without folder and extension; "Untitled" for a model never saved.
CString get_model_title();
// Appends every ".jpg" picture under the folder (depth first, in folder order) to
// saved_view_files, as "folder\name".
void find_saved_view_images(const CString& folder);

// The full paths of the saved-view pictures, refilled by the saved-views command.
extern CStringArray saved_view_files;
