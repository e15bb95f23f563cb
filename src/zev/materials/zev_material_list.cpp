// The picker's material list: rows of the shown materials in a report view with 16 x 16 icons,
// or a grid of 66 x 66 thumbnails; the pictures of colours, image files and material files.
#include "zev_material_list.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "platform/files.h"
#include "platform/paths.h"
#include "zev/app/zev_host.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_language_handler.h"
#include "zev/base/zev_sleep_dialog.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_trace.h"
#include "zev/imaging/zev_list_thumbnails.h"
#include "zev_material_picker_actions.h"
#include "zev_material_thumbnails.h"
#include "zev_select_material_dlg.h"

namespace {

constexpr COLORREF WHITE = 0xFFFFFF;
constexpr COLORREF SWATCH_FRAME = 0x808080;

// Takes a copy, so the caller's text is left as it was; every comparison made without regard to
// case goes through it.
CString lower(CString text)
{
    text.MakeLower();
    return text;
}

// "jpg" or "png" as the last three characters, without regard to case.
bool is_picture_name(const CString& name)
{
    // Only the last three characters count: "Oak.JPG" is a picture, "Oak.jpeg" and "Oak.bmp" are
    // not.
    CString ext = lower(name.Right(3));
    return ext == "jpg" || ext == "png";
}

// A memory device context holding a new bitmap of size x size compatible with the window's.
struct cell_bitmap {
    cell_bitmap(CWnd* window, int size)
    {
        // A null window gives a null handle, so the screen's context is used and the cell matches
        // the screen's format.
        HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
        HDC screen = GetDC(hwnd);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, size, size);
        old = SelectObject(dc, bitmap);
        // The window's context is needed only to make compatible objects and is given back at
        // once; the memory context keeps the bitmap selected for drawing.
        ReleaseDC(hwnd, screen);
    }
    ~cell_bitmap()
    {
        // The old object goes back before the context is deleted; the bitmap is deleted even after
        // release(), so it must be handed to the image list while the cell still lives.
        SelectObject(dc, old);
        DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
    }
    // The bitmap, deselected, for an image list (which copies it).
    HBITMAP release()
    {
        SelectObject(dc, old);
        return bitmap;
    }
    void fill(const RECT& r, COLORREF colour)
    {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

// Puts the bitmap in the image list at the index (appended when the list is shorter).
void put_image(HIMAGELIST list, int index, HBITMAP bitmap)
{
    if (!list) return;
    // Replacing keeps the image at its index; adding appends at the end, so an index beyond the
    // count still lands last. In a fill the small list, emptied first and drawn in material order,
    // grows this way, while the large one is sized first and replaced.
    if (index < ImageList_GetImageCount(list))
        ImageList_Replace(list, index, bitmap, nullptr);
    else
        ImageList_Add(list, bitmap, nullptr);
}

}  // namespace

bool is_absolute_folder(const CString& folder)
{
    // Drive form "C:..." or root form "\..." or "/..."; an empty or one-character folder without a
    // leading separator counts as relative.
    if (folder.GetLength() >= 2 && folder[1] == ':') return true;
    return !folder.IsEmpty() && (folder[0] == '\\' || folder[0] == '/');
}

CString material_library_base()
{
    CString base = get_global_variable_array().get_global_String("sff_skp_materials_folder", false, 0);
    fix_path_slashes(base);
    while (base.GetLength() > 1 && (base.Right(1) == "\\" || base.Right(1) == "/")) base = base.Left(base.GetLength() - 1);
    return base;
}

namespace {

// The two answers are asked of the file system directly or of a finder's folders read once.
template <class Exists, class Application>
CString file_path_of(const cl_material_libtree_material& m, const CString& base, Exists exists, Application application)
{
    // An absolute folder is joined to the file with no existence check.
    if (is_absolute_folder(m.folder)) return m.folder + "\\" + m.file;
    // A folder of the index relative to the library's base folder; as before, one below the
    // application's folder is taken when the base does not hold the file.
    if (!base.IsEmpty()) {
        CString in_library = base + "\\" + m.folder + "\\" + m.file;
        if (exists(in_library)) return in_library;
    }
    // The application's folder is asked for only here, so a file found in the base never needs it;
    // this path is answered whether or not it exists.
    return application() + "\\" + m.folder + "\\" + m.file;
}

bool file_exists(const CString& path) { return does_file_exist(path, "Material file", 1); }

}  // namespace

CString material_file_path(const cl_material_libtree_material& m)
{
    // Each call reads the base setting and the application folder again; the finder keeps both for
    // a whole fill.
    return file_path_of(m, material_library_base(), file_exists, get_application_folder);
}

CString material_image_file(const cl_material_libtree_material& m)
{
    // A picture file name is used as the path by itself, without the material's folder.
    CString path = is_picture_name(m.file) ? m.file : material_file_path(m);
    return file_exists(path) ? path : CString();
}

CString material_file_finder::file_path(const cl_material_libtree_material& m)
{
    // The base is read on the first lookup of a finder and kept for its life, so a setting changed
    // during one fill is not seen.
    if (!m_known) {
        m_base = material_library_base();
        m_known = true;
    }
    return file_path_of(m, m_base, [this](const CString& p) { return exists(p); }, [this] {
        // Looked up at most once, and only when some material is missing from the base.
        if (m_application.IsEmpty()) m_application = get_application_folder();
        return m_application;
    });
}

CString material_file_finder::image_file(const cl_material_libtree_material& m)
{
    CString path = is_picture_name(m.file) ? m.file : file_path(m);
    return exists(path) ? path : CString();
}

bool material_file_finder::exists(const CString& path)
{
    int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    // No separator, one at the very start, or one at the end leaves nothing to cache: "Oak.skm",
    // "\Oak.skm" and "C:\Lib\" go straight to the file system.
    if (cut <= 0 || cut == path.GetLength() - 1) return file_exists(path);
    // Folder keys are lower case, so "C:\Lib" and "c:\lib" share one listing.
    std::string folder = lower(path.Left(cut)).str();
    auto it = m_folders.find(folder);
    if (it == m_folders.end()) {
        std::unordered_set<std::string> names;
        std::error_code error;
        // A folder seen for the first time is listed once; an error stops the listing and the
        // names gathered so far, none when it cannot be opened, are kept, so its other files count
        // as missing for the rest of the finder's life.
        for (std::filesystem::directory_iterator entry(zev_os_path(path.Left(cut).GetString()), error), end;
             !error && entry != end; entry.increment(error))
            names.insert(lower(entry->path().filename().c_str()).str());
        it = m_folders.emplace(std::move(folder), std::move(names)).first;
    }
    // Example: "C:\Lib\Wood\Oak.SKM" looks up "oak.skm" in the listing kept under "c:\lib\wood".
    return it->second.count(lower(path.Mid(cut + 1)).str()) != 0;
}

CString material_row_text(const cl_material_libtree_material& m)
{
    // "Oak.SKM" shows as "Oak"; any other name shows the display name.
    if (ends_with_nocase(m.name, ".skm")) {
        int dot = m.name.ReverseFind('.');
        return m.name.Left(dot);
    }
    return m.display_name;
}

RECT fit_in_cell(int width, int height, int cell)
{
    // A picture without size gets an empty rectangle, so nothing is drawn.
    if (width <= 0 || height <= 0) return RECT{0, 0, 0, 0};
    const double r = double(height) / double(width);
    // r is height over width. Taller than wide, width 50, height 100, cell 66: r 2, w 33, x 16,
    // giving {16, 0, 49, 66}.
    if (r > 1) {
        int w = int(cell / r);
        int x = (cell - w) / 2;
        return RECT{x, 0, x + w, cell};
    }
    // Wide or square, width 100, height 50, cell 66: r 0.5, h 33, y 16, giving {0, 16, 66, 49}; a
    // square fills the cell.
    int h = int(cell * r);
    int y = (cell - h) / 2;
    return RECT{0, y, cell, y + h};
}

void draw_swatch_cell(HDC dc, COLORREF colour, double transparency, int cell)
{
    RECT all{0, 0, cell, cell};
    HBRUSH frame = CreateSolidBrush(SWATCH_FRAME);
    // The whole cell is painted grey first; the colour then covers the inner rectangle and the
    // grey left around it forms the frame.
    FillRect(dc, &all, frame);
    DeleteObject(frame);
    RECT inner{1, 1, cell - 2, cell - 2};
    HBRUSH fill = CreateSolidBrush(colour);
    FillRect(dc, &inner, fill);
    DeleteObject(fill);
    // The triangle marks a material more transparent than MATERIAL_TRIANGLE_TRANSPARENCY.
    if (transparency > MATERIAL_TRIANGLE_TRANSPARENCY) draw_transparency_triangle(dc, colour, cell - 3, cell - 3);
}

void draw_image_cell(HDC dc, cl_ext_image& image, int cell)
{
    // An invalid or zero-width picture leaves the cell as it was, white in the callers here.
    if (!image.IsValid() || image.GetWidth() == 0) return;
    RECT r = fit_in_cell(int(image.GetWidth()), int(image.GetHeight()), cell);
    image.Draw(dc, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void cl_select_material_dlg::FillMyListCtrl(int category)
{
    (void)category;  // always -1
    // Not ready while the rows are rebuilt; it becomes ready at the end only when there is at
    // least one row, and stays not ready when the control has no window.
    m_list_ready = 0;
    if (!m_list.GetSafeHwnd()) return;
    // m_thumbnails of 1 chooses the icon grid of large thumbnails; any other value the one-column
    // report with small icons.
    const bool thumbnails = m_thumbnails == 1;
    if (thumbnails) {
        m_list.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
        m_list.SetBkColor(MATERIAL_LIST_BACKGROUND);
        m_list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_BORDERSELECT, LVS_EX_BORDERSELECT);
        m_list.SetImageList(&m_large_images, LVSIL_NORMAL);
    } else {
        m_list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
        m_list.SetBkColor(WHITE);
        m_list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_BORDERSELECT, 0);
        m_list.SetImageList(&m_small_images, LVSIL_SMALL);
    }

    // Redraw is off while rows are rebuilt and is turned back on once the rows exist, before their
    // pictures are drawn.
    m_list.SetRedraw(FALSE);
    ImageList_RemoveAll(m_large_images.GetSafeHandle());
    ImageList_RemoveAll(m_small_images.GetSafeHandle());
    m_list.DeleteAllItems();
    m_row_texts.RemoveAll();
    ZTRACE("pImgList->m_hImageList: %#lx", (unsigned long)(uintptr_t)m_large_images.GetSafeHandle());
    const int count = m_shown_materials.GetSize();
    // The large list gets one slot per material up front, so draw_thumbnail_cell replaces image i
    // by material index; the small list starts empty and is appended to in order.
    m_large_images.SetImageCount(UINT(count));

    // Thumbnails of library materials are made once and kept; a wait is shown while they are made.
    CString short_path;
    bool wait_needed = false;
    // Only the last shown material decides whether a wait is shown, and only when its file ends in
    // ".kwomaterial".
    if (count > 0) {
        const cl_material_libtree_material& last = m_shown_materials[count - 1];
        CString path = last.folder + "\\" + last.file;
        if (ends_with_nocase(path, ".kwomaterial")) {
            CString cache = get_appdata_product_folder() + "\\Thumbnail Cache";
            make_folder(cache, "ZEV_Cache folder");
            make_folder(cache + "\\helvane libraries", "ZEV_Cache folder");
            CString l = lower(path);
            int at = l.Find("\\helvane libraries\\materials\\");
            short_path = at >= 0 ? path.Mid(at + 30) : path;
            if (at < 0 && (at = l.Find("\\materials\\")) >= 0) short_path = path.Mid(at + 11);
            ZTRACE("short_path, %s", short_path.GetString());
            // Example: "X:\Lib\materials\Wood\Oak.kwomaterial" gives "Wood\Oak.kwomaterial" above,
            // then "Wood_Oak.kwomaterial" here and "Wood_Oak.jpg" below, the name looked for in
            // the archive and the cache.
            short_path.Replace('\\', '_');
            replace_text(short_path, ".kwomaterial", ".jpg");
            CString archive = get_install_folder() + "\\Libraries\\zyn_library_thumbnails.zip";
            cl_ext_image probe;
            // The wait is needed only when the archive is missing, fails zip_file_is_newer against
            // the material file, or yields no picture for short_path, and the cache also holds no
            // file of that name.
            bool in_archive = does_file_exist(archive, "Zip file", 1) && zip_file_is_newer(archive, path) &&
                              load_zip_member_image(archive, short_path, &probe, "");
            wait_needed = !in_archive && !does_file_exist(cache + "\\helvane libraries\\" + short_path, "Thumbnail", 1);
        }
    }
    // The wait dialog, when made, is closed after the drawing; the unique_ptr disposes of it on
    // any early exit.
    std::unique_ptr<cl_sleep_dialog> wait;
    if (wait_needed)
        wait = std::make_unique<cl_sleep_dialog>(get_language_handler().translate("Select Material"),
                                                 "Creating material thumbnails. Please wait...", this);

    if (!thumbnails) {
        // Every column is removed, then one "Name" column is made as wide as the client area less
        // one pixel.
        while (m_list.DeleteColumn(0)) {
        }
        RECT client;
        m_list.GetClientRect(&client);
        m_list.InsertColumn(0, "Name", LVCFMT_LEFT, client.right - client.left - 1);
    }

    // A list that keeps its rows sorted takes them sorted once, each at its end: a row put
    // anywhere else would move every row after it (and the rows before would change places).
    std::vector<CString> texts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        texts[size_t(i)] = material_row_text(m_shown_materials[i]);
        // m_row_texts is indexed by material, not by row, since the rows may be sorted below.
        m_row_texts.Add(texts[size_t(i)]);
    }
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    if (!thumbnails && (m_list.GetStyle() & LVS_SORTASCENDING))
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return texts[size_t(a)].str() < texts[size_t(b)].str(); });
    int remembered = -1, remembered_material = count;  // the row of the first material of the name
    for (int i : order) {
        cl_material_libtree_material& m = m_shown_materials[i];
        // Each row is added at the end and draws image i, the material's own index, so a picture
        // stays tied to its material whatever the row order; the item data holds the same index
        // for lookups.
        int row = m_list.InsertItem(m_list.GetItemCount(), thumbnails ? "" : texts[size_t(i)].GetString(), i);
        // A row that fails to insert is skipped, leaving that material's list_image_index as it
        // was.
        if (row < 0) continue;
        m_list.SetItemData(row, DWORD_PTR(i));
        m.list_image_index = row;
        // The match with the lowest material index wins, not the first row met, so sorting does
        // not change which material is remembered; names compare exactly, with case.
        if (m.display_name == m_selected_display_name && i < remembered_material) {
            remembered = row;
            remembered_material = i;
        }
    }
    m_list.SetRedraw(TRUE);
    // No row has the remembered name: the selection and its text fields are cleared.
    if (remembered < 0) {
        m_selected_display_name.Empty();
        m_part_number.Empty();
        SetDlgItemText(IDC_MATL_PART_NUMBER, "");
        SetDlgItemText(IDC_MATL_INFO1, "");
        SetDlgItemText(IDC_MATL_INFO2, "");
        SetDlgItemText(IDC_MATL_INFO3, "");
    }

    material_file_finder finder;
    material_thumbnail_files thumbnail_files;
    struct fill_in_progress {
        cl_select_material_dlg& dlg;
        ~fill_in_progress()
        {
            dlg.m_file_finder = nullptr;
            dlg.m_thumbnail_files = nullptr;
        }
    } in_progress{*this};
    m_file_finder = &finder;
    m_thumbnail_files = &thumbnail_files;
    if (thumbnails) {
        for (int i = 0; i < count; ++i) {
            if (wait) {
                CString message, progress;
                message.Format("Creating material thumbnail:\n\n%s", short_path.GetString());
                progress.Format("%d/%d  Please wait...", i + 1, count);
                wait->m_message = message;
                // Progress is the share of rows drawn so far: row 3 of 8 gives 3 * 100 / 8 = 37.
                wait->set_progress((i + 1) * 100 / count, progress);
            }
            draw_thumbnail_cell(i);
        }
    } else {
        // Report rows get their small icons with no progress shown.
        for (int i = 0; i < count; ++i) show_current_list_ctrl_bitmap(i, nullptr);
    }
    if (wait) wait->close();

    // m_selected_row is -1 when nothing was remembered; otherwise the row is selected again
    // through its display name.
    m_selected_row = remembered;
    if (count > 0) m_list_ready = 1;
    if (remembered >= 0) select_list_item_by_display_name(*this, remembered);
}

