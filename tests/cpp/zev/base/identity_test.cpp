// The application identity table: selection by number and name, macro expansion.
#include <gtest/gtest.h>

#include "zev/app/zev_application_data.h"
#include "zev/base/zev_std_folders.h"
#include "zev/base/zev_trace.h"

namespace {
class Identity : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_tracing_on = true;
        // Each test starts from a default-constructed current record with an empty host version,
        // so a row copied into current_application_data by one test does not carry into the next.
        current_application_data = cl_application_data();
        current_application_data.host_version = "";
    }
};
}  // namespace

TEST_F(Identity, RowsAndDefaults)
{
    // build fills the shared table. A row it leaves without a name keeps number 0 and the default
    // company text.
    g_application_table.build();
    int filled = 0;
    for (int i = 0; i < cl_application_table::row_count; ++i) {
        const cl_application_data& r = g_application_table.row(i);
        if (r.name.IsEmpty()) {
            EXPECT_EQ(r.number, 0) << i;
            EXPECT_EQ(r.company, "Quorvane Systems") << i;
            continue;
        }
        ++filled;
        // In a filled row the number equals its index, which is what lets get_application_data(n)
        // below pick row n directly.
        EXPECT_EQ(r.number, i);
        EXPECT_FALSE(r.product_name.IsEmpty());
        EXPECT_FALSE(r.company.IsEmpty());
        EXPECT_FALSE(r.support_address.IsEmpty());
        EXPECT_EQ(r.build_code, "QD28t");
        EXPECT_TRUE(r.extension.IsEmpty());
    }
    // Eighteen rows out of row_count are filled. Row 11 is the one the macro test selects.
    EXPECT_EQ(filled, 18);
    EXPECT_EQ(g_application_table.row(11).name, "VosTools");
}

TEST_F(Identity, SelectionByNameAndNumber)
{
    // The host version is set before selecting, so the check after the copy can show that
    // selecting a row leaves this field as it was.
    current_application_data.host_version = "17";
    EXPECT_TRUE(g_application_table.select_application_by_name("", true));  // nothing current yet: no change
    EXPECT_EQ(current_application_data.number, 0);
    EXPECT_TRUE(g_application_table.select_application_by_name("Kwo Studio", true));
    EXPECT_EQ(current_application_data.number, 4);
    EXPECT_EQ(current_application_data.host_version, "17");  // kept by the copy
    // The number is changed while the name is kept. Selecting the same name again then returns
    // true without copying the row, which the unchanged debug_folder shows.
    current_application_data.number = 11;
    current_application_data.debug_folder = "changed";
    EXPECT_TRUE(g_application_table.select_application_by_name("Kwo Studio", true));  // already current
    EXPECT_EQ(current_application_data.debug_folder, "changed");
    // Matching by name is case-sensitive. The lowercase form fails and the current record keeps
    // its name.
    EXPECT_FALSE(g_application_table.select_application_by_name("kwo studio", false));
    EXPECT_EQ(current_application_data.name, "Kwo Studio");
    EXPECT_TRUE(g_application_table.select_application_by_name("", true));  // row 1 is unfilled
    EXPECT_EQ(current_application_data.name, "");
    EXPECT_EQ(current_application_data.number, 0);
    // Numbers past the table's end and negative numbers are refused with false. Number 12 is in
    // range, so that row is copied into the current record.
    EXPECT_FALSE(g_application_table.get_application_data(34));
    EXPECT_FALSE(g_application_table.get_application_data(-1));
    EXPECT_TRUE(g_application_table.get_application_data(12));
    EXPECT_EQ(current_application_data.name, "QuilloTools");
}

TEST_F(Identity, MacroExpansion)
{
    // Row 11 becomes the current record whose fields the macros are expanded from.
    g_application_table.get_application_data(11);
    cl_application_data& a = current_application_data;
    // Each case pairs an input text with its expected expansion. Some expected texts are built
    // from the record's own fields so that they follow the table.
    struct Case {
        const char* in;
        CString out;
    } cases[] = {
        {"Version %VER%", "Version QD28t 2.0"},
        {"Version %VER% ", "Version QD28t 2.0 "},
        {"About %APPVER%", "About VosTools V: QD28t 2.0"},
        {"%APP% by %VENDOR% (%URL%)", "VosTools by Quorvane Systems (" + a.web_address + ")"},
        {"[%EXT%]", "[]"},
        {"%BUILD%/%VERDATE%", "QD28t/Friday, April 28, 2017"},
        {"%APPINFO1%", "VosTools QD28t 2.0"},
        {"%APPINFO2%", "Developed by:\r\nQuorvane Systems\r\n " + a.copyright},
        {"%APPINFO%", "VosTools V: QD28t 2.0\r\nDevelopped by: Quorvane Systems\r\n" + a.copyright},
        {"100% sure", "100% sure"},
        {"no macro", "no macro"},
        {"%LOGO%", "vos_logo.png"},
        {"%PATH%", get_module_folder()},
    };
    // The %APPINFO% case is meant to carry the same "Developed by:" wording as the %APPINFO2%
    // case, so its expected text is rewritten before the loop runs.
    cases[8].out.Replace("Developped", "Developed");
    // "100% sure" shows that a '%' with no macro name after it is copied as it stands.
    for (const Case& c : cases) EXPECT_EQ(a.expand_macros(c.in), c.out) << c.in;

    a.version = "stale";
    a.expand_macros("50% off");
    EXPECT_EQ(a.version, "QD28t 2.0");  // a "%" alone still refreshes the version
    // Input without any '%' does not recompute the version, so the stale value survives.
    a.version = "stale";
    a.expand_macros("nothing");
    EXPECT_EQ(a.version, "stale");
}

// Start-up can leave the number of one row paired with the name of another. Selecting the row
// whose number already matches must still copy it, because the shown cases treat a record as
// already current only when its name matches.
TEST_F(Identity, OwnRowSelectedAfterStartUpNumberedAnotherRecord)
{
    ASSERT_TRUE(g_application_table.select_application_by_name("Kwo Studio", true));
    current_application_data.number = 11;  // as start-up leaves it
    ASSERT_TRUE(g_application_table.select_application_by_name("VosTools", true));
    EXPECT_EQ(current_application_data.name, "VosTools");
    EXPECT_EQ(current_application_data.company, "Quorvane Systems");
}
