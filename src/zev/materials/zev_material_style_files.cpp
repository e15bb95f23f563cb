// Saving, loading, renaming and deleting material styles.
#include "zev_material_style_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "zev/app/VosTools.h"
#include "platform/fileapi.h"
#include "platform/folder_removal.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/ui/menu.h"
#include "platform/ui/winuser.h"
#include "zev/app/zev_host.h"
#include "zev/archive/zev_zip_file.h"
#include "zev/archive/zev_zip_folder.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_language_handler.h"
#include "zev/base/zev_progress.h"
#include "zev/base/zev_std_csv.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_guards.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev_app_material_array.h"
#include "zev_material_styles.h"
#include "zev_script_functions.h"

namespace {

// Command ids returned by TrackPopupMenu with TPM_RETURNCMD. Both are nonzero, because 0 means
// nothing was chosen.
constexpr UINT MENU_DELETE = 1;
constexpr UINT MENU_RENAME = 2;
constexpr char BLANK_NAME_TEXT[] = "Could not use blank Style name.";
constexpr char NAME_ERROR_TITLE[] = "Save Style error";
constexpr char LOAD_TITLE[] = "Load Material Style";

cl_global_variable_array& store() { return get_global_variable_array(); }
CString get_text(const char* name) { return store().get_global_String(name, false, 0); }
// By default the setting is not saved (SAVE_NONE).
void set_text(const char* name, const CString& v, int save_type = SAVE_NONE)
{
    store().set_global_String(name, v, save_type);
}

// A path as the host's scripts take it: "/" between folders.
CString script_path(CString path)
{
    path.Replace('\\', '/');
    return path;
}

// Anything but a folder (links followed), with one look-up of the path.
bool file_exists(const CString& path)
{
    struct stat st;
    // stat follows links, so a link to a file counts as a file. A missing path or a folder gives
    // false.
    return ::stat(zev_os_path(path.GetString()).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Case-sensitive ordering through CString::Compare.
bool by_name(const CString& a, const CString& b) { return a.Compare(b) < 0; }

// The names of the folder's entries that are neither folders nor links, sorted. The file
// system's entry types are used, so no entry is looked up on its own.
std::vector<CString> folder_files(const CString& folder)
{
    namespace fs = std::filesystem;
    std::vector<CString> names;
    std::error_code error;
    // The walk stops at the first error, so a folder that cannot be read gives an empty or partial
    // list without a report.
    for (fs::directory_iterator it(zev_os_path(folder.GetString()), error), end; !error && it != end; it.increment(error)) {
        // symlink_status looks at the entry itself, not its target, so links are left out instead
        // of followed.
        fs::file_type type = it->symlink_status(error).type();
        if (error) break;
        if (type != fs::file_type::directory && type != fs::file_type::symlink) names.emplace_back(it->path().filename().c_str());
    }
    std::sort(names.begin(), names.end(), by_name);
    return names;
}

// True when something lies in the folder at all.
bool folder_has_entries(const CString& folder)
{
    std::error_code error;
    // A fresh iterator equals the end iterator when the folder has no entry or cannot be opened,
    // so an unreadable folder counts as empty.
    return std::filesystem::directory_iterator(zev_os_path(folder.GetString()), error) != std::filesystem::directory_iterator();
}

// What an unpacked style folder holds: the names of its entries that are neither folders nor
// links, sorted, in `files`. The same walk looks for links anywhere below it (the archiver was
// told not to make any): false when it finds one or cannot read the folder.
bool list_unpacked_folder(const CString& folder, std::vector<CString>& files)
{
    namespace fs = std::filesystem;
    // Cleared first, so the caller sees only what this walk finds.
    files.clear();
    std::error_code error;
    for (fs::recursive_directory_iterator it(zev_os_path(folder.GetString()), error), end; !error && it != end;
         it.increment(error)) {
        fs::file_type type = it->symlink_status(error).type();
        // Any link at any depth, or any read error, ends the walk with false. files may then hold
        // some names.
        if (error || type == fs::file_type::symlink) return false;
        // Only depth 0 entries are listed. Sub-folders are walked just to look for links.
        if (it.depth() == 0 && type != fs::file_type::directory) files.emplace_back(it->path().filename().c_str());
    }
    std::sort(files.begin(), files.end(), by_name);
    return !error;
}

// Makes the working folder anew and empty; false (reported) when something stays in it.
bool make_empty_work_folder(const CString& work)
{
    if (does_folder_exist(work)) {
        // A real folder that the guards let go is deleted by the names the file system gives
        // its entries, links as links; anything else goes the general way.
        namespace fs = std::filesystem;
        // Trailing "/" are dropped, keeping a lone "/", so the path names the folder entry itself
        // and symlink_status sees a link as a link rather than going through it.
        CString normalised = get_normalised_folder(work);
        std::string os_name = zev_os_path(normalised.GetString());
        while (os_name.size() > 1 && os_name.back() == '/') os_name.pop_back();
        fs::path path(os_name);
        std::error_code error;
        bool emptied = false;
        // Both the given and the normalised name must pass the guard, and the entry must be a real
        // folder rather than a link to one, before the faster removal is tried.
        if (folder_name_is_safe_to_remove(work) && folder_name_is_safe_to_remove(normalised) && fs::is_directory(fs::symlink_status(path, error)) && !error) {
            // The last style's files are deleted while this action goes on (the action waits for
            // that before it returns); set aside first, they are gone from the folder at once.
            emptied = zev_empty_folder_in_background(os_name);
            // When the background emptying cannot be started, the folder is removed in place.
            if (!emptied) fs::remove_all(path, error);
        }
        // Whatever is still there after that goes through delete_folder.
        if (!emptied && does_folder_exist(work)) delete_folder(work);
    }
    // The trailing backslash makes the helper treat the text as a folder.
    zev_make_sure_directory_exists(work + "\\");
    // Success is judged by the result: the folder must exist and hold nothing. A removal that left
    // anything behind fails here with a report.
    if (!does_folder_exist(work) || folder_has_entries(work)) {
        ZERROR("Could not clear temp folder for saving Material Style:\n\n%s", work.GetString());
        return false;
    }
    return true;
}

bool has_bad_name_character(const CString& text, bool allow_separators)
{
    // Quotes, wildcards, redirection and colon are refused. So are control characters below 0x20
    // and DEL. Slashes are refused only when separators are not allowed; categories allow them
    // between levels.
    static const char bad[] = "\"'*?<>|:";
    for (int i = 0; i < text.GetLength(); ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch < 0x20 || ch == 0x7F || strchr(bad, ch)) return true;
        if (!allow_separators && (ch == '\\' || ch == '/')) return true;
    }
    return false;
}

// The style file of a category and a name: "<style folder>\<category>\<name>.MatlStyle", with
// the category folder made when `make` is set.
CString style_file_path(const CString& category, const CString& name, bool make)
{
    // Category "Wood\Oak" and name "Dark" give "<style folder>\Wood\Oak\Dark.MatlStyle".
    CString folder = get_material_style_folder();
    if (!category.IsEmpty()) {
        CString category_folder;
        category_folder.Format("%s\\%s\\", folder.GetString(), category.GetString());
        // The category folder is made with a trailing backslash, so the helper takes the whole
        // text as a folder.
        if (make) zev_make_sure_directory_exists(category_folder);
        folder.Format("%s\\%s", folder.GetString(), category.GetString());
    }
    CString path;
    path.Format("%s\\%s%s", folder.GetString(), name.GetString(), MATERIAL_STYLE_EXTENSION);
    // Replace returns how many it replaced, so the loop runs until no doubled backslash is left;
    // "a\\\\b" becomes "a\b".
    while (path.Replace("\\\\", "\\")) {
    }
    return path;
}

// The category and name the dialog left, checked; false after telling the user what is wrong.
bool read_style_name(CString& category, CString& name, CWnd* owner)
{
    // The name is trimmed before it is checked, so "  Oak " is judged as "Oak". The category comes
    // back normalised through the out parameter.
    name = get_text("slx_material_style_name");
    name.Trim();
    CString problem = material_style_name_problem(name);
    if (problem.IsEmpty()) problem = material_style_category_problem(get_text("slx_material_style_category"), category);
    if (problem.IsEmpty()) return true;
    do_style_message(problem, NAME_ERROR_TITLE, owner);
    return false;
}

bool ask_overwrite(const CString& name, CWnd* owner)
{
    cl_language_handler& language = get_language_handler();
    CString question;
    question.Format(language.translate("Material Style: '%s' already exists. OK to Overwrite?").GetString(), name.GetString());
    // Only OK counts as consent.
    return do_message_box(question, language.translate("Material Style exists"), MB_OKCANCEL, owner) == IDOK;
}

// The material file's own thumbnail (a member "ref\...png" or "...jpg") written beside it; false
// when it has none.
bool copy_material_thumbnail(const CString& folder, const CString& escaped)
{
    // A name that is no plain file name would put the thumbnail elsewhere.
    if (escaped.IsEmpty() || escaped.FindOneOf("\\/") >= 0 || escaped == "." || escaped == "..") return false;
    CString skm;
    // The material file is looked for under the escaped name, e.g. "<folder>\Oak.skm".
    skm.Format("%s\\%s.skm", folder.GetString(), escaped.GetString());
    if (!file_exists(skm)) return false;
    // The app's shared zip object is closed first, so no archive opened earlier stays attached to
    // it.
    cl_zip_file& zip = get_vostools_app()->material_zip_file;
    zip.close_zip();
    bool written = false;
    // open_zip returns 0 on success.
    if (zip.open_zip(skm, 1, "") == 0) {
        for (int i = 0; i < zip.get_member_count(); ++i) {
            CString member = zip.get_member_name(i);
            CString tail = member.Right(4);
            // Only members under "ref\" ending in ".png" or ".jpg" are used, spelled exactly so.
            if (member.Left(4) != "ref\\" || (tail != ".png" && tail != ".jpg")) continue;
            if (zip.open_member(member, 1, "") != 0 || zip.m_length == 0) continue;
            // Both picture names are removed before writing, so one picture remains. When several
            // members qualify, each overwrites the last, and the last one written stays.
            zev_remove(folder + "\\" + escaped + ".jpg");
            zev_remove(folder + "\\" + escaped + ".png");
            CString picture;
            picture.Format("%s\\%s%s", folder.GetString(), escaped.GetString(), tail.GetString());
            cl_output_file out;
            // written becomes true when any member is written out.
            if (out.open_binary(picture, 1) && out.write_data(zip.m_buffer, zip.m_length)) written = true;
            out.Close();
            zip.close_member();
        }
    }
    zip.close_zip();
    return written;
}

// The selected tree item's index in material_style_file_list; -1 when it is none.
int selected_style_index(cl_dynamic_dialog* dialog, HWND& tree, HTREEITEM& node)
{
    // The caret item is the tree's selected item. Without a dialog, a tree control or a selection,
    // the result is -1.
    cl_dialog_item* item = dialog ? dialog->get_control("tree_select") : nullptr;
    tree = item ? item->GetSafeHwnd() : nullptr;
    node = tree ? reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) : nullptr;
    if (!node) return -1;
    TVITEMA data{};
    data.mask = TVIF_PARAM;
    data.hItem = node;
    if (!::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data))) return -1;
    // The item's lParam is the index it was added with. A value outside material_style_file_list
    // gives -1.
    return data.lParam >= 0 && data.lParam < material_style_file_list.GetSize() ? int(data.lParam) : -1;
}

