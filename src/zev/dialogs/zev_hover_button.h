// The hover button: a bitmap button that shows one of three pictures of a strip (normal,
// pressed, hovered) and has a tool tip of its own.
#pragma once

#include "platform/ui/afxcmn.h"

// The pictures of a strip, side by side from the left.
constexpr int HOVER_STRIP_NORMAL = 0;
constexpr int HOVER_STRIP_PRESSED = 1;
constexpr int HOVER_STRIP_HOVERED = 2;
constexpr int HOVER_STRIP_PICTURES = 3;
// Milliseconds before hover is reported, and before the tip shows.
constexpr DWORD HOVER_BUTTON_DELAY = 1;

class CHoverButton : public CBitmapButton {
public:
    // Takes the strip bitmap resource: three pictures of equal width side by side.
    BOOL LoadStrip(UINT bitmap_id);
    BOOL LoadStrip(LPCSTR bitmap_name);
    // Copies the picture of the state (pressed, else hovered, else normal) to the top-left corner.
    void DrawItem(LPDRAWITEMSTRUCT draw) override;
    // Adds the tool on first use and sets its text; activates or deactivates the tip. Nothing for
    // a null text or before the button's window exists.
    void SetToolTipText(const CString* text, BOOL activate = TRUE);
    BOOL PreTranslateMessage(MSG* msg) override;
    // Without a strip the owner draws the button (with this button's look).
    BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override;
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseHover(UINT flags, CPoint point);
    void OnMouseLeave();

    CBitmap strip;
    bool hover = false;
    bool enabled_look = true;
    bool tracking = false;
    int button_width = 0;
    int button_height = 0;
    CToolTipCtrl tool_tip;

private:
    void create_tool_tip();
    BOOL take_strip(HBITMAP bitmap);

protected:
    DECLARE_MESSAGE_MAP()
};
