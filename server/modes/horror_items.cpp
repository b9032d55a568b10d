// The horror modes' single-use items and Horror Mode 2's class choice.
//
// Items come from the account's stock (`consume_horror_item`); what they
// give is only a time or a factor on the player record, which the damage
// hook, the sight rules and the bots read. Every refusal is silent: a bad
// request changes nothing and sends nothing back.
//
// Server thread only.
#include <algorithm>

#include "game/rules/items.h"
#include "server/match/match.h"
#include "server/match/spawns.h"

namespace tlns {

namespace {

inline constexpr int32_t rescue_kit_health = 100;
inline constexpr float item_damage_boost = 1.3f;
inline constexpr uint8_t first_chosen_class = 3; // "Boss"; 1 and 2 are the plain zombies
inline constexpr uint8_t last_chosen_class = 6;  // "Hunter"
// A dead undead who chooses early in the round need not sit out the rest of
// his wait: he comes back this soon.
inline constexpr double quick_respawn = 0.5;
inline constexpr double quick_respawn_window = 11.0;

bool is_undead(const MatchPlayer& p)
{
    return p.role == role_host_zombie || p.role == role_zombie;
}

bool horror_mode(uint8_t mode)
{
    return mode == game_mode::hor || mode == game_mode::hr2;
}

// Whether the item's own effect still runs, whatever started it (a supply
// crate's boost counts as much as an item's).
bool effect_runs(const MatchPlayer& p, uint8_t item, double now)
{
    switch (item) {
    case item_silver_bullet:
    case item_shout_of_anger: return p.damage_boost_until > now;
    case item_blind_cleanse: return p.clear_sight_until > now;
    case item_blood_sucking: return p.lifesteal_until > now;
    case item_undead_speed_up: return p.speed_until > now;
    default: return false;
    }
}

} // namespace

void Match::use_horror_item(MatchPlayer& player, uint8_t item, double now)
{
    if (!horror_mode(settings.mode)) return;
    if (item == item_rebirth || item >= horror_item_count) return; // Rebirth acts only at death
    const tln::HorrorItemInfo& info = tln::horror_item_info(item);
    if ((info.side == 1) != is_undead(player)) return;

    const int32_t cap = std::max(rescue_kit_health, player.max_health);
    if (item == item_rescue_kit && player.health >= cap) return;
    if (effect_runs(player, item, now)) return;
    if (!consume_horror_item(player, item)) return;

    switch (item) {
    case item_rescue_kit:
        player.health = std::min(player.health + rescue_kit_health, cap);
        break;
    case item_silver_bullet:
    case item_shout_of_anger:
        player.damage_boost = item_damage_boost;
        player.damage_boost_until = now + info.lasting;
        break;
    case item_blind_cleanse: player.clear_sight_until = now + info.lasting; break;
    case item_blood_sucking: player.lifesteal_until = now + info.lasting; break;
    case item_undead_speed_up: player.speed_until = now + info.lasting; break;
    default: break;
    }
}

void Match::pick_class(MatchPlayer& player, uint8_t horror_class, double now)
{
    if (settings.mode != game_mode::hr2 || !is_undead(player)) return;
    if (horror_class < first_chosen_class || horror_class > last_chosen_class) return;
    if (tln::horror_class_info(horror_class).least_level > int32_t(player.level)) return;

    player.chosen_class = horror_class;
    player.choosing_class = 0; // the new class comes with his next spawn
    if (!player.alive && player.respawn_at > now + quick_respawn &&
        now - round_started_at < quick_respawn_window)
        player.respawn_at = now + quick_respawn;
    objects_dirty = 1;
}

} // namespace tlns
