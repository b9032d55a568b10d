// The start of every round and the shape of every spawn in each mode: the
// players' mode state cleared, captains and host zombies chosen, the mode
// objects built from the server map, and the health, loadout and place a
// soldier spawns with.
//
// [SECTION] Rules without a match
// [SECTION] First round and round reset
// [SECTION] Host zombies and the late map
// [SECTION] Spawns
//
// Server thread only (the rules are pure).
#include "server/match/spawns.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eng/log.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/maps.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"

namespace tlns {
namespace {

constexpr uint8_t team_red = 0;
constexpr uint8_t team_blue = 1;
constexpr uint8_t team_observer = 3;
constexpr uint8_t boss_class = 3;
constexpr uint8_t mission_destroy = 1;
constexpr uint8_t mission_take_back = 2;
constexpr uint8_t mission_escape = 3;
constexpr uint8_t mission_dual = 4;
constexpr uint8_t mode_event_host_turned = 13;
constexpr uint8_t mode_event_rage = 20;
constexpr uint8_t mode_event_class = 22;
constexpr uint8_t knife_slot = 2;
constexpr float site_radius = 250;
constexpr float crate_radius = 120;
constexpr float girl_radius = 150;
constexpr float treasure_radius = 150;
constexpr float cannon_radius = 170;
constexpr float stronghold_radius_min = 150;
constexpr float item_radius_min = 150;
constexpr float goal_search_min = 300;
constexpr uint8_t crate_contents = 6;
// Bots skip the class menu and come back almost at once.
constexpr double bot_host_spawn_delay = 1.0;
// A bot's draw still passes through spawn_class, which falls back to the boss class if the bot's
// level is too low for it.
constexpr uint8_t bot_host_classes[3] = {3, 5, 6};

bool horror_mode(uint8_t mode)
{
    return mode == game_mode::hor || mode == game_mode::hr2;
}

bool undead(const MatchPlayer& p)
{
    return p.role == role_host_zombie || p.role == role_zombie;
}

// Home starts as the object's own place. reset_round_with overrides it for some kinds: crates and
// the girl have it cleared, and a cannon keeps its facing there.
ModeObject new_object(uint8_t kind, uint8_t index, eng::Vec3 at, float radius)
{
    ModeObject o;
    o.kind = kind;
    o.index = index;
    o.position = at;
    o.home = at;
    o.radius = radius;
    return o;
}

// What the undead carry: the knife alone.
tln::Loadout knife_only()
{
    tln::Loadout l;
    l.weapons[knife_slot] = knife_weapon();
    return l;
}

// Run for everyone at a round's start and again for each hr2 host. The boost goes back to 1, not
// 0, because it is a factor.
void clear_buffs(MatchPlayer& p)
{
    p.skill_ready_at = {};
    p.self_bomb_used = 0;
    p.speed_until = 0;
    p.jump_until = 0;
    p.search_until = 0;
    p.damage_boost_until = 0;
    p.lifesteal_until = 0;
    p.clear_sight_until = 0;
    p.damage_boost = 1.0f;
}

} // namespace

// [SECTION] Rules without a match

uint16_t find_knife_weapon()
{
    const tln::WeaponInfo* m9 = tln::weapon_by_code("m9");
    // The code alone is not enough: a row of that code in another class is passed over, and the
    // search goes on to a free melee weapon, then to any melee weapon.
    if (m9 && m9->weapon_class == tln::class_melee) return m9->id;
    const std::span<const tln::WeaponInfo> all = tln::weapons();
    for (const tln::WeaponInfo& w : all)
        if (w.weapon_class == tln::class_melee && w.price == 0) return w.id;
    for (const tln::WeaponInfo& w : all)
        if (w.weapon_class == tln::class_melee) return w.id;
    return tln::no_weapon;
}

uint16_t knife_weapon()
{
    // Looked up once and kept for the life of the process, so the weapon catalog has to be ready
    // before the first call; an early no_weapon would stay.
    static const uint16_t knife = find_knife_weapon();
    return knife;
}

uint16_t grenade_weapon()
{
    if (const tln::WeaponInfo* m67 = tln::weapon_by_code("m67")) return m67->id;
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.grenade == tln::grenade_blast) return w.id;
    return tln::no_weapon;
}

