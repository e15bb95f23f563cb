// Image lists: images kept as colours with a mask (and alpha for 32-bit lists), added from
// bitmaps, replaced, removed and drawn with the documented styles.
#include "platform/imagelist.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/gdi_internal.h"

using namespace zgdi;

namespace {

// An image of the list; a blank one (black, opaque, unmasked) holds no pixels, so that a list
// sized in advance for many images costs nothing until they are drawn. The alpha and the mask
// are held only by an image that has them: a list of many plain icons holds their colours alone.
struct Image {
    // Colours are stored row by row, with pixel (x, y) at y*cx + x, as cut and ImageList_DrawEx
    // index them. When the vector is empty, the image is blank and color_at returns black.
    std::vector<COLORREF> color;
    std::vector<uint8_t> alpha;       // 255 where opaque; empty when all is
    std::vector<uint8_t> masked;      // 1 where the mask makes the pixel transparent; empty for none
    bool blank() const { return color.empty(); }
    COLORREF color_at(size_t k) const { return blank() ? 0 : color[k]; }
    uint8_t alpha_at(size_t k) const { return alpha.empty() ? 255 : alpha[k]; }
    bool masked_at(size_t k) const { return !masked.empty() && masked[k]; }
};

// One image list holds its cell size, its creation flags, its background colour and its images in
// index order. `pictures` must equal the number of non-blank images, because room_for relies on
// it. For that reason, each path that adds, replaces or removes images either adjusts it or
// recounts it.
struct List {
    int cx = 0, cy = 0;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    std::vector<Image> images;
    size_t pictures = 0;  // images that hold pixels
    bool has_mask() const { return flags & ILC_MASK; }
    // The mask 0xFE drops bit 0 (ILC_MASK) and every bit above 7. A masked 32-bit list therefore
    // still counts as one with alpha.
    bool alpha() const { return (flags & 0xFE) == ILC_COLOR32; }
};

// MAX_SIDE bounds cx and cy in both Create and SetIconSize. One image's colours thus stay at or
// below 4096*4096*4 bytes, which is 64 MiB.
constexpr int MAX_SIDE = 4096;
// The most images a list holds (blank ones included).
constexpr size_t MAX_IMAGES = size_t(1) << 20;

struct Lists {
    std::map<uintptr_t, std::unique_ptr<List>> all;
    // The next handle number. It only grows, so a destroyed list's handle is never given out
    // again.
    uintptr_t next = 1;
};

Lists& lists()
{
    // This object is allocated once and never deleted.
    static auto* l = new Lists();
    return *l;
}

List* list_of(HIMAGELIST h)
{
    // An unknown or destroyed handle gives null, and every public entry point checks for that.
    auto& m = lists().all;
    auto it = m.find(reinterpret_cast<uintptr_t>(h));
    return it == m.end() ? nullptr : it->second.get();
}

// Black, opaque and unmasked, with its pixels.
Image blank(const List& l) { return Image{std::vector<COLORREF>(size_t(l.cx) * l.cy, 0), {}, {}}; }

// Whether `more` images with pixels fit under the bound of what the list holds.
bool room_for(const List& l, size_t more)
{
    // Blank images are not counted here. For example, a 32x32 list spends 4096 bytes per picture,
    // so 512 MiB leaves room for 131072 pictures.
    return (l.pictures + more) * size_t(l.cx) * size_t(l.cy) * 4 <= size_t(MAX_BITMAP_BYTES);
}

void count_pictures(List& l)
{
    // The count is recomputed after a resize, because the resize may drop pictured images from the
    // end or append blank ones.
    l.pictures = size_t(std::count_if(l.images.begin(), l.images.end(), [](const Image& i) { return !i.blank(); }));
}

// The image at column `index` of `bm` (cx wide), with its mask from `mask` or from a key colour.
Image cut(const List& l, const Bitmap& bm, int index, const Bitmap* mask, const COLORREF* key)
{
    // The image starts blank, so pixels beyond the bitmap's width or height stay black, opaque and
    // unmasked.
    Image img = blank(l);
    bool any_alpha = false;
    // This scans the cell until it finds a pixel whose top byte is non-zero. A 32-bit cell whose
    // top bytes are all 0 is kept as opaque, with no alpha vector.
    if (l.alpha() && bm.bpp == 32)
        for (int y = 0; y < std::min(bm.height, l.cy) && !any_alpha; ++y)
            for (int x = 0; x < l.cx && !any_alpha; ++x) {
                int sx = index * l.cx + x;
                if (sx < bm.width) any_alpha = (read_pixel(bm, sx, y) >> 24) != 0;
            }
    // 24 bits and 32 bits with the usual masks hold the colour's bytes as they are.
    bool plain_rgb = bm.bpp == 24 || (bm.bpp == 32 && bm.standard_masks());
    // This fast path copies colour bytes directly and stores neither alpha nor mask.
    if (plain_rgb && !any_alpha && !l.has_mask()) {
        // `width` clips a cell that runs past the bitmap's right edge. For example, with cx 16 and
        // a bitmap 10 wide at index 0, columns 10 to 15 stay black.
        int bytes = bm.bpp / 8, width = std::min(l.cx, bm.width - index * l.cx);
        for (int y = 0; y < std::min(l.cy, bm.height); ++y) {
            // row() hides bottom-up storage. The offset index*cx*bytes selects this cell's
            // columns.
            const uint8_t* p = bm.row(y) + size_t(index) * size_t(l.cx) * size_t(bytes);
            COLORREF* out = img.color.data() + size_t(y) * size_t(l.cx);
            // In memory the bytes lie in the order blue, green, red.
            for (int x = 0; x < width; ++x, p += bytes) out[x] = RGB(p[2], p[1], p[0]);
        }
        return img;
    }
    // The default of 255 keeps pixels outside the bitmap opaque.
    if (any_alpha) img.alpha.assign(img.color.size(), 255);
    // The default of 0 leaves pixels unmasked where neither the bitmap nor the mask covers them.
    if (l.has_mask()) img.masked.assign(img.color.size(), 0);
    for (int y = 0; y < l.cy; ++y)
        for (int x = 0; x < l.cx; ++x) {
            int sx = index * l.cx + x;
            size_t i = size_t(y) * l.cx + x;
            if (sx >= bm.width || y >= bm.height) continue;
            uint32_t v = read_pixel(bm, sx, y);
            // Formats other than plain RGB (palettes, 16-bit, non-standard masks) are converted
            // through pixel_to_color.
            img.color[i] = plain_rgb ? RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v)) : pixel_to_color(bm, v);
            if (any_alpha) img.alpha[i] = uint8_t(v >> 24);
            if (!l.has_mask()) continue;
            // The key's top byte is ignored. Only ImageList_AddMasked passes a key, and it takes
            // precedence over `mask`.
            if (key) {
                img.masked[i] = img.color[i] == (*key & 0xFFFFFF);
            } else if (mask && sx < mask->width && y < mask->height) {
                uint32_t m = read_pixel(*mask, sx, y);
                // A colour mask is read as a monochrome one: white (the background colour) is 1.
                img.masked[i] = mask->mono ? (m & 1) : pixel_to_color(*mask, m) == RGB(255, 255, 255);
            }
        }
    return img;
}

