// Game-mode state and events as the client shows them: the latest ModeState
// kept whole with the roles applied to the soldiers, each ModeEvent turned
// into a feed line, a banner, an effect or a change of local state, and the
// two texts every mode panel uses (the map's object, the goal line).
//
// [SECTION] Colours and names
// [SECTION] ModeState
// [SECTION] ModeEvent
// [SECTION] Object name and goal line
//
// Main thread; `now` is the application's frame clock.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "client/app.h"
#include "client/world/world.h"
#include "game/rules/items.h"
#include "game/rules/maps.h"
#include "game/rules/weapons.h"
#include "ui/kit/space.h"

namespace tln {

// [SECTION] Colours and names

namespace {

// Indices into ui::palette(), to be passed through colour() before drawing.
enum : int { gold = 9, red = 15, blue = 16, green = 17, rose = 18, amber = 19 };

constexpr uint8_t mode_horror = 6;
constexpr uint8_t mode_horror2 = 10;
constexpr uint8_t mode_pirate = 11;
// Seconds that must pass before the hosts banner is raised again, so a burst of these events shows
// it once.
constexpr double hosts_banner_gap = 5.0;

uint32_t colour(int entry)
{
    return ui::palette()[size_t(entry)].packed(1.0f);
}

// Side 0 is red and 1 is blue; any other value, such as an event that belongs to no side, gets
// gold.
uint32_t side_colour(uint8_t side)
{
    return colour(side == 0 ? red : side == 1 ? blue : gold);
}

bool horror_mode(uint8_t mode)
{
    return mode == mode_horror || mode == mode_horror2;
}

// The attribute makes the compiler check the arguments against the pattern, as it does for printf.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    // Longer text is cut to 255 characters, so a very long player name shortens the line instead
    // of overrunning the buffer.
    char line[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(line, sizeof line, pattern, args);
    va_end(args);
    return line;
}

} // namespace

// [SECTION] ModeState

void GameWorld::on_mode_state(const proto::ModeState& state)
{
    // Each state replaces the previous one completely. Nothing is merged, so an object or role
    // that is absent from the message disappears here.
    hosts_turned = state.flag;
    hosts_turn_in = state.timer;
    escaped = state.escaped;
    escape_target = state.needed;
    humans_alive = state.humans;
    undead_alive = state.undead;
    mode_values[0] = state.red_rounds;
    mode_values[1] = state.blue_rounds;
    // Ends the life of any pointer got from manned_cannon or free_cannon_in_reach; such pointers
    // must not be kept across a state.
    objectives.clear();
    for (const proto::ObjectState& o : state.objects)
        objectives.push_back({o.kind, o.state, o.side, o.number, uint32_t(o.owner), o.position,
                              o.value_b, o.timer});
    // Must be refilled before the soldier loop below, which looks up each role through
    // find_player.
    mode_players.clear();
    for (const proto::RoleState& r : state.roles)
        mode_players.push_back({uint32_t(r.id), r.role, r.horror_class, r.level, r.marks});
    // Copies as many entries as the message holds, so skill_cooldowns must be at least that long.
    std::copy(state.cooldowns.begin(), state.cooldowns.end(), skill_cooldowns);
    // Capped before narrowing, so 300 shows as 255 and does not wrap round to 44. The two counts
    // below are treated the same way.
    rage_points = uint8_t(std::min<uint32_t>(state.streak, 255));
    mode_bytes[0] = uint8_t(std::min<uint32_t>(state.nemesis_kills, 255));
    mode_bytes[1] = uint8_t(std::min<uint32_t>(state.nemesis_deaths, 255));
    mode_state_at = app->frame_time;

    const bool horror = horror_mode(settings.mode);
    for (auto& [id, soldier] : soldiers) {
        const ModePlayer* entry = find_player(id);
        // A player with an undead class takes that class's look. Everyone else, including a player
        // without a role entry, goes back to the look of his force and worn items.
        const std::string key = entry && entry->horror_class != 0
                                    ? std::string("undead:") + horror_class_info(entry->horror_class).code
                                    : look_key(soldier.force, soldier.worn);
        // Acts only on a change of look, so a state that alters nothing does not restart the
        // animations.
        if (key != soldier.look_key) {
            soldier.look_key = key;
            const auto model = soldier_models.find(key);
            // A look that is not loaded leaves the model null. Both motions are cleared because
            // they were playing on the previous model.
            soldier.model = model == soldier_models.end() ? nullptr : model->second;
            soldier.leg_motion.clear();
            soldier.upper_motion.clear();
        }
        // In horror modes the team follows from the role: 2 and 3 go to team 0, all others to team
        // 1. Team 3 is left alone.
        if (horror && soldier.team != 3)
            soldier.team = entry && (entry->role == 2 || entry->role == 3) ? 0 : 1;
        soldier.mode_mark = entry && entry->role == 1;
        soldier.out_of_mode = entry && entry->role == 4;
    }
    // `team` is the local player's own copy, so it is taken after the loop has settled the
    // soldiers' teams. It stays as it was if he has no soldier or is on team 3.
    if (horror) {
        const auto own = soldiers.find(own_id);
        if (own != soldiers.end() && own->second.team != 3) team = own->second.team;
    }
    const ModePlayer* own = find_player(own_id);
    // Once flag 0x40 is gone the choice is over. Clearing this lets the panel take keys again the
    // next time the flag appears.
    if (!(own && (own->flags & 0x40))) undead_chosen = false;
}

// [SECTION] ModeEvent

namespace {

const char* stronghold_name(uint8_t index)
{
    switch (index) {
    case 0: return "the pirates' stronghold";
    case 1: return "the centre stronghold";
    case 2: return "the marines' stronghold";
    default: return "a stronghold";
    }
}

const char* supply_name(uint8_t value)
{
    static const char* names[] = {"First aid", "Team heal", "Power x2", "Power x3", "Ammunition"};
    // Values of 4 and above all read "Ammunition", which also keeps the index inside the table.
    return names[std::min<uint8_t>(value, 4)];
}

bool earns_special_point(uint8_t kind, uint8_t value)
{
    switch (kind) {
    case 1: case 3: case 8: case 9: case 14: case 15: case 18:
        return true;
    // For kind 16, value 0 only announces that a box has appeared; a non-zero value means someone
    // opened it.
    case 16:
        return value != 0;
    default:
        return false;
    }
}

} // namespace

std::string GameWorld::mode_subject_name(uint32_t player) const
{
    // The test for 0 keeps an event without a player from reading "You" while own_id is still 0. A
    // player not among the soldiers becomes "Someone".
    if (player != 0 && player == own_id) return "You";
    const auto it = soldiers.find(player);
    return it != soldiers.end() ? it->second.name : "Someone";
}

void GameWorld::refill_reserves()
{
    // Only the reserve is refilled. A slot whose weapon id is unknown keeps what it had.
    for (size_t slot = 0; slot < 4; ++slot)
        if (const WeaponInfo* weapon = weapon_by_id(loadout[slot])) reserve[slot] = weapon->reserve;
}

void GameWorld::on_mode_event(const proto::ModeEvent& event)
{
    const double now = app->frame_time;
    const uint32_t player = uint32_t(event.player);
    // Read as a second player's id; case 19 compares it with own_id.
    const uint32_t other = uint32_t(event.value);
    const uint8_t side = event.side;
    // Its meaning changes with the kind: a site or console letter, a stronghold, a count of
    // escapes, a supply or a rank.
    const uint8_t value = event.index;
    const bool local = player != 0 && player == own_id;
    const std::string subject = mode_subject_name(player);
    const std::string object = objective_item_name(settings.map);
    const auto set_banner = [&](const char* text) {
        banner = text;
        banner_at = now;
    };
    const eng::Vec3 at = event.position;

    // Done ahead of the switch, so the point effect and its sound come from one place and the
    // cases deal with the text and state. Only the player who earned the point gets them.
    if (local && earns_special_point(event.kind, value)) {
        const char* code = "SPECIALPOINT";
        if (settings.mode == mode_pirate)
            code = event.kind == 16 ? "P_OCCUPY" : "P_SPECIALPOINT";
        else if (horror_mode(settings.mode))
            code = "Z_SPECIALPOINT";
        show_mode_effect(code, 0);
        if (sounds) sounds->play_special_point();
    }

    switch (event.kind) {
    case 1:
        // Value 0 is site A and 1 is site B. The 35 seconds are fixed in this text and are not
        // read from the event.
        push_event_line(format("The bomb is set at site %c: %.0f seconds!", char('A' + value), 35.0),
                          colour(red));
        set_banner("BOMB PLANTED");
        break;
    case 2:
        push_event_line(subject + " is making the bomb safe", colour(blue));
        break;
    case 3:
        push_event_line(subject + " made the bomb safe", colour(blue));
        set_banner("BOMB DEFUSED");
        break;
    case 4: {
        // The blast is drawn 60 units above the reported position.
        grenade_effect({at.x, at.y + 60.0f, at.z}, 0xFFFF);
        const eng::Vec3 d = {camera.eye.x - at.x, camera.eye.y - at.y,
                             camera.eye.z - at.z};
        // Squares are compared to spare a square root. Within 3000 units the camera gets the full
        // kick, beyond that 0.3.
        const bool near = d.x * d.x + d.y * d.y + d.z * d.z < 3000.0f * 3000.0f;
        // The larger kick is kept, so a distant blast does not weaken a stronger one still
        // running.
        camera_kick = std::max(camera_kick, near ? 1.0f : 0.3f);
        push_event_line("The bomb went off!", colour(red));
        break;
    }
    case 5:
        push_event_line((local ? std::string("You have the ") : subject + " has the ") + object,
                          side_colour(side));
        break;
    case 6:
        push_event_line("The " + object + " is down", colour(amber));
        break;
    case 7:
        push_event_line("The " + object + " is back in its place", colour(blue));
        break;
    case 8:
        push_event_line(subject + " brought the " + object + " home!", side_colour(side));
        break;
    case 9: {
        // The event brings the number escaped so far, while the target comes from the latest
        // ModeState.
        push_event_line(format("%s escaped (%u of %u)", subject.c_str(), unsigned(value),
                                 unsigned(escape_target)),
                          colour(red));
        const auto it = soldiers.find(player);
        if (it != soldiers.end()) {
            // Takes the soldier out at once; later states keep out_of_mode set for as long as his
            // role is 4.
            it->second.out_of_mode = true;
            it->second.alive = false;
        }
        // The local player's life is kept apart from his soldier entry, so it is ended here too.
        // escaped_self is set along with it, which tells this end from an ordinary death.
        if (local) {
            alive = false;
            escaped_self = true;
            died_at = now;
            death.reset();
        }
        break;
    }
    case 11: {
        // The line names the captain who fell (the event's player), not his
        // killer (its value), whom the kill feed already names.
        std::string line = std::string(side == 0 ? "Red's" : "Blue's") + " captain is down";
        if (player != 0) line += ": " + subject;
        push_event_line(line, colour(side == 0 ? red : blue));
        break;
    }
    case 12:
        push_event_line((local ? std::string("You were") : subject + " was") + " infected",
                          colour(rose));
        break;
    case 13:
        // With a gap of 5, events at 10.0 and 12.0 seconds show one banner, and one at 15.5 shows
        // it again. The line to the local player below is not held back.
        if (now - mode_event_times[0] > hosts_banner_gap) {
            set_banner("THE HOSTS HAVE TURNED");
            mode_event_times[0] = now;
        }
        if (local)
            push_event_line("You are a host zombie: spread it to every last human", colour(rose));
        break;
    case 14:
        push_event_line(format("Console %c taken", char('A' + value)), colour(red));
        break;
    case 15:
        push_event_line(std::string(side == 0 ? "The pirates" : "The marines") + " took " +
                              stronghold_name(value),
                          side_colour(side));
        break;
    case 16:
        if (value == 0)
            push_event_line("A treasure box has washed up!", colour(gold));
        else
            push_event_line(subject + format(" opened the treasure: +%d", 10), side_colour(side));
        break;
    case 17:
        // Other players' supplies are passed over without a line.
        if (!local) break;
        // Both 4 and 5 refill the reserves, and supply_name calls both "Ammunition".
        if (value == 4 || value == 5) refill_reserves();
        push_event_line(std::string("Supply: ") + supply_name(value), colour(green));
        break;
    case 18:
        push_event_line(subject + " rescued the girl: every human made whole", colour(green));
        break;
    case 19:
        if (value == 5 || value == 6 || value == 8) {
            grenade_effect({at.x, at.y + 40.0f, at.z}, 0xFFFF);
        } else if (value == 9 && other != 0 && other == own_id && alive) {
            move.pos = at;
            // Speed is cleared so he does not carry on with his old motion. The previous state is
            // overwritten as well, so nothing blends between the old place and the new.
            move.vel = {};
            move_prev = move;
            push_event_line("A Hunter dragged you in!", colour(rose));
        }
        break;
    case 20:
        if (local) set_banner("RAGE");
        break;
    case 21:
        if (local) refill_reserves();
        break;
    case 23:
        push_event_line(subject + format(" evolved: rank %u", unsigned(value)), colour(rose));
        break;
    case 24: {
        // Only 0 and 1 change places; other values, such as team 3, pass through unchanged.
        const auto swap_side = [](uint8_t& s) {
            if (s == 0 || s == 1) s = uint8_t(1 - s);
        };
        for (auto& [id, soldier] : soldiers)
            swap_side(soldier.team);
        // The local player's own copy is swapped separately from his soldier entry, or the two
        // would disagree.
        swap_side(team);
        // The scores move with the players: red 3 and blue 5 become red 5 and blue 3.
        std::swap(red_score, blue_score);
        mode_event_times[1] = now;
        set_banner("SIDES CHANGED");
        // Someone on neither side sees the banner but gets no line about his new side.
        if (team == 0 || team == 1)
            push_event_line(std::string("Sides changed: you are ") + (team == 0 ? "Red" : "Blue") +
                                  " now, and " + (team == 0 ? "attack" : "defend"),
                              side_colour(team));
        break;
    }
    default: // 10, 22 and unknown kinds
        break;
    }
}

// [SECTION] Object name and goal line

std::string GameWorld::objective_item_name(std::string_view map_name)
{
    static constexpr std::pair<const char*, const char*> objects[] = {
        {"emp", "EMP controller"},       {"silo", "sample"},
        {"canyon", "satellite modem"},   {"village", "laptop"},
        {"hospital", "DNA sample"},      {"nervegas", "nerve gas sample"},
        {"nervegashorror", "nerve gas sample"}, {"fortress", "laptop"},
        {"kinabalu", "black box"},
    };
    // The map name must match exactly, and an unlisted map gives the general word "objective".
    for (const auto& [map, object] : objects)
        if (map_name == map) return object;
    return "objective";
}

std::string GameWorld::mode_goal_text() const
{
    const unsigned goal = settings.goal;
    // Team 1 defends; any other team value gets the attackers' wording.
    const bool defending = team == 1;
    switch (settings.mode) {
    case 0: {
        const std::string object = objective_item_name(settings.map);
        // Without a loaded map the mission is 0, which falls to the plain elimination goal.
        switch (map ? map_game_types(*map).mission : 0) {
        case 1:
            return defending ? "Hold sites A and B" : "Plant the bomb at site A or B";
        case 2:
            return defending ? "Keep the " + object + " from them"
                             : "Take the " + object + " back to your base";
        case 3:
            // Both numbers come from the latest ModeState, so the count moves on with the next
            // state and not with the escape event itself.
            return format("%s: %u of %u out",
                          defending ? "Stop them escaping" : "Break through and escape",
                          unsigned(escaped), unsigned(escape_target));
        case 4:
            return "Bring the " + object + " to your base first";
        default:
            return "Eliminate the enemy";
        }
    }
    case 1:
    case 8:
        return format("First side to %u points", goal);
    case 2:
        return format("First to %u kills", goal);
    case 3:
        return format("First side to %u kills", goal);
    case 4: {
        // A player with no role entry gets the same line as one who is not the captain.
        const ModePlayer* own = find_player(own_id);
        // A fallen captain keeps his role until the next round: his line
        // goes with his life.
        if (own && own->role == 1) return alive ? "You are the captain: stay alive" : std::string();
        return "Bring down their captain";
    }
    case 5: {
        int standing[2] = {0, 0};
        for (const ModePlayer& p : mode_players) {
            // Role 1 marks a captain. He is counted only if his soldier is known, alive and on
            // team 0 or 1, which also keeps the index within `standing`.
            if (p.role != 1) continue;
            const auto it = soldiers.find(p.player);
            if (it != soldiers.end() && it->second.alive && it->second.team < 2)
                ++standing[it->second.team];
        }
        return format("Captains standing: red %d, blue %d", standing[0], standing[1]);
    }
    case 6:
        // Until the hosts turn, the line counts down. Rounding up means 0.2 seconds left still
        // shows 1. After that it falls through to the head count shared with mode 10.
        if (hosts_turned == 0)
            return format("A rotten smell of the undead... %.0f", std::ceil(hosts_turn_in));
        [[fallthrough]];
    case 10:
        return format("Humans %u   Undead %u", unsigned(humans_alive), unsigned(undead_alive));
    case 9:
        return defending ? "Hold the missile consoles"
                         : "Take both missile consoles, or bring the sample to one";
    case 11:
        return format("Hold the strongholds: first side to %u", goal);
    // An unknown mode gives an empty string.
    default:
        return {};
    }
}

} // namespace tln
