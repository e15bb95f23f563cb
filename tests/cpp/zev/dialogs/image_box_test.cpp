// Image boxes: every way of naming a picture, loading by path, the owner drawing of each control
// type, dc_load_image, the paned dialog's button pictures and the current tab's picture, and
// a dialog of many pictures from one archive.
#include "blank_png.h"
#include "zev/dialogs/dialogs_fixture.h"

#include "image/raster_image.h"
#include "platform/paths.h"
#include "zev/archive/zev_zip_file.h"
#include "zev/base/zev_std_folders.h"
#include "zev/commands/dlg_commands.h"
#include "zev/dialogs/zev_dialog_tabs.h"
#include "zev/dialogs/zev_image_box.h"
#include "zev/imaging/zev_application_images.h"
#include "zev/imaging/zev_fast_image.h"

namespace {

// The pictures' colours; each differs from the white that surface fills with, so a drawn pixel can
// be told from untouched background.
constexpr COLORREF red = RGB(250, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 250);
constexpr COLORREF green = RGB(0, 200, 0);
// Buttons show this grey as the system button face (see LoadingByPathReportsWhatLoaded), and the
// paned dialog test uses it for the tack button's picture when the tack setting is off.
constexpr COLORREF key_grey = RGB(192, 192, 192);

// A picture w x h, the left half `left`, the right half `right` (rows from the top).
void write_picture(const std::filesystem::path& p, int w, int h, COLORREF left, COLORREF right, bool alpha = false)
{
    // The per-application images folders do not exist in the temporary tree until a picture is
    // written, and Save does not create them.
    std::filesystem::create_directories(p.parent_path());
    CRasterImage img(DWORD(w), DWORD(h), 24, RIMG_FORMAT_PNG);
    // The alpha channel is made only when asked for, so ordinary pictures stay plain 24-bit PNGs.
    if (alpha) img.AlphaCreate();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Columns below w / 2 take `left`: for w = 4 columns 0 and 1 are left and 2 and 3
            // right, and for w = 6 columns 0 to 2 are left.
            img.SetPixelColor(x, y, x < w / 2 ? left : right);
            // Only column 0 is fully transparent; the alpha drawing test relies on that column
            // widening to x 0 to 9 when a 4-wide picture is distorted to 40.
            if (alpha) img.AlphaSet(x, y, x == 0 ? 0 : 255);
        }
    // A fatal assertion in a helper only returns from the helper, so the calling test goes on and
    // fails later on the missing picture.
    ASSERT_TRUE(img.Save(p.c_str(), RIMG_FORMAT_PNG)) << p;
}

COLORREF first_pixel(const cl_ext_image& img)
{
    // Reads column 0 of row height - 1, which in these images' bottom-up row order is the top-left
    // pixel (the set_image_from_fast_image checks show y = 0 is the bottom row); since
    // write_picture splits by column, every row agrees anyway.
    RGBQUAD q = img.GetPixelColor(0, long(img.GetHeight()) - 1);
    // Repacked as a COLORREF so results compare directly with the RGB constants above.
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Draws the item into a white 32-bit surface of w x h and reads pixels back.
class surface {
public:
    surface(int w, int h) : width(w), height(h)
    {
        BITMAPINFO bi{};
        // The negative height makes the DIB top-down, so at(x, y) counts y from the top like the
        // item rectangle handed to draw_item.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        // The previous object is kept so the destructor can select it back; the bitmap must leave
        // the DC before it is deleted, hence that order in ~surface.
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        // Every pixel starts white, which is what the checks expect wherever a box leaves the area
        // undrawn.
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~surface()
    {
        // Reselecting first frees the bitmap from the DC so DeleteObject on it can succeed.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Only the DC, the full rectangle and the state bits are filled; state is the ODS_ flags a
    // test wants drawn, such as ODS_DISABLED or ODS_FOCUS.
    void draw(cl_image_box* box, UINT state = 0)
    {
        DRAWITEMSTRUCT dis{};
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, width, height};
        dis.itemState = state;
        box->draw_item(nullptr, &dis);
    }
    // GetPixel returns a COLORREF with a zero high byte, matching RGB() values and the masked
    // system colours.
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
    int width, height;
    // The bitmap and DC are made in the constructor and released in the destructor.
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
};

}  // namespace

class ImageBoxTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The "comm" and "other" image archives are closed before and after each test so no
        // archive opened in one test remains open in the next.
        for (const char* app : {"comm", "other"}) zev_image_zip_file(app).close_zip();
    }
    void TearDown() override
    {
        for (const char* app : {"comm", "other"}) zev_image_zip_file(app).close_zip();
        DialogTest::TearDown();
    }
    // Pictures for application `app` live under app/appl/<app>/images in the temporary tree;
    // dialogs opened here belong to "test", and "comm" is the common folder searched as well.
    std::filesystem::path images(const std::string& app) const { return temp.c("app/appl/" + app + "/images"); }
    // A null dialog gives a null box, so a failed open ends in a failed check rather than a crash.
    cl_image_box* box(cl_dynamic_dialog* d, const char* sid) const { return d ? d->get_image_box(sid) : nullptr; }
};