void delete_style(cl_dynamic_dialog* dialog, HWND tree, HTREEITEM node, const CString& path, const CString& name)
{
    CString question;
    question.Format("Material Style: \"%s\"\n\nPermanently delete this Style?", name.GetString());
    if (do_message_box(question, "Delete Material Style", MB_OKCANCEL, dialog) != IDOK) return;
    // The app's archives are closed before the file is removed, so none of them holds it open.
    release_style_archives();
    // Deletion fails only when the removal reports failure and the file is still there; a file
    // already gone counts as deleted.
    if (zev_remove(path) != 0 && file_exists(path)) {
        do_style_message("Material Style \"" + name + "\" could not be deleted:\n\n" + get_last_error_text(),
                         "Delete Material Style", dialog);
        return;
    }
    ::SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node));
    // The tree item is removed only after the file is gone. The dialog then checks the selection
    // again.
    check_material_style_selection(dialog);
}

// Copies the file; true only when the copy is there.
bool copy_style_file(const CString& from, const CString& to)
{
    // FALSE lets the copy overwrite an existing target. The copy must also be found afterwards to
    // count.
    if (CopyFileA(from, to, FALSE) && file_exists(to)) return true;
    ZERROR("Cannot copy %s to %s: %s", from.GetString(), to.GetString(), get_last_error_text().GetString());
    return false;
}

