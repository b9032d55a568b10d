/*
 * Checks the channel rules: the built-in list of channels, who is let in and with what words
 * others are refused, and the cleaning of edited channel and game settings. Rank limits are stored
 * inclusive, while the texts for a single limit name the rank just outside it. Validation works in
 * place: it refuses only a bad number, a missing name or crossed ranks, and pulls other values it
 * checks into range. Map names are compared in trimmed lower case, which the cleaning steps
 * produce.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/rules/channels.h"

namespace tln {
namespace {

// Takes the channel's number, which counts from 1. A number outside the list makes at() throw, so
// a wrong one fails the test at once.
ChannelConfig channel(int number) { return default_channels().at(number - 1); }

TEST(ChannelKinds, Names) {
    const char* names[8] = {"Training Room", "NCO & Officers Lounge", "Sharpshooter Club", "Clan War",
                            "Scrim", "Free Channel", "Event", "Staff"};
    for (int k = 0; k < 8; ++k) EXPECT_STREQ(channel_kind_name(k), names[k]);
    // A kind outside 0 to 7 reads as a free channel, in line with validate, which turns such a
    // kind into 5.
    EXPECT_STREQ(channel_kind_name(8), "Free Channel");
    EXPECT_STREQ(channel_kind_name(-1), "Free Channel");
}

TEST(DefaultChannels, ThirteenChannelsWithTheirLimits) {
    const auto list = default_channels();
    ASSERT_EQ(list.size(), 13u);
    struct Row {
        int kind, min_rank, max_rank;
        float min_kd;
        const char* name;
        const char* limits;
    };
    // The limit text names the first rank shut out: a highest rank of 3 gives "Below SGT", which
    // is rank 4, and a lowest rank of 21 gives "Above 2LT1", which is rank 20.
    const Row rows[13] = {
        {0, 0, 3, 0, "Training Room (ch 1)", "Below SGT"},
        {0, 0, 3, 0, "Training Room (ch 2)", "Below SGT"},
        {1, 6, 74, 0, "NCO & Officers Lounge (ch 3)", "Above SSG1"},
        {1, 6, 74, 0, "NCO & Officers Lounge (ch 4)", "Above SSG1"},
        {2, 0, 74, 1.2f, "Sharpshooter Club (ch 5)", "K/D over 1.2"},
        {2, 0, 74, 1.2f, "Sharpshooter Club (ch 6)", "K/D over 1.2"},
        {3, 0, 74, 0, "Clan War (ch 7)", "Free"},
        {3, 0, 74, 0, "Clan War (ch 8)", "Free"},
        {4, 21, 74, 0, "Scrim (ch 9)", "Above 2LT1"},
        {5, 0, 74, 0, "Free Channel (ch 10)", "Free"},
        {5, 0, 74, 0, "Free Channel (ch 11)", "Free"},
        {5, 0, 74, 0, "Free Channel (ch 12)", "Free"},
        {5, 0, 74, 0, "Free Channel (ch 13)", "Free"},
    };
    for (int i = 0; i < 13; ++i) {
        const ChannelConfig& c = list[i];
        EXPECT_EQ(c.id, i + 1);
        EXPECT_EQ(c.order, i + 1);
        EXPECT_EQ(c.kind, rows[i].kind);
        EXPECT_EQ(c.min_rank, rows[i].min_rank);
        EXPECT_EQ(c.max_rank, rows[i].max_rank);
        EXPECT_FLOAT_EQ(c.min_kd, rows[i].min_kd);
        EXPECT_EQ(c.name, rows[i].name);
        EXPECT_EQ(c.limit_text(), rows[i].limits);
        EXPECT_EQ(c.capacity, 300);
        EXPECT_EQ(c.modes, 0);
        EXPECT_TRUE(c.maps.empty());
        EXPECT_EQ(c.hidden, 0);
    }
}

TEST(ChannelAdmits, RefusesWithTheChannelsText) {
    struct Case {
        int channel, rank;
        float kd;
        const char* reason;  // null: admitted
    };
    // Each rank limit is tried on both sides for channels 1 and 3. The K/D limit is inclusive
    // although the text says "over": 1.19 is refused and exactly 1.2 gets in.
    const Case cases[] = {
        {1, 4, 1, "Training Room (ch 1) is for soldiers below Sergeant."},
        {1, 3, 0, nullptr},
        {3, 5, 1, "NCO & Officers Lounge (ch 3) is for soldiers above Staff Sergeant."},
        {3, 6, 0, nullptr},
        {5, 30, 1.19f, "Sharpshooter Club (ch 5) needs a K/D over 1.2."},
        {6, 30, 1.19f, "Sharpshooter Club (ch 6) needs a K/D over 1.2."},
        {5, 30, 1.2f, nullptr},
        {9, 20, 9, "Scrim (ch 9) is for soldiers above 2nd Lieutenant."},
        {10, 74, 0, nullptr},
    };
    for (const Case& c : cases) {
        // An admitted player must leave this text as it was, so a caller may not read it as a
        // result without checking the return value.
        std::string reason = "untouched";
        const bool admitted = channel(c.channel).admits(c.rank, &reason, c.kd);
        if (c.reason) {
            EXPECT_FALSE(admitted) << c.channel << " " << c.rank;
            EXPECT_EQ(reason, c.reason);
        } else {
            EXPECT_TRUE(admitted) << c.channel << " " << c.rank;
            EXPECT_EQ(reason, "untouched");
        }
    }
    // The reason is optional; a refusal with nowhere to write it still has to work.
    EXPECT_FALSE(channel(1).admits(10, nullptr, 0));
}

TEST(ChannelAdmits, LowerLimitOfOneNamesTheFirstRank) {
    // The third and fourth arguments are exclusive limits, below and above, and -1 means none.
    // Above 0 becomes a lowest rank of 1, and the refusal then names rank 0, Private.
    ChannelConfig c = ChannelConfig::make(20, 5, -1, 0, 0);
    EXPECT_EQ(c.min_rank, 1);
    EXPECT_EQ(c.max_rank, 74);
    std::string reason;
    EXPECT_FALSE(c.admits(0, &reason, 0));
    EXPECT_EQ(reason, "Free Channel (ch 20) is for soldiers above Private.");
}

TEST(ChannelConfigMake, BuildsLikeTheDefaults) {
    // Below 4 becomes a highest rank of 3, the same as in the built-in training rooms.
    ChannelConfig c = ChannelConfig::make(1, 0, 4, -1, 0);
    EXPECT_EQ(c.name, "Training Room (ch 1)");
    EXPECT_EQ(c.min_rank, 0);
    EXPECT_EQ(c.max_rank, 3);
    EXPECT_EQ(c.limit_text(), "Below SGT");
}

// With both limits set the text names the ranks still allowed, 5 and 14, and not the ones just
// outside as for a single limit.
TEST(ChannelLimitText, BothLimits) {
    ChannelConfig c;
    c.min_rank = 5;
    c.max_rank = 14;
    EXPECT_EQ(c.limit_text(), "SSG1 to SFC5");
    c.min_rank = 0;
    c.max_rank = 74;
    c.min_kd = 0;
    EXPECT_EQ(c.limit_text(), "Free");
}

TEST(ChannelValidate, ChecksAndClamps) {
    ChannelConfig c = channel(10);
    std::string error;

    ChannelConfig bad_id = c;
    bad_id.id = 0;
    EXPECT_FALSE(bad_id.validate(300, &error));
    EXPECT_EQ(error, "A channel's number is 1 to 64.");
    bad_id.id = 65;
    EXPECT_FALSE(bad_id.validate(300, &error));

    ChannelConfig unnamed = c;
    // Blanks and a control character leave nothing once the name is cleaned, so it counts as
    // missing.
    unnamed.name = " \x01 ";
    EXPECT_FALSE(unnamed.validate(300, &error));
    EXPECT_EQ(error, "A channel needs a name.");

    // Crossed limits are refused and not swapped, since no rank could satisfy both.
    ChannelConfig crossed = c;
    crossed.min_rank = 10;
    crossed.max_rank = 5;
    EXPECT_FALSE(crossed.validate(300, &error));
    EXPECT_EQ(error, "The lowest rank allowed is above the highest.");

    ChannelConfig odd = c;
    odd.name = "  Night owls  ";
    odd.kind = 9;
    odd.min_rank = -4;
    odd.max_rank = 90;
    // NaN compares false with every number, so a plain range check could let it through. It has to
    // end up as 0, which is no limit.
    odd.min_kd = std::numeric_limits<float>::quiet_NaN();
    odd.capacity = 0;
    odd.modes = 0xFFFF;
    ASSERT_TRUE(odd.validate(300, nullptr));
    EXPECT_EQ(odd.name, "Night owls");
    EXPECT_EQ(odd.kind, 5);
    EXPECT_EQ(odd.min_rank, 0);
    EXPECT_EQ(odd.max_rank, 74);
    EXPECT_EQ(odd.min_kd, 0.0f);
    EXPECT_EQ(odd.capacity, 1);
    EXPECT_EQ(odd.modes, 0x0FFF);

    ChannelConfig big = c;
    big.capacity = 5000;
    big.min_kd = 40;
    ASSERT_TRUE(big.validate(500, nullptr));
    EXPECT_EQ(big.capacity, 500);
    EXPECT_FLOAT_EQ(big.min_kd, 10);
    // The call above already changed this field to 500, so it is raised again. With a ceiling of 0
    // the capacity still ends at 1, the least a channel can have.
    big.capacity = 5000;
    ASSERT_TRUE(big.validate(0, nullptr));
    EXPECT_EQ(big.capacity, 1);
}

// The list is cut to 64 before empty names are removed. In the other order map64 would move up and
// the list would keep 64 entries.
TEST(ChannelValidate, KeepsSixtyFourCleanMaps) {
    ChannelConfig c = channel(10);
    for (int i = 0; i < 70; ++i) c.maps.push_back(std::string("Map").append(std::to_string(i)));
    c.maps[1] = "   ";
    c.maps[2] = "  Port  ";
    ASSERT_TRUE(c.validate(300, nullptr));
    ASSERT_EQ(c.maps.size(), 63u);  // 64 kept, then the empty one removed
    EXPECT_EQ(c.maps[0], "map0");
    EXPECT_EQ(c.maps[1], "port");
    EXPECT_EQ(c.maps.back(), "map63");
}

TEST(GamesConfig, NormaliseCleansAndDropsRepeats) {
    GamesConfig g;
    g.modes_off = 0xF00F;
    // Names are cleaned before they are compared, so the first two become the same "shanghai" and
    // one of them goes. The order of first appearance is kept.
    g.maps_off = {"Shanghai", "shanghai ", "", "  ", "Port"};
    g.normalise();
    EXPECT_EQ(g.modes_off, 0x000F);
    EXPECT_EQ(g.maps_off, (std::vector<std::string>{"shanghai", "port"}));

    GamesConfig many;
    // Past 256 entries the later ones are dropped, so m255 is the last to stay.
    for (int i = 0; i < 300; ++i) many.maps_off.push_back(std::string("m").append(std::to_string(i)));
    many.normalise();
    ASSERT_EQ(many.maps_off.size(), 256u);
    EXPECT_EQ(many.maps_off.back(), "m255");
}

TEST(GamesConfig, MapEnabled) {
    GamesConfig g;
    EXPECT_TRUE(g.map_enabled("shanghai"));
    // Listing allrandom has no effect: it and hotrandom stay on whatever the list says. Other
    // names are looked up without regard to case, which is why AllRandom below matches the listed
    // entry and is off.
    g.maps_off = {"shanghai", "allrandom"};
    EXPECT_FALSE(g.map_enabled("shanghai"));
    EXPECT_FALSE(g.map_enabled("SHANGHAI"));
    EXPECT_TRUE(g.map_enabled("port"));
    EXPECT_TRUE(g.map_enabled("allrandom"));
    g.maps_off.push_back("hotrandom");
    EXPECT_TRUE(g.map_enabled("hotrandom"));
    EXPECT_FALSE(g.map_enabled("AllRandom"));  // only the exact word is always on
}

} // namespace
} // namespace tln
