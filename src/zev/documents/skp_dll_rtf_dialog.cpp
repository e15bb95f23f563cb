// The sign dialog's command: starting the outside editor and reading back its options, showing
// the sign's picture, and the sign's size from the picture, its scale and units.
#include <algorithm>
#include <cmath>

#include "platform/process.h"
#include "platform/profile.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/winuser.h"
#include "platform/winapp.h"
#include "skp_dll_rtf.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_image_box.h"
#include "zev/imaging/zev_ext_image.h"
#include "zev_hex_encode.h"

namespace {

// The editor is looked at this often while it runs (milliseconds).
constexpr DWORD RTF_EDITOR_POLL_MS = 25;
// Unit choices of the two unit lists: 0 inches, 1 feet, 2 millimetres, 3 centimetres, 4 metres.
constexpr int RTF_UNIT_COUNT = 5;

// Every setting of the sign dialog lives in the shared global variable table; the setters pass
// SAVE_NONE, and the readers pass false and 0 as the defaults.
cl_global_variable_array& store() { return get_global_variable_array(); }
int get_int(const char* name) { return store().get_global_int(name, false, 0); }
double get_double(const char* name) { return store().get_global_double(name, false, 0); }
void set_int(const char* name, int v) { store().set_global_int(name, &v, SAVE_NONE); }
void set_double(const char* name, double v) { store().set_global_double(name, &v, SAVE_NONE); }
void set_text(const char* name, const CString& v) { store().set_global_String(name, v, SAVE_NONE); }

// Each falls back to an empty string when there is no application object or it has no key or
// profile name, so the profile calls always get a non-null string.
const char* registry_key() { return AfxGetApp() && AfxGetApp()->m_pszRegistryKey ? AfxGetApp()->m_pszRegistryKey : ""; }
const char* profile_name() { return AfxGetApp() && AfxGetApp()->m_pszProfileName ? AfxGetApp()->m_pszProfileName : ""; }

// Inches of a printed length in the print-out unit, and of a model length in the model unit.
double printout_factor(int unit)
{
    // Units outside 1 to 4, including 0 (inches), give 1.0. For example, millimetres (2) give
    // 25.4, the millimetres in one inch.
    switch (unit) {
    case 1: return 1.0 / 12.0;
    case 2: return 25.4;
    case 3: return 2.54;
    case 4: return 0.0254;
    default: return 1.0;
    }
}
double model_factor(int unit)
{
    // Same unit numbering as printout_factor, but this gives inches per model unit: feet (1) give
    // 12, metres (4) give 39.37.
    switch (unit) {
    case 1: return 12.0;
    case 2: return 0.03937007874015748;
    case 3: return 0.39370078740157477;
    case 4: return 39.37007874015748;
    default: return 1.0;
    }
}

// A snapshot of the sign's settings. The model unit's default of 1 lasts only until read_state
// fills every field from the table.
struct sign_state {
    CString picture, document;
    int printout_unit = 0, model_unit = 1;
    bool override_scale = false;
    bool in_edit = false;
    int try_number = 0;
};

// Reads every field afresh, so a call made after do_getvals sees what the user has just typed.
sign_state read_state()
{
    sign_state s;
    s.picture = store().get_global_String("srtf_image_file", false, 0);
    s.document = store().get_global_String("srtf_file", false, 0);
    s.printout_unit = get_int("irtf_prtout_unit");
    s.model_unit = get_int("irtf_skpout_unit");
    s.override_scale = store().get_global_bool("brtf_override_scale", false, 0) != 0;
    s.in_edit = get_int("in_edit_dialog") != 0;
    s.try_number = get_int("irtf_try");
    return s;
}

// True when a picture path is set and zev_access reports it with 0.
bool picture_exists(const sign_state& s) { return !s.picture.IsEmpty() && zev_access(s.picture, 0) == 0; }

// The selection of a visible unit list, when it names a unit.
void unit_from_list(cl_dynamic_dialog* dialog, const char* sid, int& unit)
{
    cl_dialog_item* item = dialog ? dialog->get_control(sid) : nullptr;
    // Hidden lists are passed over, so a unit list the dialog does not show never overrides the
    // stored setting.
    if (!item || !item->GetSafeHwnd() || !item->IsWindowVisible()) return;
    int row = int(item->SendMessage(CB_GETCURSEL, 0, 0));
    // A row outside 0 to 4, such as CB_ERR (-1) when nothing is selected, leaves the unit as read
    // from the settings.
    if (row >= 0 && row < RTF_UNIT_COUNT) unit = row;
}

void show_double(cl_dynamic_dialog* dialog, const char* sid, double value)
{
    // Writes only when the box exists, so update also runs for dialogs that lack some of the size
    // boxes.
    if (dialog && dialog->get_control(sid)) dialog->set_item_real(sid, value);
}

// Showing a size changes its box, whose change runs "update" again: that inner run is skipped.
bool g_updating = false;

// Works out the sign's size, or its model scale, from the picture's pixels, the two scale values
// and their units, and then enables the controls. The guard is reset by done_guard's destructor on
// every return path.
void update(cl_dynamic_dialog* dialog, sign_state& s)
{
    if (g_updating) return;
    g_updating = true;
    struct done_guard {
        ~done_guard() { g_updating = false; }
    } done;
    // The dialog's values go into the settings first, so read_state below reflects the user's
    // latest input.
    if (dialog) dialog->do_getvals(DO_DIALOG_AND_CONNECTED);
    s = read_state();
    unit_from_list(dialog, "prtout", s.printout_unit);
    unit_from_list(dialog, "skpout", s.model_unit);

    double printout_value = get_double("rrtf_prtout_val");
    // The !(x > 0) form also catches NaN. Zero, negative or NaN values become 1, so the divisions
    // below never divide by zero.
    if (!(printout_value > 0)) {
        set_double("rrtf_prtout_val", printout_value = 1.0);
        show_double(dialog, "prtout_val", printout_value);
    }
    double model_value = get_double("rrtf_skpout_val");
    if (!(model_value > 0)) {
        set_double("rrtf_skpout_val", model_value = 1.0);
        show_double(dialog, "skpout_val", model_value);
    }
    double width = get_double("rrtf_sign_width"), height = get_double("rrtf_sign_height");
    double last_width = get_double("rrtf_last_sign_width"), last_height = get_double("rrtf_last_sign_height");
    // Keeps the aspect ratio of the previous run. With a last size of 10 by 5 (ratio 0.5),
    // changing the width to 20 sets the height to 10. Changing only the height to 8 sets the width
    // to 16. If neither changed, nothing moves.
    if (s.override_scale && last_width != 0 && last_height != 0) {
        double ratio = last_height / last_width;
        if (width == last_width && height != last_height) {
            width = height / ratio;
            set_double("rrtf_sign_width", width);
            show_double(dialog, "width", width);
        } else if (width != last_width) {
            height = width * ratio;
            set_double("rrtf_sign_height", height);
            show_double(dialog, "height", height);
        }
    }
    double pf = printout_factor(s.printout_unit), mf = model_factor(s.model_unit);
    double picture_width = get_double("rrtf_img_width"), picture_height = get_double("rrtf_img_height");
    if (s.override_scale) {
        if (picture_height > 0) {
            // The model scale that gives the sign's height: the inverse of the size below.
            double value = height * printout_value / picture_height / RTF_INCHES_PER_PIXEL / pf / mf;
            value = std::trunc(value * 1000) / 1000;
            if (std::isfinite(value)) {
                set_double("rrtf_skpout_val", value);
                show_double(dialog, "skpout_val", value);
            }
        }
    } else {
        // Worked example: model value 1, print-out value 1, both units inches, picture 960 by 480
        // pixels: factor 0.0052083 gives a sign of 5 by 2.5 inches.
        double factor = model_value / printout_value * pf * mf * RTF_INCHES_PER_PIXEL;
        width = factor * picture_width;
        height = factor * picture_height;
        set_double("rrtf_sign_width", width);
        set_double("rrtf_sign_height", height);
        show_double(dialog, "width", width);
        show_double(dialog, "height", height);
    }

    if (dialog) {
        bool have = picture_exists(s);
        // Without a picture, placement and orientation controls stay off. The scale boxes are
        // editable only when the scale is not overridden, and width and height only when it is.
        for (const char* sid : {"place", "ori_bmp", "ori_bmp2", "ori_bmp3", "ori_bmp4", "orient", "orient2", "orient3",
                                "orient4", "glue", "always_face", "offset", "override"})
            dialog->enable_control(sid, have);
        for (const char* sid : {"skpout", "prtout", "prtout_val", "skpout_val"})
            dialog->enable_control(sid, have && !s.override_scale);
        for (const char* sid : {"width", "height"}) dialog->enable_control(sid, have && s.override_scale);
        // The component name is locked while a sign is edited on its first try (try number 0 or
        // 1).
        dialog->enable_control("component_name", !(s.in_edit && s.try_number <= 1));
    }
    // Re-read because the branches above may have stored new sizes. These become the last sizes
    // that the ratio test compares against on the next run; zero sizes are not recorded.
    width = get_double("rrtf_sign_width");
    height = get_double("rrtf_sign_height");
    if (width != 0 && height != 0) {
        set_double("rrtf_last_sign_width", width);
        set_double("rrtf_last_sign_height", height);
    }
}

// The editor's options back into their settings.
void read_editor_options(cl_dynamic_dialog* dialog, COLORREF passed)
{
    // The editor's background colour from its profile, with the colour passed to the editor as the
    // default when the entry is missing.
    COLORREF colour = COLORREF(zev_app_profile_get_int(registry_key(), profile_name(), "Options", "back_color", int(passed)));
    store().set_global_COLORREF("crtf_back_color", &colour, SAVE_NONE);
    if (dialog) {
        int shown = int(colour);
        dialog->set_item_check("back_color", &shown);
    }
    const struct {
        const char* section;
        const char* entry;
        const char* setting;
    } numbers[] = {{"Options", "WordSel", "irtf_wordsel"},
                   {"Options", "Units", "irtf_szunits"},
                   {"Options", "Maximized", "irtf_maximized"},
                   {"RTF", "Wrap", "irtf_wordwrap"}};
    // The current value of each setting is its default, so a missing profile entry leaves that
    // setting unchanged.
    for (const auto& n : numbers)
        set_int(n.setting, int(zev_app_profile_get_int(registry_key(), profile_name(), n.section, n.entry, get_int(n.setting))));
    const struct {
        const char* section;
        const char* entry;
        const char* setting;
        const char* hex_name;
        const char* missing;
    } blocks[] = {
        {"Options", "FrameRect", "srtf_szFrameRect", "sFrameRect", "Could not GetProfileBinary for: Options FrameRect"},
        {"Options", "PageMargin", "srtf_szPageMargin", "sPageMargin", "Could not GetProfileBinary for: Options PageMargin s"},
        {"RTF", "Layout2", "srtf_szRTF_Layout1", "sRTF_Layout1", "Could not GetProfileBinary for szLayout1"},
        {"RTF", "LayoutAux2", "srtf_szRTF_Layout2", "sRTF_Layout2", "Could not GetProfileBinary for RTF_Layout2"},
    };
    // Each binary block is hex-coded under its own name into a text setting. A missing block is
    // reported and its setting left unchanged, as it also is when encoding gives null.
    for (const auto& b : blocks) {
        std::string data;
        if (!zev_app_profile_get_binary(registry_key(), profile_name(), b.section, b.entry, data)) {
            ZERROR("%s", b.missing);
            continue;
        }
        cl_hex_encode coder;
        const char* hex = coder.encode_hex_string(b.hex_name, reinterpret_cast<const BYTE*>(data.data()), int(data.size()));
        if (hex) set_text(b.setting, hex);
    }
}

// Runs the editor on the sign's picture and waits for it: -1 when there is no editor, 1 when it
// left a picture, 0 otherwise.
int run_editor(cl_dynamic_dialog* dialog, const sign_state& s)
{
    // The editor is looked for in the install folder. When it is missing, -1 tells create to stop
    // without reading anything back.
    CString program = zev_format("%s\\%s", get_install_folder().GetString(), RTF_EDITOR_PROGRAM);
    if (!does_file_exist(program, "EXE file", 0)) {
        ZERROR("Executable not found: %s", program.GetString());
        return -1;
    }
    COLORREF colour = get_global_COLORREF("crtf_back_color", false, 0);
    // The program's path is quoted: an install folder may hold blanks.
    CString command;
    command.Format("\"%s\" -d \"%s\" -c %d -o \"%s\" -k \"%s\" -a \"%s\"", program.GetString(), "xxx not used yet?",
                   int(colour), s.picture.GetString(), "Quorvane Systems", profile_name());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // CreateProcessA takes a writable command line, so the text is copied into a buffer that
    // includes the terminating null.
    std::vector<char> line(command.GetString(), command.GetString() + command.GetLength() + 1);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ZERROR("Cannot start the sign editor: %s", command.GetString());
        return 0;
    }
    CWnd* host = zev_dialog_host_window();
    // Blocks until the editor exits, repainting the dialog and host window every 25 ms so they are
    // drawn while they wait.
    while (WaitForSingleObject(process.hProcess, RTF_EDITOR_POLL_MS) == WAIT_TIMEOUT) {
        if (dialog && dialog->GetSafeHwnd()) dialog->UpdateWindow();
        if (host && host->GetSafeHwnd()) host->UpdateWindow();
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The host comes forward first and the dialog second, so the dialog ends on top.
    if (host && host->GetSafeHwnd()) host->SetForegroundWindow();
    if (dialog && dialog->GetSafeHwnd()) {
        dialog->SetForegroundWindow();
        dialog->UpdateWindow();
    }
    // The editor's options are read back only when it left a picture.
    if (!picture_exists(s)) return 0;
    read_editor_options(dialog, colour);
    return 1;
}

void set_new_sign_texts(cl_dynamic_dialog* dialog)
{
    if (!dialog) return;
    dialog->set_item_text("place", "Place");
    dialog->set_item_text("edit", "Edit");
}

int init(cl_dynamic_dialog* dialog, sign_state& s, bool after_create);

// Returns -1 without an editor and 0 when the editor left no picture. Otherwise it returns init's
// result, with after_create set so init does not start the editor again.
int create(cl_dynamic_dialog* dialog, sign_state& s)
{
    int ran = run_editor(dialog, s);
    if (ran < 0) return -1;
    if (ran == 0) return 0;
    return init(dialog, s, true);
}

// With a picture, loads it and shows the sign. Without one, sets up a new sign and, unless it was
// called from create, starts the editor once.
int init(cl_dynamic_dialog* dialog, sign_state& s, bool after_create)
{
    if (!picture_exists(s)) {
        set_new_sign_texts(dialog);
        if (dialog) dialog->set_dialog_title("Place Rich Text Document");
        update(dialog, s);
        // A new sign starts in the editor (once: a picture the editor did not leave ends here).
        return after_create ? 0 : create(dialog, s);
    }
    cl_ext_image picture;
    // A picture that fails to load ends the command with 0, without update.
    if (!picture.Load(s.picture, 0)) return 0;
    // Zeroed last sizes make update skip the aspect-ratio step, so width and height are worked out
    // from the new picture alone.
    set_double("rrtf_last_sign_width", 0.0);
    set_double("rrtf_last_sign_height", 0.0);
    // The picture's pixel size, which update multiplies by the scale factor.
    set_double("rrtf_img_width", double(picture.GetWidth()));
    set_double("rrtf_img_height", double(picture.GetHeight()));
    if (cl_image_box* box = dialog ? dialog->get_image_box("sample") : nullptr) box->load_image(s.picture);
    // A later try shows the new-sign button texts even though a picture exists.
    if (s.try_number > 1) set_new_sign_texts(dialog);
    update(dialog, s);
    return 0;
}

}  // namespace

// "create" and "init" return their results, while "update" and any unknown action return 0. The
// state is read once here and passed down to be refreshed.
int dc_kwodll_rtf_dlg(cl_dialog_command* c)
{
    cl_dynamic_dialog* dialog = c->dialog;
    CString action = c->get_string_parameter(1, "");
    sign_state s = read_state();
    if (action == "create") return create(dialog, s);
    if (action == "init") return init(dialog, s, false);
    if (action == "update") update(dialog, s);
    return 0;
}
