// The component library's resources, authored by the module: the library dialog (31022) and the
// part search dialog (31029), with their control numbers, and the window icon of both (31022).
// The tree's icon strip (31027) is the one the material picker registers.
#pragma once

#include "platform/wintypes.h"

constexpr UINT IDD_SKP_LIB_SELECT = 31022;
constexpr UINT IDD_SKP_PART_SEARCH = 31029;
constexpr UINT IDB_COMPONENT_TREE_ICONS = 31027;
constexpr UINT IDI_COMPONENT_LIBRARY = 31022;
constexpr int COMPONENT_ICON_PIXELS = 32;

// The library dialog.
constexpr int IDC_CL_TREE = 31009;
constexpr int IDC_CL_DESCRIPTION = 31016;
constexpr int IDC_CL_SHOW_LIST = 31004;
constexpr int IDC_CL_SHOW_THUMBNAILS = 31005;
constexpr int IDC_CL_LIST = 31013;
constexpr int IDC_CL_PREVIEW = 31008;
constexpr int IDC_CL_EXPAND = 31007;
constexpr int IDC_CL_COLLAPSE = 31010;
constexpr int IDC_CL_REFRESH = 31037;
constexpr int IDC_CL_SEARCH_GROUP = 31003;
constexpr int IDC_CL_SEARCH_TEXT = 31028;
constexpr int IDC_CL_WEB_SEARCH = 31015;
constexpr int IDC_CL_PART_SEARCH = 31014;
constexpr int IDC_CL_VIEW_GROUP = 31043;
constexpr int IDC_CL_VIEW_ISO = 31046;
constexpr int IDC_CL_VIEW_TOP = 31047;
constexpr int IDC_CL_VIEW_FRONT = 31042;
constexpr int IDC_CL_VIEW_RIGHT = 31048;
constexpr int IDC_CL_VIEW_BACK = 31049;
constexpr int IDC_CL_VIEW_LEFT = 31050;
constexpr int IDC_CL_VIEW_ISO2 = 31045;
constexpr int IDC_CL_WHEEL = 31039;
constexpr int IDC_CL_PLACE_ADJACENT = 31021;
constexpr int IDC_CL_PANEL_TITLE = 31025;
constexpr int IDC_CL_PLACE = 31020;
constexpr int IDC_CL_ROTATE_MINUS = 31053;  // "270"
constexpr int IDC_CL_ROTATE_PLUS = 31052;   // "90"
constexpr int IDC_CL_CAMERA = 31054;
constexpr int IDC_CL_PLACE_ADJACENT2 = 31055;
constexpr int IDC_CL_WIREFRAME = 31056;
constexpr int IDC_CL_WIREFRAME2 = 31051;
constexpr int IDC_CL_ZOOM = 31057;
constexpr int IDC_CL_NOTHING = 31058;
constexpr int IDC_CL_HEIGHT_TB = 31068;
constexpr int IDC_CL_HEIGHT_TT = 31069;
constexpr int IDC_CL_HEIGHT_BB = 31070;
constexpr int IDC_CL_HEIGHT_BT = 31071;
constexpr int IDC_CL_SPRAY = 31065;
// The list's menu commands.
constexpr UINT ID_CL_SELECT_INSTANCES = 32773;
constexpr UINT ID_CL_DELETE_INSTANCES = 32774;

// The part search dialog.
constexpr int IDC_PS_RESULTS = 31030;
constexpr int IDC_PS_PATTERN = 31031;
constexpr int IDC_PS_SEARCH = 31034;
constexpr int IDC_PS_STATUS = 31035;
constexpr int IDC_PS_PREVIEW = 31008;
constexpr int IDC_PS_BY_NUMBER = 31032;
constexpr int IDC_PS_BY_DESCRIPTION = 31033;

// Registers them once (later calls do nothing).
void zev_register_component_resources();
