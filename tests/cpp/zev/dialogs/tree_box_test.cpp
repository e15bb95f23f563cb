// The tree box: sorted folders and entries sharing one order, entries naming their value-table
// entries, the top-level folder lookup, the folder pictures, selections and right clicks running
// the item's commands, and a box without its tree.
#include "dialogs_fixture.h"

#include "platform/imagelist.h"
#include "zev/dialogs/zev_list_boxes.h"
#include "zev/dialogs/zev_tree_box.h"

// Each test opens a dialog with one list_tree item "t" and reads the tree's nodes back by their
// texts.
class TreeBoxTest : public DialogTest {
protected:
    cl_tree_ctrl_box* open_tree(const std::string& attributes = "")
    {
        // The attributes are pasted into the item's record, which is how tests add commands or an
        // image_name.
        dialog = open("test_dlg : dialog { label = \"T%\"; modeless = 1;\n list_tree { sid = \"t\"; width = 40; height = 12; " +
                      attributes + " }\n}\n");
        // Gives null when no dialog opened or when "t" is not a tree box.
        return dialog ? dynamic_cast<cl_tree_ctrl_box*>(dialog->get_control("t")) : nullptr;
    }
    // Lists the texts of the direct children of parent in the control's own order: the first
    // child, then each next sibling. Grandchildren are not visited.
    static std::vector<std::string> children(cl_tree_ctrl_box* box, HTREEITEM parent)
    {
        std::vector<std::string> out;
        for (HTREEITEM h = box->tree.GetChildItem(parent); h; h = box->tree.GetNextSiblingItem(h))
            out.push_back(box->tree.GetItemText(h).str());
        return out;
    }
    cl_dynamic_dialog* dialog = nullptr;
};

// get_tree_control and get_thumbnail_box each return the control only when its kind matches.
TEST_F(TreeBoxTest, TheDialogFindsTreeAndThumbnailBoxesByKind)
{
    dialog = open(R"(test_dlg : dialog { label = "T%"; modeless = 1;
        list_tree { sid = "t"; width = 40; height = 6; }
        thumbnail_box { sid = "thumbs"; width = 40; height = 6; } })");
    ASSERT_NE(dialog, nullptr) << debug_text();
    EXPECT_EQ(dialog->get_tree_control("t"), dialog->get_control("t"));
    EXPECT_EQ(dialog->get_thumbnail_box("thumbs"), dialog->get_control("thumbs"));
    EXPECT_EQ(dialog->get_thumbnail_box("t"), nullptr);
    EXPECT_EQ(dialog->get_thumbnail_box(""), nullptr);
    // A thumbnail box, an unknown sid and an empty sid all give null, and each refusal is traced
    // with the dialog name and the sid.
    for (const char* sid : {"thumbs", "missing", ""}) {
        EXPECT_EQ(dialog->get_tree_control(sid), nullptr) << sid;
        EXPECT_TRUE(traced(std::string("NOT A get_tree_control: test_dlg ") + sid)) << debug_text();
    }
}

