// Context menus: reading ".mnu" files, showing the pop-up menu with colour swatches, writing
// the choice into settings and running the entry's and the menu's commands; dc_set_color.
#include "zev_cmenu.h"

#include "zev/commands/dlg_command_line.h"
#include "platform/gdi.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/menu.h"
#include "zev_dialog_controls.h"
#include "zev_dynamic_dialog.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_csv.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_strings.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"

// Each item owns its swatch bitmap.
cl_cmenu_item::~cl_cmenu_item() { delete swatch; }

void cl_cmenu_values::clear()
{
    // The items are owned here, so clear deletes them before emptying the array. Pointers to items
    // do not survive a reload.
    for (cl_cmenu_item* i : items) delete i;
    items.RemoveAll();
    menu_name.Empty();
    type.Empty();
    select_global.Empty();
    value_global.Empty();
    color_global.Empty();
    command.Empty();
}

CString cl_cmenu_values::take_quoted(CString& text)
{
    // Unquoted text is returned whole and left unchanged. In quoted text a quote after a backslash
    // does not close it, and the backslash stays: `"a\"b" x` gives `a\"b` and leaves ` x`.
    if (text.IsEmpty() || text[0] != '"') return text;
    for (int i = 1; i < text.GetLength(); ++i) {
        if (text[i] == '"' && text[i - 1] != '\\') {
            CString value = text.Mid(1, i - 1);
            text = text.Mid(i + 1);
            return value;
        }
    }
    // No closing quote: the rest is the value.
    CString value = text.Mid(1);
    text.Empty();
    return value;
}

int cl_cmenu_values::load_from_file(const CString& name)
{
    int underscore = name.Find('_');
    CString app = underscore > 0 ? name.Left(underscore) : CString();
    CString path = get_application_path("DCL", app, name + ".mnu");
    cl_input_file file;
    // If the file cannot be opened, -1 is returned before clear, so the previously loaded values
    // remain.
    if (!file.open(path, 0, __FILE__, __LINE__)) return -1;
    clear();
    menu_name = name;
    cl_cmenu_item* current = nullptr;
    CString line;
    int line_number = 0;
    while (file.ReadString(line)) {
        ++line_number;
        line.Trim();
        if (line.IsEmpty() || line[0] == '#') continue;
        int first = 0;
        while (first < line.GetLength() && (line[first] == '=' || line[first] == ':')) ++first;
        CString body = line.Mid(first);
        int delimiter = -1;
        for (int i = 0; i < body.GetLength(); ++i)
            if (body[i] == '=' || body[i] == ':') {
                delimiter = i;
                break;
            }
        CString keyword = delimiter < 0 ? body : body.Left(delimiter);
        keyword.Trim();
        // The value starts after the delimiter and the blanks after it ("label=Copy" is "Copy").
        CString value = delimiter < 0 ? CString() : body.Mid(delimiter + 1);
        value.Trim();
        if (!value.IsEmpty() && value[0] == '"') {
            value = take_quoted(value);
        } else {
            int semicolon = value.Find(';');
            if (semicolon >= 0) value = value.Left(semicolon);
            value.Trim();
        }
        // The cmenu line must repeat the file's own name.
        if (keyword == "cmenu") {
            if (value != name) {
                ZERROR("Cannot read .mnu file - menu name does not match file name: %s : %s", value.GetString(), name.GetString());
                return -1;
            }
        } else if (keyword == "type") {
            type = value;
        } else if (keyword == "select_global") {
            select_global = value;
        } else if (keyword == "value_global") {
            value_global = value;
        } else if (keyword == "color_global") {
            color_global = value;
        } else if (keyword == "item") {
            current = new cl_cmenu_item;
            items.Add(current);
        } else if (keyword == "command") {
            if (current)
                current->command = value;
            else
                command = value;
        } else if (keyword == "label" || keyword == "color") {
            if (!current) {
                ZERROR("Cannot read .mnu file - line: %d - %s is not in an item", line_number, keyword.GetString());
                return -1;
            }
            if (keyword == "label") {
                current->label = value;
                // The label doubles as the value that is written to value_global.
                current->value = value;
            } else {
                parse_color_text(&current->color, value);
                current->has_color = 1;
            }
        }
    }
    // Returns the item count; 0 is a valid menu without entries.
    return items.GetSize();
}

