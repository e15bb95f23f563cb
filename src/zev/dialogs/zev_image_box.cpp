// cl_image_box: creation with its first picture, loading by short name, path, application or
// fast image, and the owner drawing of each control type.
#include "zev/dialogs/zev_image_box.h"

#include <algorithm>

#include "platform/gdi.h"
#include "zev/app/zev_application_data.h"
#include "zev/base/zev_std_files.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/imaging/zev_fast_image.h"

namespace {

constexpr COLORREF focus_fill = RGB(249, 199, 100);
constexpr COLORREF hover_fill = RGB(248, 210, 150);
constexpr COLORREF disabled_text = RGB(128, 128, 128);
// This is the side of an icon's square when the item gives no image_pixels_x.
constexpr int default_icon_size = 24;
constexpr int icon_margin_x = 3;
constexpr int icon_margin_y = 4;
constexpr int caption_indent = 9;
// The application identity whose icons keep the item's rectangle instead of a centred square.
constexpr int uncentred_icon_application = 8;

// Swap modes of cl_ext_image::swap_colors.
enum swap_mode { swap_face = 0, swap_focus = 1, swap_hover = 2, swap_disabled = 3, swap_alpha = 4, swap_alpha_half = 5, swap_alpha_cut = 6 };

// A brush is made and deleted on each call.
void fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// A one-pixel ring: top and left in one colour, bottom and right in the other; r shrinks by one.
void ring(HDC dc, RECT& r, COLORREF top_left, COLORREF bottom_right)
{
    // An empty rect draws nothing and is not shrunk. The top and left edges stop one pixel short,
    // so the bottom-right colour owns the two shared corners.
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, top_left);
    fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, top_left);
    fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
    fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottom_right);
    InflateRect(&r, -1, -1);
}

}  // namespace

// ---- loading --------------------------------------------------------------------------------------

void cl_image_box::clear_images()
{
    // Both pictures go: display_image is a recoloured copy of loaded_image, and the two must stay
    // in step.
    display_image.Destroy();
    loaded_image.Destroy();
}

// The box draws its picture fitted into the control (an icon into its square): a picture
// decoded larger is never seen. A stretched picture is drawn at its own size times the
// stretch, so it is decoded whole.
int cl_image_box::wanted_width() const
{
    if (dcl_data.stretch != 0) return 0;
    CRect r;
    if (GetSafeHwnd()) GetClientRect(&r);
    // Before the window exists, or while its client area is empty, the control's width is used.
    // The result is never below image_pixels_x: a 16-pixel control with image_pixels_x 24 asks for
    // 24.
    return std::max(r.Width() > 0 ? r.Width() : control_width, dcl_data.image_pixels_x);
}

int cl_image_box::wanted_height() const
{
    if (dcl_data.stretch != 0) return 0;
    CRect r;
    if (GetSafeHwnd()) GetClientRect(&r);
    // The height is also floored by image_pixels_x, because an icon's picture is square.
    return std::max(r.Height() > 0 ? r.Height() : control_height, dcl_data.image_pixels_x);
}

void cl_image_box::refresh()
{
    if (GetSafeHwnd()) Invalidate();
}

int cl_image_box::create_image_box(cl_dynamic_dialog* dialog)
{
    // This returns 0 only when the base control or its window is missing. It returns 1 even when
    // no picture loads.
    if (!cl_dialog_item::create_control(dialog) || !GetSafeHwnd()) return 0;
    CString image_name;
    // A CMENU always shows the dropdown picture and ignores both the global and image_name.
    if (control_type == DCL_TYPE_CMENU) {
        image_name = "dropdown.png";
    } else {
        // The global's text wins. The image_name attribute, with macros expanded, is used only
        // when the global gives nothing.
        if (!get_global_name().IsEmpty()) get_text_from_variable(image_name);
        if (image_name.IsEmpty()) image_name = current_application_data.expand_macros(dcl_data.image_name);
    }
    if (!image_name.IsEmpty())
        load_from_abbreviated_name(image_name);
    else
        ZNOTE("No image name: %s %s", name.GetString(), dcl_data.sid.GetString());
    return 1;
}