TEST_F(ImageBoxTest, EveryWayOfNamingAPicture)
{
    write_picture(images("test") / "logo.png", 4, 2, red, red);
    write_picture(images("other") / "pic.png", 4, 2, blue, blue);
    write_picture(images("comm") / "shared.png", 4, 2, green, green);
    // The cmenu below shows this 6 x 6 picture, not its own logo.png: its expected colour is blue,
    // this picture's left half, while logo.png is red.
    write_picture(images("comm") / "dropdown.png", 6, 6, blue, red);
    // "Styles::doc.png" reads Styles/doc.png under the documents product folder and "::top.png"
    // reads top.png directly in it.
    std::filesystem::path docs = zev_os_path(get_documents_product_folder().GetString());
    write_picture(docs / "Styles" / "doc.png", 2, 2, green, blue);
    write_picture(docs / "top.png", 2, 2, blue, green);
    CString pic = "logo.png";
    // The "bound" box names shared.png (green) yet is expected red, so the global's value wins
    // over image_name.
    get_global_variable_array().set_global_String("stest_pic", pic, 0);
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "P"; modeless = 1;
        image_box { sid = "loose"; image_name = "logo.png"; width = 10; height = 3; }
        image_box { sid = "app"; image_name = "other:pic.png"; width = 10; height = 3; }
        image_box { sid = "common"; image_name = "shared.png"; width = 10; height = 3; }
        image_box { sid = "docs"; image_name = "Styles::doc.png"; width = 10; height = 3; }
        image_box { sid = "docs_top"; image_name = "::top.png"; width = 10; height = 3; }
        image_box { sid = "bound"; global = "stest_pic"; image_name = "shared.png"; width = 10; height = 3; }
        cmenu { sid = "menu"; image_name = "logo.png"; width = 4; height = 2; }
        image_box { sid = "none"; width = 10; height = 3; }
        image_box { sid = "missing"; image_name = "nowhere.png"; width = 10; height = 3; } })");
    ASSERT_TRUE(d);
    const struct {
        const char* sid;
        COLORREF colour;
    } shown[] = {{"loose", red}, {"app", blue}, {"common", green}, {"docs", green}, {"docs_top", blue}, {"bound", red}, {"menu", blue}};
    for (const auto& s : shown) {
        cl_image_box* b = box(d, s.sid);
        ASSERT_TRUE(b) << s.sid;
        ASSERT_TRUE(b->loaded_image.IsValid()) << s.sid << "\n" << debug_text();
        EXPECT_EQ(first_pixel(b->loaded_image), s.colour) << s.sid;
    }
    EXPECT_FALSE(box(d, "none")->loaded_image.IsValid());
    EXPECT_TRUE(traced("No image name: "));
    EXPECT_FALSE(box(d, "missing")->loaded_image.IsValid());
    // The trace names the dialog's application, "test", before the missing file.
    EXPECT_TRUE(traced("Image not found: test: nowhere.png"));
    EXPECT_EQ(d->get_image_box("nope"), nullptr);
    EXPECT_EQ(d->get_image_box(""), nullptr);
    // get_image_box also returns the cmenu, whose control type is still the cmenu type.
    EXPECT_EQ(box(d, "menu")->control_type, DCL_TYPE_CMENU);
}

