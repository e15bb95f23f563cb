// Saved views: the camera lines written and read back into the settings, what the reader skips,
// the point syntax, and the folders of saved views.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "documents_fixture.h"
#include "jpeg_test_util.h"
#include "platform/paths.h"
#include "platform/stale_temps.h"
#include "zev/dialogs/zev_dynamic_dialog.h"
#include "zev/dialogs/zev_length_units.h"
#include "zev/documents/jpeg_comments.h"
#include "zev/documents/zev_saved_views.h"

using namespace jpegtest;

namespace {

// Each saved-view test writes a JPEG carrying a comment and then reads the named global variables
// that the reader sets from it.
class SavedViews : public documents_test {
protected:
    // Writes a blank JPEG under the fixture's temporary folder, attaches the comment, and returns
    // the path for the reader to open.
    std::string picture(const std::string& name, const CString& comment)
    {
        std::string p = temp.c(name).string();
        zev_test_write_file(p, picture_with({}));
        EXPECT_TRUE(write_jpeg_comment(p.c_str(), comment));
        return p;
    }
    // These four read back the global variables by name as a double, a string, a point and a bool
    // widened to int.
    static double d(const char* name) { return get_global_variable_array().get_global_double(name, false, 0); }
    static CString s(const char* name) { return get_global_variable_array().get_global_String(name, false, 0); }
    static fpt p(const char* name) { return get_global_variable_array().get_global_fpt(name, false, 0); }
    static int b(const char* name) { return get_global_variable_array().get_global_bool(name, false, 0); }
};

saved_view_camera parallel_camera()
{
    saved_view_camera c;
    c.perspective = false;
    c.field_of_view = 35;
    float eye[3] = {120, -340.5f, 60}, dir[3] = {0, 1, 0}, up[3] = {0, 0, 1};
    std::copy(eye, eye + 3, c.eye);
    std::copy(dir, dir + 3, c.direction);
    std::copy(up, up + 3, c.up);
    c.height = 48.605;
    return c;
}

}  // namespace

TEST_F(SavedViews, AParallelViewWritesTenLinesAndAPerspectiveViewNine)
{
    saved_view_camera c = parallel_camera();
    // Each line starts with the same marker and ends with CRLF, and a bare marker closes the
    // block. Eye and Dir appear twice, once precise and once short. The height line gives both
    // forms: 48.605 inches times 0.0254 is 1.234567 m.
    EXPECT_EQ(make_view_comment(c),
              "*@Zyn;View:\r\n*@Zyn;Persp: 0\r\n*@Zyn;Eye: (120, -340.5, 60)\r\n*@Zyn;Eye2: (120, -340.5, 60)\r\n"
              "*@Zyn;Dir: (0, 1, 0)\r\n*@Zyn;Dir2: (0, 1, 0)\r\n*@Zyn;Up: (0, 0, 1)\r\n*@Zyn;FOV: 35.000000\r\n"
              "*@Zyn;Height: 1.234567m (48.605000\")\r\n*@Zyn;\r\n");
    c.perspective = true;
    // 3.14159265 stored as a float reads back as 3.14159274 in the precise form and as 3.142 in
    // the short one.
    c.eye[0] = 1.23456789e-8f;  // below the precise form's zero
    c.eye[1] = 3.14159265f;
    CString text = make_view_comment(c);
    int lines = 0;
    // Counts CRLF pairs, one per written line; the perspective comment has one line fewer than the
    // parallel one.
    for (int at = text.Find("\r\n"); at >= 0; at = text.Find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 9);
    EXPECT_GE(text.Find("Eye: (0, 3.14159274, 60)"), 0);
    EXPECT_GE(text.Find("Eye2: (0, 3.142, 60)"), 0);
}

