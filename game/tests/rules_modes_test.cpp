#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/rules/modes.h"

namespace tln {
namespace {

TEST(ModeTable, RowsMatchTheModes) {
    struct Row {
        int mode;
        const char* name;
        const char* code;
        int teams, rounds, respawn, goal_default, goal_min, goal_max, goal_step;
        const char* goal_label;
        int time_default, result_kind;
    };
    const Row rows[] = {
        {0, "Team Battle", "TB", 1, 1, 0, 5, 1, 15, 1, "Rounds to win", 3, 1},
        {1, "Team Deathmatch", "TDM", 1, 0, 1, 100, 50, 250, 25, "Points", 10, 3},
        {2, "Single Battle", "SB", 0, 0, 1, 30, 10, 100, 5, "Kills", 10, 5},
        {3, "Sniper Mode", "SNP", 1, 0, 1, 30, 10, 100, 5, "Kills", 10, 4},
        {4, "Capture the Captain", "CTC", 1, 1, 1, 5, 1, 15, 1, "Rounds to win", 5, 1},
        {5, "Captain Mode", "CPT", 1, 1, 1, 5, 1, 15, 1, "Rounds to win", 4, 1},
        {6, "Horror Mode", "HOR", 1, 1, 0, 5, 1, 15, 1, "Rounds", 4, 2},
        {7, "Training", "TRN", 0, 0, 1, 0, 0, 0, 1, "", 30, 0},
        {8, "Team Slayer", "TS", 1, 0, 1, 100, 50, 250, 25, "Points", 10, 3},
        {9, "Occupy", "OCC", 1, 1, 0, 5, 1, 15, 1, "Rounds to win", 4, 1},
        {10, "Horror Mode 2", "HR2", 1, 1, 0, 5, 1, 15, 1, "Rounds", 5, 2},
        {11, "Pirate Mode", "PIR", 1, 0, 1, 150, 50, 250, 25, "Points", 10, 3},
    };
    for (const Row& r : rows) {
        const ModeInfo& m = mode_info(r.mode);
        EXPECT_STREQ(m.name, r.name);
        EXPECT_STREQ(m.code, r.code);
        EXPECT_EQ(m.teams, r.teams) << r.name;
        EXPECT_EQ(m.rounds, r.rounds) << r.name;
        EXPECT_EQ(m.respawn, r.respawn) << r.name;
        EXPECT_EQ(m.goal_default, r.goal_default) << r.name;
        EXPECT_EQ(m.goal_min, r.goal_min) << r.name;
        EXPECT_EQ(m.goal_max, r.goal_max) << r.name;
        EXPECT_EQ(m.goal_step, r.goal_step) << r.name;
        EXPECT_EQ(m.reserved, 0);
        EXPECT_STREQ(m.goal_label, r.goal_label);
        EXPECT_EQ(m.time_default, r.time_default) << r.name;
        EXPECT_EQ(m.result_kind, r.result_kind) << r.name;
        EXPECT_GE(m.goal_default, m.goal_min) << r.name;
        EXPECT_LE(m.goal_default, m.goal_max) << r.name;
    }
}

std::string labels(int mode) {
    std::string out;
    for (const char* l : mode_info(mode).score_labels)
        if (l) out += std::string(out.empty() ? "" : ",") + l;
    return out;
}

TEST(ModeTable, ScoreLabels) {
    const char* expected[12] = {"", "Point", "", "", "Captain", "Captain", "Undead Kill,Human Kill", "",
                                "Point", "Capture,Sample", "Undead Kill,Human Kill,Save", "Point,Save"};
    for (int m = 0; m < 12; ++m) EXPECT_EQ(labels(m), expected[m]) << m;
}

TEST(ModeTable, OutOfRangeModesReadAsPirateMode) {
    EXPECT_EQ(&mode_info(12), &mode_info(11));
    EXPECT_EQ(&mode_info(255), &mode_info(11));
    EXPECT_EQ(&mode_info(-1), &mode_info(11));
    EXPECT_NE(&mode_info(10), &mode_info(11));
}

TEST(ModeTitle, ClanAndNoSniperVariants) {
    EXPECT_EQ(mode_title(1, true, true), "Clan Deathmatch (no sniper)");
    EXPECT_EQ(mode_title(0, false, true), "Clan Battle");
    EXPECT_EQ(mode_title(2, true, true), "Single Battle (no sniper)");
    EXPECT_EQ(mode_title(3, true, true), "Sniper Mode");
    EXPECT_EQ(mode_title(0, true, false), "Team Battle (no sniper)");
    EXPECT_EQ(mode_title(40, true, true), "Pirate Mode");
    EXPECT_TRUE(has_no_sniper_variant(2));
    EXPECT_FALSE(has_no_sniper_variant(3));
}

TEST(Missions, NamesAndObjectives) {
    EXPECT_STREQ(mission_name(1), "Blast Operation");
    EXPECT_STREQ(mission_attack_text(1), "Plant the bomb at one of the two targets.");
    EXPECT_STREQ(mission_defend_text(1), "Stop the bomb, or defuse it once it is planted.");
    EXPECT_STREQ(mission_name(2), "Capture Operation");
    EXPECT_STREQ(mission_defend_text(2), "Keep the target out of enemy hands.");
    EXPECT_STREQ(mission_attack_text(3), "Break through the enemy lines to the extraction point.");
    EXPECT_STREQ(mission_defend_text(3), "Hold the line: nobody reaches the extraction point.");
    EXPECT_STREQ(mission_name(4), "Dual Operation");
    EXPECT_STREQ(mission_attack_text(4), mission_defend_text(4));
    for (int other : {0, 5, -1, 255}) {
        EXPECT_STREQ(mission_name(other), "Elimination");
        EXPECT_STREQ(mission_attack_text(other), "Eliminate the enemy team.");
        EXPECT_STREQ(mission_defend_text(other), "Eliminate the enemy team.");
    }
}

TEST(Missions, KindFromTextIgnoresCase) {
    struct Case {
        const char* text;
        int kind;
    };
    const Case cases[] = {{"destroy", 1}, {"DESTROY", 1}, {"occupy", 2}, {"TakeBack", 2}, {"take back", 2},
                          {"escape", 3},  {"Dual", 4},    {"", 0},       {" dual", 0},   {"takeback ", 0}};
    for (const Case& c : cases) EXPECT_EQ(mission_kind_from_text(c.text), c.kind) << c.text;
}

TEST(Names, TeamsBotLevelsAndTimeOfDay) {
    EXPECT_STREQ(team_name(0), "Red");
    EXPECT_STREQ(team_name(1), "Blue");
    EXPECT_STREQ(team_name(2), "");
    EXPECT_STREQ(team_name(3), "Observer");
    EXPECT_STREQ(team_name(4), "");
    EXPECT_TRUE(is_team_side(0));
    EXPECT_TRUE(is_team_side(1));
    EXPECT_FALSE(is_team_side(2));
    EXPECT_FALSE(is_team_side(3));
    EXPECT_STREQ(bot_level_name(0), "Easy");
    EXPECT_STREQ(bot_level_name(1), "Normal");
    EXPECT_STREQ(bot_level_name(2), "Hard");
    EXPECT_STREQ(bot_level_name(3), "Target");
    EXPECT_STREQ(bot_level_name(4), "Normal");
    EXPECT_STREQ(time_of_day_name(0), "Day");
    EXPECT_STREQ(time_of_day_name(1), "Night");
    EXPECT_STREQ(time_of_day_name(2), "Day");
}

TEST(Scoring, SideSwapRound) {
    EXPECT_EQ(side_swap_round(0, 1, 5), 4);
    EXPECT_EQ(side_swap_round(0, 3, 2), 1);
    EXPECT_EQ(side_swap_round(0, 2, 1), 0);
    EXPECT_EQ(side_swap_round(0, 4, 5), 0);
    EXPECT_EQ(side_swap_round(0, 0, 5), 0);
    EXPECT_EQ(side_swap_round(4, 1, 5), 0);
}

TEST(Scoring, PointFormulas) {
    EXPECT_EQ(points_formula_a(0, 0, 1, 0, false), 360);
    EXPECT_EQ(points_formula_a(2, 4, 0, 3, true), 60 + 300 - 200 - 20 + 180);
    EXPECT_EQ(points_formula_a(0, 100, 0, 0, true), 20);
    EXPECT_EQ(points_formula_b(1, 1, 2), 20 + 250 + 80);
    EXPECT_EQ(points_formula_b(0, 0, 0), 250 - 170 + 40);
    EXPECT_EQ(points_formula_b(-10, 0, 0), 50);
}

} // namespace
} // namespace tln
