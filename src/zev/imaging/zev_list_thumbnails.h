// The small pictures of the library pickers' lists: colour swatches, texture thumbnails (one or
// two side by side) and the mark of a transparent material, added to or replaced in an image
// list whose mask colour is the window colour.
#pragma once

#include "platform/gdi.h"
#include "platform/imagelist.h"

class CWnd;
class CListCtrl;
class cl_ext_image;

// Draws a swatch of the colour (quartered, round, a material-ball shape, or a plain square with
// an optional frame; with a mark, the transparency mark and a green mark as asked) and adds it,
// or replaces entry `index` when the list already has it. Always true.
bool draw_color_swatch_bitmap(CWnd* window, HIMAGELIST image_list, int index, int unused1, int unused2, COLORREF colour,
                              double transparency, double mark, int width, int height, double shape, bool quartered,
                              bool round, bool framed, bool green_mark);

// Draws one or two 15 x 15 thumbnails of the pictures (each cropped to its lower-left square
// and resampled in place) side by side, framed in black, or the colour where the first is
// missing, and adds the picture or replaces entry `index`. Always true.
bool add_thumbnail_to_image_list(CWnd* dialog, CListCtrl* list, HIMAGELIST image_list, int index, bool replace,
                                 COLORREF colour, int unused1, int unused2, int width, int height, int unused3,
                                 int unused4, int unused5, int unused6, int unused7, cl_ext_image* first,
                                 cl_ext_image* second);

// Paints the lower-right triangle that marks a transparent material, a lighter shade of the
// colour with a grey outline.
void draw_transparency_triangle(HDC dc, COLORREF colour, int width, int height);
