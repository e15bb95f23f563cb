// The picker's list and tree: the fitting of pictures into their cells, swatch cells, row texts,
// where a material's file is found, what a fill of many rows reads and writes, the
// default-material swatch, and the categories put into a tree control with the rule of their
// levels.
#include <sys/inotify.h>
#include <unistd.h>

#include <map>

#include "blank_png.h"
#include "materials_fixture.h"
#include "platform/gdi.h"
#include "platform/imagelist.h"
#include "platform/ui/afxcmn.h"
#include "zev/materials/zev_material_library_tree.h"
#include "zev/materials/zev_material_list.h"
#include "zev/materials/zev_select_material_dlg.h"

namespace {

class ListTest : public MaterialsTest {};

// A 32-bit memory picture of size x size to draw into, read back pixel by pixel (rows from the top).
struct canvas {
    explicit canvas(int size) : size(size)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = size;
        bi.bmiHeader.biHeight = -size;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, size, size};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF at(int x, int y) const
    {
        const BYTE* p = bits + (size_t(y) * size_t(size) + size_t(x)) * 4;
        return RGB(p[2], p[1], p[0]);
    }
    int size;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
};

TEST_F(ListTest, PicturesFitTheirCellsKeepingProportions)
{
    struct {
        int w, h;
        RECT r;
    } cases[] = {
        {132, 66, {0, 16, 66, 49}},  // 66 x 33, 16 from the top
        {66, 132, {16, 0, 49, 66}},
        {10, 10, {0, 0, 66, 66}},
        {300, 1, {0, 33, 66, 33}},
        {0, 5, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        RECT r = fit_in_cell(c.w, c.h, MATERIAL_THUMBNAIL_SIZE);
        EXPECT_EQ(std::vector<long>({r.left, r.top, r.right, r.bottom}),
                  std::vector<long>({c.r.left, c.r.top, c.r.right, c.r.bottom}))
            << c.w << "x" << c.h;
    }
    cl_ext_image wide(132, 66, 24);
    wide.fill_rect(0, 0, 132, 66, RGB(0, 0, 200));
    canvas cell(MATERIAL_THUMBNAIL_SIZE);
    draw_image_cell(cell.dc, wide, MATERIAL_THUMBNAIL_SIZE);
    EXPECT_EQ(cell.at(30, 15), RGB(255, 255, 255));
    EXPECT_EQ(cell.at(30, 16), RGB(0, 0, 200));
    EXPECT_EQ(cell.at(30, 48), RGB(0, 0, 200));
    EXPECT_EQ(cell.at(30, 49), RGB(255, 255, 255));
}

TEST_F(ListTest, SwatchCellsAndTheirTriangle)
{
    for (double opacity : {0.85, 0.95}) {
        canvas cell(MATERIAL_THUMBNAIL_SIZE);
        draw_swatch_cell(cell.dc, RGB(255, 0, 0), 1.0 - opacity, MATERIAL_THUMBNAIL_SIZE);
        EXPECT_EQ(cell.at(0, 0), RGB(128, 128, 128));
        EXPECT_EQ(cell.at(64, 30), RGB(128, 128, 128));  // right of the colour
        EXPECT_EQ(cell.at(1, 1), RGB(255, 0, 0));
        EXPECT_EQ(cell.at(63, 5), RGB(255, 0, 0)) << opacity;
        // The lower right: lightened only with the triangle.
        EXPECT_EQ(cell.at(55, 55), opacity < 0.9 ? RGB(255, 170, 170) : RGB(255, 0, 0)) << opacity;
    }
}

TEST_F(ListTest, RowTextsAndFiles)
{
    cl_material_libtree_material m;
    m.name = "Oak.SKM";
    m.display_name = "Oak board";
    EXPECT_EQ(std::string(material_row_text(m)), "Oak");
    m.name = "Oak";
    EXPECT_EQ(std::string(material_row_text(m)), "Oak board");

    // A relative folder is the library's; the application folder is tried when the library
    // does not hold the file.
    touch(temp.c("lib") / "Wood" / "oak.skm");
    touch(temp.c("app") / "Stone" / "slate.skm");
    touch(temp.c("app") / "appl" / "comm" / "readme.txt");  // what makes it an application folder
    touch(temp.c("pics") / "wall.PNG");
    set_string("sff_skp_materials_folder", "C:/lib/");
    current_application_data.application_folder = "C:\\app";
    struct {
        const char* folder;
        const char* file;
        const char* path;  // of the picture file; empty when there is none
    } cases[] = {
        {"Wood", "oak.skm", "C:\\lib\\Wood\\oak.skm"},
        {"C:\\lib\\Wood", "oak.skm", "C:\\lib\\Wood\\oak.skm"},
        {"Stone", "slate.skm", "C:\\app\\Stone\\slate.skm"},
        {"Wood", "missing.skm", ""},
        {"", "C:\\pics\\wall.PNG", "C:\\pics\\wall.PNG"},
        {"", "C:\\pics\\gone.jpg", ""},
    };
    for (const auto& c : cases) {
        m.folder = c.folder;
        m.file = c.file;
        EXPECT_EQ(std::string(material_image_file(m)), c.path) << c.folder << " " << c.file;
        // The fill's finder, which reads each folder once, gives the same answers.
        material_file_finder finder;
        EXPECT_EQ(std::string(finder.image_file(m)), c.path) << c.folder << " " << c.file;
    }
    EXPECT_TRUE(is_absolute_folder("\\home\\u\\lib"));
    EXPECT_TRUE(is_absolute_folder("/home/u/lib"));
    EXPECT_FALSE(is_absolute_folder("Wood\\Oak"));
}

TEST_F(ListTest, SortedRowsKnowTheirMaterialsAndTheFirstOfTheSelectedName)
{
    auto* dlg = new cl_select_material_dlg(nullptr);
    ASSERT_TRUE(dlg->Create(IDD_SELECT_MATERIAL, nullptr));
    dlg->m_thumbnails = 0;
    dlg->m_shown_materials.RemoveAll();
    for (const char* name : {"Pine", "Ash", "Oak", "Ash", "Elm"}) {
        cl_material_libtree_material m;
        m.name = m.display_name = name;
        m.file = "255";  // a colour: no file to look for
        dlg->m_shown_materials.Add(m);
    }
    dlg->m_selected_display_name = "Ash";
    dlg->FillMyListCtrl(-1);
    ASSERT_EQ(dlg->m_list.GetItemCount(), 5);
    std::vector<std::string> rows;
    for (int row = 0; row < 5; ++row) rows.push_back(dlg->m_list.GetItemText(row, 0).GetString());
    EXPECT_EQ(rows, std::vector<std::string>({"Ash", "Ash", "Elm", "Oak", "Pine"}));
    for (int i = 0; i < 5; ++i) {
        const cl_material_libtree_material& m = dlg->m_shown_materials[i];
        EXPECT_EQ(int(dlg->m_list.GetItemData(m.list_image_index)), i) << m.name.GetString();
        EXPECT_EQ(std::string(dlg->m_list.GetItemText(m.list_image_index, 0)), m.name.GetString());
    }
    EXPECT_EQ(dlg->m_selected_row, dlg->m_shown_materials[1].list_image_index);
    EXPECT_EQ(int(dlg->m_list.GetItemData(dlg->m_selected_row)), 1);
    dlg->DestroyWindow();
}

// What the kernel saw happen in some folders while they were watched: each folder's listings
// (the folder itself opened), and the opens and finished writes of its files.
class folder_watch {
public:
    explicit folder_watch(const std::vector<fs::path>& folders) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const fs::path& f : folders) names[inotify_add_watch(fd, f.c_str(), IN_OPEN | IN_CLOSE_WRITE)] = f;
    }
    ~folder_watch()
    {
        if (fd >= 0) ::close(fd);
    }
    bool ok() const { return fd >= 0; }
    struct counts {
        int listings = 0, opened = 0, written = 0;
    };
    // Per folder, what happened since the last call.
    std::map<fs::path, counts> take()
    {
        std::map<fs::path, counts> out;
        alignas(inotify_event) char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                counts& c = out[names[e->wd]];
                if ((e->mask & IN_OPEN) && e->len == 0) ++c.listings;  // the folder itself
                else if (e->mask & IN_OPEN) ++c.opened;
                if (e->mask & IN_CLOSE_WRITE) ++c.written;
                p += sizeof(inotify_event) + e->len;
            }
        return out;
    }

