// The room page on a bare application with the fixture's room layout and a
// session linked to a listening loopback host: clicks at the layout's
// nodes, what the server (or the stand-in service) received, the hover
// texts, and the rules behind the start button, the wear bars, the force
// choice and the host's mode and map steps.
#include "ui/menus/room.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/ui_state.h"
#include "eng/text.h"
#include "game/proto/lobby.h"
#include "game/rules/forces.h"
#include "game/rules/modes.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/status.h"
#include "ui/kit/toasts.h"
#include "ui/tests/menu_page_rig.h"

namespace {

using tln::proto::Msg;
using tln::proto::RoomSettings;
using tln::proto::SeatInfo;

// Kept as the signed type the session holds; seat() turns it into the unsigned seat id. The other
// seats use 1, 9, 10 and 11, so none of them is taken for the player.
constexpr int32_t me_id = 5;

// Builds one seat as the server would describe it. The tests use ready as a state, not a flag: 0
// is not ready, 1 ready, 2 in the inventory, 4 in the running match, and 9 is a value outside that
// set. Fields not passed here, such as the force and the mark, keep their defaults until a test
// sets them.
SeatInfo seat(uint32_t id, const char* name, uint8_t team, uint8_t place, uint8_t ready, bool host = false)
{
    SeatInfo s;
    s.id = id;
    s.name = name;
    s.team = team;
    s.place = place;
    s.ready = ready;
    s.host = host ? 1 : 0;
    return s;
}

// The name goes in twice, on the map and on its types, and the two must agree. A mission of 1 is
// what puts a map in the mission mode's list; with one spawn for each side it is offered to Team
// Deathmatch as well.
tln::MapModes plain_map(const char* name, uint8_t mission = 0)
{
    tln::MapModes m;
    m.name = name;
    m.types.name = name;
    m.types.mission = mission;
    m.types.red_spawns = 1;
    m.types.blue_spawns = 1;
    return m;
}

// Gives the first weapon of the slot, in table order, that is sold for at least 10000. The price
// floor keeps its full repair at 1000 SP or more, which the mend test needs to see a thousands
// separator. The result is null if the table has no such weapon, so callers assert on it before
// use.
const tln::WeaponInfo* sellable_weapon(uint8_t slot)
{
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.slot == slot && tln::weapon_is_sellable(w) && w.price >= 10000) return &w;
    return nullptr;
}

// Classic points of the fixture's "Page3".
struct Bar {
    // The x of the left and right arrows and the y they share.
    float left, right, y;
};
// The last three have no range to step through: left on third_bar and join_bar switches on and
// right switches off, while daytime's left is night and its right is day.
constexpr Bar force_bar{17, 313, 68}, map_bar{697, 993, 313}, mode_bar{697, 993, 338},
    win_bar{697, 993, 360}, time_bar{697, 993, 382}, third_bar{697, 993, 404}, join_bar{697, 993, 426},
    daytime{696, 789, 467};
// The buttons share coordinates: invite, kick and inventory stand in one column at buttons_x, and
// the recording switch and leave are on the inventory's row. Both mend buttons use mend_x.
constexpr float start_x = 910, start_y = 630, invite_y = 614, kick_y = 648, inventory_y = 683,
                buttons_x = 750, record_x = 860, leave_x = 955, mend_x = 304, primary_mend_y = 186,
                secondary_mend_y = 285;

// Tests write the room's state straight into the session, as if the server had sent it, and run a
// few frames so the page draws it. Then they clear link.received, click, and read what reached the
// host. Clearing after the frames matters, since the counts cover everything received since the
// last clear.
struct RoomPage : menutest::MenuPageRig {
    // The page's hover text lands here through the status sink, so it is empty when nothing under
    // the pointer has a text.
    std::string status;
    std::vector<std::string> toasts;