// True when the folder holds an entry spelled exactly as the path's last name.
bool has_entry_spelled(const CString& path)
{
    std::string os = zev_os_path(path.GetString());
    std::filesystem::path folder = std::filesystem::path(os).parent_path();
    // The comparison with each entry's name is exact, case included. This tells whether the file
    // system kept the new spelling or the old one.
    std::string name = path.Mid(path.ReverseFind('\\') + 1).GetString();
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename() == name) return true;
    return false;
}

// Changes only the case of a style's name. One rename where the file system keeps the new
// spelling; where it took the two names for one and kept the old spelling, two renames through
// a name of its own in the same folder, which still reads as a style. Never is the style absent
// under both names.
bool rename_style_in_case(const CString& from, const CString& to)
{
    // For "wood" to "Wood", one move succeeds when the folder afterwards lists "Wood" exactly.
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) && has_entry_spelled(to)) return true;
    CString step;
    // The interim name keeps the style extension, e.g. "Wood.zev-case-1234.MatlStyle", so the file
    // still reads as a style while it carries that name.
    step.Format("%s.zev-case-%lu%s", to.GetString(), static_cast<unsigned long>(GetCurrentProcessId()), MATERIAL_STYLE_EXTENSION);
    if (!MoveFileExA(from, step, 0)) {
        ZERROR("Cannot rename %s: %s", from.GetString(), get_last_error_text().GetString());
        return false;
    }
    if (MoveFileExA(step, to, 0)) return true;
    ZERROR("Cannot rename %s: %s", from.GetString(), get_last_error_text().GetString());
    // When the second step fails, the file is moved back to its old name.
    MoveFileExA(step, from, 0);
    return false;
}

