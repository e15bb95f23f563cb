// The thumbnail box and the selection list box: their lists and image lists, pictures made
// thumbnails, the notices that run their commands, and the module's list control (framed owner
// drawing, dropped files handed to the parent, empty tool tips).
#include "dialogs_fixture.h"

#include "platform/imagelist.h"
#include "zev/dialogs/zev_list_boxes.h"

// Each test opens one modeless dialog around the DCL body it is given and works on the control
// with the sid it names.
class ListBoxesTest : public DialogTest {
protected:
    template <class T>
    T* open_item(const std::string& body, const char* sid)
    {
        // Returns null if the dialog did not open, or if the control is not of type T because
        // dynamic_cast fails.
        dialog = open("test_dlg : dialog { label = \"L%\"; modeless = 1;\n" + body + "\n}\n");
        return dialog ? dynamic_cast<T*>(dialog->get_control(sid)) : nullptr;
    }
    // Makes a 32-bit DIB section filled with one colour. The height is positive, so the rows run
    // bottom-up, and the caller must delete the bitmap.
    static HBITMAP solid_bitmap(int width, int height, COLORREF color)
    {
        BITMAPINFO bi{};
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        RECT all{0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        // The old object is put back before the DC is deleted, so the bitmap is no longer selected
        // when it is returned.
        SelectObject(dc, old);
        DeleteDC(dc);
        return b;
    }
    // Sends the row number in wParam; the tests show that this moves the list's current or
    // selected row.
    static void pick(CListCtrl& list, int row) { list.SendMessage(ZEV_UM_USER_SELECT, WPARAM(row), 0); }
    cl_dynamic_dialog* dialog = nullptr;
};

TEST_F(ListBoxesTest, ThumbnailListsAreMadeInTheThumbnailSize)
{
    // Thumbnails of 80 by 50: the rows below expect the large image list at twice that size and
    // the small one at 16 by 16.
    auto* box = open_item<cl_thumbnail_box>(R"(thumbnail_box { sid = "t"; thumbnail_width = 80; thumbnail_height = 50; })", "t");
    ASSERT_NE(box, nullptr) << debug_text();
    DWORD style = box->list.GetStyle();
    EXPECT_EQ(style & LVS_TYPEMASK, DWORD(LVS_ICON));
    EXPECT_TRUE(style & LVS_SINGLESEL);
    EXPECT_TRUE(style & LVS_SHOWSELALWAYS);
    EXPECT_TRUE(style & LVS_AUTOARRANGE);
    struct row {
        CImageList* list;
        int cx, cy;
    } rows[] = {{&box->image_list, 80, 50}, {&box->large_image_list, 160, 100}, {&box->small_image_list, 16, 16}};
    for (const row& r : rows) {
        int cx = 0, cy = 0;
        ASSERT_TRUE(ImageList_GetIconSize(r.list->GetSafeHandle(), &cx, &cy));
        EXPECT_EQ(cx, r.cx);
        EXPECT_EQ(cy, r.cy);
    }
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(box->list.SendMessage(LVM_GETIMAGELIST, LVSIL_NORMAL)), box->image_list.GetSafeHandle());
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(box->list.SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL)), box->small_image_list.GetSafeHandle());
    // A picture is fitted into the thumbnail, its aspect kept, on the list's background.
    HBITMAP red = solid_bitmap(40, 10, RGB(255, 0, 0));
    // The first picture gets index 0. A 40 by 10 picture fitted into 80 by 50 with its aspect kept
    // becomes 80 by 20, so the middle row 25 is red and row 2, outside the band, shows the list's
    // background colour.
    EXPECT_EQ(box->add_picture("Red", red), 0);
    DeleteObject(red);
    COLORREF c = 0;
    BOOL transparent = FALSE;
    ASSERT_TRUE(zev_imagelist_pixel(box->image_list.GetSafeHandle(), 0, 40, 25, &c, &transparent));
    EXPECT_EQ(c, RGB(255, 0, 0));
    ASSERT_TRUE(zev_imagelist_pixel(box->image_list.GetSafeHandle(), 0, 40, 2, &c, &transparent));
    EXPECT_EQ(c, box->list.GetBkColor());
    EXPECT_EQ(box->list.GetItemText(0, 0), "Red");
    // With no bitmap nothing is added and the result is -1.
    EXPECT_EQ(box->add_picture("None", nullptr), -1);
}

TEST_F(ListBoxesTest, MaterialThumbnailsBelowTheLimitAreWidened)
{
    // For this sid a width of 60 is raised to 200, while 61 is kept. Each dialog is destroyed
    // before the next one opens.
    for (auto [width, made] : {std::pair{60, 200}, std::pair{61, 61}}) {
        auto* box = open_item<cl_thumbnail_box>("thumbnail_box { sid = \"roof_matl_thumbnail\"; thumbnail_width = " +
                                                    std::to_string(width) + "; }",
                                                "roof_matl_thumbnail");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->thumbnail_width, made) << width;
        dialog->DestroyWindow();
    }
    // Another sid keeps even a width of 20.
    auto* other = open_item<cl_thumbnail_box>(R"(thumbnail_box { sid = "other"; thumbnail_width = 20; })", "other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->thumbnail_width, 20);
}

