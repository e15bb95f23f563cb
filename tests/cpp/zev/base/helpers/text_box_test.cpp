// The text box and the input box through the UI driver: line ends and title, the default
// size, find with wrapping, copy, OK, the stored placement, and the input at the cursor.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/ui/uidriver.h"
#include "test_support.h"
#include "zev/base/zev_globals.h"
#include "zev/base/zev_std_windows.h"
#include "zev/dialogs/zev_button_drawing.h"
#include "zev/dialogs/zev_text_box.h"
#include "zev/imaging/zev_fast_image.h"
#include "zev/base/zev_trace.h"
#include "zev/base/zev_ui_hooks.h"

namespace {

// The placement is kept in the profile of a temporary root.
class TextBox : public ::testing::Test {
protected:
    // The temporary root is made with the fixture, before SetUp, so the stored placement lives in
    // it for the whole test.
    TextBox() : temp("text_box") {}
    void SetUp() override
    {
        zev_destroy_all_windows();
        zev_ui_clear();
        zev_clipboard_reset();
        zev_start_window_system();
        g_tracing_on = true;
        // The global variables are deleted so that no stored placement or flag from another test
        // is read.
        get_global_variable_array().delete_all();
    }
    void TearDown() override
    {
        zev_destroy_all_windows();
        zev_ui_clear();
        get_global_variable_array().delete_all();
        // Every window the dialogs made must be gone once they close.
        EXPECT_EQ(zev_window_count(), 0);
    }
    // Each queued action is a kind, a target (a control id or a button text) and, for set_text,
    // the text to put in.
    static void queue(const char* kind, const char* target = "", const char* text = "")
    {
        zev_ui_queue(kind, target, text);
    }
    static std::vector<std::string> events(const char* prefix)
    {
        std::vector<std::string> out;
        for (auto& e : zev_ui_events())
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(strlen(prefix)));
        return out;
    }
    zev_temp_root temp;
};

// The line of a dump that describes the control with the id.
std::string control_line(const std::string& dump, int id)
{
    // The key starts with a newline, so an id matches only at the start of a line and never inside
    // another number or text.
    std::string key = "\n" + std::to_string(id) + " ";
    size_t at = dump.find(key);
    if (at == std::string::npos) return "";
    size_t end = dump.find("\n" , at + 1);
    // A multi-line text runs on to the next line that starts with a control id.
    while (end != std::string::npos && end + 1 < dump.size() && !isdigit(static_cast<unsigned char>(dump[end + 1])))
        end = dump.find("\n", end + 1);
    // The line comes back without its leading newline; when nothing follows it, the rest of the
    // dump is returned.
    return dump.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

TEST_F(TextBox, LineEndsTitleAndDefaultSize)
{
    // The dump is queued before the click, so it is taken while the dialog is still open.
    queue("dump");
    queue("click", "OK");
    // The constructor runs the dialog modally, so the answers must be queued before it.
    cl_text_box box(nullptr, "first\nsecond\n", "");
    EXPECT_EQ(IDOK, box.m_result);
    // Each bare "\n" becomes "\r\n", and with no title given the first line becomes the title.
    EXPECT_EQ("first\r\nsecond\r\n", box.m_text.str());
    EXPECT_EQ("first", box.m_title.str());
    auto dumps = events("dump: ");
    ASSERT_EQ(1u, dumps.size());
    // No stored placement: 320 x 480 pixels.
    EXPECT_EQ(0u, dumps[0].find("dialog \"first\" #32770 320x480")) << dumps[0];
    // The text fills the window above the row of buttons; find field, find, copy, OK in a row.
    EXPECT_NE(std::string::npos, control_line(dumps[0], 45091).find("(4,4,")) << dumps[0];
    // Both controls start 4 pixels from the left; the second sits at y 424, below the text.
    EXPECT_NE(std::string::npos, control_line(dumps[0], 45090).find("(4,424,")) << dumps[0];

    // A text with one "\r\n" is shown as it is; a given title stays.
    zev_ui_clear();
    queue("click", "OK");
    cl_text_box unchanged(nullptr, "a\r\nb\nc", "Stats");
    EXPECT_EQ("a\r\nb\nc", unchanged.m_text.str());
    EXPECT_EQ(std::vector<std::string>{"Stats"}, events("dialog opened: "));

    // Closed without OK: the text stays as it was given.
    zev_ui_clear();
    // Nothing is queued, so the dialog closes with IDCANCEL.
    cl_text_box cancelled(nullptr, "x\ny", "T");
    EXPECT_EQ(IDCANCEL, cancelled.m_result);
}

TEST_F(TextBox, FindGoesToTheNextMatchAndWrapsCaseBlind)
{
    // Searching "BETA" in "alpha beta\r\ngamma Beta\r\n": the first click selects 6-10 and the
    // second 18-22, where "\r\n" counts as two characters. The third wraps back to 6-10.
    queue("set_text", "45090", "BETA");
    for (int i = 0; i < 3; ++i) {
        queue("click", "45064");
        queue("dump");
    }
    // A text with no match, and then an empty text, each bring a message box instead of moving the
    // selection.
    queue("set_text", "45090", "zeta");
    queue("click", "45064");
    queue("set_text", "45090", "");
    queue("click", "45064");
    queue("click", "OK");
    cl_text_box box(nullptr, "alpha beta\r\ngamma Beta\r\n", "Find");
    auto dumps = events("dump: ");
    ASSERT_EQ(3u, dumps.size());
    EXPECT_NE(std::string::npos, control_line(dumps[0], 45091).find("= sel 6-10")) << dumps[0];
    EXPECT_NE(std::string::npos, control_line(dumps[1], 45091).find("= sel 18-22")) << dumps[1];
    EXPECT_NE(std::string::npos, control_line(dumps[2], 45091).find("= sel 6-10")) << dumps[2];
    auto boxes = events("message box: ");
    ASSERT_EQ(2u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].find("Text: 'zeta' not found in List"));
    EXPECT_NE(std::string::npos, boxes[1].find("No text entered for search."));
}

