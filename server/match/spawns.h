// The rules that prepare a round and shape each spawn, as far as they need
// no match: the mode knife and grenade, the captains' turns and health, the
// number of host zombies, the undead class and health at spawn, and the side
// order of the pirate strongholds.
//
// The lookups read the weapon catalogue; everything else is pure. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/map.h"

namespace tlns {

// The mode byte of the room settings.
namespace game_mode {
inline constexpr uint8_t tb = 0, tdm = 1, sb = 2, snp = 3, ctc = 4, cpt = 5, hor = 6, trn = 7,
                         ts = 8, occ = 9, hr2 = 10, pir = 11;
} // namespace game_mode

// Health of the special bodies at spawn.
inline constexpr int32_t ctc_captain_health = 1000;
inline constexpr int32_t horror_host_health = 1500;
inline constexpr int32_t horror_zombie_health = 200;
inline constexpr int32_t horror_human_health = 250;
inline constexpr int32_t captain_health_floor = 300;
inline constexpr double horror_host_delay = 20.0; // HOR: the hosts turn after this
inline constexpr double class_choice_time = 10.0; // HR2: the hosts' first choice
inline constexpr double rage_time = 20.0;         // TS
inline constexpr double spawn_protection = 3.0;   // TS
inline constexpr int32_t rage_death_streak = 3;
inline constexpr double first_treasure_delay = 60.0;
inline constexpr size_t crate_count_max = 8;

// The knife every undead carries: kept for the process after the first
// lookup. 0xFFFF when the catalogue has none.
uint16_t knife_weapon();
uint16_t find_knife_weapon();
// Looked up on every call.
uint16_t grenade_weapon();

// CTC: the position in a side's seat-ordered list of the captain of this
// turn; `count` must be above 0.
size_t captain_position(uint8_t turn, size_t count);
// CPT: captains of a side of `count` players.
size_t captain_count(size_t count);
// CPT: a weight w of 1.000..1.999 from one draw.
float captain_weight(uint32_t draw);
// CPT: a captain's health: his share of count x 500 by weight, at least 300.
int32_t captain_health(size_t count, float weight, float weight_sum);
// HOR and HR2: host zombies among `candidates` players; none below two.
size_t host_count(size_t candidates);
// HR2: the class an undead spawns as: the chosen one when it is 3..6 and his
// rank allows it, else the Boss (3).
uint8_t spawn_class(uint8_t chosen, uint8_t level);
// HR2: health of an undead of that class and rank, 1..65535.
int32_t undead_health(uint8_t horror_class, uint8_t level);
// 0 for a name with "red", 1 for one with neither side, 2 for "blue".
int stronghold_rank(std::string_view name);
void sort_by_side(std::vector<cv::MapWaterMark>& marks);

} // namespace tlns