private:
    int fd;
    std::map<int, fs::path> names;
};

// Listing a category costs the same per row at any size: over rows of material files of their
// own, or rows that all name one file, each fill reads the picture folder at most once (a new
// thumbnail's name is not looked up in the whole folder again), reads each material file once,
// and writes a thumbnail only where the folder does not hold it already (a thumbnail rewritten in
// place makes the disk flush it); every row still shows its material's picture.
TEST_F(ListTest, AFillReadsEachFileOnceAndWritesOnlyTheThumbnailsNotThereYet)
{
    constexpr int ROWS = 30;
    const fs::path library = temp.c("lib") / "Bulk";
    fs::create_directories(library);
    if (!folder_watch({library}).ok()) GTEST_SKIP() << "the kernel watches no folders here";
    auto colour = [](int i) { return RGB(40 + i, 200 - i, 90); };
    for (int i = 0; i < ROWS; ++i) {
        const std::string rgb{char(GetRValue(colour(i))), char(GetGValue(colour(i))), char(GetBValue(colour(i)))};
        zev_test_write_file(library / ("m" + std::to_string(i) + ".skm"),
                            make_stored_zip({{"doc_thumbnail.png", zev_test_plain_png(24, 24, rgb)},
                                             {"document.xml", skm_document(1, 2, 3, "m" + std::to_string(i))}}));
    }
    const fs::path pictures = temp.root / "temp" / "CV_MATERIAL_IMAGES";
    struct {
        bool one_file;
        int view;  // 0 list, 1 thumbnails
    } cases[] = {{false, 0}, {true, 0}, {false, 1}, {true, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.one_file ? "one file" : "a file each") + (k.view ? ", thumbnails" : ", list"));
        auto* dlg = new cl_select_material_dlg(nullptr);  // empties the picture folder
        ASSERT_TRUE(dlg->Create(IDD_SELECT_MATERIAL, nullptr));
        dlg->m_thumbnails = k.view;
        dlg->m_material_origin = MATERIAL_ORIGIN_LIBRARY;
        dlg->m_shown_materials.RemoveAll();
        for (int i = 0; i < ROWS; ++i) {
            cl_material_libtree_material m;
            m.name = m.display_name = ("Material " + std::to_string(i)).c_str();
            m.folder = "C:\\lib\\Bulk";
            m.file = ("m" + std::to_string(k.one_file ? 0 : i) + ".skm").c_str();
            dlg->m_shown_materials.Add(m);
        }
        folder_watch watch({library, pictures});
        const int files = k.one_file ? 1 : ROWS;
        for (int fill = 1; fill <= 2; ++fill) {
            SCOPED_TRACE("fill " + std::to_string(fill));
            dlg->FillMyListCtrl(-1);
            auto seen = watch.take();
            EXPECT_LE(seen[library].listings, 1);
            EXPECT_EQ(seen[library].opened, files);
            EXPECT_LE(seen[pictures].listings, 1);
            EXPECT_EQ(seen[pictures].written, fill == 1 ? files : 0);
            ASSERT_EQ(dlg->m_list.GetItemCount(), ROWS);
            HIMAGELIST images = (k.view ? dlg->m_large_images : dlg->m_small_images).GetSafeHandle();
            const int middle = k.view ? MATERIAL_THUMBNAIL_SIZE / 2 : MATERIAL_ICON_SIZE / 2;
            for (int i = 0; i < ROWS; ++i) {
                COLORREF c = 0;
                ASSERT_TRUE(zev_imagelist_pixel(images, i, middle, middle, &c, nullptr));  // a row shows image i
                EXPECT_EQ(c, colour(k.one_file ? 0 : i)) << "row of material " << i;
            }
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), files);
        dlg->DestroyWindow();
    }
}