TEST_F(TreeBoxTest, FoldersAndEntriesShareOneSortedOrder)
{
    cl_tree_ctrl_box* box = open_tree();
    ASSERT_NE(box, nullptr) << debug_text();
    // Folder B is added before folder A, and an entry after both, so the expected order shows
    // sorting rather than insertion order.
    HTREEITEM b = box->tree_ctrl_add_parent_sorted("B", nullptr);
    HTREEITEM a = box->tree_ctrl_add_parent_sorted("A", nullptr);
    box->tree_ctrl_add_item_sorted("Brick", nullptr, "brick.skm");
    // Folders and entries at one level are sorted together by text, so the entry "Brick" falls
    // after the folder "B".
    EXPECT_EQ(children(box, TVI_ROOT), (std::vector<std::string>{"A", "B", "Brick"}));
    HTREEITEM zinc = box->tree_ctrl_add_item_sorted("Zinc", a, "zinc.skm");
    HTREEITEM iron = box->tree_ctrl_add_item_sorted("Iron", a, "iron.skm");
    EXPECT_EQ(children(box, a), (std::vector<std::string>{"Iron", "Zinc"}));
    // Entries take value-table entries in the order they came, whatever their place.
    EXPECT_EQ(box->tree.GetItemData(zinc), 1u);
    // Iron came second, so it holds index 2 though it sorts first. get_dcl_value_text maps that
    // index back to its value text.
    EXPECT_EQ(box->tree.GetItemData(iron), 2u);
    EXPECT_EQ(box->get_dcl_value_text(2), "iron.skm");
    // The folder carries TREE_FOLDER_DATA in place of a value-table index.
    EXPECT_EQ(static_cast<LPARAM>(box->tree.GetItemData(b)), TREE_FOLDER_DATA);
    int image = -1, selected = -1;
    box->tree.GetItemImage(iron, image, selected);
    // The entry shows image 3, or image 2 while selected, and folder b shows image 0.
    EXPECT_EQ(image, 3);
    EXPECT_EQ(selected, 2);
    box->tree.GetItemImage(b, image, selected);
    EXPECT_EQ(image, 0);
    // A long text is kept up to its limit.
    HTREEITEM long_one = box->tree_ctrl_add_parent_sorted(CString(std::string(5000, 'x').c_str()), nullptr);
    std::vector<char> buffer(8192);
    TVITEMA got{};
    got.mask = TVIF_TEXT;
    got.hItem = long_one;
    got.pszText = buffer.data();
    got.cchTextMax = int(buffer.size());
    ASSERT_TRUE(box->tree.GetItem(&got));
    EXPECT_EQ(strlen(buffer.data()), size_t(TREE_TEXT_LIMIT));
    // tree_ctrl_set_item_data replaces the folder's marker with the value given, here 77.
    EXPECT_TRUE(box->tree_ctrl_set_item_data(b, 77));
    EXPECT_EQ(box->tree.GetItemData(b), 77u);
}

TEST_F(TreeBoxTest, OnlyTopLevelFoldersAreFound)
{
    cl_tree_ctrl_box* box = open_tree();
    ASSERT_NE(box, nullptr);
    // On an empty tree the lookup gives null without the "not defined" trace that the last line
    // checks for.
    EXPECT_EQ(box->tree_ctrl_find_parent("Stone"), nullptr);  // an empty tree
    HTREEITEM stone = box->tree_ctrl_add_parent_sorted("Stone", nullptr);
    // Granite is a folder under Stone, not at the top level.
    box->tree_ctrl_add_parent_sorted("Granite", stone);
    EXPECT_EQ(box->tree_ctrl_find_parent("Stone"), stone);
    // The match is case-sensitive, and a nested folder is not found.
    EXPECT_EQ(box->tree_ctrl_find_parent("stone"), nullptr);
    EXPECT_EQ(box->tree_ctrl_find_parent("Granite"), nullptr);
    EXPECT_FALSE(traced("Tree ctrl is not defined."));
}

TEST_F(TreeBoxTest, FolderPicturesComeWithTheirImageName)
{
    cl_tree_ctrl_box* plain = open_tree();
    ASSERT_NE(plain, nullptr);
    // Without image_name the tree has no normal image list.
    EXPECT_EQ(plain->tree.SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL), 0);
    // The first dialog is destroyed before the second opens. dialog then points at the new one.
    dialog->DestroyWindow();
    cl_tree_ctrl_box* box = open_tree("image_name = \"IDB_FOLDERS\";");
    ASSERT_NE(box, nullptr);
    HIMAGELIST list = box->image_list.GetSafeHandle();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(box->tree.SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL)), list);
    // IDB_FOLDERS gives four images of 16 by 16.
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    COLORREF color = 0;
    BOOL transparent = FALSE;
    // Of the two pixels read from image list entry 0, the first is transparent and the second is
    // not.
    ASSERT_TRUE(zev_imagelist_pixel(list, 0, 0, 0, &color, &transparent));
    EXPECT_TRUE(transparent);  // white is see-through
    ASSERT_TRUE(zev_imagelist_pixel(list, 0, 7, 9, &color, &transparent));
    EXPECT_FALSE(transparent);
}

