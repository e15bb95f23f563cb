// The material picker's resources: its dialog template (4003) and the tree's icon strip (31027),
// authored here and registered by number.
#include "zev_material_resources.h"

#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/dlgtemplate.h"
#include "zev_select_material_dlg.h"

namespace {

// tree_icon returns this colour for every pixel outside the folder's tab and body, so it fills the
// strip's background.
constexpr COLORREF TRANSPARENT_KEY = RGB(255, 0, 0);  // pure red shows nothing
constexpr COLORREF OUTLINE = RGB(96, 72, 0);
constexpr COLORREF FOLDER = RGB(240, 200, 90);
constexpr COLORREF FOLDER_OPEN = RGB(255, 226, 140);
// Side of one icon in pixels. The strip is two icons wide, and the painting lambda divides its x
// by this into the icon index and the column within that icon.
constexpr int ICON = 16;

// A closed folder (0) and an open one (1).
COLORREF tree_icon(int index, int x, int y)
{
    // The tab covers rows 3 and 4, columns 1 to 6. The body covers rows 5 to 13, columns 1 to 14.
    bool tab = y >= 3 && y <= 4 && x >= 1 && x <= 6;
    bool body = y >= 5 && y <= 13 && x >= 1 && x <= 14;
    // For the open folder (index 1), the lower body is cut into a slant with the left edge at 1 +
    // (13 - y) / 2. Row 13 starts at column 1, and row 8 starts at column 1 + 5 / 2 = 3 by integer
    // division.
    if (index == 1 && y >= 8 && y <= 13) body = x >= 1 + (13 - y) / 2 && x <= 14;
    if (!tab && !body) return TRANSPARENT_KEY;
    // Outline pixels are the tab's top row and side columns, and the body's first and last rows
    // and side columns. The other pixels inside take the fill colour.
    bool edge = (tab && (y == 3 || x == 1 || x == 6)) || (body && (y == 5 || y == 13 || x == 1 || x == 14));
    return edge ? OUTLINE : index == 1 ? FOLDER_OPEN : FOLDER;
}


}  // namespace

