// File and folder dialogs: the file-dialog mode table, browse_for_file over the common open
// and save dialogs, and browse_for_folder over the shell folder picker.
#include "zev_std_browse.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "platform/shell_paths.h"
#include "platform/ui/commdlg.h"
#include "zev_std_files.h"
#include "zev_std_strings.h"
#include "zev_std_windows.h"
#include "zev_trace.h"

namespace {

// Sizes of the dialog's title buffer, initial-folder buffer and returned-path buffer. file_size is
// also passed as nMaxFile.
constexpr size_t title_size = 260;
constexpr size_t folder_size = 260;
constexpr size_t file_size = 1040;
// This bound applies only to the filter generated for a mode that has no row.
constexpr size_t filter_size = 1024;

using pair_list = std::initializer_list<std::pair<const char*, const char*>>;

// One row of the mode table: a lower-case keyword, the text given to lpstrDefExt, and
// label/pattern pairs in the order the dialog lists them. The first pair is the initial choice,
// since nFilterIndex is 1.
struct file_mode {
    const char* keyword;
    const char* default_extension;
    pair_list pairs;
    const char* trace;  // written when the mode is chosen, or null
};

// Pairs shared by several rows, written as braced initializers and undefined right after the
// table.
#define ZEV_JPEG_PAIR {"JPEG Files (*.jpg)", "*.jpg;*.jpeg"}
#define ZEV_BMP_PAIR {"Bitmap Files (*.bmp)", "*.bmp"}
#define ZEV_PNG_PAIR {"PNG Files (*.png)", "*.png"}

// Rows are scanned in order and the first match wins. Because the mode is lower-cased before
// comparing, a keyword matches only if it is lower-case. Default extensions are passed exactly as
// written, including those with a leading dot or empty ones.
const file_mode file_modes[] = {
    {"txt_or_zyn_image", "txt",
     {{"Text or Zyn Image Files (*.txt,*.ZynImage)", "*.txt;*.ZynImage"}, {"Text Files (*.txt)", "*.txt"},
      {"Zyn Image Files (*.ZynImage)", "*.ZynImage"}},
     "Text or Zyn Image mode"},
    {"image", "jpg",
     {{"Image Files (*.jpg,*.png,*.bmp)", "*.jpg;*.jpeg;*.bmp;*.png"}, ZEV_JPEG_PAIR, ZEV_BMP_PAIR, ZEV_PNG_PAIR},
     "Image mode"},
    {"imagehdri", "jpg",
     {{"Image Files (*.jpg,*.png,*.bmp, *.hdr)", "*.jpg;*.jpeg;*.bmp;*.png;*.hdr"}, ZEV_JPEG_PAIR, ZEV_BMP_PAIR,
      ZEV_PNG_PAIR, {"HDRi Files (*.hdr)", "*.hdr"}, {"All files (*.*)", "*.*"}},
     "imagehdri"},
    {"drawing", ".dr", {{"ARRIS Drawings (*.dr)", "*.dr"}}, nullptr},
    {"text", "txt",
     {{"Text Files (*.txt,*.rtf)", "*.txt;*.rtf;"}, {"TXT Files (*.txt)", "*.txt"}, {"Rich Text Format (*.rtf)", "*.rtf"}},
     nullptr},
    {"insert", "jpg",
     {{"All Insertable Files", "*.jpg;*.jpeg;*.bmp;*.png;*.dr"}, ZEV_JPEG_PAIR, ZEV_BMP_PAIR, ZEV_PNG_PAIR,
      {"ARRIS Drawings (*.dr)", "*.dr"}},
     nullptr},
    {"image_kwoimage", "jpg",
     {{"Image Files (*.jpg,*.png,*.bmp,*.ZynImage)", "*.jpg;*.bmp;*.png;*.ZynImage"}, {"JPEG Files (*.jpg)", "*.jpg"},
      ZEV_BMP_PAIR, ZEV_PNG_PAIR, {"ZynImage Files (*.ZynImage)", "*.ZynImage"}},
     "image mode"},
    {"save_zynrender_images", "",
     {{"Image Files (*.jpg,*.png,*.bmp)", "*.jpg;*.bmp;*.png"}, {"JPEG Files (*.jpg)", "*.jpg"}, ZEV_BMP_PAIR,
      ZEV_PNG_PAIR, {"HDRi Files (*.hdr)", "*.hdr"}, {"EXR Files (*.exr)", "*.exr"}},
     "Image mode"},
    {"save_render_zyn_images", "",
     {{"Image Files (*.jpg,*.png,*.bmp,*.ZynImage)", "*.jpg;*.bmp;*.png;*.ZynImage"}, {"JPEG Files (*.jpg)", "*.jpg"},
      ZEV_BMP_PAIR, ZEV_PNG_PAIR, {"ZynImage Files (*.ZynImage)", "*.ZynImage"}, {"HDRi Files (*.hdr)", "*.hdr"},
      {"EXR Files (*.exr)", "*.exr"}},
     "Image mode"},
    // The AVI and KwoMaterial patterns match what their labels name.
    {"animation", "jpg",
     {{"Image Files (*.jpg,*.png)", "*.jpg;*.png"}, {"AVI Files (*.avi)", "*.avi"},
      {"JPEG Image Files (XXXXX.jpg)", "*.jpg"}, {"PNG Image Files (XXXXX.png)", "*.png"},
      {"Windows Bitmap Files (XXXXX.bmp)", "*.bmp"}},
     nullptr},
    {"kwomaterial_or_jpeg", "kwomaterial",
     {{"KwoMaterial or JPEG Files (*.kwomaterial,*.jpg)", "*.kwomaterial;*.jpg"},
      {"KwoMaterial Files (*.kwomaterial)", "*.kwomaterial"}, {"JPEG Image Files (XXXXX.jpg)", "*.jpg"}},
     nullptr},
    {"room", ".jpg", {{"Room Files (*.jpg)", "*.jpg"}, {"Room Files", "*.jpg"}}, nullptr},
    {"zynscheme", ".ZynScheme", {{"Scheme Files (*.ZynScheme)", "*.ZynScheme"}}, nullptr},
    {"kwogroundcover", ".kwogroundcover", {{"Ground Cover Files (*.kwogroundcover)", "*.kwogroundcover"}}, nullptr},
};

#undef ZEV_JPEG_PAIR
#undef ZEV_BMP_PAIR
#undef ZEV_PNG_PAIR

// Copies text into a fixed buffer; false when it does not fit.
bool copy_into(char* buffer, size_t size, const CString& text)
{
    // There must also be room for the terminating zero. For example, 259 characters fit a 260-byte
    // buffer but 260 do not.
    if (size_t(text.GetLength()) >= size) return false;
    memcpy(buffer, text.GetString(), size_t(text.GetLength()) + 1);
    return true;
}

}  // namespace

