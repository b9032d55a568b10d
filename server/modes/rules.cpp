// What a kill, a hit and the end of a round's time mean in each mode: the
// kill hook's scores, captains, infections, ranks, tags and pirate points;
// the mode's share of every damage; who wins when the time runs out or when
// a side is gone. The match core calls these at fixed points.
//
// [SECTION] Rules without a match
// [SECTION] Kills
// [SECTION] Damage
// [SECTION] Round outcomes
// [SECTION] Helpers
//
// Server thread only (the rules are pure).
#include "server/modes/rules.h"

#include <algorithm>
#include <cmath>

#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/match/kills.h"
#include "server/match/spawns.h"

namespace tlns {

// [SECTION] Rules without a match

uint16_t add_side_score(uint16_t score, uint32_t amount)
{
    // The sum is made in 64 bits because `amount` may fill 32: 65530 + 10 gives 65540 and is
    // stored as 65535 instead of wrapping to 4.
    return uint16_t(std::min<uint64_t>(uint64_t(score) + amount, side_score_max));
}

uint8_t infection_rank(uint32_t infections)
{
    if (infections < 2) return 1;
    if (infections < 5) return 2;
    return 3;
}

int32_t evolved_health(int32_t health, int32_t max_health)
{
    // The quarter is a whole-number division: health 100 of 150 rises by 37 to 137, under a top of
    // 225. Health already above the top comes down to it.
    const int64_t raised = int64_t(health) + max_health / 4;
    const int64_t top = int64_t(max_health) + max_health / 2;
    // One and a half times a large maximum can exceed 32 bits, so the result is clamped before the
    // cast.
    return int32_t(std::clamp<int64_t>(std::min(raised, top), INT32_MIN, INT32_MAX));
}

uint8_t captain_share_winner(int64_t red_health, int64_t red_max, int64_t blue_health,
                             int64_t blue_max)
{
    // Shares are compared, not sums, so sides with different numbers of captains can be weighed:
    // 300 of 400 and 150 of 200 are both 0.75 and give 2.
    const double red = red_max > 0 ? double(std::max<int64_t>(red_health, 0)) / double(red_max) : 0;
    const double blue =
        blue_max > 0 ? double(std::max<int64_t>(blue_health, 0)) / double(blue_max) : 0;
    if (red - blue > 0.001) return 0;
    if (blue - red > 0.001) return 1;
    return 2;
}

namespace {

// These values also index the two-element arrays in round_timeout and round_goal, and
// captain_share_winner returns the same numbers; `team_none` lies above both, so `team >
// team_blue` filters it out.
constexpr uint8_t team_red = 0;
constexpr uint8_t team_blue = 1;
constexpr uint8_t team_none = 2;
constexpr uint8_t mission_dual = 4;
constexpr uint8_t knife_class = 6;
constexpr uint8_t boss_class = 3;

constexpr uint8_t event_captain_down = 11;
constexpr uint8_t event_infected = 12;
constexpr uint8_t event_rank_gained = 23;

// Goes by role alone, not by team, so it must be asked before an infection rewrites the victim's
// role.
bool undead(const MatchPlayer& p)
{
    return p.role == role_host_zombie || p.role == role_zombie;
}

bool horror(uint8_t mode)
{
    return mode == game_mode::hor || mode == game_mode::hr2;
}

void add_count(uint16_t& counter, uint32_t amount)
{
    counter = uint16_t(std::min<uint64_t>(uint64_t(counter) + amount, 0xFFFF));
}

// An upright cylinder: the object's own radius bounds x and z, `reach_height` bounds y in both
// directions, and the edges count as inside.
bool in_reach(const eng::Vec3& at, const ModeObject& o)
{
    const float dx = at.x - o.position.x;
    const float dz = at.z - o.position.z;
    return std::sqrt(dx * dx + dz * dz) <= o.radius &&
           std::fabs(at.y - o.position.y) <= reach_height;
}

// Null when there is no bomb. The pointer leads into the vector, so it must not be kept across an
// insertion or removal.
const ModeObject* first_bomb(const std::vector<ModeObject>& objects)
{
    for (const ModeObject& o : objects)
        if (o.kind == object_bomb) return &o;
    return nullptr;
}

void clear_skills(MatchPlayer& p)
{
    p.skill_ready_at = {};
    p.self_bomb_used = 0;
}

} // namespace

// [SECTION] Kills

void Match::on_kill(MatchPlayer& killer, MatchPlayer& victim, uint16_t weapon, uint16_t flags,
                    double now)
{
    (void)weapon;
    const eng::Vec3 died_at = victim.death_position.position;

    // What the victim held: the item drops where he fell, a defuse stops, a
    // bomb still being planted is gone.
    bool planting = false;
    // Bombs being planted are only noted here and erased after the loop, since erasing inside it
    // would invalidate the iteration.
    for (ModeObject& o : objects) {
        if (o.holder != victim.id) continue;
        if (o.kind == object_item && o.state == 1) {
            drop_item(o, died_at, now);
        } else if (o.kind == object_bomb && o.state == 3) {
            // The bomb goes back from being defused to lying armed. Its timer is left alone, so
            // the interrupted defuse wins no extra time, and the next one starts from zero
            // progress.
            o.state = 2;
            o.holder = 0;
            o.progress = 0;
        } else if (o.kind == object_bomb && o.state == 1) {
            planting = true;
        }
    }
    if (planting)
        std::erase_if(objects, [&](const ModeObject& o) {
            return o.kind == object_bomb && o.state == 1 && o.holder == victim.id;
        });

    const int points = kill_points(flags);
    // Suicides and team kills earn no scores or counts, but the death still has its effect on the
    // victim below, such as a captain's loss.
    const bool counts = &killer != &victim && !(flags & tln::proto::kill_team);
    auto add_side = [&](uint32_t amount) {
        if (killer.team == team_red) red_score = add_side_score(red_score, amount);
        if (killer.team == team_blue) blue_score = add_side_score(blue_score, amount);
    };
    // Both roles are read before the switch, because an infection changes `victim.role` on the
    // way.
    const bool killer_undead = undead(killer);
    const bool victim_undead = undead(victim);

    switch (settings.mode) {
    case game_mode::tdm:
        if (counts) add_side(uint32_t(points));
        // A mirror of the player's score as it stands on entry; this case adds only to the side's
        // score.
        killer.mode_counts[0] = killer.score;
        break;
    case game_mode::snp:
        if (counts) add_side(1);
        break;
    case game_mode::ctc:
    case game_mode::cpt:
        if (victim.role != role_captain) {
            if (settings.mode == game_mode::cpt) victim.respawn_at = now + captain_mode_respawn;
            break;
        }
        // A negative time means no return: round_goal takes a dead player as waiting only when
        // `respawn_at` is above 0.
        victim.respawn_at = -1;
        if (counts) add_count(killer.mode_counts[0], 1);
        send_mode_event(event_captain_down, victim.id, victim.team, 0, died_at, killer.id);
        // CTC ends with the first captain down, even by his own hand, since `counts` is not asked.
        // In CPT, round_goal decides once a side has no captain left alive.
        if (settings.mode == game_mode::ctc) {
            const uint8_t winner = victim.team == team_red    ? team_blue
                                   : victim.team == team_blue ? team_red
                                                              : team_none;
            end_round_for(winner, reason_objective, now);
        }
        break;
    case game_mode::hor:
        // Out for the round by default; only a rebirth or an infection below replaces this with a
        // time.
        victim.respawn_at = -1;
        if (!counts) break;
        if (killer_undead && !victim_undead) {
            // A rebirth item is used up in place of the infection: the victim keeps role and team,
            // returns after 1 s where he fell, and the killer gets no count.
            if (consume_horror_item(victim, item_rebirth)) {
                victim.respawn_at = now + rebirth_delay;
                victim.respawn_in_place = 1;
                break;
            }
            add_count(killer.mode_counts[1], 1);
            add_count(killer.infections, 1);
            victim.horror_class = uint8_t(tln::force_body_kind(victim.force));
            victim.role = role_zombie;
            // From here the victim counts as red, so round_goal no longer sees a human in him, and
            // as a waiting undead he keeps his new side in play.
            victim.team = team_red;
            victim.speed_until = victim.jump_until = victim.search_until = 0;
            clear_skills(victim);
            objects_dirty = 1;
            victim.respawn_at = now + infected_delay;
            victim.respawn_in_place = 1;
            send_mode_event(event_infected, victim.id, team_red, 0, died_at, killer.id);
        } else if (!killer_undead && victim_undead) {
            add_count(killer.mode_counts[0], 1);
        }
        break;
    case game_mode::ts:
        if (counts) {
            // Revenge and rage add up: a revenge kill during rage gives the killer 3 more points
            // and his side the kill's points plus 3. The plain points are not added to
            // `killer.score` here.
            int bonus = 0;
            if (flags & tln::proto::kill_revenge) bonus += 1;
            if (killer.rage_until > now) bonus += 2;
            add_count(killer.score, uint32_t(bonus));
            add_side(uint32_t(points + bonus));
            killer.death_streak = 0;
            add_count(killer.opponents[victim.id].kills, 1);
            add_count(victim.opponents[killer.id].deaths, 1);
            ModeObject tag;
            tag.kind = object_tag;
            tag.state = 0;
            tag.team = team_none;
            tag.position = died_at;
            tag.radius = tag_radius;
            tag.timer = now + tag_life;
            objects.push_back(tag);
            // New tags go to the back, so the first one found has lain longest. One kill adds one
            // tag, so removing a single tag when a 13th appears keeps the limit.
            const auto tags = std::count_if(objects.begin(), objects.end(), [](const ModeObject& o) {
                return o.kind == object_tag;
            });
            if (size_t(tags) > tags_max)
                objects.erase(std::find_if(objects.begin(), objects.end(), [](const ModeObject& o) {
                    return o.kind == object_tag;
                }));
        }
        // Grows on every death, suicides included, and stops at the top because signed overflow is
        // undefined.
        if (victim.death_streak < INT32_MAX) ++victim.death_streak;
        killer.mode_counts[0] = killer.score;
        victim.mode_counts[0] = victim.score;
        break;
    case game_mode::hr2: {
        victim.respawn_at = -1;
        // Undead get a new class choice however they died, and so does a freshly infected human. A
        // human lost to suicide or a team kill keeps -1 and gets none.
        bool choose_again = victim_undead;
        if (counts && killer_undead && !victim_undead) {
            // The break leaves the whole switch, so a reborn human skips the class choice below.
            if (consume_horror_item(victim, item_rebirth)) {
                victim.respawn_at = now + rebirth_delay;
                victim.respawn_in_place = 1;
                break;
            }
            add_count(killer.mode_counts[1], 1);
            add_count(killer.infections, 1);
            const uint8_t rank = infection_rank(killer.infections);
            // Each rank pays out once: the second infection lifts level 1 to 2, the third and
            // fourth change nothing, the fifth brings 3. At 600 health of 1000, a gain gives 850.
            if (rank > killer.level) {
                killer.level = rank;
                killer.health = evolved_health(killer.health, killer.max_health);
                send_mode_event(event_rank_gained, killer.id, team_red, rank, {}, 0);
            }
            victim.role = role_zombie;
            victim.horror_class = boss_class;
            victim.team = team_red;
            victim.speed_until = victim.jump_until = victim.search_until = 0;
            victim.damage_boost_until = victim.lifesteal_until = victim.clear_sight_until = 0;
            victim.skill_ready_at = {};
            objects_dirty = 1;
            if (victim.is_bot()) {
                static constexpr uint8_t classes[4] = {3, 5, 6, 4};
                // A bot's class is drawn for it. The last entry, 4, is open only from level 2,
                // because a lower level draws from the first three.
                victim.chosen_class = classes[draw_random() % (victim.level < 2 ? 3u : 4u)];
            }
            send_mode_event(event_infected, victim.id, team_red, 0, died_at, killer.id);
            choose_again = true;
        } else if (counts && !killer_undead && victim_undead) {
            add_count(killer.mode_counts[0], 1);
        }
        if (choose_again) {
            victim.choosing_class = victim.is_bot() ? 0 : 1;
            // Choice and respawn share one moment, 6 s on, which replaces the -1 set above. A bot
            // gets the same delay without being asked.
            victim.choose_until = victim.respawn_at = now + class_choice_again;
        }
        break;
    }
    case game_mode::pir:
        if (!counts) break;
        add_side(1);
        {
            // The place of the victim's death decides, not the killer's position. Such a kill is
            // worth 3 pirate points instead of 1, while the side score rises by 1 either way.
            bool near_stronghold = false;
            for (const ModeObject& o : objects) {
                if (o.kind != object_stronghold || !in_reach(died_at, o)) continue;
                if (o.team == killer.team || o.side == victim.team) {
                    near_stronghold = true;
                    break;
                }
            }
            add_count(killer.pirate_points, near_stronghold ? 3 : 1);
            if (near_stronghold) add_count(killer.mode_counts[1], 1);
            killer.mode_counts[0] = killer.pirate_points;
        }
        break;
    default: // SB, TRN, OCC, TB
        break;
    }
    // Reached from every case, since their breaks leave only the switch.
    objects_dirty = 1;
}

// [SECTION] Damage

int32_t Match::adjust_damage(MatchPlayer& attacker, MatchPlayer& victim, int32_t amount,
                             uint16_t weapon, bool weapon_hit, double now)
{
    const bool self = &attacker == &victim;
    // Spawn protection stops other players' damage but not what a player does to himself.
    if (!self && victim.spawn_protected_until > now) return 0;
    double d = amount;
    // An undead's knife-class strike discards the incoming amount. In HR2 the class's claw damage
    // grows by 15% a level, so level 3 deals 1.3 times the base; elsewhere it is a flat 50. An
    // unknown weapon keeps its amount.
    if (!weapon_hit && undead(attacker)) {
        const tln::WeaponInfo* info = tln::weapon_by_id(weapon);
        if (info && info->weapon_class == knife_class) {
            if (settings.mode == game_mode::hr2)
                d = tln::horror_class_info(attacker.horror_class).claw_damage *
                    ((attacker.level - 1) * 0.15 + 1.0);
            else
                d = undead_claw_damage;
        }
    }
    // The factors multiply: a claw of 50 in rage deals 75, and a boost of 2 on top makes it 150.
    if (attacker.rage_until > now) d *= rage_factor;
    if (attacker.damage_boost_until > now) d *= attacker.damage_boost;
    // Clamping before the rounding keeps the value within int32_t and turns a negative amount into
    // 0.
    d = std::clamp(d, 0.0, damage_limit);
    const int32_t result = int32_t(std::lround(d));
    // The attacker is healed here, by the full computed damage and not by what the victim had
    // left, so this must run once per hit. The cap is his maximum health, but at least 100.
    if (attacker.lifesteal_until > now && undead(attacker) && !self && !undead(victim)) {
        const int64_t cap = std::max<int64_t>(100, attacker.max_health);
        attacker.health = int32_t(std::min<int64_t>(int64_t(attacker.health) + result, cap));
    }
    return result;
}

// [SECTION] Round outcomes

void Match::end_round_for(uint8_t winner, uint8_t reason, double now)
{
    // Outside play this does nothing, so several rules may call for an end without counting wins
    // twice.
    if (state != State::playing) return;
    if (horror(settings.mode) && (winner == team_red || winner == team_blue))
        for (auto& [pid, p] : players)
            if (!p.left && p.team == winner) add_count(p.horror_wins, 1);
    end_round(winner, reason, now);
    objects_dirty = 1;
    send_mode_state(now);
}

void Match::round_timeout(double now)
{
    if (state != State::playing) return;
    uint8_t winner = team_none;
    switch (settings.mode) {
    case game_mode::tb: {
        // An armed bomb outlives the clock: the end moves to 1 s past the bomb's timer and no
        // winner is named yet.
        if (const ModeObject* bomb = first_bomb(objects); bomb && (bomb->state == 2 || bomb->state == 3)) {
            round_ends_at = bomb->timer + 1.0;
            return;
        }
        winner = map && map->game_types.mission == mission_dual ? team_none : team_blue;
        break;
    }
    case game_mode::cpt: {
        int64_t health[2] = {0, 0};
        int64_t most[2] = {0, 0};
        for (const auto& [pid, p] : players) {
            // The team test also guards the two-element arrays against an index of 2.
            if (p.left || p.role != role_captain || p.team > team_blue) continue;
            if (p.alive) health[p.team] += std::max<int32_t>(p.health, 0);
            // A dead captain adds his maximum but no health: red with one dead and one at 80, both
            // of 100, has 80/200 = 0.4 and loses to a lone blue captain at 50/100.
            most[p.team] += p.max_health;
        }
        winner = captain_share_winner(health[0], most[0], health[1], most[1]);
        break;
    }
    case game_mode::hor:
    case game_mode::hr2: {
        bool human_alive = false;
        for (const auto& [pid, p] : players)
            human_alive |= !p.left && p.loaded && p.alive && p.team == team_blue;
        winner = human_alive ? team_blue : team_red;
        break;
    }
    case game_mode::occ:
        winner = team_blue;
        break;
    default: // CTC: nobody; modes without rounds never come here
        break;
    }
    end_round_for(winner, reason_time_out, now);
}

void Match::round_goal(double now)
{
    if (state != State::playing) return;
    size_t red = 0, blue = 0, red_alive = 0, blue_alive = 0;
    size_t humans_in_play = 0, undead_in_play = 0;
    for (const auto& [pid, p] : players) {
        if (p.left || !p.loaded) continue;
        // Dead but due to return; a player whose `respawn_at` is -1 is out.
        const bool waiting = !p.alive && p.respawn_at > 0;
        if (p.team == team_red) {
            ++red;
            red_alive += p.alive;
            if (p.alive || (waiting && undead(p))) ++undead_in_play;
        } else if (p.team == team_blue) {
            ++blue;
            blue_alive += p.alive;
            if (!undead(p) && (p.alive || waiting)) ++humans_in_play;
        }
    }

    switch (settings.mode) {
    case game_mode::tb:
    case game_mode::occ: {
        // With one side empty its living count is 0 as well, which would otherwise end the round
        // at once.
        if (red == 0 || blue == 0) return;
        const ModeObject* bomb = first_bomb(objects);
        const bool bomb_down = bomb && (bomb->state == 2 || bomb->state == 3);
        // Tested first, so red wins when both sides are dead. Red's own elimination does not count
        // while the bomb is armed, as it can still decide the round.
        if (blue_alive == 0) {
            end_round_for(team_red, reason_elimination, now);
        } else if (red_alive == 0 && !bomb_down) {
            end_round_for(team_blue, reason_elimination, now);
        } else if (settings.mode == game_mode::tb && escapes_needed > 0 &&
                   red_alive + escaped < escapes_needed) {
            end_round_for(team_blue, reason_elimination, now);
        }
        return;
    }
    case game_mode::cpt: {
        size_t captains[2] = {0, 0};
        size_t alive[2] = {0, 0};
        for (const auto& [pid, p] : players) {
            if (p.left || p.role != role_captain || p.team > team_blue) continue;
            ++captains[p.team];
            alive[p.team] += p.alive;
        }
        // A side loses only if it had a captain, so one without any is not beaten at once. If both
        // sides' captains are dead, this first test gives blue the round.
        if (captains[0] > 0 && alive[0] == 0)
            end_round_for(team_blue, reason_objective, now);
        else if (captains[1] > 0 && alive[1] == 0)
            end_round_for(team_red, reason_objective, now);
        return;
    }
    case game_mode::hor:
        // Until the hosts have turned there may be no undead at all, which the last test would
        // take for a blue win.
        if (!hosts_turned) return;
        if (humans_in_play == 0)
            end_round_for(team_red, reason_elimination, now);
        else if (undead_in_play == 0)
            end_round_for(team_blue, reason_elimination, now);
        return;
    case game_mode::hr2:
        // Blue has no elimination win here, because on_kill gives dead undead a new respawn time;
        // the humans win by lasting until the time-out. A lone player cannot end the round.
        if (red + blue >= 2 && humans_in_play == 0)
            end_round_for(team_red, reason_elimination, now);
        return;
    default: // CTC: only a captain's death or the time decides
        return;
    }
}

// [SECTION] Helpers

size_t Match::count_players(uint8_t team, bool alive_only) const
{
    size_t n = 0;
    for (const auto& [pid, p] : players)
        n += !p.left && p.loaded && p.team == team && (!alive_only || p.alive);
    return n;
}

// Sets the same role, team and effect fields as an infection in on_kill, but leaves health,
// respawn times, counts and events to the caller.
void Match::make_zombie(MatchPlayer& player, uint8_t role, uint8_t horror_class)
{
    player.role = role;
    player.horror_class = horror_class;
    player.team = team_red;
    clear_skills(player);
    player.speed_until = player.jump_until = player.search_until = 0;
    objects_dirty = 1;
}

} // namespace tlns
