// cl_image_box: the owner-drawn item of the image box, image button, icon button and menu
// button: a picture loaded by a short name, a path or from a fast image, drawn stretched or to
// its aspect, mirrored or with its alpha shown, with the looks of a button made by recolouring.
#pragma once

#include "zev/dialogs/zev_dialog_item.h"
#include "zev/imaging/zev_ext_image.h"

class cl_dynamic_dialog;
class cl_fast_image;

class cl_image_box : public cl_dialog_item {
public:
    cl_image_box(const CString& name, UINT control_type, cl_dialog_item* parent)
        : cl_dialog_item(name, control_type, parent)
    {
    }

    int create_control(cl_dynamic_dialog* dialog) override { return create_image_box(dialog); }
    // Creates the window and loads the first picture; 0 only when the window cannot be made.
    int create_image_box(cl_dynamic_dialog* dialog);
    // "folder::file" (in the documents product folder), "application:image", or an image name
    // looked up as a loose file of the running application first. True when a picture loaded.
    bool load_from_abbreviated_name(CString name);
    // A picture file (".hdr" through the HDR converter). True when a picture loaded, and for an
    // empty path, which only empties the box.
    bool load_image(CString path);
    // The application's picture by name (its image folder or archive). True when loaded.
    bool set_image(CString application, CString image_name);
    // Shows a copy of the fast image.
    bool set_image_from_fast_image(const cl_fast_image& image);
    void draw_item(cl_dynamic_dialog* dialog, LPDRAWITEMSTRUCT draw) override;

    cl_ext_image display_image;  // the copy that is drawn and recoloured
    cl_ext_image loaded_image;   // the picture as loaded
    CString image_path;          // the last path load_image loaded
    // The box's own hover look; nothing sets it yet (the item's hover tracking is separate).
    int hover = 0;

private:
    void clear_images();
    void refresh();
    int wanted_width() const;
    int wanted_height() const;
    bool is_button() const { return control_type == DCL_TYPE_IMAGE_BUTTON || control_type == DCL_TYPE_ICON_BUTTON; }
};

// Shows the picture in the dialog's image box: an empty image file means the string setting
// the box is bound to. 0, or -1 when there is no such box or no setting.
int load_image_from_control(cl_dynamic_dialog* dialog, const CString& sid, const CString& application,
                            CString image_file);
