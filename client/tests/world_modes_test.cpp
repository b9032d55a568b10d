// Game-mode state and events on a match world of three soldiers (the local
// player 1, "Rex" 2 on the other side, "Ann" 3 on his side): what each event
// puts in the feed and the banner, what a ModeState does to sides, models
// and marks, and the goal line of every mode. Events and states go through
// the message encoding first, as the server sends them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/app.h"
#include "client/world/world.h"
#include "game/proto/round_score.h"
#include "game/rules/weapons.h"
#include "ui/kit/space.h"

namespace {

using tln::proto::ModeEvent;
using tln::proto::ModeState;
using tln::proto::RoleState;

// The stranger never gets a soldier, so events and roles that carry this id test the path where
// the lookup finds nobody.
constexpr uint32_t me = 1, rex = 2, ann = 3, stranger = 99;

uint32_t palette(int entry)
{
    return tln::ui::palette()[size_t(entry)].packed(1.0f);
}

struct Modes : testing::Test {
    // Declared before world because members are built in this order and world's constructor takes
    // app; they are destroyed in reverse, so world goes first.
    tln::App app;
    std::unique_ptr<tln::GameWorld> world = std::make_unique<tln::GameWorld>(app);

    // EventsShowTheirLineAndBanner calls this again for each row, so it has to work on a used
    // world as well as a fresh one. It puts back only what it names: other fields, such as a
    // soldier's out_of_mode, keep what an earlier event left in them.
    void SetUp() override
    {
        app.frame_time = 100.0;
        world->own_id = me;
        world->team = 0;
        // The map name decides what the carried item is called: "hospital" gives the "DNA sample"
        // that the expected lines contain.
        world->settings.map = "hospital";
        add(me, "Me", 0, 1);
        add(rex, "Rex", 1, 2);
        add(ann, "Ann", 0, 1);
        world->escape_target = 3;
        world->alive = true;
    }
    void add(uint32_t id, const char* name, uint8_t team, uint8_t force)
    {
        tln::GameWorld::Soldier& s = world->soldiers[id];
        s.id = id;
        s.name = name;
        s.team = team;
        s.force = force;
        s.alive = true;
        // Worked out last, since it is derived from the force set above and from what the soldier
        // wears, here the defaults.
        s.look_key = tln::GameWorld::look_key(force, s.worn);
    }
    // The parameter names differ from the fields they fill: value goes into e.index (a site, a
    // count, a supply type) and other into e.value (a second player's id). The position is the
    // same for every event, and the blast and hunter tests rely on {100, 200, 300}.
    static ModeEvent event(uint8_t kind, uint32_t player, uint8_t side = 0, uint8_t value = 0,
                           uint32_t other = 0)
    {
        ModeEvent e;
        e.kind = kind;
        e.player = int32_t(player);
        e.side = side;
        e.index = value;
        e.value = int32_t(other);
        e.position = {100, 200, 300};
        return e;
    }
    static RoleState role(uint32_t id, uint8_t role, uint8_t horror_class = 0, uint8_t marks = 0)
    {
        RoleState r;
        r.id = int32_t(id);
        r.role = role;
        r.horror_class = horror_class;
        r.marks = marks;
        return r;
    }
    // Uses at(), which throws for an id without a soldier; operator[] would quietly add one and
    // change the world under test.
    uint8_t side_of(uint32_t id) { return world->soldiers.at(id).team; }
};

// Palette entries by the colour they are used for. The value none marks rows without a feed line
// and must not reach palette(), where -1 would become a huge index.
enum : int { gold = 9, red = 15, blue = 16, green = 17, rose = 18, amber = 19, none = -1 };

struct EventRow {
    const char* what;
    uint8_t mode;
    // What index means depends on the kind. For kind 1 it is the site (1 is B), for kind 9 how
    // many are out, for kind 15 the stronghold (1 is the centre, 2 the marines', 9 has no name),
    // and for kind 17 the supply, where a number beyond the names, such as 7, reads as Ammunition.
    ModeEvent event;
    const char* feed; // null: no line
    int colour;
    const char* banner; // null: none
};

// Several kinds appear more than once because the same event reads differently by who is in it:
// the local player becomes "You", an id without a soldier "Someone", and a supply or a hunter's
// snatch that concerns another player shows nothing. Event() is static, so the table can be built
// before any fixture exists. The last rows hold kinds that must leave both feed and banner alone.
const EventRow event_rows[] = {
    {"bomb set", 0, Modes::event(1, rex, 1, 1), "The bomb is set at site B: 35 seconds!", red,
     "BOMB PLANTED"},
    {"defusing, by the local player", 0, Modes::event(2, me), "You is making the bomb safe", blue,
     nullptr},
    {"defused", 0, Modes::event(3, rex), "Rex made the bomb safe", blue, "BOMB DEFUSED"},
    {"bomb went off", 0, Modes::event(4, 0), "The bomb went off!", red, nullptr},
    {"item taken by the local player", 0, Modes::event(5, me, 1), "You have the DNA sample", blue,
     nullptr},
    {"item taken", 0, Modes::event(5, ann, 0), "Ann has the DNA sample", red, nullptr},
    {"item taken, no side", 0, Modes::event(5, ann, 7), "Ann has the DNA sample", gold, nullptr},
    {"item down", 0, Modes::event(6, rex), "The DNA sample is down", amber, nullptr},
    {"item returned", 0, Modes::event(7, 0), "The DNA sample is back in its place", blue, nullptr},
    {"item brought home", 0, Modes::event(8, ann, 0), "Ann brought the DNA sample home!", red,
     nullptr},
    {"the local player escapes first", 0, Modes::event(9, me, 0, 1), "You escaped (1 of 3)", red,
     nullptr},
    {"red captain down, killed by another", 4, Modes::event(11, ann, 0, 0, rex),
     "Red's captain is down: Ann", red, nullptr},
    {"blue captain down, nobody named", 4, Modes::event(11, 0, 1), "Blue's captain is down", blue,
     nullptr},
    {"blue captain down, killed by the local player", 4, Modes::event(11, rex, 1, 0, me),
     "Blue's captain is down: Rex", blue, nullptr},
    {"the local captain down", 4, Modes::event(11, me, 0, 0, rex), "Red's captain is down: You", red,
     nullptr},
    {"infected, the local player", 6, Modes::event(12, me), "You were infected", rose, nullptr},
    {"infected, a stranger", 6, Modes::event(12, stranger), "Someone was infected", rose, nullptr},
    {"hosts turned, the local host", 6, Modes::event(13, me),
     "You are a host zombie: spread it to every last human", rose, "THE HOSTS HAVE TURNED"},
    {"hosts turned", 6, Modes::event(13, rex), nullptr, none, "THE HOSTS HAVE TURNED"},
    {"console taken", 9, Modes::event(14, rex, 1, 0), "Console A taken", red, nullptr},
    {"stronghold taken", 11, Modes::event(15, rex, 1, 2),
     "The marines took the marines' stronghold", blue, nullptr},
    {"centre stronghold taken", 11, Modes::event(15, ann, 0, 1),
     "The pirates took the centre stronghold", red, nullptr},
    {"unknown stronghold", 11, Modes::event(15, ann, 0, 9), "The pirates took a stronghold", red,
     nullptr},
    {"treasure washed up", 11, Modes::event(16, 0), "A treasure box has washed up!", gold, nullptr},
    {"treasure opened", 11, Modes::event(16, rex, 1, 1), "Rex opened the treasure: +10", blue,
     nullptr},
    {"supply for the local player", 9, Modes::event(17, me, 0, 2), "Supply: Power x2", green,
     nullptr},
    {"supply beyond the names", 9, Modes::event(17, me, 0, 7), "Supply: Ammunition", green,
     nullptr},
    {"supply for another", 9, Modes::event(17, rex, 1, 2), nullptr, none, nullptr},
    {"girl rescued", 10, Modes::event(18, ann), "Ann rescued the girl: every human made whole",
     green, nullptr},
    {"hunter snatch of the local player", 10, Modes::event(19, rex, 1, 9, me),
     "A Hunter dragged you in!", rose, nullptr},
    {"hunter snatch of another", 10, Modes::event(19, rex, 1, 9, ann), nullptr, none, nullptr},
    {"rage of the local player", 8, Modes::event(20, me), nullptr, none, "RAGE"},
    {"rage of another", 8, Modes::event(20, rex), nullptr, none, nullptr},
    {"evolved", 10, Modes::event(23, rex, 1, 3), "Rex evolved: rank 3", rose, nullptr},
    {"sides changed", 0, Modes::event(24, 0), "Sides changed: you are Blue now, and defend", blue,
     "SIDES CHANGED"},
    {"kind 10", 0, Modes::event(10, me), nullptr, none, nullptr},
    {"kind 22", 0, Modes::event(22, me), nullptr, none, nullptr},
    {"unknown kind", 0, Modes::event(77, me), nullptr, none, nullptr},
    {"kind 0", 0, Modes::event(0, me), nullptr, none, nullptr},
};

TEST_F(Modes, EventsShowTheirLineAndBanner)
{
    for (const EventRow& row : event_rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        world->event_lines.clear();
        world->banner.clear();
        world->banner_at = tln::long_ago;
        // Two rows send kind 13 at the same time, 100.0, and that banner shows once in five
        // seconds. Without forgetting the earlier time, the second row would find its banner held
        // back.
        world->mode_event_times[0] = tln::long_ago;
        world->settings.mode = row.mode;
        // An earlier row may have changed sides (kind 24 swaps them), and the wording and colour
        // of several lines depend on who is red and who is blue.
        world->team = 0;
        for (auto& [id, s] : world->soldiers)
            s.team = id == rex ? 1 : 0;
        // As the match messages hand it over: the server's bytes, decoded.
        ModeEvent decoded;
        // A field lost or cut short by the encoding fails here or in the text below, which a
        // direct call with row.event would not show.
        ASSERT_TRUE(tln::proto::decode_mode_event(tln::proto::encode_mode_event(row.event), decoded));
        world->on_mode_event(decoded);
        if (row.feed) {
            // Has to be an ASSERT: the checks below call back(), which is undefined on an empty
            // list.
            ASSERT_EQ(world->event_lines.size(), 1u);
            EXPECT_EQ(world->event_lines.back().text, row.feed);
            EXPECT_EQ(world->event_lines.back().colour, palette(row.colour));
            EXPECT_EQ(world->event_lines.back().time, 100.0);
        } else {
            EXPECT_TRUE(world->event_lines.empty());
        }
        if (row.banner) {
            EXPECT_EQ(world->banner, row.banner);
            EXPECT_EQ(world->banner_at, 100.0);
        } else {
            EXPECT_TRUE(world->banner.empty()) << world->banner;
        }
    }
}

TEST_F(Modes, HostsTurnedBannerShowsOnceInFiveSeconds)
{
    world->settings.mode = 6;
    // Each pair is the time of the event and the time the banner should then carry. At 103 the
    // banner is 3 seconds old and keeps its 100. At 106 it is 6 seconds old and shows again, which
    // also proves that the event held back at 103 did not restart the five seconds: counted from
    // there, only 3 would have passed.
    const std::pair<double, double> frames[] = {{100.0, 100.0}, {103.0, 100.0}, {106.0, 106.0}};
    for (const auto& [now, shown_at] : frames) {
        app.frame_time = now;
        world->on_mode_event(event(13, rex));
        EXPECT_EQ(world->banner, "THE HOSTS HAVE TURNED");
        EXPECT_EQ(world->banner_at, shown_at) << now;
    }
}

TEST_F(Modes, SidesChangedTwiceRestoresSidesAndScores)
{
    world->soldiers.at(ann).team = 3;
    world->red_score = 4;
    world->blue_score = 7;
    // Differs from the 100.0 of SetUp, so the stamp checked in mode_event_times[1] can only come
    // from this event.
    app.frame_time = 50.0;
    world->on_mode_event(event(24, 0));
    EXPECT_EQ(side_of(me), 1);
    EXPECT_EQ(side_of(rex), 0);
    EXPECT_EQ(side_of(ann), 3) << "a side other than red or blue stays";
    EXPECT_EQ(world->team, 1);
    // The scores trade places along with the sides, so each group of players keeps the points it
    // has won.
    EXPECT_EQ(world->red_score, 7);
    EXPECT_EQ(world->blue_score, 4);
    EXPECT_EQ(world->mode_event_times[1], 50.0);
    // The swap is its own inverse: a second event must bring back the sides and the 4 to 7 score,
    // and turn the wording round to Red and attack.
    world->on_mode_event(event(24, 0));
    EXPECT_EQ(side_of(me), 0);
    EXPECT_EQ(side_of(rex), 1);
    EXPECT_EQ(world->team, 0);
    EXPECT_EQ(world->red_score, 4);
    EXPECT_EQ(world->blue_score, 7);
    EXPECT_EQ(world->event_lines.back().text, "Sides changed: you are Red now, and attack");
    EXPECT_EQ(world->event_lines.back().colour, palette(red));
}

TEST_F(Modes, EscapeLeavesTheSoldierOutOfTheMode)
{
    world->alive = true;
    // The index, 2, is the number out so far and only feeds the text; the soldier to take out is
    // named by the player id.
    world->on_mode_event(event(9, rex, 1, 2));
    EXPECT_TRUE(world->soldiers.at(rex).out_of_mode);
    EXPECT_FALSE(world->soldiers.at(rex).alive);
    EXPECT_TRUE(world->alive) << "only his own escape ends the local soldier";
    world->on_mode_event(event(9, me, 0, 3));
    EXPECT_FALSE(world->alive);
    EXPECT_EQ(world->event_lines.back().text, "You escaped (3 of 3)");
    world->on_mode_event(event(9, stranger, 0, 1)); // no soldier: only the line
    EXPECT_EQ(world->event_lines.back().text, "Someone escaped (1 of 3)");
}

TEST_F(Modes, BombBlastShakesTheCameraByDistance)
{
    // The blast is at {100, 200, 300}, so the eye is 2999 cm away along z alone, just inside the
    // 3000 cm limit for the full shake of 1.0.
    world->camera.eye = {100, 200, 300 + 2999};
    world->on_mode_event(event(4, 0));
    EXPECT_EQ(world->camera_kick, 1.0f);
    // Lowered first because a blast only ever raises the shake. Left at 1.0 it would hide the
    // weaker 0.3 that is expected from 3001 cm.
    world->camera_kick = 0.1f;
    world->camera.eye = {100, 200, 300 + 3001};
    world->on_mode_event(event(4, 0));
    EXPECT_EQ(world->camera_kick, 0.3f);
    world->camera_kick = 2.0f;
    world->on_mode_event(event(4, 0));
    EXPECT_EQ(world->camera_kick, 2.0f) << "a stronger shake stays";
}

TEST_F(Modes, HunterDragsTheLivingLocalSoldier)
{
    world->alive = true;
    world->move.pos = {5, 5, 5};
    world->move.vel = {50, 0, 50};
    // The player is the hunter and other is the one dragged, so the local id stands in the last
    // place. The event's position is where he ends up.
    world->on_mode_event(event(19, rex, 1, 9, me));
    EXPECT_EQ(world->move.pos.x, 100);
    EXPECT_EQ(world->move.pos.z, 300);
    EXPECT_EQ(world->move.vel.x, 0);
    // The previous movement state is moved to the new place as well as the current one, and the
    // velocity is cleared, so nothing of the old path is left.
    EXPECT_EQ(world->move_prev.pos.y, 200);
    world->alive = false;
    world->move.pos = {5, 5, 5};
    world->on_mode_event(event(19, rex, 1, 9, me));
    EXPECT_EQ(world->move.pos.x, 5) << "the dead stay where they fell";
}

TEST_F(Modes, SupplyAndRefillFillTheFirstFourSlotsReserves)
{
    const tln::WeaponInfo* armed = nullptr;
    // Takes the first weapon that has a reserve at all, so the test does not depend on one id in
    // the table. A weapon with a reserve of 0 could not show a refill.
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.reserve > 0) {
            armed = &w;
            break;
        }
    ASSERT_NE(armed, nullptr);
    // Supplies 4 and 5 and the refill event, kind 21, must all do the same. The trace number joins
    // kind and value: 174, 175 and 210.
    for (const auto& [kind, value] : {std::pair{17, 4}, std::pair{17, 5}, std::pair{21, 0}}) {
        SCOPED_TRACE(kind * 10 + value);
        // One slot for each rule: 0 and 2 hold the known weapon, 1 is empty (0xFFFF), 3 has an id
        // the weapon table doesn't know, and 4 has the known weapon but lies past the four slots
        // that are filled. The starting reserves all differ, so an untouched slot is recognised by
        // its number.
        world->loadout = {armed->id, 0xFFFF, armed->id, 0xFFFE, armed->id, 0xFFFF};
        world->reserve = {1, 2, 3, 4, 5, 6};
        world->on_mode_event(event(uint8_t(kind), me, 0, uint8_t(value)));
        EXPECT_EQ(world->reserve[0], armed->reserve);
        EXPECT_EQ(world->reserve[1], 2) << "an empty slot is skipped";
        EXPECT_EQ(world->reserve[2], armed->reserve);
        EXPECT_EQ(world->reserve[3], 4) << "an unknown weapon is skipped";
        EXPECT_EQ(world->reserve[4], 5) << "only slots 0 to 3";
    }
    world->reserve = {1, 2, 3, 4, 5, 6};
    world->loadout[0] = armed->id;
    world->on_mode_event(event(17, me, 0, 2));
    world->on_mode_event(event(21, rex));
    EXPECT_EQ(world->reserve[0], 1) << "another supply, or another's refill, leaves them";
}

