// The match world's record: construction and teardown, the random
// generator, the matrix helpers, the small queries (slot weapon, look key,
// spawn point), the local soldier's spawn and slot choice, and the lookups
// in the mode player list and the mode message feed. Main thread.
#include "client/world/world.h"

#include <algorithm>

#include "client/app.h"
#include "game/rules/items.h"
#include "game/rules/modes.h"

namespace tln {

// [SECTION] Random generator and matrices

std::mt19937& world_rng()
{
    static std::mt19937 generator(world_rng_first_seed);
    return generator;
}

void mat4_mul(eng::Mat4& out, const eng::Mat4& a, const eng::Mat4& b)
{
    out = a * b;
}

eng::Vec3 mat4_transform_point(const eng::Mat4& m, eng::Vec3 p)
{
    const float* r = m.m;
    return {p.x * r[0] + p.y * r[4] + p.z * r[8] + r[12],
            p.x * r[1] + p.y * r[5] + p.z * r[9] + r[13],
            p.x * r[2] + p.y * r[6] + p.z * r[10] + r[14]};
}

// [SECTION] Construction and the frame

GameWorld::GameWorld(App& owner)
    : app(&owner), sounds(std::make_unique<MatchSounds>(owner.sound_bank, "eng", 0x2545F491u))
{
}

GameWorld::~GameWorld()
{
    // The loader cannot be cancelled: it reads into this object until its
    // end, so the object waits for it.
    stop();
}

void GameWorld::stop()
{
    if (loader.joinable()) loader.join();
    app->window.set_mouse_captured(false);
}

// [SECTION] Small queries

const WeaponInfo* GameWorld::slot_weapon(unsigned slot_index) const
{
    if (slot_index >= loadout.size()) return nullptr;
    return weapon_by_id(loadout[slot_index]);
}

std::string GameWorld::look_key(uint8_t force, const std::vector<uint16_t>& worn)
{
    std::vector<uint16_t> parts;
    for (uint16_t id : worn) {
        const ItemInfo* item = item_by_id(id);
        if (item && item->usable == 0 && item->force == force) parts.push_back(id);
    }
    std::sort(parts.begin(), parts.end());
    std::string key = std::to_string(force);
    for (uint16_t id : parts) {
        key.push_back(',');
        key.append(std::to_string(id));
    }
    return key;
}

namespace {

// Steps 1 to 3 of the spawn choice: the undead mode's lists, then the
// spawns of the side's kind, then every spawn; empty without a map.
std::vector<const cv::MapSpawn*> spawn_candidates(const cv::Map* map, uint8_t mode, uint8_t side)
{
    std::vector<const cv::MapSpawn*> out;
    if (!map) return out;
    if (mode == 10) {
        for (const cv::MapSpawn& s : side == 0 ? map->horror2_undead : map->horror2_human)
            out.push_back(&s);
        if (!out.empty()) return out;
    }
    const uint8_t kind = mode_info(mode).teams ? (side == 0 ? 0 : 1) : 2;
    for (const cv::MapSpawn& s : map->spawns)
        if (s.team == kind) out.push_back(&s);
    if (out.empty())
        for (const cv::MapSpawn& s : map->spawns) out.push_back(&s);
    return out;
}

} // namespace

eng::Vec3 GameWorld::spawn_point(uint8_t side, uint8_t number) const
{
    const std::vector<const cv::MapSpawn*> candidates =
        spawn_candidates(map.get(), settings.mode, side);
    if (candidates.empty()) {
        if (map && map->bounds_min.x <= map->bounds_max.x && map->bounds_min.y <= map->bounds_max.y &&
            map->bounds_min.z <= map->bounds_max.z)
            return {(map->bounds_min.x + map->bounds_max.x) * 0.5f,
                    (map->bounds_min.y + map->bounds_max.y) * 0.5f,
                    (map->bounds_min.z + map->bounds_max.z) * 0.5f};
        return {};
    }
    return candidates[number % candidates.size()]->position;
}

// [SECTION] The local spawn and the slot choice

void GameWorld::spawn_local(const proto::Spawn& message)
{
    eng::Vec3 point;
    float spawn_yaw = 0;
    if (message.placed) {
        point = message.position;
        spawn_yaw = message.yaw;
    } else {
        const std::vector<const cv::MapSpawn*> candidates =
            spawn_candidates(map.get(), settings.mode, message.team);
        if (!candidates.empty()) {
            const cv::MapSpawn& chosen = *candidates[message.spawn % candidates.size()];
            point = chosen.position;
            spawn_yaw = chosen.yaw;
        }
    }
    move = MoveState{};
    if (collision) point = ground_below(tuning, *collision, point);
    move.pos = point;
    move_prev = move;
    step_time = 0;
    yaw = spawn_yaw;
    pitch = 0;
    alive = true;
    spawned_once = true;
    escaped_self = false;
    spray_used = false;
    health = message.health;

    damage_taken.clear();
    damage_given.clear();
    death.reset();
    followed_id = 0;

    team = message.team;
    loadout = message.loadout.weapons;
    rearmed = match_loadout;
    for (size_t i = 0; i < loadout.size(); ++i) {
        const WeaponInfo* weapon = weapon_by_id(loadout[i]);
        magazine[i] = weapon ? weapon->magazine : 0;
        reserve[i] = weapon ? weapon->reserve : 0;
    }
    int32_t first = 5;
    for (int32_t i = 0; i < 5; ++i)
        if (loadout[size_t(i)] != no_weapon) {
            first = i;
            break;
        }
    select_weapon(first);
    // Spread and recoil start afresh; the three timers run on.
    std::fill(weapon_state + 3, weapon_state + 9, 0.0f);
}

void GameWorld::select_weapon(int32_t slot_index)
{
    if (slot_index < 0 || slot_index > 5 || loadout[size_t(slot_index)] == no_weapon) return;
    const double now = app->frame_time;
    // A due throw leaves at once, and with the grenade that was in hand:
    // thrown after the slot changed it would use the new slot's weapon.
    if (throw_at >= 0) {
        throw_at = -1;
        throw_grenade();
    }
    const uint16_t put_away = loadout[size_t(std::clamp(slot, 0, 5))];
    if (slot_index != slot) {
        drawn_at = now;
        previous_slot = slot;
        slot = slot_index;
    }
    grenade_held = false;
    const WeaponInfo* weapon = weapon_by_id(loadout[size_t(slot_index)]);
    float draw_time = weapon ? weapon->draw : 0.4f;
    if (app->session.weapon_item_active(3, now)) draw_time *= 0.5f;
    weapon_state[0] = draw_time;
    weapon_state[2] = 0;
    sounds->queue_weapon_sounds(own_id, -1, nullptr, 0);
    if (put_away != no_weapon) sounds->end_fire(own_id, put_away, nullptr);
    scoped = false;
    zoom_step = 0;

    start_fp_motion("draw", draw_time);

    const auto own = soldiers.find(own_id);
    if (own != soldiers.end()) own->second.weapon_changed_at = now;
}

// [SECTION] Mode list, mode messages and the followed soldier

const GameWorld::ModePlayer* GameWorld::find_player(uint32_t id) const
{
    for (const ModePlayer& p : mode_players)
        if (p.player == id) return &p;
    return nullptr;
}

bool GameWorld::local_player_out() const
{
    return watch_only || is_player_out(own_id);
}

uint32_t GameWorld::followed_player() const
{
    if (showing_recording) {
        if (spectator_view == 0) return followed_id;
    } else {
        if (alive || followed_id == 0) return 0;
        if (!spectator_behind) return followed_id;
    }
    // Behind him or flying free, a camera up against his head sees from
    // his eyes too.
    return followed_id != 0 && camera_in_head(followed_id) ? followed_id : 0;
}

} // namespace tln