// The bitmap is split into width / cx cells, and columns left over are dropped. For example, width
// 50 with cx 16 gives 3 images, and columns 48 to 49 are ignored. Room for all cells is checked
// first, so either every cell is added or none is. The result is the first new index, or -1.
int add(HIMAGELIST h, HBITMAP image, HBITMAP mask, const COLORREF* key)
{
    List* l = list_of(h);
    auto bm = lookup_as<Bitmap>(image, Kind::bitmap);
    if (!l || !bm || !bm->bits) return -1;
    // An unknown mask handle gives null, so the images then get no masked pixels.
    auto mk = mask ? lookup_as<Bitmap>(mask, Kind::bitmap) : nullptr;
    int n = bm->width / l->cx;
    if (n <= 0 || !room_for(*l, size_t(n))) return -1;
    int first = int(l->images.size());
    for (int k = 0; k < n; ++k) l->images.push_back(cut(*l, *bm, k, mk.get(), key));
    l->pictures += size_t(n);
    return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // The same side limits as SetIconSize apply, and a refused size returns null.
    if (cx <= 0 || cy <= 0 || cx > MAX_SIDE || cy > MAX_SIDE) return nullptr;
    auto l = std::make_unique<List>();
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    // At most 4096 slots are reserved, and only when that many pictures would fit.
    if (initial > 0 && room_for(*l, size_t(std::min(initial, 4096)))) l->images.reserve(size_t(std::min(initial, 4096)));
    (void)grow;  // the store grows as needed
    Lists& ls = lists();
    // Handles are 0x70000000 plus next*16. For example, the first list gets 0x70000010 and the
    // second gets 0x70000020.
    uintptr_t h = 0x70000000u + (ls.next++ << 4);
    ls.all[h] = std::move(l);
    return reinterpret_cast<HIMAGELIST>(h);
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    // erase returns the number of lists removed, so an unknown handle, or one destroyed twice,
    // gives FALSE.
    return lists().all.erase(reinterpret_cast<uintptr_t>(list)) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    List* l = list_of(list);
    // An unknown handle reads as an empty list.
    return l ? int(l->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count)
{
    List* l = list_of(list);
    if (!l) return FALSE;
    if (count > MAX_IMAGES) return FALSE;
    // Growing appends blank images, which hold no pixels and so bypass room_for. Shrinking drops
    // images from the end.
    l->images.resize(count);
    count_pictures(*l);
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    List* l = list_of(list);
    if (!l || !cx || !cy) return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy)
{
    List* l = list_of(list);
    if (!l || cx <= 0 || cy <= 0 || cx > MAX_SIDE || cy > MAX_SIDE) return FALSE;
    l->cx = cx;
    l->cy = cy;
    l->images.clear();  // as documented: the images are removed
    // The picture count is reset together with the images.
    l->pictures = 0;
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) { return add(list, image, mask, nullptr); }

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask_color)
{
    List* l = list_of(list);
    if (!l) return -1;
    // The key is taken from the top-left pixel as displayed, because row(0) hides bottom-up
    // storage. It is converted through pixel_to_color, so it works for any format.
    if (mask_color == CLR_DEFAULT) {
        // The colour of the upper-left pixel is the key.
        auto bm = lookup_as<Bitmap>(image, Kind::bitmap);
        if (!bm || !bm->bits) return -1;
        mask_color = pixel_to_color(*bm, read_pixel(*bm, 0, 0));
    }
    // The key takes effect only in a list created with ILC_MASK, because cut checks has_mask
    // first.
    return add(list, image, nullptr, &mask_color);
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask)
{
    List* l = list_of(list);
    auto bm = lookup_as<Bitmap>(image, Kind::bitmap);
    if (!l || !bm || !bm->bits || index < 0 || index >= int(l->images.size())) return FALSE;
    auto mk = mask ? lookup_as<Bitmap>(mask, Kind::bitmap) : nullptr;
    Image& slot = l->images[size_t(index)];
    // Only filling a blank slot adds a picture. A slot that already holds pixels stays counted
    // once.
    if (slot.blank()) {
        if (!room_for(*l, 1)) return FALSE;
        ++l->pictures;
    }
    // Only the first cell of `image` is used, and there is no colour key.
    slot = cut(*l, *bm, 0, mk.get(), nullptr);
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    List* l = list_of(list);
    if (!l) return FALSE;
    // An index of -1 empties the whole list.
    if (index == -1) {
        l->images.clear();
        l->pictures = 0;
        return TRUE;
    }
    if (index < 0 || index >= int(l->images.size())) return FALSE;
    if (!l->images[size_t(index)].blank()) --l->pictures;
    // Later images shift down by one index.
    l->images.erase(l->images.begin() + index);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color)
{
    List* l = list_of(list);
    if (!l) return CLR_NONE;
    COLORREF old = l->bk;
    l->bk = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list)
{
    List* l = list_of(list);
    return l ? l->bk : CLR_NONE;
}