TEST_F(TreeBoxTest, SelectionsAndRightClicksRunTheCommands)
{
    // The command runs on a selection, and right_click_command runs on a right-button release.
    cl_tree_ctrl_box* box = open_tree("command = dc_test_rec(1, \"picked\"); right_click_command = dc_test_rec(1, \"menu\");");
    ASSERT_NE(box, nullptr);
    HTREEITEM stone = box->tree_ctrl_add_parent_sorted("Stone", nullptr);
    box->tree_ctrl_add_item_sorted("Granite", stone, "granite.skm");
    // The slash path picks the entry Granite inside the folder Stone as a user's pick would, and
    // runs the command once.
    box->tree.SendMessage(ZEV_UM_USER_SELECT, WPARAM(-1), reinterpret_cast<LPARAM>("Stone/Granite"));
    EXPECT_EQ(box->get_selected_value(), "granite.skm");
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec 1 picked"}));
    // A right click on empty space selects nothing, yet the menu's command runs.
    RECT client;
    box->GetClientRect(&client);
    // The point is near the bottom-left of the client area, where the two items do not reach.
    POINT below{5, client.bottom - 2};
    // The cursor is set in screen coordinates, and the WM_RBUTTONUP below carries an lParam of 0,
    // so the hit test depends on this position.
    box->ClientToScreen(&below);
    zev_set_cursor_pos(below);
    box->tree.SendMessage(WM_RBUTTONUP, 0, 0);
    // The selection stays on Granite.
    EXPECT_EQ(box->get_selected_value(), "granite.skm");
    // On the folder's label it selects the folder first.
    RECT label{};
    ASSERT_TRUE(box->tree.GetItemRect(stone, &label, TRUE));
    // The centre of the folder's label rectangle, so the hit lands on the text.
    POINT on{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    box->ClientToScreen(&on);
    zev_set_cursor_pos(on);
    box->tree.SendMessage(WM_RBUTTONUP, 0, 0);
    // This click moved the selection to the folder, which is why "picked" appears a second time in
    // the log before the second "menu".
    EXPECT_EQ(box->tree.GetSelectedItem(), stone);
    EXPECT_EQ(log(), (std::vector<std::string>{"dc_test_rec 1 picked", "dc_test_rec 1 menu", "dc_test_rec 1 picked",
                                               "dc_test_rec 1 menu"}));
    // The empty-space click is traced with a null item.
    EXPECT_TRUE(traced("dlg_tree_ctrl::OnNM_RClick hItem: 0 uFlags 1"));
}

TEST_F(TreeBoxTest, ABoxWithoutItsTreeSaysSo)
{
    // The box is built without a dialog or window, so each tree call below finds no tree.
    cl_tree_ctrl_box bare("bare", DCL_TYPE_LIST_TREE, nullptr);
    EXPECT_EQ(bare.tree_ctrl_add_parent_sorted("A", nullptr), nullptr);
    EXPECT_EQ(bare.tree_ctrl_add_item_sorted("B", nullptr, "b"), nullptr);
    EXPECT_EQ(bare.tree_ctrl_find_parent("A"), nullptr);
    EXPECT_FALSE(bare.tree_ctrl_set_item_data(nullptr, 1));
    int reported = 0;
    // Counts the output lines holding the error. Each of the four calls above reports it once.
    for (const std::string& l : zev_debug_output_lines()) reported += l.find("ERROR: Tree ctrl is not defined.") != std::string::npos;
    EXPECT_EQ(reported, 4);
    EXPECT_TRUE(traced("Tree ctrl is not defined."));
}