size_t captain_position(uint8_t turn, size_t count)
{
    // Turn 5 on a side of 3 picks seat 2. The count must be above 0 or the remainder is undefined;
    // the caller skips empty sides.
    return turn < count ? turn : turn % count;
}

size_t captain_count(size_t count)
{
    // A third, rounded up: 3 soldiers give one captain, 4 give two, 7 give three.
    return (count + 2) / 3;
}

float captain_weight(uint32_t draw)
{
    // Weights run from 1.000 to 1.999, so no captain's share is as much as twice another's before
    // the floor and the cap.
    return float(draw % 1000) / 1000.0f + 1.0f;
}

int32_t captain_health(size_t count, float weight, float weight_sum)
{
    // The ratio first, so a lone captain's weight cancels exactly.
    const float share = float(count) * 500.0f * (weight / weight_sum);
    // A side of 6 shares 3000: weights of 1.0 and 1.5 give 1200 and 1800, unless the floor is
    // higher. The negated test sends NaN to the floor as well.
    if (!(share > float(captain_health_floor))) return captain_health_floor;
    // Capped because the spawn record carries health in 16 bits.
    return int32_t(std::min(std::floor(share), 65535.0f));
}

size_t host_count(size_t candidates)
{
    // With fewer than two candidates nobody is turned, so at least one human always remains. From
    // 2 to 7 there is one host, from 8 two.
    if (candidates < 2) return 0;
    return std::min(candidates, std::max<size_t>(1, candidates / 4));
}

uint8_t spawn_class(uint8_t chosen, uint8_t level)
{
    // The range is tested first, so horror_class_info is asked here only about classes 3 to 6.
    if (chosen >= 3 && chosen <= 6 && tln::horror_class_info(chosen).least_level <= level)
        return chosen;
    return boss_class;
}

int32_t undead_health(uint8_t horror_class, uint8_t level)
{
    // Each level above the first adds a quarter: level 5 doubles the class's health, so 1000
    // becomes 2000.
    const double factor = (double(level) - 1.0) * 0.25 + 1.0;
    const double health = std::floor(tln::horror_class_info(horror_class).health * factor);
    return int32_t(std::clamp(health, 1.0, 65535.0));
}

int stronghold_rank(std::string_view name)
{
    // Red is looked for first, so a name holding both words ranks as red. Names with neither go in
    // the middle.
    if (name.find("red") != std::string_view::npos) return 0;
    if (name.find("blue") != std::string_view::npos) return 2;
    return 1;
}

void sort_by_side(std::vector<cv::MapWaterMark>& marks)
{
    // The strongholds take their index from this order, from the red end to the blue end.
    std::sort(marks.begin(), marks.end(), [](const cv::MapWaterMark& a, const cv::MapWaterMark& b) {
        return stronghold_rank(a.name) < stronghold_rank(b.name);
    });
}

uint32_t Match::draw_random()
{
    return rng();
}

// [SECTION] First round and round reset

void Match::first_round(double now)
{
    // Everyone starts as a human on the blue side; red fills only as hosts are turned.
    if (horror_mode(settings.mode))
        for (auto& [pid, p] : players)
            if (p.team != team_observer) p.team = team_blue;
    // Set for the match's first round and not by the round reset, which only copies it into the
    // new treasure box.
    treasure_at = now + first_treasure_delay;
    mode_ticked_at = now;
}

void Match::reset_round(double now)
{
    reset_round_with(now, false);
}