// [SECTION] ModeState

TEST_F(Modes, HorrorRolesTurnSidesAndModels)
{
    // The models are empty and serve only as two different pointers; the checks below ask which
    // one the soldier holds.
    auto undead = std::make_shared<cv::Model>();
    auto human = std::make_shared<cv::Model>();
    world->soldier_models["undead:zman"] = undead;
    // Rex has force 2 and wears nothing, so this is the key he must return to when he is human
    // again.
    world->soldier_models[tln::GameWorld::look_key(2, {})] = human;
    world->settings.mode = 6;
    tln::GameWorld::Soldier& r = world->soldiers.at(rex);
    r.model = human;
    r.leg_motion = "l_us";
    r.upper_motion = "u_05_wait";

    ModeState state;
    // Role 0 is a human, already on side 1 with the right model, so this state must change
    // nothing. It guards against motions being restarted by every state that arrives.
    state.roles = {role(rex, 0)};
    world->on_mode_state(state);
    EXPECT_EQ(r.team, 1);
    EXPECT_EQ(r.model, human);
    EXPECT_EQ(r.leg_motion, "l_us") << "an unchanged model keeps its motions";

    // Role 3 with class 1 turns him undead: side 0, the "undead:zman" key, and that model if it is
    // loaded. Both motion names are emptied because they were chosen for the model he no longer
    // has.
    state.roles = {role(rex, 3, 1)};
    world->on_mode_state(state);
    EXPECT_EQ(r.team, 0);
    EXPECT_EQ(r.look_key, "undead:zman");
    EXPECT_EQ(r.model, undead);
    EXPECT_TRUE(r.leg_motion.empty());
    EXPECT_TRUE(r.upper_motion.empty());

    state.roles = {role(rex, 0)};
    world->on_mode_state(state);
    EXPECT_EQ(r.team, 1);
    EXPECT_EQ(r.look_key, tln::GameWorld::look_key(2, {}));
    EXPECT_EQ(r.model, human);
}

