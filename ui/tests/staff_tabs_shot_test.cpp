// The staff panel on its account, recording, server, channel, games, shop,
// events and rewards tabs on a real display: the colours of their states
// read back from the picture, and each picture kept for a look.
#include <cstdlib>
#include <fstream>
#include <functional>

#include "client/app.h"
#include "client/ui_state.h"
#include "eng/image.h"
#include "game/rules/calendar.h"
#include "game/rules/shop.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/tabs.h"

namespace {

// Puts made-up data straight into app.session and app.ui, draws the staff panel from it and
// searches rectangles of the finished picture for the colour of a state. No server answers here,
// so a test fills in the session values, and the flags that mark data as asked for or loaded,
// before it calls draw. SetUp gives a joined session with role 3, and tests lower that or add a
// global role as their tab needs. The rectangles are fixed points of the panel's layout, so a row
// or column that moves takes its numbers here with it.
class StaffTabsShot : public uitest::KitOnDisplay {
protected:
    tln::App app;

    void SetUp() override
    {
        KitOnDisplay::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the rest would run on a rig that did not come up.
        if (HasFatalFailure()) return;
        app.session.state = tln::Session::joined;
        app.session.profile.role = 3;
        app.session.profile.server_role = 3;
        app.ui->staff_open = true;
        app.ui->staff_reports_requested = true; // nothing to ask on a bare session
    }