void Match::reset_round_with(double now, bool keep_roles)
{
    objects.clear();
    escaped = 0;
    escapes_needed = 0;
    // With keep_roles the round is already running and only its objects are wanted, so the host
    // timer and the hosts already turned must survive.
    if (!keep_roles) {
        hosts_turned = 0;
        mode_timer = 0;
    }
    objects_dirty = 1;
    // Stays 0 when there is no map yet, which is how rebuild_late_map knows that the objects are
    // still owed.
    objects_built = 0;

    const uint8_t mode = settings.mode;
    for (auto& [pid, p] : players) {
        // Roles, classes and health are cleared even with keep_roles; rebuild_late_map saves them
        // beforehand and puts them back.
        p.role = role_none;
        p.horror_class = 0;
        p.choosing_class = 0;
        clear_buffs(p);
        p.use_held_since = 0;
        p.max_health = 100;
        p.respawn_in_place = 0;
        // With keep_roles a return already scheduled, such as that of a host choosing his class,
        // keeps its time.
        if (!keep_roles) p.respawn_at = -1;
        if (horror_mode(mode) && p.team != team_observer) p.team = team_blue;
    }

    // Seat order decides the captains' turns.
    std::vector<MatchPlayer*> sides[2];
    // Built after the loop above has settled the teams, so in the horror modes every present
    // soldier is on the blue side here.
    for (auto& [pid, p] : players)
        if (!p.left && (p.team == team_red || p.team == team_blue)) sides[p.team].push_back(&p);
    for (std::vector<MatchPlayer*>& side : sides)
        std::stable_sort(side.begin(), side.end(), [](const MatchPlayer* a, const MatchPlayer* b) {
            return a->slot < b->slot;
        });

    if (!keep_roles) {
        switch (mode) {
        case game_mode::ctc:
            for (int team = 0; team < 2; ++team) {
                std::vector<MatchPlayer*>& side = sides[team];
                if (side.empty()) continue;
                // The turn counter is not reset with the round, so the captaincy passes along the
                // seats: on a side of three, seats 0, 1, 2 and then 0 again.
                MatchPlayer& captain = *side[captain_position(captain_turn[team], side.size())];
                ++captain_turn[team];
                captain.role = role_captain;
                captain.max_health = ctc_captain_health;
            }
            break;
        case game_mode::cpt:
            // Each side is taken by value, so the shuffle leaves the seat order in sides as it
            // was.
            for (std::vector<MatchPlayer*> side : sides) {
                if (side.empty()) continue;
                std::shuffle(side.begin(), side.end(), rng);
                // After the shuffle the first k are the captains. A side of 4 has two, who share
                // 2000 health by weight.
                const size_t k = captain_count(side.size());
                std::vector<float> weights(k);
                float sum = 0;
                for (float& w : weights)
                    sum += w = captain_weight(draw_random());
                for (size_t i = 0; i < k; ++i) {
                    side[i]->role = role_captain;
                    side[i]->max_health = captain_health(side.size(), weights[i], sum);
                }
            }
            break;
        case game_mode::hor:
            // No host is chosen yet; turn_horror_hosts does that once this time has come.
            hosts_turned = 0;
            mode_timer = now + horror_host_delay;
            break;
        case game_mode::hr2: {
            std::vector<MatchPlayer*> humans = sides[team_blue];
            const size_t h = host_count(humans.size());
            if (h == 0) break;
            std::shuffle(humans.begin(), humans.end(), rng);
            for (size_t i = 0; i < h; ++i) {
                MatchPlayer& host = *humans[i];
                // Hosts of this mode get the plain zombie role; role_host_zombie is given only by
                // turn_horror_hosts.
                host.role = role_zombie;
                host.horror_class = boss_class;
                host.team = team_red;
                clear_buffs(host);
                objects_dirty = 1;
                // He comes back as his class once the choice ends; until
                // then he is out of the round whatever the last one left him.
                host.alive = 0;
                host.choosing_class = 1;
                host.respawn_at = host.choose_until = now + class_choice_time;
                // A class chosen earlier is kept; the boss class is the default for a player who
                // has never picked one.
                if (host.chosen_class == 0) host.chosen_class = boss_class;
                if (host.is_bot()) {
                    // Replaces any earlier choice, so a bot draws a new class each time it is made
                    // host. With no menu to wait for, its short delay overrides the choice time
                    // set above.
                    host.chosen_class = bot_host_classes[draw_random() % 3];
                    host.choosing_class = 0;
                    host.respawn_at = now + bot_host_spawn_delay;
                }
            }
            break;
        }
        default:
            break;
        }
    }

    // The mode objects, once the map is there.
    if (!map) return;
    // Set before the objects are made, so rebuild_late_map does nothing for the rest of the round.
    objects_built = 1;
    const tln::NavGrid& nav = map->nav;
    // Worked out once and kept for later rounds, since it depends on the map alone. It spreads
    // from the first spawn not of team 1 whose ground lies on the navigation grid.
    if (reachable.empty()) {
        int32_t start = -1;
        for (const cv::MapSpawn& s : map->spawns) {
            if (s.team == 1) continue;
            start = nav.cell_at(tln::ground_below(tuning, map->world, s.position));
            if (start >= 0) break;
        }
        reachable = nav.reachable_from(start);
    }

    switch (mode) {
    case game_mode::tb: {
        const uint8_t mission = map->game_types.mission;
        if (mission == mission_destroy) {
            uint8_t index = 0;
            for (const cv::MapObject& o : map->objects)
                if (o.kind == "bomb")
                    objects.push_back(
                        new_object(object_bomb_site, index++, o.position, site_radius));
        }
        if (mission == mission_take_back || mission == mission_dual) add_map_item();
        if (mission == mission_take_back || mission == mission_escape || mission == mission_dual) {
            for (const cv::MapEvacuation& z : map->evacuation_zones) {
                // Blue zones become bases only in the dual mission; in the other two only the
                // zones not marked blue count.
                if (z.blue && mission != mission_dual) continue;
                ModeObject base = new_object(object_base, 0, z.position, z.radius);
                base.team = z.blue ? team_blue : team_red;
                objects.push_back(base);
            }
        }
        // Half of the red side, rounded up and never below one: 5 soldiers need 3 escapes, and an
        // empty side still needs 1.
        if (mission == mission_escape)
            escapes_needed = uint16_t(std::max<size_t>(1, (sides[team_red].size() + 1) / 2));
        break;
    }
    case game_mode::occ: {
        uint8_t index = 0;
        for (const cv::MapEvacuation& z : map->evacuation_zones)
            objects.push_back(new_object(object_console, index++, z.position, z.radius));
        add_map_item();
        break;
    }
    case game_mode::hr2: {
        const size_t crates = std::min(map->ammo_boxes.size(), crate_count_max);
        for (size_t i = 0; i < crates; ++i) {
            ModeObject crate =
                new_object(object_crate, uint8_t(i), map->ammo_boxes[i], crate_radius);
            // Cleared because new_object set it to the crate's place. The contents are a draw from
            // 0 to 5.
            crate.home = {};
            crate.state = 1;
            crate.extra = uint16_t(draw_random() % crate_contents);
            objects.push_back(crate);
        }
        if (!map->npc_spawns.empty()) {
            const eng::Vec3 at = map->npc_spawns[draw_random() % map->npc_spawns.size()];
            ModeObject girl = new_object(object_girl, 0, at, girl_radius);
            girl.home = {};
            objects.push_back(girl);
        }
        break;
    }
    case game_mode::pir: {
        // A copy, because sorting must not reorder the map's own list.
        std::vector<cv::MapWaterMark> marks = map->water_marks;
        sort_by_side(marks);
        uint8_t index = 0;
        for (const cv::MapWaterMark& m : marks)
            objects.push_back(new_object(object_stronghold, index++, m.position,
                                         std::max(stronghold_radius_min, m.radius)));
        cannon_balls.clear();
        // Cannons count from 0 again, so an index identifies an object only together with its
        // kind.
        index = 0;
        for (const tln::Cannon& c : tln::map_cannons(settings.map)) {
            ModeObject cannon = new_object(object_cannon, index++, c.position, cannon_radius);
            cannon.home = c.facing;
            objects.push_back(cannon);
        }
        ModeObject box = new_object(object_treasure, 0, {}, treasure_radius);
        // The box has no place yet, just the time it is due.
        box.timer = treasure_at;
        objects.push_back(box);
        break;
    }
    default:
        break;
    }

    // Gives every object a point that can be reached on the grid, as its own position may lie off
    // it. The search goes out to 300 or to the object's radius if that is larger; if nothing is
    // found, the position itself serves.
    for (ModeObject& o : objects) {
        const int32_t c =
            nav.nearest_allowed_cell(o.position, reachable, std::max(goal_search_min, o.radius));
        if (c < 0) {
            o.goal_point = o.position;
        } else {
            const tln::NavCell& cell = nav.cells[size_t(c)];
            o.goal_point = {cell.x, cell.y, cell.z};
        }
    }
}