TEST_F(SavedViews, ReadingAViewSetsTheCameraAndItsDisplayTexts)
{
    std::string path = picture("parallel.jpg", make_view_comment(parallel_camera()));
    // The second argument becomes the camera name and no dialog is passed, so the height text is
    // given in inches.
    ASSERT_TRUE(set_globals_from_image_file(path.c_str(), "Front", nullptr));
    EXPECT_EQ(p("plx_cur_camera_eye").y, -340.5);
    EXPECT_EQ(p("plx_cur_camera_dir").y, 1);
    EXPECT_EQ(p("plx_cur_camera_up").z, 1);
    EXPECT_EQ(b("blx_cur_camera_persp"), 0);
    EXPECT_EQ(d("rlx_cur_camera_fov"), 35);
    EXPECT_DOUBLE_EQ(d("rlx_camera_height"), 48.605);
    // The target is the eye plus the direction: -340.5 + 1 = -339.5.
    EXPECT_EQ(d("rlx_camera_target_y"), -339.5);
    EXPECT_EQ(d("rlx_camera_up_z"), 1);
    EXPECT_EQ(s("slx_camera_name"), "Front");
    EXPECT_EQ(s("slx_camera_persp"), "Parallel View, Ht: 48.605000\"");
    EXPECT_EQ(s("slx_camera_eye"), "Eye: (120, -340.5, 60)");  // the short form, written after the precise one
    EXPECT_EQ(s("slx_camera_fov"), "FOV: 35.000000");
    EXPECT_EQ(s("slx_camera_image_full"), path.c_str());

    // Metric, when shown in a dialog with a metric model.
    cl_dynamic_dialog dialog(nullptr, "test", "test_views");
    // Unit code 11 is set only for this read, so the dialog path shows the height in metres. It is
    // put back to 1 at once because the current units are global and later reads expect inches.
    get_current_units().unit_code = 11;
    ASSERT_TRUE(set_globals_from_image_file(path.c_str(), "Front", &dialog));
    get_current_units().unit_code = 1;
    EXPECT_EQ(s("slx_camera_persp"), "Parallel View, Ht: 1.234567m");

    saved_view_camera c = parallel_camera();
    c.perspective = true;
    std::string persp = picture("persp.jpg", make_view_comment(c));
    ASSERT_TRUE(set_globals_from_image_file(persp.c_str(), "P", nullptr));
    // A perspective view carries no height, so the height global reads 0 and the display text
    // drops the height part.
    EXPECT_EQ(d("rlx_camera_height"), 0);
    EXPECT_EQ(b("blx_camera_is_persp"), 1);
    EXPECT_EQ(s("slx_camera_persp"), "Perspective View");
}

TEST_F(SavedViews, TheReaderKeepsToTheViewBlock)
{
    // The rows show which lines inside and outside the View block are taken, and when the block
    // stops being read.
    const char* m = "*@Zyn;";
    struct row {
        const char* name;
        std::string comment;
        bool found;
        const char* resolution;
        double fov;
    } rows[] = {
        {"resolution_before", std::string(m) + "Resolution: 800 x 600\r\n" + m + "Eye: (9, 9, 9)\r\n" + m + "View:\r\n" + m +
                                  "Persp: 1\r\n" + m + "FOV: 40 (wide)\r\n",
         true, "Resolution: 800 x 600", 40},
        {"after_sun", std::string(m) + "View:\r\n" + m + "Persp: 1\r\n" + m + "Sun: on\r\n" + m + "FOV: 50\r\n" + m +
                          "Resolution: 1 x 1\r\n",
         true, "", 0},
        {"after_bare_marker", std::string(m) + "View:\r\n" + m + "Persp: 1\r\n" + m + "\r\n" + m + "FOV: 50\r\n", true, "",
         0},
        {"other_lines", "plain text\r\n\r\n" + std::string(m) + "View:\r\n  " + m + "Persp: 1  \r\nno marker FOV: 3\r\n" +
                            m + "FOV 60\r\n" + m + ":odd\r\n" + m + "Extra: field\r\n" + m + "FOV: 30\r\n",
         true, "", 30},
        {"no_persp", std::string(m) + "View:\r\n" + m + "Eye: (1, 2, 3)\r\n" + m + "FOV: 30\r\n", false, "", 0},
        {"no_view", std::string(m) + "Persp: 1\r\n" + m + "FOV: 30\r\n", false, "", 0},
        {"no_comment", "", false, "", 0},
    };
    for (const row& r : rows) {
        // The FOV global is set to 77 before every row so a refused picture can be seen to leave
        // it untouched. A found view with no FOV read resets it to 0, as in the after_sun and
        // after_bare_marker rows.
        double before = 77;
        get_global_variable_array().set_global_double("rlx_cur_camera_fov", &before, 0);
        std::string path = picture(std::string(r.name) + ".jpg", r.comment.c_str());
        // A block is found only with both a View line and a Persp line. A Sun line or a bare
        // marker ends the block, and a Resolution line is taken even before View. Lines without
        // the marker, with no colon, or with unknown keys are skipped without ending the block.
        EXPECT_EQ(set_globals_from_image_file(path.c_str(), "V", nullptr), r.found) << r.name;
        EXPECT_EQ(s("slx_camera_pixels"), r.resolution) << r.name;
        EXPECT_EQ(d("rlx_cur_camera_fov"), r.found ? r.fov : 77) << r.name;  // unchanged without a view
        if (!r.found) {
            // A refused picture also clears the camera name.
            EXPECT_EQ(s("slx_camera_name"), "") << r.name;
        }
        // The full image path is set for every row, found or not.
        EXPECT_EQ(s("slx_camera_image_full"), path.c_str());
    }
    EXPECT_FALSE(set_globals_from_image_file(temp.c("missing.jpg").c_str(), "V", nullptr));
    // Reading a missing file also leaves the eye text empty.
    EXPECT_EQ(s("slx_camera_eye"), "");
}

