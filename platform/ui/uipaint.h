// Painting helpers the controls share, and the paint target a snapshot draws into.
#pragma once

#include <string>

#include "platform/ui/winuser.h"

// Draws text with the font (the default GUI font when null) in the rectangle; greyed when
// disabled; on the button face when opaque.
void zev_paint_text(HDC dc, HFONT font, const std::string& text, RECT rect, UINT format, bool disabled, bool opaque);
// A sunken white box, the frame of edits, lists and trees; returns the inside.
RECT zev_paint_field(HDC dc, RECT rect, bool enabled);
