// The application's overlays with the screens in place: what the
// application decides (the F9 toggle) together with what the staff panel
// itself does once drawn.
#include <gtest/gtest.h>

#include <cstdint>

#include "client/app.h"

TEST(Overlays, F9TogglesTheStaffPanelOnlyForJoinedStaff)
{
    struct Case {
        const char* what;
        int state;
        uint8_t level;
        bool channel_grant;
        bool down, was_down, went_down;
        bool toggles;
    } const cases[] = {
        {"not joined", 2, 1, false, true, false, false, false},
        {"no staff level", 3, 0, false, true, false, false, false},
        {"a channel grant is no staff level", 3, 0, true, true, false, false, false},
        {"held from the frame before", 3, 1, false, true, true, false, false},
        {"down this frame", 3, 1, false, true, false, false, true},
        {"went down and up between frames", 3, 1, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool open : {false, true}) {
            tln::App app;
            app.screen = tln::Screen::lobby;
            app.session.state = c.state;
            app.session.profile.role = c.level;
            app.session.staff_here = c.channel_grant;
            app.ui->staff_open = open;
            app.ui->staff_reports_requested = true;
            app.window.input.keys[0x78] = c.down;
            app.window.input.previous_keys[0x78] = c.was_down;
            app.window.input.went_down[0x78] = c.went_down;
            app.draw_screen();
            // The panel itself closes for a player without a staff level.
            const bool want = c.level == 0 ? false : (c.toggles ? !open : open);
            EXPECT_EQ(app.ui->staff_open, want) << open;
            EXPECT_EQ(app.ui->staff_reports_requested, !c.toggles);
        }
    }
}
