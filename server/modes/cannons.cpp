// Pirate Mode's cannons: a player mans one, aims and fires it; the server
// flies the balls under gravity, stops them at the map's walls or at an
// enemy's body and deals their explosion damage.
//
// A cannon is a mode object of kind 11 laid by the round reset; the balls
// live in `Match::cannon_balls` and move only in the Pirate Mode step of the
// mode tick, so they stand still while the match is not playing. Players are
// visited in id order. Every refused CannonUse is silent. Server thread only.
//
// [SECTION] Helpers
// [SECTION] CannonUse
// [SECTION] Gunners and balls
// [SECTION] Explosion
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/rules/maps.h"
#include "game/rules/movement.h"
#include "server/match/match.h"
#include "server/match/shots.h"
#include "server/match/spawns.h"

namespace tlns {
namespace {

// [SECTION] Helpers

constexpr float man_reach = 210.0f;      // from the cannon, three axes
constexpr float gunner_leash = 250.0f;   // farther and the cannon is let go
constexpr float muzzle_height = 80.0f;
constexpr float muzzle_length = 90.0f;
constexpr float ball_speed = 1550.0f;    // cm/s
constexpr double reload_seconds = 3.0;
constexpr float ball_gravity = 400.0f;   // cm/s²
constexpr double ball_step = 1.0 / 120.0;
constexpr double ball_lifetime = 10.0;
constexpr float body_raise = 90.0f;      // the body point above the feet
constexpr float body_reach = 70.0f;      // a ball this near an enemy's body ends
constexpr float cover_raise = 30.0f;     // the cover ray starts this far above the ball

eng::Vec3 add(eng::Vec3 a, eng::Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
eng::Vec3 scaled(eng::Vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
eng::Vec3 raised(eng::Vec3 v, float by) { return {v.x, v.y + by, v.z}; }

float distance(eng::Vec3 a, eng::Vec3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The grenade the explosions are shown and counted with. The weapon table
// is built in, so one lookup serves the process.
uint16_t cannon_grenade()
{
    static const uint16_t weapon = grenade_weapon();
    return weapon;
}

void let_go(ModeObject& cannon, uint8_t& dirty)
{
    cannon.holder = 0;
    cannon.state = 0;
    dirty = 1;
}

} // namespace

// [SECTION] CannonUse

void Match::use_cannon(MatchPlayer& player, const tln::proto::CannonUse& use, double now)
{
    if (settings.mode != game_mode::pir) return;
    ModeObject* cannon = nullptr;
    for (ModeObject& o : objects)
        if (o.kind == object_cannon && o.index == use.cannon) cannon = &o;
    if (!cannon) return;

    switch (tln::proto::CannonAction(use.action)) {
    case tln::proto::CannonAction::take: {
        if (cannon->holder != 0 || !(distance(player.position, cannon->position) <= man_reach))
            return;
        for (ModeObject& o : objects)
            if (o.kind == object_cannon && o.holder == player.id) let_go(o, objects_dirty);
        cannon->holder = player.id;
        cannon->state = 1;
        objects_dirty = 1;
        return;
    }
    case tln::proto::CannonAction::leave:
        if (cannon->holder == player.id) let_go(*cannon, objects_dirty);
        return;
    case tln::proto::CannonAction::fire: {
        if (cannon->holder != player.id || now < cannon->timer) return;
        const eng::Vec3 d = tln::cannon_aim({cannon->position, cannon->home}, use.aim);
        const eng::Vec3 muzzle =
            add(raised(cannon->position, muzzle_height), scaled(d, muzzle_length));
        const eng::Vec3 velocity = scaled(d, ball_speed);

        tln::proto::CannonFx fx;
        fx.cannon = cannon->index;
        fx.gunner = int32_t(player.id);
        fx.start = muzzle;
        fx.velocity = velocity;
        broadcast(tln::proto::encode_cannon_fx(fx), true, 0);

        CannonBall ball;
        ball.position = muzzle;
        ball.velocity = velocity;
        ball.shooter = player.id;
        ball.team = player.team;
        ball.launched = now;
        cannon_balls.push_back(ball);
        cannon->timer = now + reload_seconds;
        objects_dirty = 1;
        return;
    }
    }
}

// [SECTION] Gunners and balls

void Match::update_cannons(double now, double dt)
{
    for (ModeObject& o : objects) {
        if (o.kind != object_cannon || o.holder == 0) continue;
        const MatchPlayer* gunner = find_player(o.holder);
        if (!gunner || !gunner->alive || !(distance(gunner->position, o.position) <= gunner_leash))
            let_go(o, objects_dirty);
    }

    // By index: an explosion's damage may end the round or the match, and
    // the list is only ever changed here and by the round reset.
    size_t i = 0;
    while (i < cannon_balls.size()) {
        if (state != State::playing) return;
        if (now - cannon_balls[i].launched > ball_lifetime) {
            cannon_balls.erase(cannon_balls.begin() + std::ptrdiff_t(i));
            continue;
        }
        bool ended = false;
        double remaining = dt;
        while (remaining > 0 && !ended) {
            CannonBall& ball = cannon_balls[i];
            const double step = std::min(ball_step, remaining);
            ball.velocity.y -= ball_gravity * float(step);
            const eng::Vec3 next = add(ball.position, scaled(ball.velocity, float(step)));
            if (map) {
                const eng::CollisionHit hit = map->world.ray_cast(ball.position, next);
                if (hit.fraction < 1.0f) {
                    ball.position = hit.point;
                    ended = true;
                    break;
                }
            }
            ball.position = next;
            for (const auto& [id, p] : players)
                if (!p.left && p.alive && p.team != 3 && p.team != ball.team &&
                    distance(raised(p.position, body_raise), ball.position) < body_reach) {
                    ended = true;
                    break;
                }
            remaining -= step;
        }
        if (!ended) {
            ++i;
            continue;
        }
        // Out of the list before it deals damage, so nothing the damage
        // sets off can meet it again.
        const CannonBall ball = cannon_balls[i];
        cannon_balls.erase(cannon_balls.begin() + std::ptrdiff_t(i));
        explode_cannon_ball(ball, now);
    }
}

// [SECTION] Explosion

void Match::explode_cannon_ball(const CannonBall& ball, double now)
{
    const uint16_t grenade = cannon_grenade();
    tln::proto::GrenadeFx fx;
    fx.thrower = int32_t(ball.shooter);
    fx.weapon = int16_t(grenade);
    fx.start = ball.position;
    fx.velocity = {};
    fx.burst = 1;
    broadcast(tln::proto::encode_grenade_fx(fx), true, 0);

    // Not find_player, which passes over leavers: a gunner who has left
    // stays a player of the match, and his balls still count.
    const auto shooter = players.find(ball.shooter);
    if (shooter == players.end()) return;
    std::vector<uint32_t> victims;
    for (const auto& [id, p] : players)
        if (id != ball.shooter && !p.left && p.alive && is_enemy(shooter->second, p))
            victims.push_back(id);
    for (uint32_t id : victims) {
        MatchPlayer* victim = find_player(id);
        const auto by = players.find(ball.shooter);
        if (!victim || by == players.end() || !victim->alive) continue;
        const eng::Vec3 body = raised(victim->position, body_raise);
        int32_t damage = tln::blast_damage(distance(body, ball.position));
        if (damage <= 0) continue;
        if (map && map->world.ray_cast(raised(ball.position, cover_raise), body).fraction < 1.0f)
            damage /= 2;
        apply_damage(by->second, *victim, damage, cause_blast, grenade, now, true, 0);
    }
}

} // namespace tlns
