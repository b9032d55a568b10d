// The cannon scenario: a Pirate Mode room on "pirateship", the local soldier
// walked round its third cannon for three views, the cannon manned, aimed
// 12 degrees up and fired, and the ball photographed in the air and the
// cannon loading again.
#include <cmath>
#include <span>

#include "autotest/scenarios/scenario_tables.h"
#include "autotest/stages.h"
#include "client/app.h"
#include "client/world/world.h"
#include "game/proto/match.h"
#include "game/rules/maps.h"

namespace tln::autotest {

namespace {

// Runs as a chain of stage functions, each called step after step until it advances the run or
// finishes it. Room and match start come first; from stage 1202 on, a stage photographs the
// placement made before it and then sets up the next view. The yaw worked out in stage 1201 is
// kept for later placements and for the aim, so those stages depend on 1201 having run. The cannon
// is looked up in the map's table whenever a stage needs its position or facing.
constexpr uint8_t pirate_mode = 11;
constexpr uint8_t used_cannon = 2;
// Has to stay above used_cannon: with at least three entries, index 2 in scenario_cannon is within
// the span.
constexpr size_t least_cannons = 3;
// 12 degrees up: cos and sin of 12 degrees.
constexpr float aim_level = 0.978148f, aim_rise = 0.2079117f;

// Kept from stage 1201 on: the yaw facing the cannon's way.
int kept_yaw = 0;
// Stage 1205: whether the ball was photographed, and when the first ball
// was seen in the air (-1: none yet).
bool ball_photographed = false;
double first_ball_at = -1;

eng::Vec3 along(eng::Vec3 p, eng::Vec3 d, float by)
{
    return {p.x + d.x * by, p.y + d.y * by, p.z + d.z * by};
}

// Null when the world's map has too few cannons for the scenario.
const Cannon* scenario_cannon(const GameWorld& world)
{
    const std::span<const Cannon> cannons = map_cannons(world.settings.map);
    return cannons.size() >= least_cannons ? &cannons[used_cannon] : nullptr;
}

bool in_play(const App& app)
{
    return app.screen == Screen::match && app.world && app.world->ready() && app.world->alive;
}

void use_cannon(App& app, proto::CannonAction action, eng::Vec3 aim)
{
    proto::CannonUse use;
    use.action = uint8_t(action);
    use.cannon = used_cannon;
    use.aim = aim;
    app.session.send_cannon_use(use, true);
}

void make_room(Step& s)
{
    App& app = s.app;
    // The request goes out on the stage's first step only; later steps just wait for the room
    // screen, so one run makes one room.
    if (s.entered) {
        proto::RoomSettings room;
        room.name = "Autotest cannon";
        room.mode = pirate_mode;
        room.map = "pirateship";
        room.max_players = 16;
        room.goal = 5;
        room.time_limit = 5;
        room.third_person = 0;
        room.observers = 1;
        room.join_in_progress = 1;
        room.balance_teams = 1;
        room.night = 0;
        room.bots = 0;
        app.session.create_room(room);
    }
    if (app.screen == Screen::room && s.waited(1.0)) {
        app.session.start_game();
        advance(app, 1201);
    } else if (s.waited(12.0)) {
        error("cannon: the room never opened  <-- FAILED");
        finish(app);
    }
}

void stand_behind(Step& s)
{
    App& app = s.app;
    const Cannon* cannon = in_play(app) ? scenario_cannon(*app.world) : nullptr;
    // A map with too few cannons gives null here just as a match that is not in play does, so both
    // end in the 40 s timeout below.
    if (cannon && s.waited(3.0)) {
        kept_yaw = yaw_facing(cannon->facing.x, cannon->facing.z);
        app.world->place_soldier(along(cannon->position, cannon->facing, -260), float(kept_yaw), -4);
        advance(app, 1202);
    } else if (s.waited(40.0)) {
        error("cannon: the match never began  <-- FAILED");
        finish(app);
    }
}

void stand_aside(Step& s)
{
    App& app = s.app;
    if (!app.world || !s.waited(1.2)) return;
    const Cannon* cannon = scenario_cannon(*app.world);
    if (!cannon) return;
    take_screenshot(app, "C00_cannon_from_behind");
    const eng::Vec3 p = cannon->position, d = cannon->facing;
    // 520 back from the cannon, then 420 along (-d.z, d.x), the level perpendicular of the facing.
    // For a cannon at the origin facing (0, 0, 1) this gives (-420, 0, -520); the way back is
    // (420, 0, 520), which yaw_facing turns into 39 degrees.
    eng::Vec3 side = along(p, d, -520);
    side.x += 420 * -d.z;
    side.z += 420 * d.x;
    float dx = p.x - side.x, dy = p.y - side.y, dz = p.z - side.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Guards the division. With both parts zero yaw_facing answers 0, so the soldier still gets a
    // defined yaw.
    if (length < 1e-8f) {
        dx = dz = 0;
    } else {
        dx /= length;
        dz /= length;
    }
    app.world->place_soldier(side, float(yaw_facing(dx, dz)), -10);
    advance(app, 1206);
}

void stand_beside(Step& s)
{
    App& app = s.app;
    if (!app.world || !s.waited(1.0)) return;
    const Cannon* cannon = scenario_cannon(*app.world);
    if (!cannon) return;
    take_screenshot(app, "C00b_cannon_from_its_side");
    app.world->place_soldier(along(cannon->position, cannon->facing, -70), float(kept_yaw), 12);
    advance(app, 1203);
}

void man_it(Step& s)
{
    App& app = s.app;
    if (!s.waited(1.0)) return;
    take_screenshot(app, "C01_cannon_beside_it");
    use_cannon(app, proto::CannonAction::take, {});
    advance(app, 1204);
}

void fire_it(Step& s)
{
    App& app = s.app;
    if (!app.world || !s.waited(0.8)) return;
    const Cannon* cannon = scenario_cannon(*app.world);
    if (!cannon) return;
    // Read before the shot is sent, so it tells whether the take request of stage 1203 was granted
    // in the 0.8 s since. The shot is sent either way.
    const bool manned = app.world->mans_cannon();
    report("cannon: %s", manned ? "manned" : "NOT manned  <-- FAILED");
    take_screenshot(app, "C02_cannon_manned");
    const double yaw = double(kept_yaw) * M_PI / 180.0;
    use_cannon(app, proto::CannonAction::fire,
               {float(std::sin(yaw)) * aim_level, aim_rise, float(std::cos(yaw)) * aim_level});
    const eng::Vec3 d = cannon->facing;
    // The perpendicular has the opposite sign to the one in stand_aside, so this view lies on the
    // cannon's other side: facing (0, 0, 1) gives an offset of (220, 0, -320).
    eng::Vec3 spot = along(cannon->position, d, -320);
    spot.x += 220 * d.z;
    spot.z += 220 * -d.x;
    app.world->place_soldier(spot, float(kept_yaw), 4);
    advance(app, 1205);
}

void watch_the_ball(Step& s)
{
    App& app = s.app;
    if (s.entered) {
        ball_photographed = false;
        first_ball_at = -1;
    }
    if (!app.world) return;
    const GameWorld& world = *app.world;
    // Set once, on the first step that sees a ball; the -1 mark keeps later steps from moving the
    // time on.
    if (first_ball_at < 0 && !world.cannon_balls.empty()) first_ball_at = app.frame_time;
    if (!ball_photographed) {
        const bool seen = first_ball_at >= 0 && app.frame_time - first_ball_at > 0.25;
        // The picture waits until the ball has flown for more than 0.25 s: a ball first seen at
        // 0.5 s is taken just after 0.75 s. When none has shown by 2.5 s the picture is taken all
        // the same, and the count of 0 fails the check.
        if (seen || (first_ball_at < 0 && s.waited(2.5))) {
            const size_t balls = world.cannon_balls.size();
            check(balls > 0, "cannon: %zu ball(s) in the air", balls);
            report("cannon: the ball is %s", world.describe_cannon_ball().c_str());
            take_screenshot(app, "C03_cannon_ball");
            ball_photographed = true;
        }
        // Returning here keeps the loading picture on a later step than the ball's, even when the
        // ball came late and 2.6 s have already passed.
        return;
    }
    if (s.waited(2.6)) {
        take_screenshot(app, "C04_cannon_loading");
        finish(app);
    }
}

} // namespace

// Tries every whole degree and keeps the one whose direction (sin, cos) has the largest dot
// product with (x, z). Yaw 0 looks along +z and 90 along +x, so (0, -1) gives 180. The length of
// the input does not change the winner, and on a tie the smaller angle stays, which makes (0, 0)
// give 0.
int yaw_facing(float x, float z)
{
    int best = 0;
    double best_match = -1e30;
    for (int a = 0; a < 360; ++a) {
        const double r = double(a) * M_PI / 180.0;
        const double match = double(x) * std::sin(r) + double(z) * std::cos(r);
        if (match > best_match) {
            best_match = match;
            best = a;
        }
    }
    return best;
}

// The cases stand in running order, not number order: 1206 comes between 1202 and 1203. Null means
// the number is not one of this scenario's.
StageCode cannon_stage(int32_t stage)
{
    switch (stage) {
    case 1200: return make_room;
    case 1201: return stand_behind;
    case 1202: return stand_aside;
    case 1206: return stand_beside;
    case 1203: return man_it;
    case 1204: return fire_it;
    case 1205: return watch_the_ball;
    default: return nullptr;
    }
}

} // namespace tln::autotest
