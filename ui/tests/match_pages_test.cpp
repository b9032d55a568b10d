// The loading, match and result pages through the GUI library without any
// backend: the tip's turns, where each page goes by itself, the result's
// countdown and its button, the pay lines' texts, and the scale mode each
// page draws in and gives back.
#include <imgui.h>
#include <imgui_internal.h>

#include "client/world/world.h"
#include "game/rules/boxes.h"
#include "game/rules/items.h"
#include "ui/menus/loading.h"
#include "ui/menus/result.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

using tln::Screen;
using tln::proto::RewardRow;

// Runs the loading, match and result pages frame by frame on the rig's clock, and checks the
// functions that build their texts on their own. A page test fills the session or creates a world
// first, then enters a screen through the application, then draws frames until enough time has
// passed. The outcome shows in the current screen, in the request to tear the world down, and in
// whether the session's result has been cleared. The scale mode is shared by the pages, so each
// test starts and ends in the letterbox mode.
struct MatchPages : menutest::BareMenuRig {
    void SetUp() override
    {
        BareMenuRig::SetUp();
        // 16:10, where the fill space (1440 wide) and the letterbox (1600)
        // part ways.
        ImGui::GetIO().DisplaySize = ImVec2(1440, 900);
        tln::ui::set_area({0, 0, 1440, 900}, 1440, 900);
        tln::ui::set_scale_mode(tln::ui::ScaleLetterbox);
        // Rows with id 5 are the player's own in these tests; a row with id 9 belongs to someone
        // else.
        app.session.own_id = 5;
    }
    void TearDown() override
    {
        tln::ui::set_scale_mode(tln::ui::ScaleLetterbox);
        BareMenuRig::TearDown();
    }
    void page() { app.draw_screen(); }
    void enter(Screen screen)
    {
        // Starting from the boot screen makes go() a real change of screen, even if the target was
        // already showing.
        app.screen = Screen::boot;
        app.go(screen);
    }
    void over(std::vector<RewardRow> rows)
    {
        tln::proto::MatchOver o;
        o.rewards = std::move(rows);
        app.session.match_over = o;
        // An empty rewards message is set as well, so a test can see that leaving the page clears
        // both.
        app.session.match_rewards = tln::proto::MatchRewards{};
    }
    void frames_for(double seconds)
    {
        // Stops early once a page has asked for the teardown, so the page is not drawn again after
        // it has left. Time carries over between calls: 11.8 seconds and then 0.5 make 12.3.
        const double end = clock + seconds;
        while (clock < end && !app.world_teardown_requested) frame([&] { page(); });
    }
};

TEST(LoadingTip, EachTipShowsForFiveSecondsAndTheyComeRoundAfterTwentyFive)
{
    struct Case {
        double now;
        const char* starts;
    };
    // The tip is the number of whole five-second steps, taken round five tips: 12.0 gives the
    // third. A million and seven seconds is 7 past a multiple of 25, hence the second tip, and -3
    // wraps round to 22, the fifth.
    const Case cases[] = {
        {0.0, "Crouch in the air"}, {4.99, "Crouch in the air"}, {5.0, "Headshots"},
        {12.0, "Press Tab"},        {19.0, "Z, X and C"},        {24.9, "The guns you buy"},
        {25.0, "Crouch in the air"}, {1e6 + 7, "Headshots"},      {-3.0, "The guns you buy"},
    };
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the tip.
    for (const Case& c : cases)
        EXPECT_EQ(tln::loading_tip(c.now).rfind(c.starts, 0), 0u) << c.now;
}

// [SECTION] Pay lines