TEST_F(ImageBoxTest, AMissingPictureIsAnErrorLineNeverADialog)
{
    // The hooks are copied first and put back after the loop so the test leaves the global hooks
    // as it found them.
    const zev_ui_hooks hooks = g_zev_ui_hooks;
    for (bool release : {false, true}) {
        // Trace settings are reset on each pass so only show_traces_in_release differs between the
        // two passes.
        g_trace_settings = cl_trace_settings();
        g_trace_settings.show_traces_in_release = release;
        zev_test_record_errors();
        zev_debug_output_clear();
        cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "P"; modeless = 1;
            image_box { sid = "missing"; image_name = "nowhere.png"; width = 10; height = 3; }
            cmenu { sid = "menu"; width = 4; height = 2; } })");
        ASSERT_TRUE(d);
        EXPECT_TRUE(traced("*** ERROR: Image not found: nowhere.png")) << release << "\n" << debug_text();
        // The cmenu names no picture yet still looks for dropdown.png, which this test never
        // writes.
        EXPECT_TRUE(traced("*** ERROR: Image not found: dropdown.png")) << release << "\n" << debug_text();
        // front() is only streamed when the check fails, that is when the list holds a message.
        EXPECT_TRUE(zev_test_error_messages().empty()) << release << ": " << zev_test_error_messages().front();
        // Each pass destroys its dialog before the next opens one of the same name.
        d->DestroyWindow();
    }
    g_zev_ui_hooks = hooks;
}

TEST_F(ImageBoxTest, LoadingByPathReportsWhatLoaded)
{
    write_picture(temp.c("pics/a.png"), 4, 2, key_grey, red);
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "P"; modeless = 1;
        image_button { sid = "b"; label = "Go"; width = 10; height = 3; } })");
    ASSERT_TRUE(d);
    cl_image_box* b = box(d, "b");
    ASSERT_TRUE(b);
    // The picture written under pics in the temporary folder is the one loaded through this drive
    // path.
    EXPECT_TRUE(b->load_image("C:\\pics\\a.png"));
    EXPECT_EQ(b->image_path, CString("C:\\pics\\a.png"));
    EXPECT_EQ(first_pixel(b->loaded_image), key_grey);
    // loaded_image keeps the file's grey while display_image swaps the key grey for COLOR_BTNFACE;
    // the mask compares the colour bits only.
    EXPECT_EQ(first_pixel(b->display_image), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF) << "buttons show the key grey as the face";
    EXPECT_FALSE(b->load_image("C:\\pics\\missing.png"));
    EXPECT_TRUE(traced("Could not load image: C:\\pics\\missing.png"));
    // A failed load also drops the picture loaded before it.
    EXPECT_FALSE(b->loaded_image.IsValid());
    // An empty path succeeds and clears both the loaded and the displayed picture.
    EXPECT_TRUE(b->load_image(""));
    EXPECT_FALSE(b->loaded_image.IsValid());
    EXPECT_FALSE(b->display_image.IsValid());
    // A box shows its picture small: one beyond the small-picture budget is not decoded.
    zev_test_write_file(temp.c("pics/huge.png"), zev_test_blank_png(4100, 4100));
    // 4100 x 4100 is past the 4096 x 4096 limit, so the load fails and traces both sizes.
    EXPECT_FALSE(b->load_image("C:\\pics\\huge.png"));
    EXPECT_TRUE(traced("Picture of 4100 x 4100 is larger than the 4096 x 4096 allowed here"));
    EXPECT_FALSE(b->loaded_image.IsValid());

    cl_fast_image fast(3, 2, 24);
    fast.set_pixel(0, 0, red);
    fast.set_pixel(2, 1, blue);
    EXPECT_TRUE(b->set_image_from_fast_image(fast));
    // set_pixel(0, 0) is the fast image's top row, and it lands in the top row of loaded_image.
    EXPECT_EQ(first_pixel(b->loaded_image), red) << "the top row stays on top";
    RGBQUAD q = b->loaded_image.GetPixelColor(2, 0);
    // The pixel set at (2, 1), the fast image's bottom row, reads at (2, 0) because loaded_image
    // counts rows from the bottom.
    EXPECT_EQ(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), blue);
}

