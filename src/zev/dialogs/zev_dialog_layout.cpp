// The run-time dialog's layout: the dialog language's layout over its items with text measured
// on the host's window, then the dialog's extent and its controls' window classes, then the run.
#include "zev_dynamic_dialog.h"

#include "platform/gdi.h"
#include "platform/sysinfo.h"
#include "zev/app/zev_application_data.h"
#include "zev/dcl/dlg_dcl_loader.h"
#include "zev/dcl/dlg_layout.h"

int cl_dynamic_dialog::text_width_dlu(const CString& text, const cl_dcl_data& dialog_data)
{
    CWnd* host = zev_dialog_host_window();
    if (!host || !host->GetSafeHwnd()) return 0;
    HDC dc = ::GetDC(host->GetSafeHwnd());
    if (!dc) return 0;
    // The text in the font it is drawn with, in the units of the dialog's template font (as the
    // dialog manager makes that font: the point size at the screen's resolution), so that the
    // rectangle made from the width holds the text.
    LOGFONTA drawn = get_dialog_control_font(dialog_data);
    HFONT control_font = CreateFontIndirectA(&drawn);
    int height = -MulDiv(get_dialog_point_size(dialog_data), GetDeviceCaps(dc, LOGPIXELSY), 72);
    HFONT unit_font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                  get_dialog_face_name(dialog_data).GetString());
    SIZE size{0, 0}, alphabet{0, 0};
    HGDIOBJ old = SelectObject(dc, control_font);
    GetTextExtentPoint32A(dc, text.GetString(), text.GetLength(), &size);
    SelectObject(dc, unit_font);
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32A(dc, ALPHABET, int(sizeof ALPHABET - 1), &alphabet);
    SelectObject(dc, old);
    DeleteObject(control_font);
    DeleteObject(unit_font);
    ::ReleaseDC(host->GetSafeHwnd(), dc);
    // The horizontal base unit: half the average width of the letters, rounded.
    int base = (alphabet.cx / 26 + 1) / 2;
    if (base <= 0 || size.cx <= 0) return 0;
    // Rounded up: a unit less would cut the last pixels of the text.
    return int((4LL * size.cx + base - 1) / base);
}

void cl_dynamic_dialog::collect_control_rects(cl_dcl_item* item)
{
    if (item->skip) return;
    if (item->has_control && item->defaults) {
        extend_dialog_rect(item->rect);
        as_dialog_item(item)->window_class_name = cl_dialog_item::get_window_class_name(item->defaults->class_code);
    }
    for (cl_dcl_item* c = item->first_child; c; c = c->next_sibling) collect_control_rects(c);
}

int cl_dynamic_dialog::layout_dialog()
{
    if (g_current_dcl_loader) g_current_dcl_loader->dlg_resolve_includes(this, &dialog_item);
    cl_dcl_data& d = dialog_item.dcl_data;
    if (d.label.Find('%') < 0) d.label += "%VER%";
    d.label = current_application_data.expand_macros(d.label);
    size_item(*this, &dialog_item);
    place_item(&dialog_item, 0, 0);
    set_dialog_title(d.label);
    set_control_defaults(&dialog_item);
    collect_control_rects(&dialog_item);
    return load_dialog();
}