void rename_style(cl_dialog_command* c, HWND tree, HTREEITEM node, CString old_path)
{
    cl_dynamic_dialog* dialog = c->dialog;
    CString old_name = style_name_of_path(old_path);
    // The save dialog is filled with the old name and category. Cancel leaves the style untouched.
    set_text("slx_material_style_name", old_name);
    set_text("slx_material_style_category", style_category_of_path(old_path, get_material_style_folder()));
    if (c->load_dialog(SAVE_MATERIAL_STYLE_DIALOG_NAME, dialog) == IDCANCEL) return;
    CString category, name;
    if (!read_style_name(category, name, dialog)) return;
    CString new_path = style_file_path(category, name, false);
    // Doubled backslashes are collapsed as in style_file_path, so equal paths compare equal.
    while (old_path.Replace("\\\\", "\\")) {
    }
    if (new_path == old_path) return;
    // The paths differ only in case, so the move goes through rename_style_in_case instead of a
    // copy.
    bool case_only = new_path.CompareNoCase(old_path) == 0;
    // The new name is judged as the rename will find it: beside "wood", "WOOD" may find "Wood",
    // another style, while a change of case of the style itself takes nothing.
    if (zev_target_is_taken(old_path, new_path) && !ask_overwrite(name, dialog)) return;
    release_style_archives();
    if (!case_only) {
        // Called only to make the category folder; the path it returns is not used.
        if (!category.IsEmpty()) style_file_path(category, name, true);
        // The old file goes only once its copy is in place.
        if (!copy_style_file(old_path, new_path)) return;
        // The old file is removed only after the copy succeeded.
        zev_remove(old_path);
    } else if (!rename_style_in_case(old_path, new_path)) {
        return;
    }
    ::SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node));
    // The new path gets a new index in material_style_file_list, which the new tree item carries.
    int index = material_style_file_list.Add(new_path);
    HTREEITEM added = add_material_style_tree_item(tree, index, category, name);
    if (added) {
        ::SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(added));
        ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(added));
    }
}

