/*
 * Exercises RoomSettings by filling a record, calling normalise() or step_mode() on it and reading
 * the fields back, since both change the record in place. normalise() returns false here for a map
 * with no usable characters and otherwise pulls each tested value into what its mode permits.
 * step_mode() takes a direction and a mask of allowed modes, and a change of mode brings its own
 * goal and time limit. Successive calls on one record build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include "game/proto/room_settings.h"

namespace tln::proto {
namespace {

// Bits 0 to 11 are set, one for each mode number, so no mode is masked out of a step.
constexpr uint16_t all_modes = 0x0FFF;

RoomSettings settings(uint8_t mode) {
    RoomSettings s;
    s.mode = mode;
    return s;
}

TEST(RoomSettingsNormalise, CleansTheTexts) {
    RoomSettings s;
    s.name = "  \t";
    // Control bytes go before the cut to 15 characters: "secret" and "word" join, the leading
    // space is trimmed, and "secretword that" is exactly 15 long.
    s.password = " secret\x01word that is far too long ";
    s.map = "  Shanghai\x7f  ";
    s.clan_names[0] = "Alpha";
    ASSERT_TRUE(s.normalise());
    EXPECT_EQ(s.name, "Let's play!");
    EXPECT_EQ(s.password, "secretword that");
    EXPECT_EQ(s.map, "shanghai");
    EXPECT_TRUE(s.clan_names[0].empty());  // not a clan match

    RoomSettings named;
    named.name = std::string(40, 'n');
    named.map = "Missile";
    ASSERT_TRUE(named.normalise());
    EXPECT_EQ(named.name, std::string(32, 'n'));
}

TEST(RoomSettingsNormalise, RefusesAnEmptyMap) {
    RoomSettings s;
    s.map = "    ";
    EXPECT_FALSE(s.normalise());
    s.map = "\x01\x02";
    EXPECT_FALSE(s.normalise());
}

TEST(RoomSettingsNormalise, KeepsTheGoalWithinTheModesLimits) {
    struct Case {
        uint8_t mode, goal, want;
    };
    // A goal moves to the nearest limit: mode 0 keeps 1 to 15, so 16 becomes 15, and mode 1 keeps
    // 50 to 250, so 7 becomes 50. Mode 7 has no goal, and the out-of-range mode 40 still ends with
    // a usable one.
    const Case cases[] = {{1, 7, 50},  {1, 255, 250}, {1, 100, 100}, {0, 0, 1}, {0, 16, 15},
                          {2, 9, 10},  {11, 40, 50},  {7, 5, 0},     {40, 0, 50}};
    for (const Case& c : cases) {
        RoomSettings s = settings(c.mode);
        s.goal = c.goal;
        ASSERT_TRUE(s.normalise());
        EXPECT_EQ(s.goal, c.want) << int(c.mode) << " " << int(c.goal);
    }
}

TEST(RoomSettingsNormalise, MaxPlayersIsEvenInTeamModes) {
    struct Case {
        uint8_t mode, max_players, want;
    };
    // The range is 2 to 16, and an odd count in mode 0 goes up, not down: 7 becomes 8. Modes 2 and
    // 7 keep odd counts.
    const Case cases[] = {{0, 1, 2}, {0, 7, 8}, {2, 7, 7}, {2, 20, 16}, {0, 20, 16}, {0, 15, 16}, {7, 3, 3}};
    for (const Case& c : cases) {
        RoomSettings s = settings(c.mode);
        s.max_players = c.max_players;
        ASSERT_TRUE(s.normalise());
        EXPECT_EQ(s.max_players, c.want) << int(c.mode) << " " << int(c.max_players);
    }
}

TEST(RoomSettingsNormalise, TrainingGetsTargetsAndBots) {
    RoomSettings s = settings(7);
    s.goal = 30;
    s.bots = 0;
    s.bot_level = 1;
    ASSERT_TRUE(s.normalise());
    EXPECT_EQ(s.goal, 0);
    EXPECT_EQ(s.bot_level, 3);
    EXPECT_EQ(s.bots, 6);

    RoomSettings some = settings(7);
    some.bots = 2;
    ASSERT_TRUE(some.normalise());
    EXPECT_EQ(some.bots, 2);
}

TEST(RoomSettingsNormalise, ClampsTimeBotsAndFlags) {
    RoomSettings s = settings(3);
    s.time_limit = 0;
    s.no_sniper = 1;
    s.night = 2;
    s.max_players = 4;
    // Bots may take at most one place fewer than max_players, so nine become three here.
    s.bots = 9;
    s.bot_level = 3;
    ASSERT_TRUE(s.normalise());
    EXPECT_EQ(s.time_limit, 1);
    EXPECT_EQ(s.no_sniper, 0);
    EXPECT_EQ(s.night, 0);
    EXPECT_EQ(s.bots, 3);
    EXPECT_EQ(s.bot_level, 2);

    RoomSettings t = settings(2);
    t.time_limit = 61;
    t.no_sniper = 1;
    t.night = 1;
    ASSERT_TRUE(t.normalise());
    EXPECT_EQ(t.time_limit, 60);
    EXPECT_EQ(t.no_sniper, 1);
    EXPECT_EQ(t.night, 1);
}

TEST(RoomSettingsNormalise, ClanMatchesAreTeamBattlesOrDeathmatches) {
    RoomSettings s = settings(2);
    s.clan_match = 1;
    // The result is 5, not the mode 0 ceiling of 15, so moving to mode 0 resets the goal instead
    // of clamping it.
    s.goal = 40;
    s.time_limit = 10;
    s.bots = 4;
    s.clan_names[0] = "  Alpha ";
    s.clan_names[1] = std::string(30, 'b');
    ASSERT_TRUE(s.normalise());
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.goal, 5);
    EXPECT_EQ(s.time_limit, 3);
    EXPECT_EQ(s.bots, 0);
    EXPECT_EQ(s.join_in_progress, 0);
    EXPECT_EQ(s.balance_teams, 0);
    EXPECT_EQ(s.clan_names[0], "Alpha");
    EXPECT_EQ(s.clan_names[1], std::string(24, 'b'));

    RoomSettings dm = settings(1);
    dm.clan_match = 1;
    dm.goal = 150;
    ASSERT_TRUE(dm.normalise());
    EXPECT_EQ(dm.mode, 1);
    EXPECT_EQ(dm.goal, 150);
}

TEST(RoomSettingsStepMode, WalksTheModesAndTheirNoSniperVariants) {
    RoomSettings s;
    s.max_players = 16;
    // A mode with a no-sniper variant takes two steps: plain 0, then 0 without snipers, then plain
    // 1. Mode 11 has no variant, so stepping back from 0 lands on it with the flag clear.
    s.step_mode(1, all_modes);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.no_sniper, 1);
    s.step_mode(1, all_modes);
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.no_sniper, 0);
    EXPECT_EQ(s.goal, 100);
    EXPECT_EQ(s.time_limit, 10);

    RoomSettings snp = settings(3);
    snp.step_mode(-1, all_modes);
    EXPECT_EQ(snp.mode, 2);
    EXPECT_EQ(snp.no_sniper, 1);
    snp.step_mode(-1, all_modes);
    EXPECT_EQ(snp.mode, 2);
    EXPECT_EQ(snp.no_sniper, 0);

    RoomSettings wrap = settings(11);
    wrap.step_mode(1, all_modes);
    EXPECT_EQ(wrap.mode, 0);
    wrap.step_mode(-1, all_modes);
    EXPECT_EQ(wrap.mode, 11);
    EXPECT_EQ(wrap.no_sniper, 0);
    EXPECT_EQ(wrap.goal, 150);

    RoomSettings still = settings(4);
    still.goal = 9;
    still.step_mode(0, all_modes);
    EXPECT_EQ(still.mode, 4);
    EXPECT_EQ(still.goal, 9);
}

TEST(RoomSettingsStepMode, HonoursTheAllowedMaskAndClanMatches) {
    RoomSettings s;
    s.no_sniper = 1;
    s.goal = 9;
    s.step_mode(1, 0x0001);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.no_sniper, 0);
    EXPECT_EQ(s.goal, 9);  // the mode did not change

    RoomSettings skip = settings(3);
    skip.max_players = 7;
    // Only modes 3 and 9 are allowed, so the step passes over 4 to 8. The odd player count is
    // evened at the same time.
    skip.step_mode(1, (1u << 9) | (1u << 3));
    EXPECT_EQ(skip.mode, 9);
    EXPECT_EQ(skip.goal, 5);
    EXPECT_EQ(skip.time_limit, 4);
    EXPECT_EQ(skip.max_players, 8);

    RoomSettings none = settings(5);
    none.step_mode(1, 0);
    EXPECT_EQ(none.mode, 5);
    none.step_mode(-1, 0);
    EXPECT_EQ(none.mode, 5);

    RoomSettings clan = settings(1);
    clan.clan_match = 1;
    clan.no_sniper = 1;
    // A clan match only swaps modes 0 and 1, and the no-sniper flag is kept instead of being a
    // stop of its own.
    clan.step_mode(1, all_modes);
    EXPECT_EQ(clan.mode, 0);
    clan.step_mode(-1, all_modes);
    EXPECT_EQ(clan.mode, 1);
    EXPECT_EQ(clan.no_sniper, 1);

    RoomSettings single = settings(2);
    single.max_players = 7;
    single.step_mode(-1, all_modes);  // back to mode 1 (no sniper)
    EXPECT_EQ(single.mode, 1);
    EXPECT_EQ(single.no_sniper, 1);
    EXPECT_EQ(single.max_players, 8);
}

} // namespace
} // namespace tln::proto