TEST_F(ListTest, DefaultMaterialSwatch)
{
    cl_select_material_dlg dlg(nullptr);
    dlg.draw_default_material_swatch();  // without a model both faces are white
    ASSERT_EQ(dlg.m_default_swatch.GetWidth(), 96u);
    auto at = [&](int x, int y) {
        RGBQUAD q = dlg.m_default_swatch.GetPixelColor(x, y);
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    };
    for (int i : {0, 10, 47, 95}) {
        EXPECT_EQ(at(i, 95 - i), RGB(128, 128, 128)) << i;  // the diagonal
        EXPECT_EQ(at(i, 0), RGB(128, 128, 128));
        EXPECT_EQ(at(95, i), RGB(128, 128, 128));
    }
    EXPECT_EQ(at(60, 60), RGB(255, 255, 255));
    EXPECT_EQ(at(20, 20), RGB(255, 255, 255));
}

TEST_F(ListTest, CategoriesHangUnderTheLastCategoryOneLevelUp)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "Static", "host", WS_POPUP, 0, 0, 300, 300, nullptr, 0));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &parent, 1));
    cl_material_libtree_data data;
    const std::pair<const char*, int> categories[] = {{"In Model", 0}, {"SketchUp", 0}, {"Wood", 1}, {"Oak", 2},
                                                      {"Stone", 1},    {"Oak", 2},      {"Deep", 4}, {"Tiles", 2}};
    for (const auto& [name, level] : categories) {
        cl_material_libtree_item item;
        item.name = name;
        item.level = level;
        data.items.Add(item);
    }
    CArray<HTREEITEM> levels;
    HTREEITEM selected = fill_libtree_control(tree, data, "Stone", levels);
    EXPECT_EQ(tree.GetCount(), 7u);  // "Deep" has no category three levels down to hang on
    ASSERT_TRUE(selected);
    EXPECT_EQ(std::string(tree.GetItemText(selected)), "Stone");
    EXPECT_EQ(tree.GetItemData(selected), 4u);
    // The two Oak categories stay two items, each under its own parent.
    HTREEITEM sketchup = tree.GetNextSiblingItem(tree.GetRootItem());
    HTREEITEM wood = tree.GetChildItem(sketchup), stone = tree.GetNextSiblingItem(wood);
    EXPECT_EQ(std::string(tree.GetItemText(tree.GetChildItem(wood))), "Oak");
    HTREEITEM stone_oak = tree.GetChildItem(stone);
    EXPECT_EQ(std::string(tree.GetItemText(stone_oak)), "Oak");
    EXPECT_EQ(std::string(tree.GetItemText(tree.GetNextSiblingItem(stone_oak))), "Tiles");
    ASSERT_EQ(zev_test_error_messages().size(), 1u);
    EXPECT_EQ(zev_test_error_messages()[0], "Incorrect hmenu level encountered 4.");
    EXPECT_FALSE(fill_libtree_control(tree, data, "Nothing", levels));
    parent.DestroyWindow();
}

}  // namespace
