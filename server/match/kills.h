// The small rules of kills, feats and dropped weapons that the match's kill,
// award and drop operations apply: chain flags, kill points, the special-point
// cap and the rounds a dropped weapon keeps. Pure functions of their
// arguments; any thread. The operations themselves are members of
// tlns::Match (match/kills.cpp).
#pragma once

#include <cstdint>

#include "game/proto/match_world.h"
#include "game/rules/weapons.h"

namespace tlns {

// The wire names 0x400 for the horror modes' first kill; the match sets it
// for the kill of a captain.
inline constexpr uint16_t kill_captain = tln::proto::kill_horror_first;

// Kills less than this many seconds apart make a chain; a victim who shot
// back this soon after dying earns both the love-shot feat.
inline constexpr double kill_chain_window = 3.0;
inline constexpr double love_shot_window = 3.0;
inline constexpr double respawn_delay = 3.0;
inline constexpr double bot_quick_respawn_delay = 1.0;
inline constexpr int32_t assist_damage_min = 40;
inline constexpr uint16_t special_sp_max = 60000;

inline constexpr uint8_t dropped_weapon_kind = 10;
inline constexpr size_t dropped_weapons_max = 24;
inline constexpr float dropped_weapon_radius = 140.0f;
inline constexpr double dropped_weapon_life = 30.0;
inline constexpr uint16_t dropped_rounds_max = 999;

enum Feat : uint8_t {
    feat_first_kill = 0,
    feat_three_kills = 1,
    feat_two_secondary_kills = 2,
    feat_knife_kill = 3,
    feat_kill_all = 4,
    feat_fast_round = 5,
    feat_love_shot = 6,
    feat_twenty_kills = 7,
    feat_seven_all = 8,
};

// The streak after a kill at `now` when the previous one was at
// `last_kill_at`: one more within the chain window, else a new chain of 1.
uint32_t next_kill_streak(uint32_t streak, double last_kill_at, double now);
// 0 for a streak of 0 or 1, then the second, third and fourth-or-later flag.
uint16_t chain_flag(uint32_t streak);
// Score points of an enemy kill: 2, one each for a head shot, an explosive,
// a knife and a second kill of a chain, two for a third or later kill.
int kill_points(uint16_t flags);
// Special points earned so far plus a feat's worth, held to the cap.
uint16_t add_special_sp(uint16_t earned, uint32_t feat_sp);

// Rounds a weapon that dies with its owner lies with, in its magazine and in
// reserve alike.
uint16_t death_drop_rounds(const tln::WeaponInfo& weapon);
// What a dropped weapon keeps of the rounds its dropper claims: no more than
// one magazine loaded, and no more reserve than it can hold.
uint16_t dropped_clip(const tln::WeaponInfo& weapon, uint16_t clip);
uint16_t dropped_reserve(const tln::WeaponInfo& weapon, uint16_t reserve);

} // namespace tlns