    void SetUp() override
    {
        MenuPageRig::SetUp();
        app.screen = tln::Screen::room;
        app.session.own_id = me_id;
        app.session.channel_name = "Rookie Camp";
        // Deliberately not in alphabetical order: the expected map list is sorted, so it cannot
        // pass by repeating this order. Missile alone has a mission.
        app.map_modes = {plain_map("missile", 1), plain_map("canyon"), plain_map("shanghai")};
        // 0 stands for nobody picked.
        app.ui->picked_soldier = 0;
        tln::proto::RoomState room;
        room.room = 7;
        room.settings.name = "Let's play!";
        room.settings.mode = 1; // Team Deathmatch
        room.settings.map = "canyon";
        // Taken from the mode table so that the starting goal is valid for the mode and leaves the
        // win bar a normal step to make.
        room.settings.goal = tln::mode_info(1).goal_default;
        room.settings.time_limit = 10;
        room.seats = {seat(me_id, "Me", 0, 0, 0, true)};
        app.session.room = room;
        draw = [this] { tln::room_page(app); };
        // Both sinks point into this fixture, so TearDown has to take them away before the fixture
        // is destroyed; otherwise a later page would write to a dead string.
        tln::ui::set_status_sink(&status);
        tln::ui::set_toast_sink([this](int, const std::string& text) { toasts.push_back(text); });
        // The first frames run before the tests begin, and whatever the page sent during them is
        // dropped, so a test counts the results of its own clicks.
        run(3);
        link.received.clear();
    }
    void TearDown() override
    {
        // The sinks go before the base is torn down, the reverse of the order in SetUp.
        tln::ui::set_status_sink(nullptr);
        tln::ui::set_toast_sink(nullptr);
        MenuPageRig::TearDown();
    }
    // Needs a room in the session: it must not be called after session.room has been reset.
    tln::proto::RoomState& room() { return *app.session.room; }
    // The hover text at a point.
    std::string hover(float x, float y)
    {
        // Cleared first so that a text left from an earlier point cannot be returned for this one.
        // The pointer stays where it was moved, which is why a test can follow hover() with a bare
        // press().
        status.clear();
        move_to(x, y);
        return status;
    }
    // Decodes the ChangeRoom messages received since the last clear, in order of arrival. It does
    // not clear them itself, so a second call returns the same ones again.
    std::vector<RoomSettings> changes()
    {
        // Messages may still be on their way through the loopback connection; reading without
        // settling could miss them.
        link.settle(app);
        std::vector<RoomSettings> out;
        for (const tln::proto::Bytes& m : link.received) {
            RoomSettings r;
            // The first byte is the message's type, and decoding is tried just for the matching
            // type. A message that fails to decode is left out, so it shows up in a test as a
            // missing change.
            if (m[0] == uint8_t(Msg::ChangeRoom) && tln::proto::decode_change_room(m, r)) out.push_back(r);
        }
        return out;
    }
    // Works as changes() does, for the ids in KickPlayer messages.
    std::vector<uint32_t> kicks()
    {
        link.settle(app);
        std::vector<uint32_t> out;
        for (const tln::proto::Bytes& m : link.received) {
            uint32_t id = 0;
            if (m[0] == uint8_t(Msg::KickPlayer) && tln::proto::decode_kick_player(m, id)) out.push_back(id);
        }
        return out;
    }
};