// Runs a method of the active model with its arguments; nil without a model.
zev_host_value call_model(const char* method, const CString* argument)
{
    cl_zev_host* ruby = zev_host();
    zev_host_value model = ruby ? ruby->get_active_model() : zev_host_nil();
    if (zev_host_is_nil(model)) return zev_host_nil();
    // The method's presence is checked first, so a model without it gives nil and a note instead
    // of a failed call.
    if (!ruby->has_method(model, method)) {
        ZNOTE("The model has no %s", method);
        return zev_host_nil();
    }
    zev_host_value arg = argument ? ruby->host_text(*argument) : zev_host_nil();
    // Passes one argument when one is given, otherwise none.
    return ruby->call_method(model, method, argument ? 1 : 0, argument ? &arg : nullptr);
}

}  // namespace

void release_style_archives()
{
    // Closes the three archives the app keeps open. Without the app nothing happens.
    cl_skp_dll_app* app = get_skp_dll_app();
    if (!app) return;
    app->material_zip_file.close_zip();
    app->appl_image_zip_file.close_zip();
    app->comm_image_zip_file.close_zip();
}

int do_style_message(const CString& text, const CString& title, CWnd* owner, unsigned type)
{
    return do_message_box(text, title, type, owner);
}

CString get_material_style_work_folder()
{
    CString folder;
    folder.Format("%s\\%s", get_temporary_directory().GetString(), MATERIAL_STYLE_WORK_FOLDER);
    // Doubled backslashes from a temporary directory ending in one are collapsed until none
    // remain.
    while (folder.Replace("\\\\", "\\")) {
    }
    return folder;
}

CString material_style_name_problem(const CString& name)
{
    CString trimmed = name;
    trimmed.Trim();
    // Emptiness is judged after trimming, but the checks below use the name as given, so "Oak "
    // fails on its trailing blank.
    if (trimmed.IsEmpty()) return BLANK_NAME_TEXT;
    CString problem;
    // Separators are refused here, since a name is a single level.
    if (has_bad_name_character(name, false))
        problem.Format("A Style name cannot hold quotes, slashes, control characters or any of * ? < > | :\n\n%s",
                       name.GetString());
    else if (name.Right(1) == "." || name.Right(1) == " ")
        problem.Format("A Style name cannot end with a dot or a blank:\n\n%s", name.GetString());
    else if (name.GetLength() > MATERIAL_STYLE_NAME_LIMIT)
        problem.Format("A Style name can have at most %d characters; this one has %d.", MATERIAL_STYLE_NAME_LIMIT,
                       name.GetLength());
    return problem;
}

CString material_style_category_problem(const CString& category, CString& normalised)
{
    // normalised starts empty and collects only the levels accepted so far.
    normalised.Empty();
    CString text = category;
    // Forward slashes become backslashes, so "Wood/Oak" and "Wood\Oak" give the same category.
    text.Replace('/', '\\');
    CString problem;
    if (has_bad_name_character(text, true)) {
        problem.Format("A Style category cannot hold quotes, control characters or any of * ? < > | :\n\n%s",
                       category.GetString());
        return problem;
    }
    int start = 0;
    // Tokenize sets start to -1 after the last level, which ends the loop. Empty levels are
    // skipped, so "Wood\\Oak" gives "Wood\Oak".
    for (CString level = text.Tokenize("\\", start); start >= 0; level = text.Tokenize("\\", start)) {
        CString trimmed = level;
        trimmed.Trim();
        // Levels of blanks alone are dropped rather than refused.
        if (trimmed.IsEmpty()) continue;
        if (level.Right(1) == "." || level.Right(1) == " " || level.Left(1) == " ") {
            problem.Format("A Style category cannot have a level that begins with a blank or ends with a dot or a blank:\n\n%s",
                           category.GetString());
            return problem;
        }
        // Accepted levels are joined with one backslash each.
        normalised += (normalised.IsEmpty() ? "" : "\\") + level;
    }
    // The limit applies to the joined category, which is emptied when it is too long.
    if (normalised.GetLength() > MATERIAL_STYLE_CATEGORY_LIMIT) {
        problem.Format("A Style category can have at most %d characters; this one has %d.", MATERIAL_STYLE_CATEGORY_LIMIT,
                       normalised.GetLength());
        normalised.Empty();
    }
    return problem;
}

