// Text scrambling: known shifts, the marker toggle and round trips of every printable character.
#include <gtest/gtest.h>

#include <string>

#include "platform/debug.h"
#include "zev/base/zev_std_scramble.h"
#include "zev/base/zev_trace.h"

namespace {

// Each row is checked both ways, with encrypt_string and decrypt_string, using the same key.
TEST(Scramble, KnownShiftsByTheKeysFirstCharacter)
{
    struct {
        const char* plain;
        const char* scrambled;
    } rows[] = {
        {"(", "K"},          // 40 + 35
        {"~", "I"},          // (86 + 35) mod 88 + 40
        {"\\", "\x7f"},      // the one character that lands on 127
        {" !\"#$%&'", " !\"#$%&'"},  // below 40: unchanged
        {"\xC3\xA9\x80", "\xC3\xA9\x80"},  // above 127: unchanged
        {"", ""},
    };
    // The empty row shows that empty text stays empty in both directions.
    for (auto& r : rows) {
        EXPECT_EQ(r.scrambled, encrypt_string(r.plain, zev_scramble_key).str()) << r.plain;
        EXPECT_EQ(r.plain, decrypt_string(r.scrambled, zev_scramble_key).str()) << r.plain;
    }
}

TEST(Scramble, EveryPrintableCharacterComesBack)
{
    std::string all;
    // Each printable character, scrambled alone, comes out as the 5-character marker plus 1
    // character, and toggling it again gives the character back.
    for (int c = 32; c <= 126; ++c) {
        std::string one(1, char(c));
        CString scrambled = toggle_scrambled_text(one);
        EXPECT_EQ(std::string("#EN1#").size() + 1, size_t(scrambled.GetLength()));
        EXPECT_EQ(one, toggle_scrambled_text(scrambled).str()) << c;
        all += char(c);
    }
    // The whole run of printable characters gets the marker at position 0 and a body that differs
    // from the input. A second toggle restores it.
    CString s = toggle_scrambled_text(all);
    EXPECT_EQ(0, s.Find("#EN1#"));
    EXPECT_NE(all, s.Mid(5).str());
    EXPECT_EQ(all, toggle_scrambled_text(s).str());
    // A path full of backslashes also comes back unchanged after two toggles.
    EXPECT_EQ("C:\\Users\\pass\\word", toggle_scrambled_text(toggle_scrambled_text("C:\\Users\\pass\\word")).str());
}

TEST(Scramble, MarkerToggle)
{
    // Empty text toggles to the bare marker, and the bare marker toggles back to empty.
    EXPECT_EQ("#EN1#", toggle_scrambled_text("").str());
    EXPECT_EQ("", toggle_scrambled_text("#EN1#").str());
    // Only the full marker counts: its first four characters are scrambled like any text.
    CString four = toggle_scrambled_text("#EN1");
    EXPECT_EQ("#EN1##hqT", four.str());
    EXPECT_EQ("#EN1", toggle_scrambled_text(four).str());
}

TEST(Scramble, TheTraceDoesNotCarryTheText)
{
    // Release traces are switched on so that the trace reaches the captured output. The setting is
    // switched off again before the lines are checked.
    g_tracing_on = true;
    g_trace_settings.show_traces_in_release = true;
    zev_debug_output_clear();
    toggle_scrambled_text("secret-password");
    g_trace_settings.show_traces_in_release = false;
    bool traced = false;
    // No captured line may hold the plain text or its scrambled form, yet at least one "ENCRYPT:"
    // line must show that a trace was written.
    for (const std::string& line : zev_debug_output_lines()) {
        EXPECT_EQ(std::string::npos, line.find("secret")) << line;
        EXPECT_EQ(std::string::npos, line.find(encrypt_string("secret", zev_scramble_key).str())) << line;
        traced = traced || line.find("ENCRYPT:") != std::string::npos;
    }
    EXPECT_TRUE(traced);
}

}  // namespace