void zev_register_material_resources()
{
    // The flag is set before any registration, so every later call returns at once.
    static bool done = false;
    if (done) return;
    done = true;

    // Style sets shared by the items below. Owner-drawn buttons are painted by the dialog, which
    // Windows asks to draw them.
    const DWORD shown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    const DWORD owner_drawn = shown | BS_OWNERDRAW;
    const DWORD info = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_PATHELLIPSIS;
    // List views in list mode, sorted ascending by label, with the selection still shown when the
    // control lacks the focus.
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_LIST | LVS_SHOWSELALWAYS |
                       LVS_SORTASCENDING | LVS_NOLABELWRAP | LVS_AUTOARRANGE | LVS_NOSORTHEADER;
    // Positions and sizes are in dialog units. The dialog is 471 by 231 with an 8-point font.
    zev_dialog_template t(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 471, 231,
                          "Select Material to Place", 8, "MS Shell Dlg");
    // The tab control and the group box frame the others: they come first, so that the controls
    // on them are drawn over them.
    t.add_item(WC_TABCONTROLA, "", IDC_MATL_TABS, 153, 173, 157, 57, shown);
    // Added second, right after the tab control, so it lies behind the controls that follow.
    t.add_item(ZEV_DLG_BUTTON, "Select Material to Place", IDC_MATL_GROUP, 129, 190, 48, 40,
               WS_CHILD | WS_VISIBLE | BS_GROUPBOX);
    t.add_item(ZEV_DLG_BUTTON, "Place", IDC_MATL_PLACE, 403, 216, 39, 14, owner_drawn);
    t.add_item(WC_TREEVIEWA, "", IDC_MATL_TREE, 5, 5, 143, 189,
               shown | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    t.add_item(ZEV_DLG_BUTTON, "Exp", IDC_MATL_EXPAND, 0, 214, 16, 16, owner_drawn);
    // The preview is disabled, so it takes neither clicks nor focus but is still drawn by its
    // owner.
    t.add_item(ZEV_DLG_BUTTON, "", IDC_MATL_PREVIEW, 320, 14, 118, 109, owner_drawn | WS_DISABLED, WS_EX_STATICEDGE);
    t.add_item(ZEV_DLG_BUTTON, "Col", IDC_MATL_COLLAPSE, 18, 214, 16, 16, owner_drawn);
    // The material list allows one selected row. The replace list at IDC_MATL_REPLACE_LIST lacks
    // LVS_SINGLESEL and so allows several.
    t.add_item(WC_LISTVIEWA, "", IDC_MATL_LIST, 155, 18, 120, 45, list | LVS_SINGLESEL);
    t.add_item(ZEV_DLG_BUTTON, "Ref", IDC_MATL_REFRESH, 36, 214, 16, 16, owner_drawn);
    // WS_GROUP starts the radio group, so the two auto radio buttons List and Thumbnails switch
    // each other off.
    t.add_item(ZEV_DLG_BUTTON, "List", IDC_MATL_SHOW_LIST, 152, 6, 27, 10, shown | BS_AUTORADIOBUTTON | WS_GROUP);
    t.add_item(ZEV_DLG_BUTTON, "Thumbnails", IDC_MATL_SHOW_THUMBNAILS, 181, 6, 51, 10, shown | BS_AUTORADIOBUTTON);
    t.add_item(ZEV_DLG_STATIC, "", IDC_MATL_INFO1, 321, 148, 116, 10, info);
    t.add_item(ZEV_DLG_BUTTON, "Apply to single surface only", IDC_MATL_SURFACE_ONLY, 318, 189, 107, 10,
               shown | BS_AUTOCHECKBOX);
    t.add_item(ZEV_DLG_BUTTON, "Mod", IDC_MATL_MODEL, 54, 214, 16, 16, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "Edit", IDC_MATL_EDIT, 362, 216, 39, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "Select", IDC_MATL_SELECT, 320, 216, 39, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "Def", IDC_MATL_DEFAULT, 72, 214, 16, 16, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "New", IDC_MATL_NEW, 90, 214, 16, 16, owner_drawn);
    t.add_item(ZEV_DLG_STATIC, "", IDC_MATL_INFO2, 321, 160, 116, 10, info);
    t.add_item(ZEV_DLG_STATIC, "", IDC_MATL_INFO3, 321, 172, 116, 10, info);
    t.add_item(ZEV_DLG_BUTTON, "Load", IDC_MATL_OPEN, 109, 214, 16, 16, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "Replace Material (keep name)", IDC_MATL_REPLACE_EXISTING, 319, 201, 107, 10,
               shown | BS_AUTOCHECKBOX);
    t.add_item(WC_LISTVIEWA, "", IDC_MATL_REPLACE_LIST, 153, 96, 162, 43, list);
    t.add_item(ZEV_DLG_BUTTON, "Apply", IDC_MATL_APPLY, 283, 142, 31, 14, shown | BS_PUSHBUTTON);
    t.add_item(ZEV_DLG_BUTTON, "Assign", IDC_MATL_ASSIGN, 238, 142, 31, 14, shown | BS_PUSHBUTTON);
    t.add_item(ZEV_DLG_BUTTON, "Load", IDC_MATL_STYLES, 111, 198, 16, 16, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "Clear All", IDC_MATL_CLEAR_ALL, 195, 146, 31, 14, shown | BS_PUSHBUTTON);
    t.add_item(ZEV_DLG_BUTTON, "Undo", IDC_MATL_UNDO, 253, 144, 31, 14, shown | BS_PUSHBUTTON);
    t.add_item(ZEV_DLG_STATIC, "Part Number...", IDC_MATL_PART_NUMBER, 322, 127, 113, 8, WS_CHILD | WS_VISIBLE | SS_LEFT);
    // The built template's bytes are registered under the dialog's id, so creating the dialog by
    // that id finds them.
    zev_register_dialog_template(IDD_SELECT_MATERIAL, t.get(), t.size());

    // The closed and the open folder side by side.
    zev_register_painted_bitmap(MAKEINTRESOURCEA(IDB_MATL_TREE_ICONS), ICON * 2, ICON,
                                [](int x, int y) { return tree_icon(x / ICON, x % ICON, y); });
}