TEST_F(RoomPage, TheStartButtonFollowsTheRoomsStateAndItsClickSendsWhatTheRulesSay)
{
    // The hover text and the click are checked apart, because they can disagree: starts counts
    // StartMatch messages, and ready_sent lists the bytes of the SetReady messages in order.
    struct Case {
        const char* what;
        std::vector<SeatInfo> seats;
        uint8_t playing, free_join;
        const char* help;
        size_t starts;
        std::vector<uint8_t> ready_sent;
    };
    // A host's click sends StartMatch even while the text says that everyone must be ready. Team
    // 3, the observers, does not hold up the text, and any state but 1 counts as not ready. A
    // guest's click sends the opposite of ready, with 9 or a missing seat taken as not ready. Once
    // the room plays, free join alone decides whether a click sends anything, for the host too.
    const std::vector<Case> cases = {
        {"a host alone", {seat(me_id, "Me", 0, 0, 0, true)}, 0, 1, "Start the game", 1, {}},
        {"a guest not ready", {seat(me_id, "Me", 0, 0, 0, true), seat(9, "Guest", 1, 0, 0)}, 0, 1,
         "Everyone must be READY", 1, {}},
        {"a guest ready", {seat(me_id, "Me", 0, 0, 0, true), seat(9, "Guest", 1, 0, 1)}, 0, 1,
         "Start the game", 1, {}},
        {"an observer not ready", {seat(me_id, "Me", 0, 0, 0, true), seat(9, "Eye", 3, 0, 0)}, 0, 1,
         "Start the game", 1, {}},
        {"a guest in the inventory", {seat(me_id, "Me", 0, 0, 0, true), seat(9, "Shopper", 1, 0, 2)}, 0, 1,
         "Everyone must be READY", 1, {}},
        {"a guest of team 7 with state 9",
         {seat(me_id, "Me", 0, 0, 0, true), seat(9, "Odd", 7, 200, 9)}, 0, 1, "Everyone must be READY", 1, {}},
        {"me as a guest, not ready", {seat(1, "Host", 0, 0, 0, true), seat(me_id, "Me", 1, 0, 0)}, 0, 1,
         "Ready", 0, {1}},
        {"me as a guest, ready", {seat(1, "Host", 0, 0, 0, true), seat(me_id, "Me", 1, 0, 1)}, 0, 1,
         "Not ready", 0, {0}},
        {"me as a guest with state 9", {seat(1, "Host", 0, 0, 0, true), seat(me_id, "Me", 1, 0, 9)}, 0, 1,
         "Ready", 0, {1}},
        {"me without a seat", {seat(1, "Host", 0, 0, 0, true)}, 0, 1, "Ready", 0, {1}},
        {"playing without free join", {seat(1, "Host", 0, 0, 4, true), seat(me_id, "Me", 1, 0, 0)}, 1, 0,
         "Join the game in progress", 0, {}},
        {"playing with free join", {seat(1, "Host", 0, 0, 4, true), seat(me_id, "Me", 1, 0, 0)}, 1, 1,
         "Join the game in progress", 1, {}},
        {"the host while playing", {seat(me_id, "Me", 0, 0, 4, true)}, 1, 0, "Join the game in progress", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room().seats = c.seats;
        room().playing = c.playing;
        room().settings.join_in_progress = c.free_join;
        run(2);
        // Has to come after the frames and before the click, so that the counts below belong to
        // this case.
        link.received.clear();
        EXPECT_EQ(hover(start_x, start_y), c.help);
        press();
        // Takes the pointer off the button, so that the next case enters it afresh.
        move_to(-50, -50);
        link.settle(app);
        EXPECT_EQ(link.count(Msg::StartMatch), c.starts);
        EXPECT_EQ(link.byte_requests(Msg::SetReady), c.ready_sent);
    }
}

TEST_F(RoomPage, AHostsChangeSendsTheWholeSettingsWithOneFieldChanged)
{
    // The missile map is the one with a mission: Team Deathmatch offers
    // all three (and the random choices), the mission mode only missile.
    const std::vector<std::string> maps = app.maps_for_mode(1, false);
    // The map cases below step through this order: from canyon, right is missile and left is
    // hotrandom, and left from allrandom wraps round to shanghai.
    ASSERT_EQ(maps, (std::vector<std::string>{"allrandom", "hotrandom", "canyon", "missile", "shanghai"}));
    // These three fields are not touched by the clicks below. Values set by hand make a message
    // that carried just the changed field, or defaults for the rest, fail the comparison.
    room().settings.password = "kept";
    room().settings.bots = 3;
    room().settings.max_players = 12;
    const RoomSettings base = room().settings;
    const tln::ModeInfo& tdm = tln::mode_info(1);
    // before prepares the room for the case, and change turns a copy of that room into the
    // settings the server should receive.
    struct Case {
        const char* what;
        float x, y;
        std::function<void(RoomSettings&)> change;
        // Empty unless a case gives one; calling an empty std::function would throw, hence the
        // test before the call.
        std::function<void(RoomSettings&)> before = {};
    };
    // Bars with a range stop at their ends, while the map list wraps. A goal step of 0 in the mode
    // table counts as 1, which is what the std::max allows for.
    const std::vector<Case> cases = {
        {"next map", map_bar.right, map_bar.y, [](RoomSettings& r) { r.map = "missile"; }},
        {"previous map", map_bar.left, map_bar.y, [](RoomSettings& r) { r.map = "hotrandom"; }},
        {"previous map from the first wraps", map_bar.left, map_bar.y, [](RoomSettings& r) { r.map = "shanghai"; },
         [](RoomSettings& r) { r.map = "allrandom"; }},
        {"a map not offered gives the first", map_bar.right, map_bar.y,
         [](RoomSettings& r) { r.map = "allrandom"; }, [](RoomSettings& r) { r.map = "gone"; }},
        {"night", daytime.left, daytime.y, [](RoomSettings& r) { r.night = 1; }},
        {"day again", daytime.right, daytime.y, [](RoomSettings& r) { r.night = 0; },
         [](RoomSettings& r) { r.night = 1; }},
        {"one more win", win_bar.right, win_bar.y,
         [&](RoomSettings& r) { r.goal = uint8_t(tdm.goal_default + std::max<int>(tdm.goal_step, 1)); }},
        {"the goal stays at its greatest", win_bar.right, win_bar.y, [&](RoomSettings& r) { r.goal = tdm.goal_max; },
         [&](RoomSettings& r) { r.goal = tdm.goal_max; }},
        {"a minute less", time_bar.left, time_bar.y, [](RoomSettings& r) { r.time_limit = 9; }},
        {"at most 30 minutes", time_bar.right, time_bar.y, [](RoomSettings& r) { r.time_limit = 30; },
         [](RoomSettings& r) { r.time_limit = 30; }},
        {"at least a minute", time_bar.left, time_bar.y, [](RoomSettings& r) { r.time_limit = 1; },
         [](RoomSettings& r) { r.time_limit = 1; }},
        {"third person on", third_bar.left, third_bar.y, [](RoomSettings& r) { r.third_person = 1; }},
        {"third person off", third_bar.right, third_bar.y, [](RoomSettings& r) { r.third_person = 0; },
         [](RoomSettings& r) { r.third_person = 1; }},
        {"free join off", join_bar.right, join_bar.y, [](RoomSettings& r) { r.join_in_progress = 0; }},
        {"free join on", join_bar.left, join_bar.y, [](RoomSettings& r) { r.join_in_progress = 1; },
         [](RoomSettings& r) { r.join_in_progress = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room().settings = base;
        if (c.before) c.before(room().settings);
        // Copied after before has run, so expected differs from the room by the one change. At 30
        // minutes the right arrow gives 30 again, the two are equal, and no message is expected.
        RoomSettings expected = room().settings;
        c.change(expected);
        run(2);
        link.received.clear();
        click_at(c.x, c.y);
        const std::vector<RoomSettings> sent = changes();
        // A click that changes nothing (at a limit) sends nothing.
        if (expected == room().settings) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], expected);
    }
    // The page shows the server's state, not what was sent.
    EXPECT_EQ(room().settings.third_person, base.third_person);
}

TEST_F(RoomPage, ChangingTheModeMovesTheMapToTheNewModesFirstRealMap)
{
    // Mode 0 (the mission mode) before mode 1: stepping back from Team
    // Deathmatch on canyon gives missile, the only mission map.
    room().settings.mode = 1;
    room().settings.map = "canyon";
    run(2);
    click_at(mode_bar.left, mode_bar.y);
    std::vector<RoomSettings> sent = changes();
    // One click gives one message with both the new mode and the new map, so the server does not
    // see the mission mode paired with canyon in between.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mode, 0);
    EXPECT_EQ(sent[0].map, "missile");

    // A mode whose list holds the map keeps it.
    RoomSettings keep = room().settings;
    // The click did not alter the room, so keep is still in mode 1 and a step of -1 leads to mode
    // 0.
    keep.map = "shanghai";
    auto all_maps = [](int) { return std::vector<std::string>{"allrandom", "canyon", "shanghai"}; };
    // The second argument is a mask with one bit for each mode that may be chosen; 0xFFFF allows
    // modes 0 to 15.
    EXPECT_EQ(tln::step_room_mode(keep, 0xFFFF, all_maps, -1).map, "shanghai");
    // Only random choices: the last of them; no maps at all: unchanged.
    auto random_only = [](int) { return std::vector<std::string>{"allrandom", "hotrandom"}; };
    EXPECT_EQ(tln::step_room_mode(keep, 0xFFFF, random_only, -1).map, "hotrandom");
    auto none = [](int) { return std::vector<std::string>{}; };
    EXPECT_EQ(tln::step_room_mode(keep, 0xFFFF, none, -1).mode, 0);
    EXPECT_EQ(tln::step_room_mode(keep, 0xFFFF, none, -1).map, "shanghai");
    // A step that finds no other mode leaves the map too.
    EXPECT_EQ(tln::step_room_mode(keep, uint16_t(1u << keep.mode), random_only, -1).map, "shanghai");
}

TEST_F(RoomPage, AGuestAndAPlayingHostChangeNothing)
{
    for (bool guest : {true, false}) {
        SCOPED_TRACE(guest ? "guest" : "playing host");
        // The two reasons for locking are tested apart: a guest in an idle room, and a host whose
        // own room is playing.
        room().seats = guest ? std::vector<SeatInfo>{seat(1, "Host", 0, 0, 0, true), seat(me_id, "Me", 1, 0, 0)}
                             : std::vector<SeatInfo>{seat(me_id, "Me", 0, 0, 4, true)};
        room().playing = guest ? 0 : 1;
        run(2);
        link.received.clear();
        // The force bar is left out because it changes the player's own kit and not the room's
        // settings.
        for (const Bar& b : {map_bar, mode_bar, win_bar, time_bar, third_bar, join_bar, daytime}) {
            click_at(b.left, b.y);
            click_at(b.right, b.y);
        }
        EXPECT_TRUE(changes().empty());
    }
}

TEST_F(RoomPage, KickNeedsAnIdleHostAndAnotherSoldierPickedInTheRoom)
{
    struct Case {
        const char* what;
        bool host;
        uint8_t playing;
        uint32_t picked;
        std::vector<uint32_t> sent;
    };
    // The picked id is checked against the seats at the time of the click: 42 was picked but has
    // no seat, so nothing is sent.
    const std::vector<Case> cases = {
        {"nobody picked", true, 0, 0, {}},
        {"the player picked", true, 0, me_id, {}},
        {"a guest picked", true, 0, 9, {9}},
        {"a soldier no longer in the room", true, 0, 42, {}},
        {"the room plays", true, 1, 9, {}},
        {"not the host", false, 0, 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The host flags are opposites, so the room has exactly one host in each case.
        room().seats = {seat(me_id, "Me", 0, 0, 0, c.host), seat(9, "Guest", 1, 0, 0, !c.host)};
        room().playing = c.playing;
        app.ui->picked_soldier = c.picked;
        run(2);
        link.received.clear();
        // The text is the same whether or not the kick is allowed; just the click tells the cases
        // apart.
        EXPECT_EQ(hover(buttons_x, kick_y), "Kick the soldier picked");
        press();
        EXPECT_EQ(kicks(), c.sent);
    }
}

TEST_F(RoomPage, ASoldierPickedInTheBlueListIsTheOneKicked)
{
    room().seats = {seat(me_id, "Me", 0, 0, 0, true), seat(9, "Blue one", 1, 0, 0), seat(11, "Blue two", 1, 1, 0)};
    run(2);
    // The blue list is node 51, (340, 330)-(680, 550): a header of 22, then
    // rows of 24.75.
    click_at(500, 330 + 22 + 24.75f * 1.5f);
    // The click is at y = 330 + 22 + 37.125 = 389.125, the middle of the second row, which runs
    // from 376.75 to 401.5. That row holds place 1, the seat with id 11.
    EXPECT_EQ(app.ui->picked_soldier, 11u);
    click_at(buttons_x, kick_y);
    EXPECT_EQ(kicks(), std::vector<uint32_t>{11});
}

TEST_F(RoomPage, TheRecordingSwitchFlipsTheSettingAndSaysSo)
{
    const std::string pc = tln::ui::this_pc_label();
    EXPECT_EQ(hover(record_x, inventory_y), "Keep each match you finish on " + pc);
    press();
    EXPECT_TRUE(app.ui->keep_recordings);
    // The pointer has not left the switch, but hover() has to run again to clear the old text and
    // collect the new one.
    EXPECT_EQ(hover(record_x, inventory_y), "Recording: each match you finish is kept on " + pc + " (Replay)");
    press();
    EXPECT_FALSE(app.ui->keep_recordings);
    EXPECT_EQ(toasts, (std::vector<std::string>{"Each match you finish is kept on " + pc + ", under Replay.",
                                                "Matches are no longer kept on " + pc + " by themselves."}));
}

TEST_F(RoomPage, InviteInventoryAndLeave)
{
    click_at(buttons_x, invite_y);
    EXPECT_TRUE(app.ui->room_invite_open);

    // The inventory is refused while a match runs, so the click is tried in both states.
    room().playing = 1;
    run(2);
    click_at(buttons_x, inventory_y);
    EXPECT_EQ(app.screen, tln::Screen::room); // not while the room plays
    room().playing = 0;
    run(2);
    click_at(buttons_x, inventory_y);
    EXPECT_EQ(app.screen, tln::Screen::shop);
    EXPECT_EQ(app.ui->shop_kind, 2);
    // Remembered so that the shop can lead back to the room rather than to some other page.
    EXPECT_EQ(app.ui->back_screen, tln::Screen::room);

    // Put back by hand, since the click above left the application on the shop.
    app.screen = tln::Screen::room;
    run(2);
    click_at(leave_x, inventory_y);
    link.settle(app);
    EXPECT_EQ(link.count(Msg::LeaveRoom), 1u);
    EXPECT_EQ(app.screen, tln::Screen::room); // only asked for: the server's answer moves on
}

TEST_F(RoomPage, WithoutARoomThePageGoesToTheLobby)
{
    // From here on room() must not be used, as there is nothing left for it to refer to.
    app.session.room.reset();
    run(2);
    EXPECT_EQ(app.screen, tln::Screen::lobby);
}

TEST_F(RoomPage, TheOwnCardRegionOpensThePlayersIdCard)
{
    EXPECT_EQ(hover(200, 616), "Your ID card");
    press();
    EXPECT_TRUE(app.ui->id_card_open);
    EXPECT_EQ(app.ui->id_card_name, "Me");
}

TEST_F(RoomPage, TheMendButtonsFollowTheWeaponsWearAndSendTheRepair)
{
    const tln::WeaponInfo* primary = sellable_weapon(0);
    ASSERT_NE(primary, nullptr);
    tln::Loadout kit = app.session.profile.loadout;
    kit.weapons[0] = primary->id;
    // The empty slot covers the other branch of the mend button: it still has a text, but takes no
    // click.
    kit.weapons[1] = tln::Loadout::empty;
    app.session.profile.loadout = kit;
    app.session.owned_weapons = {primary->id};
    // The last value is the condition: 0 is fully worn, so the text begins with 0% and the price
    // is that of a full repair.
    app.session.weapon_states = {{primary->id, 0xFFFFFFFFu, 0}};
    run(2);
    const std::string help = hover(mend_x, primary_mend_y);
    const uint32_t price = app.session.repair_price(primary->id);
    // Guards the comma check below: a price under 1000 would have no separator, and that check
    // would fail for the wrong reason.
    ASSERT_GE(price, 1000u);
    EXPECT_EQ(help, "0% left: mend it for SP " + eng::group_thousands(price));
    EXPECT_NE(help.find(','), std::string::npos);
    EXPECT_EQ(hover(mend_x, secondary_mend_y), "This weapon never wears");
    // The hover before this left the pointer on the secondary button, so it has to go back before
    // the press.
    move_to(mend_x, primary_mend_y);
    press();
    link.settle(app);
    EXPECT_EQ(link.standin.count("/v1/shop/repair"), 1u);

    // A secondary slot without a weapon takes no click; nor does a mend
    // while the room plays.
    click_at(mend_x, secondary_mend_y);
    room().playing = 1;
    run(2);
    click_at(mend_x, primary_mend_y);
    link.settle(app);
    // The count is a running total: still 1 means that neither of the last two clicks sent a
    // repair.
    EXPECT_EQ(link.standin.count("/v1/shop/repair"), 1u);
}

TEST(RoomWear, BarsAndHelpByCondition)
{
    const tln::WeaponInfo* gun = sellable_weapon(0);
    ASSERT_NE(gun, nullptr);
    const tln::WeaponInfo* plain = tln::weapon_by_code("m4a1"); // a default weapon never wears
    ASSERT_NE(plain, nullptr);
    struct Case {
        uint16_t weapon;
        uint8_t condition;
        bool playing;
        float fraction;
        uint32_t tint;
        const char* help; // null: the mend text
        bool may_mend;
    };
    // The pair 20 and 21 fixes the edge where the warning tint gives way to white, and 0 has a
    // tint of its own. A condition above 100, such as 250, is shown as a full bar. While the room
    // plays, a weapon at 99 keeps its mend text and price but may not be mended.
    const std::vector<Case> cases = {
        {gun->id, 0, false, 0.0f, 0xff4050ec, nullptr, true},
        {gun->id, 20, false, 0.2f, 0xff30a0ec, nullptr, true},
        {gun->id, 21, false, 0.21f, 0xffffffff, nullptr, true},
        {gun->id, 99, true, 0.99f, 0xffffffff, nullptr, false},
        {gun->id, 100, false, 1.0f, 0xffffffff, "It needs no mending", false},
        {gun->id, 250, false, 1.0f, 0xffffffff, "It needs no mending", false},
        {plain->id, 0, false, 1.0f, 0xffffffff, "This weapon never wears", false},
        {tln::Loadout::empty, 0, false, 1.0f, 0xffffffff, "This weapon never wears", false},
        {0x7FFE, 0, false, 1.0f, 0xffffffff, "This weapon never wears", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(eng::format("weapon %u at %u", unsigned(c.weapon), unsigned(c.condition)));
        tln::Session s;
        s.weapon_states = {{c.weapon, 0xFFFFFFFFu, c.condition}};
        const tln::WearView v = tln::wear_view(s, c.weapon, c.playing);
        EXPECT_FLOAT_EQ(v.fraction, c.fraction);
        EXPECT_EQ(v.tint, c.tint);
        EXPECT_EQ(v.may_mend, c.may_mend);
        if (c.help)
            EXPECT_EQ(v.help, c.help);
        else
            EXPECT_EQ(v.help, eng::format("%u%% left: mend it for SP %s", unsigned(c.condition),
                                          eng::group_thousands(s.repair_price(c.weapon)).c_str()));
    }
}

TEST_F(RoomPage, TheForceBarStepsThroughTheChoosableForcesAndIsOffWithOnlyOne)
{
    // Only the free force: disabled, nothing sent.
    app.session.owned_forces.clear();
    app.session.profile.force = 0;
    room().seats = {seat(me_id, "Me", 0, 0, 0, true)};
    run(2);
    click_at(force_bar.right, force_bar.y);
    link.settle(app);
    EXPECT_EQ(link.standin.count("/v1/loadout"), 0u);

    // With SAS owned, the right arrow from ARTC goes to it and sends the kit.
    app.session.owned_forces = {4};
    // Copied before the click, to show that changing the force leaves the weapons as they were.
    const tln::Loadout kit = app.session.profile.loadout;
    run(2);
    click_at(force_bar.right, force_bar.y);
    link.settle(app);
    ASSERT_EQ(link.standin.count("/v1/loadout"), 1u);
    EXPECT_EQ(app.session.profile.force, 4);
    EXPECT_EQ(app.session.profile.loadout, kit);
    eng::json::Value body = link.standin.requests_to("/v1/loadout")[0].json();
    EXPECT_EQ(body["force"].as_int(-1), 4);

    // Not while the room plays.
    room().playing = 1;
    run(2);
    click_at(force_bar.left, force_bar.y);
    link.settle(app);
    // Still the one request from before, so the click made during play sent nothing.
    EXPECT_EQ(link.standin.count("/v1/loadout"), 1u);
}

TEST_F(RoomPage, TheShownForceIsTheSeatsAndOnlyARealBonusIsGreen)
{
    // By red, green and blue: a window's fade-in scales the alpha.
    const auto green_drawn = [] {
        // ImGui's draw data is valid from the render until the next frame begins, so this may be
        // called only after run().
        const ImDrawData* d = ImGui::GetDrawData();
        for (int l = 0; l < d->CmdListsCount; ++l)
            for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer)
                if ((v.col & 0xffffffu) == 0x48d060u && (v.col >> 24) != 0) return true;
        return false;
    };
    struct Case {
        uint8_t profile_force;
        std::optional<uint8_t> seat_force; // none: no seat of the player's
        bool green;
    };
    // The seat's force wins over the profile's, in both directions: 0 with a seat of 11 is green,
    // 11 with a seat of 0 is not. Without a seat the profile's force is shown. A seat force of 250
    // draws no green.
    const std::vector<Case> cases = {
        {0, std::nullopt, false}, {11, std::nullopt, true}, {0, 11, true}, {11, 0, false}, {0, 250, false},
    };
    for (const Case& c : cases) {
        // Packs both forces into one number for the failure message: profile 11 with no seat reads
        // 11999, and profile 11 with seat 0 reads 11000. A force fits in a byte, so 999 cannot be
        // a real one.
        SCOPED_TRACE(int(c.profile_force) * 1000 + (c.seat_force ? *c.seat_force : 999));
        app.session.profile.force = c.profile_force;
        room().seats = {seat(1, "Host", 0, 0, 0, true)};
        if (c.seat_force) {
            room().seats.push_back(seat(me_id, "Me", 1, 0, 0));
            room().seats.back().force = *c.seat_force;
        }
        run(2);
        EXPECT_EQ(green_drawn(), c.green);
    }
}

TEST(RoomForces, ChoosableInTableOrderAndSteppedWithWrapAround)
{
    tln::Session s;
    // Given out of order and with 200, which does not come through: the result is in table order,
    // leaves 200 out, and has force 0 although it is not owned.
    s.owned_forces = {8, 4, 200};
    const std::vector<uint8_t> list = tln::choosable_forces(s);
    EXPECT_EQ(list, (std::vector<uint8_t>{0, 4, 8}));
    struct Case {
        uint8_t from;
        int direction;
        uint8_t to;
    };
    const std::vector<Case> cases = {
        {0, 1, 4}, {4, 1, 8}, {8, 1, 0}, {0, -1, 8}, {4, -1, 0},
        // From a force that is not in the list: the second, or the last.
        {11, 1, 4}, {11, -1, 8}, {250, 1, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::step_force(list, c.from, c.direction), c.to) << int(c.from) << " " << c.direction;
    EXPECT_EQ(tln::step_force({0}, 5, 1), 0);
    // With no list to choose from, the force comes back as it was.
    EXPECT_EQ(tln::step_force({}, 5, 1), 5);
}

TEST(RoomForces, BonusLinesAndTheirColours)
{
    struct Case {
        uint8_t force;
        std::vector<std::string> values;
        std::vector<bool> above;
    };
    // A bonus of zero is written with a plus sign but does not count as above zero, so it is the
    // flag and not the sign that marks a real bonus.
    const std::vector<Case> cases = {
        {0, {"+0.0", "+0%", "+0%", "+0%"}, {false, false, false, false}},
        {3, {"+0.1", "+0%", "+2%", "+0%"}, {true, false, true, false}},
        {11, {"+0.4", "+2%", "+2%", "+3%"}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        const tln::ForceInfo* f = tln::force_by_id(c.force);
        ASSERT_NE(f, nullptr);
        const std::vector<tln::ForceBonus> lines = tln::force_bonuses(*f);
        ASSERT_EQ(lines.size(), 4u);
        const char* labels[] = {"Moving speed", "Upper defense", "Legs defense", "Avoid headshot"};
        // The lines are compared by position, so their order is fixed as well as their labels.
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_STREQ(lines[k].label, labels[k]);
            EXPECT_EQ(lines[k].value, c.values[k]) << int(c.force) << " " << k;
            EXPECT_EQ(lines[k].above_zero, c.above[k]) << int(c.force) << " " << k;
        }
    }
    // A slower force shows its minus once.
    tln::ForceInfo slow = *tln::force_by_id(0);
    // A speed 0.05 below 1 is shown as -0.5. The plus sign put before other values must not be
    // added here.
    slow.speed = 0.95f;
    EXPECT_EQ(tln::force_bonuses(slow)[0].value, "-0.5");
}

TEST_F(RoomPage, AHostileRoomStateIsDrawnAndStillObeysTheRules)
{
    // Holds control characters, a terminal escape sequence and percent signs, which would do harm
    // if the name were ever used as a format string. The length 10 covers the whole literal.
    room().settings.name = std::string("\x01\x1b[2J%s%n\n", 10) + std::string(20, 'x');
    room().settings.mode = 200;
    room().settings.goal = 255;
    room().settings.map = std::string(64, '\x7f');
    SeatInfo twin = seat(9, "\x02\x03", 7, 200, 9);
    twin.mark.layers.resize(24);
    for (tln::EmblemLayer& l : twin.mark.layers) l.shape = 255;
    // The twin is seated twice, so two seats share one id, one team and one place, and seat 10 has
    // an empty name.
    room().seats = {seat(me_id, "Me", 0, 0, 0, true), twin, twin, seat(10, "", 0, 0, 1)};
    run(5);
    // The twins' state 9 is not ready, so they hold up the text just as an ordinary guest would.
    EXPECT_EQ(hover(start_x, start_y), "Everyone must be READY");
    click_at(time_bar.right, time_bar.y);
    const std::vector<RoomSettings> sent = changes();
    ASSERT_EQ(sent.size(), 1u);
    // The odd name has to go back to the server byte for byte: the page may clean it for drawing
    // but not in the settings it sends.
    EXPECT_EQ(sent[0].name, room().settings.name);
    EXPECT_EQ(sent[0].time_limit, room().settings.time_limit + 1);
}

} // namespace
