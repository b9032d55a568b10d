/*
 * Answers questions about modes, missions, teams and bots from constant tables and small switches;
 * an unknown mode or mission kind gets a fallback row instead of an error. mode_info and the
 * file-local mission() hold the range checks, and the titles and mission texts go through them, so
 * no other function here indexes a table. mission_kind_from_text turns a word into the kind number
 * that the mission texts and side_swap_round take.
 */
#include "game/rules/modes.h"

#include <algorithm>

#include "eng/text.h"

namespace tln {
namespace {

// name, code, teams, rounds, respawn, goal default/min/max/step, reserved,
// goal label, time default, result kind, score labels
constexpr ModeInfo mode_table[mode_count] = {
    {"Team Battle", "TB", 1, 1, 0, 5, 1, 15, 1, 0, "Rounds to win", 3, 1, {nullptr, nullptr, nullptr}},
    {"Team Deathmatch", "TDM", 1, 0, 1, 100, 50, 250, 25, 0, "Points", 10, 3, {"Point", nullptr, nullptr}},
    {"Single Battle", "SB", 0, 0, 1, 30, 10, 100, 5, 0, "Kills", 10, 5, {nullptr, nullptr, nullptr}},
    {"Sniper Mode", "SNP", 1, 0, 1, 30, 10, 100, 5, 0, "Kills", 10, 4, {nullptr, nullptr, nullptr}},
    {"Capture the Captain", "CTC", 1, 1, 1, 5, 1, 15, 1, 0, "Rounds to win", 5, 1, {"Captain", nullptr, nullptr}},
    {"Captain Mode", "CPT", 1, 1, 1, 5, 1, 15, 1, 0, "Rounds to win", 4, 1, {"Captain", nullptr, nullptr}},
    {"Horror Mode", "HOR", 1, 1, 0, 5, 1, 15, 1, 0, "Rounds", 4, 2, {"Undead Kill", "Human Kill", nullptr}},
    {"Training", "TRN", 0, 0, 1, 0, 0, 0, 1, 0, "", 30, 0, {nullptr, nullptr, nullptr}},
    {"Team Slayer", "TS", 1, 0, 1, 100, 50, 250, 25, 0, "Points", 10, 3, {"Point", nullptr, nullptr}},
    {"Occupy", "OCC", 1, 1, 0, 5, 1, 15, 1, 0, "Rounds to win", 4, 1, {"Capture", "Sample", nullptr}},
    {"Horror Mode 2", "HR2", 1, 1, 0, 5, 1, 15, 1, 0, "Rounds", 5, 2, {"Undead Kill", "Human Kill", "Save"}},
    {"Pirate Mode", "PIR", 1, 0, 1, 150, 50, 250, 25, 0, "Points", 10, 3, {"Point", "Save", nullptr}},
};

struct MissionTexts {
    const char* name;
    const char* attack;
    const char* defend;
};

constexpr MissionTexts mission_table[5] = {
    {"Elimination", "Eliminate the enemy team.", "Eliminate the enemy team."},
    {"Blast Operation", "Plant the bomb at one of the two targets.",
     "Stop the bomb, or defuse it once it is planted."},
    {"Capture Operation", "Seize the target and bring it back to base.",
     "Keep the target out of enemy hands."},
    {"Flee Operation", "Break through the enemy lines to the extraction point.",
     "Hold the line: nobody reaches the extraction point."},
    {"Dual Operation", "Take the enemy's target home before they take yours.",
     "Take the enemy's target home before they take yours."},
};

// Kind 0 and any value outside 1..4 share the Elimination row.
const MissionTexts& mission(int kind) {
    return mission_table[(kind >= 1 && kind <= 4) ? kind : 0];
}

} // namespace

const ModeInfo& mode_info(int mode) {
    // Row 11 serves both mode 11 and bad values, so getting a row back does not prove that the
    // mode exists.
    return mode_table[(mode >= 0 && mode <= 10) ? mode : 11];
}

std::string mode_title(int mode, bool no_sniper, bool clan_match) {
    std::string title = mode_info(mode).name;
    // Clan titles exist for modes 0 and 1 only. The suffix is added after the replacement, which
    // gives "Clan Battle (no sniper)".
    if (clan_match && mode == 0) title = "Clan Battle";
    if (clan_match && mode == 1) title = "Clan Deathmatch";
    if (no_sniper && has_no_sniper_variant(mode)) title += " (no sniper)";
    return title;
}

bool has_no_sniper_variant(int mode) { return mode >= 0 && mode <= 2; }

const char* mission_name(int kind) { return mission(kind).name; }
const char* mission_attack_text(int kind) { return mission(kind).attack; }
const char* mission_defend_text(int kind) { return mission(kind).defend; }

int mission_kind_from_text(std::string_view text) {
    const std::string word = eng::to_lower(text);
    if (word == "destroy") return 1;
    // "occupy" is kind 2 here, whereas map_game_types gives that word a flag of its own and leaves
    // mission at 0.
    if (word == "occupy" || word == "takeback" || word == "take back") return 2;
    if (word == "escape") return 3;
    if (word == "dual") return 4;
    return 0;
}

const char* team_name(int team) {
    switch (team) {
    case 0: return "Red";
    case 1: return "Blue";
    case 3: return "Observer";
    default: return "";
    }
}

bool is_team_side(int team) { return team >= 0 && team < 2; }

const char* bot_level_name(int level) {
    switch (level) {
    case 0: return "Easy";
    case 2: return "Hard";
    case 3: return "Target";
    default: return "Normal";
    }
}

std::string bot_name(int level, uint32_t serial) {
    return eng::format("[BOT] %s %u", bot_level_name(level), unsigned(serial));
}

const char* time_of_day_name(int night) { return night == 1 ? "Night" : "Day"; }

int points_formula_a(int a, int b, int c, int d, bool flag) {
    // With a=2, b=1, c=0, d=0 and flag set: 60 + 300 - 200 - 5 + 60 = 215. A d below 1 still
    // counts as 1, and the result never drops under 20.
    const int v = 30 * a + 300 - (c == 0 ? 200 : 0) - (flag ? 5 * b : 0) + 60 * std::max(1, d);
    return std::max(20, v);
}

int points_formula_b(int a, int b, int c) {
    // With a=1, b=0, c=2: 20 + 250 - 170 + 80 = 180. The floor is 50.
    const int v = 20 * a + 250 - (b == 0 ? 170 : 0) + 40 * std::max(1, c);
    return std::max(50, v);
}

int side_swap_round(int mode, int mission_kind, int goal) {
    // Only mode 0 with mission kinds 1 to 3 swaps sides. A goal of 5 swaps after round 4; a goal
    // of 1 leaves no round to swap after.
    if (mode != 0 || mission_kind < 1 || mission_kind > 3 || goal < 2) return 0;
    return goal - 1;
}

} // namespace tln