TEST_F(ImageBoxTest, OwnerDrawingByTypeAndAttributes)
{
    write_picture(images("test") / "rb.png", 4, 2, red, blue);
    write_picture(images("test") / "alpha.png", 4, 4, red, red, true);
    COLORREF display = RGB(10, 20, 30);
    // Transparent pixels of a box with show_alpha are drawn in this global colour.
    get_global_variable_array().set_global_COLORREF("calpha_display_color", &display, 0);
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "P"; modeless = 1;
        image_box { sid = "fit"; image_name = "rb.png"; }
        image_box { sid = "distort"; image_name = "rb.png"; distort = 1; }
        image_box { sid = "mirror"; image_name = "rb.png"; distort = 1; reverse_image = 1; }
        image_box { sid = "twice"; image_name = "rb.png"; stretch = 2; }
        image_button { sid = "button"; image_name = "rb.png"; }
        icon_button { sid = "icon"; image_name = "rb.png"; command = dc_test_rec(); image_pixels_x = 10; }
        image_box { sid = "alpha"; image_name = "alpha.png"; distort = 1; show_alpha = 255; } })");
    ASSERT_TRUE(d);

    surface fit(40, 40);
    fit.draw(box(d, "fit"));
    EXPECT_EQ(fit.at(5, 20), red);
    EXPECT_EQ(fit.at(35, 20), blue);
    // The 4 x 2 picture keeps its 2:1 shape inside 40 x 40, so it covers only part of the height:
    // row 20 is within it and row 2 stays white.
    EXPECT_EQ(fit.at(20, 2), RGB(255, 255, 255)) << "kept to the picture's aspect";

    surface distort(40, 40);
    distort.draw(box(d, "distort"));
    // distort fills all of 40 x 40, so the red half reaches the top-left and the blue half the
    // bottom-right.
    EXPECT_EQ(distort.at(5, 2), red);
    EXPECT_EQ(distort.at(35, 37), blue);

    surface mirror(40, 40);
    mirror.draw(box(d, "mirror"));
    // reverse_image mirrors left to right, putting blue on the left.
    EXPECT_EQ(mirror.at(5, 20), blue);
    EXPECT_EQ(mirror.at(35, 20), red);

    surface twice(40, 40);
    twice.draw(box(d, "twice"));
    EXPECT_EQ(twice.at(1, 1), red);
    EXPECT_EQ(twice.at(6, 3), blue);
    // stretch = 2 draws the picture at 8 x 4 from the top-left without fitting: columns 0 to 3
    // red, 4 to 7 blue, and column 9 white.
    EXPECT_EQ(twice.at(9, 1), RGB(255, 255, 255)) << "8 x 4 at the top left";

    // A disabled button is drawn grey and then shows its own colours again.
    cl_image_box* button = box(d, "button");
    surface off(40, 40);
    off.draw(button, ODS_DISABLED);
    EXPECT_EQ(off.at(10, 20), RGB(127, 127, 127)) << "red's darkest channel 0 -> 127";
    // The grey is only drawn; display_image keeps red, so the next ordinary draw shows red again.
    EXPECT_EQ(first_pixel(button->display_image), red);
    surface on(40, 40);
    on.draw(button);
    EXPECT_EQ(on.at(10, 20), red);
    // A raised frame: highlight colour at the top-left corner and shadow colour at the
    // bottom-right.
    EXPECT_EQ(on.at(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF) << "raised frame";
    EXPECT_EQ(on.at(39, 39), GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF);

    // A focused icon button with a command: the focus fill around a centred icon and a black frame.
    surface icon(40, 40);
    icon.draw(box(d, "icon"), ODS_FOCUS);
    EXPECT_EQ(icon.at(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(icon.at(5, 5), RGB(249, 199, 100));
    // image_pixels_x = 10 gives a 10-pixel-wide icon centred in 40, columns 15 to 24: red on 15 to
    // 19 and blue on 20 to 24, hence x = 16 red and x = 24 blue.
    EXPECT_EQ(icon.at(16, 20), red);
    EXPECT_EQ(icon.at(24, 20), blue);

    surface alpha(40, 40);
    alpha.draw(box(d, "alpha"));
    // Column 0 of alpha.png is transparent and distorts to x 0 to 9 of the 40-wide surface, so x =
    // 2 shows the display colour.
    EXPECT_EQ(alpha.at(2, 20), display) << "transparent pixels in the display colour";
    EXPECT_EQ(alpha.at(30, 20), red);
}

// A box draws its picture within the control: a JPEG eight times its size is decoded at an
// eighth however the box is given it, but whole for a box that stretches the picture by a factor
// (it is drawn at its own size times that). An HDR picture whose thumbnail would be beyond the
// budget of a picture shown small is refused before the converter starts.
TEST_F(ImageBoxTest, PicturesAreDecodedForTheBoxesThatShowThem)
{
    // 2048 x 1024 is eight times the 256 x 128 expected once the picture is decoded at an eighth.
    CRasterImage photo(2048, 1024, 24, RIMG_FORMAT_JPG);
    std::filesystem::create_directories(images("test"));
    ASSERT_TRUE(photo.Save((images("test") / "photo.jpg").c_str(), RIMG_FORMAT_JPG));
    std::filesystem::create_directories(temp.c("pics"));
    ASSERT_TRUE(photo.Save(temp.c("pics/photo.jpg").c_str(), RIMG_FORMAT_JPG));
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "P"; modeless = 1;
        image_box { sid = "named"; image_name = "photo.jpg"; width = 10; height = 3; }
        image_box { sid = "loaded"; width = 10; height = 3; }
        image_box { sid = "stretched"; image_name = "photo.jpg"; stretch = 0.1; width = 10; height = 3; } })");
    ASSERT_TRUE(d);
    ASSERT_TRUE(box(d, "loaded")->load_image("C:\\pics\\photo.jpg"));
    for (const char* sid : {"named", "loaded"}) {
        // Both the box given a name and the box loaded by path get 2048 / 8 = 256 by 1024 / 8 =
        // 128.
        EXPECT_EQ(box(d, sid)->loaded_image.GetWidth(), 256u) << sid;
        EXPECT_EQ(box(d, sid)->loaded_image.GetHeight(), 128u) << sid;
    }
    // load_image_from_control returns 0 on success and -1 on failure, as the command test also
    // checks.
    EXPECT_EQ(load_image_from_control(d, "loaded", "test", "photo.jpg"), 0);
    EXPECT_EQ(box(d, "loaded")->loaded_image.GetWidth(), 256u) << "set by name";
    // A box that stretches its picture is given the whole picture, not the eighth.
    EXPECT_EQ(box(d, "stretched")->loaded_image.GetWidth(), 2048u);

    // Only a header declaring 4096 x 4096 is written; the size check runs on the header alone, so
    // no pixel data is needed.
    zev_test_write_file(temp.c("pics/sky.hdr"), "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4096 +X 4096\n");
    EXPECT_FALSE(box(d, "loaded")->load_image("C:\\pics\\sky.hdr"));
    EXPECT_TRUE(traced("Picture of 8192 x 4096 is larger than the 4096 x 4096 allowed here")) << debug_text();
    // The refusal comes before conversion, so the converter's start line is never traced.
    EXPECT_FALSE(traced("CONVERT_HDR PROCESS STARTED")) << "the converter never ran";
}

