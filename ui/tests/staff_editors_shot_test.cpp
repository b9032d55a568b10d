// The staff panel's Events and Rewards tabs on a real display: the status
// line's colour read back from the picture, and each picture kept for a
// look.
#include <cstdlib>
#include <fstream>

#include "client/app.h"
#include "client/ui_state.h"
#include "eng/image.h"
#include "game/rules/calendar.h"
#include "ui/kit/classic/space.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/tests/display_rig.h"

namespace {

// Draws the whole panel from an App filled in by hand, with no server behind it, and searches the
// picture read back for a colour inside a rectangle given in classic coordinates. The tests pick
// the tab, event or page first, then draw.
class StaffEditorsShot : public uitest::KitOnDisplay {
protected:
    tln::App app;

    void SetUp() override
    {
        KitOnDisplay::SetUp();
        // A fatal failure in the base SetUp returns only from there, so without this check the
        // rest would go on without a display.
        if (HasFatalFailure()) return;
        app.session.state = tln::Session::joined;
        app.session.profile.role = 2;
        app.session.profile.server_role = 2;
        app.session.profile.global_role = 2;
        app.ui->staff_open = true;
        app.ui->staff_rewards_asked = true; // nothing to ask on a bare session
        tln::RewardsConfig& c = app.session.staff_rewards.emplace();
        c.set_defaults();
        c.events.clear();
        const uint64_t now = tln::days_from_civil(2026, 12, 24, 12, 0);
        for (int theme = 0; theme < tln::event_theme_count; ++theme) {
            tln::Event e = tln::holiday_event(tln::EventTheme(theme), now);
            // Ids start at 1 while the list starts at 0: the event at index 4 has id 5.
            e.id = uint32_t(theme + 1);
            c.events.push_back(e);
        }
        c.events[3].enabled = false;
        // An event that ends the moment it starts counts as backwards, which the danger case below
        // relies on.
        c.events[4].end = c.events[4].start;
        app.session.staff_rewards_now = now;
    }

    // Draws forty frames and reads back the last. The picture is written under the given name, so
    // two calls with one name would leave a single file.
    eng::Image draw(const char* name)
    {
        eng::Image picture;
        for (int i = 0; i < 40; ++i) {
            begin();
            tln::staff_panel(app);
            end(i == 39 ? &picture : nullptr);
        }
        const std::vector<uint8_t> png = eng::encode_png(picture);
        std::ofstream(std::string(TLN_ARTEFACT_DIR) + "/staff_" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return picture;
    }
    // True as soon as one pixel in the rectangle is near the colour. The rectangle is cut off at
    // the picture's right and bottom edges.
    static bool has(const eng::Image& p, uint32_t colour, float left, float top, float right,
                    float bottom)
    {
        const ImVec2 a = tln::ui::classic_to_screen(left, top);
        const ImVec2 b = tln::ui::classic_to_screen(right, bottom);
        for (int y = int(a.y); y < int(b.y) && y < int(p.height); ++y)
            for (int x = int(a.x); x < int(b.x) && x < int(p.width); ++x) {
                const uint8_t* px = &p.pixels[(size_t(y) * p.width + size_t(x)) * 4];
                bool near = true;
                // The colour's lowest byte is compared with the pixel's first, and so on for three
                // channels; the fourth is ignored. A channel of 200 accepts 172 to 228, which
                // leaves room for blended edges of letters.
                for (int k = 0; k < 3; ++k)
                    near = near && std::abs(int(px[k]) - int(colour >> (8 * k) & 0xff)) <= 28;
                if (near) return true;
            }
        return false;
    }
};

// Looks for the state's own colour and also for the absence of the other one, so a line drawn in
// the wrong colour cannot pass.
TEST_F(StaffEditorsShot, TheEventsStatusLineTakesTheColourOfItsState)
{
    app.ui->staff_tab = tln::staff_tab_events;
    struct Case {
        int event;
        uint32_t colour;
        const char* name;
    } const cases[] = {
        {1, tln::staff::good, "events_running"}, // Christmas runs on the 24th
        {4, tln::staff::danger, "events_backwards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.ui->staff_event_index = c.event;
        const eng::Image picture = draw(c.name);
        EXPECT_TRUE(has(picture, c.colour, 518, 276, 916, 295));
        EXPECT_FALSE(has(picture, c.event == 1 ? tln::staff::danger : tln::staff::good, 518, 276,
                         916, 295));
    }
}

TEST_F(StaffEditorsShot, EveryRewardsPageSaysWhenChangesWait)
{
    app.ui->staff_tab = tln::staff_tab_rewards;
    app.ui->staff_box_kind = 2;
    const char* names[5] = {"rewards_boxes", "rewards_play", "rewards_week", "rewards_quests",
                            "rewards_day"};
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(names[page]);
        app.ui->staff_rewards_page = page;
        // Pages 1 and 3 have changes waiting, pages 0, 2 and 4 do not, so the notice has to come
        // and go from one page to the next.
        const bool dirty = page % 2 == 1;
        // A fresh copy for each page, so nothing carries over from the page before.
        app.ui->staff_rewards = app.session.staff_rewards;
        app.ui->staff_rewards_dirty = dirty;
        const eng::Image picture = draw(names[page]);
        EXPECT_EQ(has(picture, tln::staff::attention, 108, 650, 606, 669), dirty);
    }
}

} // namespace
