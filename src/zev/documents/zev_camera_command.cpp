// The saved-views dialog command: the sub-commands, saving the host's current view as a saved
// view, applying a view's camera, browsing for a picture, and showing the selected view.
#include "zev_camera_command.h"

#include "jpeg_comments.h"
#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/stale_temps.h"
#include "platform/ui/afxcmn.h"
#include "platform/ui/winuser.h"
#include "zev/app/zev_host.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_language_handler.h"
#include "zev/base/zev_std_browse.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_image_box.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev_saved_views.h"

// Set by the first tree selection after "init" resets it. Until then thumb_select ignores
// thumbnail changes.
bool first_selection_done = false;

namespace {

constexpr char NO_VIEW_TEXT[] =
    "No Saved View information was found in:\n\n%s\n\nView information is only saved in images rendered with Zyn.";

cl_global_variable_array& store() { return get_global_variable_array(); }
CString get_text(const char* name) { return store().get_global_String(name, false, 0); }
void set_text(const char* name, const CString& v) { store().set_global_String(name, v, SAVE_NONE); }
void set_double(const char* name, double v) { store().set_global_double(name, &v, SAVE_NONE); }
void set_bool(const char* name, bool v)
{
    // The bool setting is written as one byte: 1 or 0.
    BYTE b = v ? 1 : 0;
    store().set_global_bool(name, &b, SAVE_NONE);
}

void trace_selection()
{
    ZTRACE("SET selected_model_name: %s selected_camera_name: %s", get_text("selected_model_name").GetString(),
           get_text("slx_selected_camera_name").GetString());
}

// The name between the last slash of either kind and the last dot. For example, "C:\\v\\a.b.jpg"
// gives "a.b", and a name without a dot is kept whole.
CString file_title(const CString& path)
{
    CString name = path;
    int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    if (slash >= 0) name = name.Mid(slash + 1);
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

HWND control_window(cl_dynamic_dialog* dialog, const char* sid)
{
    // Null when the dialog, the control or its window is missing.
    cl_dialog_item* item = dialog ? dialog->get_control(sid) : nullptr;
    return item ? item->GetSafeHwnd() : nullptr;
}

void enable_view_buttons(cl_dynamic_dialog* dialog, bool enable)
{
    if (!dialog) return;
    dialog->enable_control("load_camera", enable);
    dialog->enable_control("use_camera", enable);
}

// The top-level node that shows a category (" " and its name).
HTREEITEM find_category_node(HWND tree, const CString& category)
{
    if (!tree) return nullptr;
    // Category nodes are the entries with an empty name. The first one whose category matches
    // wins.
    for (const cl_camera_tree_item& e : camera_tree_items)
        if (e.name.IsEmpty() && e.category == category) return e.tree_item;
    return nullptr;
}

// The category of the tree's selected node; empty without one.
CString selected_category(cl_dynamic_dialog* dialog)
{
    HWND tree = control_window(dialog, "tree_select");
    if (!tree) return CString();
    // TVGN_CARET asks for the tree's selected node. Null when none is selected, which leaves the
    // category empty.
    HTREEITEM node = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    CString category = camera_tree_category(node);
    if (category.IsEmpty() && node) {
        // A node the dialog's file added itself: its own text.
        char text[MAX_PATH] = {};
        TVITEMA item{};
        item.mask = TVIF_TEXT;
        item.hItem = node;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        category = text;
    }
    // Trimming removes the leading blank of a node's text and any surrounding spaces.
    category.Trim();
    return category;
}

// Rebuilds the list of saved view files from the views folder, refills the tree, and then picks
// what to show from the chosen saved camera.
void refresh(cl_dynamic_dialog* dialog)
{
    enable_view_buttons(dialog, false);
    saved_view_files.RemoveAll();
    CString root = get_saved_views_folder();
    find_saved_view_images(root);
    ZTRACE("icount: %d", int(saved_view_files.GetSize()));
    fill_camera_tree(dialog);
    set_text("selected_model_name", "");
    HWND tree = control_window(dialog, "tree_select");
    CString chosen = get_text("slx_saved_camera_full");
    HTREEITEM node = nullptr;
    // When no camera is chosen or its file is gone, the category named after the model's title is
    // selected, if the tree has one.
    if (chosen.IsEmpty() || zev_access(chosen, 0) != 0) {
        CString title = get_model_title();
        node = find_category_node(tree, title);
        if (node) {
            ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
            set_text("selected_model_name", title);
        }
    } else if (chosen.Left(root.GetLength() + 1).CompareNoCase(root + "\\") == 0) {
        CString rest = chosen.Mid(root.GetLength() + 1);
        int slash = rest.ReverseFind('\\');
        CString category = slash >= 1 ? rest.Left(slash) : CString();
        node = find_category_node(tree, category);
        if (node) {
            TVITEMA item{};
            item.mask = TVIF_STATE;
            item.hItem = node;
            item.state = TVIS_SELECTED;
            item.stateMask = TVIS_SELECTED;
            ::SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
            set_text("selected_model_name", category);
        }
    } else {
        // A camera outside the views folder is shown from its own path, which show_selected_camera
        // recognises by its ".jpg" ending.
        set_text("selected_model_name", chosen);
        set_text("slx_selected_camera_name", file_title(chosen));
        show_selected_camera(dialog);
        return;
    }
    trace_selection();
    // Shown here only when no category node was found to select.
    if (!node) show_selected_camera(dialog);
}

// Returns 0 on the first selection after "init" when a model was already selected, keeping the
// camera name. Every other selection clears the camera name, shows the view and returns 1.
int tree_select(cl_dynamic_dialog* dialog, cl_dialog_item* item, const CString& begin_model)
{
    set_text("selected_model_name", "");
    if (control_window(dialog, "tree_select")) {
        CString category = selected_category(dialog);
        set_text("selected_model_name", category);
        if (!category.IsEmpty()) {
            get_saved_views_folder();
            display_cameras(dialog, item, category);
        } else {
            // With no category, the thumbnails are cleared instead of listed.
            clear_camera_thumbnails(dialog);
        }
    }
    trace_selection();
    if (!first_selection_done && !begin_model.IsEmpty()) {
        first_selection_done = true;
        return 0;
    }
    first_selection_done = true;
    set_text("slx_selected_camera_name", "");
    show_selected_camera(dialog);
    return 1;
}

int thumb_select(cl_dynamic_dialog* dialog)
{
    // Ignored until the first tree selection, so thumbnails filled during set-up do not pick a
    // camera.
    if (!first_selection_done) return 0;
    if (control_window(dialog, "tree_select")) set_text("selected_model_name", selected_category(dialog));
    HWND list = control_window(dialog, "thumbnail");
    if (!list) return 1;
    int row = int(::SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (row < 0) return 1;
    LVITEMA item{};
    char text[MAX_PATH] = {};
    item.mask = LVIF_PARAM | LVIF_TEXT;
    item.iItem = row;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    ZTRACE("index: %d", int(item.lParam));
    // Rows with a negative item value are not cameras and are passed over.
    if (item.lParam < 0) return 1;
    CString name = text;
    name.Trim();
    set_text("slx_selected_camera_name", name);
    trace_selection();
    show_selected_camera(dialog);
    return 1;
}

// The host writes its current view into the picture, and the camera lines go into its comment.
// Both happen under a temporary name beside the picture, which replaces an old picture only once
// it is whole, so a failure or a kill on the way keeps the old view.
bool save_view_picture(const CString& picture)
{
    // Removes temporary view files left beside the picture by earlier runs.
    zev_remove_stale_temps(zev_os_path(picture.GetString()), ZEV_TEMP_VIEW);
    // It ends in ".jpg" as the host picks the format by the name; the view lists pass it over.
    CString written(zev_temp_name(picture.GetString(), ZEV_TEMP_VIEW).c_str());
    // Any file left at the temporary name is removed first, so the existence check after the
    // host's save reflects only this save.
    zev_remove(written);
    if (cl_zev_host* ruby = zev_host()) ruby->save_model_image(written);
    bool saved = false;
    if (zev_access(written, 0) != 0) ZERROR("The view was not saved as a picture: %s", picture.GetString());
    else if (!write_view_comment(written)) ZERROR("Cannot write the view's camera into the picture: %s", picture.GetString());
    else if (!MoveFileExA(written, picture, MOVEFILE_REPLACE_EXISTING))
        ZERROR("Cannot replace %s: %s", picture.GetString(), get_last_error_text().GetString());
    else saved = true;
    if (!saved) zev_remove(written);
    return saved;
}

// Saves the host's view as the current-view picture, asks for a category and name in the save
// dialog, and writes the view again to the chosen file. It returns 0 on a cancel or failure, -1
// for a blank name and 1 on success.
int save_camera(cl_dialog_command* c)
{
    cl_dynamic_dialog* dialog = c->dialog;
    // The category falls back from the view category to the selected model, then to the model's
    // title.
    CString category = get_text("slx_view_category");
    if (category.IsEmpty()) category = get_text("selected_model_name");
    if (category.IsEmpty()) category = get_model_title();
    CString name = get_text("slx_view_name");
    if (name.IsEmpty()) {
        CString folder = make_saved_view_folder(category);
        // The default name is the first "View n" without a picture. When all numbers up to
        // SAVED_VIEW_MAX_NUMBER are taken, it stays at the last one, and the overwrite question
        // below covers it.
        for (int i = 1; i <= SAVED_VIEW_MAX_NUMBER; ++i) {
            name.Format("View %d", i);
            if (!does_file_exist(folder + "\\" + name + ".jpg", "VIEW FILE", 1)) break;
        }
    }
    // The current-view picture is written and shown before the save dialog opens.
    if (!save_view_picture(get_current_view_image())) return 0;
    set_text("slx_selected_camera_name", CURRENT_VIEW_NAME);
    set_text("slx_view_category", category);
    set_text("slx_view_name", name);
    show_selected_camera(dialog);

    if (c->load_dialog(SAVE_VIEW_DIALOG_NAME, dialog) == IDCANCEL) return 0;
    category = get_text("slx_view_category");
    // The name is made a valid file name and trimmed before the blank check.
    name = make_valid_file_name(get_text("slx_view_name"));
    name.Trim();
    if (name.IsEmpty()) {
        do_message_box("Could not use blank Style name.", "Save Style error", MB_OK, dialog);
        return -1;
    }
    CString picture = make_saved_view_folder(category) + "\\" + name + ".jpg";
    // An existing view is replaced only after the user answers OK.
    if (zev_access(picture, 0) == 0) {
        cl_language_handler& language = get_language_handler();
        CString question;
        question.Format(language.translate("Saved View: '%s' already exists. OK to Overwrite?").GetString(), name.GetString());
        if (do_message_box(question, language.translate("Saved View exists"), MB_OKCANCEL, dialog) != IDOK) return 0;
    }
    if (!save_view_picture(picture)) return 0;
    set_text("slx_new_camera_name", name);
    set_text("selected_model_name", category);
    ZTRACE("SET NEW CAMERA NAME: %s NEW selected_model_name: %s", name.GetString(), category.GetString());
    // Refreshing rebuilds the tree, so the new view appears in its category.
    refresh(dialog);
    return 1;
}

// Copies the current camera into the camera settings, with the target set to the eye plus the
// direction, and then has the host run the script that applies them.
int load_camera()
{
    cl_global_variable_array& s = store();
    fpt eye = s.get_global_fpt("plx_cur_camera_eye", false, 0);
    fpt dir = s.get_global_fpt("plx_cur_camera_dir", false, 0);
    fpt up = s.get_global_fpt("plx_cur_camera_up", false, 0);
    bool perspective = s.get_global_bool("blx_cur_camera_persp", false, 0) != 0;
    double fov = s.get_global_double("rlx_cur_camera_fov", false, 0);
    double height = s.get_global_double("rlx_cur_camera_height", false, 0);
    set_double("rlx_camera_eye_x", eye.x);
    set_double("rlx_camera_eye_y", eye.y);
    set_double("rlx_camera_eye_z", eye.z);
    set_double("rlx_camera_target_x", eye.x + dir.x);
    set_double("rlx_camera_target_y", eye.y + dir.y);
    set_double("rlx_camera_target_z", eye.z + dir.z);
    set_double("rlx_camera_up_x", up.x);
    set_double("rlx_camera_up_y", up.y);
    set_double("rlx_camera_up_z", up.z);
    set_double("rlx_camera_fov", fov);
    set_double("rlx_camera_height", height);
    set_bool("blx_camera_is_persp", perspective);
    if (cl_zev_host* host = zev_host()) host->run_script_text("rb_set_view2");
    return 1;
}

int browse(cl_dynamic_dialog* dialog)
{
    CString picture;
    // A cancelled browse returns 1 and changes nothing.
    if (!browse_for_file(dialog, "View Image File", get_text("slx_saved_camera_full"), picture, "jpg", 0)) return 1;
    // The view blocks of the comment: "View:" opens one, "Sun:" closes it.
    CString rest = read_jpeg_comment(picture);
    bool in_view = false, found = false, perspective = false;
    double height = 0;
    while (!rest.IsEmpty()) {
        // Lines end at CRLF, and the last line without one is taken whole.
        int end = rest.Find("\r\n");
        CString line = end >= 0 ? rest.Left(end) : rest;
        rest = end >= 0 ? rest.Mid(end + 2) : CString();
        line.Trim();
        // Only lines that begin with the saved-view marker are looked at; the rest are skipped.
        if (line.Find(SAVED_VIEW_MARKER) != 0) continue;
        line = line.Mid(int(sizeof SAVED_VIEW_MARKER) - 1);
        line.Trim();
        if (line.Find("View:") == 0) in_view = true;
        else if (line.Find("Sun:") == 0) in_view = false;
        else if (in_view) {
            int colon = line.Find(':');
            if (colon < 1) continue;
            CString key = line.Left(colon);
            // The line read as the only line of a view block.
            saved_view_reading r = read_view_lines(
                zev_format("%sView:\r\n%s%s\r\n", SAVED_VIEW_MARKER, SAVED_VIEW_MARKER, line.GetString()), "", false);
            // Only a "Persp" line marks the picture as holding a view. A block with other keys but
            // no "Persp" still counts as not found.
            if (key == "Persp") {
                found = true;
                perspective = r.perspective;
            } else if (key == "Height") {
                height = r.height;
            }
        }
    }
    if (!found) {
        do_message_box(zev_format(NO_VIEW_TEXT, picture.GetString()), "Use Saved View", MB_OK, dialog);
        return 0;
    }
    // A parallel view with no saved height gets a warning, and only OK goes on to load it.
    if (!perspective && height == 0) {
        CString warning;
        warning.Format("%s%s%s%s%s%s", "The selected image is a Parallel Camera view",
                       "\nthat was saved before we started saving the", "\ncamera height in the image parameters.",
                       "\n\nA 'Zoom Extents' will be called is this view", "\nis applied, or used for rendering.",
                       "\n\nClick OK to load this view.");
        if (do_message_box(warning, "Load Saved View", MB_OK, dialog) != IDOK) return 0;
    }
    // The picture's own path becomes the selected model, so show_selected_camera loads this file
    // directly.
    set_text("selected_model_name", picture);
    set_text("slx_selected_camera_name", file_title(picture));
    trace_selection();
    show_selected_camera(dialog);
    if (HWND list = control_window(dialog, "thumbnail")) {
        int row = int(::SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
        // The thumbnail selection is cleared, because the shown view no longer comes from the
        // list.
        if (row >= 0) {
            LVITEMA item{};
            item.stateMask = LVIS_SELECTED;
            item.state = 0;
            ::SendMessageA(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
            ::InvalidateRect(list, nullptr, FALSE);
        }
    }
    if (dialog && dialog->GetSafeHwnd()) dialog->UpdateData(FALSE);
    return 1;
}

// Needs a chosen saved picture other than the current view. It then marks the saved camera for
// use, refreshes the set-up dialog if it is open and closes this dialog.
int use_camera(cl_dynamic_dialog* dialog)
{
    CString picture = get_text("slx_camera_image_full");
    CString name = get_text("slx_camera_name");
    if (picture.IsEmpty() || name == CURRENT_VIEW_NAME) {
        do_message_box("Select a Saved View to use for rendering.", "Saved Views", MB_OK, dialog);
        return 0;
    }
    set_bool("blx_use_saved_camera", true);
    set_text("slx_saved_camera", name);
    set_text("slx_saved_camera_full", picture);
    if (cl_dynamic_dialog* setup = get_dialog_table().find_dialog(SETUP_TAB_DIALOG_NAME)) setup->refresh_dialog();
    if (dialog) dialog->OnCancel();
    return 1;
}

}  // namespace

// Works out the picture from the selection and shows it. Examples: the current-view name gives the
// current view's picture, a model ending in ".jpg" is used as the path itself, and model "House"
// with name "View 2" gives the House folder's "View 2.jpg".
void show_selected_camera(cl_dynamic_dialog* dialog)
{
    CString model = get_text("selected_model_name");
    CString name = get_text("slx_selected_camera_name");
    CString lower = model;
    lower.MakeLower();
    CString picture;
    if (name == CURRENT_VIEW_NAME) picture = get_current_view_image();
    else if (lower.GetLength() >= 4 && lower.Right(4) == ".jpg") picture = model;
    else picture = make_saved_view_folder(model) + "\\" + name + ".jpg";
    // Found only when set_globals_from_image_file reads view settings from the picture. The image
    // is shown only then, and only if it loads.
    bool found = set_globals_from_image_file(picture, name, dialog);
    bool shown = false;
    if (found && dialog) {
        cl_fast_image image;
        if (SUCCEEDED(image.Load(picture)) && !image.IsNull()) {
            if (cl_image_box* box = dialog->get_image_box("model_image")) shown = box->set_image_from_fast_image(image);
        }
    }
    if (dialog) {
        // The image box is hidden and the view buttons disabled whenever nothing is shown.
        dialog->hide_control("model_image", !shown);
        enable_view_buttons(dialog, shown);
        dialog->refresh_dialog();
    }
    // The no-view message appears only for a picture that exists but gave no view settings.
    if (!found && zev_access(picture, 0) == 0)
        do_message_box(zev_format(NO_VIEW_TEXT, picture.GetString()), "Use Saved View", MB_OK, dialog);
}

int dc_skp_cameras(cl_dialog_command* c)
{
    cl_dynamic_dialog* dialog = c->dialog;
    CString sub = c->get_string_parameter(1, "");
    // The selected model is taken before any sub-command changes it. tree_select uses it to tell
    // the first selection made during set-up.
    CString begin_model = get_text("selected_model_name");
    ZTRACE("SCMD: %s selected_model_name: %s selected_camera_name: %s", sub.GetString(), begin_model.GetString(),
           get_text("slx_selected_camera_name").GetString());
    if (sub == "init") {
        first_selection_done = false;
        set_text("selected_model_name", "");
        set_text("slx_selected_camera_name", "");
        refresh(dialog);
        return 1;
    }
    if (sub == "tree_select") return tree_select(dialog, c->item, begin_model);
    if (sub == "thumb_select") return thumb_select(dialog);
    if (sub == "save_camera") return save_camera(c);
    if (sub == "load_camera") return load_camera();
    if (sub == "browse") return browse(dialog);
    if (sub == "use_camera") return use_camera(dialog);
    // Unknown sub-commands return 1.
    return 1;
}