TEST_F(ImageBoxTest, LoadImageCommandAndRubyMethod)
{
    write_picture(images("other") / "pic.png", 4, 2, blue, blue);
    write_picture(images("other") / "bound.png", 4, 2, green, green);
    CString bound = "bound.png";
    get_global_variable_array().set_global_String("stest_bound", bound, 0);
    cl_dynamic_dialog* d = open(R"(test_dlg : dialog { label = "P"; modeless = 1;
        image_box { sid = "pic"; width = 10; height = 3; }
        image_box { sid = "bound"; global = "stest_bound"; width = 10; height = 3; }
        push_button { sid = "go"; label = "Go"; command = dc_load_image("pic", "other", "pic.png"); }
        push_button { sid = "go2"; label = "Go"; command = dc_load_image("bound", "other", ""); }
        push_button { sid = "go3"; label = "Go"; command = dc_load_image("pic", "other", ""); }
        push_button { sid = "go4"; label = "Go"; command = dc_load_image("go", "other", "pic.png"); } })");
    ASSERT_TRUE(d);
    EXPECT_EQ(load_image_from_control(d, "pic", "other", "pic.png"), 0);
    EXPECT_EQ(first_pixel(box(d, "pic")->loaded_image), blue);
    // With an empty name the box's bound global, stest_bound = bound.png, gives green.
    EXPECT_EQ(load_image_from_control(d, "bound", "other", ""), 0);
    EXPECT_EQ(first_pixel(box(d, "bound")->loaded_image), green) << "an empty name reads the bound setting";
    // "pic" has no global, so an empty name has nothing to read and fails.
    EXPECT_EQ(load_image_from_control(d, "pic", "other", ""), -1);
    EXPECT_TRUE(traced("Global not found for image control: pic"));
    EXPECT_EQ(load_image_from_control(d, "go", "other", "pic.png"), -1) << "not an image box";
    // Clearing the picture and the log first shows that the blue checked next comes from the click
    // on "go" running its dc_load_image command.
    box(d, "pic")->load_image("");
    dialog_test_log().clear();
    d->get_control("go")->OnBnClicked();
    EXPECT_EQ(first_pixel(box(d, "pic")->loaded_image), blue) << debug_text();
}