void cl_cmenu_values::show_cmenu(cl_dialog_item* item, POINT point)
{
    if (!item) return;
    cl_dynamic_dialog* dialog = item->get_dialog();
    // Every show rereads the file, replacing the items and their swatches.
    if (load_from_file(item->dcl_data.cmenu_name) < 0) return;
    CMenu menu;
    menu.CreatePopupMenu();
    for (int i = 0; i < items.GetSize(); ++i) {
        cl_cmenu_item* entry = items[i];
        // Command ids are the index plus 1 because TrackPopupMenu with TPM_RETURNCMD returns 0
        // when nothing is chosen. The subtraction below turns that 0 into -1.
        AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(i + 1), entry->label);
        // The swatch is a 13 by 13 bitmap filled with the entry's colour and used for both the
        // checked and unchecked states. Position i matches the append order.
        if (type == "color_list" && entry->has_color) {
            delete entry->swatch;
            entry->swatch = new CBitmap;
            HDC screen = GetDC(nullptr);
            HDC dc = CreateCompatibleDC(screen);
            entry->swatch->Attach(CreateCompatibleBitmap(screen, 13, 13));
            HGDIOBJ old = SelectObject(dc, entry->swatch->GetSafeHandle());
            RECT r{0, 0, 13, 13};
            HBRUSH b = CreateSolidBrush(entry->color);
            FillRect(dc, &r, b);
            DeleteObject(b);
            SelectObject(dc, old);
            DeleteDC(dc);
            ReleaseDC(nullptr, screen);
            HBITMAP bmp = static_cast<HBITMAP>(entry->swatch->GetSafeHandle());
            SetMenuItemBitmaps(menu, static_cast<UINT>(i), MF_BYPOSITION, bmp, bmp);
        }
    }
    // Control values are collected before the menu runs, so the commands see the current entries.
    if (dialog) dialog->do_getvals(DO_DIALOG_AND_SUBS);
    cl_dialog_item* parent_item = as_dialog_item(item->parent);
    // The owner is the parent item's window when it has one, otherwise the dialog.
    CWnd* owner = parent_item && parent_item->GetSafeHwnd() ? static_cast<CWnd*>(parent_item) : static_cast<CWnd*>(dialog);
    int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0,
                                owner ? owner->GetSafeHwnd() : nullptr, nullptr) - 1;
    menu.DestroyMenu();
    // select_global receives the chosen index even when the menu was dismissed, which stores -1.
    if (!select_global.IsEmpty()) {
        ZTRACE("SET SELECT GLOBAL %s: %d", select_global.GetString(), chosen);
        get_global_variable_array().set_global_int(select_global, &chosen, 0);
    }
    if (chosen < 0 || chosen >= items.GetSize()) return;
    cl_cmenu_item* entry = items[chosen];
    // Copies are taken so both commands still run if running the first replaces this object's
    // items or command.
    CString entry_command = entry->command, menu_command = command;
    // An entry labelled exactly "Custom" writes neither the colour nor the value; only its
    // commands run.
    if (entry->label != "Custom") {
        if (!color_global.IsEmpty()) get_global_variable_array().set_global_COLORREF(color_global, &entry->color, 0);
        if (!value_global.IsEmpty()) get_global_variable_array().set_global_String(value_global, entry->value, 0);
    }
    if (!entry_command.IsEmpty()) run_command(entry_command, dialog, item);
    if (!menu_command.IsEmpty()) run_command(menu_command, dialog, item);
}

