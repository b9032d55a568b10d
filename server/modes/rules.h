// The small rules of what kills, damage and a round's end mean in each mode,
// as far as they need no match: side scores that stop at their top, the
// undead rank an infection count earns and the health it brings, Captain
// Mode's winner by the captains' remaining health, and the kill hook's
// constants. The operations are members of tlns::Match
// (modes/rules.cpp). Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tlns {

inline constexpr uint16_t side_score_max = 65535;
inline constexpr size_t tags_max = 12;      // Team Slayer tags lying at once
inline constexpr float tag_radius = 100.0f;
inline constexpr double tag_life = 20.0;
inline constexpr double captain_mode_respawn = 5.0;
inline constexpr double rebirth_delay = 1.0;
inline constexpr double infected_delay = 2.0;
inline constexpr double class_choice_again = 6.0; // HR2: a dead undead's new choice
inline constexpr int32_t undead_claw_damage = 50; // every mode but HR2
inline constexpr float rage_factor = 1.5f;
inline constexpr float reach_height = 200.0f;
// Damage never grows beyond what the shot rules let a hit carry.
inline constexpr double damage_limit = 1e9;

// Round end reasons that RoundEnd carries.
inline constexpr uint8_t reason_elimination = 0;
inline constexpr uint8_t reason_time_out = 1;
inline constexpr uint8_t reason_objective = 2;

// `score` + `amount`, stopping at 65535.
uint16_t add_side_score(uint16_t score, uint32_t amount);
// HR2: the rank of an undead who has infected this many humans: 1 below 2,
// 2 below 5, else 3.
uint8_t infection_rank(uint32_t infections);
// HR2: health after a rank gain: a quarter of the maximum more, never above
// one and a half times the maximum.
int32_t evolved_health(int32_t health, int32_t max_health);
// CPT at the time-out: the side whose captains keep the larger share of their
// maximum health by more than 0.001; 2 when neither does. Negative health
// counts as 0; a side without maximum health has a share of 0.
uint8_t captain_share_winner(int64_t red_health, int64_t red_max, int64_t blue_health,
                             int64_t blue_max);

} // namespace tlns