TEST_F(ImageBoxTest, PanedDialogButtonsAndTheCurrentTabPicture)
{
    write_picture(images("comm") / "add_pane.png", 2, 2, red, red);
    write_picture(images("comm") / "remove_pane.png", 2, 2, blue, blue);
    write_picture(images("comm") / "tack.png", 2, 2, green, green);
    write_picture(images("comm") / "hide.png", 2, 2, key_grey, key_grey);
    write_picture(images("lumivex") / "page_icon.png", 2, 2, blue, red);
    write("test", "test_page.dcl", R"(test_page : dialog { label = "page"; modeless = 1; fixed_location = 1;
        pane_dialog_global = "btest_pane";
        edit_box { sid = "pane_split"; } edit_box { sid = "pane_bottom"; } })");
    for (bool on : {false, true}) {
        BYTE v = on ? 1 : 0;
        // btest_pane drives toggle_pane_size_button: on shows remove_pane.png (blue), off
        // add_pane.png (red).
        get_global_variable_array().set_global_bool("btest_pane", &v, 0);
        // btack_options_dialog drives tack_button: on shows tack.png (green), off hide.png (key
        // grey).
        get_global_variable_array().set_global_bool("btack_options_dialog", &v, 0);
        std::string name = on ? "test_on" : "test_off";
        cl_dynamic_dialog* d = open(name + R"( : dialog { label = "T"; modeless = 1; pane_dialog_global = "btest_pane";
            image_box { sid = "toggle_pane_size_button"; width = 4; height = 2; nocolor_swap = 1; }
            image_box { sid = "tack_button"; width = 4; height = 2; }
            image_box { sid = "current_tab_image"; width = 4; height = 2; }
            tab_ctrl { sid = "subdlg"; width = 200; height = 60;
                init_command { dc_add_tab("Page", "test_page", "page_icon.png"); dc_start_tab(); } } })", name);
        ASSERT_TRUE(d);
        EXPECT_EQ(first_pixel(box(d, "toggle_pane_size_button")->loaded_image), on ? blue : red);
        EXPECT_EQ(first_pixel(box(d, "tack_button")->loaded_image), on ? green : key_grey);
        // current_tab_image shows the started tab's page_icon.png, whose left half is blue in both
        // passes.
        EXPECT_EQ(first_pixel(box(d, "current_tab_image")->loaded_image), blue) << debug_text();
        d->DestroyWindow();
    }
}

TEST_F(ImageBoxTest, TwoHundredPicturesFromOneArchiveOpenItOnce)
{
    // The archive is built with the zip command, so without it the test is skipped.
    if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip missing";
    std::filesystem::path staging = temp.root / "staging";
    std::string dcl = "test_many : dialog { label = \"M\"; modeless = 1; row {\n";
    for (int i = 0; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "icon%03d.png", i);
        // Picture i has red channel i, so all 200 differ.
        write_picture(staging / name, 2, 2, RGB(i, 0, 0), RGB(i, 0, 0));
        dcl += std::string("image_box { image_name = \"") + name + "\"; width = 1; height = 1; }\n";
        // A new row is opened after every 20 boxes, giving 10 rows.
        if (i % 20 == 19) dcl += "}\nrow {\n";
    }
    dcl += "} }\n";
    std::filesystem::path zip = temp.c("app/appl/test/zip/test_images.zpl");
    std::filesystem::create_directories(zip.parent_path());
    // The staging folder is outside every images folder, so the boxes can only find their pictures
    // in this archive.
    ASSERT_EQ(std::system(("cd '" + staging.string() + "' && zip -q '" + zip.string() + "' *.png").c_str()), 0);
    long before = cl_zip_file::archives_opened();
    cl_dynamic_dialog* d = open(dcl, "test_many");
    ASSERT_TRUE(d);
    // All 200 loads share one opening of the archive.
    EXPECT_EQ(cl_zip_file::archives_opened() - before, 1);
    int shown = 0;
    for (int i = 0; i < d->items.GetSize(); ++i)
        if (auto* b = dynamic_cast<cl_image_box*>(d->items[i]); b && b->loaded_image.IsValid()) ++shown;
    EXPECT_EQ(shown, 200);
}
