// Message boxes: the buttons of each type, the default button, the driver's answer, and the
// record of what the box said; and files dropped on a window.
#include <cctype>
#include <algorithm>
#include <cstring>
#include <set>

#include "platform/debug.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/uidriver.h"

namespace {

// Maps the button-type bits of a box style to its buttons in display order. Any type not listed
// here, MB_OK included, gets only OK.
std::vector<int> buttons_of(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    }
    return {IDOK};
}

// Gives "?" for an id that belongs to no button.
const char* button_name(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    }
    return "?";
}

// Matches case-insensitively against each button name, so "yes", "YES" and "Yes" all give IDYES. A
// name that starts with a digit is read as a numeric id; atoi stops at the first non-digit, so
// "6x" gives 6. Anything else gives 0.
int button_of_name(const std::string& name)
{
    std::string l;
    for (char c : name) l += char(std::tolower(static_cast<unsigned char>(c)));
    for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
        std::string b = button_name(id);
        for (char& c : b) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (b == l) return id;
    }
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) return atoi(name.c_str());
    return 0;
}

// The block behind an HDROP. live_drops holds every block that has been created and not yet freed,
// so DragQueryFileA and DragFinish can reject a stale or foreign handle.
struct Dropped {
    std::vector<std::string> files;
};

std::set<Dropped*>& live_drops()
{
    static auto* s = new std::set<Dropped*>;
    return *s;
}

}  // namespace

// Starts from the default button: the MB_DEFMASK bits shifted right by 8 give its index, so a
// field of 2 with MB_YESNOCANCEL selects IDCANCEL. An index past the last button falls back to the
// first. A driver "answer" that names one of the box's buttons overrides the default.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    std::string t = text ? text : "", c = caption ? caption : "Error";
    zev_ui_event("message box", c + ": " + t);
    std::vector<int> buttons = buttons_of(type);
    size_t def = ((type & MB_DEFMASK) >> 8);
    int answer = buttons[def < buttons.size() ? def : 0];
    zev_ui_action a;
    if (zev_ui_take("answer", &a)) {
        int want = button_of_name(a.target);
        if (std::find(buttons.begin(), buttons.end(), want) != buttons.end()) answer = want;
        else OutputDebugStringA(("UI DRIVER: \"" + a.target + "\" is not a button of the message box: the default answers\n").c_str());
    } else {
        OutputDebugStringA(("UI DRIVER: no answer for the message box \"" + c + "\": " + button_name(answer) + "\n").c_str());
    }
    zev_ui_event("message box answer", button_name(answer));
    (void)owner;
    return answer;
}

// With index 0xFFFFFFFF it returns the file count. With a null buffer it returns the name length
// without the terminator. Otherwise it copies at most size-1 characters plus a terminator: a
// 10-character name with size 5 copies 4 characters and returns 4.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR file, UINT size)
{
    auto* d = reinterpret_cast<Dropped*>(drop);
    if (!d || !live_drops().count(d)) return 0;
    if (index == 0xFFFFFFFF) return UINT(d->files.size());
    if (index >= d->files.size()) return 0;
    const std::string& f = d->files[index];
    if (!file) return UINT(f.size());
    if (size == 0) return 0;
    size_t n = std::min<size_t>(f.size(), size - 1);
    memcpy(file, f.data(), n);
    file[n] = 0;
    return UINT(n);
}

void DragFinish(HDROP drop)
{
    auto* d = reinterpret_cast<Dropped*>(drop);
    if (live_drops().erase(d)) delete d;
}

// Sets or clears WS_EX_ACCEPTFILES, which is the bit zev_drop_files checks before delivering.
void DragAcceptFiles(HWND h, BOOL accept)
{
    LONG ex = GetWindowLongA(h, GWL_EXSTYLE);
    SetWindowLongA(h, GWL_EXSTYLE, accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~LONG(WS_EX_ACCEPTFILES)));
}

// The message is sent, not posted, so the handler runs while the block still exists.
void zev_drop_files(HWND h, const std::vector<std::string>& files)
{
    if (!IsWindow(h) || !(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) return;
    auto* d = new Dropped{files};
    live_drops().insert(d);
    // The receiver frees the block with DragFinish; one it leaves is freed here.
    SendMessageA(h, WM_DROPFILES, reinterpret_cast<WPARAM>(d), 0);
    // If the handler already called DragFinish, the block is no longer in live_drops and this call
    // does nothing, so the block is freed exactly once.
    DragFinish(reinterpret_cast<HDROP>(d));
}