void cl_select_material_dlg::draw_thumbnail_cell(int index)
{
    cl_material_libtree_material& m = m_shown_materials[index];
    // Opacity 0.75 gives transparency 0.25.
    const double transparency = 1.0 - m.opacity;
    cell_bitmap cell(&m_list, MATERIAL_THUMBNAIL_SIZE);
    const RECT all{0, 0, MATERIAL_THUMBNAIL_SIZE, MATERIAL_THUMBNAIL_SIZE};
    // The cell starts white, which is what remains when no picture is found.
    cell.fill(all, WHITE);
    const CString file_lower = lower(m.file);
    // A "kwomaterial:" reference draws nothing and keeps the white cell.
    if (file_lower.Left(12) == "kwomaterial:") {
        ZTRACE("kwomaterial found");
    } else if (m.file.Find('.') < 0 && file_lower.Find("default") >= 0) {
        draw_swatch_cell(cell.dc, get_sketchup_face_front_color(), transparency, MATERIAL_THUMBNAIL_SIZE);
    } else if (m.file.Find('.') < 0 && file_lower.Left(8) != "generic:" && file_lower.Left(5) != "mfgr:") {
        draw_swatch_cell(cell.dc, COLORREF(zev_atoi(m.file)), transparency, MATERIAL_THUMBNAIL_SIZE);
    } else {
        // Everything else, "generic:" and "mfgr:" references included, goes through the file
        // lookup: inside a fill the shared finder answers from its listings, outside one the file
        // system is asked directly.
        CString path = m_file_finder ? m_file_finder->image_file(m) : material_image_file(m);
        cl_ext_image picture;
        if (is_picture_name(path))
            picture.load_small(path, 0, MATERIAL_THUMBNAIL_SIZE, MATERIAL_THUMBNAIL_SIZE);
        else if (!path.IsEmpty())
            picture = get_material_thumbnail(path, true, index);
        draw_image_cell(cell.dc, picture, MATERIAL_THUMBNAIL_SIZE);
    }
    // The image goes to the material's own slot in the large list.
    put_image(m_large_images.GetSafeHandle(), index, cell.release());
    m_list.Invalidate();
}