TEST_F(ListBoxesTest, ThumbnailNoticesRunTheCommands)
{
    auto* box = open_item<cl_thumbnail_box>(R"(thumbnail_box { sid = "t"; command = dc_test_rec(1, "picked");
        double_click_command = dc_test_rec(1, "opened"); right_click_command = dc_test_rec(1, "menu"); })",
                                            "t");
    ASSERT_NE(box, nullptr);
    HBITMAP b = solid_bitmap(8, 8, RGB(0, 0, 255));
    // The same bitmap is added under three names and deleted once all three calls are done.
    for (const char* name : {"One", "Two", "Three"}) box->add_picture(name, b);
    DeleteObject(b);
    // Each of the two picks adds one "picked" entry to the log, which is why it appears twice.
    pick(box->list, 2);
    EXPECT_EQ(box->list.current_item, 2);
    // Moving the selection runs the command once, for the row that takes it.
    pick(box->list, 1);
    EXPECT_EQ(box->list.current_item, 1);
    // Notices reach the box through the dialog as WM_NOTIFY, carrying the list's window and the
    // box's control id.
    NMITEMACTIVATE activate{};
    activate.hdr = NMHDR{box->list.GetSafeHwnd(), box->control_id, NM_DBLCLK};
    dialog->SendMessage(WM_NOTIFY, box->control_id, reinterpret_cast<LPARAM>(&activate));
    NMHDR right{box->list.GetSafeHwnd(), box->control_id, NM_RCLICK};
    dialog->SendMessage(WM_NOTIFY, box->control_id, reinterpret_cast<LPARAM>(&right));
    EXPECT_EQ(box->list.GetNextItem(-1, LVNI_SELECTED), 1);  // a right click leaves the selection
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec 1 picked", "dc_test_rec 1 picked", "dc_test_rec 1 opened",
                                               "dc_test_rec 1 menu"}));
    // NM_RCLICK has the value -5, which the handler writes in its trace.
    EXPECT_TRUE(traced("dlg_thumbnail_ctrl::OnNM_RClick code: -5"));
}

TEST_F(ListBoxesTest, SelectionListsRunTheCommandForANewRowOnly)
{
    auto* box = open_item<dlg_selection_list_box>(R"(selection_list_box { sid = "s"; command = dc_test_rec(1, "row");
        double_click_command = dc_test_rec(1, "double"); })",
                                                  "s");
    ASSERT_NE(box, nullptr);
    // Unlike the thumbnail box, the selection list uses report view, so a column is added before
    // the rows.
    EXPECT_EQ(box->list.GetStyle() & LVS_TYPEMASK, DWORD(LVS_REPORT));
    box->list.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
    for (const char* name : {"Alpha", "Beta", "Gamma"}) box->list.InsertItem(box->list.GetItemCount(), name);
    // No row is chosen until the first pick.
    EXPECT_EQ(box->list.selected_index, -1);
    pick(box->list, 1);
    EXPECT_EQ(box->list.selected_index, 1);
    pick(box->list, 1);  // the row already chosen: nothing
    // Clearing the selection keeps the chosen row and runs nothing.
    box->list.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(box->list.selected_index, 1);
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec 1 row"}));
    // The trace records the selection change that clearing caused, though no command ran for it.
    EXPECT_TRUE(traced("OnSelchanged  -1  1"));
    // In click mode the clicks run the commands and the selection changes do not.
    box->list.click_mode = true;
    pick(box->list, 2);
    // In click mode a pick does not move selected_index; the log below holds one more "row" and
    // then the "double".
    EXPECT_EQ(box->list.selected_index, 1);
    NMITEMACTIVATE activate{};
    activate.hdr = NMHDR{box->list.GetSafeHwnd(), box->control_id, NM_DBLCLK};
    dialog->SendMessage(WM_NOTIFY, box->control_id, reinterpret_cast<LPARAM>(&activate));
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec 1 row", "dc_test_rec 1 row", "dc_test_rec 1 double"}));
}

TEST_F(ListBoxesTest, TheModulesListFramesItsItemsAndPassesDroppedFilesOn)
{
    // The dialog named kwodll_get_rpc_obj is written and loaded first. The load must return more
    // than 2, and with it loaded the list accepts dropped files.
    write("kwodll", "kwodll_get_rpc_obj.dcl", "kwodll_get_rpc_obj : dialog { label = \"R%\"; modeless = 1; }\n");
    ASSERT_GT(dlg_load_dialog_or_sub("kwodll_get_rpc_obj", nullptr, "", 1, 0, true), 2) << debug_text();
    auto* box = open_item<dlg_selection_list_box>(R"(selection_list_box { sid = "s"; })", "s");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->list.GetExStyle() & WS_EX_ACCEPTFILES);
    // A dropped .rpc path fills two globals: the file name with no folder or extension, and the
    // full path.
    zev_drop_files(box->list.GetSafeHwnd(), {"C:\\models\\Oak tree.rpc"});
    EXPECT_EQ(global_string("skwodll_rpc_obj_name"), "Oak tree");
    EXPECT_EQ(global_string("slx_last_rpc_fullpath"), "C:\\models\\Oak tree.rpc");
    // Tool-tip requests are answered, with no text.
    NMTTDISPINFOA tip{};
    // A tool-tip request with id 5 and no window must come back with an empty text buffer.
    tip.hdr = NMHDR{nullptr, 5, TTN_NEEDTEXTA};
    box->list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    EXPECT_EQ(tip.szText[0], '\0');
    // Owner drawing: a black frame one pixel inside the item's rectangle.
    HBITMAP canvas = solid_bitmap(12, 12, RGB(255, 255, 255));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    // Owner-draws one item into a white 12 by 12 canvas.
    DRAWITEMSTRUCT draw{ODT_LISTVIEW, box->control_id, 0, ODA_DRAWENTIRE, 0, box->list.GetSafeHwnd(), dc, RECT{0, 0, 12, 12}, 0};
    box->list.DrawItem(&draw);
    // The frame lies one pixel inside: (1,1) and (10,6) are on it, since 10 is 12 less 2, while
    // the corner and the centre stay white.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10, 6), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 6, 6), RGB(255, 255, 255));
    // The canvas is put back out of the DC before the DC and the bitmap are freed.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(canvas);
}