void Match::add_map_item()
{
    if (!map) return;
    // A round has at most one such item; a second call changes nothing.
    for (const ModeObject& o : objects)
        if (o.kind == object_item) return;
    for (const cv::MapObject& o : map->objects) {
        // The first map object that is neither a bomb nor named as a silolcd becomes the item, and
        // the loop ends with it.
        if (o.kind == "bomb" || o.name.find("silolcd") != std::string::npos) continue;
        float r = map->nav.allowed_distance(o.position, reachable);
        // Catches a negative distance and NaN alike, and falls back to the smallest radius.
        if (!(r >= 0)) r = item_radius_min;
        ModeObject item = new_object(object_item, 0, o.position, r);
        // The radius again in whole units, capped to what 16 bits hold.
        item.extra = uint16_t(std::min(r, 65535.0f));
        objects.push_back(item);
        return;
    }
}

// [SECTION] Host zombies and the late map

void Match::turn_horror_hosts(double now)
{
    // Lets the call be repeated freely: it acts once per round, and only after reset_round has set
    // the timer and the timer has run out.
    if (settings.mode != game_mode::hor || hosts_turned || !(mode_timer > 0) || now < mode_timer)
        return;
    std::vector<MatchPlayer*> candidates;
    for (auto& [pid, p] : players)
        if (!p.left && p.loaded && p.alive && p.team == team_blue) candidates.push_back(&p);
    const size_t h = host_count(candidates.size());
    // With fewer than two living humans the choice is put off by 5 s and tried again, instead of
    // being given up for the round.
    if (h == 0) {
        mode_timer = now + 5.0;
        objects_dirty = 1;
        return;
    }
    std::shuffle(candidates.begin(), candidates.end(), rng);
    for (size_t i = 0; i < h; ++i) {
        MatchPlayer& host = *candidates[i];
        host.role = role_host_zombie;
        // In this mode the field holds the body kind of the soldier's force, not one of the
        // classes 3 to 6.
        host.horror_class = uint8_t(tln::force_body_kind(host.force));
        host.team = team_red;
        host.speed_until = 0;
        host.jump_until = 0;
        host.search_until = 0;
        host.skill_ready_at = {};
        host.self_bomb_used = 0;
        objects_dirty = 1;
        // The place and the flag are written before spawn, as are role and team, because
        // place_spawn reads them: the host rises where he stood, with the host's health and the
        // knife alone.
        host.death_position = {host.position, host.yaw};
        host.respawn_in_place = 1;
        spawn(host, now);
        send_mode_event(mode_event_host_turned, host.id, team_red, 0, host.position, 0);
    }
    hosts_turned = 1;
    eng::log_message(1, "Match %u: %zu host zombie(s) of %zu", id, h, candidates.size());
}