void cl_select_material_dlg::show_current_list_ctrl_bitmap(int list_index, cl_sleep_dialog* progress)
{
    // An index outside the shown materials is ignored.
    if (list_index < 0 || list_index >= m_shown_materials.GetSize()) return;
    cl_material_libtree_material& m = m_shown_materials[list_index];
    const int rows = m_shown_materials.GetSize();
    if (progress) {
        CString message, text;
        message.Format("Creating material thumbnail:\n\n%s", m.file.GetString());
        text.Format("%d/%d  Please wait...", list_index + 1, rows);
        progress->m_message = message;
        // Progress counts from the material index: index 2 of 8 rows shows "3/8" and 37.
        progress->set_progress((list_index + 1) * 100 / rows, text);
    }
    const double transparency = 1.0 - m.opacity;
    // Model materials are drawn from their stored colour and drawing values by
    // draw_color_swatch_bitmap, with no file lookup, into slot list_index of the small list.
    if (m_material_origin == MATERIAL_ORIGIN_MODEL) {
        draw_color_swatch_bitmap(&m_list, m_small_images.GetSafeHandle(), list_index, 0, 0, m.color, transparency,
                                 double(m.numbers[0]), MATERIAL_ICON_SIZE, MATERIAL_ICON_SIZE, 0, m.draw_flag1 != 0,
                                 m.draw_flag2 != 0, m.draw_flag3 != 0, (m.drawing_flags & 0xFF) != 0);
        m_list.Invalidate();
        return;
    }
    cell_bitmap cell(&m_list, MATERIAL_ICON_SIZE);
    const RECT all{0, 0, MATERIAL_ICON_SIZE, MATERIAL_ICON_SIZE};
    cell.fill(all, WHITE);
    const CString name = lower(m.file);
    cl_ext_image picture;
    COLORREF colour = m.color;
    bool coloured = false;
    // A name without a dot is a colour: "default" in it picks the face front colour, otherwise the
    // number is read from the lowered name, and the whole icon is filled with it.
    if (name.Find('.') < 0) {
        colour = name.Find("default") >= 0 ? get_sketchup_face_front_color() : COLORREF(zev_atoi(name));
        cell.fill(all, colour);
        coloured = true;
    } else if (is_picture_name(name)) {
        ZTRACE("DISPLAY: sfull:%s", m.file.GetString());
        // A picture file is loaded by its own name; with a finder it is loaded only when the
        // finder lists it.
        if (!m_file_finder || m_file_finder->exists(m.file)) picture.load_small(m.file, 0, MATERIAL_ICON_SIZE, MATERIAL_ICON_SIZE);
    } else if (!m_file_finder) {
        picture = get_material_thumbnail(material_file_path(m), true, list_index);
    } else if (CString path = m_file_finder->file_path(m); m_file_finder->exists(path)) {
        picture = get_material_thumbnail(path, true, list_index);
    }
    if (picture.IsValid() && picture.GetWidth() > 0) {
        // The picture is stretched over the whole icon, not fitted as thumbnails are.
        picture.Draw(cell.dc, 0, 0, MATERIAL_ICON_SIZE, MATERIAL_ICON_SIZE);
    } else if (transparency > MATERIAL_TRIANGLE_TRANSPARENCY) {
        // Without a picture a transparent material gets the triangle, in the colour the icon was
        // filled with, else the material's own colour.
        draw_transparency_triangle(cell.dc, coloured ? colour : m.color, MATERIAL_ICON_SIZE, MATERIAL_ICON_SIZE);
    }
    put_image(m_small_images.GetSafeHandle(), list_index, cell.release());
    m_list.Invalidate();
}