TEST_F(Modes, UndeadClassWithoutALoadedModelLeavesNoModel)
{
    world->settings.mode = 10;
    tln::GameWorld::Soldier& r = world->soldiers.at(rex);
    // Given a model beforehand, so the null below proves that the old one is dropped: a missing
    // undead model must not leave him looking human.
    r.model = std::make_shared<cv::Model>();
    ModeState state;
    state.roles = {role(rex, 3, 6)};
    world->on_mode_state(state);
    EXPECT_EQ(r.look_key, "undead:zhunter");
    EXPECT_EQ(r.model, nullptr);
    EXPECT_EQ(r.team, 0);
}

TEST_F(Modes, HorrorSidesFollowRolesAndTheLocalSideFollowsHisSoldier)
{
    struct Case {
        uint8_t mode;
        uint8_t role;
        // False sends a state with no roles at all. In a horror mode a player without an entry
        // counts as human, so {6, 0, false, 0, 1} moves him from side 0 to side 1.
        bool has_entry;
        uint8_t side_before;
        uint8_t side_after;
    };
    // In modes 6 and 10, roles 2 and 3 go to side 0 and roles 0 and 1 to side 1. Side 3 is neither
    // red nor blue and stays even for an undead, and in modes 0 and 4 the role doesn't touch the
    // side.
    const Case cases[] = {
        {6, 2, true, 1, 0}, {10, 3, true, 1, 0}, {10, 1, true, 0, 1}, {6, 0, false, 0, 1},
        {6, 3, true, 3, 3}, {0, 3, true, 1, 1},  {4, 2, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " role " << int(c.role));
        world->settings.mode = c.mode;
        world->soldiers.at(me).team = c.side_before;
        world->team = c.side_before;
        ModeState state;
        if (c.has_entry) state.roles = {role(me, c.role)};
        world->on_mode_state(state);
        EXPECT_EQ(side_of(me), c.side_after);
        EXPECT_EQ(world->team, c.side_after);
    }
}

