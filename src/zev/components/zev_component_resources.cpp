// The component library's dialog templates and window icon, authored here and registered by
// number.
#include "zev_component_resources.h"

#include "platform/ui/afxwin.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/dlgtemplate.h"
#include "zev/materials/zev_material_resources.h"

namespace {

// Builds the library and part search dialog templates in code and registers them, together with a
// painted window icon, under the numbers in the resources header. zev_register_component_resources
// does this once behind a static flag and first registers the material resources for the tree's
// icon strip. box_icon paints the icon pixel by pixel, asking box_face which of three faces covers
// each point. ICON_CLEAR is returned for uncovered pixels and is also passed to
// zev_register_painted_icon.
constexpr COLORREF ICON_CLEAR = RGB(255, 0, 255);

// The window icon: a box seen from above a corner, its top lit, its sides in shade, outlined.
int box_face(int x, int y)
{
    const int dx = x < 16 ? 16 - x : x - 16;
    // dx is the distance from the centre column 16, and the top is the diamond 2*dx + 4*|y-10| <=
    // 24: it spans x 4..28 at row 10 and y 4..16 at column 16. Being tested first, it wins
    // wherever a side band overlaps it.
    if (2 * dx + 4 * (y < 10 ? 10 - y : y - 10) <= 24) return 1;  // the top: a rhombus
    // Left face: a band whose bounds fall half a pixel per column, giving y 10..24 at x 4 and y
    // 16..29 at x 15 after integer rounding.
    if (x >= 4 && x < 16 && 2 * y >= 20 + (x - 4) && 2 * y <= 48 + (x - 4)) return 2;
    // Right face mirrors the left one: y 16..30 at x 16, rising to y 10..24 at x 28.
    if (x >= 16 && x <= 28 && 2 * y >= 32 - (x - 16) && 2 * y <= 60 - (x - 16)) return 3;
    return 0;
}

COLORREF box_icon(int x, int y)
{
    const int face = box_face(x, y);
    if (!face) return ICON_CLEAR;
    // A covered pixel is outlined only when a four-neighbour is uncovered, so faces that meet each
    // other show no edge between them.
    const bool edge = !box_face(x - 1, y) || !box_face(x + 1, y) || !box_face(x, y - 1) || !box_face(x, y + 1);
    if (edge) return RGB(24, 40, 80);
    // Indexed by face number 1..3; entry 0 is never read because uncovered pixels return earlier.
    static const COLORREF faces[] = {0, RGB(200, 222, 255), RGB(92, 140, 212), RGB(52, 92, 164)};
    return faces[face];
}

void register_library_dialog()
{
    const DWORD shown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    const DWORD owner_drawn = shown | BS_OWNERDRAW;
    zev_dialog_template t(DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 531, 195,
                          "Select Component to Place", 8, "MS Shell Dlg");
    // Group boxes first, so that the controls inside them are drawn over them.
    t.add_item(ZEV_DLG_BUTTON, "Component Search", IDC_CL_SEARCH_GROUP, 152, 150, 170, 28, WS_CHILD | WS_VISIBLE | BS_GROUPBOX);
    t.add_item(ZEV_DLG_BUTTON, "View", IDC_CL_VIEW_GROUP, 330, 2, 196, 24, WS_CHILD | WS_VISIBLE | BS_GROUPBOX);
    t.add_item(WC_TREEVIEWA, "", IDC_CL_TREE, 5, 5, 143, 160,
               shown | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    t.add_item(ZEV_DLG_STATIC, "", IDC_CL_DESCRIPTION, 330, 168, 120, 10, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_SUNKEN);
    t.add_item(ZEV_DLG_BUTTON, "List", IDC_CL_SHOW_LIST, 152, 5, 27, 10, shown | BS_AUTORADIOBUTTON | WS_GROUP);
    t.add_item(ZEV_DLG_BUTTON, "Thumbnails", IDC_CL_SHOW_THUMBNAILS, 181, 5, 51, 10, shown | BS_AUTORADIOBUTTON);
    t.add_item(WC_LISTVIEWA, "", IDC_CL_LIST, 152, 18, 170, 130,
               shown | WS_BORDER | LVS_LIST | LVS_SORTASCENDING | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE);
    // A disabled button takes no clicks, while owner drawing still lets the dialog paint the
    // preview into it.
    t.add_item(ZEV_DLG_BUTTON, "", IDC_CL_PREVIEW, 330, 28, 196, 120, owner_drawn | WS_DISABLED, WS_EX_STATICEDGE);
    t.add_item(ZEV_DLG_BUTTON, "Exp", IDC_CL_EXPAND, 5, 168, 14, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "Col", IDC_CL_COLLAPSE, 21, 168, 14, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "Ref", IDC_CL_REFRESH, 37, 168, 14, 14, owner_drawn);
    t.add_item(ZEV_DLG_EDIT, "", IDC_CL_SEARCH_TEXT, 156, 160, 126, 12, shown | WS_BORDER | ES_AUTOHSCROLL);
    t.add_item(ZEV_DLG_BUTTON, "Go", IDC_CL_WEB_SEARCH, 286, 160, 14, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "Adv", IDC_CL_PART_SEARCH, 302, 160, 14, 14, owner_drawn);
    const int views[] = {IDC_CL_VIEW_ISO, IDC_CL_VIEW_TOP, IDC_CL_VIEW_FRONT, IDC_CL_VIEW_RIGHT,
                         IDC_CL_VIEW_BACK, IDC_CL_VIEW_LEFT, IDC_CL_VIEW_ISO2};
    // Seven buttons 16 units apart, x 334 to 430, inside the View group box that spans x 330 to
    // 526.
    for (int i = 0; i < 7; ++i) t.add_item(ZEV_DLG_BUTTON, "Button1", WORD(views[i]), short(334 + 16 * i), 10, 14, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "<->", IDC_CL_WHEEL, 400, 120, 50, 50, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "Place Adj", IDC_CL_PLACE_ADJACENT, 410, 180, 60, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "<->", IDC_CL_PANEL_TITLE, 330, 150, 196, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "&Close", IDCANCEL, 474, 180, 50, 14, shown | BS_DEFPUSHBUTTON);
    t.add_item(ZEV_DLG_BUTTON, "Place", IDC_CL_PLACE, 360, 180, 48, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "270", IDC_CL_ROTATE_MINUS, 500, 120, 14, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "90", IDC_CL_ROTATE_PLUS, 500, 104, 14, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "ref2", IDC_CL_CAMERA, 500, 136, 14, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "Plc", IDC_CL_PLACE_ADJACENT2, 500, 152, 14, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "Wire", IDC_CL_WIREFRAME, 500, 72, 14, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "+", IDC_CL_ZOOM, 500, 88, 14, 14, owner_drawn);
    const int heights[] = {IDC_CL_HEIGHT_TB, IDC_CL_HEIGHT_TT, IDC_CL_HEIGHT_BB, IDC_CL_HEIGHT_BT};
    const char* height_texts[] = {"TB", "TT", "BB", "BT"};
    for (int i = 0; i < 4; ++i)
        t.add_item(ZEV_DLG_BUTTON, height_texts[i], WORD(heights[i]), short(484), short(72 + 16 * i), 14, 14, owner_drawn);
    t.add_item(ZEV_DLG_BUTTON, "Spr", IDC_CL_SPRAY, 340, 180, 14, 14, owner_drawn);
    zev_register_dialog_template(IDD_SKP_LIB_SELECT, t.get(), t.size());
}

void register_part_search_dialog()
{
    const DWORD shown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    zev_dialog_template t(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 300,
                          170, "Part Search", 8, "MS Shell Dlg");
    // 0xFFFF is the customary identifier for a static label that is never addressed.
    t.add_item(ZEV_DLG_STATIC, "Search for:", WORD(0xFFFF), 7, 9, 40, 8, WS_CHILD | WS_VISIBLE | SS_LEFT);
    t.add_item(ZEV_DLG_EDIT, "", IDC_PS_PATTERN, 50, 7, 180, 12, shown | WS_BORDER | ES_AUTOHSCROLL);
    t.add_item(ZEV_DLG_BUTTON, "Search", IDC_PS_SEARCH, 236, 6, 57, 14, shown | BS_PUSHBUTTON);
    // WS_GROUP starts the radio group, so these two auto radio buttons exclude each other.
    t.add_item(ZEV_DLG_BUTTON, "Part numbers", IDC_PS_BY_NUMBER, 50, 23, 70, 10, shown | BS_AUTORADIOBUTTON | WS_GROUP);
    t.add_item(ZEV_DLG_BUTTON, "Descriptions", IDC_PS_BY_DESCRIPTION, 124, 23, 70, 10, shown | BS_AUTORADIOBUTTON);
    t.add_item(ZEV_DLG_LISTBOX, "", IDC_PS_RESULTS, 7, 38, 200, 105,
               shown | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
    // Shares the number 31008 with the library dialog's preview; the two live in separate
    // templates.
    t.add_item(ZEV_DLG_BUTTON, "", IDC_PS_PREVIEW, 213, 38, 80, 80, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | WS_DISABLED,
               WS_EX_STATICEDGE);
    t.add_item(ZEV_DLG_STATIC, "", IDC_PS_STATUS, 7, 148, 160, 10, WS_CHILD | WS_VISIBLE | SS_LEFT);
    t.add_item(ZEV_DLG_BUTTON, "OK", IDOK, 180, 148, 54, 14, shown | BS_DEFPUSHBUTTON);
    t.add_item(ZEV_DLG_BUTTON, "Cancel", IDCANCEL, 239, 148, 54, 14, shown | BS_PUSHBUTTON);
    zev_register_dialog_template(IDD_SKP_PART_SEARCH, t.get(), t.size());
}

}  // namespace

void zev_register_component_resources()
{
    // The flag is set before the work, so any later call returns at once.
    static bool done = false;
    if (done) return;
    done = true;
    zev_register_material_resources();  // the tree's icon strip
    register_library_dialog();
    register_part_search_dialog();
    // The 32-pixel size fits box_face, whose shapes are centred on column 16 and stay within x
    // 4..28 and y 4..30.
    zev_register_painted_icon(MAKEINTRESOURCEA(IDI_COMPONENT_LIBRARY), COMPONENT_ICON_PIXELS, COMPONENT_ICON_PIXELS,
                              ICON_CLEAR, box_icon);
}
