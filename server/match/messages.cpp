// Match messages: every message a joined player sends while his room plays,
// checked and applied. A message that fails any check is dropped without a
// trace: no answer, and no counter but the ones the rules name (impossible
// moves here, the hit statistics of a Shoot in match/shots.cpp).
//
// [SECTION] Entry
// [SECTION] LoadDone
// [SECTION] Input and falls
// [SECTION] Throw, Radio and Spray
// [SECTION] The server's hand-over

#include <algorithm>
#include <cmath>
#include <span>

#include "eng/vec3.h"
#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/items.h"
#include "game/rules/movement.h"
#include "game/rules/radio.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/match/shots.h"
#include "server/server.h"

namespace tlns {

using tln::proto::Msg;

namespace {

// Compared with the flat x/z speed an input claims, and again in the allowance for how far a
// player may move between two inputs. Vertical speed is not held to it.
inline constexpr float input_speed_limit = 1600.0f; // cm/s, horizontal
// A remembered throw older than this is dropped when the same player throws again; no timer clears
// it.
inline constexpr double throw_memory = 10.0;        // s
inline constexpr float spray_reach = 270.0f;        // cm from the eye

// Both zombie roles count. The callers use it to refuse dropping and picking up weapons and to
// skip falls.
bool undead(const MatchPlayer& p)
{
    return p.role == role_host_zombie || p.role == role_zombie;
}

// A NaN in either point gives a NaN distance. The throw and spray checks are written as !(d <=
// limit) so that such a distance is refused too.
float distance(eng::Vec3 a, eng::Vec3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool carries(const MatchPlayer& p, uint16_t weapon)
{
    return std::find(p.loadout.weapons.begin(), p.loadout.weapons.end(), weapon) !=
           p.loadout.weapons.end();
}

} // namespace

// [SECTION] Entry

void Match::on_message(uint32_t link_id, const uint8_t* bytes, size_t size, double now)
{
    MatchPlayer* found = find_player(link_id);
    // The size test comes before bytes[0] is read below, so an empty message never reaches the
    // switch.
    if (!found || found->left || !bytes || size == 0) return;
    MatchPlayer& player = *found;
    const std::span<const uint8_t> message(bytes, size);
    // Taken once, before a case can change the state. Cases that leave it out are open in other
    // states as well: an Input, for one, is still applied between rounds.
    const bool playing = state == State::playing;

    switch (Msg(bytes[0])) {
    case Msg::LoadDone:
        // Taken once per player: a repeat would send a late joiner every spawn again and push his
        // respawn_at back.
        if (!player.loaded) on_load_done(player, now);
        return;
    case Msg::Input: {
        tln::proto::Input input;
        if (tln::proto::decode_input(message, input)) on_input(player, input, now);
        return;
    }
    case Msg::Shoot: {
        tln::proto::Shoot shoot;
        if (playing && tln::proto::decode_shoot(message, shoot)) on_shoot(player, shoot, now);
        return;
    }
    case Msg::Throw: {
        tln::proto::Throw thrown;
        if (player.alive && tln::proto::decode_throw(message, thrown))
            on_throw(player, thrown, now);
        return;
    }
    case Msg::Radio: {
        tln::proto::Radio radio;
        // Lines count from 0, so a group of 5 takes 0 to 4. on_radio looks the text up by these
        // two numbers without testing them again.
        if (tln::proto::decode_radio(message, radio) &&
            radio.line < tln::radio_group_size(radio.group))
            on_radio(player, radio);
        return;
    }
    case Msg::LeaveMatch:
        remove_player(link_id, true);
        // The room is optional. The seat is looked up afresh by link id, since leaving the match
        // does not itself free the seat here; it only goes back to ready 0.
        if (Room::Seat* seat = room ? room->find_seat(link_id) : nullptr) seat->ready = 0;
        return;
    case Msg::UseSkill: {
        tln::proto::UseSkill use;
        if (player.alive && playing && tln::proto::decode_use_skill(message, use))
            use_skill(player, use.skill, use.aim, now);
        return;
    }
    case Msg::PickClass: {
        uint8_t horror_class = 0;
        if (tln::proto::decode_byte_request(message, Msg::PickClass, horror_class))
            pick_class(player, horror_class, now);
        return;
    }
    case Msg::Spray: {
        tln::proto::Spray spray;
        if (player.alive && playing && tln::proto::decode_spray(message, spray))
            on_spray(player, spray);
        return;
    }
    case Msg::DropWeapon: {
        tln::proto::DropWeapon drop;
        // Slots 0 and 1 are the ones that can be dropped. The weapon falls at the position the
        // server holds for the player; the message has no say in where.
        if (player.alive && playing && !undead(player) &&
            tln::proto::decode_drop_weapon(message, drop) && drop.slot <= 1)
            drop_weapon(player, drop.slot, drop.magazine, drop.reserve, player.position, now);
        return;
    }
    case Msg::PickUpWeapon: {
        tln::proto::PickUpWeapon pick;
        if (player.alive && playing && !undead(player) &&
            tln::proto::decode_pick_up_weapon(message, pick))
            pick_up_weapon(player, pick, now);
        return;
    }
    case Msg::UseHorrorItem: {
        uint8_t item = 0;
        if (player.alive && playing &&
            tln::proto::decode_byte_request(message, Msg::UseHorrorItem, item))
            use_horror_item(player, item, now);
        return;
    }
    case Msg::CannonUse: {
        tln::proto::CannonUse use;
        if (player.alive && playing && tln::proto::decode_cannon_use(message, use))
            use_cannon(player, use, now);
        return;
    }
    default:
        return;
    }
}

// [SECTION] LoadDone

void Match::on_load_done(MatchPlayer& player, double now)
{
    player.loaded = 1;
    // Ready is 3 while the match still loads and 4 once it is past that, so a late joiner goes
    // straight to 4.
    if (Room::Seat* seat = room ? room->find_seat(player.id) : nullptr)
        seat->ready = state == State::loading ? 3 : 4;

    // A late joiner: the match is under way, so he is shown where it stands.
    if (state == State::playing || state == State::round_over) {
        send_to(player.id, tln::proto::encode_match_begin(tick), true);
        tln::proto::RoundStart start;
        start.round = round;
        // In round_over the end may already have passed: an end at 100.0 seen at 103.5 gives 0,
        // not -3.5.
        start.time_left = float(std::max(0.0, round_ends_at - now));
        send_to(player.id, tln::proto::encode_round_start(start), true);
        for (const auto& [id, other] : players) {
            // He gets no spawn for himself here; his own is left to respawn_at below. Dead players
            // are left out too.
            if (id == player.id || other.left || !other.alive) continue;
            tln::proto::Spawn shown;
            shown.id = int32_t(other.id);
            shown.team = other.team;
            shown.spawn = 0;
            // The message has 16 bits for health: -5 is sent as 0 and 70000 as 65535 instead of
            // wrapping round.
            shown.health = uint16_t(std::clamp(other.health, 0, 65535));
            shown.force = other.force;
            shown.loadout = other.loadout;
            shown.placed = 1;
            shown.position = other.position;
            shown.yaw = other.yaw;
            send_to(player.id, tln::proto::encode_spawn(shown), true);
        }
    }
    // One second from now where the mode lets players respawn or the round is already over.
    // Otherwise -1, so joining in the middle of a round without respawns sets no time.
    player.respawn_at = (mode_info.respawn || state == State::round_over) ? now + 1.0 : -1.0;
    send_scores();
    objects_dirty = 1;
}

// [SECTION] Input and falls

void Match::on_input(MatchPlayer& player, const tln::proto::Input& input, double now)
{
    // Set before the speed check, so even a dropped input shows that the player is still sending.
    // prev_input_at moves only with an accepted one.
    player.last_input_at = now;
    const float vx = input.velocity.x, vz = input.velocity.z;
    // Squares are compared, which saves the root. 1200 on both axes gives 2,880,000 against
    // 2,560,000 and is dropped, though each axis alone is under 1600. Position, flags and aim then
    // stay as they were.
    if (vx * vx + vz * vz > input_speed_limit * input_speed_limit) return;

    if (player.alive && player.prev_input_at > 0) {
        // A long gap earns one second of travel at most, so the limit never passes 1600 * 1.6 +
        // 250 = 2810 cm.
        const double dt = std::min(now - player.prev_input_at, 1.0);
        // At 50 ms between inputs: 80 cm of travel, times 1.6 is 128, plus 250 is 378 cm. A longer
        // move is counted, and the position is still taken below.
        const float limit = float(dt * input_speed_limit) * 1.6f + 250.0f;
        if (distance(player.position, input.position) > limit) ++player.impossible_moves;
    }
    player.prev_input_at = now;
    player.aim_history.push_back({now, input.yaw, input.pitch});
    // Entries are in order of arrival, so the oldest is at the front. The one just added has age 0
    // and ends the loop.
    while (!player.aim_history.empty() && now - player.aim_history.front().time > 1.0)
        player.aim_history.pop_front();

    player.position = input.position;
    player.velocity = input.velocity;
    player.yaw = input.yaw;
    player.pitch = input.pitch;
    player.input_flags = input.state;
    player.held = std::min<uint8_t>(input.slot, 5);
    player.action_flags = input.keys;

    // Must follow the assignments above: it reads the new position and flags.
    track_fall(player, now);

    if (player.action_flags & tln::proto::key_use) {
        // Holds the time of the first input with the key down and is not moved while the key stays
        // down; 0 means not held.
        if (player.use_held_since == 0) player.use_held_since = now;
    } else {
        player.use_held_since = 0;
    }
}

void Match::track_fall(MatchPlayer& player, double now)
{
    // Any of these ends a fall without damage. A player who grabs a ladder halfway down and lets
    // go is measured from the height where he let go.
    if ((player.input_flags & tln::proto::soldier_on_ladder) || !player.alive || undead(player) ||
        state != State::playing || now - player.spawned_at < 1.0) {
        player.falling = 0;
        return;
    }
    const float height = player.position.y;
    if (!(player.input_flags & tln::proto::soldier_on_ground)) {
        // The first input in the air starts the top at the present height and later ones can only
        // raise it. Heights 300, 340, 280 and a landing at 10 make a fall of 330.
        player.fall_top = player.falling ? std::max(player.fall_top, height) : height;
        player.falling = 1;
        return;
    }
    if (!player.falling) return;
    // Cleared before the damage, so the next input on the ground does not charge the same fall
    // again.
    player.falling = 0;
    const float armour = float(tln::sum_part_stats(player.items, player.force).fall_percent);
    const int damage = tln::fall_damage(armour, player.fall_top - height);
    if (damage > 0)
        apply_damage(player, player, damage, cause_fall, tln::no_weapon, now, false,
                     damage_unchanged);
}

// [SECTION] Throw, Radio and Spray

void Match::on_throw(MatchPlayer& player, const tln::proto::Throw& thrown, double now)
{
    // A throw starts in his hand, where the movement check last placed him,
    // and not past a wall beside him.
    eng::Vec3 eye = player.position;
    eye.y += tln::Stance::height(tuning, uint8_t(player.input_flags));
    if (!(distance(thrown.start, eye) <= throw_origin_tolerance)) return;
    // A fraction below 1 means the ray met something before it reached the start point. Without a
    // map this check is skipped.
    if (map && map->world.ray_cast(eye, thrown.start).fraction < 1.0f) return;

    const uint16_t weapon = uint16_t(thrown.weapon);
    const tln::WeaponInfo* info = tln::weapon_by_id(weapon);
    if (info && info->weapon_class == tln::class_throwing) {
        if (!carries(player, weapon)) return;
        std::erase_if(player.throws,
                      [&](const PendingThrow& t) { return now - t.time > throw_memory; });
        // Throws are appended in time order, so the first is the oldest, and it makes room when
        // the list is full.
        if (player.throws.size() >= throws_max) player.throws.erase(player.throws.begin());
        player.throws.push_back({weapon, now, thrown.start, thrown.velocity});
    }
    tln::proto::GrenadeFx fx;
    fx.thrower = int32_t(player.id);
    fx.weapon = thrown.weapon;
    fx.start = thrown.start;
    fx.velocity = thrown.velocity;
    fx.burst = 0;
    broadcast(tln::proto::encode_grenade_fx(fx), true, player.id);
}

void Match::on_radio(const MatchPlayer& player, const tln::proto::Radio& radio)
{
    tln::proto::ChatLine line;
    line.scope = 3;
    line.sender = player.name;
    line.team = player.team;
    line.text = std::string("(Radio) ") + tln::radio_message_text(radio.group, radio.line);
    const eng::net::Bytes chat = tln::proto::encode_chat_line(line);
    tln::proto::RadioFx fx;
    fx.speaker = int32_t(player.id);
    fx.group = radio.group;
    fx.line = radio.line;
    const eng::net::Bytes effect = tln::proto::encode_radio_fx(fx);

    for (const auto& [id, other] : players) {
        if (other.left || other.is_bot()) continue;
        // Only team modes narrow the listeners. The speaker is not skipped, so he gets his own
        // line and effect back.
        if (mode_info.teams && other.team != player.team) continue;
        send_to(id, chat, true);
        send_to(id, effect, true);
    }
    // Once, after the loop, so the recording holds one effect however many players heard it.
    record(effect);
}

void Match::on_spray(MatchPlayer& player, const tln::proto::Spray& spray)
{
    if (player.spray == 0 || player.sprayed) return;
    eng::Vec3 eye = player.position;
    eye.y += tln::Stance::height(tuning, uint8_t(player.input_flags));
    const eng::Vec3 n = spray.normal;
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Keeps the division below away from zero and refuses NaN. A normal of (0, 0, 0.8) passes and
    // goes out as (0, 0, 1).
    if (!(length >= 0.5f && length <= 1.5f)) return;
    if (!(distance(spray.point, eye) <= spray_reach)) return;
    // Set after the last check, so a refused spray does not use up the player's one.
    player.sprayed = 1;
    tln::proto::SprayFx fx;
    fx.player = int32_t(player.id);
    fx.spray = int16_t(player.spray);
    fx.point = spray.point;
    fx.normal = {n.x / length, n.y / length, n.z / length};
    broadcast(tln::proto::encode_spray_fx(fx), true, 0);
}

// [SECTION] The server's hand-over

void Server::match_message(Match& match, uint32_t link_id, const eng::net::Bytes& message,
                           double now)
{
    match.on_message(link_id, message.data(), message.size(), now);
}

} // namespace tlns
