// Game modes, mission kinds, teams, bot levels and the small scoring rules
// shared by rooms, menus, the match and the scoreboards.
//
// Owns constant tables only; every function may be called from any thread.
// Names returned are static C strings that live until exit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tln {

constexpr int mode_count = 12;
constexpr int training_mode = 7;

struct ModeInfo {
    const char* name;
    const char* code;
    uint8_t teams;         // 1: two teams; 0: everyone for himself
    uint8_t rounds;        // 1: played and won by rounds
    uint8_t respawn;       // 1: the dead come back
    uint8_t goal_default;
    uint8_t goal_min;
    uint8_t goal_max;
    uint8_t goal_step;
    uint8_t reserved;
    const char* goal_label;
    uint8_t time_default;  // minutes
    uint8_t result_kind;   // 0 training, 1 rounds, 2 each for himself, 3 points, 4 sniper, 5 single battle
    const char* score_labels[3];  // null past the last label
};

// Row of a mode byte 0..10; every other value gives the last row (11).
const ModeInfo& mode_info(int mode);
std::string mode_title(int mode, bool no_sniper, bool clan_match);
bool has_no_sniper_variant(int mode);

// Mission kinds of a mission map: 0 none, 1 Blast, 2 Capture, 3 Flee, 4 Dual.
const char* mission_name(int kind);
const char* mission_attack_text(int kind);
const char* mission_defend_text(int kind);
int mission_kind_from_text(std::string_view text);

const char* team_name(int team);
bool is_team_side(int team);
const char* bot_level_name(int level);
// A bot's shown name, the same in the room's list and in its match: "[BOT] "
// with its level's name and its place among the match's bots, from 1.
std::string bot_name(int level, uint32_t serial);
const char* time_of_day_name(int night);

int points_formula_a(int a, int b, int c, int d, bool flag);
int points_formula_b(int a, int b, int c);

// Rounds after which the two teams swap sides; 0 means never.
int side_swap_round(int mode, int mission_kind, int goal);

} // namespace tln
