// Shots, hits and damage: the Shoot of a gun or of a thrown explosive, the
// ShotFx that shows it, the check of every claimed hit against reach, sight
// and walls, the server's own trace of single shots at soldiers the shooter
// cannot see, and apply_damage, through which every kind of damage reaches a
// player. Server thread only.
//
// [SECTION] The numbers of a hit (pure, match/shots.h)
// [SECTION] Shoot
// [SECTION] Claimed hits
// [SECTION] Blasts and the server's own trace
// [SECTION] Damage

#include "server/match/shots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <random>
#include <vector>

#include "game/proto/match_world.h"
#include "game/rules/forces.h"
#include "game/rules/movement.h"
#include "server/match/match.h"
#include "server/maps/server_map.h"
#include "server/maps/sight.h"

namespace tlns {

// [SECTION] The numbers of a hit

float zone_factor(const tln::WeaponInfo& weapon, int zone)
{
    switch (zone) {
    case 1:
        return weapon.head;
    case 4:
        return 0.9f;
    case 5:
        return weapon.leg;
    default:
        return 1.0f;
    }
}

float damage_at(const tln::WeaponInfo& weapon, int zone, float distance)
{
    // The zone factor goes in before the falloff: a 40-damage weapon on zone 4 starts from 36.
    float damage = weapon.damage * zone_factor(weapon, zone);
    const float start = weapon.falloff_start;
    // The second condition keeps the division below from dividing by zero: a weapon whose range
    // does not exceed its falloff start keeps full damage at every distance.
    if (distance > start && weapon.range > start) {
        const float t = std::clamp((distance - start) / (weapon.range - start), 0.0f, 1.0f);
        // With a falloff start of 1000, a range of 3000 and a minimum of 0.5, a hit at 2000 has t
        // = 0.5 and keeps 0.75 of the damage. Beyond the range the clamp holds it at 0.5, which
        // matters because shot_reach admits hits farther out than the range.
        damage *= (weapon.falloff_min - 1.0f) * t + 1.0f;
    }
    return damage;
}

int hit_damage(float damage, float factor)
{
    // The test is written as a negated "less than" so that NaN takes the early return too; NaN is
    // not above 0, so it yields 1.
    const float d = damage * factor;
    // A non-finite or huge product cannot come from the catalog; held so the
    // conversion stays defined.
    if (!(d < 1e9f)) return d > 0 ? 1000000000 : 1;
    // 12.5 becomes 13; 0.4 rounds to 0 and is lifted to 1, so an accepted hit always costs
    // something before armour.
    return std::max(1, int(std::lround(d)));
}

float shot_reach(const tln::WeaponInfo& weapon)
{
    // A melee reach of 150 allows 360 between the feet, and a gun with a range of 4000 allows
    // 5300.
    if (weapon.weapon_class == tln::class_melee) return weapon.melee_range * 1.6f + 120.0f;
    return weapon.range * 1.25f + 300.0f;
}

double fire_interval(const tln::WeaponInfo& weapon)
{
    // 600 rpm is a cycle of 0.1 s, so shots may follow each other after 0.07 s. An rpm below 1
    // counts as 1, which keeps the division finite and gives 42 s.
    return 60.0 / std::max(double(weapon.rpm), 1.0) * 0.7;
}

int glanced_zone(int zone, uint8_t role, uint8_t force, const tln::RollFn& roll)
{
    // Returning here, before the roll, leaves the random sequence untouched by body hits and by
    // undead victims.
    if (zone != 1 || role == 2 || role == 3) return zone;
    const tln::ForceInfo* info = tln::force_by_id(force);
    if (!info || !(info->avoid_headshot > 0.0f)) return zone;
    // An avoidance of 0.25 turns about one head hit in four into zone 2, which then has neither
    // the head factor nor the head-shot flag.
    return info->avoid_headshot > roll() ? 2 : zone;
}

namespace {

int reduced(int amount, float fraction)
{
    // A fraction of 0.3 leaves 35 of 50; a fraction of 1 or more still leaves 1.
    return std::max(1, int(std::lround((1.0f - fraction) * float(amount))));
}

} // namespace

int armoured_damage(int amount, int cause, uint8_t role, uint8_t force,
                    std::span<const uint16_t> worn, const tln::RollFn& roll)
{
    if (role == 2 || role == 3) return amount;
    if (const tln::ForceInfo* info = tln::force_by_id(force)) {
        // The grouping differs from that of the worn parts below: cause 3 meets the lower defence
        // here but the upper one there.
        const bool upper = cause == 1 || cause == 2 || cause == 4;
        amount = reduced(amount, upper ? info->upper_defense : info->lower_defense);
    }
    if (!worn.empty()) {
        const tln::Defense which = cause == 1   ? tln::Defense::head
                                   : cause == 5 ? tln::Defense::lower
                                                : tln::Defense::upper;
        // The two defences compound and are rounded in between: 100 against 0.2 and then 0.1
        // becomes 80 and then 72, not 70.
        amount = reduced(amount, tln::sum_part_stat(worn, force, which, roll));
    }
    return amount;
}

uint16_t kill_flags_of(uint16_t flags, bool weapon_hit, int cause, const tln::WeaponInfo* weapon)
{
    const int weapon_class = weapon ? weapon->weapon_class : -1;
    // In this file only explode passes weapon_hit as true; claimed and traced hits pass false. A
    // blast can therefore never earn the head-shot flag, nor a bullet the explosive one.
    if (weapon_hit) {
        if (weapon_class == tln::class_throwing && !(flags & damage_not_explosive))
            flags |= damage_explosive;
    } else if (cause == cause_head) {
        flags |= damage_head_shot;
    }
    // Tested apart from the branches above, so a knife to the head carries both the knife and the
    // head-shot flag.
    if (weapon_class == tln::class_melee) flags |= damage_knife;
    return flags;
}

float aim_swing(float yaw_now, float pitch_now, float yaw_then, float pitch_then)
{
    // Turning from yaw 350 to 10 gives -160 here, 200 after the correction and 20 at the end, not
    // 340. fmod keeps the sign of its first argument, which is why a negative remainder needs the
    // extra 360.
    float turn = std::fmod(yaw_now - yaw_then + 180.0f, 360.0f);
    if (turn < 0) turn += 360.0f;
    turn -= 180.0f;
    return std::fabs(turn) + std::fabs(pitch_now - pitch_then);
}

// [SECTION] Shoot

namespace {

inline constexpr double throw_fuse_min = 0.3; // s from the throw to its blast
inline constexpr double throw_fuse_max = 10.0;
inline constexpr float throw_blast_reach = 4500.0f; // cm from the throw's origin
// Widens only explode's first pick of candidates; the plain radius still decides who is hurt.
inline constexpr float blast_margin = 60.0f;        // cm around the radius

eng::Vec3 sub(eng::Vec3 a, eng::Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
eng::Vec3 add(eng::Vec3 a, eng::Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
eng::Vec3 scaled(eng::Vec3 a, float k)
{
    return {a.x * k, a.y * k, a.z * k};
}
// Heights go along y, the vertical axis here; soldiers' positions are at their feet.
eng::Vec3 raised(eng::Vec3 a, float h)
{
    return {a.x, a.y + h, a.z};
}
float length(eng::Vec3 a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
float distance(eng::Vec3 a, eng::Vec3 b)
{
    return length(sub(a, b));
}

// The cast keeps the low eight bits of the input flags, which is the part the stance height
// functions are given.
uint8_t stance_of(const MatchPlayer& p)
{
    return uint8_t(p.input_flags);
}

// The grenade's flight, followed in these steps until it first meets the
// world: at most throw_flight_steps of them, so a blast costs at most twice
// that many ray casts.
inline constexpr float throw_flight_step = 0.05f; // s
// As a float the step lies slightly above 0.05, so the quotient falls just short of 200 and
// truncates to 199 steps, about 9.95 s of flight.
inline constexpr int throw_flight_steps = int(throw_fuse_max / throw_flight_step);
inline constexpr float throw_contact_backoff = 5.0f; // cm off the surface it met

bool clear_between(const eng::CollisionTree& world, eng::Vec3 a, eng::Vec3 b)
{
    return world.ray_cast(a, b).fraction >= 1.0f;
}

// Whether the blast point lies along the throw: in a free line from its
// origin, from a point of its flight, or from where that flight first met
// the world (a bounce or a roll from there). What a wall stands between is
// never reached.
bool throw_reaches(const eng::CollisionTree& world, const PendingThrow& thrown, eng::Vec3 blast,
                   float gravity)
{
    const eng::Vec3 target = raised(blast, 10.0f); // off the floor it lies on
    eng::Vec3 at = thrown.origin;
    // The straight line is tried first because it costs a single ray cast and spares the whole
    // flight when it is free.
    if (clear_between(world, at, target)) return true;
    eng::Vec3 velocity = thrown.velocity;
    for (int i = 0; i < throw_flight_steps; ++i) {
        // Half of the step's gravity goes in before the move and half after it, so each point lies
        // on the true parabola. With a gravity of 1000 and a level throw, the first step drops
        // 1.25, the same as half of 1000 times 0.05 squared.
        velocity.y -= gravity * throw_flight_step * 0.5f;
        const eng::Vec3 next = add(at, scaled(velocity, throw_flight_step));
        velocity.y -= gravity * throw_flight_step * 0.5f;
        const eng::CollisionHit hit = world.ray_cast(at, next);
        // The first contact ends the search either way: bounces are not followed, and one ray from
        // the contact point to the target gives the answer.
        if (hit.fraction < 1.0f) {
            const eng::Vec3 path = sub(next, at);
            const float len = length(path);
            // The backoff is turned into a fraction of this step: 5 cm of a 50 cm step is 0.1, so
            // a hit at 0.5 casts from 0.4. Without it the ray would start on the surface just met.
            // The cap at the hit's own fraction keeps the point from falling behind the start of
            // the step.
            const float back = len > 0 ? std::min(throw_contact_backoff / len, hit.fraction) : 0;
            return clear_between(world, add(at, scaled(path, hit.fraction - back)), target);
        }
        at = next;
        if (clear_between(world, at, target)) return true;
    }
    return false;
}

// The first of the six slots that holds the weapon, or -1.
int slot_holding(const tln::Loadout& loadout, uint16_t weapon)
{
    for (size_t i = 0; i < loadout.weapons.size(); ++i)
        if (loadout.weapons[i] == weapon) return int(i);
    return -1;
}

} // namespace

void Match::on_shoot(MatchPlayer& shooter, const tln::proto::Shoot& shoot, double now)
{
    const uint16_t weapon_id = uint16_t(shoot.weapon);
    const tln::WeaponInfo* weapon = tln::weapon_by_id(weapon_id);
    if (!weapon) return;

    // For a thrown weapon this message reports the blast, not a shot. It is handled ahead of the
    // alive test, so a grenade still goes off after its thrower has died, and it uses neither the
    // loadout check nor the fire clock.
    if (weapon->weapon_class == tln::class_throwing) {
        auto pending = std::find_if(shooter.throws.begin(), shooter.throws.end(),
                                    [&](const PendingThrow& t) { return t.weapon == weapon_id; });
        if (pending == shooter.throws.end()) return;
        // Copied because the erase below ends the life of the list's entry, while its origin, time
        // and velocity are still needed.
        const PendingThrow thrown = *pending;
        // Taken off the list before the checks, so one throw allows one blast report at most, even
        // if that report is then refused for its fuse, distance or path.
        shooter.throws.erase(pending);
        const double fuse = now - thrown.time;
        if (fuse < throw_fuse_min || fuse > throw_fuse_max ||
            distance(shoot.end, thrown.origin) > throw_blast_reach)
            return;
        if (map && !throw_reaches(map->world, thrown, shoot.end, tuning.gravity)) return;
        shooter.spawn_protected_until = 0;
        // No ShotFx: the others saw the GrenadeFx of the throw.
        explode(shooter, *weapon, shoot.end, now);
        return;
    }

    if (!shooter.alive) return;
    if (slot_holding(shooter.loadout, weapon_id) < 0) return;
    // The catalog's slots are 0..3; a slot beyond shares the last clock.
    const size_t clock = std::min<size_t>(weapon->slot, shooter.fired_at.size() - 1);
    // A shot that comes too early is dropped whole: no effect, no hits, no counters. The clock
    // belongs to the slot, so weapons of the same slot delay each other.
    if (now - shooter.fired_at[clock] < fire_interval(*weapon)) return;
    // Moved only by accepted shots; a refused one does not push back the next.
    shooter.fired_at[clock] = now;

    shooter.spawn_protected_until = 0;
    // update_sight reads this time: for a while after firing, a shooter at middle range is seen
    // without a sight test.
    shooter.fired_last_at = now;
    ++shooter.shots;
    // A weapon carried but not part of the owned loadout counts as a shot and adds no weapon use.
    const int owned = slot_holding(shooter.owned_loadout, weapon_id);
    if (owned >= 0) ++shooter.weapon_uses[size_t(owned)];

    tln::proto::ShotFx fx;
    fx.shooter = int32_t(shooter.id);
    fx.weapon = shoot.weapon;
    fx.origin = shoot.origin;
    fx.end = shoot.end;
    // Sent before the hits are applied, because sees depends on who is alive and a kill would
    // change who receives the effect.
    send_shot_fx(shooter, fx, now);

    check_hits(shooter, *weapon, shoot.hits, now);

    const eng::Vec3 path = sub(shoot.end, shoot.origin);
    // The server's own trace runs only when the client claimed nothing, so one bullet cannot be
    // counted by both paths. Weapons with several pellets are left to their claims.
    if (shoot.hits.empty() && weapon->pellets <= 1 && length(path) > 1.0f) {
        const eng::Vec3 eye =
            raised(shooter.position, tln::Stance::height(tuning, stance_of(shooter)));
        // The trace starts at the eye the server knows, not at the claimed origin; the claim
        // supplies only the direction, since trace_unseen takes its length from the weapon's
        // range.
        trace_unseen(shooter, *weapon, eye, add(eye, path), now);
    }
}

void Match::send_shot_fx(const MatchPlayer& shooter, const tln::proto::ShotFx& fx, double now)
{
    const eng::net::Bytes bytes = tln::proto::encode_shot_fx(fx);
    // Recorded before the receivers are chosen, so a shot that nobody is sent is recorded all the
    // same.
    record(bytes);
    // Who gets it is settled now, where everyone stands at the shot; it
    // leaves with the next snapshot (send_held_fx).
    const uint32_t index = uint32_t(held_fx.size());
    bool sent = false;
    for (const auto& [id, other] : players) {
        if (id == shooter.id || other.left || other.is_bot()) continue;
        if (sees(other, shooter, now) ||
            distance(other.position, shooter.position) <= shot_fx_range) {
            held_fx_to.emplace_back(id, index);
            sent = true;
        }
    }
    // The index handed to the receivers is the place this push fills, so it must happen if anyone
    // was listed and once only. With three effects held, the receivers got index 3 and the bytes
    // land there.
    if (sent) held_fx.push_back(bytes);
}

// [SECTION] Claimed hits

namespace {

// Gathers a shot's hits on one target, so that apply_damage runs once per target: one armour roll,
// one Damage message and at most one kill for a whole load of pellets.
struct TargetDamage {
    uint32_t target = 0;
    // Wide because a single hit can reach 1000000000 and three of those no longer fit in 32 bits;
    // the sum is capped at that value when applied.
    int64_t damage = 0;
    uint8_t zone = 0;
    uint16_t flags = 0;
};

} // namespace

void Match::check_hits(MatchPlayer& shooter, const tln::WeaponInfo& weapon,
                       std::span<const tln::proto::ShotHit> hits, double now)
{
    const float power = float(tln::penetration_limit(weapon));
    const float eye_height = tln::Stance::height(tuning, stance_of(shooter));
    const eng::Vec3 eye = raised(shooter.position, eye_height);
    const float reach = shot_reach(weapon);

    const size_t allowed = std::max<size_t>(weapon.pellets, 1);
    // A weapon with 8 pellets and 10 claims has its first 8 examined; the surplus adds one
    // rejection, however large it is.
    if (hits.size() > allowed) {
        ++shooter.rejected_hits;
        hits = hits.first(allowed);
    }

    // At most 16 targets, so a small array kept in claim order does.
    std::array<TargetDamage, shot_hits_examined_max> per_target;
    size_t targets = 0;

    for (const tln::proto::ShotHit& hit : hits) {
        MatchPlayer* target = find_player(uint32_t(hit.target));
        // Claims dropped here, for a teammate or for distance do not count as rejected; only a
        // failed test of sight and walls does, besides the surplus above.
        if (!target || target->left || !target->alive || target == &shooter) continue;
        if (mode_info.teams && target->team == shooter.team) continue;
        const float range = distance(target->position, shooter.position);
        if (range > reach) continue;

        bool accepted = false;
        float factor = 1.0f;
        uint16_t flags = 0;
        if (map) {
            const float h = tln::stance_height(tuning, stance_of(*target));
            eng::Vec3 point = hit.point;
            // A claimed point too far from the middle of the body is replaced, not refused. For a
            // height of 180 the middle is at 90 and the replacement at 108, and the wall test then
            // aims there.
            if (distance(point, raised(target->position, 0.5f * h)) > claimed_point_slack)
                point = raised(target->position, 0.6f * h);
            const auto seen_until = shooter.sight.find(target->id);
            const bool seen = seen_until != shooter.sight.end() && seen_until->second > now;
            // A lambda so that the sight test is paid for only when the sight memory does not
            // already settle the matter.
            auto visible = [&] { return line_of_sight(shooter, *target, now).visible; };
            if (hit.wall == 0 && (seen || visible())) {
                accepted = true;
            } else {
                // Measured from the server's eye position to the point. Above 0 is the wall
                // pierced, which weakens the hit; 0 means nothing stands between, and the hit
                // counts in full even if the claim named a wall; below 0 the shot does not get
                // through. A weapon without piercing power goes straight to -1.
                const float thickness =
                    power > 0 ? tln::wall_thickness(map->world, eye, point, power) : -1.0f;
                if (thickness > 0) {
                    accepted = true;
                    factor = tln::penetration_factor(thickness, power);
                    flags = damage_through_wall;
                } else if (thickness == 0) {
                    accepted = true;
                } else {
                    // Reached with a claimed wall of 0 only if the target was neither remembered
                    // nor visible, so that case stays refused. A claim that does name a wall
                    // passes here, at full damage, if the target is both remembered and in plain
                    // sight.
                    accepted = hit.wall != 0 && seen && visible();
                }
            }
        } else if (hit.wall == 0) {
            accepted = true;
        } else {
            // Without a map the claimed wall is all there is to judge.
            if (!(power > 0) || float(hit.wall) > power) continue;
            accepted = true;
            factor = tln::penetration_factor(float(hit.wall), power);
            flags = damage_through_wall;
        }
        if (!accepted) {
            ++shooter.rejected_hits;
            continue;
        }
        ++shooter.hits;
        // Uses the claimed zone, before glancing, so a head hit that the victim's force turns
        // aside still counts as a snap.
        if (hit.zone == 1) count_snap(shooter, now);
        const int zone = hit_zone(*target, hit.zone);

        TargetDamage* entry = nullptr;
        for (size_t i = 0; i < targets; ++i)
            if (per_target[i].target == target->id) entry = &per_target[i];
        if (!entry) {
            entry = &per_target[targets++];
            *entry = TargetDamage{target->id, 0, 0, 0};
        }
        entry->damage += hit_damage(damage_at(weapon, zone, range), factor);
        // The first zone stands until a head hit replaces it: 5, 1, 2 ends as 1. The zone becomes
        // the cause for the whole sum, so a single head pellet decides the armour and the
        // head-shot flag for all of them.
        if (zone == 1 || entry->zone == 0) entry->zone = uint8_t(zone);
        entry->flags |= flags;
    }

    // Damage is applied in the order of player ids, whatever the order of the claims. Only the
    // filled entries are sorted.
    std::sort(per_target.begin(), per_target.begin() + targets,
              [](const TargetDamage& a, const TargetDamage& b) { return a.target < b.target; });
    for (size_t i = 0; i < targets; ++i) {
        // Looked up afresh, since damage to an earlier target may have changed the players in the
        // meantime.
        MatchPlayer* target = find_player(per_target[i].target);
        if (!target || target->left) continue;
        const int32_t amount = int32_t(std::min<int64_t>(per_target[i].damage, 1000000000));
        apply_damage(shooter, *target, amount, per_target[i].zone, weapon.id, now, false,
                     per_target[i].flags);
    }
}

void Match::count_snap(MatchPlayer& shooter, double now)
{
    // The reference aim is the one of the last quarter second that lies
    // farthest from the aim now: a flick onto a head in that time shows.
    float widest = 0;
    for (const AimSample& a : shooter.aim_history) {
        // A little over a quarter second, so a sample exactly that old is not lost to rounding.
        if (now - a.time > 0.251) continue;
        widest = std::max(widest, aim_swing(shooter.yaw, shooter.pitch, a.yaw, a.pitch));
    }
    // A yaw turn of 20 degrees with 15 of pitch sums to 35 and counts.
    if (widest >= 30.0f) ++shooter.snap_headshots;
}

int Match::hit_zone(const MatchPlayer& victim, int zone)
{
    return glanced_zone(zone, victim.role, victim.force, [] { return random_unit(); });
}

namespace {

// The generator is shared by every match of the process, so each draw and each seeding holds this
// lock.
std::mutex unit_mutex;

// Under unit_mutex.
std::mt19937& unit_generator()
{
    // Built at the first call and seeded from the system; seed_random_unit replaces that state to
    // get a repeatable sequence.
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

float Match::random_unit()
{
    const std::lock_guard<std::mutex> lock(unit_mutex);
    return float(unit_generator()()) * 0x1p-32f;
}

void Match::seed_random_unit(uint32_t seed)
{
    const std::lock_guard<std::mutex> lock(unit_mutex);
    unit_generator().seed(seed);
}

// [SECTION] Blasts and the server's own trace

void Match::explode(MatchPlayer& thrower, const tln::WeaponInfo& weapon, eng::Vec3 point,
                    double now)
{
    // Written so that NaN returns as well. A throwing weapon without damage or radius ends here,
    // its pending throw already used up.
    if (!(weapon.damage > 0) || !(weapon.blast_radius > 0)) return;
    const float radius = weapon.blast_radius;
    // Chosen before any damage: a blast hits those who stood in it.
    std::vector<uint32_t> candidates;
    for (const auto& [id, p] : players)
        if (!p.left && p.alive && p.team != 3 &&
            distance(p.position, point) <= radius + blast_margin)
            candidates.push_back(id);
    for (uint32_t id : candidates) {
        MatchPlayer* p = find_player(id);
        // Checked again because an earlier candidate's damage may have changed this one since the
        // list was made.
        if (!p || p->left || !p->alive) continue;
        const float d = distance(p->position, point);
        if (d > radius) continue;
        if (map) {
            const float h = tln::stance_height(tuning, stance_of(*p));
            const eng::Vec3 from = raised(point, 10.0f);
            // Trunk, head and shins: for a height of 180, at 99, 168 and 15. One free line is
            // enough, so someone half behind cover still takes the full share for his distance.
            const eng::Vec3 body[3] = {raised(p->position, 0.55f * h),
                                       raised(p->position, h - 12.0f), raised(p->position, 15.0f)};
            bool reached = false;
            for (const eng::Vec3& b : body)
                if (map->world.ray_cast(from, b).fraction >= 1.0f) {
                    reached = true;
                    break;
                }
            if (!reached) continue;
        }
        // With a radius of 500, a distance of 250 gives half the damage; 480 would give 0.04 and
        // is held at a tenth.
        const float share = std::clamp(1.0f - d / std::max(radius, 1.0f), 0.1f, 1.0f);
        const int32_t damage = int32_t(std::lround(std::min(share * weapon.damage, 1e9f)));
        // The thrower and his teammates are not left out of the candidates; apply_damage decides
        // about them through team_guard.
        apply_damage(thrower, *p, damage, cause_blast, weapon.id, now, true, 0);
    }
}

void Match::trace_unseen(MatchPlayer& shooter, const tln::WeaponInfo& weapon, eng::Vec3 start,
                         eng::Vec3 end, double now)
{
    const float power = float(tln::penetration_limit(weapon));
    if (!map || !(power > 0)) return;
    const eng::Vec3 path = sub(end, start);
    const float len = length(path);
    if (!(len >= 1.0f)) return;
    const eng::Vec3 dir = scaled(path, 1.0f / len);
    // A zero component gets a huge finite number instead of infinity, since infinity times zero
    // would put NaN into the intersection test.
    auto inverse = [](float v) { return v != 0 ? 1.0f / v : 1e30f; };
    const eng::Vec3 inv{inverse(dir.x), inverse(dir.y), inverse(dir.z)};

    // Starts at the weapon's range, so soldiers beyond it are not considered. After the loop it is
    // the distance used for the wall test and the falloff.
    float nearest = weapon.range;
    int zone = 0;
    MatchPlayer* victim = nullptr;
    for (auto& [id, p] : players) {
        if (id == shooter.id || p.left || !p.alive) continue;
        if (mode_info.teams && p.team == shooter.team) continue;
        // Soldiers the shooter can see are left to the client's claims; the trace covers only
        // those he was not shown.
        if (sees(shooter, p, now)) continue;
        if (tln::hit_soldier(start, inv, p.position, stance_of(p), tuning, nearest, zone))
            victim = &p;
    }
    if (!victim) return;
    const float thickness =
        tln::wall_thickness(map->world, start, add(start, scaled(dir, nearest)), power);
    // Unlike a refused claim, a trace stopped by a wall adds nothing to the rejected hits: the
    // client claimed nothing.
    if (thickness < 0) return;
    ++shooter.hits;
    const int32_t damage =
        hit_damage(damage_at(weapon, zone, nearest), tln::penetration_factor(thickness, power));
    apply_damage(shooter, *victim, damage, zone, weapon.id, now, false,
                 thickness > 0 ? damage_through_wall : 0);
}

// [SECTION] Damage

void Match::apply_damage(MatchPlayer& attacker, MatchPlayer& victim, int32_t amount, int cause,
                         uint16_t weapon, double now, bool weapon_hit, uint16_t flags)
{
    if (amount <= 0 || !victim.alive) return;
    // Keeps off damage from others only; a soldier can still hurt himself right after spawning.
    if (&victim != &attacker && now - victim.spawned_at < spawn_shield_seconds) return;
    if (!(flags & damage_unchanged)) {
        // The mode's rules come before the armour and may cancel the hit. Armour leaves at least
        // 1, so no second test is needed after it.
        amount = adjust_damage(attacker, victim, amount, weapon, weapon_hit, now);
        if (amount <= 0) return;
        amount = armoured_damage(amount, cause, victim.role, victim.force, victim.items,
                                 [] { return random_unit(); });
    }
    const bool own_side = &victim == &attacker || (mode_info.teams && attacker.team == victim.team);
    // Only a blast can be stopped here; direct hits on teammates were already skipped by
    // check_hits and trace_unseen.
    if (weapon_hit && own_side && victim.team_guard) return;

    // May fall below zero: 20 health less 35 is stored as -15 and sent as 0. The attacker's tally
    // keeps the full 35.
    victim.health -= amount;
    victim.damage_taken[attacker.id] += amount;

    tln::proto::Damage damage;
    damage.attacker = int32_t(attacker.id);
    damage.victim = int32_t(victim.id);
    damage.amount = uint16_t(std::min(amount, 65535));
    damage.health = uint16_t(std::clamp(victim.health, 0, 65535));
    damage.zone = uint8_t(cause);
    damage.from = attacker.position;
    // Sent before kill runs, so the deadly Damage goes out ahead of whatever the kill sends.
    broadcast(tln::proto::encode_damage(damage), true, 0);

    if (victim.health <= 0)
        kill(attacker, victim, weapon,
             kill_flags_of(flags, weapon_hit, cause, tln::weapon_by_id(weapon)), now);
}

} // namespace tlns