CString material_style_archive_problem(const CString& style_path)
{
    cl_zip_file zip;
    // open_zip returns 0 on success.
    if (zip.open_zip(style_path, 1, "") != 0) return "The file is damaged or is no zip archive.";
    int count = zip.get_member_count();
    if (count == 0) return "The archive holds nothing.";
    // The member count is checked before any header is read.
    if (count > MATERIAL_STYLE_MEMBER_LIMIT) return "The archive holds too many members.";
    unsigned long long unpacked = 0;
    for (int i = 0; i < count; ++i) {
        const CZipperFileHeader* header = zip.m_archive.GetHeader(WORD(i));
        // Uncompressed sizes are summed from the headers and checked after each member, so an
        // oversized archive is refused without unpacking.
        if (header) unpacked += header->m_uUncomprSize;
        if (unpacked > MATERIAL_STYLE_UNPACKED_LIMIT) return "The archive is too large when unpacked.";
        CString name = zip.get_member_name(i);
        CString problem = "The archive holds a member whose name leads out of its folder: " + name;
        // Names that are empty, start at a root or hold a drive colon are refused.
        if (name.IsEmpty() || name[0] == '\\' || name[0] == '/' || name.Find(':') >= 0) return problem;
        CString levels = name;
        levels.Replace('/', '\\');
        int start = 0;
        // Each level is checked with trailing blanks and dots removed. "..", "." and names such as
        // ". ." end up empty and are refused.
        for (CString level = levels.Tokenize("\\", start); start >= 0; level = levels.Tokenize("\\", start)) {
            CString trimmed = level;
            trimmed.TrimRight(" .");
            if (trimmed.IsEmpty()) return problem;  // "..", "." and names of dots alone
        }
        // A member made on a Unix system carries its file type in the attributes' high half.
        const int unix_system = 3;
        // The high 16 bits of the external attributes hold the Unix mode; S_ISLNK picks out a
        // link.
        if (header && header->GetSystem() == unix_system && S_ISLNK((header->m_uExternalAttr >> 16) & 0xFFFF))
            return "The archive holds a link: " + name;
    }
    // An empty text means no problem was found.
    return CString();
}

int count_files_with_extension(const CString& folder, const CString& extension)
{
    CString tail = extension;
    // The suffix is compared in lower case, so ".SKM" matches "oak.skm".
    tail.MakeLower();
    int count = 0;
    for (CString name : folder_files(folder)) {
        name.MakeLower();
        if (name.GetLength() >= tail.GetLength() && name.Right(tail.GetLength()) == tail) ++count;
    }
    return count;
}

void save_material_style_files_to_folder(const CString& folder, const CString& style_path, const CString& style_name)
{
    CString title = "Saving Material Style - '" + style_name + "'";
    // An existing style is unpacked into the folder first, so its materials the model no longer
    // has are packed again. A damaged one is only noted.
    if (file_exists(style_path)) {
        // The old style's materials that the model no longer has are kept.
        CString problem = material_style_archive_problem(style_path);
        if (problem.IsEmpty())
            create_folder_from_zip_file(style_path, folder);
        else
            ZNOTE("The old Material Style is not kept: %s\n\n%s", style_path.GetString(), problem.GetString());
    }
    // The list of the model's materials is rebuilt before it is read.
    fill_wizard_app_materials_array();
    cl_app_material_array& materials = get_vostools_app()->m_materials;
    int n = materials.GetSize();
    for (int i = 0; i < n; ++i) {
        const cl_material_info& m = materials[i];
        ZTRACE("smaterial: %s", m.material_name.GetString());
        ZTRACE("display_name: %s", m.display_name.GetString());
        ZTRACE("suniq_mat_name: %s", m.uniq_mat_name.GetString());
        ZTRACE("sorig_mat_name: %s", m.orig_mat_name.GetString());
        CString text;
        text.Format("%d/%d Saving Material: %s", i + 1, n, m.display_name.GetString());
        // i * 100 / n with integer division: material 3 of 10 (i = 2) shows 20. n is at least 1
        // inside the loop.
        zev_show_progress(i * 100 / n, title, text);
        if (m.material_name.IsEmpty()) continue;
        // The scripts get the material name and the folder with "/" separators.
        run_script_function(zev_script::SAVE_MODEL_MATERIAL_TO_FOLDER, {m.material_name, script_path(folder)});
        // The script makes the thumbnail only when the material file holds none.
        if (!copy_material_thumbnail(folder, escape_bad_chars(m.material_name)))
            run_script_function(zev_script::SAVE_MODEL_MATERIAL_THUMBNAIL_TO_FOLDER, {m.material_name, script_path(folder)});
    }
}

