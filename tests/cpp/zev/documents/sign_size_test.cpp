// The size of a sign from its picture: the unit factors at 192 pixels an inch, and the scale
// worked back from a typed size that keeps the sign's shape.
#include <gtest/gtest.h>

#include "documents_fixture.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/documents/skp_dll_rtf.h"

namespace {

class SignSize : public documents_test {
protected:
    void set(const char* name, double v) { get_global_variable_array().set_global_double(name, &v, 0); }
    void set(const char* name, int v) { get_global_variable_array().set_global_int(name, &v, 0); }
    double get(const char* name) { return get_global_variable_array().get_global_double(name, false, 0); }
    void update()
    {
        cl_dialog_command_line line("dc_kwodll_rtf_dlg");
        line.add_parameter("update", 2);
        cl_dialog_command command(&line, nullptr, nullptr);
        EXPECT_EQ(dc_kwodll_rtf_dlg(&command), 0);
    }
};

}  // namespace

TEST_F(SignSize, TheScaleAndUnitsGiveTheSizeOfThePicture)
{
    struct row {
        int printout_unit, model_unit;
        double printout, model;
        double expected_width;  // of a picture 384 pixels wide (2 printed inches)
    } rows[] = {
        {0, 1, 1, 4, 96},                    // 1 inch = 4 feet: 2 inches are 8 feet
        {0, 0, 1, 1, 2},                     // full size
        {2, 2, 25.4, 25.4, 2},               // 1 mm = 1 mm
        {1, 4, 1, 1, 2.0 / 12 * 39.37007874015748},  // 1 foot = 1 metre
        {3, 3, 1, 100, 2 * 2.54 * 100 * 0.39370078740157477},
        {9, 9, 0, -1, 2},                    // unknown units count as inches; no scale is 1
    };
    for (const row& r : rows) {
        set("rrtf_img_width", 384.0);
        set("rrtf_img_height", 192.0);
        set("irtf_prtout_unit", r.printout_unit);
        set("irtf_skpout_unit", r.model_unit);
        set("rrtf_prtout_val", r.printout);
        set("rrtf_skpout_val", r.model);
        set("rrtf_last_sign_width", 0.0);
        set("rrtf_last_sign_height", 0.0);
        update();
        EXPECT_NEAR(get("rrtf_sign_width"), r.expected_width, 1e-9) << r.printout_unit << " " << r.model_unit;
        EXPECT_NEAR(get("rrtf_sign_height"), r.expected_width / 2, 1e-9);
        EXPECT_EQ(get("rrtf_last_sign_width"), get("rrtf_sign_width"));
    }
}

TEST_F(SignSize, ATypedSizeKeepsTheShapeAndGivesTheScale)
{
    set("rrtf_img_width", 384.0);
    set("rrtf_img_height", 192.0);
    set("irtf_prtout_unit", 0);
    set("irtf_skpout_unit", 1);
    set("rrtf_prtout_val", 2.0);  // 2 inches printed ...
    set("rrtf_skpout_val", 4.0);  // ... are 4 feet
    update();
    EXPECT_DOUBLE_EQ(get("rrtf_sign_width"), 48);
    BYTE on = 1;
    get_global_variable_array().set_global_bool("brtf_override_scale", &on, 0);
    set("rrtf_sign_width", 96.0);  // the user types a width twice as wide
    update();
    EXPECT_DOUBLE_EQ(get("rrtf_sign_height"), 48);  // the shape is kept
    EXPECT_DOUBLE_EQ(get("rrtf_skpout_val"), 8);    // the scale that gives it, with the printed value
    set("rrtf_sign_height", 12.0);                  // then a height: the width follows
    update();
    EXPECT_DOUBLE_EQ(get("rrtf_sign_width"), 24);
    EXPECT_DOUBLE_EQ(get("rrtf_skpout_val"), 2);
    // The worked-back scale gives the same size again once the size is no longer typed.
    BYTE off = 0;
    get_global_variable_array().set_global_bool("brtf_override_scale", &off, 0);
    update();
    EXPECT_DOUBLE_EQ(get("rrtf_sign_width"), 24);
}
