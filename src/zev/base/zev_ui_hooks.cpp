// The user-interface seams of the base services and the message box over them.
#include "zev_ui_hooks.h"

#include "platform/debug.h"

zev_ui_hooks g_zev_ui_hooks;

int zev_show_message_box(const CString& text, const CString& title, unsigned type, CWnd* owner)
{
    if (g_zev_ui_hooks.message_box) return g_zev_ui_hooks.message_box(text, title, type, owner);
    OutputDebugStringA(CString("MESSAGE BOX: ") + title + ": " + text + "\n");
    return 1;
}
