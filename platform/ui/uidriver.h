// The UI driver: a queue of user actions that modal loops, message boxes, common dialogs and
// popup menus take their input from, and the record of what the user would have seen.
//
// When the queue is empty a message box returns its default answer, and a modal dialog, a
// common dialog or a menu ends as cancelled, after a debugger-output line: no loop can wait.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/winuser.h"

// Private messages through which the driver acts as the user on a control. A window of the
// framework may answer them for the controls it is made of.
#define ZEV_UM_USER_SELECT 0x7F01  // wParam index or -1, lParam text or null: pick as the user does
#define ZEV_UM_USER_TEXT 0x7F02    // lParam text: the user types it
#define ZEV_UM_DESCRIBE 0x7F03     // lParam std::string*: the control's value, for dumps

struct zev_ui_action {
    // "click", "set_text", "check", "select", "ctrl_select" (a list item added to the selection),
    // "double_click" and "right_click" (on a control, an item of it picked first when named),
    // "key", "answer", "file", "folder", "color", "menu", "advance", "hover", "close"; and for tests, "snapshot" (a PNG of the dialog at
    // that moment, the target naming the file) and "dump" (the dialog's controls as an event).
    std::string kind;
    std::string target;  // control (sid, id or label), key name, answer, path or menu text
    std::string text;    // set_text's text, select's item text
    long long value = 0;
    bool has_value = false;  // select by index, check state, colour, milliseconds
};

void zev_ui_queue(const zev_ui_action& action);
// The same for an action of a kind with a target and a text.
void zev_ui_queue(const std::string& kind, const std::string& target = "", const std::string& text = "");
// The same for an action that carries a number (an index, a check state, a colour, milliseconds).
void zev_ui_queue_value(const std::string& kind, const std::string& target, long long value);
// Feeds the queued actions to a window that has no loop of its own to take them (a modeless
// dialog), delivering the posted messages that wait before the first action and what each
// action posts before the next (each time at most ZEV_POSTED_IN_A_ROW); stops when the queue
// is empty or the window is gone. The number of actions taken.
size_t zev_ui_drive(HWND window);
// Empties the queue and the event record; releases Shift and Ctrl.
void zev_ui_clear();
size_t zev_ui_pending();
// The next action without taking it (null when none).
const zev_ui_action* zev_ui_peek();
// Takes the next action when it is of the kind; false otherwise (the action stays).
bool zev_ui_take(const char* kind, zev_ui_action* out);

// What the user would have seen, one line each ("dialog opened: <caption>", "message box:
// <caption>: <text>", "menu: <items>", ...); the last 10,000 are kept.
void zev_ui_event(const char* kind, const std::string& text);
std::vector<std::string> zev_ui_events();

// The dialog runtime names its controls; the driver asks it first (null: not known).
void zev_ui_set_name_resolver(HWND (*resolver)(HWND dialog, const char* name));
// The control of a dialog that a driver target names: the resolver, a number (control id),
// or a control's text without its "&" marks (case-insensitive).
HWND zev_ui_find_control(HWND dialog, const std::string& target);

// A virtual-key code for a key name ("Escape", "Enter", "Tab", "Left", "F1", "A", ...), 0 when
// unknown; modifiers "Shift-" and "Ctrl-" in front set the flags.
int zev_ui_key_code(const std::string& name, bool* shift, bool* control);

// One line per control of a dialog and its descendants: id, class, rectangle in the dialog's
// client coordinates, text and value.
std::string zev_ui_dump(HWND dialog);
// Paints a window and its children into a new 32-bit DIB section of the window's size, at most
// the screen's (its frame and caption drawn plainly); null for a dead window.
HBITMAP zev_ui_paint_to_bitmap(HWND window);
// Writes zev_ui_paint_to_bitmap's picture as a PNG.
bool zev_ui_snapshot(HWND window, const char* png_path);
// The window a name gives: the dialog runtime's resolver first (its dialogs by their names),
// else the newest top-level window whose caption matches (case-insensitive).
HWND zev_ui_find_window(const std::string& name);
void zev_ui_set_window_resolver(HWND (*resolver)(const char* name));