// Horror Mode's verdict is the server's winner side against the side the
// player ends on: a host zombie and a human of one match never both lose.
// No reward rows come from a This PC server, nor are they needed.
TEST_F(Modes, HorrorVerdictIsTheWinnerSideAgainstTheSideHeEndsOn)
{
    struct Case {
        uint8_t mode;
        uint8_t role; // 0: none
        uint8_t winner;
        const char* banner;
    };
    // Worked through: role 2 ends on side 0, so winner 1 is a loss; without a role he is human on
    // side 1, so the same winner is a win. Winner 2 is neither side and gives a draw.
    const Case cases[] = {
        {6, 2, 1, "YOU LOSE"}, {6, 0, 1, "YOU WIN"}, {10, 3, 0, "YOU WIN"},
        {10, 0, 0, "YOU LOSE"}, {6, 0, 2, "DRAW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " role " << int(c.role) << " winner " << int(c.winner));
        world->settings.mode = c.mode;
        world->showing_recording = true; // the verdict without the result screen
        world->match_over = false;
        ModeState state;
        if (c.role != 0) state.roles = {role(me, c.role)};
        // Must come before the match-over message, since this is what puts the player on the side
        // the verdict compares. It works the side out anew, so the side left by the case before
        // doesn't matter.
        world->on_mode_state(state);
        tln::proto::MatchOver over;
        over.winner = c.winner;
        const tln::proto::Bytes message = tln::proto::encode_match_over(over);
        world->on_message(message.data(), message.size());
        EXPECT_EQ(world->banner, c.banner);
    }
}

TEST_F(Modes, RolesSetTheCaptainAndOutOfModeMarks)
{
    ModeState state;
    state.roles = {role(rex, 1), role(ann, 4), role(stranger, 1)};
    world->on_mode_state(state);
    EXPECT_TRUE(world->soldiers.at(rex).mode_mark);
    EXPECT_FALSE(world->soldiers.at(rex).out_of_mode);
    EXPECT_TRUE(world->soldiers.at(ann).out_of_mode);
    EXPECT_FALSE(world->soldiers.at(ann).mode_mark);
    EXPECT_EQ(world->soldiers.count(stranger), 0u) << "an entry without a soldier makes none";
    // Both marks are worked out from each state afresh: a soldier the state no longer lists loses
    // his, without a message that says so.
    state.roles.clear();
    world->on_mode_state(state);
    EXPECT_FALSE(world->soldiers.at(rex).mode_mark);
    EXPECT_FALSE(world->soldiers.at(ann).out_of_mode);
}

TEST_F(Modes, StateIsKeptWholeWithItsReceiveTime)
{
    ModeState state;
    state.flag = 1;
    state.timer = 12.5f;
    state.escaped = 2;
    state.needed = 5;
    state.humans = 6;
    state.undead = 3;
    tln::proto::ObjectState object;
    object.kind = 1;
    object.state = 2;
    object.side = 1;
    object.number = 1;
    object.owner = int32_t(rex);
    object.position = {1, 2, 3};
    // A value unlike value_b on purpose: progress is taken from value_b, and 99 would show up
    // there if the two were mixed.
    object.value_a = 99;
    object.value_b = 0.25f;
    object.timer = 30;
    state.objects = {object, object};
    state.roles = {role(rex, 3, 4, 0x10)};
    state.roles[0].level = 2;
    state.cooldowns = {1, 2, 3, 4, 5};
    // Larger than a byte: rage_points must stop at 255, where a plain cut to eight bits would
    // leave 44.
    state.streak = 300;
    app.frame_time = 42.0;
    ModeState decoded;
    ASSERT_TRUE(tln::proto::decode_mode_state(tln::proto::encode_mode_state(state), decoded));
    world->on_mode_state(decoded);
    EXPECT_EQ(world->hosts_turned, 1);
    EXPECT_EQ(world->hosts_turn_in, 12.5f);
    EXPECT_EQ(world->escaped, 2);
    EXPECT_EQ(world->escape_target, 5);
    EXPECT_EQ(world->humans_alive, 6);
    EXPECT_EQ(world->undead_alive, 3);
    ASSERT_EQ(world->objectives.size(), 2u);
    const tln::GameWorld::ModeObjective& o = world->objectives[0];
    EXPECT_EQ(o.kind, 1);
    EXPECT_EQ(o.state, 2);
    EXPECT_EQ(o.side, 1);
    EXPECT_EQ(o.index, 1);
    EXPECT_EQ(o.player, rex);
    EXPECT_EQ(o.position.z, 3);
    EXPECT_EQ(o.progress, 0.25f);
    EXPECT_EQ(o.time_left, 30);
    ASSERT_EQ(world->mode_players.size(), 1u);
    EXPECT_EQ(world->mode_players[0].horror_class, 4);
    EXPECT_EQ(world->mode_players[0].rank, 2);
    EXPECT_EQ(world->mode_players[0].flags, 0x10);
    EXPECT_EQ(world->skill_cooldowns[4], 5);
    EXPECT_EQ(world->rage_points, 255);
    EXPECT_EQ(world->mode_state_at, 42.0);

    // A default state has empty lists, so whatever remained here would have been merged from the
    // state before.
    world->on_mode_state(ModeState{});
    EXPECT_TRUE(world->objectives.empty()) << "replaced whole";
    EXPECT_TRUE(world->mode_players.empty());
}

TEST_F(Modes, UndeadChoiceFlagStaysOnlyWhileTheServerAsks)
{
    world->undead_chosen = true;
    ModeState state;
    // Bit 0x40 is the server still asking for the choice. While it is set, the note that the
    // player has chosen must last through further states; once it is clear the note goes, so a
    // later question starts unanswered.
    state.roles = {role(me, 3, 1, 0x40)};
    world->on_mode_state(state);
    EXPECT_TRUE(world->undead_chosen);
    state.roles = {role(me, 3, 1, 0)};
    world->on_mode_state(state);
    EXPECT_FALSE(world->undead_chosen);
}

// [SECTION] Object name and goal line

TEST(ModeTexts, ObjectNameOfEachMap)
{
    // The match is exact, including upper and lower case: "Hospital" falls back to "objective"
    // although "hospital" is known, and so does the empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"emp", "EMP controller"},      {"silo", "sample"},
        {"canyon", "satellite modem"},  {"village", "laptop"},
        {"hospital", "DNA sample"},     {"nervegas", "nerve gas sample"},
        {"nervegashorror", "nerve gas sample"}, {"fortress", "laptop"},
        {"kinabalu", "black box"},      {"missile", "objective"},
        {"Hospital", "objective"},      {"", "objective"},
    };
    for (const auto& [map, object] : cases)
        EXPECT_EQ(tln::GameWorld::objective_item_name(map), object) << map;
}

