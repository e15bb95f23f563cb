// The component library's data: the index read into categories and parts, the part-number
// search with suffixes, the part search's plain-text matching, the web search address, the rows'
// texts, the view angles from a camera, the direction wheel and the placement commands.
#include <gtest/gtest.h>

#include <string>

#include "zev/components/zev_component_library.h"
#include "zev/components/zev_component_preview_link.h"
#include "zev/components/zev_skp_lib_select_dlg.h"

namespace {

const char* const INDEX =
    "Lev_1,Lev_2,Lev_3,P/N,Desc,Folder,Name,\r\n"
    "\"   \",\"   \",\"   \",XX-1,Orphan,Orphans,orphan.skp,\r\n"
    "Chairs,\r\n"
    "\"   \",\"   \",\"   \",AB-12,Oak chair,Chairs,chair_oak.skp,\r\n"
    "\"   \",\"   \",\"   \",AB-12-3,Oak chair red,Chairs,chair_oak_red.skp,\r\n"
    "\"   \",Office,\r\n"
    "\"   \",\"   \",Swivel,\r\n"
    "\"   \",\"   \",\"   \",AB-120,Swivel chair,C:\\Parts,swivel.SKP,\r\n"
    "Tables,\r\n"
    "\"   \",\"   \",\"   \",XAB-12,Table (round) [x],Tables,table.skp,\r\n"
    "\"   \",\"   \",\"   \",T-9,Oak chair,Tables,chair2.skp,\r\n"
    "Empty,\r\n";

cl_component_libtree_data read(const char* last_part = "", const char* last_file = "")
{
    cl_component_libtree_data data;
    read_component_index_text(INDEX, data, last_part, last_file);
    return data;
}

TEST(ComponentLibrary, TheIndexGivesCategoriesAtTheirLevelsAndDropsAnOrphanPart)
{
    cl_component_libtree_data data = read();
    ASSERT_EQ(5, data.items.GetSize());
    const char* names[] = {"Chairs", "Office", "Swivel", "Tables", "Empty"};
    const int levels[] = {0, 1, 2, 0, 0};
    const int parts[] = {2, 0, 1, 2, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(names[i], data.items[i].name.str());
        EXPECT_EQ(levels[i], data.items[i].level) << names[i];
        EXPECT_EQ(parts[i], data.items[i].parts.GetSize()) << names[i];
    }
    const cl_skp_cat_data& swivel = data.items[2].parts[0];
    EXPECT_EQ("AB-120 - Swivel chair", swivel.display_text.str());
    EXPECT_EQ("C:\\Parts\\swivel.SKP", component_part_path(swivel, "C:\\Lib").str());
    EXPECT_EQ("C:\\Lib\\Chairs\\chair_oak.skp", component_part_path(data.items[0].parts[0], "C:\\Lib").str());
    EXPECT_EQ(-1, data.selection_index);
}

TEST(ComponentLibrary, DamagedIndexesGiveWhatCanBeRead)
{
    const std::string cases[] = {
        std::string("\0\xff\xfe,,,\r\n\"unclosed,\r\n", 16),                 // binary and an open quote
        "Lev_1,P/N,Desc,Folder,Name,\r\n" + std::string(100000, 'x') + ",\r\n",  // one huge field
        "Lev_1,Lev_2,P/N,\r\n\"   \",Deep,\r\n",                               // a level without a parent
        "P/N,Desc,Folder,Name,\r\nA,B,C,D,\r\n",                                // no level columns
        "",
    };
    for (const std::string& text : cases) {
        cl_component_libtree_data data;
        read_component_index_text(CString(text), data, "", "");
        for (int i = 0; i < data.items.GetSize(); ++i) EXPECT_GE(data.items[i].level, 0);
    }
}

TEST(ComponentLibrary, TheLastPlacedPartMarksItsCategory)
{
    // The category holding the part, not the part's position in it.
    cl_component_libtree_data data = read("T-9", "chair2");
    EXPECT_EQ(3, data.selection_index);
    EXPECT_EQ(1, data.selection_part);
    EXPECT_EQ(-1, read("T-9", "other").selection_index);
}

TEST(ComponentLibrary, PartNumbersAreFoundWholeThenByBaseThenAsPrefix)
{
    cl_component_libtree_data data = read();
    struct {
        const char* number;
        const char* found;  // nullptr: none
    } rows[] = {
        {"AB-12-3", "AB-12-3"},  // whole
        {"AB-12-9", "AB-12"},    // the base number
        {"AB-1", "AB-12"},       // one dash: whole, then as a prefix
        {"AB-120-7", "AB-120"},
        {"XAB", "XAB-12"},
        {"ZZ-1-2", nullptr},
        {"AB-12-", "AB-12"},
    };
    for (auto r : rows) {
        int category = -1, part = -1;
        const bool found = find_part_by_number(data, r.number, category, part);
        EXPECT_EQ(r.found != nullptr, found) << r.number;
        if (found && r.found) EXPECT_EQ(r.found, data.items[category].parts[part].part_number.str()) << r.number;
    }
    CString base, suffix;
    EXPECT_TRUE(split_part_number("AB-12-3", base, suffix));
    EXPECT_EQ("AB-12", base.str());
    EXPECT_EQ("-3", suffix.str());
    EXPECT_FALSE(split_part_number("AB-12", base, suffix));
    EXPECT_EQ("AB-12", base.str());
}

TEST(ComponentLibrary, ThePartSearchMatchesPlainTextAnywhereIgnoringCase)
{
    cl_component_libtree_data data = read();
    struct {
        const char* pattern;
        int type;
        int count;
    } rows[] = {
        {"ab", PART_SEARCH_NUMBERS, 4},              // AB-12, AB-12-3, AB-120, XAB-12
        {"ab", PART_SEARCH_DESCRIPTIONS, 1},            // "TABle"
        {"oak chair", PART_SEARCH_DESCRIPTIONS, 3},  // two "Oak chair" parts are two labels
        {"(round) [x]", PART_SEARCH_DESCRIPTIONS, 1},  // brackets are text
        {".*", PART_SEARCH_NUMBERS, 0},
        {"", PART_SEARCH_NUMBERS, 0},
    };
    for (auto r : rows) EXPECT_EQ(r.count, search_component_parts(data, r.pattern, r.type)) << r.pattern;
    EXPECT_EQ(0, search_component_parts(data, CString(std::string(10000, 'a')), PART_SEARCH_DESCRIPTIONS));

    // A part listed in two categories is one result; the result carries its path.
    cl_component_libtree_item again;
    again.name = "Again";
    again.parts.Add(data.items[0].parts[0]);
    data.items.Add(again);
    ASSERT_EQ(4, search_component_parts(data, "AB-12", PART_SEARCH_NUMBERS));
    EXPECT_EQ("AB-12 - Oak chair", data.results[0].label().str());
    EXPECT_EQ("Chairs\\chair_oak.skp", data.results[0].fields[7].str());
}

TEST(ComponentLibrary, TheWebSearchKeepsTheTextWhole)
{
    const std::string address = component_web_search_address("oak chair & table #2+").str();
    EXPECT_NE(std::string::npos, address.find("/3dwarehouse/search?q=oak%20chair%20%26%20table%20%232%2b&btnG=Search&styp=m"))
        << address;
}

TEST(ComponentLibrary, RowTextsViewAnglesWheelAndCommands)
{
    EXPECT_EQ("Chair", component_row_text("Chair.SKP").str());
    EXPECT_EQ("Chair.dwg", component_row_text("Chair.dwg").str());
    EXPECT_EQ("a.b", component_row_text("a.b.skp").str());

    struct {
        double dx, dy, dz, ux, uy;
        int azimuth, elevation;
    } cameras[] = {
        {0, 0, -1, 0, 1, 0, -90},     // straight down, up along y
        {0, 1, 0, 0, 0, 0, 0},        // looking along y
        {1, 0, 0, 0, 0, -90, 0},
        {-1, -1, 0, 0, 0, 135, 0},    // -225 wrapped into [-180, 180)
        {0, 0, 1, 1, 0, -90, -90},
    };
    for (auto c : cameras) {
        int a = 0, e = 0;
        view_angles_from_camera(c.dx, c.dy, c.dz, c.ux, c.uy, a, e);
        EXPECT_EQ(c.azimuth, a) << c.dx << " " << c.dy << " " << c.dz;
        EXPECT_EQ(c.elevation, e);
    }
    EXPECT_EQ(-265, wrap_elevation(95));
    EXPECT_EQ(-270, wrap_elevation(90));
    EXPECT_EQ(-180, wrap_azimuth(180));

    // The wheel: dead centre and outside the circle choose nothing.
    EXPECT_EQ(-1, direction_wheel_side(5, 5, 50, 0, 10, 10));
    EXPECT_EQ(-1, direction_wheel_side(60, 0, 50, 0, 10, 10));
    // A square footprint: b = 45. The wheel's bottom is the front (y down on the screen).
    struct {
        int dx, dy, side;
    } clicks[] = {{-20, 30, 0}, {20, 30, 1}, {30, 5, 2}, {30, -5, 3}, {20, -30, 4}, {-20, -30, 5}, {-30, -5, 6}, {-30, 5, 7}};
    for (auto c : clicks) EXPECT_EQ(c.side, direction_wheel_side(c.dx, c.dy, 50, 0, 10, 10)) << c.dx << "," << c.dy;
    EXPECT_EQ(6, direction_wheel_side(-30, -5, 50, 0, 0, 0));  // no footprint: eight equal sectors
    EXPECT_EQ(2, direction_wheel_side(-20, 30, 50, -90, 10, 10));  // the view turned by a quarter

    const char* commands[] = {"place-l-yn", "place-r-yn", "place-l-xp", "place-r-xp", "place-l-yp",
                              "place-r-yp", "place-l-xn", "place-r-xn", "place-top"};
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(commands[i], adjacent_command_text(i));
    EXPECT_STREQ("place-l-yn", adjacent_command_text(12));
}

}  // namespace