bool cl_image_box::load_from_abbreviated_name(CString image_name)
{
    // In the "folder::file" form the path is built under the documents product folder:
    // "icons::a.png" gives base\icons\a.png, and "::a.png" gives base\a.png.
    int split = image_name.Find("::");
    if (split >= 0) {
        CString folder = image_name.Left(split), file = image_name.Mid(split + 2);
        CString base = get_documents_product_folder();
        CString path = folder.IsEmpty() ? base + "\\" + file : base + "\\" + folder + "\\" + file;
        bool loaded = load_image(path);
        refresh();
        return loaded;
    }
    CString application, image;
    // The search for a separator starts at index 2, so a colon at index 0 or 1 does not split the
    // name. "ab:img.png" gives application "ab" and image "img.png".
    int colon = image_name.Find(':', 2);
    if (colon < 0) {
        CString loose = get_application_folder() + "\\appl\\" + current_application_data.product_name + "\\images\\" + image_name;
        // A loose file in the current product's images folder wins. Otherwise the name is looked
        // up in the dialog's application, or in the current product when the item has no dialog.
        if (does_file_exist(loose, "", 1)) return load_image(loose);
        cl_dynamic_dialog* dialog = get_dialog();
        application = dialog ? dialog->application_name : current_application_data.product_name;
        image = image_name;
    } else {
        application = image_name.Left(colon);
        image = image_name.Mid(colon + 1);
    }
    if (set_image(application, image)) return true;
    ZDEVERROR("Image not found: %s", image_name.GetString());
    return false;
}

bool cl_image_box::load_image(CString path)
{
    // Both pictures are cleared first, so a failed load leaves the box empty rather than showing
    // the old picture.
    clear_images();
    bool loaded = false;
    if (!path.IsEmpty()) {
        // An HDR picture goes through the converter there, under the same bounds.
        const CString ext = get_file_extension(path);
        // CompareNoCase returns nonzero for any extension other than "hdr", and that extension's
        // type is used. HDR passes type 0. The wanted bounds keep large pictures from being
        // decoded beyond what the control shows.
        loaded_image.load_small(path, ext.CompareNoCase("hdr") ? cl_ext_image::find_type(ext) : 0, wanted_width(),
                                wanted_height());
        // A picture that reports valid but has zero width counts as a failure.
        loaded = loaded_image.IsValid() && loaded_image.GetWidth() > 0;
        if (!loaded) {
            ZNOTE("Could not load image: %s", path.GetString());
            loaded_image.Destroy();
        }
    }
    display_image = loaded_image;
    image_path = path;
    // Here only buttons get the face recolour, and nocolor_swap is not consulted.
    if (loaded && is_button()) display_image.swap_colors(swap_face);
    refresh();
    // An empty path only empties the box; a path that gives no picture is a failure.
    return loaded || path.IsEmpty();
}

bool cl_image_box::set_image(CString application, CString image_name)
{
    clear_images();
    if (!image_name.IsEmpty() &&
        loaded_image.load_from_application(application, image_name, nullptr, wanted_width(), wanted_height())) {
        display_image = loaded_image;
        // Unlike load_image, the face recolour here depends on nocolor_swap rather than on the
        // control being a button.
        if (!dcl_data.nocolor_swap) display_image.swap_colors(swap_face);
        refresh();
        return true;
    }
    refresh();
    return false;
}

bool cl_image_box::set_image_from_fast_image(const cl_fast_image& source)
{
    clear_images();
    const int w = source.GetWidth(), h = source.GetHeight();
    // The source is copied pixel by pixel into a new 24-bit picture. An alpha channel is added
    // only when the source has 32 bits and AlphaCreate succeeds.
    if (w > 0 && h > 0 && loaded_image.Create(DWORD(w), DWORD(h), 24, 0)) {
        const bool alpha = source.GetBPP() == 32 && loaded_image.AlphaCreate();
        for (int y = 0; y < h; ++y) {
            // Destination row y reads source row h-1-y, which flips the picture vertically: with h
            // 100, row 0 reads source row 99.
            const BYTE* row = static_cast<const BYTE*>(source.GetPixelAddress(0, h - 1 - y));
            for (int x = 0; x < w; ++x) {
                // At 24 or 32 bits the bytes at x*bpp/8 are read in blue, green, red order, so at
                // 32 bits pixel 2 uses bytes 8 to 10. Lower depths go through GetPixel.
                COLORREF c = source.GetBPP() >= 24 ? RGB(row[x * source.GetBPP() / 8 + 2], row[x * source.GetBPP() / 8 + 1],
                                                          row[x * source.GetBPP() / 8])
                                                   : source.CImage::GetPixel(x, h - 1 - y);
                loaded_image.SetPixelColor(x, y, c);
                // The alpha is the fourth byte of each 32-bit pixel.
                if (alpha) loaded_image.AlphaSet(x, y, row[x * 4 + 3]);
            }
        }
    }
    display_image = loaded_image;
    refresh();
    // The result is true even when the source is empty or creation failed; the box is then left
    // empty.
    return true;
}