// Each pixel of the cell is decided on its own. ILD_MASK paints the mask itself in white and
// black. A masked pixel is skipped when drawing is transparent, and painted with `bk` otherwise.
// Any other pixel takes its colour, is blended toward `fg`, then is mixed over the destination by
// its alpha.
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg, UINT style)
{
    List* l = list_of(list);
    auto dc = get_dc(hdc);
    if (!l || !dc || index < 0 || index >= int(l->images.size())) return FALSE;
    const Image& img = l->images[size_t(index)];
    Target t = make_target(*dc);
    // When there is no bitmap or the clip is empty, nothing is drawn but the call still succeeds.
    if (t.empty()) return TRUE;
    // Zero or negative sizes mean the whole cell, and larger sizes are clamped. For example, dx 40
    // on a list 32 wide draws 32 columns.
    int w = dx > 0 ? std::min(dx, l->cx) : l->cx, h = dy > 0 ? std::min(dy, l->cy) : l->cy;
    if (bk == CLR_DEFAULT) bk = l->bk;
    if (fg == CLR_DEFAULT || fg == CLR_NONE) fg = GetSysColor(COLOR_HIGHLIGHT);
    bool use_mask = l->has_mask() && !(style & ILD_IMAGE);
    // A background of CLR_NONE, which is a new list's default, makes masked pixels transparent
    // even without ILD_TRANSPARENT.
    bool transparent = (style & ILD_TRANSPARENT) || bk == CLR_NONE;
    // If both blend bits are set, BLEND50 wins.
    int blend = (style & ILD_BLEND50) ? 128 : (style & ILD_BLEND25) ? 64 : 0;
    // Only the origin is mapped. The image is drawn at one device pixel per image pixel, whatever
    // the mapping's scale.
    POINT o = dc->to_dev_pt(x, y);
    Bitmap& bm = *t.bm;
    RectSet clip;
    clip.rects = t.clip;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int px = o.x + i, py = o.y + j;
            // The clip test is in device coordinates, and t.ox and t.oy shift the point into
            // bitmap coordinates for the read and write.
            if (!clip.contains(px, py)) continue;
            size_t k = size_t(j) * l->cx + i;
            COLORREF c;
            if (style & ILD_MASK) {
                // Without a mask, or with ILD_IMAGE, ILD_MASK paints the cell all black.
                c = use_mask && img.masked_at(k) ? RGB(255, 255, 255) : RGB(0, 0, 0);
            } else if (use_mask && img.masked_at(k)) {
                if (transparent) continue;
                c = bk;
            } else {
                c = img.color_at(k);
                if (blend) {
                    // For example, with blend 128, a channel of 200 mixed with 0 gives
                    // (200*128)>>8 = 100.
                    auto mix = [&](int a, int b) { return BYTE((a * (256 - blend) + b * blend) >> 8); };
                    c = RGB(mix(GetRValue(c), GetRValue(fg)), mix(GetGValue(c), GetGValue(fg)), mix(GetBValue(c), GetBValue(fg)));
                }
                unsigned a = img.alpha_at(k);
                // Full transparency leaves the destination untouched.
                if (a == 0) continue;
                if (a < 255) {
                    COLORREF d = pixel_to_color(bm, read_pixel(bm, px + t.ox, py + t.oy));
                    // Colours are treated as not premultiplied. For example, a=128 with source 255
                    // over 0 gives (255*128+127)/255 = 128.
                    auto mix = [&](int s, int dd) { return BYTE((s * int(a) + dd * int(255 - a) + 127) / 255); };
                    c = RGB(mix(GetRValue(c), GetRValue(d)), mix(GetGValue(c), GetGValue(d)), mix(GetBValue(c), GetBValue(d)));
                }
            }
            // The colour is converted to the target's format and written directly, with no raster
            // operation.
            write_pixel(bm, px + t.ox, py + t.oy, color_to_pixel(bm, c));
        }
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    // This uses the full cell, the list's background colour and the highlight colour for blending.
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL zev_imagelist_pixel(HIMAGELIST list, int index, int x, int y, COLORREF* color, BOOL* transparent)
{
    List* l = list_of(list);
    // Coordinates are checked against the cell, so the index k stays within the image.
    if (!l || index < 0 || index >= int(l->images.size()) || x < 0 || y < 0 || x >= l->cx || y >= l->cy) return FALSE;
    const Image& img = l->images[size_t(index)];
    size_t k = size_t(y) * l->cx + x;
    // A blank image reads as black. Either output pointer may be null.
    if (color) *color = img.color_at(k);
    // A pixel is reported transparent only in a list created with ILC_MASK.
    if (transparent) *transparent = l->has_mask() && img.masked_at(k);
    return TRUE;
}
