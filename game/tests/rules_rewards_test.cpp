/*
 * Pins down the values a rewards configuration may hold at three stages: newly constructed, filled
 * by set_defaults, and put in range by normalise. The normalise tests build a config with
 * out-of-range, repeated or boundary values, pass it through a copying wrapper and compare the
 * result with literal expectations. Boxes are looked up by position, which relies on set_defaults
 * and normalise both leaving ten boxes whose kind equals their index. The tests share no state, so
 * their order does not matter. The limits appear here as plain numbers, so changing one in the
 * rules means changing it here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/rules/rewards.h"

namespace tln {
namespace {

using K = BoxPrizeKind;

// Passes lo and hi through unchanged, so a row can state a reversed or oversized range.
BoxPrize prize(K kind, uint16_t weight, uint32_t lo, uint32_t hi, std::string match = "")
{
    BoxPrize p;
    p.kind = kind;
    p.weight = weight;
    p.lo = lo;
    p.hi = hi;
    p.match = std::move(match);
    return p;
}

RewardBox box(uint8_t kind, std::vector<BoxPrize> prizes)
{
    RewardBox b;
    b.box = kind;
    b.prizes = std::move(prizes);
    return b;
}

// Sets the id alone; the other fields keep their constructed values, so the id checks do not
// depend on them.
Quest quest(uint16_t id)
{
    Quest q;
    q.id = id;
    return q;
}

// Takes its argument by value because normalise edits in place: the caller's config stays as it
// was and can be altered and passed in again, as the quest pool test does.
RewardsConfig normalised(RewardsConfig c)
{
    RewardsConfig::normalise(c);
    return c;
}

TEST(RewardsConfig, NewlyMadeValues)
{
    const RewardsConfig c;
    EXPECT_TRUE(c.boxes.empty() && c.play.empty() && c.week.empty() && c.quests.empty() &&
                c.events.empty());
    EXPECT_EQ(c.quests_a_day, 3);
    EXPECT_EQ(c.all_quests_sp, 800u);
    EXPECT_EQ(c.all_quests_box, 4);
    EXPECT_EQ(c.day_starts, 0);
}

TEST(RewardsDefaults, BoxesPlayWeekAndQuests)
{
    RewardsConfig c;
    // Differs from the default of 3, so the later check shows that set_defaults overwrites the
    // single values as well as filling the lists.
    c.quests_a_day = 1;
    c.set_defaults();
    ASSERT_EQ(c.boxes.size(), 10u);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(c.boxes[k].box, k);
    EXPECT_EQ(c.boxes[0].prizes,
              (std::vector<BoxPrize>{prize(K::Sp, 60, 300, 900), prize(K::Boost, 25, 1, 1),
                                     prize(K::Part, 15, 3, 3)}));
    // A weapon prize may have lo above hi. Normalise keeps that order for weapons, so this entry
    // does not upset the final comparison of this test.
    EXPECT_EQ(c.boxes[2].prizes.back(), prize(K::Weapon, 5, 35000, 15000));
    EXPECT_EQ(c.boxes[3].prizes,
              (std::vector<BoxPrize>{prize(K::Sp, 45, 10000, 30000), prize(K::Boost, 20, 30, 30),
                                     prize(K::Part, 15, 30, 30), prize(K::Weapon, 15, 0, 40000),
                                     prize(K::Sp, 5, 100000, 100000)}));
    EXPECT_EQ(
        c.boxes[5].prizes,
        (std::vector<BoxPrize>{
            prize(K::Sp, 45, 300, 1200),
            prize(K::Part, 35, 3, 3, "Pumpkin|Scream|Skull|Angel Wings|Devil Wings|blackdevil"),
            prize(K::Boost, 20, 1, 1)}));
    EXPECT_EQ(c.boxes[4].prizes[1].match, "Santa|X-MAS");
    EXPECT_EQ(c.boxes[9].prizes[1].match, "White Tiger");

    // The third number is a box kind, with 255 for no box. Kind 0 is a real box, so the step at
    // 240 does give one, and zero cannot be used to mean none.
    EXPECT_EQ(c.play, (std::vector<PlayStep>{
                          {60, 300, 255}, {120, 400, 255}, {180, 500, 255}, {240, 600, 0}}));
    EXPECT_EQ(
        c.week,
        (std::vector<WeekDay>{
            {300, 255}, {400, 255}, {500, 255}, {600, 255}, {800, 255}, {1000, 255}, {0, 1}}));
    ASSERT_EQ(c.quests.size(), 15u);
    EXPECT_EQ(c.quests[0].id, 1);
    EXPECT_EQ(c.quests[0].target, 20);
    EXPECT_EQ(c.quests[0].weight, 14);
    EXPECT_EQ(c.quests[8].goal, QuestGoal::SniperKills);
    EXPECT_EQ(c.quests[14].goal, QuestGoal::EarnSp);
    EXPECT_EQ(c.quests[14].target, 3000);
    EXPECT_EQ(c.quests_a_day, 3);
    EXPECT_EQ(c.all_quests_sp, 800u);
    EXPECT_EQ(c.all_quests_box, 4);
    // The defaults are within every limit already.
    EXPECT_EQ(normalised(c), c);
}

TEST(RewardsDefaults, SevenEventsDatedFromOctober2026)
{
    RewardsConfig c;
    c.set_defaults();
    struct Row {
        EventTheme theme;
        bool enabled;
        const char* start;
        const char* end;
    };
    const Row rows[7] = {
        {theme_new_year, true, "2026-12-31 00:00", "2027-01-08 00:00"},
        {theme_valentine, false, "2026-02-10 00:00", "2026-02-17 00:00"},
        {theme_easter, true, "2026-04-01 00:00", "2026-04-15 00:00"},
        {theme_summer, false, "2026-07-01 00:00", "2026-08-01 00:00"},
        {theme_halloween, true, "2026-10-24 00:00", "2026-11-02 00:00"},
        {theme_christmas, true, "2026-12-20 00:00", "2027-01-03 00:00"},
        {theme_weekend, false, "2026-10-03 00:00", "2026-10-05 00:00"},
    };
    ASSERT_EQ(c.events.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // Ids start at 1 because normalise treats 0 as not yet assigned and would replace it.
        EXPECT_EQ(c.events[i].id, i + 1);
        EXPECT_EQ(c.events[i].theme, rows[i].theme);
        EXPECT_EQ(c.events[i].enabled, rows[i].enabled);
        EXPECT_EQ(format_utc_minutes(c.events[i].start), rows[i].start);
        EXPECT_EQ(format_utc_minutes(c.events[i].end), rows[i].end);
    }
    EXPECT_EQ(c.events[6].repeat, repeat_weekly);
}

TEST(RewardsNormalise, BoxesComeOneOfEachKindInOrder)
{
    EXPECT_EQ(normalised(RewardsConfig{}).boxes, [] {
        RewardsConfig d;
        d.set_defaults();
        return d.boxes;
    }());

    RewardsConfig c;
    // Four cases in one list: kind 5 is present but empty and gets a single 500 Sp prize, not its
    // built-in list; kind 2 appears twice and the first entry wins; kind 12 is out of range and
    // dropped; the kinds not listed come from the built-in boxes.
    c.boxes = {box(5, {}), box(2, {prize(K::Xp, 3, 7, 9)}), box(2, {prize(K::Sp, 1, 1, 1)}),
               box(12, {prize(K::Sp, 1, 1, 1)})};
    const RewardsConfig n = normalised(c);
    ASSERT_EQ(n.boxes.size(), 10u);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(n.boxes[k].box, k);
    EXPECT_EQ(n.boxes[5].prizes, (std::vector<BoxPrize>{prize(K::Sp, 1, 500, 500)}));
    EXPECT_EQ(n.boxes[2].prizes, (std::vector<BoxPrize>{prize(K::Xp, 3, 7, 9)}));
    EXPECT_EQ(n.boxes[0], builtin_reward_box(0));
    // Compares addresses: find_box returns a pointer into the config's own vector, so it must not
    // be kept once that vector changes. An unknown kind gives null.
    EXPECT_EQ(n.find_box(2), &n.boxes[2]);
    EXPECT_EQ(n.find_box(10), nullptr);
}

TEST(RewardsNormalise, Prizes)
{
    struct Row {
        BoxPrize in, out;
    };
    // Amounts are clamped first and then put in order, except for weapons: Part 400 to 20 becomes
    // 365 to 20, then 20 to 365. Sp may be 0, while Part and Box need at least 1, and Box stops at
    // 10. Weights stay within 1 to 1000. An unknown kind turns into Sp but keeps its match text. A
    // Box match has to name a box: "Tiger" passes with its case kept, while the trailing space in
    // "tiger " is enough to turn it into "gift". Control characters are removed and the text is
    // cut to 80.
    const Row rows[] = {
        {prize(K::Sp, 5, 0, 0), prize(K::Sp, 5, 0, 0)},
        {prize(K::Part, 5, 0, 0), prize(K::Part, 5, 1, 1)},
        {prize(K::Box, 5, 0, 0), prize(K::Box, 5, 1, 1, "gift")},
        {prize(K::Box, 5, 0, 40, "Tiger"), prize(K::Box, 5, 1, 10, "Tiger")},
        {prize(K::Box, 5, 2, 2, "tiger "), prize(K::Box, 5, 2, 2, "gift")},
        {prize(K::Part, 5, 400, 20), prize(K::Part, 5, 20, 365)},
        {prize(K::Boost, 5, 9, 3), prize(K::Boost, 5, 3, 9)},
        {prize(K::Weapon, 5, 35000, 15000), prize(K::Weapon, 5, 35000, 15000)},
        {prize(K::Weapon, 5, 2000000, 0), prize(K::Weapon, 5, 1000000, 0)},
        {prize(K::Sp, 0, 5, 2000000), prize(K::Sp, 1, 5, 1000000)},
        {prize(K::Xp, 4000, 9, 9), prize(K::Xp, 1000, 9, 9)},
        {prize(BoxPrizeKind(6), 5, 1, 2), prize(K::Sp, 5, 1, 2)},
        {prize(BoxPrizeKind(200), 5, 1, 2, "x"), prize(K::Sp, 5, 1, 2, "x")},
        {prize(K::Part, 5, 3, 3, "  Santa\x01|\tX-MAS\x7f  "),
         prize(K::Part, 5, 3, 3, "Santa|X-MAS")},
        {prize(K::Part, 5, 3, 3, std::string(100, 'a')),
         prize(K::Part, 5, 3, 3, std::string(80, 'a'))},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        RewardsConfig c;
        c.boxes = {box(1, {rows[i].in})};
        EXPECT_EQ(normalised(c).boxes[1].prizes[0], rows[i].out);
    }
    RewardsConfig many;
    many.boxes = {box(3, std::vector<BoxPrize>(20, prize(K::Sp, 1, 1, 1)))};
    EXPECT_EQ(normalised(many).boxes[3].prizes.size(), 16u);
}

TEST(RewardsNormalise, PlayStepsAndWeek)
{
    RewardsConfig c;
    // Clamping comes before duplicates are dropped. The steps at 2, 1 and 1 all rise to 5, and the
    // first in input order, {2, 2, 3}, survives as {5, 2, 3}. 2000 falls to 1440, box 10 becomes
    // 255, and the result is sorted by the first number.
    c.play = {{300, 1, 255}, {2, 2, 3},  {100, 3, 10}, {2000, 200000, 9},
              {50, 5, 0},    {10, 6, 1}, {1, 7, 2},    {1, 8, 2}};
    c.week = {{1, 1}, {200000, 10}, {3, 255}};
    const RewardsConfig n = normalised(c);
    EXPECT_EQ(
        n.play,
        (std::vector<PlayStep>{
            {5, 2, 3}, {10, 6, 1}, {50, 5, 0}, {100, 3, 255}, {300, 1, 255}, {1440, 100000, 9}}));
    EXPECT_EQ(n.week,
              (std::vector<WeekDay>{
                  {1, 1}, {100000, 255}, {3, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}}));
    RewardsConfig nine;
    nine.week = std::vector<WeekDay>(9, WeekDay{5, 2});
    // Index 7 is the first day past the limit, so the odd 77 would show up if the wrong end of the
    // list were cut.
    nine.week[7].sp = 77;
    EXPECT_EQ(normalised(nine).week, std::vector<WeekDay>(7, WeekDay{5, 2}));
}

TEST(RewardsNormalise, QuestPool)
{
    RewardsConfig c;
    // The first quest with an id keeps it; zeros and repeats are numbered upwards from the largest
    // id in use. With 5 the largest, the 0 becomes 6 and the second 5 becomes 7.
    c.quests = {quest(0), quest(5), quest(5)};
    const RewardsConfig n = normalised(c);
    ASSERT_EQ(n.quests.size(), 3u);
    EXPECT_EQ(n.quests[0].id, 6);
    EXPECT_EQ(n.quests[1].id, 5);
    EXPECT_EQ(n.quests[2].id, 7);

    Quest wild;
    wild.id = 1;
    wild.goal = QuestGoal(15);
    wild.target = 0;
    wild.sp = 200000;
    wild.xp = 100001;
    wild.weight = 0;
    // The newline is removed, not turned into a space; the single space in the result is the one
    // that followed it.
    wild.text = "\tKill\n things ";
    c.quests = {wild};
    const Quest q = normalised(c).quests[0];
    EXPECT_EQ(q.goal, QuestGoal::Kills);
    EXPECT_EQ(q.target, 1);
    EXPECT_EQ(q.sp, 100000u);
    EXPECT_EQ(q.xp, 100000u);
    EXPECT_EQ(q.weight, 1);
    EXPECT_EQ(q.text, "Kill things");
    c.quests[0].weight = 5000;
    EXPECT_EQ(normalised(c).quests[0].weight, 1000);

    c.quests.assign(60, quest(0));
    const RewardsConfig big = normalised(c);
    ASSERT_EQ(big.quests.size(), 48u);
    EXPECT_EQ(big.quests[0].id, 1);
    EXPECT_EQ(big.quests[47].id, 48);
}

TEST(RewardsNormalise, IdsStayUniqueWhenTheLargestIsTheLast)
{
    RewardsConfig c;
    // Nothing fits above 65535, so numbering restarts at 1. That id belongs to a quest further
    // down the list, so the 0 becomes 2 and the repeated 65535 becomes 3. Ids must therefore be
    // gathered from the whole list before new ones are given out.
    c.quests = {quest(65535), quest(0), quest(1), quest(65535)};
    const RewardsConfig n = normalised(c);
    EXPECT_EQ(n.quests[0].id, 65535);
    EXPECT_EQ(n.quests[1].id, 2);
    EXPECT_EQ(n.quests[2].id, 1);
    EXPECT_EQ(n.quests[3].id, 3);
    Event a, b;
    a.id = UINT32_MAX;
    b.id = UINT32_MAX;
    c.events = {a, b};
    const RewardsConfig e = normalised(c);
    EXPECT_EQ(e.events[0].id, UINT32_MAX);
    EXPECT_EQ(e.events[1].id, 1u);
}

TEST(RewardsNormalise, RootValues)
{
    struct Row {
        uint8_t a_day, a_day_out, box, box_out, starts, starts_out;
        uint32_t sp, sp_out;
    };
    // The columns are pairs of input and expected output. Box 9 is the last real kind, 10 becomes
    // 255, and 255 itself is kept.
    const Row rows[] = {
        {9, 5, 10, 255, 30, 23, 200000, 100000},
        {0, 1, 9, 9, 23, 23, 100000, 100000},
        {3, 3, 255, 255, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        RewardsConfig c;
        c.quests_a_day = r.a_day;
        c.all_quests_box = r.box;
        c.day_starts = r.starts;
        c.all_quests_sp = r.sp;
        const RewardsConfig n = normalised(c);
        EXPECT_EQ(n.quests_a_day, r.a_day_out);
        EXPECT_EQ(n.all_quests_box, r.box_out);
        EXPECT_EQ(n.day_starts, r.starts_out);
        EXPECT_EQ(n.all_quests_sp, r.sp_out);
    }
}

TEST(RewardsNormalise, Events)
{
    Event e;
    e.name = "   ";
    e.banner = std::string(200, 'b');
    e.theme = EventTheme(9);
    e.repeat = EventRepeat(3);
    // An end that is not after the start is moved to one day past it, here 5000 + 86400 = 91400.
    e.start = 5000;
    e.end = 5000;
    // Percentages are held between 100 and 500, so an event can raise pay but not lower it.
    e.sp_pct = 50;
    e.xp_pct = 900;
    e.drop_box = 10;
    e.drop_permille = 2000;
    e.sign_in_sp = 100001;
    // Quests inside an event go through the same range checks as the pool, so target 0 becomes 1,
    // but their id is reset to 0 and the list is cut to six.
    Quest q = quest(9);
    q.target = 0;
    e.quests.assign(8, q);
    RewardsConfig c;
    c.events = {e};
    const Event n = normalised(c).events[0];
    EXPECT_EQ(n.id, 1u);
    EXPECT_EQ(n.name, "Event");
    EXPECT_EQ(n.banner, std::string(160, 'b'));
    EXPECT_EQ(n.theme, theme_none);
    EXPECT_EQ(n.repeat, repeat_once);
    EXPECT_EQ(n.end, 5000u + 86400);
    EXPECT_EQ(n.sp_pct, 100);
    EXPECT_EQ(n.xp_pct, 500);
    EXPECT_EQ(n.drop_box, 255);
    EXPECT_EQ(n.drop_permille, 1000);
    EXPECT_EQ(n.sign_in_sp, 100000u);
    ASSERT_EQ(n.quests.size(), 6u);
    for (const Quest& eq : n.quests) {
        EXPECT_EQ(eq.id, 0);
        EXPECT_EQ(eq.target, 1);
    }

    // A repeating event may not last longer than its period: ten days shrink to 7 for weekly, and
    // 400 to 366 for yearly, which leaves room for a leap year.
    Event weekly;
    weekly.repeat = repeat_weekly;
    weekly.start = 1000;
    weekly.end = 1000 + 10 * 86400;
    Event yearly;
    yearly.repeat = repeat_yearly;
    yearly.start = 1000;
    yearly.end = 1000 + 400 * 86400;
    Event forever;
    forever.start = UINT64_MAX;
    forever.end = 3;
    c.events = {weekly, yearly, forever};
    const RewardsConfig ne = normalised(c);
    EXPECT_EQ(ne.events[0].end, 1000u + 7 * 86400);
    EXPECT_EQ(ne.events[1].end, 1000u + 366 * 86400);
    EXPECT_EQ(ne.events[2].end, UINT64_MAX); // saturates; never runs
    // The time asked about equals both start and end, so the false answer also shows that a window
    // does not include its end.
    EXPECT_FALSE(ne.events[2].window_at(UINT64_MAX));
    EXPECT_EQ(ne.events[1].id, 2u);

    c.events.assign(70, Event{});
    EXPECT_EQ(normalised(c).events.size(), 64u);
}

} // namespace
} // namespace tln
