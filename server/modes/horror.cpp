// The undead's skills in the two horror modes: the speed, jump and Search
// times, Black Fog's smoke, Self Bomb once a round, Crush, Drilling, Throw
// and Snatch, each with its slot's cooldown and the ModeEvent that tells the
// players; and the target search of the aimed skills.
//
// Every refusal is silent and changes nothing. A skill's damage goes through
// the match's own blast and damage paths, so kills, infections and the end
// of a round follow from it as from any hit. Server thread only.
//
// [SECTION] Rules without a match
// [SECTION] Skills
// [SECTION] Targets
#include "server/modes/horror.h"

#include <algorithm>
#include <cmath>

#include "game/proto/match_world.h"
#include "game/rules/items.h"
#include "game/rules/movement.h"
#include "server/match/match.h"
#include "server/match/shots.h"
#include "server/match/spawns.h"

namespace tlns {

namespace {

constexpr float degrees_to_radians = 0.017453292f;

// Where the skills' blasts and smoke start, above the feet.
constexpr float self_bomb_raise = 80;
constexpr float crush_raise = 40;
constexpr float smoke_raise = 30;
// Where a cone target is aimed at, above his feet.
constexpr float target_raise = 90;
// Above the snatched place, so the ground search starts clear of the floor.
constexpr float snatch_ground_raise = 30;
constexpr float snatch_distance = 150;

constexpr float self_bomb_damage = 150, self_bomb_radius = 600;
constexpr int32_t self_bomb_own_damage = 0x100000;
constexpr float crush_damage = 60, crush_radius = 400;
constexpr int32_t drilling_damage = 80;
constexpr float drilling_range = 600, drilling_angle = 25;
constexpr float throw_range = 2500;
constexpr float throw_damage = 70, throw_radius = 300;
constexpr float snatch_range = 1500, snatch_angle = 20;
// Self Bomb's slot never comes back within the round.
constexpr double spent_for_the_round = 1e9;
constexpr double least_cooldown = 0.5;

eng::Vec3 add(eng::Vec3 a, eng::Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
eng::Vec3 sub(eng::Vec3 a, eng::Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
eng::Vec3 scale(eng::Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(eng::Vec3 a, eng::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(eng::Vec3 a) { return std::sqrt(dot(a, a)); }
eng::Vec3 raised(eng::Vec3 a, float by) { return {a.x, a.y + by, a.z}; }

bool undead(const MatchPlayer& p) { return p.role == role_host_zombie || p.role == role_zombie; }

} // namespace

// [SECTION] Rules without a match

uint16_t first_smoke_weapon(std::span<const tln::WeaponInfo> catalogue)
{
    for (const tln::WeaponInfo& w : catalogue)
        if (w.grenade == tln::grenade_smoke) return w.id;
    return tln::no_weapon;
}

uint16_t smoke_weapon()
{
    static const uint16_t smoke = first_smoke_weapon(tln::weapons());
    return smoke;
}

int skill_slot(uint8_t horror_class, uint8_t skill)
{
    if (skill == 0) return -1;
    const tln::HorrorClassInfo& row = tln::horror_class_info(horror_class);
    for (int slot = 4; slot >= 0; --slot)
        if (row.skills[slot] == skill) return slot;
    return -1;
}

eng::Vec3 skill_direction(eng::Vec3 aim, float yaw, float pitch)
{
    eng::Vec3 d = aim;
    if (dot(aim, aim) < 1e-6f) {
        const float y = yaw * degrees_to_radians, p = pitch * degrees_to_radians;
        d = {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
    }
    const float n = length(d);
    // Also the answer to floats that are not finite: no direction at all.
    if (!(n > 1e-8f)) return {};
    return scale(d, 1.0f / n);
}

// [SECTION] Skills

void Match::use_skill(MatchPlayer& user, uint8_t skill, eng::Vec3 aim, double now)
{
    if (!user.alive || !undead(user)) return;
    const int slot = skill_slot(user.horror_class, skill);
    if (slot < 0 || now < user.skill_ready_at[size_t(slot)]) return;

    const eng::Vec3 d = skill_direction(aim, user.yaw, user.pitch);
    const eng::Vec3 eye = raised(user.position, tuning.stand_eye);
    const tln::HorrorSkillInfo& info = tln::horror_skill_info(skill);
    const uint32_t user_id = user.id;
    eng::Vec3 where = user.position;
    uint32_t other = 0;

    switch (skill) {
    case horror_skill::super_speed: user.speed_until = now + info.duration; break;
    case horror_skill::super_jump: user.jump_until = now + info.duration; break;
    case horror_skill::search: user.search_until = now + info.duration; break;
    case horror_skill::black_fog: {
        const uint16_t smoke = smoke_weapon();
        if (smoke == tln::no_weapon) break;
        tln::proto::GrenadeFx fx;
        fx.thrower = int32_t(user.id);
        fx.weapon = int16_t(smoke);
        fx.start = raised(user.position, smoke_raise);
        fx.burst = 1;
        broadcast(tln::proto::encode_grenade_fx(fx), true, 0);
        break;
    }
    case horror_skill::self_bomb: {
        if (user.self_bomb_used) return;
        user.self_bomb_used = 1;
        send_mode_event(event_skill_used, user.id, user.team, skill, user.position, 0);
        blast(user, raised(user.position, self_bomb_raise), self_bomb_damage, knife_weapon(),
              self_bomb_radius, now);
        // The blast's kills ran the mode's hooks: the record is looked up again.
        MatchPlayer* self = find_player(user_id);
        if (!self) return;
        if (self->alive)
            apply_damage(*self, *self, self_bomb_own_damage, cause_blast, tln::no_weapon, now,
                         true, 0);
        self->skill_ready_at[size_t(slot)] = now + spent_for_the_round;
        return;
    }
    case horror_skill::crush:
        blast(user, raised(user.position, crush_raise), crush_damage, knife_weapon(), crush_radius,
              now);
        break;
    case horror_skill::drilling:
        if (MatchPlayer* target =
                nearest_enemy_in_cone(user, eye, d, drilling_range, drilling_angle)) {
            const uint32_t target_id = target->id;
            apply_damage(user, *target, drilling_damage, cause_blast, knife_weapon(), now, true,
                         0);
            if (const MatchPlayer* hit = find_player(target_id)) {
                where = hit->position;
                other = target_id;
            }
        }
        break;
    case horror_skill::throw_blast: {
        eng::Vec3 end = add(eye, scale(d, throw_range));
        if (map) {
            const eng::CollisionHit wall = map->world.ray_cast(eye, end);
            if (wall.fraction < 1.0f) end = wall.point;
        }
        uint32_t victim = 0;
        int zone = 0;
        float distance = 0;
        if (bot_hit_test(user, eye, d, victim, zone, length(sub(end, eye)), distance))
            end = add(eye, scale(d, distance));
        blast(user, end, throw_damage, knife_weapon(), throw_radius, now);
        where = end;
        break;
    }
    case horror_skill::snatch: {
        MatchPlayer* target = nearest_enemy_in_cone(user, eye, d, snatch_range, snatch_angle);
        if (!target) return;
        eng::Vec3 h{d.x, 0, d.z};
        if (dot(h, h) < 1e-6f) h = {0, 0, 1};
        h = scale(h, 1.0f / length(h));
        eng::Vec3 place{user.position.x + snatch_distance * h.x, user.position.y,
                        user.position.z + snatch_distance * h.z};
        if (map) place = tln::ground_below(tuning, map->world, raised(place, snatch_ground_raise));
        target->position = place;
        if (target->is_bot()) {
            target->motion.pos = place;
            target->motion.vel = {};
        }
        where = place;
        other = target->id;
        break;
    }
    default: return;
    }

    MatchPlayer* self = find_player(user_id);
    if (!self) return;
    self->skill_ready_at[size_t(slot)] = now + std::max(least_cooldown, double(info.cooldown));
    send_mode_event(event_skill_used, self->id, self->team, skill, where, other);
}

// [SECTION] Targets

MatchPlayer* Match::nearest_enemy_in_cone(const MatchPlayer& user, eng::Vec3 eye,
                                          eng::Vec3 direction, float range, float half_angle)
{
    const float d_length = length(direction);
    if (!(d_length > 1e-8f)) return nullptr;
    const float least_cosine = std::cos(half_angle * degrees_to_radians);
    float best = range;
    MatchPlayer* result = nullptr;
    for (auto& [id, p] : players) {
        if (id == user.id || !p.alive || p.left || !is_enemy(user, p)) continue;
        const eng::Vec3 aim = raised(p.position, target_raise);
        const eng::Vec3 to = sub(aim, eye);
        const float dist = length(to);
        if (!(dist <= best) || dist < 1.0f) continue;
        if (dot(direction, to) / (d_length * dist) < least_cosine) continue;
        if (map && map->opaque.ray_cast(eye, aim).fraction < 1.0f) continue;
        result = &p;
        best = dist;
    }
    return result;
}

} // namespace tlns