void save_material_style(cl_dialog_command* c)
{
    // Held for the whole action. It is the scope the background emptying in make_empty_work_folder
    // works under.
    zev_background_removals_scope removals;
    cl_dynamic_dialog* dialog = c->dialog;
    cl_global_variable_array& s = store();
    // Makes sure both settings exist as plainly saved strings, empty by default.
    s.preset_global_String("slx_material_style_name", SAVE_PLAIN_GLOBAL, "", 0, 0, false, 0);
    s.preset_global_String("slx_material_style_category", SAVE_PLAIN_GLOBAL, "", 0, 0, false, 0);
    CString category = get_text("slx_material_style_category");
    CString name = get_text("slx_material_style_name");
    // A style selected in the tree takes precedence over the last saved name and category.
    CString selected = get_text("slx_selected_style_name");
    selected.Trim();
    if (!selected.IsEmpty()) {
        name = selected;
        category = get_text("slx_selected_material_style_category");
    }
    // Without any name, the model's file title is used: "C:/Models/House.skp" gives "House". An
    // unsaved model gives "Untitled".
    if (name.IsEmpty()) {
        CString path;
        if (cl_zev_host* ruby = zev_host()) path = ruby->get_sketchup_model_path();
        path.Replace('/', '\\');
        CString file = path.Mid(path.ReverseFind('\\') + 1);
        int dot = file.ReverseFind('.');
        name = dot >= 0 ? file.Left(dot) : file;
        if (name.IsEmpty()) name = "Untitled";
    }
    // The proposal is restored at the end, so the name setting shows it again whatever was typed
    // or saved.
    CString proposal = name;
    set_text("slx_material_style_name", name, SAVE_PLAIN_GLOBAL);
    set_text("slx_material_style_category", category, SAVE_PLAIN_GLOBAL);

    if (c->load_dialog(SAVE_MATERIAL_STYLE_DIALOG_NAME, dialog) != IDCANCEL) {
        CString work = get_material_style_work_folder();
        CString style_path;
        // The folder is cleared once before the overwrite question, so a folder that cannot be
        // cleared stops the save early. It is cleared again at 913 after the progress window
        // opens.
        if (read_style_name(category, name, dialog) && make_empty_work_folder(work)) {
            style_path = style_file_path(category, name, true);
            if (!file_exists(style_path) || ask_overwrite(name, dialog)) {
                CString title = "Saving Material Style - '" + name + "'";
                zev_open_progress(dialog);
                zev_show_progress(0, title, "Preparing folder");
                if (make_empty_work_folder(work)) {
                    save_material_style_files_to_folder(work, style_path, name);
                    zev_show_progress(99, title, "Saving Material Image");
                    // The model's picture is written into the work folder under the member name it
                    // takes in the archive.
                    CString picture = work + "\\" + MODEL_STYLE_IMAGE_MEMBER;
                    zev_remove(picture);
                    if (cl_zev_host* ruby = zev_host()) ruby->save_model_image(picture);
                    // The archive layer packs beside the old style file and replaces it only
                    // once the new archive is complete.
                    release_style_archives();
                    bool packed = create_zip_file_from_folder(work, style_path);
                    zev_close_progress();
                    CString text;
                    // Saved only when the packer succeeded and the style file is there.
                    if (packed && file_exists(style_path)) {
                        text.Format("Material Style '%s' saved.", name.GetString());
                    } else {
                        text.Format("Material Style '%s' was not saved.", name.GetString());
                        if (file_exists(style_path)) text += " The style file that was there is unchanged.";
                    }
                    do_style_message(text, "Save Material Style", dialog);
                } else {
                    zev_close_progress();
                }
            }
        }
    }
    set_text("slx_material_style_name", proposal, SAVE_PLAIN_GLOBAL);
}