struct GoalRow {
    uint8_t mode;
    const char* mission; // null: no map loaded
    uint8_t team;
    const char* text;
};

// The numbers come from the values the test sets: goal 5, 1 escaped of the 3 from SetUp, 6 humans
// and 2 undead, and 12.2 seconds rounded up to 13. An unlisted mission such as "deathmatch" reads
// like having no map, and modes 7 and 12 have no line.
const GoalRow goal_rows[] = {
    {0, nullptr, 0, "Eliminate the enemy"},
    {0, "destroy", 0, "Plant the bomb at site A or B"},
    {0, "destroy", 1, "Hold sites A and B"},
    {0, "takeback", 0, "Take the DNA sample back to your base"},
    {0, "takeback", 1, "Keep the DNA sample from them"},
    {0, "escape", 0, "Break through and escape: 1 of 3 out"},
    {0, "escape", 1, "Stop them escaping: 1 of 3 out"},
    {0, "dual", 1, "Bring the DNA sample to your base first"},
    {0, "deathmatch", 0, "Eliminate the enemy"},
    {1, nullptr, 0, "First side to 5 points"},
    {8, nullptr, 1, "First side to 5 points"},
    {2, nullptr, 0, "First to 5 kills"},
    {3, nullptr, 0, "First side to 5 kills"},
    {4, nullptr, 0, "Bring down their captain"},
    {5, nullptr, 0, "Captains standing: red 1, blue 0"},
    {6, nullptr, 0, "A rotten smell of the undead... 13"},
    {10, nullptr, 0, "Humans 6   Undead 2"},
    {9, nullptr, 0, "Take both missile consoles, or bring the sample to one"},
    {9, nullptr, 1, "Hold the missile consoles"},
    {11, nullptr, 0, "Hold the strongholds: first side to 5"},
    {7, nullptr, 0, ""},
    {12, nullptr, 0, ""},
};