    // The panel on that tab, 40 frames; the last picture.
    eng::Image draw(int tab, const char* name)
    {
        app.ui->staff_tab = tab;
        eng::Image picture;
        // The earlier frames let the panel settle; the picture is read back from the last one
        // alone, i == 39.
        for (int i = 0; i < 40; ++i) {
            begin();
            tln::staff_panel(app);
            end(i == 39 ? &picture : nullptr);
        }
        // Had the panel switched to another tab, the colour checks would be reading the wrong
        // picture, so this says so by name.
        EXPECT_EQ(app.ui->staff_tab, tab);
        const std::vector<uint8_t> png = eng::encode_png(picture);
        // The stream is a temporary, so the file is closed by the end of the statement. Binary
        // mode keeps the PNG's bytes from being changed as line ends.
        std::ofstream(std::string(TLN_ARTEFACT_DIR) + "/staff_" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return picture;
    }
};

TEST_F(StaffTabsShot, AccountsCardOfABanForGood)
{
    app.session.profile.global_role = 2;
    app.ui->staff_account_global = true;
    app.ui->staff_find_text = "Vex";
    tln::proto::AccountCard& c = app.session.account_card.emplace();
    c.ref = "#1234 vex";
    c.code_name = "Vex";
    c.clan = "Wolves";
    c.role = 1;
    c.xp = 125000;
    c.sp = 9000;
    c.kills = 812;
    c.deaths = 640;
    // The largest value stands for a ban without an end, not for a date to print.
    c.banned_until = UINT64_MAX;
    c.ban_reason = "Aim help";
    const eng::Image p = draw(tln::staff_tab_accounts, "accounts");
    // "Staff" in attention (row 2), the ban and its reason in red.
    EXPECT_TRUE(has(p, tln::staff::attention, 204, 186 + 56 + 19, 426, 186 + 56 + 37));
    // The card's rows are 19 high from y 186 + 56 = 242, so these are rows 10 and 11, y 413 to
    // 451. The next check wants no red in rows 1 to 8, y 242 to 394, which shows that the ban
    // colours its own rows and not the whole card.
    EXPECT_TRUE(has(p, tln::staff::danger, 204, 186 + 56 + 19 * 9, 426, 186 + 56 + 19 * 11));
    EXPECT_FALSE(has(p, tln::staff::danger, 204, 186 + 56, 426, 186 + 56 + 19 * 8));
}

TEST_F(StaffTabsShot, RecordingsWithALiveMatchAndReports)
{
    std::vector<tln::proto::RecordingEntry> list;
    for (uint32_t i = 0; i < 4; ++i) {
        tln::proto::RecordingEntry& e = list.emplace_back();
        e.match = 100 + i;
        e.started = 1700000000 + i * 600;
        e.map = "missile";
        e.mode = uint8_t(i);
        // The lengths straddle the hour: 3599 is 59:59 and 3600 is 1:00:00, so both shapes of the
        // time are in the picture.
        e.seconds = uint16_t(3599 + i);
        e.bytes = 1536000;
        e.reports = uint16_t(i);
        e.live = i == 0;
        e.names = "Vex, Rook, Sable, Quill";
    }
    app.session.recording_entries = list;
    app.ui->staff_selected_match = 101;
    const eng::Image p = draw(tln::staff_tab_recordings, "recordings");
    EXPECT_TRUE(has(p, tln::staff::good, 700, 185, 897, 203));       // "being played"
    // List rows are 36 apart: the first match's count would stand at y 205 to 221, the second's at
    // 241 to 257. Reports run 0, 1, 2, 3 down the list, so the first must stay blank and the
    // second must show.
    EXPECT_FALSE(has(p, tln::staff::attention, 777, 205, 897, 221)); // no reports, no count
    EXPECT_TRUE(has(p, tln::staff::attention, 777, 241, 897, 257));  // "1 report"
}

TEST_F(StaffTabsShot, ServersOfEachStandingWithOnePicked)
{
    app.session.profile.global_role = 3;
    // Taken from the session's own clock, so that the beats below are 30 s and 4000 s old whatever
    // the date of the machine.
    const int64_t now = tln::now_seconds(app.session);
    std::vector<tln::Session::StaffServer> list(3);
    const char* names[] = {"Harbour", "Old Mill", "Quarry"};
    for (size_t i = 0; i < 3; ++i) {
        list[i].id = 40 + i;
        list[i].name = names[i];
        list[i].owner = "Vex";
        list[i].address = "10.0.0.7:27240";
        list[i].players = uint16_t(i * 7);
    }
    list[0].tier = 2;
    list[0].last_beat = uint64_t(now - 30);
    list[0].reach_note = "Reached from the service on its port; its answer came in 40 ms.";
    list[1].state = 1;
    list[1].last_beat = uint64_t(now - 4000);
    // The third server gets no last_beat, unlike the two before it.
    list[2].tier = 1;
    app.session.staff_servers = list;
    app.ui->staff_selected_server = 40;
    app.ui->staff_tier_choice = 2;
    const eng::Image p = draw(tln::staff_tab_servers, "servers");
    EXPECT_TRUE(has(p, tln::staff::good, 400, 186, 547, 201));      // "Official"
    EXPECT_TRUE(has(p, tln::staff::danger, 114, 222, 300, 237));    // revoked, its name red
    EXPECT_TRUE(has(p, tln::staff::attention, 578, 206, 916, 240)); // the reach note
}

TEST_F(StaffTabsShot, ChannelsWithTheEditorOpen)
{
    app.session.staff_here = true;
    app.session.motd = "Welcome to the harbour.";
    for (int id = 1; id <= 6; ++id) {
        tln::proto::ChannelInfo& c = app.session.channels.emplace_back();
        c.id = uint8_t(id);
        c.name = "Channel ";
        c.name += std::to_string(id);
        c.kind = uint8_t(id % 8);
        c.players = int16_t(id * 9);
        c.capacity = 100;
        c.hidden = id == 3;
        c.limit_text = id == 2 ? "ranks 10 to 30" : "";
    }
    app.ui->staff_channel_selected = 2;
    // A copy of the second channel, id 2, the one selected above. The modes and maps added to it
    // reach the editor and leave the listed channel as it was.
    tln::proto::ChannelInfo edit = app.session.channels[1];
    edit.modes = 0x0003;
    edit.maps = {"missile", "harbour"};
    tln::open_channel_editor(*app.ui, edit);
    const eng::Image p = draw(tln::staff_tab_channels, "channels");
    EXPECT_TRUE(has(p, tln::staff::light, 139, 217, 375, 232)); // the second row's name
    EXPECT_TRUE(has(p, tln::staff::light, 564, 182, 916, 204)); // the name field
}

TEST_F(StaffTabsShot, GamesWithMapsOnAndOff)
{
    app.session.games_flag = 1;
    app.session.modes_off = 0x0F00;
    app.session.maps_off = {"zzz_unknown"};
    app.ui->staff_games_loaded = true;
    app.ui->staff_games.modes_off = 0x0F00;
    // The edited copy switches off one map more than the session's maps_off, "harbour", while the
    // modes agree. That single difference is what makes the tab say "Not saved yet."
    app.ui->staff_games.maps_off = {"zzz_unknown", "harbour"};
    app.ui->staff_games_names = {"missile", "harbour", "quarry", "zzz_unknown"};
    const eng::Image p = draw(tln::staff_tab_games, "games");
    EXPECT_TRUE(has(p, tln::staff::good, 830, 211, 897, 237));      // "ON" of the first map
    EXPECT_TRUE(has(p, tln::staff::danger, 830, 237, 897, 263));    // "OFF" of the second
    EXPECT_TRUE(has(p, tln::staff::attention, 408, 646, 686, 666)); // "Not saved yet."
}

TEST_F(StaffTabsShot, ShopCatalogWithAChangedWare)
{
    app.session.profile.role = 2;
    tln::ShopConfig shop = tln::ShopConfig::defaults();
    // One entry in place of the default ones, for ware 0 alone. The first row therefore reads
    // "CHANGED", and the next, 34 lower and without an entry, still reads "on sale".
    shop.entries = {{tln::shop_weapon, 0, true, {{15, 2000}, {0, 9950}}, true}};
    app.session.server_shop = shop;
    app.ui->staff_shop_page = 0;
    app.ui->staff_catalog_kind = tln::shop_weapon;
    app.ui->staff_catalog_ware = 0;
    const eng::Image p = draw(tln::staff_tab_shop, "shop_catalog");
    EXPECT_TRUE(has(p, tln::staff::attention, 340, 246, 420, 262)); // "CHANGED"
    EXPECT_TRUE(has(p, tln::staff::good, 340, 280, 420, 296));      // the next row "on sale"
}

TEST_F(StaffTabsShot, ShopCapsuleWithItsPrizes)
{
    app.session.profile.role = 2;
    tln::ShopConfig shop = tln::ShopConfig::defaults();
    app.session.server_shop = shop;
    app.ui->staff_shop_page = 2;
    app.ui->staff_capsule_index = 1;
    const eng::Image p = draw(tln::staff_tab_shop, "shop_capsules");
    EXPECT_TRUE(has(p, tln::staff::good, 836, 378, 888, 397)); // the first prize's chance
    EXPECT_TRUE(has(p, tln::staff::attention, 108, 190, 916, 208)); // the note
}

TEST_F(StaffTabsShot, ShopLobbyLineInItsBand)
{
    app.session.profile.role = 2;
    app.session.server_shop = tln::ShopConfig::defaults();
    app.ui->staff_shop_page = 3;
    // 600 units in 10 s is 60 a second. The band spans x 108 to 916, so the line's start has come
    // to about 916 - 600 = 316, well inside it. draw does not advance this time between its
    // frames.
    app.frame_time = 10.0; // 600 units in from the band's right end
    const eng::Image p = draw(tln::staff_tab_shop, "shop_lobby_line");
    // Read as 0xAABBGGRR this is a light red: red FB, green 4A, blue 4A.
    EXPECT_TRUE(has(p, 0xFF4A4AFB, 108, 298, 916, 324));  // the line in its band
    EXPECT_FALSE(has(p, 0xFF4A4AFB, 108, 326, 916, 336)); // and not below it
}

// A Game Master of the service's rewards, with the nine templates' events
// as the service's copy on Christmas Eve, Easter switched off and
// Valentine's ending as it starts.
void rewards_editor(tln::App& app)
{
    app.session.profile.role = 2;
    app.session.profile.server_role = 2;
    app.session.profile.global_role = 2;
    app.ui->staff_rewards_asked = true; // nothing to ask on a bare session
    tln::RewardsConfig& c = app.session.staff_rewards.emplace();
    c.set_defaults();
    // Emptied first so that an event's index equals its theme number; the index tests and the two
    // changes below rely on that. Ids start at 1, so events[3] has id 4.
    c.events.clear();
    const uint64_t now = tln::days_from_civil(2026, 12, 24, 12, 0);
    for (int theme = 0; theme < tln::event_theme_count; ++theme) {
        tln::Event e = tln::holiday_event(tln::EventTheme(theme), now);
        e.id = uint32_t(theme + 1);
        c.events.push_back(e);
    }
    c.events[3].enabled = false;
    c.events[4].end = c.events[4].start;
    // The same noon that the events were made for, so whether one is running does not depend on
    // the day the test runs.
    app.session.staff_rewards_now = now;
}

TEST_F(StaffTabsShot, TheEventsStatusLineTakesTheColourOfItsState)
{
    rewards_editor(app);
    // Both colours are checked for a case: the wanted one must be in the status line and the other
    // absent, so a line drawn in both would fail.
    struct Case {
        int event;
        uint32_t colour, not_colour;
        const char* name;
    } const cases[] = {
        {1, tln::staff::good, tln::staff::danger, "events_running"}, // Christmas runs on the 24th
        {4, tln::staff::danger, tln::staff::good, "events_backwards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.ui->staff_event_index = c.event;
        const eng::Image picture = draw(tln::staff_tab_events, c.name);
        EXPECT_TRUE(has(picture, c.colour, 518, 276, 916, 295));
        EXPECT_FALSE(has(picture, c.not_colour, 518, 276, 916, 295));
    }
}

TEST_F(StaffTabsShot, EveryRewardsPageSaysWhenChangesWait)
{
    rewards_editor(app);
    app.ui->staff_box_kind = 2;
    const char* names[5] = {"rewards_boxes", "rewards_play", "rewards_week", "rewards_quests",
                            "rewards_day"};
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(names[page]);
        app.ui->staff_rewards_page = page;
        // Pages 1 and 3 are dirty, 0, 2 and 4 are not, so the note has to appear and go away again
        // from page to page.
        const bool dirty = page % 2 == 1;
        // Copied afresh for every page and equal to the session's, so the flag alone, not a
        // difference in content, brings up the note.
        app.ui->staff_rewards = app.session.staff_rewards;
        app.ui->staff_rewards_dirty = dirty;
        const eng::Image picture = draw(tln::staff_tab_rewards, names[page]);
        EXPECT_EQ(has(picture, tln::staff::attention, 108, 650, 606, 669), dirty);
    }
}

} // namespace