TEST(ResultLines, TheExtrasTakeEachPartThatApplies)
{
    struct Case {
        const char* name;
        std::function<void(RewardRow&)> change;
        const char* extras;
    };
    // A rate is shown only above 100, divided by 100 and cut to two significant digits, which is
    // why 65535 reads 6.6e+02. Every part but the found box ends in three spaces, and the expected
    // strings include them.
    const Case cases[] = {
        {"nothing", [](RewardRow&) {}, ""},
        {"event sp exactly 100", [](RewardRow& r) { r.sp_pct = 100; }, ""},
        {"event sp 150", [](RewardRow& r) { r.sp_pct = 150; }, "Event SP x1.5   "},
        {"event xp 200", [](RewardRow& r) { r.xp_pct = 200; }, "Event XP x2   "},
        {"rates at their largest", [](RewardRow& r) { r.sp_pct = r.xp_pct = 65535; },
         "Event SP x6.6e+02   Event XP x6.6e+02   "},
        {"rate below 100", [](RewardRow& r) { r.xp_pct = 50; }, ""},
        {"clan points", [](RewardRow& r) { r.clan_points = 12; }, "Clan Point : +12   "},
        {"special points", [](RewardRow& r) { r.special = 300; }, "Special points +300 SP   "},
        {"one bag", [](RewardRow& r) { r.bags = 1; }, "1 Duffle Bag   "},
        {"two bags", [](RewardRow& r) { r.bags = 2; }, "2 Duffle Bags   "},
        {"box 10", [](RewardRow& r) { r.dropped = 10; }, ""},
        {"box none", [](RewardRow& r) { r.dropped = 255; }, ""},
        {"set without a bonus", [](RewardRow& r) { r.set = 0; }, ""},
        {"set past the table", [](RewardRow& r) { r.set = 200; }, ""},
    };
    for (const Case& c : cases) {
        RewardRow row;
        c.change(row);
        EXPECT_EQ(tln::result_extras(row), c.extras) << c.name;
    }

    RewardRow found;
    // Kind 9 still names a box, while the table above expects nothing for 10.
    found.dropped = 9;
    EXPECT_EQ(tln::result_extras(found),
              std::string("Found: ") + tln::box_kind_info(9).display_name);

    RewardRow all;
    all.sp_pct = 150;
    // 1.25 lies exactly halfway between two digits and prints as 1.2, not 1.3.
    all.xp_pct = 125;
    all.clan_points = 3;
    all.special = 40;
    all.bags = 2;
    // Kind 0 is a real box, so a row without a drop must carry another value; 255 is used for that
    // above.
    all.dropped = 0;
    EXPECT_EQ(tln::result_extras(all),
              std::string("Event SP x1.5   Event XP x1.2   Clan Point : +3   Special points +40 SP   "
                          "2 Duffle Bags   Found: ") +
                  tln::box_kind_info(0).display_name);
}

TEST(ResultLines, ASetWithABonusNamesItsName)
{
    for (uint32_t set = 1; set <= 5; ++set) {
        const tln::SetInfo& info = tln::set_info(set);
        // Sets without an experience bonus add no text of this form, so they are passed over.
        if (info.xp_bonus == 0) continue;
        RewardRow row;
        row.set = uint8_t(set);
        EXPECT_EQ(tln::result_extras(row),
                  std::string(info.name) + " set: XP +" + std::to_string(info.xp_bonus) + "%   ");
    }
}

TEST(ResultLines, CountingWinsOverTheLimitWhichWinsOverTheLevelsLeft)
{
    struct Case {
        uint8_t pending, capped, levels;
        const char* text;
        int palette;
    };
    // Pending pay hides the limit message, and the limit hides the levels left. The count appears
    // only below 25, so both 25 and 255 give an empty line, while 0 is still shown.
    const Case cases[] = {
        {0, 0, 25, "", 13},
        {0, 0, 255, "", 13},
        {0, 0, 24, "24 of today's 25 levels left", 13},
        {0, 0, 0, "0 of today's 25 levels left", 13},
        {0, 1, 0, "Daily experience limit reached: SP still counts; resets at 00:00 UTC", 19},
        {1, 1, 0, "Quillon is counting this match's pay...", 13},
        {1, 0, 25, "Quillon is counting this match's pay...", 13},
    };
    for (const Case& c : cases) {
        RewardRow row;
        row.pending = c.pending;
        row.xp_capped = c.capped;
        row.levels_left = c.levels;
        const tln::ResultStatus status = tln::result_status(row);
        EXPECT_EQ(status.text, c.text) << int(c.pending) << int(c.capped) << int(c.levels);
        // With an empty text there is nothing to colour, so the palette is compared only when a
        // text is expected.
        if (*c.text) {
            EXPECT_EQ(status.palette, c.palette) << c.text;
        }
    }
}

