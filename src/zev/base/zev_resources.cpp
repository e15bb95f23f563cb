// The module's own dialog resources as in-memory templates, registered by number.
#include "zev_resources.h"

#include "platform/ui/afxwin.h"
#include "platform/ui/dlgtemplate.h"

// Builds four templates in dialog units and registers each under its IDD number. Every call
// rebuilds them and replaces what is registered.
void zev_register_common_resources()
{
    // Shared style of both error dialogs: a modal frame, a caption, a system menu, and the font
    // named in the template.
    const DWORD dialog = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // A read-only multi-line edit for the report text. The details dialog adds a vertical scroll
    // bar to it.
    const DWORD report_text = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;

    zev_dialog_template error(dialog, 0, 0, 0, 300, 92, "Error", 8, "MS Sans Serif");
    error.add_item(ZEV_DLG_BUTTON, "OK", IDOK, 245, 74, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    error.add_item(ZEV_DLG_EDIT, "", IDC_ZEV_ERROR_TEXT, 0, 2, 295, 67, report_text);
    error.add_item(ZEV_DLG_BUTTON, "More...", IDC_ZEV_ERROR_MORE, 189, 74, 50, 14, WS_VISIBLE | WS_TABSTOP);
    zev_register_dialog_template(IDD_ZEV_ERROR, error.get(), error.size());

    zev_dialog_template details(dialog, 0, 0, 0, 309, 185, "Error", 8, "MS Sans Serif");
    details.add_item(ZEV_DLG_BUTTON, "OK", IDOK, 257, 167, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    details.add_item(ZEV_DLG_EDIT, "", IDC_ZEV_ERROR_TEXT, 7, 6, 287, 142, report_text | WS_VSCROLL);
    details.add_item(ZEV_DLG_BUTTON, "Copy to Clipboard", IDC_ZEV_ERROR_COPY, 52, 167, 97, 14, WS_VISIBLE | WS_TABSTOP);
    details.add_item(ZEV_DLG_BUTTON, "Send Email", IDC_ZEV_ERROR_MAIL, 160, 167, 83, 14, WS_VISIBLE | WS_TABSTOP);
    details.add_item(ZEV_DLG_BUTTON, "Do not show this error message again", IDC_ZEV_ERROR_DONT_SHOW, 17, 152, 149, 10,
                     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX);
    zev_register_dialog_template(IDD_ZEV_ERROR_DETAILS, details.get(), details.size());

    // The please-wait window is centred and has no system menu, so it shows no close button.
    zev_dialog_template sleep(DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION, 0, 0, 0, 186, 84, "Please Wait", 8, "MS Sans Serif");
    sleep.add_item(ZEV_DLG_STATIC, "Message", IDC_ZEV_SLEEP_MESSAGE, 7, 7, 172, 35, WS_VISIBLE | SS_CENTER);
    sleep.add_item(ZEV_DLG_STATIC, "Please Wait...", IDC_ZEV_SLEEP_STATUS, 7, 48, 172, 11, WS_VISIBLE | SS_CENTER);
    // With style 0 this static is not visible. cl_sleep_dialog only reads its rectangle to place a
    // progress bar with the same id.
    sleep.add_item(ZEV_DLG_STATIC, "", IDC_ZEV_SLEEP_PROGRESS, 7, 67, 172, 9, 0);
    zev_register_dialog_template(IDD_ZEV_SLEEP, sleep.get(), sleep.size());

    // The progress window is centred and keeps a system menu. Its two controls are the ones
    // own_item maps to "smess" and "progress".
    zev_dialog_template progress(DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 200, 62, "Progress", 8,
                                 "MS Sans Serif");
    progress.add_item(ZEV_DLG_STATIC, "", IDC_ZEV_PROGRESS_MESSAGE, 7, 7, 186, 24, WS_VISIBLE | SS_LEFT);
    progress.add_item(PROGRESS_CLASSA, "", IDC_ZEV_PROGRESS_BAR, 7, 36, 186, 12, WS_VISIBLE | WS_BORDER | PBS_SMOOTH);
    zev_register_dialog_template(IDD_ZEV_PROGRESS, progress.get(), progress.size());
}

void zev_ensure_common_resources()
{
    // Only IDD_ZEV_ERROR is checked, because zev_register_common_resources registers all four
    // templates together.
    if (!zev_find_dialog_template(IDD_ZEV_ERROR)) zev_register_common_resources();
}