bool get_file_dialog_filter(const CString& mode, std::string& filter, CString& default_extension)
{
    CString key = mode;
    key.MakeLower();
    for (const file_mode& m : file_modes) {
        if (key != m.keyword) continue;
        if (m.trace) ZTRACE("%s", m.trace);
        filter.clear();
        for (auto& p : m.pairs) {
            filter += p.first;
            // The zero bytes are appended as characters, which a std::string can hold. The
            // "drawing" row, for example, gives its label, a zero, "*.dr", a zero, and then the
            // list's final zero.
            filter += '\0';
            filter += p.second;
            filter += '\0';
        }
        // This extra zero ends the list. c_str adds one more after it.
        filter += '\0';
        default_extension = m.default_extension;
        return true;
    }
    CString upper = mode, lower = mode;
    upper.MakeUpper();
    lower.MakeLower();
    CString text;
    // A mode with no row, for example "obj", gives "OBJ Files (*.obj)^*.obj^". Each ^ then becomes
    // a zero byte.
    text.Format("%s Files (*.%s)^*.%s^", upper.GetString(), lower.GetString(), lower.GetString());
    // The text length plus the final zero must fit in filter_size.
    if (size_t(text.GetLength()) + 1 > filter_size) return false;
    filter.assign(text.GetString(), size_t(text.GetLength()));
    for (char& c : filter)
        if (c == '^') c = '\0';
    filter += '\0';
    // The mode as given, not lower-cased, becomes the default extension.
    default_extension = mode;
    return true;
}

