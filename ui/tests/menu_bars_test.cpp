// The texts of the status bar across the foot of the UI pages and of the
// top plate's profile.
#include <gtest/gtest.h>

#include "client/session/session.h"
#include "ui/menus/furniture.h"

namespace {

TEST(StatusBar, NamesTheServerOrTheGameAndShowsThePingOnlyWhileJoined)
{
    struct Case {
        const char* server;
        uint8_t state;
        bool show_fps;
        const char* text;
        const char* left;
        const char* right;
    } cases[] = {
        {"", 0, false, "", "Tessaline", ""},
        {"", 0, false, "New soldier", "Tessaline  \xc2\xb7  New soldier", ""},
        {"Harbour", 0, false, "New soldier", "Harbour  \xc2\xb7  New soldier", ""},
        // Joined with no measurement yet: the ping reads 0.
        {"Harbour", 3, false, "", "Harbour", "Ping 0 ms   "},
        {"Harbour", 2, true, "", "Harbour", "60 FPS   llvmpipe"}, // connected, not joined
        {"Harbour", 3, true, "", "Harbour", "Ping 0 ms   60 FPS   llvmpipe"},
        // Outside texts stay text.
        {"%s%n", 3, false, "%n", "%s%n  \xc2\xb7  %n", "Ping 0 ms   "},
    };
    for (const Case& c : cases) {
        tln::Session s;
        s.server_name = c.server;
        s.state = c.state;
        const tln::StatusBarTexts texts =
            tln::status_bar_texts(s, c.show_fps, 59.6f, "llvmpipe", c.text);
        EXPECT_EQ(texts.left, c.left);
        EXPECT_EQ(texts.right, c.right) << c.left;
    }
}

TEST(TopPlate, CountsNoDeathsAsOneAndSaysTodaysLimitOnlyWhenSignedIn)
{
    EXPECT_EQ(tln::plate_record_text(7, 0, 3, 1), "K/D 7.00   W 3  L 1");
    EXPECT_EQ(tln::plate_record_text(7, 2, 0, 0), "K/D 3.50   W 0  L 0");
    EXPECT_EQ(tln::plate_record_text(0, 0, 4294967295u, 0), "K/D 0.00   W 4294967295  L 0");

    tln::Session s;
    s.xp_levels_left = 12;
    EXPECT_EQ(tln::plate_limit_text(s), "");
    s.signed_in = true;
    EXPECT_EQ(tln::plate_limit_text(s), "12 levels left today");
    s.xp_limit_reached = true;
    EXPECT_EQ(tln::plate_limit_text(s), "XP limit reached today");
}

} // namespace