void load_material_style(const CString& style_path, cl_dynamic_dialog* dialog)
{
    zev_background_removals_scope removals;
    // The selected style's name is used only in messages and titles.
    CString name = get_text("slx_selected_style_name");
    CString work = get_material_style_work_folder();
    if (!make_empty_work_folder(work)) return;
    // The work folder is cleared before the style file is checked, so a missing style leaves it
    // empty.
    if (!file_exists(style_path)) return;
    // Nothing of a damaged or hostile archive reaches the model or lands outside the folder.
    CString problem = material_style_archive_problem(style_path);
    std::vector<CString> files;
    // Unpacking is tried only when the archive passed its checks. The listing then refuses any
    // link that came out of it.
    if (problem.IsEmpty() && (!create_folder_from_zip_file(style_path, work) || !list_unpacked_folder(work, files)))
        problem = "The archive could not be unpacked.";
    if (!problem.IsEmpty()) {
        // On any problem the work folder is deleted, so nothing unpacked remains.
        if (does_folder_exist(work)) delete_folder(work);
        do_style_message("Material Style '" + name + "' cannot be loaded:\n\n" + problem, LOAD_TITLE, dialog);
        return;
    }
    CString title = "Load Material Style - '" + name + "'";
    zev_open_progress(dialog);
    zev_show_progress(0, title, "Preparing Folder");
    CString operation = LOAD_MATERIAL_STYLE_OPERATION;
    // The import is bracketed by start_operation and commit_operation, so it forms one undo step.
    call_model("start_operation", &operation);
    // The listing of the unpacked folder gives both the count and the material files.
    std::vector<CString> materials;
    for (const CString& file : files) {
        // Top-level ".skm" files in any case are the materials to import.
        if (ends_with_nocase(file, ".skm")) materials.push_back(file);
    }
    int count = int(materials.size());
    // Mode 0 imports only materials the model already has. Any other value imports every one.
    int mode = store().get_global_int("ilx_material_load_mode", false, 0);
    int k = 0;
    try {
        for (const CString& file : materials) {
            CString path = work + "\\" + file;
            ZTRACE("%s, %s", file.GetString(), path.GetString());
            // Cuts the four characters of ".skm". The file title passed through unescape_bad_chars
            // names the material to look up and import.
            CString title_part = file.Left(file.GetLength() - 4);
            ZTRACE("smat: %s", title_part.GetString());
            CString material = unescape_bad_chars(title_part);
            if (mode == 0) {
                cl_zev_host* ruby = zev_host();
                if (!ruby || zev_host_is_nil(ruby->get_model_material(material))) continue;
            }
            ++k;
            ZTRACE("Load %s", path.GetString());
            CString text;
            text.Format("%d/%d Loading Material: %s", k, count, title_part.GetString());
            // The guard avoids dividing by zero; k counts only the materials imported.
            zev_show_progress(count > 0 ? k * 100 / count : 100, title, text);
            run_script_function(zev_script::IMPORT_SKM, {script_path(path), material});
        }
    } catch (...) {
        // What was imported until then stays one undo step.
        call_model("commit_operation", nullptr);
        zev_close_progress();
        // The operation is committed and the progress closed before the exception goes on.
        throw;
    }
    call_model("commit_operation", nullptr);
    ZTRACE("commit_operation");
    zev_close_progress();
}

void right_click_material_style_tree(cl_dialog_command* c)
{
    cl_dynamic_dialog* dialog = c->dialog;
    HWND tree = nullptr;
    HTREEITEM node = nullptr;
    int index = selected_style_index(dialog, tree, node);
    if (index < 0) return;
    CString path = material_style_file_list[index];
    CString name = style_name_of_path(path);
    // The selected style's name and category are stored. save_material_style reads them as the
    // proposal.
    set_text("slx_selected_style_name", name);
    set_text("slx_selected_material_style_category", style_category_of_path(path, get_material_style_folder()));
    CString trimmed = name;
    trimmed.Trim();
    // Blank names get no menu.
    if (trimmed.IsEmpty()) return;
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, MENU_DELETE, "&Delete");
    AppendMenuA(menu, MF_STRING, MENU_RENAME, "&Rename");
    POINT p{0, 0};
    GetCursorPos(&p);
    // With TPM_RETURNCMD the chosen id comes back as the result (0 for none) instead of being sent
    // to the window.
    UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0,
                                      dialog ? dialog->GetSafeHwnd() : nullptr, nullptr));
    // The menu is destroyed before the action runs.
    DestroyMenu(menu);
    if (chosen == MENU_DELETE) delete_style(dialog, tree, node, path, name);
    else if (chosen == MENU_RENAME) rename_style(c, tree, node, path);
}