void Match::rebuild_late_map(double now)
{
    // Acts only if the map came after the round's start and the match is still playing; once the
    // objects are built, later calls return at once.
    if (objects_built || !map || state != State::playing) return;
    struct Kept {
        uint8_t role, horror_class, team, choosing_class;
        int32_t max_health;
    };
    std::map<uint32_t, Kept> kept;
    // Taken before the reset, which clears these five fields for every player and puts all but
    // observers on blue in the horror modes.
    for (const auto& [pid, p] : players)
        kept[pid] = {p.role, p.horror_class, p.team, p.choosing_class, p.max_health};
    // The roles were chosen at the round's start: choosing again would pass
    // a captain's turn twice, turn a second set of hosts or draw new ones.
    reset_round_with(now, true);
    for (auto& [pid, p] : players) {
        const auto it = kept.find(pid);
        if (it == kept.end()) continue;
        p.role = it->second.role;
        p.horror_class = it->second.horror_class;
        p.team = it->second.team;
        p.choosing_class = it->second.choosing_class;
        p.max_health = it->second.max_health;
    }
}

// [SECTION] Spawns

void Match::place_spawn(MatchPlayer& player, tln::proto::Spawn& record, double now)
{
    // A reference into the record, so the changes below shape this spawn and leave the player's
    // own loadout as it is.
    std::array<uint16_t, 6>& slots = record.loadout.weapons;
    switch (settings.mode) {
    case game_mode::snp: {
        const tln::WeaponInfo* primary = tln::weapon_by_id(slots[0]);
        // An empty or unknown first slot is treated like a weapon that is not a sniper rifle;
        // without the substitute in the catalog the slot ends up empty.
        if (!primary || primary->weapon_class != tln::class_sniper) {
            const tln::WeaponInfo* rifle = tln::weapon_by_code("psg1");
            slots[0] = rifle ? rifle->id : tln::no_weapon;
        }
        // Slots 1 and 2 stay, so the knife slot is kept.
        slots[3] = slots[4] = slots[5] = tln::no_weapon;
        break;
    }
    case game_mode::ctc:
    case game_mode::cpt:
        // Soldiers who are not captains keep the health already in the record; the captain's was
        // set when the round began.
        if (player.role == role_captain)
            record.health = uint16_t(std::clamp<int32_t>(player.max_health, 1, 0xFFFF));
        break;
    case game_mode::hor:
        if (undead(player)) {
            record.health = uint16_t(player.role == role_host_zombie ? horror_host_health
                                                                     : horror_zombie_health);
            record.loadout = knife_only();
        } else {
            record.health = uint16_t(horror_human_health);
        }
        break;
    case game_mode::ts:
        // Ends early when the soldier fires or his grenade goes off, as on_shoot sets it to 0.
        player.spawn_protected_until = now + spawn_protection;
        if (player.death_streak >= rage_death_streak) {
            // Cleared as the rage begins, so the next one takes a whole new streak of deaths.
            player.death_streak = 0;
            player.rage_until = now + rage_time;
            send_mode_event(mode_event_rage, player.id, player.team, 0, {}, 0);
        }
        break;
    case game_mode::hr2:
        if (undead(player)) {
            // The level is checked here and not when the class was chosen, so a choice above the
            // player's level becomes the boss class. Health and the event both use the class that
            // results.
            const uint8_t cls = spawn_class(player.chosen_class, player.level);
            player.horror_class = cls;
            record.health = uint16_t(undead_health(cls, player.level));
            record.loadout = knife_only();
            player.choosing_class = 0;
            send_mode_event(mode_event_class, player.id, team_red, cls, {}, 0);
        } else {
            record.health = 100;
        }
        break;
    default:
        break;
    }
    // Comes after the mode's part and applies in every mode. The flag is spent here, so the next
    // spawn gets an ordinary place unless it is set again.
    if (player.respawn_in_place) {
        record.placed = 1;
        record.position = player.death_position.position;
        record.yaw = player.death_position.yaw;
        player.respawn_in_place = 0;
    }
    objects_dirty = 1;
}

} // namespace tlns