bool browse_for_file(CWnd* parent, CString title, CString initial_file, CString& result, CString mode, int kind)
{
    if (!parent) parent = get_parent_window();
    char title_buffer[title_size] = {};
    char folder_buffer[folder_size] = {};
    char file_buffer[file_size] = {};
    // A title too long for its buffer is cut; an initial folder or name that does not fit is
    // refused, since opening somewhere else would be a guess.
    CString shown_title = title.Left(int(title_size - 1));
    copy_into(title_buffer, title_size, shown_title);
    if (!initial_file.IsEmpty()) {
        bool fits = true;
        // With a trailing backslash the whole text is the folder, and no file name is preset.
        if (initial_file.Right(1) == "\\") {
            fits = copy_into(folder_buffer, folder_size, initial_file);
        } else {
            CString folder = initial_file;
            // A bound checked before the path is built. The two spare zeros give the shell path
            // functions room to work in place.
            if (size_t(folder.GetLength()) + 2 > folder_size + file_size) {
                fits = false;
            } else {
                std::string path(folder.GetString(), size_t(folder.GetLength()));
                path.resize(path.size() + 2, '\0');
                // Cuts the name off in place, for example "C:\a\b.txt" to "C:\a". The resize then
                // gives PathAddBackslashA room to make "C:\a\".
                PathRemoveFileSpecA(path.data());
                path.resize(strlen(path.c_str()) + 2, '\0');
                PathAddBackslashA(path.data());
                // Both the folder and the bare file name must fit their buffers, or nothing is
                // opened.
                fits = copy_into(folder_buffer, folder_size, CString(path.c_str())) &&
                       copy_into(file_buffer, file_size, get_file_name(initial_file));
            }
        }
        if (!fits) {
            ZERROR("BROWSE FOR FILE error getting original_file_name");
            return false;
        }
    }
    std::string filter;
    CString default_extension;
    if (!get_file_dialog_filter(mode, filter, default_extension)) {
        ZERROR("BROWSE FOR FILE error getting new_file_name");
        return false;
    }
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file_buffer;
    ofn.nMaxFile = DWORD(file_size);
    // An empty folder buffer passes null, so the dialog picks its own starting place.
    ofn.lpstrInitialDir = folder_buffer[0] ? folder_buffer : nullptr;
    ofn.lpstrTitle = title_buffer;
    ofn.lpstrDefExt = default_extension.GetString();
    int confirmed = 0;
    // Kind 0 requires an existing file and path. Kind 1 uses the open dialog but accepts any name.
    // Any other value, not only 2, uses the save dialog.
    if (kind == 0) {
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_SHOWHELP | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        confirmed = do_getopenfilename(&ofn);
    } else if (kind == 1) {
        ofn.Flags = OFN_SHOWHELP | OFN_OVERWRITEPROMPT;
        confirmed = do_getopenfilename(&ofn);
    } else {
        ofn.Flags = OFN_SHOWHELP | OFN_OVERWRITEPROMPT;
        confirmed = do_getsavefilename(&ofn);
    }
    if (confirmed) {
        // Terminates the last byte before copying, so reading result cannot run past the buffer.
        file_buffer[file_size - 1] = 0;
        result = file_buffer;
        return true;
    }
    // After a cancel or a failed dialog the C numeric locale is set again, and result is left as
    // it was.
    set_c_numeric_locale();
    return false;
}

bool browse_for_folder(CWnd* parent, CString title, CString initial_folder, CString& result)
{
    OleInitialize(nullptr);
    IMalloc* allocator = nullptr;
    // The shell allocator is needed to free the item list the picker returns.
    if (SHGetMalloc(&allocator) != S_OK || !allocator) {
        ZERROR("Cannot run SHGetMalloc");
        return false;
    }
    char display_name[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = parent ? parent->m_hWnd : nullptr;
    info.pidlRoot = nullptr;
    info.pszDisplayName = display_name;
    info.lpszTitle = title.GetString();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    info.lpfn = browse_folder_callback;
    // browse_folder_callback receives initial_folder's text through lParam. That text stays valid
    // because initial_folder is a by-value parameter that lives until the call returns.
    info.lParam = reinterpret_cast<LPARAM>(initial_folder.GetString());
    bool answer = false;
    if (LPITEMIDLIST item = SHBrowseForFolderA(&info)) {
        char path[MAX_PATH] = {};
        // An item with no file-system path makes the function return false and leaves result
        // unchanged.
        if (SHGetPathFromIDListA(item, path)) {
            result = path;
            answer = true;
        }
        // The item list is freed whether or not a path was found, and the allocator is released on
        // every path after SHGetMalloc succeeded.
        allocator->Free(item);
    }
    allocator->Release();
    return answer;
}
