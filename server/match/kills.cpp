// Kills, special points (feats), spawns and the weapons that lie on the
// ground. Server thread only.
//
// [SECTION] Kill rules: chains, points, the SP cap, dropped rounds
// [SECTION] Kill
// [SECTION] Feats
// [SECTION] Spawn
// [SECTION] Dropped weapons
#include "server/match/kills.h"

#include <algorithm>

#include "game/proto/round_score.h"
#include "game/rules/radio.h"
#include "server/match/match.h"

namespace tlns {

// [SECTION] Kill rules

uint32_t next_kill_streak(uint32_t streak, double last_kill_at, double now)
{
    // Each gap is measured from the previous kill, not from the start of the chain: kills at 10.0,
    // 12.5 and 15.4 make a streak of 3. A gap of exactly 3.0 seconds starts again at 1.
    return now - last_kill_at < kill_chain_window ? streak + 1 : 1;
}

uint16_t chain_flag(uint32_t streak)
{
    if (streak >= 4) return tln::proto::kill_chain;
    if (streak == 3) return tln::proto::kill_triple;
    if (streak == 2) return tln::proto::kill_double;
    return 0;
}

// A streak sets just one chain flag, so the double and triple bonuses do not add up. A head shot
// as second kill gives 2 + 1 + 1 = 4, as fourth kill 2 + 1 + 2 = 5.
int kill_points(uint16_t flags)
{
    int points = 2;
    for (uint16_t one : {tln::proto::kill_head_shot, tln::proto::kill_throwing,
                         tln::proto::kill_melee, tln::proto::kill_double})
        if (flags & one) points += 1;
    if (flags & (tln::proto::kill_triple | tln::proto::kill_chain)) points += 2;
    return points;
}

uint16_t add_special_sp(uint16_t earned, uint32_t feat_sp)
{
    // The sum is taken in 64 bits so that it cannot wrap before the cap applies: 59900 plus 200
    // gives 60000.
    return uint16_t(std::min<uint64_t>(uint64_t(earned) + feat_sp, special_sp_max));
}

uint16_t death_drop_rounds(const tln::WeaponInfo& weapon)
{
    return std::min(weapon.magazine, dropped_rounds_max);
}

uint16_t dropped_clip(const tln::WeaponInfo& weapon, uint16_t clip)
{
    return std::min(weapon.magazine, clip);
}

uint16_t dropped_reserve(const tln::WeaponInfo& weapon, uint16_t reserve)
{
    // With a reserve of 90 and a magazine of 30 there is room for 150, so a claim of 400 is cut to
    // 150. The general limit of 999 applies on top.
    const uint32_t room = uint32_t(weapon.reserve) + 2u * weapon.magazine;
    return uint16_t(std::min<uint32_t>({reserve, room, dropped_rounds_max}));
}

namespace {

constexpr uint8_t mode_training = 7;
constexpr uint8_t mode_team_slayer = 8;
constexpr uint8_t team_observer = 3;

bool undead(const MatchPlayer& p)
{
    return p.role == role_host_zombie || p.role == role_zombie;
}

// Counters of the match report stop at their top rather than wrap.
void add_to(uint16_t& counter, int amount)
{
    counter = uint16_t(std::min<int>(counter + amount, 0xFFFF));
}

// Every present enemy is down by this killer's hand, and there were at least
// three of them.
bool killed_every_enemy(const std::map<uint32_t, MatchPlayer>& players, const MatchPlayer& attacker)
{
    size_t enemies = 0;
    for (const auto& [id, p] : players) {
        if (p.left || p.team == team_observer || p.team == attacker.team) continue;
        // The latest victim counts too, because kill() clears his alive mark and sets killed_by
        // before it asks. One enemy alive, or downed by someone else, settles it.
        if (p.alive || p.killed_by != attacker.id) return false;
        ++enemies;
    }
    return enemies >= 3;
}

} // namespace

// [SECTION] Kill

void Match::kill(MatchPlayer& attacker, MatchPlayer& victim, uint16_t weapon, uint16_t flags,
                 double now)
{
    const bool self = &attacker == &victim;
    const uint8_t mode = settings.mode;
    if (victim.role == role_captain && !self) flags |= kill_captain;
    if (mode == mode_team_slayer && attacker.rage_until > now && !self)
        flags |= tln::proto::kill_spawn_period;
    if ((flags & tln::proto::kill_through_wall) && !self) add_to(attacker.wall_kills, 1);

    // The victim is marked dead before anything is scored, since the check for a whole enemy team
    // down reads this mark.
    victim.alive = 0;
    victim.health = 0;
    victim.death_position = {victim.position, victim.yaw};
    add_to(victim.deaths, 1);

    if (!undead(victim) && mode != mode_training) {
        // At most one weapon falls: slot 0 if it holds a known weapon, else slot 1. The drop also
        // empties that slot and sends its Rearm, which therefore goes out ahead of the Kill
        // message.
        for (uint8_t slot : {uint8_t(0), uint8_t(1)}) {
            const tln::WeaponInfo* carried = tln::weapon_by_id(victim.loadout.weapons[slot]);
            if (!carried) continue;
            const uint16_t rounds = death_drop_rounds(*carried);
            drop_weapon(victim, slot, rounds, rounds, victim.death_position.position, now);
            break;
        }
    }

    // -1 means no respawn is scheduled. A bot that bot_respawns_soon picks gets the short delay
    // even in a mode without respawns.
    victim.respawn_at = mode_info.respawn ? now + respawn_delay : -1;
    if (victim.is_bot() && bot_respawns_soon(victim))
        victim.respawn_at = now + bot_quick_respawn_delay;

    const tln::WeaponInfo* info = tln::weapon_by_id(weapon);
    // Killing oneself or a team mate brings no points, streak, feats or assists. The victim's
    // death has been counted above in either case.
    if (self) {
        flags |= tln::proto::kill_self;
    } else if (mode_info.teams && attacker.team == victim.team) {
        flags |= tln::proto::kill_team;
        add_to(attacker.team_kills, 1);
    } else {
        add_to(attacker.kills, 1);
        if (victim.is_bot()) add_to(attacker.bot_kills, 1);
        if (attacker.is_bot()) add_to(victim.bot_deaths, 1);
        if (flags & tln::proto::kill_head_shot) add_to(attacker.headshots, 1);
        // The streak needs the time of the previous kill, so last_kill_at may only be overwritten
        // after this. The chain flag has to be in flags before kill_points reads them further
        // down.
        attacker.kill_streak = next_kill_streak(attacker.kill_streak, attacker.last_kill_at, now);
        flags |= chain_flag(attacker.kill_streak);
        attacker.last_kill_at = now;
        // Counts every kill from the second of a chain on, so a chain of four adds 3.
        if (attacker.kill_streak >= 2) add_to(attacker.multi_kills, 1);
        if (info && info->weapon_class < attacker.class_kills.size())
            add_to(attacker.class_kills[info->weapon_class], 1);
        // Revenge is for killing whoever killed this attacker last. Clearing last_killer lets each
        // death be avenged once; the victim then remembers this attacker for his own revenge.
        if (attacker.last_killer == victim.id) {
            flags |= tln::proto::kill_revenge;
            attacker.last_killer = 0;
        }
        victim.last_killer = attacker.id;

        if (mode != mode_training && !undead(attacker)) {
            victim.killed_by = attacker.id;
            victim.killed_at = now;
            add_to(attacker.round_kills, 1);
            if (!first_kill_done) {
                first_kill_done = 1;
                award(attacker, feat_first_kill);
            }
            // Compared for equality, so the feat comes when the count reaches three and not again
            // with the fourth kill.
            if (attacker.round_kills == 3) award(attacker, feat_three_kills);
            if (info && info->slot == tln::slot_secondary) {
                add_to(attacker.round_pistol_kills, 1);
                if (attacker.round_pistol_kills == 2) award(attacker, feat_two_secondary_kills);
            }
            if ((flags & tln::proto::kill_melee) && !attacker.round_knife_feat) {
                attacker.round_knife_feat = 1;
                award(attacker, feat_knife_kill);
            }
            if (attacker.kills == 20) award(attacker, feat_twenty_kills);
            // The attacker can already be dead when his hit lands. If this victim killed him at
            // 100.0 and dies at 102.5, both earn the feat; at 103.5 neither does.
            if (!attacker.alive && attacker.killed_by == victim.id &&
                now - attacker.killed_at <= love_shot_window) {
                award(attacker, feat_love_shot);
                award(victim, feat_love_shot);
            }
            // Must follow the assignment of killed_by above, or the enemy just killed would make
            // the check fail.
            if (mode_info.teams && !mode_info.respawn && killed_every_enemy(players, attacker))
                award(attacker, feat_kill_all);
        }

        add_to(attacker.score, kill_points(flags));
        // Damage of exactly 40 earns an assist, 39 does not. The list is emptied on spawn, so
        // damage from an earlier life does not count.
        for (const auto& [from, amount] : victim.damage_taken) {
            if (from == attacker.id || from == victim.id || amount < assist_damage_min) continue;
            if (MatchPlayer* helper = find_player(from)) add_to(helper->assists, 1);
        }
    }

    tln::proto::Kill message;
    message.killer = int32_t(attacker.id);
    message.victim = int32_t(victim.id);
    message.weapon = weapon;
    message.flags = flags;
    message.killer_health = uint16_t(std::clamp<int32_t>(attacker.health, 0, 0xFFFF));
    broadcast(tln::proto::encode_kill(message), true, 0);

    // Runs with the final flags, after the Kill message is out. The scores go last so that they
    // include whatever on_kill changes in them.
    on_kill(attacker, victim, weapon, flags, now);
    send_scores();
}

// [SECTION] Feats

void Match::award(MatchPlayer& player, uint8_t feat)
{
    if (player.left || player.team == team_observer || settings.mode == mode_training) return;
    // A feat number beyond the table falls back to row 0, which keeps the lookup in range.
    const uint8_t row = feat < tln::special_point_feat_count ? feat : 0;
    const uint32_t sp = tln::special_point_feat(row).points;
    player.special_sp = add_special_sp(player.special_sp, sp);
    add_to(player.missions, 1);
    // Bots collect the points and the mission count like anyone else, but have no client to tell.
    if (player.is_bot()) return;
    tln::proto::SpecialPoint point;
    point.player = int32_t(player.id);
    point.feat = row;
    // Carries the feat's own worth, not what the cap let through: at 59990 earned, a feat of 50 is
    // sent as 50 while the total stops at 60000.
    point.sp = uint16_t(std::min<uint32_t>(sp, 0xFFFF));
    send_to(player.id, tln::proto::encode_special_point(point), true);
}

// [SECTION] Spawn

void Match::spawn(MatchPlayer& player, double now)
{
    if (player.team == team_observer) return;
    player.alive = 1;
    player.falling = 0;
    player.sprayed = 0;
    player.respawn_at = -1;
    player.spawned_at = now;
    player.damage_taken.clear();
    player.sight.clear();
    player.velocity = {};

    tln::proto::Spawn record;
    record.id = int32_t(player.id);
    // Successive spawns step three places on: slot 2 gets 2, then 5, then 8. Respawn modes add a
    // random 0 to 7. An index past 255 wraps when it is narrowed to a byte.
    uint32_t index = player.slot + 3u * player.spawn_count;
    if (mode_info.respawn) index += rng() & 7u;
    // The wire carries the index in one byte.
    record.spawn = uint8_t(index);
    ++player.spawn_count;
    record.force = player.force;
    record.loadout = player.owned_loadout;
    record.health = 100;
    record.placed = 0;

    // Team, health and loadout are copied only after this call, so that what place_spawn decides
    // reaches both the player's state and the message.
    place_spawn(player, record, now);
    record.team = player.team;
    player.health = record.health;
    // The maximum never falls below 100: a spawn with 150 health has 150, one with 60 can still go
    // up to 100.
    player.max_health = std::max<int32_t>(record.health, 100);
    player.loadout = record.loadout;

    // The server moves bots itself, so they need a start position here: the ground under a placed
    // spot, else one that place_bot finds from the spawn index.
    if (player.is_bot()) {
        player.motion = {};
        const eng::Vec3 start = record.placed && map
                                    ? tln::ground_below(tuning, map->world, record.position)
                                    : place_bot(player, record.spawn);
        player.motion.pos = start;
        player.position = start;
        respawn_brain(player, record);
    }
    if (record.placed) player.position = record.position;

    broadcast(tln::proto::encode_spawn(record), true, 0);
}

// [SECTION] Dropped weapons

void Match::drop_weapon(MatchPlayer& player, uint8_t slot, uint16_t clip, uint16_t reserve,
                        eng::Vec3 position, double now)
{
    if (slot >= player.loadout.weapons.size()) return;
    const uint16_t weapon = player.loadout.weapons[slot];
    const tln::WeaponInfo* info = tln::weapon_by_id(weapon);
    // Only primary and secondary weapons can lie on the ground; for other kinds, or an empty slot,
    // nothing changes.
    if (!info || info->slot > tln::slot_secondary) return;

    eng::Vec3 at = position;
    if (map) {
        // The ray starts 30 above the position so that a floor level with it is still hit, and
        // reaches 3000 below. Without a hit the weapon stays where it was dropped.
        const eng::CollisionHit hit = map->world.ray_cast(
            {position.x, position.y + 30, position.z}, {position.x, position.y - 3000, position.z});
        if (hit.fraction < 1.0f) at = hit.point;
    }
    ModeObject dropped;
    dropped.kind = object_dropped_weapon;
    dropped.team = 2;
    dropped.holder = weapon;
    dropped.position = at;
    dropped.radius = dropped_weapon_radius;
    dropped.timer = now + dropped_weapon_life;
    dropped.started = now;
    dropped.side = 2;
    dropped.clip = dropped_clip(*info, clip);
    dropped.reserve = dropped_reserve(*info, reserve);
    objects.push_back(dropped);

    size_t lying = 0;
    // Counted with the new weapon included. Each drop adds one, so removing a single weapon at 25
    // is enough to get back to 24.
    for (const ModeObject& o : objects)
        lying += o.kind == object_dropped_weapon;
    if (lying > dropped_weapons_max) {
        // Objects keep their order of arrival, so the first one lay longest.
        for (auto it = objects.begin(); it != objects.end(); ++it) {
            if (it->kind != object_dropped_weapon) continue;
            objects.erase(it);
            break;
        }
    }

    // The slot is emptied only now, since the weapon was read from it above. The Rearm with weapon
    // -1 tells every client that it is empty.
    player.loadout.weapons[slot] = tln::Loadout::empty;
    tln::proto::Rearm rearm;
    rearm.player = int32_t(player.id);
    rearm.slot = slot;
    rearm.weapon = -1;
    broadcast(tln::proto::encode_rearm(rearm), true, 0);
    objects_dirty = 1;
}

void Match::pick_up_weapon(MatchPlayer& player, const tln::proto::PickUpWeapon& ammunition,
                           double now)
{
    size_t nearest = objects.size();
    // Starts at the squared reach, 140 * 140 = 19600, so the search needs no separate range check
    // and no square roots.
    float best = dropped_weapon_radius * dropped_weapon_radius;
    for (size_t i = 0; i < objects.size(); ++i) {
        const ModeObject& o = objects[i];
        if (o.kind != object_dropped_weapon) continue;
        const float dx = o.position.x - player.position.x;
        const float dy = o.position.y - player.position.y;
        const float dz = o.position.z - player.position.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d <= best) { // on a tie the later one wins
            best = d;
            nearest = i;
        }
    }
    if (nearest == objects.size()) return;
    // A copy, because the erase removes the element and drop_weapon below may make the vector
    // reallocate.
    const ModeObject picked = objects[nearest];
    objects.erase(objects.begin() + std::ptrdiff_t(nearest));
    const tln::WeaponInfo* info = tln::weapon_by_id(uint16_t(picked.holder));
    if (!info) return;

    const uint8_t slot = info->slot != 0 ? 1 : 0;
    // The old weapon takes the place of the one picked up. It must be dropped before the slot is
    // overwritten, and its Rearm for an empty slot must precede the one for the new weapon, or
    // clients would end up with nothing in hand.
    if (player.loadout.weapons[slot] != tln::Loadout::empty)
        drop_weapon(player, slot, ammunition.magazine[slot], ammunition.reserve[slot],
                    picked.position, now);
    player.loadout.weapons[slot] = info->id;
    tln::proto::Rearm rearm;
    rearm.player = int32_t(player.id);
    rearm.slot = slot;
    rearm.weapon = int16_t(info->id);
    // These rounds were already limited when the weapon was dropped, so they are handed over as
    // they are.
    rearm.magazine = picked.clip;
    rearm.reserve = picked.reserve;
    broadcast(tln::proto::encode_rearm(rearm), true, 0);
    objects_dirty = 1;
}

} // namespace tlns