TEST_F(TextBox, CopyPutsTheWholeTextOnTheClipboardAndKeepsTheSelection)
{
    // After conversion "one\r\n" is five characters, so "two" is found at 5-8. The copy must leave
    // that selection in place.
    queue("set_text", "45090", "two");
    queue("click", "45064");
    queue("click", "Copy");
    queue("dump");
    queue("click", "OK");
    cl_text_box box(nullptr, "one\ntwo\n", "Copy");
    // The clipboard gets the converted text, with its "\r\n" line ends.
    EXPECT_EQ("one\r\ntwo\r\n", zev_clipboard_text());
    auto dumps = events("dump: ");
    ASSERT_EQ(1u, dumps.size());
    EXPECT_NE(std::string::npos, control_line(dumps[0], 45091).find("= sel 5-8")) << dumps[0];
    auto boxes = events("message box: ");
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].find("Entire list copied to the clipboard."));
}

TEST_F(TextBox, StoredPlacementIsUsedAndMaximisedStateKeepsIt)
{
    auto& g = get_global_variable_array();
    int x = 200, y = 150, w = 500, h = 400;
    // A stored placement sets the window to 500 x 400. Closing with OK writes the same values
    // back.
    g.set_global_int("icomm_text_box_dialog_x", &x, 2);
    g.set_global_int("icomm_text_box_dialog_y", &y, 2);
    g.set_global_int("icomm_text_box_dialog_wd", &w, 2);
    g.set_global_int("icomm_text_box_dialog_ht", &h, 2);
    queue("dump");
    queue("click", "OK");
    cl_text_box box(nullptr, "t", "Placed");
    auto dumps = events("dump: ");
    ASSERT_EQ(1u, dumps.size());
    EXPECT_EQ(0u, dumps[0].find("dialog \"Placed\" #32770 500x400")) << dumps[0];
    EXPECT_EQ(200, g.get_global_int("icomm_text_box_dialog_x", false, 2));
    EXPECT_EQ(400, g.get_global_int("icomm_text_box_dialog_ht", false, 2));

    // Opened maximised: the restored placement is not overwritten.
    const BYTE yes = 1;
    // The maximised flag is set. After closing, the stored position and size still hold the values
    // from before.
    g.set_global_bool("bcomm_text_box_maximized", &yes, 2);
    zev_ui_clear();
    queue("click", "OK");
    cl_text_box maximised(nullptr, "t", "Big");
    EXPECT_EQ(200, g.get_global_int("icomm_text_box_dialog_x", false, 2));
    EXPECT_EQ(500, g.get_global_int("icomm_text_box_dialog_wd", false, 2));
    EXPECT_TRUE(g.get_global_bool("bcomm_text_box_maximized", false, 2));
}

