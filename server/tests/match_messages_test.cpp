/*
 * Feeds encoded client messages into a match that is already set up and checks the player state
 * they leave behind and the messages that other clients receive. The fixtures extend ShotRig by
 * seating soldiers and starting play at t0; a test then encodes a message, sends it with an
 * explicit time and compares fields of player(i). Outgoing traffic is read with inbox(i) and
 * filtered by type with of(). Reading an inbox also empties it, so a later check in the same test
 * sees just what arrived since the last read. Time moves only through the times passed in, which
 * makes limits such as 1 s or 10 s exact to test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/items.h"
#include "game/rules/movement.h"
#include "game/rules/radio.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/tests/shot_rig.h"

namespace tlns {
namespace {

using test::holds;

using tln::proto::Msg;

// Must stay above zero: tests read 0 in a time field such as last_input_at or use_held_since as
// "not set", so a message handled at time 0 could not be told from a dropped one.
constexpr double t0 = 500.0;
constexpr uint8_t tdm = 1;
constexpr uint8_t single_battle = 2;

// The default state counts as standing on the ground and state 0 as airborne, which the fall tests
// rely on: they pass 0 on the way down and leave the default for the landing.
tln::proto::Input input_at(eng::Vec3 position, eng::Vec3 velocity = {}, uint16_t state = 0x4)
{
    tln::proto::Input in;
    in.position = position;
    in.velocity = velocity;
    in.state = state;
    return in;
}

// An unknown code gives no_weapon rather than a null pointer to follow, so a test that depends on
// the weapon should assert on the id first.
uint16_t id_of(const char* code)
{
    const tln::WeaponInfo* w = tln::weapon_by_code(code);
    return w ? w->id : tln::no_weapon;
}

// Two red soldiers and one blue in Team Deathmatch.
class Messages : public test::ShotRig {
protected:
    // The order of the soldier() calls fixes the indexes used by player(), links and inbox(): 0
    // and 1 are the red team mates, 2 is the blue opponent. Adding a soldier in front would shift
    // the expectations of every test on this fixture.
    void SetUp() override
    {
        ShotRig::SetUp();
        soldier("red1", 0);
        soldier("red2", 0);
        soldier("blue1", 1);
        play(tdm, t0);
    }
};

TEST_F(Messages, ASoldiersMessageReachesHisRoomsMatchThroughTheServer)
{
    // Goes in through the server and not through send(), so that the way from a link to the right
    // room and its match is covered too.
    server.on_message(links[0], tln::proto::encode_input(input_at({12, 0, 34})), t0);
    EXPECT_EQ(player(0).last_input_at, t0);
    EXPECT_EQ(player(0).position, (eng::Vec3{12, 0, 34}));
}

TEST_F(Messages, EntryDropsUnknownSendersEmptyMessagesAndOtherIds)
{
    // A well-formed Input is the base of all the cases below, so a drop can only be due to the
    // sender, the length or the id that was changed.
    const eng::net::Bytes move = tln::proto::encode_input(input_at({10, 0, 10}));
    match().on_message(0x7777, move.data(), move.size(), t0); // no such player
    match().on_message(links[0], move.data(), 0, t0);         // empty
    for (uint8_t id : {0, 25, 50, 53, 60, 62, 100, 159, 162, 163, 166, 200, 255}) {
        eng::net::Bytes other = move;
        other[0] = id;
        send(0, other, t0);
    }
    // last_input_at is the strictest witness here, because it is stamped even for an Input whose
    // speed is refused; 0 means that no Input was handled at all.
    EXPECT_EQ(player(0).last_input_at, 0);
    EXPECT_EQ(player(0).position.x, 0);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(inbox(i).empty()) << i;
}

TEST_F(Messages, LoadDoneWhileLoadingOnlyMarksTheSoldierOnce)
{
    // The fixture has already started play, so the state is put back by hand to reach the loading
    // branch.
    match().state = Match::State::loading;
    player(0).loaded = 0;
    send(0, tln::proto::encode_empty(Msg::LoadDone), t0);
    EXPECT_EQ(player(0).loaded, 1);
    // The seat becomes 3 when loading ends before the match begins, against 4 for a soldier who
    // joins a match in play.
    EXPECT_EQ(room->find_seat(links[0])->ready, 3);
    EXPECT_EQ(player(0).respawn_at, t0 + 1); // the mode respawns
    EXPECT_TRUE(of(inbox(0), Msg::MatchBegin).empty());

    // A marker that no handler would compute: a repeated LoadDone that scheduled the respawn again
    // would overwrite it with t0 + 6.
    player(0).respawn_at = 77;
    send(0, tln::proto::encode_empty(Msg::LoadDone), t0 + 5);
    EXPECT_EQ(player(0).respawn_at, 77) << "a second LoadDone changes nothing";
}

TEST_F(Messages, LoadDoneOfALateJoinerShowsTheMatchAsItStands)
{
    // Not loaded and not alive while the match is playing is what makes him a late joiner.
    player(0).loaded = 0;
    player(0).alive = 0;
    player(2).alive = 0; // the dead are not shown
    player(1).position = {300, 20, 40};
    player(1).yaw = 90;
    player(1).health = 70;
    match().tick = 1234;
    match().round = 2;
    // The message carries the time left and not the end time: 542.5 - 500 gives the 42.5 expected
    // below.
    match().round_ends_at = t0 + 42.5;
    send(0, tln::proto::encode_empty(Msg::LoadDone), t0);
    EXPECT_EQ(room->find_seat(links[0])->ready, 4);

    const std::vector<eng::net::Bytes> got = inbox(0);
    ASSERT_EQ(of(got, Msg::MatchBegin).size(), 1u);
    EXPECT_EQ(of(got, Msg::MatchBegin)[0], tln::proto::encode_match_begin(1234));
    ASSERT_EQ(of(got, Msg::RoundStart).size(), 1u);
    tln::proto::RoundStart start;
    ASSERT_TRUE(tln::proto::decode_round_start(of(got, Msg::RoundStart)[0], start));
    EXPECT_EQ(start.round, 2);
    EXPECT_FLOAT_EQ(start.time_left, 42.5f);
    const std::vector<eng::net::Bytes> spawns = of(got, Msg::Spawn);
    // Of three soldiers only red2 is shown: the joiner himself and blue1 are both dead at this
    // moment.
    ASSERT_EQ(spawns.size(), 1u);
    tln::proto::Spawn shown;
    ASSERT_TRUE(tln::proto::decode_spawn(spawns[0], shown));
    EXPECT_EQ(uint32_t(shown.id), links[1]);
    EXPECT_EQ(shown.placed, 1);
    EXPECT_EQ(shown.spawn, 0);
    EXPECT_EQ(shown.health, 70);
    EXPECT_EQ(shown.position, (eng::Vec3{300, 20, 40}));
    EXPECT_FLOAT_EQ(shown.yaw, 90);
    EXPECT_EQ(player(0).respawn_at, t0 + 1);
    EXPECT_EQ(match().objects_dirty, 1);
    EXPECT_TRUE(of(inbox(1), Msg::Spawn).empty()) << "the catch-up is his alone";
}

TEST_F(Messages, LoadDoneInARoundBasedModeWaitsForTheNextRound)
{
    match().mode_info = tln::mode_info(0); // Team Battle: no respawn in a round
    player(0).loaded = 0;
    send(0, tln::proto::encode_empty(Msg::LoadDone), t0);
    // -1 stands for no respawn scheduled, so he sits out the rest of the round.
    EXPECT_EQ(player(0).respawn_at, -1);
    player(1).loaded = 0;
    // Between rounds the same message does schedule a respawn, one second later, even though the
    // mode has none within a round.
    match().state = Match::State::round_over;
    send(1, tln::proto::encode_empty(Msg::LoadDone), t0);
    EXPECT_EQ(player(1).respawn_at, t0 + 1);
}

// Only x and z enter the speed, and the limit of 1600 cm/s is itself allowed. {1000, 5000, 1000}
// has a horizontal length of about 1414 and passes; 1601 along one axis does not.
TEST_F(Messages, InputHorizontalSpeedLimit)
{
    struct Case {
        eng::Vec3 velocity;
        bool taken;
    } const cases[] = {
        {{1200, 0, 1200}, false},   // 1697 cm/s
        {{1000, 5000, 1000}, true}, // the vertical part is free
        {{1600, 0, 0}, true},
        {{0, 0, -1601}, false},
    };
    double t = t0;
    for (const Case& c : cases) {
        // A new time for each case, so that a stamp left by the case before cannot satisfy the
        // check on last_input_at.
        t += 0.1;
        // A refused velocity leaves the old one in place; clearing it first makes "still zero"
        // mean refused.
        player(0).velocity = {};
        send(0, tln::proto::encode_input(input_at({1, 0, 1}, c.velocity)), t);
        EXPECT_EQ(player(0).last_input_at, t) << "the time counts even for a dropped Input";
        EXPECT_EQ(player(0).velocity == c.velocity, c.taken) << c.velocity.x << "," << c.velocity.z;
    }
}

// The reach is dt x 1600 x 1.6 + 250 cm, with dt capped at 1 s. Half a second gives 1280 + 250 =
// 1530, which still passes, while 1531 counts. Three seconds give 2560 + 250 = 2810, so 2809 and
// 2811 lie on either side. A move beyond the reach is only counted, not refused.
TEST_F(Messages, InputFartherThanTheSpeedAllowsCountsAsImpossible)
{
    struct Case {
        double dt;
        float move;
        bool alive;
        uint32_t counted;
    } const cases[] = {
        {0.5, 1530, true, 0},                        // 0.5 x 1600 x 1.6 + 250
        {0.5, 1531, true, 1}, {3.0, 2809, true, 0},  // dt held to 1 s: 2810
        {3.0, 2811, true, 1}, {0.5, 5000, false, 0}, // the dead move freely
    };
    for (const Case& c : cases) {
        MatchPlayer& p = player(0);
        p.alive = c.alive;
        p.impossible_moves = 0;
        p.position = {0, 0, 0};
        // Set by hand because the check needs an earlier Input to measure from; position and
        // counter are reset as well, so the cases do not add up.
        p.prev_input_at = t0;
        send(0, tln::proto::encode_input(input_at({c.move, 0, 0})), t0 + c.dt);
        EXPECT_EQ(p.impossible_moves, c.counted) << c.move << " in " << c.dt;
        EXPECT_FLOAT_EQ(p.position.x, c.move) << "the Input is taken over all the same";
    }
}

// Without an earlier Input there is no interval to measure, so even 90000 cm is not counted. The
// Input then becomes the reference for the next one.
TEST_F(Messages, TheFirstInputIsNeverImpossible)
{
    send(0, tln::proto::encode_input(input_at({90000, 0, 0})), t0);
    EXPECT_EQ(player(0).impossible_moves, 0u);
    EXPECT_EQ(player(0).prev_input_at, t0);
}

TEST_F(Messages, InputIsTakenOverWithItsAimHistoryAndUseKey)
{
    MatchPlayer& p = player(0);
    tln::proto::Input in = input_at({5, 6, 7}, {1, 2, 3}, 0x6);
    in.yaw = 33;
    in.pitch = -12;
    in.slot = 9;
    in.keys = tln::proto::key_use;
    send(0, tln::proto::encode_input(in), t0);
    EXPECT_EQ(p.position, (eng::Vec3{5, 6, 7}));
    EXPECT_EQ(p.velocity, (eng::Vec3{1, 2, 3}));
    EXPECT_NEAR(p.yaw, 33, 0.01) << "angles travel as fractions of a turn";
    EXPECT_NEAR(p.pitch, -12, 0.01);
    EXPECT_EQ(p.input_flags, 0x6);
    // The slot comes from the client, so an out-of-range 9 is clamped and the rest of the Input is
    // still used.
    EXPECT_EQ(p.held, 5) << "the slot is held to 5";
    EXPECT_EQ(p.action_flags, tln::proto::key_use);
    EXPECT_EQ(p.use_held_since, t0);

    send(0, tln::proto::encode_input(in), t0 + 0.6);
    EXPECT_EQ(p.use_held_since, t0) << "held since the first Input with the key";
    in.keys = 0;
    // Releasing the key clears the timer. This third Input also trims the aim history: at t0 + 1.2
    // the entries older than t0 + 0.2 go, which leaves those of t0 + 0.6 and t0 + 1.2, oldest
    // first.
    send(0, tln::proto::encode_input(in), t0 + 1.2);
    EXPECT_EQ(p.use_held_since, 0);
    ASSERT_EQ(p.aim_history.size(), 2u) << "the one at t0 is more than 1 s old";
    EXPECT_EQ(p.aim_history.front().time, t0 + 0.6);
    EXPECT_NEAR(p.aim_history.back().yaw, 33, 0.01);
}

TEST_F(Messages, UndecodableInputIsDropped)
{
    eng::net::Bytes nan_input = tln::proto::encode_input(input_at({1, 2, 3}));
    const float nan = std::nanf("");
    // One byte of message id and four more bytes come before position.x, so the offset has to
    // follow if the layout of Input changes.
    std::memcpy(&nan_input[1 + 4], &nan, 4); // position.x
    eng::net::Bytes short_input = tln::proto::encode_input(input_at({1, 2, 3}));
    short_input.pop_back();
    eng::net::Bytes long_input = tln::proto::encode_input(input_at({1, 2, 3}));
    long_input.push_back(0);
    // Both a missing and a surplus byte must fail, since the length has to match exactly. The
    // check is on y, which is 2 in all three messages, so a partial take-over would show even
    // where x is the broken field.
    for (const eng::net::Bytes& m : {nan_input, short_input, long_input}) {
        send(0, m, t0);
        EXPECT_EQ(player(0).last_input_at, 0);
        EXPECT_EQ(player(0).position.y, 0);
    }
}

// Falls: an airborne Input, then a landing lower down.
TEST_F(Messages, FallDamageOnLandingIgnoresArmour)
{
    MatchPlayer& p = player(0);
    p.force = 5; // lower defence 3 %: not applied to falls
    const float top = 700, ground = 0;
    const int expected = tln::fall_damage(0, top - ground);
    // With no damage from this height the health check below would pass without proving anything.
    ASSERT_GT(expected, 0);
    // The heights run 650, 700, 400: the top must follow the highest airborne point, not the first
    // one, so the landing at 0 is charged for 700.
    send(0, tln::proto::encode_input(input_at({0, top - 50, 0}, {}, 0)), t0);
    send(0, tln::proto::encode_input(input_at({0, top, 0}, {}, 0)), t0 + 0.1);
    send(0, tln::proto::encode_input(input_at({0, top - 300, 0}, {}, 0)), t0 + 0.2);
    EXPECT_EQ(p.falling, 1);
    EXPECT_FLOAT_EQ(p.fall_top, top);
    send(0, tln::proto::encode_input(input_at({0, ground, 0})), t0 + 0.3);
    EXPECT_EQ(p.falling, 0);
    EXPECT_EQ(p.health, 100 - expected);
    // A fall is booked as damage by the soldier to himself, under his own id.
    ASSERT_EQ(p.damage_taken.count(p.id), 1u);
    EXPECT_EQ(p.damage_taken[p.id], expected);
}

// Each row has one reason for no damage. Apart from the short drop they all fall from 2000, well
// above the 700 that hurts in the test before, so the named circumstance is what spares him.
TEST_F(Messages, FallsThatDoNoDamage)
{
    struct Case {
        const char* what;
        float top;
        uint16_t airborne_state;
        double spawned_ago;
        uint8_t role;
        Match::State state;
    } const cases[] = {
        {"a short drop", 400, 0, 10, 0, Match::State::playing},
        {"on a ladder", 2000, tln::proto::soldier_on_ladder, 10, 0, Match::State::playing},
        {"just spawned", 2000, 0, 0.5, 0, Match::State::playing},
        {"a zombie", 2000, 0, 10, 3, Match::State::playing},
        {"the round is over", 2000, 0, 10, 0, Match::State::round_over},
    };
    for (const Case& c : cases) {
        MatchPlayer& p = player(0);
        // All the fields that a row can touch are set again for each case, since the same soldier
        // and match are reused.
        p.health = 100;
        p.falling = 0;
        p.role = c.role;
        p.spawned_at = t0 - c.spawned_ago;
        match().state = c.state;
        send(0, tln::proto::encode_input(input_at({0, c.top, 0}, {}, c.airborne_state)), t0);
        send(0, tln::proto::encode_input(input_at({0, 0, 0})), t0 + 0.1);
        EXPECT_EQ(p.health, 100) << c.what;
    }
}

TEST_F(Messages, ALadderForgetsTheFallSoFar)
{
    MatchPlayer& p = player(0);
    send(0, tln::proto::encode_input(input_at({0, 3000, 0}, {}, 0)), t0);
    // Touching the ladder at 600 ends the fall that began at 3000. The next airborne height, 500,
    // becomes the new top, and the landing costs only what a drop of 500 costs.
    send(0, tln::proto::encode_input(input_at({0, 600, 0}, {}, tln::proto::soldier_on_ladder)),
         t0 + 0.1);
    EXPECT_EQ(p.falling, 0);
    send(0, tln::proto::encode_input(input_at({0, 500, 0}, {}, 0)), t0 + 0.2);
    EXPECT_FLOAT_EQ(p.fall_top, 500) << "counts again from the next airborne height";
    send(0, tln::proto::encode_input(input_at({0, 0, 0})), t0 + 0.3);
    EXPECT_EQ(p.health, 100 - tln::fall_damage(0, 500));
}

TEST_F(Messages, ThrowOfAnExplosiveIsRememberedAndShown)
{
    MatchPlayer& p = player(0);
    const uint16_t grenade = id_of("m67");
    // These two guards keep the test honest: the weapon must exist and be carried, since a
    // throwable that is not in the loadout is dropped.
    ASSERT_NE(grenade, tln::no_weapon);
    ASSERT_TRUE(holds(p.loadout, grenade));
    tln::proto::Throw thrown;
    thrown.weapon = int16_t(grenade);
    thrown.start = {1, 150, 3}; // in the hand of a soldier standing at 0, 0, 0
    thrown.velocity = {4, 5, 6};
    send(0, tln::proto::encode_throw(thrown), t0);
    ASSERT_EQ(p.throws.size(), 1u);
    EXPECT_EQ(p.throws[0].weapon, grenade);
    EXPECT_EQ(p.throws[0].time, t0);
    EXPECT_EQ(p.throws[0].origin, (eng::Vec3{1, 150, 3}));
    EXPECT_EQ(p.throws[0].velocity, (eng::Vec3{4, 5, 6}));

    EXPECT_TRUE(of(inbox(0), Msg::GrenadeFx).empty()) << "not to the thrower";
    // Team mate and opponent both see the throw; only the thrower is left out.
    for (size_t i : {1u, 2u}) {
        const std::vector<eng::net::Bytes> fx = of(inbox(i), Msg::GrenadeFx);
        ASSERT_EQ(fx.size(), 1u) << i;
        tln::proto::GrenadeFx got;
        ASSERT_TRUE(tln::proto::decode_grenade_fx(fx[0], got));
        EXPECT_EQ(uint32_t(got.thrower), links[0]);
        EXPECT_EQ(got.velocity, (eng::Vec3{4, 5, 6}));
        EXPECT_EQ(got.burst, 0);
    }
}

TEST_F(Messages, ThrowsThatAreNotRemembered)
{
    MatchPlayer& p = player(0);
    const eng::Vec3 hand{0, 150, 0};
    tln::proto::Throw not_carried;
    not_carried.start = hand;
    // Picks the first throwable that the soldier does not carry, so the test does not depend on
    // the default loadout.
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.weapon_class == tln::class_throwing && !holds(p.loadout, w.id)) {
            not_carried.weapon = int16_t(w.id);
            break;
        }
    // If he carried every throwable, the loop would leave the weapon id as it was, and the test
    // would stop here.
    ASSERT_NE(not_carried.weapon, 0);
    send(0, tln::proto::encode_throw(not_carried), t0);
    EXPECT_TRUE(p.throws.empty());
    EXPECT_TRUE(of(inbox(1), Msg::GrenadeFx).empty()) << "dropped entirely";

    // A carried throwable is remembered and shown, one not carried is neither, and a gun or an
    // unknown id is shown without being remembered.
    tln::proto::Throw gun;
    gun.weapon = int16_t(id_of("m4a1"));
    gun.start = hand;
    send(0, tln::proto::encode_throw(gun), t0);
    tln::proto::Throw unknown;
    unknown.weapon = 0x7ABC;
    unknown.start = hand;
    send(0, tln::proto::encode_throw(unknown), t0);
    EXPECT_TRUE(p.throws.empty());
    EXPECT_EQ(of(inbox(1), Msg::GrenadeFx).size(), 2u) << "passed on without being remembered";

    // Comes last because alive is not restored. The m67 is in the loadout, so being dead is the
    // only reason left for the drop.
    p.alive = 0;
    tln::proto::Throw grenade;
    grenade.weapon = int16_t(id_of("m67"));
    grenade.start = hand;
    send(0, tln::proto::encode_throw(grenade), t0);
    EXPECT_TRUE(p.throws.empty());
    EXPECT_TRUE(of(inbox(1), Msg::GrenadeFx).empty()) << "the dead do not throw";
}

TEST_F(Messages, AtMostFourThrowsArePendingAndOldOnesAreForgotten)
{
    MatchPlayer& p = player(0);
    tln::proto::Throw grenade;
    grenade.weapon = int16_t(id_of("m67"));
    grenade.start = {0, 150, 0};
    // Throws at t0 to t0 + 4 against a limit of four: the fifth removes the one of t0 and leaves
    // t0 + 1 to t0 + 4.
    for (int i = 0; i < 5; ++i)
        send(0, tln::proto::encode_throw(grenade), t0 + i);
    ASSERT_EQ(p.throws.size(), 4u);
    EXPECT_EQ(p.throws.front().time, t0 + 1) << "the fifth pushed out the oldest";
    // At t0 + 13.5 everything before t0 + 3.5 is too old. The throw of t0 + 4 is 9.5 s old and
    // stays, next to the new one.
    send(0, tln::proto::encode_throw(grenade), t0 + 13.5);
    ASSERT_EQ(p.throws.size(), 2u) << "those more than 10 s old are gone";
    EXPECT_EQ(p.throws[0].time, t0 + 4);
    EXPECT_EQ(p.throws[1].time, t0 + 13.5);
}

TEST_F(Messages, RadioReachesTheSendersTeamAndTheRecording)
{
    send(0, tln::proto::encode_radio({1, 2}), t0);
    for (size_t i : {0u, 1u}) {
        // Taken once into a variable, because a second inbox() call would find the RadioFx already
        // gone.
        const std::vector<eng::net::Bytes> got = inbox(i);
        ASSERT_EQ(of(got, Msg::ChatLine).size(), 1u) << i;
        tln::proto::ChatLine line;
        ASSERT_TRUE(tln::proto::decode_chat_line(of(got, Msg::ChatLine)[0], line));
        EXPECT_EQ(line.scope, 3);
        EXPECT_EQ(line.sender, "red1");
        EXPECT_EQ(line.team, 0);
        EXPECT_EQ(line.text, std::string("(Radio) ") + tln::radio_message_text(1, 2));
        ASSERT_EQ(of(got, Msg::RadioFx).size(), 1u);
        tln::proto::RadioFx fx;
        ASSERT_TRUE(tln::proto::decode_radio_fx(of(got, Msg::RadioFx)[0], fx));
        EXPECT_EQ(uint32_t(fx.speaker), links[0]);
        EXPECT_EQ(fx.group, 1);
        EXPECT_EQ(fx.line, 2);
    }
    EXPECT_TRUE(inbox(2).empty()) << "the other team hears nothing";
}

TEST_F(Messages, BadRadioIsDropped)
{
    eng::net::Bytes four = tln::proto::encode_radio({0, 1});
    four.push_back(0);
    // Line indexes start at 0, so the group size itself is the first index out of range.
    const int size = tln::radio_group_size(1);
    // In order: a byte too many, a line past the end of its group, a group that does not exist,
    // and a message cut off before the line byte.
    for (const eng::net::Bytes& m :
         {four, tln::proto::encode_radio({1, uint8_t(size)}), tln::proto::encode_radio({4, 0}),
          eng::net::Bytes{uint8_t(Msg::Radio), 0}})
        send(0, m, t0);
    EXPECT_TRUE(inbox(0).empty());
    EXPECT_TRUE(inbox(1).empty());
}

// The normal need not be of unit length: 1.5 passes while 0.4 and 1.6 do not. The distance is
// measured from the eye, with 270 cm still in reach.
TEST_F(Messages, SprayChecks)
{
    struct Case {
        const char* what;
        eng::Vec3 point; // from the standing eye
        eng::Vec3 normal;
        uint16_t spray;
        bool shown;
    } const cases[] = {
        {"a wall before him", {0, 0, 100}, {0, 0, -1}, 7, true},
        {"a long normal", {0, 0, 100}, {0, 0, -1.5f}, 7, true},
        {"a normal of 0.4", {0, 0, 100}, {0, 0, -0.4f}, 7, false},
        {"a normal of 1.6", {0, 0, 100}, {0, 0, -1.6f}, 7, false},
        {"270 cm away", {0, 0, 270}, {0, 0, -1}, 7, true},
        {"271 cm away", {0, 0, 271}, {0, 0, -1}, 7, false},
        {"no spray", {0, 0, 100}, {0, 0, -1}, 0, false},
    };
    MatchPlayer& p = player(0);
    // The eye height depends on the stance in input_flags; taking it from the match's own tuning
    // keeps the distances in the table exact.
    const float eye = tln::Stance::height(match().tuning, uint8_t(p.input_flags));
    for (const Case& c : cases) {
        p.spray = c.spray;
        // A soldier sprays once a life, so without this reset every case after the first accepted
        // one would be refused for the wrong reason.
        p.sprayed = 0;
        tln::proto::Spray spray;
        spray.point = {p.position.x + c.point.x, p.position.y + eye + c.point.y,
                       p.position.z + c.point.z};
        spray.normal = c.normal;
        send(0, tln::proto::encode_spray(spray), t0);
        const std::vector<eng::net::Bytes> got = of(inbox(2), Msg::SprayFx);
        EXPECT_EQ(got.size(), c.shown ? 1u : 0u) << c.what;
        EXPECT_EQ(p.sprayed, c.shown ? 1 : 0) << c.what;
        if (got.size() == 1) {
            tln::proto::SprayFx fx;
            ASSERT_TRUE(tln::proto::decode_spray_fx(got[0], fx));
            // The number comes from the player's own spray and not from the message, which carries
            // only point and normal. The normal of length 1.5 also arrives here as -1.
            EXPECT_EQ(fx.spray, 7);
            EXPECT_FLOAT_EQ(fx.normal.z, -1) << "sent as a unit normal";
        }
    }
}

TEST_F(Messages, OneSprayALife)
{
    MatchPlayer& p = player(0);
    p.spray = 3;
    tln::proto::Spray spray;
    spray.point = {p.position.x, p.position.y + 150, p.position.z + 50};
    spray.normal = {0, 0, -1};
    send(0, tln::proto::encode_spray(spray), t0);
    send(0, tln::proto::encode_spray(spray), t0 + 1);
    EXPECT_EQ(of(inbox(1), Msg::SprayFx).size(), 1u);
    // Clears the mark of the first spray, so that the refusal below can only come from his being
    // dead.
    p.sprayed = 0;
    p.alive = 0;
    send(0, tln::proto::encode_spray(spray), t0 + 2);
    EXPECT_TRUE(of(inbox(1), Msg::SprayFx).empty()) << "the dead do not spray";
}

// Four messages that must do nothing: a drop from slot 2, a pick-up one byte short, a drop in role
// 3 and a drop after the round. Loadout, ground objects and the team mate's inbox are compared
// once at the end, so one that slips through fails the test without naming which.
TEST_F(Messages, DropAndPickUpChecks)
{
    MatchPlayer& p = player(0);
    const tln::Loadout before = p.loadout;
    tln::proto::DropWeapon slot2;
    slot2.slot = 2;
    send(0, tln::proto::encode_drop_weapon(slot2), t0);
    eng::net::Bytes short_pick = tln::proto::encode_pick_up_weapon({});
    short_pick.pop_back();
    send(0, short_pick, t0);
    p.role = 3;
    send(0, tln::proto::encode_drop_weapon({}), t0);
    // Restored so that the last drop is refused for the round state alone.
    p.role = 0;
    match().state = Match::State::round_over;
    send(0, tln::proto::encode_drop_weapon({}), t0);
    EXPECT_EQ(p.loadout, before);
    EXPECT_TRUE(match().objects.empty());
    EXPECT_TRUE(inbox(1).empty());
}

TEST_F(Messages, ADropOfTheHeldPrimaryReachesTheGround)
{
    MatchPlayer& p = player(0);
    const uint16_t primary = p.loadout.weapons[0];
    ASSERT_NE(tln::weapon_by_id(primary), nullptr);
    tln::proto::DropWeapon drop;
    drop.slot = 0;
    drop.magazine = 12;
    drop.reserve = 60;
    send(0, tln::proto::encode_drop_weapon(drop), t0);
    EXPECT_EQ(p.loadout.weapons[0], tln::no_weapon);
    ASSERT_EQ(match().objects.size(), 1u);
    // For a weapon on the ground, holder contains the weapon id and not a player id.
    EXPECT_EQ(match().objects[0].holder, primary);
    EXPECT_EQ(of(inbox(1), Msg::Rearm).size(), 1u);
}

// The player entry stays in the match after he leaves, marked as left and dead, so later code can
// still index it; his seat falls back to 0. Input and radio sent a second later must have no
// effect.
TEST_F(Messages, LeaveMatchAndWhatComesAfter)
{
    send(0, tln::proto::encode_empty(Msg::LeaveMatch), t0);
    EXPECT_EQ(player(0).left, 1);
    EXPECT_EQ(player(0).alive, 0);
    EXPECT_EQ(room->find_seat(links[0])->ready, 0);
    send(0, tln::proto::encode_input(input_at({50, 0, 0})), t0 + 1);
    send(0, tln::proto::encode_radio({0, 0}), t0 + 1);
    EXPECT_EQ(player(0).position.x, 0) << "messages after leaving are dropped";
    EXPECT_TRUE(of(inbox(1), Msg::RadioFx).empty());
}

// Both soldiers get team 2 here, apart from the red 0 and blue 1 of the other fixture, and the
// mode has no teams.
class SingleBattle : public test::ShotRig {
protected:
    void SetUp() override
    {
        ShotRig::SetUp();
        soldier("a", 2);
        soldier("b", 2);
        play(single_battle, t0);
    }
};

// Counterpart to the team radio test: without teams there is no one to leave out, so the sender
// and the other soldier both hear it.
TEST_F(SingleBattle, RadioWithoutTeamsReachesEveryone)
{
    send(0, tln::proto::encode_radio({0, 0}), t0);
    EXPECT_EQ(of(inbox(0), Msg::RadioFx).size(), 1u);
    EXPECT_EQ(of(inbox(1), Msg::RadioFx).size(), 1u);
}

} // namespace
} // namespace tlns
