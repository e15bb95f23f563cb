// Page-size texts of the plot options: the forms accepted in each unit and the reasons for the
// ones refused.
#include <gtest/gtest.h>

#include "documents_fixture.h"
#include "zev/documents/skp_dll_plot_to_pdf.h"

// Each row gives a page-size text, its unit code, and either the expected width and height or a
// piece of the refusal message. The accepted rows show that the smaller side always comes back as
// the width: "36 x 24" gives 24 by 36, and "a3 (420x297)" gives 297 by 420.
TEST(PlotOptions, PageSizeTexts)
{
    // For a refused row, message only needs to appear somewhere in the reported text. So a short
    // row such as "is too large." checks one part of a longer message.
    struct row {
        const char* text;
        int units;
        bool ok;
        double width, height;
        const char* message;
    } rows[] = {
        {"Auto Size", 0, true, 0, 0, ""},
        {"a3 (420x297)", 1, true, 297, 420, ""},
        {"A4", 1, true, 210, 297, ""},
        {"24 X 36", 0, true, 24, 36, ""},
        {"36 x 24", 0, true, 24, 36, ""},
        {"2540 x 100", 1, true, 100, 2540, ""},
        {"8.5x11", 0, true, 8.5, 11, ""},
        {"0 x 10", 0, false, 0, 0, "Page Size: 0 x 10\n\nPage Size format not valid.\n\ni.e. '8.5 x 11' or '24 x 36'"},
        {"x 10", 0, false, 0, 0, "Page Size format not valid."},
        {"120 x 10", 0, false, 0, 0,
         "Page Size: 120 x 10 is too large.\n\nPage size limited to 100 inches (254 cm)\nfor this output type."},
        {"100.2 x 2541", 1, false, 0, 0, "Page Size: 101 x 2541 is too large."},
        {"A8", 1, false, 0, 0, "Page Size: A8 not yet supported.\n\nEnter dimensions i.e. '100 x 200' or '24 x 36'"},
        {"Letter", 0, false, 0, 0, "Page Size: Letter\n\nEntered Page Size must contain an 'x'."},
        {"Auto", 0, false, 0, 0, "Page Size: Auto not yet supported."},
        {"11 by 17", 0, false, 0, 0, "Page Size: 11 by 17\n\nEntered Page Size must contain an 'x'.\n\ni.e. '8.5 x 11' or '24 x 36'"},
        {"1e308 x 1e308", 1, false, 0, 0, "is too large."},
    };
    for (const row& r : rows) {
        // Both sizes start at -1, so an accepted text that leaves either one unset fails the
        // comparison.
        double w = -1, h = -1;
        CString message;
        // The row's text is streamed with each expectation so a failure names the row it came
        // from.
        EXPECT_EQ(parse_pdf_page_size(r.text, r.units, w, h, message), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(w, r.width) << r.text;
            EXPECT_EQ(h, r.height) << r.text;
        } else {
            // Find returns -1 when the expected piece is absent. For "100.2 x 2541" the expected
            // piece shows the width as 101.
            EXPECT_GE(message.Find(r.message), 0) << r.text << ": " << message.GetString();
        }
    }
    // Only a one-character string equal to the given character passes; a doubled character and an
    // empty string are both refused.
    EXPECT_TRUE(is_single_char("x", 'x'));
    EXPECT_FALSE(is_single_char("xx", 'x'));
    EXPECT_FALSE(is_single_char("", 'x'));
}