// The find and copy buttons are drawn as every picture button of the module is: their pictures
// (the grey of the picture in the button face colour) by the shared button drawing, inside
// their rectangle less 2 pixels, pressed and disabled as the draw request says.
TEST_F(TextBox, FindAndCopyButtonsUseTheButtonPictureDrawing)
{
    cl_text_box box(nullptr, "text", "Buttons");
    // The button is 24 by 21 pixels.
    const RECT button{0, 0, 24, 21};
    // Draws into a fresh 24-bit DIB filled with white and returns its raw bytes, so two drawings
    // can be compared byte for byte.
    auto draw = [&](auto&& paint) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = button.right;
        info.bmiHeader.biHeight = button.bottom;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, dib);
        RECT all = button;
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        paint(dc);
        BITMAP bm{};
        GetObjectA(dib, sizeof bm, &bm);
        // bmWidthBytes includes each row's padding to a multiple of four bytes, so the whole
        // buffer is copied, padding included.
        std::string pixels(static_cast<const char*>(bits), size_t(bm.bmWidthBytes) * size_t(bm.bmHeight));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(dib);
        return pixels;
    };
    struct row {
        int id;
        UINT resource;
        UINT state;
    } rows[] = {{IDC_ZEV_TEXT_BOX_FIND, IDB_ZEV_TEXT_BOX_FIND, 0},
                {IDC_ZEV_TEXT_BOX_FIND, IDB_ZEV_TEXT_BOX_FIND, ODS_SELECTED},
                {IDC_ZEV_TEXT_BOX_COPY, IDB_ZEV_TEXT_BOX_COPY, ODS_DISABLED}};
    // The rows cover a plain button, a pressed one and a disabled one.
    for (const row& r : rows) {
        std::string drawn = draw([&](HDC dc) {
            DRAWITEMSTRUCT request{};
            request.CtlType = ODT_BUTTON;
            request.CtlID = UINT(r.id);
            request.itemState = r.state;
            request.hDC = dc;
            request.rcItem = button;
            // OnDrawItem is called directly with a request shaped as the system would send it.
            box.OnDrawItem(r.id, &request);
        });
        std::string expected = draw([&](HDC dc) {
            cl_fast_image picture;
            picture.Attach(static_cast<HBITMAP>(LoadImageA(nullptr, MAKEINTRESOURCEA(r.resource), IMAGE_BITMAP, 0, 0,
                                                          LR_CREATEDIBSECTION)));
            picture.reset_pixel_access();
            picture.grey_to_button_face();
            RECT inside = button;
            // The expected picture is drawn 2 pixels inside the button on every side.
            InflateRect(&inside, -2, -2);
            draw_cbutton_fast_image(dc, inside, nullptr, r.state, picture, false, false, false, "", "");
        });
        // The two buffers must match byte for byte, padding included.
        EXPECT_TRUE(drawn == expected) << r.id << " state " << r.state;
    }
}

TEST_F(TextBox, InputBoxOpensAtTheCursorWithItsTextSelected)
{
    // The cursor is placed before the box opens.
    zev_set_cursor_pos(POINT{300, 200});
    queue("dump");
    queue("set_text", "5605", "new name");
    queue("click", "OK");
    cl_input_box box(nullptr);
    box.m_title = "Rename";
    box.m_prompt = "Name:";
    box.m_text = "old";
    // The fields are set before DoModal, which runs the queued actions.
    EXPECT_EQ(IDOK, box.DoModal());
    EXPECT_EQ("new name", box.m_text.str());
    auto dumps = events("dump: ");
    ASSERT_EQ(1u, dumps.size());
    // The given text, three characters long, is wholly selected, and the prompt shows in its own
    // control.
    EXPECT_NE(std::string::npos, control_line(dumps[0], 5605).find("= sel 0-3")) << dumps[0];
    EXPECT_NE(std::string::npos, control_line(dumps[0], 8011).find("\"Name:\"")) << dumps[0];
    EXPECT_EQ(std::vector<std::string>{"Rename"}, events("dialog opened: "));
}

}  // namespace