cl_image_box* cl_dynamic_dialog::get_image_box(CString sid) const
{
    if (sid.IsEmpty()) return nullptr;
    // A control of another class casts to null.
    return dynamic_cast<cl_image_box*>(get_control(sid));
}

int load_image_from_control(cl_dynamic_dialog* dialog, const CString& sid, const CString& application, CString image_file)
{
    cl_image_box* box = dialog ? dialog->get_image_box(sid) : nullptr;
    if (!box) return -1;
    // An empty file name takes the global's text. The result is -1 only when there is no box or no
    // global, and 0 is returned even if set_image finds nothing.
    if (image_file.IsEmpty() && !box->get_text_from_variable(image_file)) {
        ZDEVERROR("Global not found for image control: %s", sid.GetString());
        return -1;
    }
    box->set_image(application, image_file);
    return 0;
}

// ---- drawing --------------------------------------------------------------------------------------

void cl_image_box::draw_item(cl_dynamic_dialog*, LPDRAWITEMSTRUCT draw)
{
    if (!draw || !draw->hDC) return;
    HDC dc = draw->hDC;
    const RECT item = draw->rcItem;
    const bool disabled = (draw->itemState & ODS_DISABLED) != 0;
    const bool focused = (draw->itemState & ODS_FOCUS) != 0;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    // An icon button without command lines draws as a plain button face.
    const bool commands = has_lines(DCL_LIST_COMMAND);
    const cl_dcl_data& d = dcl_data;
    bool recoloured = false;
    // With from_loaded true the swap restarts from the unrecoloured picture. Otherwise it applies
    // on top of what display_image holds. Setting recoloured makes step 6 restore the resting
    // look.
    auto recolour = [&](int mode, bool from_loaded) {
        if (from_loaded) display_image = loaded_image;
        display_image.swap_colors(mode);
        recoloured = true;
    };

    // 1. Background and look.
    switch (control_type) {
    case DCL_TYPE_ICON_BUTTON:
        if (disabled) {
            recolour(swap_disabled, false);
        } else if (!commands) {
            fill(dc, item, GetSysColor(COLOR_BTNFACE));
        } else if (focused || hover) {
            // A focused button keeps the focus colour and swap even while hovered. Only hover
            // without focus gets the hover ones.
            fill(dc, item, hover && !focused ? hover_fill : focus_fill);
            if (!d.nocolor_swap) recolour(hover && !focused ? swap_hover : swap_focus, true);
        }
        break;
    case DCL_TYPE_CMENU:
        // A disabled CMENU gets the grey picture and no fill. A CMENU with commands is always
        // filled with the hover colour.
        if (disabled)
            recolour(swap_disabled, false);
        else if (commands || hover)
            fill(dc, item, hover_fill);
        else
            fill(dc, item, GetSysColor(COLOR_BTNFACE));
        break;
    case DCL_TYPE_IMAGE_BUTTON:
        if (disabled) recolour(swap_disabled, false);
        // A pressed button shows a dark outer ring and a light inner ring, so it looks sunken. At
        // rest it shows highlight top-left and shadow bottom-right. The interior is then filled,
        // in shadow colour when disabled.
        if (!d.noframe) {
            RECT r = item;
            if (selected) {
                ring(dc, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DDKSHADOW));
                ring(dc, r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DLIGHT));
            } else {
                ring(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
                ring(dc, r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
            }
            fill(dc, r, GetSysColor(disabled ? COLOR_BTNSHADOW : COLOR_BTNFACE));
        }
        break;
    default:
        break;
    }

    // 2. Where the picture goes.
    RECT target = item;
    const int w = int(display_image.GetWidth()), h = int(display_image.GetHeight());
    const bool icon = control_type == DCL_TYPE_ICON_BUTTON || (control_type == DCL_TYPE_IMAGE_BUTTON && d.image_pixels_x >= 1);
    CString caption;
    if (GetSafeHwnd()) GetWindowText(caption);
    if (icon) {
        // With no image_pixels_x the square is 24 pixels.
        const int s = d.image_pixels_x < 1 ? default_icon_size : d.image_pixels_x;
        if (control_type == DCL_TYPE_IMAGE_BUTTON && d.image_pixels_x > 0 && d.align == "left") {
            // A left-aligned icon sits at x 3, y 4 of the item: s 16 gives {3, 4, 19, 20}.
            target = RECT{icon_margin_x, icon_margin_y, s + icon_margin_x, s + icon_margin_y};
        } else if (control_type == DCL_TYPE_IMAGE_BUTTON && !caption.IsEmpty() && d.image_pixels_x > 0 && d.align == "right") {
            // A right-aligned icon with a caption takes the right edge: right 100 and s 16 give
            // {81, 4, 97, 20}.
            target = RECT{item.right - s - icon_margin_x, icon_margin_y, item.right - icon_margin_x, s + icon_margin_y};
        } else if (current_application_data.number != uncentred_icon_application) {
            // Centring is done on each axis only when the item is larger than the square: a width
            // of 40 with s 24 gives left 8 and right 32.
            if (item.right - item.left > s) target.left = item.left + (item.right - item.left - s) / 2, target.right = target.left + s;
            if (item.bottom - item.top > s) target.top = item.top + (item.bottom - item.top - s) / 2, target.bottom = target.top + s;
        }
    }
    if (control_type == DCL_TYPE_IMAGE_BUTTON && !d.label.IsEmpty() && d.align == "right") {
        const int side = item.bottom - item.top;
        // An image button with a label aligned right overrides any placement above. It gets a
        // square as tall as the item at the right edge: height 30 and right 120 give {90, 4, 120,
        // 34}.
        target = RECT{item.right - side, icon_margin_y, item.right, icon_margin_y + side};
    } else if (!icon && w > 0 && h > 0) {
        // A stretched picture is drawn from the top-left at its size times the stretch: 50×20 at
        // 1.5 gives 75×30. Without distort it is fitted to its aspect by align; with distort it
        // fills the item.
        if (d.stretch != 0)
            target = RECT{item.left, item.top, item.left + int(w * d.stretch), item.top + int(h * d.stretch)};
        else if (!d.distort)
            fit_rect_to_aspect(target, RECT{0, 0, w, h}, d.align);
    }

    // 3 and 4. The picture: with its alpha shown, mirrored, or as it is.
    if (w > 0 && h > 0) {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        const cl_ext_image* picture = &display_image;
        cl_ext_image shown;
        // A show_alpha of 2 gives the half view and 255 the cut view. Any other nonzero value
        // gives the plain alpha view, and only when the picture has valid alpha. The work is done
        // on the copy, so display_image is unchanged.
        if (d.show_alpha != 0 && display_image.AlphaIsValid()) {
            shown = display_image;
            shown.swap_colors(d.show_alpha == 2 ? swap_alpha_half : d.show_alpha == 255 ? swap_alpha_cut : swap_alpha);
            picture = &shown;
        }
        if (d.reverse_image) {
            // The mirror is made on the alpha view when there is one, otherwise on a fresh copy.
            if (picture != &shown) shown = display_image;
            shown.Mirror();
            picture = &shown;
        }
        const_cast<cl_ext_image*>(picture)->Draw(dc, target);
    }

    // 5. Captions of buttons.
    if (is_button() && !caption.IsEmpty()) {
        RECT text_rect = item;
        // The caption's left edge is image_pixels_x plus 9, measured from x 0: an image_pixels_x
        // of 16 gives 25.
        text_rect.left = d.image_pixels_x + caption_indent;
        text_rect.top += 1;
        UINT format = DT_NOPREFIX;
        if (d.multi_line) {
            // A literal backslash followed by n in the caption becomes a line break, but only for
            // multi-line buttons.
            caption.Replace("\\n", "\n");
            format |= DT_WORDBREAK;
        } else {
            format |= DT_SINGLELINE | DT_VCENTER;
        }
        SetBkMode(dc, TRANSPARENT);
        // A disabled caption is drawn in white one pixel down and right, then in grey on top,
        // which gives an embossed look.
        if (disabled) {
            RECT shifted = text_rect;
            OffsetRect(&shifted, 1, 1);
            SetTextColor(dc, RGB(255, 255, 255));
            DrawTextA(dc, caption, caption.GetLength(), &shifted, format);
            SetTextColor(dc, disabled_text);
        } else {
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        }
        DrawTextA(dc, caption, caption.GetLength(), &text_rect, format);
    }

    // 6. Back to the resting look.
    if (recoloured && !d.nocolor_swap) {
        // The next draw starts from the resting face look, however this draw recoloured the
        // picture. Items with nocolor_swap are not restored.
        display_image = loaded_image;
        display_image.swap_colors(swap_face);
    }

    // 7. The focus frame of an icon button.
    if (control_type == DCL_TYPE_ICON_BUTTON && commands && (focused || hover)) {
        // The black frame is drawn last, so it lies over the fill and the picture.
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FrameRect(dc, &item, black);
        DeleteObject(black);
    }
}
