// Pirate Mode's cannons on the "pirateship" fixture map: manning, leaving and
// firing through CannonUse, the aiming arc, the reload, gunners let go, balls
// flown under gravity into walls, floors, enemies or the open sea, and the
// explosion's damage by distance and cover. Soldiers are real clients on
// loopback; what they were sent is read from their sockets. The last test
// plays it all through the server's own tick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/movement.h"
#include "server/match/match.h"
#include "server/match/shots.h"
#include "server/match/spawns.h"
#include "server/tests/pirate_fixture.h"
#include "server/tests/seated_rig.h"
#include "server/tests/shot_rig.h"

namespace tlns {
namespace {

using tln::proto::Msg;
using Action = tln::proto::CannonAction;

float length_of(eng::Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
eng::Vec3 minus(eng::Vec3 a, eng::Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
eng::Vec3 plus(eng::Vec3 a, eng::Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
float gap(eng::Vec3 a, eng::Vec3 b) { return length_of(minus(a, b)); }

// Picks the messages of one kind and decodes them in the order they came. One that does not decode
// fails the test but still adds a value, so the counts keep matching what was sent.
template <class T, class Decode>
std::vector<T> decoded(const std::vector<eng::net::Bytes>& messages, Msg id, Decode decode)
{
    std::vector<T> out;
    for (const eng::net::Bytes& b : messages) {
        if (b.empty() || b[0] != uint8_t(id)) continue;
        T value;
        EXPECT_TRUE(decode(b, value));
        out.push_back(value);
    }
    return out;
}

// Fixture with a clock of its own. The time t stands still unless run() or the test itself moves
// it, so messages are handled at exact moments and a test can change the state between two of them
// without a tick in between.
class Cannons : public test::ShotRig {
protected:
    // Playing `mode` on the pirate ship with the soldiers made so far, the
    // objects laid by the round reset from the map and its cannon rows.
    Match& start(uint8_t mode = game_mode::pir)
    {
        Match& m = play(mode, t);
        m.settings.map = "pirateship";
        // The map is set before the round reset, because the reset lays the cannons from it.
        m.map = test::pirate_ship_map();
        EXPECT_TRUE(m.map);
        m.settings.goal = 0; // no score ends these matches
        m.reset_round(t);
        // The mode's clocks start at t and the objects count as already sent, so a test sees only
        // the changes it causes itself.
        m.mode_ticked_at = t;
        m.mode_state_sent_at = t;
        m.objects_dirty = 0;
        server.clock = t;
        return m;
    }
    ModeObject& cannon(int number)
    {
        ModeObject* c = match().find_object(object_cannon, number);
        EXPECT_NE(c, nullptr) << number;
        return *c;
    }
    // Goes through the encoded message, as from a client. The aim matters only when firing, so the
    // other actions leave it at zero.
    void use(size_t i, Action action, uint8_t number, eng::Vec3 aim = {})
    {
        send(i, tln::proto::encode_cannon_use({uint8_t(action), number, aim}), t);
    }
    // Soldier i stands at the cannon, then mans it.
    void man(size_t i, uint8_t number)
    {
        // The offset puts his feet about 60 cm from the cannon, well within reach. Cannon 2 lies
        // at height 2.5, so there he stands at height 0.
        player(i).position = plus(cannon(number).position, {0, -2.5f, 60});
        use(i, Action::take, number);
        ASSERT_EQ(cannon(number).holder, links[i]);
    }
    // Ticks the match for `seconds` in 0.05 s steps.
    void run(double seconds)
    {
        // Rounded, not cut: 0.05 has no exact binary form, so a quotient may fall just under a
        // whole number and a cut would lose a step. 8.9 s gives 178 steps.
        const int steps = int(std::lround(seconds / 0.05));
        for (int s = 0; s < steps; ++s) {
            t += 0.05;
            // The server's clock moves with t before the update, so the two times agree.
            server.clock = t;
            match().update(t);
        }
    }
    // Reading empties the soldier's inbox, so other kinds of messages that came with the blasts
    // are gone afterwards. A test that needs two kinds calls inbox() once and decodes from that.
    std::vector<tln::proto::GrenadeFx> blasts(size_t i)
    {
        return decoded<tln::proto::GrenadeFx>(inbox(i), Msg::GrenadeFx,
                                              tln::proto::decode_grenade_fx);
    }
    // Makes a ball without a cannon, for tests that need an exact start and speed. Its life counts
    // from the present t.
    CannonBall ball_at(eng::Vec3 at, eng::Vec3 velocity, size_t shooter)
    {
        CannonBall b;
        b.position = at;
        b.velocity = velocity;
        b.shooter = links[shooter];
        b.team = player(shooter).team;
        b.launched = t;
        return b;
    }
    // A cannon ball's blast and its kills are reported under the grenade's weapon id.
    static uint16_t grenade() { return grenade_weapon(); }

    double t = 100.0;
};

// [SECTION] Manning and leaving

TEST_F(Cannons, ManAndLeaveFollowTheirRules)
{
    soldier("me", 0);
    soldier("other", 1);
    start();
    // The values serve as indexes into id_of below, so their order must match it; a holder of 0
    // means a free cannon.
    enum Who { nobody, me, other };
    // The distances bracket the reach. (0, 160, 120) is 200 cm long and allowed, while (0, 176,
    // 132) is 220 cm and refused. Neither part of the second alone passes 200, so the refusal
    // shows that height counts as well. Actions are plain numbers, so that unknown ones can be
    // sent too.
    struct Case {
        const char* label;
        uint8_t mode;
        uint8_t action;
        uint8_t number;
        eng::Vec3 away; // from cannon 2
        Who before, after;
    } cases[] = {
        {"man from 200 cm (three axes)", game_mode::pir, 0, 2, {0, 160, 120}, nobody, me},
        {"man from 220 cm", game_mode::pir, 0, 2, {0, 176, 132}, nobody, nobody},
        {"man a manned cannon", game_mode::pir, 0, 2, {0, 0, 50}, other, other},
        {"man the gunner's own cannon", game_mode::pir, 0, 2, {0, 0, 50}, me, me},
        {"man an unknown cannon", game_mode::pir, 0, 6, {0, 0, 50}, nobody, nobody},
        {"man in Team Deathmatch", game_mode::tdm, 0, 2, {0, 0, 50}, nobody, nobody},
        {"leave by the gunner", game_mode::pir, 1, 2, {0, 0, 50}, me, nobody},
        {"leave by another", game_mode::pir, 1, 2, {0, 0, 50}, other, other},
        {"leave a free cannon", game_mode::pir, 1, 2, {0, 0, 50}, nobody, nobody},
        {"an unknown action", game_mode::pir, 7, 2, {0, 0, 50}, nobody, nobody},
        {"an unknown action by the gunner", game_mode::pir, 3, 2, {0, 0, 50}, me, me},
    };
    const uint32_t id_of[] = {0, links[0], links[1]};
    for (const Case& c : cases) {
        // The cases share one match, so each begins with all cannons free, then sets the one
        // holder it needs.
        for (ModeObject& o : match().objects)
            if (o.kind == object_cannon) o.holder = 0, o.state = 0;
        ModeObject& target = cannon(2);
        target.holder = id_of[c.before];
        target.state = c.before != nobody;
        // The mode changes after the cannons were laid, so in the Team Deathmatch case the cannon
        // exists and it is the mode that refuses him.
        match().settings.mode = c.mode;
        match().objects_dirty = 0;
        player(0).position = plus(target.position, c.away);
        use(0, Action(c.action), c.number);

        EXPECT_EQ(target.holder, id_of[c.after]) << c.label;
        EXPECT_EQ(target.state, c.after != nobody) << c.label;
        // The flag must be 1 after a real change and 0 after a refused or repeated action, so that
        // nothing is sent again for no reason.
        EXPECT_EQ(match().objects_dirty, c.before != c.after) << c.label;
        for (const ModeObject& o : match().objects)
            if (o.kind == object_cannon && o.index != 2) {
                EXPECT_EQ(o.holder, 0u) << c.label;
            }
    }
}

// He sends no leave and no tick runs in between, so it is the second take itself that frees cannon
// 2, not the check on gunners who walk away.
TEST_F(Cannons, ManningASecondCannonLetsGoOfTheFirstInTheSameMessage)
{
    soldier("gunner", 0);
    start();
    man(0, 2);
    player(0).position = plus(cannon(4).position, {0, 0, -100});
    use(0, Action::take, 4);
    EXPECT_EQ(cannon(4).holder, links[0]);
    EXPECT_EQ(cannon(4).state, 1);
    EXPECT_EQ(cannon(2).holder, 0u);
    EXPECT_EQ(cannon(2).state, 0);
}

// [SECTION] Firing

TEST_F(Cannons, FiringAimsWithinTheArcFromTheMuzzle)
{
    soldier("gunner", 0);
    soldier("watcher", 1);
    start();
    man(0, 2); // at (-5500, 2.5, -225), facing +x
    // The limits of the arc up and down, in radians: 25 degrees below level and 80 above. Sideways
    // the aim may turn 90 degrees each way.
    const float e25 = 25.0f * float(M_PI) / 180.0f, e80 = 80.0f * float(M_PI) / 180.0f;
    // The aim is brought to length one, then each angle is clamped separately. (-1, 0, 0.5) points
    // about 153 degrees to the left, so it is held at 90 and becomes (0, 0, 1).
    struct Case {
        const char* label;
        eng::Vec3 aim;
        eng::Vec3 direction;
    } cases[] = {
        {"along the base direction", {3, 0, 0}, {1, 0, 0}},
        {"an aim of zero length: the base direction", {0, 0, 0}, {1, 0, 0}},
        {"backwards to the left: 90 degrees left", {-1, 0, 0.5f}, {0, 0, 1}},
        {"backwards to the right: 90 degrees right", {-1, 0, -0.5f}, {0, 0, -1}},
        {"60 degrees down: raised to -25", {0.5f, -0.8660254f, 0}, {std::cos(e25), -std::sin(e25), 0}},
        {"straight up: lowered to 80", {0, 1, 0}, {std::cos(e80), std::sin(e80), 0}},
        {"45 degrees up stays", {1, 1, 0}, {0.70710678f, 0.70710678f, 0}},
    };
    const eng::Vec3 base = cannon(2).position;
    for (const Case& c : cases) {
        // The time does not move between the cases, so the reload is cleared by hand; otherwise
        // the second shot would be refused. Removing the old ball keeps the new one at index 0.
        match().cannon_balls.clear();
        cannon(2).timer = 0;
        use(0, Action::fire, 2, c.aim);
        const eng::Vec3 d = c.direction;
        // The muzzle is 80 cm above the cannon and 90 cm along the clamped aim, not the aim that
        // was sent. Straight ahead from cannon 2 that is (-5410, 82.5, -225).
        const eng::Vec3 muzzle{base.x + 90 * d.x, base.y + 80 + 90 * d.y, base.z + 90 * d.z};
        const eng::Vec3 velocity{1550 * d.x, 1550 * d.y, 1550 * d.z};

        ASSERT_EQ(match().cannon_balls.size(), 1u) << c.label;
        const CannonBall& ball = match().cannon_balls[0];
        EXPECT_LT(gap(ball.position, muzzle), 0.01f) << c.label;
        EXPECT_LT(gap(ball.velocity, velocity), 0.1f) << c.label;
        EXPECT_EQ(ball.shooter, links[0]);
        EXPECT_EQ(ball.team, 0);
        EXPECT_EQ(ball.launched, t);
        // The timer holds the moment when the cannon is ready again, not the seconds left.
        EXPECT_EQ(cannon(2).timer, t + 3) << c.label;
        // Everyone sees the shot, the gunner too.
        for (size_t i = 0; i < 2; ++i) {
            const auto fx = decoded<tln::proto::CannonFx>(inbox(i), Msg::CannonFx,
                                                          tln::proto::decode_cannon_fx);
            ASSERT_EQ(fx.size(), 1u) << c.label << " soldier " << i;
            EXPECT_EQ(fx[0].cannon, 2);
            EXPECT_EQ(uint32_t(fx[0].gunner), links[0]);
            // Compared exactly, because start and velocity arrive unrounded; a client can fly the
            // same ball from them.
            EXPECT_EQ(fx[0].start, ball.position);
            EXPECT_EQ(fx[0].velocity, ball.velocity);
        }
    }
}

TEST_F(Cannons, OnlyTheGunnerFiresAndOnceInThreeSeconds)
{
    soldier("gunner", 0);
    soldier("other", 1);
    start();
    man(0, 2);
    // He stands where the gunner stands, so distance cannot be the reason that his shot is
    // refused.
    player(1).position = player(0).position;
    use(1, Action::fire, 2, {1, 0, 0});
    EXPECT_TRUE(match().cannon_balls.empty()) << "not his cannon";

    const double first = t;
    use(0, Action::fire, 2, {1, 0, 0});
    ASSERT_EQ(match().cannon_balls.size(), 1u);
    // The clock is moved without any update, so the reload is judged from the time of the message,
    // not counted down by ticks.
    t = first + 2.9;
    use(0, Action::fire, 2, {1, 0, 0});
    EXPECT_EQ(match().cannon_balls.size(), 1u) << "within 3 s";
    // The seconds left show in the mode state.
    const tln::proto::ModeState shown = match().mode_state_for(&player(1), t);
    bool found = false;
    for (const tln::proto::ObjectState& o : shown.objects)
        if (o.kind == object_cannon && o.number == 2) {
            found = true;
            // The client gets the seconds left, not the moment: ready at 103.0 and asked at 102.9
            // leaves 0.1.
            EXPECT_NEAR(o.timer, 0.1f, 1e-4f);
            EXPECT_EQ(o.state, 1);
            EXPECT_EQ(uint32_t(o.owner), links[0]);
        }
    EXPECT_TRUE(found);
    // Exactly 3 s is enough: the limit itself belongs to the allowed side.
    t = first + 3.0;
    use(0, Action::fire, 2, {1, 0, 0});
    EXPECT_EQ(match().cannon_balls.size(), 2u) << "3 s later";
}

TEST_F(Cannons, ACannonUseWithANonFiniteAimStopsAtTheDecoder)
{
    soldier("gunner", 0);
    start();
    man(0, 2);
    eng::net::Bytes bytes = tln::proto::encode_cannon_use({2, 2, {1, 0, 0}});
    const float nan = std::nanf("");
    // The message id, the action and the cannon number take one byte each, so the aim's x starts
    // at byte 3. It is overwritten after the encoding, which leaves the rest of the message valid.
    std::memcpy(&bytes[3], &nan, sizeof nan);
    send(0, bytes, t);
    EXPECT_TRUE(match().cannon_balls.empty());
    // He still holds the cannon, as no tick has run since. No shot has started the reload either,
    // so it is his death alone that refuses this well-formed message.
    player(0).alive = 0;
    send(0, tln::proto::encode_cannon_use({2, 2, {1, 0, 0}}), t);
    EXPECT_TRUE(match().cannon_balls.empty()) << "a dead gunner";
}

// [SECTION] Gunners let go

TEST_F(Cannons, AGunnerWhoWalksAwayDiesOrLeavesLetsGo)
{
    soldier("a", 0);
    soldier("b", 1);
    soldier("c", 0);
    start();
    // A gunner keeps the cannon at 240 cm and loses it at 260; (0, 156, 208) is 260 cm long. This
    // limit is wider than the 200 cm reach for manning, so one who mans at the edge is not let go
    // at once.
    struct Case {
        const char* label;
        // The leaver is soldier 1 and stays gone, so the case after him uses soldier 2.
        size_t gunner;
        eng::Vec3 to; // from the cannon, after manning
        bool dies, leaves, unknown;
        bool freed;
    } cases[] = {
        {"240 cm away keeps it", 0, {0, 0, 240}, false, false, false, false},
        {"260 cm away (three axes)", 0, {0, 156, 208}, false, false, false, true},
        {"dies", 0, {0, 0, 50}, true, false, false, true},
        {"leaves the match", 1, {0, 0, 50}, false, true, false, true},
        {"no such player", 2, {0, 0, 50}, false, false, true, true},
    };
    for (const Case& c : cases) {
        MatchPlayer& g = player(c.gunner);
        g.alive = 1;
        man(c.gunner, 2);
        g.position = plus(cannon(2).position, c.to);
        if (c.dies) g.alive = 0;
        if (c.leaves) match().remove_player(links[c.gunner], false);
        // An id that belongs to no player, as if the gunner had vanished from the match: the
        // cannon must not stay taken for ever.
        if (c.unknown) cannon(2).holder = 4242;
        // Manning has just set the flag, so it is cleared to show that the release sets it again.
        match().objects_dirty = 0;
        match().update_cannons(t, 0.05);
        EXPECT_EQ(cannon(2).holder == 0, c.freed) << c.label;
        EXPECT_EQ(cannon(2).state == 0, c.freed) << c.label;
        if (c.freed) {
            EXPECT_EQ(match().objects_dirty, 1) << c.label;
        }
        // The first case leaves the cannon manned, so it is freed by hand for the next one.
        cannon(2).holder = 0;
        cannon(2).state = 0;
    }
}

// [SECTION] Balls in flight

TEST_F(Cannons, ABallFallsUnderGravityAndDiesAfterTenSecondsUnexploded)
{
    soldier("gunner", 0);
    soldier("watcher", 1);
    start();
    man(0, 0); // the deck's left cannon, facing the open sea
    use(0, Action::fire, 0, {-1, 0, 0});
    ASSERT_EQ(match().cannon_balls.size(), 1u);
    // A copy, because the ball in the match moves on while the exact path is worked out from its
    // start.
    const CannonBall shot = match().cannon_balls[0];
    // Stay at the cannon: the round's objects keep still meanwhile.
    run(1.0);
    ASSERT_EQ(match().cannon_balls.size(), 1u);
    const eng::Vec3 at = match().cannon_balls[0].position;
    // The closed formula for the path, against which the stepped flight is compared.
    const eng::Vec3 exact = tln::cannon_ball_position(shot.position, shot.velocity, 1.0f);
    EXPECT_NEAR(at.x, exact.x, 0.5f);
    EXPECT_NEAR(at.z, exact.z, 0.01f);
    // Steps of 1/120 s, the speed changed before each move: 1.7 cm lower.
    EXPECT_NEAR(at.y, exact.y - 1.67f, 0.1f);
    EXPECT_NEAR(match().cannon_balls[0].velocity.y, -400.0f, 0.1f);

    // While the round is over balls stand still.
    match().state = Match::State::round_over;
    // Called directly with a later time, so it is the round's state that holds the ball, not a
    // lack of elapsed time. t itself stays, and the ball's age with it.
    match().update_cannons(t + 0.1, 0.1);
    EXPECT_EQ(match().cannon_balls[0].position, at);
    match().state = Match::State::playing;

    run(8.9); // 9.9 s old
    EXPECT_EQ(match().cannon_balls.size(), 1u);
    // Now 10.1 s old, past its life. It has dropped some 200 m over the open sea, where no floor
    // stops it, and it goes without a blast to either soldier.
    run(0.2);
    EXPECT_TRUE(match().cannon_balls.empty());
    EXPECT_TRUE(blasts(0).empty());
    EXPECT_TRUE(blasts(1).empty());
}

TEST_F(Cannons, BallsStopAtWallsAndFloorsAndExplode)
{
    soldier("gunner", 0);
    soldier("watcher", 1);
    start();
    player(1).position = {0, 0, -3500}; // far from every blast
    // The floor case in numbers: the ball leaves cannon 2 level at height 82.5 and falls 200 * s *
    // s cm in s seconds, so it lands after about 0.64 s, some 10 m ahead.
    struct Case {
        const char* label;
        uint8_t number;
        eng::Vec3 aim;
        int axis;    // of the surface: 0 x, 1 y
        float plane; // where it lies on that axis
    } cases[] = {
        {"the hull in front of the deck", 1, {1, 0, 0}, 0, test::pirate_hull_x},
        {"the hull, aimed up a little", 1, {1, 0.2f, 0}, 0, test::pirate_hull_x},
        {"the shore's floor", 2, {1, 0, 0}, 1, 0},
        {"the cover wall, lobbed down the shore", 4, {-1, 0.6f, 0}, 0, test::pirate_cover_x},
    };
    for (const Case& c : cases) {
        man(0, c.number);
        cannon(c.number).timer = 0;
        use(0, Action::fire, c.number, c.aim);
        // Drops what the manning and the shot sent, so that each inbox holds just what comes of
        // the flight.
        inbox(0), inbox(1);
        run(5.0);
        EXPECT_TRUE(match().cannon_balls.empty()) << c.label;
        for (size_t i = 0; i < 2; ++i) {
            const auto fx = blasts(i);
            ASSERT_EQ(fx.size(), 1u) << c.label;
            EXPECT_EQ(uint32_t(fx[0].thrower), links[0]);
            EXPECT_EQ(uint16_t(fx[0].weapon), grenade());
            EXPECT_EQ(fx[0].velocity, (eng::Vec3{}));
            EXPECT_EQ(fx[0].burst, 1);
            // At 1550 cm/s a step of 1/120 s covers about 13 cm. A tolerance of 0.5 cm therefore
            // demands the point where the path meets the surface, not the end of the step.
            const float on_axis = c.axis == 0 ? fx[0].start.x : fx[0].start.y;
            EXPECT_NEAR(on_axis, c.plane, 0.5f) << c.label;
        }
        use(0, Action::leave, c.number);
    }
}

TEST_F(Cannons, ABallEndsNearAnEnemysBodyButPassesFriendsAndObservers)
{
    soldier("gunner", 0);
    soldier("near", 1);
    start();
    // Over the open sea, flying +x: it passes x -2700 about 0.19 s later,
    // some 8 cm lower.
    const eng::Vec3 from{-3000, 1000, -2050};
    // 300 cm at 1550 cm/s take 0.194 s, and the fall in that time is 200 * 0.194 * 0.194, about
    // 7.5 cm, hence 992.
    const eng::Vec3 body_on_path{-2700, 992, -2050};
    // The ball ends once it is within 70 cm of an enemy's body point, so 60 cm aside stops it and
    // 75 does not. Teammates, observers, the dead and those who left do not stop it, even at 60
    // cm.
    struct Case {
        const char* label;
        uint8_t team;
        float aside;
        bool dead, left;
        bool stops;
    } cases[] = {
        {"an enemy 60 cm aside", 1, 60, false, false, true},
        {"an enemy 75 cm aside", 1, 75, false, false, false},
        {"a teammate 60 cm aside", 0, 60, false, false, false},
        {"an observer 60 cm aside", 3, 60, false, false, false},
        {"a dead enemy", 1, 60, true, false, false},
        {"an enemy who left", 1, 60, false, true, false},
    };
    for (const Case& c : cases) {
        MatchPlayer& p = player(1);
        p.team = c.team;
        p.alive = !c.dead;
        p.left = c.left;
        p.health = 100;
        // The body point lies 90 cm above the feet, and position is the feet.
        p.position = {body_on_path.x, body_on_path.y - 90, body_on_path.z + c.aside};
        // Replaces every ball in flight, including one that passed its target in the case before.
        match().cannon_balls = {ball_at(from, {1550, 0, 0}, 0)};
        inbox(0);
        // Half a second carries the ball about 775 cm, well past the soldier, so one that has not
        // stopped by then has passed him.
        run(0.5);
        const auto fx = blasts(0);
        EXPECT_EQ(fx.size(), c.stops ? 1u : 0u) << c.label;
        EXPECT_EQ(match().cannon_balls.empty(), c.stops) << c.label;
        // A failed EXPECT does not end the test, so the size is checked again before the blast is
        // read.
        if (c.stops && fx.size() == 1) {
            const eng::Vec3 body{p.position.x, p.position.y + 90, p.position.z};
            EXPECT_LT(gap(fx[0].start, body), 70.0f) << c.label;
            EXPECT_LT(p.health, 100) << c.label;
        }
    }
}

// [SECTION] Explosion damage

TEST_F(Cannons, ExplosionDamageFallsWithDistanceAndHalvesBehindWalls)
{
    soldier("gunner", 0);
    soldier("victim", 1);
    soldier("mate", 0);
    start();
    // On the near shore beside the cover wall at x 0.
    const eng::Vec3 ball{-15, 60, -225};
    // Damage is 75 up to 37.5 cm, then falls evenly to 20 at 300 cm and is nothing beyond.
    // Halfway, at 168.75 cm, that is 47.5, rounded to 48; at 200 cm it is 40.95, rounded to 41. A
    // wall between halves the rounded number and drops the fraction: 75 gives 37 and 41 gives 20.
    struct Case {
        const char* label;
        eng::Vec3 body; // from the ball
        int damage;     // -1: none
    } cases[] = {
        {"20 cm", {-20, 0, 0}, 75},
        {"37.5 cm", {0, 0, -37.5f}, 75},
        {"168.75 cm", {-168.75f, 0, 0}, 48},
        {"300 cm", {0, 0, -300}, 20},
        {"301 cm", {0, 0, -301}, -1},
        {"30 cm behind the wall", {30, 0, 0}, 37},
        {"200 cm in the open", {-200, 0, 0}, 41},
        {"200 cm behind the wall", {200, 0, 0}, 20},
    };
    for (const Case& c : cases) {
        MatchPlayer& v = player(1);
        v.health = 100;
        v.alive = 1;
        const eng::Vec3 body = plus(ball, c.body);
        v.position = {body.x, body.y - 90, body.z};
        // Teammate and gunner stand in the same spot as the victim, so distance does not spare
        // them; the checks at the end show that they lose nothing.
        player(2).position = v.position; // a teammate of the gunner beside him
        player(0).position = v.position; // and the gunner himself
        inbox(0);
        // Exploded directly and at rest, so the distance is exactly the one in the table and no
        // flight comes into it.
        match().explode_cannon_ball(ball_at(ball, {}, 0), t);
        const auto damage = decoded<tln::proto::Damage>(inbox(0), Msg::Damage,
                                                        tln::proto::decode_damage);
        // Out of range means no Damage message at all, not one with an amount of 0.
        if (c.damage < 0) {
            EXPECT_TRUE(damage.empty()) << c.label;
            EXPECT_EQ(v.health, 100) << c.label;
            continue;
        }
        ASSERT_EQ(damage.size(), 1u) << c.label;
        EXPECT_EQ(uint32_t(damage[0].victim), links[1]) << c.label;
        EXPECT_EQ(uint32_t(damage[0].attacker), links[0]);
        EXPECT_EQ(damage[0].zone, cause_blast);
        EXPECT_EQ(damage[0].amount, c.damage) << c.label;
        EXPECT_EQ(v.health, 100 - c.damage) << c.label;
        EXPECT_EQ(player(0).health, 100);
        EXPECT_EQ(player(2).health, 100);
    }
}

TEST_F(Cannons, TheShootersPresenceDecidesTheDamageNotTheExplosion)
{
    soldier("gunner", 0);
    soldier("victim", 1);
    start();
    const eng::Vec3 ball{-3000, 1000, -2050};
    player(1).position = {-3000, 930, -2050}; // body point 20 cm away

    CannonBall stray = ball_at(ball, {}, 0);
    // The blast is still shown to everyone, with this unknown id as its thrower, but it hurts
    // nobody as there is no player to credit.
    stray.shooter = 4242; // no player of the match
    match().explode_cannon_ball(stray, t);
    auto fx = blasts(1);
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_EQ(fx[0].thrower, 4242);
    EXPECT_EQ(fx[0].start, ball);
    EXPECT_EQ(player(1).health, 100);

    // One who left stays a player: his ball still counts, up to the kill.
    match().remove_player(links[0], false);
    // At 20 cm the blast does 75, so 60 health makes it a kill.
    player(1).health = 60;
    inbox(1);
    match().explode_cannon_ball(ball_at(ball, {}, 0), t);
    // Read once and kept, because the blast and the kill come in the same inbox and reading
    // empties it.
    const auto in = inbox(1);
    EXPECT_EQ(decoded<tln::proto::GrenadeFx>(in, Msg::GrenadeFx, tln::proto::decode_grenade_fx)
                  .size(),
              1u);
    const auto kills = decoded<tln::proto::Kill>(in, Msg::Kill, tln::proto::decode_kill);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(uint32_t(kills[0].killer), links[0]);
    EXPECT_EQ(uint32_t(kills[0].victim), links[1]);
    EXPECT_EQ(kills[0].weapon, grenade());
    EXPECT_EQ(player(1).alive, 0);
    // The kill is counted for a shooter who has already left.
    EXPECT_EQ(player(0).kills, 1);
}

// [SECTION] Pirate Mode through the server's tick

// Two scripted players in a Pirate Mode room on the pirate ship: the red one
// mans the lower cannon, fires at the blue one twice and kills him, leaves,
// mans again and walks away, fires at the hull from the deck and into the
// open sea. Everything is read from what their clients received.
class PirateMode : public test::SeatedRig {
protected:
    // Goes the way of real players: a channel, a room, a ready seat, then StartMatch and LoadDone
    // sent by the clients. Each wait runs the server until the step has taken effect, as the next
    // one builds on it.
    void SetUp() override
    {
        test::SeatedRig::SetUp();
        for (const char* name : {"gunner", "target"})
            soldier(name);
        for (size_t i = 0; i < 2; ++i)
            server.enter_channel(peer(i), 11);
        tln::proto::RoomSettings settings;
        settings.mode = game_mode::pir;
        settings.map = "pirateship";
        settings.goal = 250;
        settings.time_limit = 10;
        settings.max_players = 16;
        room = &server.make_room(peer(0), settings);
        std::string why;
        ASSERT_TRUE(server.join_room(peer(1), *room, false, &why)) << why;
        // Set directly on the seat, so the start asked for next finds the second player ready.
        room->seats[1].ready = 1;
        player(0).send(tln::proto::encode_empty(Msg::StartMatch), rig.t);
        ASSERT_TRUE(rig.run_until([&] { return room->match != nullptr; }));
        // The room owns the match; this plain pointer is good only as long as the room keeps it.
        match = room->match.get();
        for (size_t i = 0; i < 2; ++i)
            player(i).send(tln::proto::encode_empty(Msg::LoadDone), rig.t);
        ASSERT_TRUE(rig.run_until([&] { return match->state == Match::State::playing; }));
        // Finer steps from here on, so that the short flights of the balls are followed closely.
        rig.step_seconds = 1.0 / 120.0;
    }
    MatchPlayer& nth(size_t i) { return match->players.at(links[i]); }
    void stand(size_t i, eng::Vec3 at)
    {
        tln::proto::Input in;
        // One counter serves both soldiers. Each one's own steps still rise, though with gaps.
        in.step = ++step_;
        in.position = at;
        in.state = tln::proto::soldier_on_ground;
        player(i).send(tln::proto::encode_input(in), rig.t);
    }
    void use(size_t i, Action action, uint8_t number, eng::Vec3 aim = {})
    {
        player(i).send(tln::proto::encode_cannon_use({uint8_t(action), number, aim}), rig.t);
    }
    // The received list is not emptied by reading, so a test notes its size beforehand and passes
    // that as from to see only what came later.
    template <class T, class Decode>
    std::vector<T> got(size_t i, Msg id, Decode decode, size_t from)
    {
        const std::vector<eng::net::Bytes> tail(player(i).received.begin() + std::ptrdiff_t(from),
                                                player(i).received.end());
        return decoded<T>(tail, id, decode);
    }
    // The last mode state soldier i got shows cannon `number` manned by `by`
    // (0: free).
    bool shown(size_t i, uint8_t number, uint32_t by)
    {
        // Searches from the newest message back, and the first mode state found decides. If that
        // state does not show the cannon, the answer is false, not that of an older state.
        for (size_t k = player(i).received.size(); k-- > 0;) {
            tln::proto::ModeState s;
            if (!tln::proto::decode_mode_state(player(i).received[k], s)) continue;
            for (const tln::proto::ObjectState& o : s.objects)
                if (o.kind == object_cannon && o.number == number)
                    return uint32_t(o.owner) == by && o.state == (by != 0);
            return false;
        }
        return false;
    }

    Room* room = nullptr;
    Match* match = nullptr;
    // The step of the last Input sent; it is raised before use, so the first one is 1.
    int32_t step_ = 0;
};

TEST_F(PirateMode, ManLeaveAndFireThroughTheServersTick)
{
    // The server has no data folder: the map arrives once the match plays,
    // and its objects are laid then.
    ASSERT_TRUE(match->objects.empty());
    match->map = test::pirate_ship_map();
    // Lets a few ticks run, in which the match finds its map and lays the objects.
    pass(0.1);
    size_t cannons = 0;
    for (const ModeObject& o : match->objects)
        cannons += o.kind == object_cannon;
    ASSERT_EQ(cannons, 6u);
    ASSERT_EQ(nth(0).team, 0);
    ASSERT_EQ(nth(1).team, 1);
    const eng::Vec3 lower = match->find_object(object_cannon, 2)->position;
    stand(0, {lower.x, 0, lower.z + 60});
    // In the line of fire, 600 cm ahead of the cannon, and so about 510 cm from the muzzle.
    stand(1, {lower.x + 600, 0, lower.z});
    pass(2.5); // past the spawn shield

    // Marks where each client's list ends now, so the messages of the set-up are not counted.
    size_t from[2] = {player(0).received.size(), player(1).received.size()};
    use(0, Action::take, 2);
    ASSERT_TRUE(rig.run_until([&] { return shown(1, 2, links[0]); }));

    // Two Fires at once: one shot, which ends at the target.
    use(0, Action::fire, 2, {1, 0, 0});
    use(0, Action::fire, 2, {1, 0, 0});
    pass(1.0);
    for (size_t i = 0; i < 2; ++i) {
        const auto fx = got<tln::proto::CannonFx>(i, Msg::CannonFx, tln::proto::decode_cannon_fx,
                                                  from[i]);
        // One shot per client although two were asked for: the second Fire falls within the
        // reload.
        ASSERT_EQ(fx.size(), 1u) << i;
        EXPECT_EQ(fx[0].start, (eng::Vec3{lower.x + 90, lower.y + 80, lower.z}));
        EXPECT_EQ(fx[0].velocity, (eng::Vec3{1550, 0, 0}));
        const auto blast = got<tln::proto::GrenadeFx>(i, Msg::GrenadeFx,
                                                      tln::proto::decode_grenade_fx, from[i]);
        ASSERT_EQ(blast.size(), 1u) << i;
        EXPECT_LT(gap(blast[0].start, {lower.x + 600, 90, lower.z}), 70.0f);
    }
    const auto hurt =
        got<tln::proto::Damage>(1, Msg::Damage, tln::proto::decode_damage, from[1]);
    ASSERT_EQ(hurt.size(), 1u);
    EXPECT_EQ(uint32_t(hurt[0].attacker), links[0]);
    EXPECT_EQ(hurt[0].zone, cause_blast);
    // The ball ends within 70 cm of the body, where the fall-off still gives about 68, so 60 to 75
    // leaves a little room.
    EXPECT_GE(hurt[0].amount, 60);
    EXPECT_LE(hurt[0].amount, 75);

    // Reloaded: the second ball kills him.
    pass(2.1);
    use(0, Action::fire, 2, {1, 0, 0});
    // The first hit left him at most 40 health, less than a second blast takes.
    ASSERT_TRUE(rig.run_until([&] { return nth(1).deaths == 1; }));
    // The server counts the death first; the Kill message needs a moment more to reach the
    // clients.
    pass(0.2);
    const auto kills = got<tln::proto::Kill>(0, Msg::Kill, tln::proto::decode_kill, from[0]);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(uint32_t(kills[0].killer), links[0]);
    EXPECT_EQ(kills[0].weapon, grenade_weapon());

    // Leave, man again, walk away.
    use(0, Action::leave, 2);
    ASSERT_TRUE(rig.run_until([&] { return shown(1, 2, 0); }));
    use(0, Action::take, 2);
    ASSERT_TRUE(rig.run_until([&] { return shown(1, 2, links[0]); }));
    // He sends no leave: 400 cm is past the distance at which a gunner is let go.
    stand(0, {lower.x, 0, lower.z + 400});
    ASSERT_TRUE(rig.run_until([&] { return shown(1, 2, 0); }));

    // From the deck: one ball into the hull, one into the open sea.
    const eng::Vec3 right = match->find_object(object_cannon, 1)->position;
    stand(0, {right.x, right.y, right.z - 100});
    // His new place must reach the server before he asks for the cannon, or he would still be too
    // far away.
    pass(0.1);
    from[0] = player(0).received.size();
    use(0, Action::take, 1);
    // Sent right behind the take, without waiting for an answer: the server handles the two in
    // order, so he is the gunner when the shot arrives.
    use(0, Action::fire, 1, {1, 0, 0});
    pass(1.0);
    auto blast =
        got<tln::proto::GrenadeFx>(0, Msg::GrenadeFx, tln::proto::decode_grenade_fx, from[0]);
    ASSERT_EQ(blast.size(), 1u);
    EXPECT_NEAR(blast[0].start.x, test::pirate_hull_x, 0.5f);

    const eng::Vec3 left = match->find_object(object_cannon, 0)->position;
    stand(0, {left.x, left.y, left.z - 100});
    pass(0.1);
    from[0] = player(0).received.size();
    use(0, Action::take, 0);
    use(0, Action::fire, 0, {-1, 0, 0});
    pass(0.5);
    // Still flying after half a second, so the empty list further down means that its life ran
    // out, not that it was never fired.
    ASSERT_EQ(match->cannon_balls.size(), 1u);
    // Together with the half second this passes the ball's ten seconds of life.
    pass(10.0);
    EXPECT_TRUE(match->cannon_balls.empty());
    EXPECT_EQ(got<tln::proto::CannonFx>(0, Msg::CannonFx, tln::proto::decode_cannon_fx, from[0])
                  .size(),
              1u);
    // The shot was announced but no explosion followed, so a ball lost at sea ends without a
    // message of its own.
    EXPECT_TRUE(
        got<tln::proto::GrenadeFx>(0, Msg::GrenadeFx, tln::proto::decode_grenade_fx, from[0])
            .empty());
}

} // namespace
} // namespace tlns
