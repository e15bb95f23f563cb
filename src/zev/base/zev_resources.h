// The module's own dialog resources, authored as in-memory templates: the error report
// (12042), its details and information dialog (12049), the please-wait window (12090) and the
// progress window.
#pragma once

#include "platform/ui/winuser.h"

constexpr UINT IDD_ZEV_ERROR = 12042;
constexpr UINT IDD_ZEV_ERROR_DETAILS = 12049;
constexpr UINT IDD_ZEV_SLEEP = 12090;
constexpr UINT IDD_ZEV_PROGRESS = 12095;
constexpr int IDC_ZEV_ERROR_TEXT = 12044;
constexpr int IDC_ZEV_ERROR_DONT_SHOW = 12043;
constexpr int IDC_ZEV_ERROR_MORE = 12050;
constexpr int IDC_ZEV_ERROR_COPY = 12051;
constexpr int IDC_ZEV_ERROR_MAIL = 12052;
constexpr int IDC_ZEV_SLEEP_MESSAGE = 12091;
constexpr int IDC_ZEV_SLEEP_STATUS = 12092;
constexpr int IDC_ZEV_SLEEP_PROGRESS = 12093;
constexpr int IDC_ZEV_PROGRESS_MESSAGE = 12096;  // the item "smess"
constexpr int IDC_ZEV_PROGRESS_BAR = 12097;      // the item "progress"

// Registers the templates under their numbers (again on every call, replacing what is there).
void zev_register_common_resources();
// Registers them when they are not there yet.
void zev_ensure_common_resources();
