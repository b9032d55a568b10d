// Box kinds, prizes and quests: the kind table and its lookups, the bag a
// promotion pays, and the words shown for prizes and quests.
#include "game/rules/boxes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tln {
namespace {

TEST(RulesBoxes, KindRowsAndTheirPictures)
{
    EXPECT_STREQ(box_kind_info(0).display_name, "Duffle Bag (A)");
    EXPECT_STREQ(box_kind_info(5).picture, "horror gift box_lb.bmp");
    EXPECT_STREQ(box_kind_info(9).key, "tiger");
    EXPECT_STREQ(box_kind_info(9).picture, "cv_o_gsg9_pockettiger_LB.tga");
    EXPECT_STREQ(box_kind_info(4).description,
                 "Christmas and the year's other events; the day's quests, all done.");
    // Outside 0..9, by the low eight bits, the first row.
    EXPECT_EQ(&box_kind_info(12), &box_kind_info(0));
    // These compare addresses, so the fallback has to hand back the first row itself and not an
    // equal copy. 256 + 7 is 263, whose low eight bits are 7, so it lands on row 7 and not on the
    // fallback.
    EXPECT_EQ(&box_kind_info(255), &box_kind_info(0));
    EXPECT_EQ(&box_kind_info(256 + 7), &box_kind_info(7));
}

TEST(RulesBoxes, KindFromNameIgnoresLetterCaseOnly)
{
    // Each key has to lead back to its own index. Two rows with the same key would fail here,
    // since one name can give only one index.
    for (int k = 0; k < box_kind_count; ++k)
        EXPECT_EQ(box_kind_from_name(box_kind_info(unsigned(k)).key), k);
    EXPECT_EQ(box_kind_from_name("TIGER"), 9);
    EXPECT_EQ(box_kind_from_name("Duffle_C"), 2);
    // Only letter case is forgiven: a trailing space is not trimmed, and a display name is not
    // taken for a key. -1 means that no kind matched.
    EXPECT_EQ(box_kind_from_name("tiger "), -1);
    EXPECT_EQ(box_kind_from_name(""), -1);
    EXPECT_EQ(box_kind_from_name("Gift Box"), -1);
}

// Both ends of each band are tried: ranks 0 to 4 pay box 0, 5 to 19 box 1, 20 to 34 box 2 and 35
// to 74 box 3. A negative rank falls into the lowest band.
TEST(RulesBoxes, PromotionBoxByRankBands)
{
    struct Case {
        int rank;
        BoxKind box;
    };
    for (const Case c :
         {Case{0, 0}, {4, 0}, {5, 1}, {19, 1}, {20, 2}, {34, 2}, {35, 3}, {74, 3}, {-1, 0}}) {
        EXPECT_EQ(promotion_box(c.rank), c.box) << c.rank;
    }
}

BoxPrize prize(BoxPrizeKind kind, uint32_t lo, uint32_t hi, const char* match = "")
{
    BoxPrize p;
    p.kind = kind;
    p.lo = lo;
    p.hi = hi;
    p.match = match;
    return p;
}

TEST(RulesBoxes, PrizeTexts)
{
    using K = BoxPrizeKind;
    struct Case {
        BoxPrize prize;
        const char* text;
    };
    // Equal bounds print one number, and days and boxes are worded by count. A gun's price cap is
    // read from lo, with 0 for no cap; hi and match leave its text unchanged. For a box, match is
    // looked up as a kind key in either case, and an unknown or empty key prints as plain "box".
    const Case cases[] = {
        {prize(K::Sp, 300, 1200), "300 - 1,200 SP"},
        {prize(K::Sp, 500, 500), "500 SP"},
        {prize(K::Xp, 1000000, 1000000), "1,000,000 XP"},
        {prize(K::Boost, 1, 3), "a boost item for 1 - 3 days"},
        {prize(K::Boost, 1, 1), "a boost item for 1 day"},
        {prize(K::Boost, 7, 7, "Santa|X-MAS"), "a boost item for 7 days (Santa|X-MAS)"},
        {prize(K::Part, 3, 3, "Rabbit"), "a character part for 3 days (Rabbit)"},
        {prize(K::Weapon, 0, 5000, "AK"), "a gun to keep"},
        {prize(K::Weapon, 35000, 0), "a gun to keep, up to 35,000 SP"},
        {prize(K::Box, 1, 1, "gift"), "1 Gift Box"},
        {prize(K::Box, 2, 2, "GIFT"), "2 x Gift Box"},
        {prize(K::Box, 1, 3, "gift"), "1 - 3 x Gift Box"},
        {prize(K::Box, 1, 1, "crate"), "1 box"},
        {prize(K::Box, 4, 4, ""), "4 x box"},
        {prize(BoxPrizeKind(6), 1, 1), "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prize_text(c.prize), c.text) << c.text;
}

TEST(RulesBoxes, PrizeAndGoalNamesAreQuestionMarksOutOfRange)
{
    EXPECT_STREQ(prize_type_name(BoxPrizeKind::Sp), "SP");
    EXPECT_STREQ(prize_type_name(BoxPrizeKind::Part), "Character part");
    EXPECT_STREQ(prize_type_name(BoxPrizeKind::Box), "Box");
    EXPECT_STREQ(prize_type_name(BoxPrizeKind(6)), "?");
    EXPECT_STREQ(quest_goal_name(QuestGoal::Kills), "Kills");
    EXPECT_STREQ(quest_goal_name(QuestGoal::MgKills), "Machine gun kills");
    // 15 is the first value past MgKills, which the progress test below shows to be 14.
    EXPECT_STREQ(quest_goal_name(QuestGoal(15)), "?");
}

// An empty text asks for the built-in sentence of the goal.
Quest quest(QuestGoal goal, uint16_t target, const char* text = "")
{
    Quest q;
    q.goal = goal;
    q.target = target;
    q.text = text;
    return q;
}

TEST(RulesBoxes, QuestTexts)
{
    using G = QuestGoal;
    struct Case {
        Quest quest;
        const char* text;
    };
    // Wins and matches have a singular form. A quest's own words replace the built-in sentence,
    // even for a goal that has none, so "?" shows only when both are missing.
    const Case cases[] = {
        {quest(G::Kills, 1), "Get 1 kills"},
        {quest(G::Headshots, 10), "Get 10 head shot kills"},
        {quest(G::Wins, 1), "Win 1 match"},
        {quest(G::Wins, 2), "Win 2 matches"},
        {quest(G::Matches, 1), "Play 1 match to the end"},
        {quest(G::Matches, 3), "Play 3 matches to the end"},
        {quest(G::Minutes, 60), "Play for 60 minutes"},
        {quest(G::EarnSp, 3000), "Earn 3,000 SP in matches"},
        {quest(G::SmgKills, 5), "Get 5 kills with an SMG"},
        {quest(G::MgKills, 65535), "Get 65535 kills with a machine gun"},
        {quest(G::Wins, 3, "Get 25 kills for the holidays"), "Get 25 kills for the holidays"},
        {quest(G(15), 3), "?"},
        {quest(G(200), 3, "Own words"), "Own words"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quest_text(c.quest), c.text) << c.text;
}

TEST(RulesBoxes, QuestProgressReadsTheCounterOfItsGoal)
{
    // Each slot gets its own value, so reading the wrong one shows in the result: slot 0 holds 100
    // and slot 14 holds 114. A goal without a slot counts as 0.
    QuestCounters counters{};
    for (size_t i = 0; i < counters.size(); ++i)
        counters[i] = uint32_t(100 + i);
    EXPECT_EQ(quest_progress(quest(QuestGoal::Kills, 1), counters), 100u);
    EXPECT_EQ(quest_progress(quest(QuestGoal::MgKills, 1), counters), 114u);
    EXPECT_EQ(quest_progress(quest(QuestGoal(15), 1), counters), 0u);
}

} // namespace
} // namespace tln