// [SECTION] Where the pages go

TEST_F(MatchPages, TheResultLeavesForTheRoomWhenItsCountdownEnds)
{
    RewardRow own;
    own.id = 5;
    own.xp = 120;
    over({own});
    enter(Screen::result);
    // The countdown lasts twelve seconds. This stops just short of it, and the next half second
    // crosses it.
    frames_for(11.8);
    EXPECT_FALSE(app.world_teardown_requested);
    EXPECT_TRUE(app.session.match_over.has_value());
    frames_for(0.5);
    EXPECT_TRUE(app.world_teardown_requested);
    EXPECT_FALSE(app.session.match_over.has_value());
    EXPECT_FALSE(app.session.match_rewards.has_value());
    // The page must give the letterbox mode back even on the frame in which it leaves.
    EXPECT_EQ(tln::ui::scale_mode(), tln::ui::ScaleLetterbox);
}

TEST_F(MatchPages, TheButtonLeavesAtOnceAndAResultWithoutOwnRowStillCountsDown)
{
    RewardRow other;
    other.id = 9; // a Training or This PC match pays the player no row
    over({other});
    enter(Screen::result);
    // One second is far from the end of the countdown, so the departure checked below can only
    // come from the button.
    frames_for(1.0);
    ASSERT_FALSE(app.world_teardown_requested);
    ASSERT_TRUE(click("##backroom", "Back to the room", [&] { page(); }));
    EXPECT_TRUE(app.world_teardown_requested);
    EXPECT_FALSE(app.session.match_over.has_value());
}

TEST_F(MatchPages, AResultPageWithoutAResultLeavesAfterTwoSeconds)
{
    // No result is put into the session here, so the short wait of two seconds applies instead of
    // the twelve-second countdown: still there at 1.9, gone by 2.1.
    enter(Screen::result);
    frames_for(1.9);
    EXPECT_FALSE(app.world_teardown_requested);
    frames_for(0.2);
    EXPECT_TRUE(app.world_teardown_requested);
}

TEST_F(MatchPages, TheMatchPageWithoutAWorldGoesBackToTheRoomOrTheServers)
{
    struct Case {
        bool in_room;
        Screen to;
    };
    // Having a room in the session is what decides the way back; one frame is enough for the page
    // to move on.
    for (const Case& c : {Case{true, Screen::room}, Case{false, Screen::servers}}) {
        if (c.in_room)
            app.session.room = tln::proto::RoomState{};
        else
            app.session.room.reset();
        enter(Screen::match);
        frame([&] { page(); });
        EXPECT_EQ(app.screen, c.to) << c.in_room;
    }
}

TEST_F(MatchPages, LoadingDrawsInTheFillSpaceAndMovesOnOnceTheWorldIsReady)
{
    app.world = std::make_unique<tln::GameWorld>(app);
    enter(Screen::match); // a world not ready yet: the loading page stands in
    for (int i = 0; i < 3; ++i) frame([&] { page(); });
    EXPECT_EQ(app.screen, Screen::match);
    ImGuiWindow* spinner = open_window("##loadspin");
    ASSERT_NE(spinner, nullptr);
    // 1440 - 76 in the fill space, less the radius and its margin.
    EXPECT_FLOAT_EQ(spinner->Pos.x, 1364.0f - 18.0f);
    // The spinner's place shows that the page was drawn in the fill space, yet the letterbox mode
    // is back once the frame is over.
    EXPECT_EQ(tln::ui::scale_mode(), tln::ui::ScaleLetterbox);

    enter(Screen::loading);
    frame([&] { page(); });
    EXPECT_EQ(app.screen, Screen::loading);
    // Readiness is set by hand, so nothing is loaded; the next frame of the loading page sees it
    // and moves to the match.
    app.world->is_ready = true;
    frame([&] { page(); });
    EXPECT_EQ(app.screen, Screen::match);
    // The world was built on the application, so it is dropped before the fixture takes the
    // application down.
    app.world.reset();
}

} // namespace