TEST_F(Modes, GoalLineOfEachMode)
{
    world->escaped = 1;
    world->humans_alive = 6;
    world->undead_alive = 2;
    world->hosts_turn_in = 12.2f;
    world->settings.goal = 5;
    // Captains: Ann (red) alive, Rex (blue) down, a stranger without a soldier.
    world->mode_players = {{ann, 1, 0, 0, 0}, {rex, 1, 0, 0, 0}, {stranger, 1, 0, 0, 0}};
    // Leaves one captain standing, hence "red 1, blue 0". The stranger's entry has no soldier to
    // give a side or a life, so it counts for neither.
    world->soldiers.at(rex).alive = false;
    for (const GoalRow& row : goal_rows) {
        SCOPED_TRACE(testing::Message() << int(row.mode) << " " << (row.mission ? row.mission : "-"));
        world->settings.mode = row.mode;
        world->team = row.team;
        // Rows without a mission need no map at all; without the reset they would read the one
        // left by the row before.
        world->map.reset();
        if (row.mission) {
            world->map = std::make_unique<cv::Map>();
            world->map->name = "hospital";
            world->map->mission = row.mission;
            world->map->objects = {{"bomb", "bomb_a"}, {"case", "sample"}};
            world->map->spawns.resize(2);
            world->map->spawns[1].team = 1;
        }
        EXPECT_EQ(world->mode_goal_text(), row.text);
    }
}

TEST_F(Modes, GoalLineOfTheCaptainAndTheTurnedHosts)
{
    world->settings.mode = 4;
    world->mode_players = {{me, 1, 0, 0, 0}};
    EXPECT_EQ(world->mode_goal_text(), "You are the captain: stay alive");
    world->alive = false; // a fallen captain has nothing left to stay alive for
    EXPECT_EQ(world->mode_goal_text(), "");
    // World->alive is still false here: an ordinary player who is down keeps the team's goal, and
    // only a fallen captain loses his.
    world->mode_players = {{me, 0, 0, 0, 0}};
    EXPECT_EQ(world->mode_goal_text(), "Bring down their captain");
    world->settings.mode = 6;
    // Mode 6 shows the countdown until the hosts have turned, and from then on the head count that
    // mode 10 shows throughout.
    world->hosts_turned = 1;
    world->humans_alive = 4;
    world->undead_alive = 1;
    EXPECT_EQ(world->mode_goal_text(), "Humans 4   Undead 1");
}

} // namespace