TEST_F(SavedViews, ThePointSyntaxReadsFeetMetresAndMissingParts)
{
    struct row {
        const char* text;
        double x, y, z;
    } rows[] = {
        {"(10', 2m, 7)", 120, 78.74015748031496, 7},
        {"(1, 2)", 1, 0, 2},
        {" ( -1.5 , 2.25 , 3 ) ", -1.5, 2.25, 3},
        {"(a, b, c)", 0, 0, 0},
        {"", 0, 0, 0},
        {"5", 0, 0, 5},
        {"(1, 2, 3, 4)", 1, 2, 3},  // an extra part is read as far as it is a number
    };
    for (const row& r : rows) {
        fpt p = parse_view_point(r.text);
        EXPECT_DOUBLE_EQ(p.x, r.x) << r.text;
        EXPECT_DOUBLE_EQ(p.y, r.y) << r.text;
        EXPECT_DOUBLE_EQ(p.z, r.z) << r.text;
    }
}

TEST_F(SavedViews, FoldersOfSavedViewsAndThePicturesFoundInThem)
{
    CString root = get_saved_views_folder();
    // The root folder is also stored in a global variable for the dialog to read.
    EXPECT_EQ(root.Right(16), "\\ZEV\\Saved Views");
    EXPECT_EQ(s("slx_saved_camera_folder"), root);
    EXPECT_EQ(get_model_title(), "Untitled");
    // An empty name falls back to the model title, which is "Untitled" here.
    EXPECT_EQ(make_saved_view_folder(""), root + "\\Untitled");
    EXPECT_EQ(make_saved_view_folder("House\\Floor 1"), root + "\\House\\Floor 1");
    // Parent-folder parts are dropped so the result stays under the root. ':' becomes '@', '/'
    // separates folders, and '*' is removed.
    EXPECT_EQ(make_saved_view_folder("..\\..\\Outside"), root + "\\Outside");
    EXPECT_EQ(make_saved_view_folder("a:b/c*"), root + "\\a@b\\c");

    // The files are made through the operating-system form of the root so the search sees them
    // under the backslash paths it returns.
    std::string os_root = zev_os_path(root.GetString());
    for (const char* f : {"House/Floor 1/b.JPG", "House/a.jpg", "House/notes.txt", "loose.jpg", "Untitled/z.jpg",
                          "House/trip.zev-tmp-2024.jpg"})
        zev_test_write_file(os_root + "/" + f, "x");
    // A view being saved, under its temporary name, is no view yet.
    zev_test_write_file(os_root + "/House/c.jpg" + zev_temp_tail(ZEV_TEMP_VIEW, getpid(), zev_temp_origin()) + "view.jpg", "x");
    // The list of saved views is global, so it is emptied before each search to compare only that
    // search's finds.
    saved_view_files.RemoveAll();
    find_saved_view_images(root);
    std::vector<std::string> found;
    for (int i = 0; i < saved_view_files.GetSize(); ++i) found.push_back(saved_view_files[i].GetString());
    std::string r = root.GetString();
    // Only .jpg files count, with any case of extension, and notes.txt is skipped. A name merely
    // containing "zev-tmp" is kept. The expected order is the case-insensitive order of the full
    // paths.
    EXPECT_EQ(found, (std::vector<std::string>{r + "\\House\\a.jpg", r + "\\House\\Floor 1\\b.JPG",
                                               r + "\\House\\trip.zev-tmp-2024.jpg", r + "\\loose.jpg",
                                               r + "\\Untitled\\z.jpg"}));
    saved_view_files.RemoveAll();
    find_saved_view_images("\\\\server\\share\\views");  // no drive: not searched
    EXPECT_EQ(saved_view_files.GetSize(), 0);
}