void cl_cmenu_values::run_command(const CString& text, cl_dynamic_dialog* dialog, cl_dialog_item* item)
{
    ZTRACE("RUN COMMAND: %s", text.GetString());
    // An "rb_" command goes whole to Ruby and a "dc_" command is parsed as a dialog command.
    // Anything else is logged and skipped.
    if (text.Left(3) == "rb_") {
        zev_dialog_run_ruby(text);
        return;
    }
    if (text.Left(3) != "dc_") {
        ZERROR("Invalid Command for pop-up menu: %s", text.GetString());
        return;
    }
    // For example, `dc_set_color("custom", 2)` gives the name dc_set_color and the parameters
    // custom and 2. Text without "(" is all name and has no parameters.
    int open = text.Find('(');
    CString name = open < 0 ? text : text.Left(open);
    name.Trim();
    cl_dialog_command_line line(name);
    CString rest = open < 0 ? CString() : text.Mid(open + 1);
    rest.Trim();
    // Each turn takes at least one character, so the loop ends.
    while (!rest.IsEmpty()) {
        if (rest[0] == ')') break;
        CString parameter;
        if (rest[0] == '"') {
            parameter = take_quoted(rest);
            rest.Trim();
            if (!rest.IsEmpty() && rest[0] == ',') {
                rest = rest.Mid(1);
                rest.TrimLeft();
            }
        } else {
            int comma = rest.Find(',');
            if (comma >= 0) {
                parameter = rest.Left(comma);
                rest = rest.Mid(comma + 1);
            } else {
                int close = rest.Find(')');
                parameter = close >= 0 ? rest.Left(close) : rest;
                rest.Empty();
            }
            parameter.Trim();
            rest.Trim();
        }
        line.add_parameter(parameter, 1);
    }
    cl_dialog_command context(&line, dialog, item);
    context.run_command();
}

bool zev_choose_color(COLORREF& color, CWnd* parent)
{
    // The chooser starts at the given colour, and the colour changes only when the user confirms.
    CMFCColorDialog chooser(color, 0, parent);
    if (do_modal_dialog(&chooser, "Color") != IDOK) return false;
    color = chooser.GetColor();
    return true;
}

int dc_set_color(cl_dialog_command* command)
{
    // Parameter 1 selects the action. Values other than "lights" and "custom" do nothing, and the
    // result is always 0.
    CString what = command->get_string_parameter(1, "");
    cl_dialog_item* item = command->item;
    cl_dynamic_dialog* dialog = command->dialog;
    if (!item || !dialog) return 0;
    cl_cmenu_values& menu = item->cmenu_values();
    cl_global_variable_array& store = get_global_variable_array();
    // Copies the text of value_global into the color button and redraws the dialog.
    if (what == "lights") {
        CString value = store.get_global_String(menu.value_global, true, 0);
        if (cl_dialog_item* button = dialog->get_control("color_button")) button->set_item_text(value);
        dialog->refresh_dialog();
    } else if (what == "custom") {
        // The start colour is white, then the colour global when one is named, then the color
        // button's colour when that control exists. The globals are written even on cancel, and
        // then they receive the start colour.
        COLORREF color = 0xFFFFFF;
        if (!menu.color_global.IsEmpty()) color = store.get_global_COLORREF(menu.color_global, true, 0);
        ZTRACE("color_global: %s  value %s", menu.color_global.GetString(), format_color(color).GetString());
        cl_dialog_item* button = dialog->get_control("color_button");
        if (button) {
            color = button->color;
            ZTRACE("color from color_button: data.color: %s", format_color(color).GetString());
        }
        zev_choose_color(color, dialog);
        if (!menu.color_global.IsEmpty()) store.set_global_COLORREF(menu.color_global, &color, 0);
        if (!menu.value_global.IsEmpty()) store.set_global_String(menu.value_global, format_color(color), 0);
        dialog->refresh_dialog();
        if (button && button->GetSafeHwnd()) button->Invalidate();
    }
    return 0;
}
