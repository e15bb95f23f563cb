// Saving the model's materials as a material style, loading a style into the model, and
// renaming or deleting one from the styles tree's context menu. Styles are packed and unpacked
// with the archiver in the working folder "ZEV_Material_Style_Temp" of the temporary folder.
#pragma once

#include "platform/cstring.h"

class CWnd;
class cl_dialog_command;
class cl_dynamic_dialog;

// The dialog a style's category and name are edited in.
constexpr char SAVE_MATERIAL_STYLE_DIALOG_NAME[] = "lumivex_save_material_style";
constexpr char MATERIAL_STYLE_WORK_FOLDER[] = "ZEV_Material_Style_Temp";
constexpr char LOAD_MATERIAL_STYLE_OPERATION[] = "ZEV - Load Material Style";
// The longest style name, and the longest category, taken.
constexpr int MATERIAL_STYLE_NAME_LIMIT = 100;
constexpr int MATERIAL_STYLE_CATEGORY_LIMIT = 100;
// The most members a style archive may hold.
constexpr int MATERIAL_STYLE_MEMBER_LIMIT = 10000;
// The most bytes its members may unpack to.
constexpr unsigned long long MATERIAL_STYLE_UNPACKED_LIMIT = 1ULL << 30;

// The working folder (not made here).
CString get_material_style_work_folder();

// Why a style name cannot be used, as the message the user sees; empty when it can. Blank names,
// quotes, slashes and the other characters no file name holds, control characters, a trailing
// dot or blank, and names longer than MATERIAL_STYLE_NAME_LIMIT are refused.
CString material_style_name_problem(const CString& name);
// The same for a category: its levels ("\" or "/" between them) follow the name's rules; empty
// levels are dropped. The category with its levels joined by "\" goes to `normalised`.
CString material_style_category_problem(const CString& category, CString& normalised);

// Why a style archive must not be unpacked; empty when it may. A damaged archive, one without
// members, with too many or too large when unpacked, or with a member whose name climbs out of the folder (a ".." level,
// an absolute name, a drive) or that is a link, is refused.
CString material_style_archive_problem(const CString& style_path);

// The action "save_style": asks for the category and name and packs the model's materials, the
// model's picture and the kept materials of an older style of that name into the style file.
void save_material_style(cl_dialog_command* command);
// Writes each model material (".skm") and its thumbnail into the folder, after unpacking an
// existing style file there first.
void save_material_style_files_to_folder(const CString& folder, const CString& style_path, const CString& style_name);
// The action "load_style": imports the style's materials into the model as one undo step.
void load_material_style(const CString& style_path, cl_dynamic_dialog* dialog);
// The number of files (not folders) directly in the folder whose names end with the extension,
// letters compared without regard to case.
int count_files_with_extension(const CString& folder, const CString& extension);
// The action "right_click_tree": the selected style's menu with Delete and Rename.
void right_click_material_style_tree(cl_dialog_command* command);

// Closes the archives the module keeps open for pictures and materials, so that a style file
// can be replaced, renamed or deleted and is read afresh afterwards.
void release_style_archives();

// A message box of the styles dialog.
int do_style_message(const CString& text, const CString& title, CWnd* owner, unsigned type = 0);
