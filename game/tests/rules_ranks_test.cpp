/*
 * Pins the rank table and the lookups built on it, using literal values copied into the tests.
 * Each row stores the last XP that still belongs to its rank, and the lookups derive the rest from
 * that bound: the rank for an XP, the first XP of a rank and the progress within it. Changing a
 * threshold means updating several of these tests together.
 */
#include <gtest/gtest.h>

#include "game/rules/ranks.h"

namespace tln {
namespace {

TEST(RankTable, SeventyFiveRanksWithRisingThresholds) {
    ASSERT_EQ(rank_count(), 75);
    // Strictly rising bounds mean no rank is left without any XP of its own.
    for (int r = 1; r < rank_count(); ++r) EXPECT_LT(rank_info(r - 1).last_xp, rank_info(r).last_xp) << r;
    EXPECT_STREQ(rank_name(0), "Private");
    EXPECT_STREQ(rank_short_name(0), "PVT");
    EXPECT_EQ(rank_info(0).last_xp, 3499u);
    EXPECT_STREQ(rank_name(74), "General of the Army");
    EXPECT_STREQ(rank_short_name(74), "GA5");
    EXPECT_EQ(rank_info(74).last_xp, 300000000u);
}

TEST(RankTable, SpotRows) {
    struct Row {
        int rank;
        const char* name;
        const char* short_name;
        uint32_t last_xp;
    };
    const Row rows[] = {
        {4, "Sergeant", "SGT", 6077},
        {5, "Staff Sergeant", "SSG1", 6890},
        {12, "Sergeant 1st Class", "SFC3", 15378},
        {19, "Master Sergeant", "MSG5", 31918},
        {20, "2nd Lieutenant", "2LT1", 35315},
        {29, "1st Lieutenant", "1LT5", 120110},
        {33, "Captain", "CPT4", 233029},
        {39, "Major", "MAJ5", 666169},
        {42, "Lieutenant Colonel", "LTC3", 1140271},
        {48, "Colonel", "COL4", 3375178},
        {54, "Brigadier General", "BG5", 10048575},
        {55, "Major General", "MG1", 12055304},
        {63, "Lieutenant General", "LTG4", 51786331},
        {67, "General", "GEN3", 103267812},
        {73, "General of the Army", "GA4", 230867460},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(rank_name(r.rank), r.name) << r.rank;
        EXPECT_STREQ(rank_short_name(r.rank), r.short_name) << r.rank;
        EXPECT_EQ(rank_info(r.rank).last_xp, r.last_xp) << r.rank;
    }
}

// Out-of-range ranks clamp to the nearest end, so -3 reads as rank 0 and 75 as rank 74.
TEST(Ranks, NamesKeepTheRankInRange) {
    EXPECT_STREQ(rank_name(-3), "Private");
    EXPECT_STREQ(rank_name(99), "General of the Army");
    EXPECT_STREQ(rank_short_name(75), "GA5");
}

TEST(Ranks, RankFromXpAtTheBoundaries) {
    struct Case {
        uint32_t xp;
        int rank;
    };
    // The stored bound is inclusive: 3499 is still rank 0 and 3500 starts rank 1. XP past the last
    // bound stays at rank 74, up to the largest uint32_t.
    const Case cases[] = {{0, 0},          {3499, 0},           {3500, 1},          {4055, 1},
                          {4056, 2},       {19039, 14},         {19040, 15},        {300000000, 74},
                          {400000000, 74}, {230867460, 73},     {230867461, 74},    {0xFFFFFFFFu, 74}};
    for (const Case& c : cases) EXPECT_EQ(rank_for_xp(c.xp), c.rank) << c.xp;
}

// A rank starts one past the previous bound, so rank 74 starts at 230867460 + 1. Rank 75 gives the
// end of the table plus one, and higher ranks clamp to that.
TEST(Ranks, FirstXpOfARank) {
    EXPECT_EQ(rank_xp(0), 0u);
    EXPECT_EQ(rank_xp(-1), 0u);
    EXPECT_EQ(rank_xp(1), 3500u);
    EXPECT_EQ(rank_xp(74), 230867461u);
    EXPECT_EQ(rank_xp(75), 300000001u);
    EXPECT_EQ(rank_xp(200), 300000001u);
}

TEST(Ranks, ProgressThroughARank) {
    EXPECT_FLOAT_EQ(rank_progress(3500), 0.0f);
    // Rank 1 covers 3500 to 4055, which is 556 values, so its last XP is 555 steps in and progress
    // stays below 1.
    EXPECT_FLOAT_EQ(rank_progress(4055), 555.0f / 556.0f);
    EXPECT_FLOAT_EQ(rank_progress(0), 0.0f);
    EXPECT_FLOAT_EQ(rank_progress(1750), 1750.0f / 3500.0f);
    EXPECT_FLOAT_EQ(rank_progress(400000000), 1.0f);
}

} // namespace
} // namespace tln
