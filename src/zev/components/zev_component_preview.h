// The process-wide preview state (the active imager, the last picture, the viewing angles and the
// placement choices) and cl_d1_window_box, the framed box that shows the preview and turns the
// view when the mouse drags across it.
//
// How an owner (the component library) drives the preview:
//     imager = new cl_opengl_imager; imager->set_lights(0.7, 0.5); imager->reset(false);
//     get_component_preview_data().active_imager = imager;  // Ruby's geometry goes to it now
//     imager->selection_loading = true;  ... the selection is streamed ...;
//     imager->selection_loading = false; imager->finish_selection_geometry();
//     ... the component is streamed (imager->reset(false) empties it first) ...
//     box.Create(dialog, rect_in_dialog_units);   // once; paints itself in any parent
//     imager->discard_display_list(); box.relayout_preview(true);  // after any change
//     get_component_preview_data().active_imager = nullptr; delete imager;  // when done
#pragma once

#include "atl/atlimage.h"
#include "platform/ui/afxwin.h"
#include "zev/base/zev_fpt.h"
#include "zev/imaging/zev_ext_image.h"

class cl_opengl_imager;

struct cl_component_preview_view {
    cl_component_preview_view() = default;
    ~cl_component_preview_view();
    cl_component_preview_view(const cl_component_preview_view&) = delete;
    cl_component_preview_view& operator=(const cl_component_preview_view&) = delete;

    // Replaces the picture (null drops it); the view owns the bitmap from then on.
    void set_picture(HBITMAP bitmap);

    CImage* picture = nullptr;  // the last rendered bitmap, owned
    cl_ext_image thumbnail;     // the component's thumbnail, shown when OpenGL is off
    int azimuth = -45;          // degrees, in [-180, 180)
    int elevation = -45;        // degrees, in [-270, 90)
    double rotation = 0.0;      // degrees
    int adjacent_direction = 0;
    bool adjacent_panel_shown = false;
    bool wireframe = false;     // the selection's faces are not drawn
    bool zoom = false;          // the view fits the component alone
    int height_mode = 2;
};

class cl_component_preview_data {
public:
    // The imager Ruby's geometry goes to; the owner creates and deletes it.
    cl_opengl_imager* active_imager = nullptr;
    cl_component_preview_view view;

    // Back to the defaults, the picture and thumbnail dropped (the imager is left alone).
    void reset_view();
    // The view direction of the current azimuth and elevation.
    fpt view_direction() const;
    // Turns the view by a mouse drag of (dx, dy) pixels, wrapping both angles.
    void turn_by_drag(int dx, int dy);
};

cl_component_preview_data& get_component_preview_data();

// The dialog control ids the box repaints after a new picture.
constexpr int ZEV_IDC_PREVIEW_FRAME = 31008;
constexpr int ZEV_IDC_PREVIEW_LABEL = 31039;

class cl_d1_window_box : public CWnd {
    DECLARE_DYNAMIC(cl_d1_window_box)
public:
    // A child "Button" (owner drawn, control id 0) over the rectangle in dialog units.
    BOOL Create(CWnd* parent, const CRect& dialog_units_rect);

    // Paints the framed box into the drawing context (over the client rectangle).
    void draw_preview(CDC* dc);
    // Renders a new picture at the box's size and angles and repaints.
    void relayout_preview(bool recompute);

    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    // The owner-draw message reflected back: the box paints itself in any parent.
    BOOL zev_reflect_draw_item(LPDRAWITEMSTRUCT draw) override;

    static bool dragging;
    static CPoint last_point;

    DECLARE_MESSAGE_MAP()
};
