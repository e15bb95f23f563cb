// The control classes' bitmaps: the folder pictures of tree boxes, drawn pixel by pixel into a
// packed 24-bit DIB and registered under their resource numbers.
#include "zev_control_resources.h"

#include <cstring>
#include <vector>

#include "platform/gdi.h"

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF OUTLINE = RGB(128, 96, 0);
constexpr COLORREF FOLDER = RGB(255, 208, 80);
constexpr COLORREF FOLDER_BACK = RGB(224, 176, 48);
constexpr COLORREF PAGE = RGB(250, 250, 250);  // not white: white is the transparent colour
constexpr COLORREF PAGE_EDGE = RGB(96, 96, 96);
constexpr COLORREF PAGE_LINE = RGB(160, 160, 160);
constexpr COLORREF SELECTED = RGB(0, 84, 200);

// The colour of pixel (x, y) of a 16 x 16 picture.
using painter = COLORREF (*)(int x, int y);

COLORREF closed_folder(int x, int y)
{
    bool tab = y >= 3 && y <= 4 && x >= 1 && x <= 6;
    bool body = y >= 5 && y <= 13 && x >= 1 && x <= 14;
    if (!tab && !body) return WHITE;
    bool edge = (tab && (y == 3 || x == 1 || x == 6)) || (body && (y == 5 || y == 13 || x == 1 || x == 14));
    return edge ? OUTLINE : FOLDER;
}

COLORREF open_folder(int x, int y)
{
    bool back = y >= 3 && y <= 13 && x >= 1 && x <= 12 && (y <= 4 ? x <= 6 : true);
    // The front flap leans to the right as it goes down.
    bool front = y >= 7 && y <= 13 && x >= 1 + (13 - y) / 2 && x <= 14 - (13 - y) / 3;
    if (front) return (y == 7 || y == 13) ? OUTLINE : FOLDER;
    if (back) return (y == 3 || x == 1 || x == 12 || (y == 5 && x > 6)) ? OUTLINE : FOLDER_BACK;
    return WHITE;
}

COLORREF page(int x, int y, COLORREF fill)
{
    if (x < 3 || x > 12 || y < 1 || y > 14) return WHITE;
    // The folded corner at the top right.
    if (x > 9 && y < 4 && x - 9 > y - 1) return WHITE;
    if (x == 3 || x == 12 || y == 1 || y == 14 || (x >= 9 && y == 4) || (x == 9 && y <= 4)) return PAGE_EDGE;
    if (fill == PAGE && x >= 5 && x <= 10 && y >= 6 && y <= 12 && y % 2 == 0) return PAGE_LINE;
    return fill;
}

COLORREF selected_entry(int x, int y) { return page(x, y, SELECTED); }
COLORREF entry(int x, int y) { return page(x, y, PAGE); }

}  // namespace

void zev_register_control_resources()
{
    static bool done = false;
    if (done) return;
    done = true;
    // The four pictures side by side, FOLDER_IMAGE_WIDTH pixels square each.
    const std::vector<painter> pictures{closed_folder, open_folder, selected_entry, entry};
    const int size = FOLDER_IMAGE_WIDTH;
    zev_register_painted_bitmap(MAKEINTRESOURCEA(IDB_FOLDERS), size * int(pictures.size()), size,
                                [&](int x, int y) { return pictures[size_t(x / size)](x % size, y); });
}
