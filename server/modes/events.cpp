// What the players learn of the mode rules: one ModeEvent for each notable
// happening, and ModeState, the picture of the mode objects and roles with
// each viewer's own values, built once per human viewer. The recording keeps
// a copy without anything of a viewer.
//
// [SECTION] Events
// [SECTION] State
//
// Server thread only.
#include <algorithm>

#include "game/proto/round_score.h"
#include "game/rules/items.h"
#include "server/match/match.h"
#include "server/match/rounds.h"
#include "server/match/spawns.h"

namespace tlns {
namespace {

// Assembles ModeState in two passes: fill_mode_picture writes what is common to everyone, then
// fill_mode_viewer overwrites only the fields that depend on the viewer. send_mode_state can
// therefore fill the picture once and reuse the same object for each recipient. Both fillers leave
// the match unchanged. Events and states meet in `objects_dirty`, which send_mode_event raises and
// send_mode_state clears.
constexpr uint8_t team_blue = 1;

// Bits of RoleState::marks, joined with or. The eight of them fill the byte.
constexpr uint8_t flag_speed = 0x01;
constexpr uint8_t flag_jump = 0x02;
constexpr uint8_t flag_rage = 0x04;
constexpr uint8_t flag_protected = 0x08;
constexpr uint8_t flag_shown = 0x10;
constexpr uint8_t flag_last_killer = 0x20;
constexpr uint8_t flag_choosing = 0x40;
constexpr uint8_t flag_clear_sight = 0x80;

bool undead(const MatchPlayer& p)
{
    return p.role == role_host_zombie || p.role == role_zombie;
}

bool horror(uint8_t mode)
{
    return mode == game_mode::hor || mode == game_mode::hr2;
}

// Events of a mission done by their player.
bool counts_mission(uint8_t code)
{
    switch (code) {
    case 1: case 3: case 8: case 9: case 14: case 16: case 17: case 18:
        return true;
    default:
        return false;
    }
}

float left_of(double until, double now)
{
    // Subtracts in double before narrowing, so a large clock value costs no precision. A time
    // already past gives 0, never a negative.
    return until > now ? float(until - now) : 0.0f;
}

} // namespace

// [SECTION] Events

void Match::send_mode_event(uint8_t code, uint32_t player, uint8_t team, uint8_t value,
                            const eng::Vec3& position, uint32_t other)
{
    tln::proto::ModeEvent event;
    event.kind = code;
    event.player = int32_t(player);
    // The names cross here: the event's `value` carries `other`, while the parameter `value` goes
    // out as `index`.
    event.value = int32_t(other);
    event.side = team;
    event.index = value;
    event.position = position;
    broadcast(tln::proto::encode_mode_event(event), true, 0);
    objects_dirty = 1;
    // Player 0 stands for no player. The count stops at 65535.
    if (counts_mission(code) && player != 0) {
        MatchPlayer* p = find_player(player);
        if (p && !p->left && p->missions < 0xFFFF) ++p->missions;
    }
}

// [SECTION] State

void Match::fill_mode_picture(tln::proto::ModeState& out, double now) const
{
    // Resets everything first, because the timer, the head counts and the scores below are written
    // only under some modes.
    out = {};
    out.flag = hosts_turned;
    if (settings.mode == game_mode::hor && !hosts_turned)
        out.timer = float(std::max(0.0, mode_timer - now));
    out.escaped = escaped;
    out.needed = escapes_needed;
    if (horror(settings.mode)) {
        // A living undead counts whatever his team; anyone else counts as human only on team blue.
        size_t humans = 0, undead_alive = 0;
        for (const auto& [pid, p] : players) {
            if (p.left || !p.loaded || !p.alive) continue;
            if (undead(p))
                ++undead_alive;
            else if (p.team == team_blue)
                ++humans;
        }
        // Clamped before narrowing, as 65536 would otherwise become 0.
        out.humans = uint16_t(std::min<size_t>(humans, 0xFFFF));
        out.undead = uint16_t(std::min<size_t>(undead_alive, 0xFFFF));
    }
    if (mode_info.result_kind == goal_team_points || mode_info.result_kind == goal_team_kills) {
        out.red_rounds = red_score;
        out.blue_rounds = blue_score;
    }
    out.objects.reserve(std::min(objects.size(), tln::proto::mode_objects_max));
    for (const ModeObject& o : objects) {
        // Objects beyond the limit are dropped in list order.
        if (out.objects.size() == tln::proto::mode_objects_max) break;
        tln::proto::ObjectState& e = out.objects.emplace_back();
        e.kind = o.kind;
        e.state = o.state;
        e.side = o.kind == object_item ? o.side : o.team;
        e.number = o.index;
        // `owner` means something different by kind. Consoles and strongholds put their `side`
        // here, since `e.side` already carries their team; a cannon sends its gunner's id, or 0
        // when unmanned.
        if (o.kind == object_console || o.kind == object_stronghold)
            e.owner = o.side;
        else if (o.kind == object_crate)
            e.owner = o.extra;
        else
            e.owner = int32_t(o.holder);
        e.position = o.position;
        e.value_a = o.radius;
        e.value_b = o.progress;
        // Sent as time left, not as a clock value: a cannon fired one second ago, with its
        // three-second reload, sends 2.
        e.timer = left_of(o.timer, now);
    }
}

void Match::fill_mode_viewer(tln::proto::ModeState& out, const MatchPlayer* viewer,
                             double now) const
{
    // `out` may still hold the previous viewer's values, so each of these fields is cleared before
    // it is filled.
    out.roles.clear();
    out.cooldowns = {};
    out.streak = 0;
    out.nemesis_kills = out.nemesis_deaths = 0;

    const bool searching = viewer && undead(*viewer) && viewer->search_until > now;
    const bool slayer = settings.mode == game_mode::ts;
    for (const auto& [pid, p] : players) {
        if (out.roles.size() == tln::proto::mode_roles_max) break;
        if (p.left) continue;
        // Without a viewer, marks and timer stay unset, and this branch must end in `continue`
        // because the code below dereferences `viewer`.
        if (!viewer) {
            if (p.role == role_none && p.max_health == 100) continue;
            tln::proto::RoleState& r = out.roles.emplace_back();
            r.id = int32_t(p.id);
            r.role = p.role;
            r.horror_class = p.horror_class;
            r.level = p.level;
            r.gauge = p.max_health;
            continue;
        }
        const bool last_killer = slayer && viewer->last_killer != 0 && p.id == viewer->last_killer;
        const bool protected_now = p.spawn_protected_until > now;
        const bool rage = p.rage_until > now;
        const bool clear_sight = p.clear_sight_until > now;
        // Players with nothing to tell are left out. Speed and jump are not tested: use_skill
        // grants them only to undead, whose role already lets them through. A searching viewer
        // gets everyone, so that enemies without a role can be marked as shown.
        if (p.role == role_none && !p.choosing_class && p.max_health == 100 && !protected_now &&
            !rage && !clear_sight && !last_killer && !searching)
            continue;
        uint8_t flags = 0;
        if (p.speed_until > now) flags |= flag_speed;
        if (p.jump_until > now) flags |= flag_jump;
        if (rage) flags |= flag_rage;
        if (protected_now) flags |= flag_protected;
        if (is_enemy(*viewer, p) &&
            ((settings.mode == game_mode::cpt && p.role == role_captain) ||
             (searching && !undead(p))))
            flags |= flag_shown;
        if (last_killer) flags |= flag_last_killer;
        if (p.choosing_class) flags |= flag_choosing;
        if (clear_sight) flags |= flag_clear_sight;
        tln::proto::RoleState& r = out.roles.emplace_back();
        r.id = int32_t(p.id);
        r.role = p.role;
        r.horror_class = p.horror_class;
        r.level = p.level;
        r.marks = flags;
        r.gauge = p.max_health;
        // One timer serves three effects and holds the longest: speed with 4 seconds left and rage
        // with 9 gives 9.
        r.timer = std::max({left_of(p.speed_until, now), left_of(p.jump_until, now),
                            left_of(p.rage_until, now)});
    }
    if (!viewer) return;

    if (undead(*viewer)) {
        const tln::HorrorClassInfo& info = tln::horror_class_info(viewer->horror_class);
        // Empty slots stay at zero. The cap also covers Self Bomb, whose ready time use_skill sets
        // 1e9 seconds ahead.
        for (size_t i = 0; i < out.cooldowns.size(); ++i)
            if (info.skills[i] != 0)
                out.cooldowns[i] = std::min(left_of(viewer->skill_ready_at[i], now),
                                            tln::proto::skill_cooldown_max);
    }
    // A negative streak becomes 0 and 300 becomes 255.
    out.streak = uint32_t(std::clamp<int32_t>(viewer->death_streak, 0, 255));
    // Filled in any mode, unlike the last-killer mark, which needs `game_mode::ts`.
    if (viewer->last_killer != 0) {
        const auto it = viewer->opponents.find(viewer->last_killer);
        if (it != viewer->opponents.end()) {
            out.nemesis_kills = std::min<uint32_t>(it->second.kills, 255);
            out.nemesis_deaths = std::min<uint32_t>(it->second.deaths, 255);
        }
    }
}

// Leaves `objects_dirty` and the send time alone, so building a state this way does not count as
// sending one to everybody.
tln::proto::ModeState Match::mode_state_for(const MatchPlayer* viewer, double now) const
{
    tln::proto::ModeState out;
    fill_mode_picture(out, now);
    fill_mode_viewer(out, viewer, now);
    return out;
}

void Match::send_mode_state(double now)
{
    mode_state_sent_at = now;
    objects_dirty = 0;
    tln::proto::ModeState state;
    fill_mode_picture(state, now);
    for (const auto& [pid, p] : players) {
        if (p.left || p.is_bot()) continue;
        fill_mode_viewer(state, &p, now);
        send_to(p.id, tln::proto::encode_mode_state(state), true);
    }
    // The null pass wipes the last viewer's cooldowns, streak and nemesis counts before the state
    // is recorded.
    fill_mode_viewer(state, nullptr, now);
    record(tln::proto::encode_mode_state(state));
}

} // namespace tlns
