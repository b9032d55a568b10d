/*
 * Checks the text form of the rewards configuration in both directions, along with the small
 * parsers it is built on. Reading takes sections of key and value lines, skips entries it cannot
 * use, and then normalises, so results here reflect both the text rules and the value limits. A
 * syntax error is different: it fails the whole read and leaves the target config untouched.
 * Writing does not normalise first. The last test joins the two directions and spells out the few
 * things a round trip loses.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/rules/rewards.h"
#include "game/rules/rewards_text.h"

namespace tln {
namespace {

// Uses EXPECT because the ASSERT macros need a function that returns void. After a failed read the
// test goes on with a newly constructed config, so look at this first failure before any later
// ones.
RewardsConfig read(const std::string& text)
{
    RewardsConfig c;
    std::string error;
    EXPECT_TRUE(RewardsConfig::from_text(text, c, &error)) << error;
    return c;
}

RewardsConfig defaults()
{
    RewardsConfig c;
    c.set_defaults();
    return c;
}

TEST(SplitWords, WordsThenTheRest)
{
    using V = std::vector<std::string>;
    // The last entry is always the remainder, even when empty, so a full line gives one entry more
    // than the words asked for and a short line gives fewer. Callers have to check the size before
    // indexing. Spacing inside the remainder is kept, and only its ends are trimmed.
    EXPECT_EQ(split_words("  sp 45\t300   1200  ", 4), (V{"sp", "45", "300", "1200", ""}));
    EXPECT_EQ(split_words("part 35 3 3 Straw Hat|Snorkel  Cowboy ", 4),
              (V{"part", "35", "3", "3", "Straw Hat|Snorkel  Cowboy"}));
    EXPECT_EQ(split_words("60 300", 2), (V{"60", "300", ""}));
    EXPECT_EQ(split_words("60", 2), (V{"60", ""}));
    EXPECT_EQ(split_words("", 3), (V{""}));
    EXPECT_EQ(split_words("a b c", 0), (V{"a b c"}));
}

TEST(ParseCount, ReadsAsStrtoulInBaseTen)
{
    EXPECT_EQ(parse_count64("  42 "), 42u);
    EXPECT_EQ(parse_count64("012"), 12u); // base 10, not octal
    EXPECT_EQ(parse_count64("7abc"), 7u);
    EXPECT_EQ(parse_count64("abc"), 0u);
    EXPECT_EQ(parse_count64(""), 0u);
    EXPECT_EQ(parse_count64("99999999999999999999999"), UINT64_MAX);
    // 70000 - 65536 = 4464, so a number too large for a 16-bit field wraps to a small one instead
    // of stopping at the maximum.
    EXPECT_EQ(uint16_t(parse_count64("70000")), 70000 % 65536); // callers keep the low bits
}

TEST(ParseQuestLine, GoalWordThenNumbersThenText)
{
    Quest q;
    q.id = 9;
    // The goal word matches in any case, and the double space in the text survives.
    ASSERT_TRUE(parse_quest_line("Knife_Kills 3 1200 40 10 Get 3 knife  kills", q));
    EXPECT_EQ(q.id, 9); // not the line's business
    EXPECT_EQ(q.goal, QuestGoal::KnifeKills);
    EXPECT_EQ(q.target, 3);
    EXPECT_EQ(q.sp, 1200u);
    EXPECT_EQ(q.xp, 40u);
    EXPECT_EQ(q.weight, 10);
    EXPECT_EQ(q.text, "Get 3 knife  kills");
    ASSERT_TRUE(parse_quest_line("mg_kills 5 1 2 3", q));
    EXPECT_EQ(q.goal, QuestGoal::MgKills);
    EXPECT_EQ(q.text, "");

    // A failed parse must not leave the quest half written, so the copy is compared after both an
    // unknown goal and an empty line.
    const Quest before = q;
    EXPECT_FALSE(parse_quest_line("frags 5 1 2 3", q));
    EXPECT_FALSE(parse_quest_line("", q));
    EXPECT_EQ(q, before);
    // Each of the 15 goals must have a word that reads back as the same goal, or a saved quest
    // would change its goal on loading.
    for (int g = 0; g < 15; ++g)
        EXPECT_EQ(quest_goal_from_word(quest_goal_word(QuestGoal(g))), g);
    EXPECT_STREQ(quest_goal_word(QuestGoal(15)), "kills");
}

TEST(RewardsText, EmptyTextReadsAsTheBuiltInBoxesAndWeek)
{
    // The boxes and the week are filled in by normalising. Play steps, quests and events are not,
    // so a text without those sections has none of them, unlike set_defaults.
    for (const char* text : {"", "# nothing but a comment\n"}) {
        const RewardsConfig c = read(text);
        EXPECT_EQ(c.day_starts, 0);
        EXPECT_EQ(c.quests_a_day, 3);
        EXPECT_EQ(c.all_quests_sp, 800u);
        EXPECT_EQ(c.all_quests_box, 4);
        EXPECT_EQ(c.boxes, defaults().boxes);
        EXPECT_TRUE(c.play.empty());
        EXPECT_EQ(c.week, defaults().week);
        EXPECT_TRUE(c.quests.empty());
        EXPECT_TRUE(c.events.empty());
    }
}

TEST(RewardsText, RootValues)
{
    // A missing all_quests_box keeps the default of 4, but a name that is not a box reads as 255,
    // no box.
    RewardsConfig c = read("all_quests_sp = -5\nall_quests_box = crate\nday_starts = 7\n"
                           "quests_a_day = 4\n");
    EXPECT_EQ(c.all_quests_sp, 0u);
    EXPECT_EQ(c.all_quests_box, 255);
    EXPECT_EQ(c.day_starts, 7);
    EXPECT_EQ(c.quests_a_day, 4);
    c = read("all_quests_box = TIGER\nall_quests_sp = nine\nday_starts = 300\n");
    EXPECT_EQ(c.all_quests_box, 9);
    EXPECT_EQ(c.all_quests_sp, 800u); // an integer that does not parse: the default
    EXPECT_EQ(c.day_starts, 23);      // 300's low byte is 44, normalised to 23
}

TEST(RewardsText, BoxSectionsAndPrizeLines)
{
    // Four prize lines give three prizes, since the unknown kind "coins" is skipped without losing
    // the rest of its section. "crate" names no box, so that section is skipped as a whole.
    const RewardsConfig c = read("[box]\nbox = Rabbit\n"
                                 "prize = part 35 3 3 Straw Hat|Snorkel  Cowboy\n"
                                 "prize = coins 10 1 1\n"
                                 "prize = XP 5 10 20\n"
                                 "prize = sp 7\n"
                                 "[box]\nbox = crate\nprize = sp 1 1 1\n"
                                 "[box]\nprize = sp 1 2 2\n");
    const RewardBox& b = c.boxes[6];
    ASSERT_EQ(b.prizes.size(), 3u);
    EXPECT_EQ(b.prizes[0].kind, BoxPrizeKind::Part);
    EXPECT_EQ(b.prizes[0].match, "Straw Hat|Snorkel  Cowboy");
    EXPECT_EQ(b.prizes[1].kind, BoxPrizeKind::Xp);
    EXPECT_EQ(b.prizes[1].lo, 10u);
    EXPECT_EQ(b.prizes[1].hi, 20u);
    EXPECT_EQ(b.prizes[2].weight, 7); // a short line: the missing numbers are 0
    EXPECT_EQ(b.prizes[2].lo, 0u);
    // Sections without a kind key are skipped; the other kinds are built in.
    for (int k = 0; k < 10; ++k)
        if (k != 6) {
            EXPECT_EQ(c.boxes[k], defaults().boxes[k]);
        }
}

TEST(RewardsText, PlayAndWeek)
{
    // Just the first [play] section counts: the step at 10 in the second one is missing from the
    // result, though 10 is a valid value. Steps are sorted on reading, and a missing or unknown
    // box word gives 255.
    const RewardsConfig c =
        read("[play]\nstep = 60 300\nstep = 30 100 duffle_b\nstep = 90 5 crate\n"
             "[week]\nday = 100\nday = 0 gift\n"
             "[play]\nstep = 10 10\n");
    EXPECT_EQ(c.play, (std::vector<PlayStep>{{30, 100, 1}, {60, 300, 255}, {90, 5, 255}}));
    EXPECT_EQ(c.week, (std::vector<WeekDay>{
                          {100, 255}, {0, 4}, {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}}));
}

TEST(RewardsText, QuestSections)
{
    // The second section is dropped for its unknown goal, so its repeated id 4 never matters. The
    // third has no id and gets the next one, 5.
    const RewardsConfig c = read("[quest]\nid = 4\nquest = wins 2 600 0 10\n"
                                 "[quest]\nid = 4\nquest = nothing 1 1 1 1\n"
                                 "[quest]\nquest = earn_sp 3000 600 0 8 Make money\n");
    ASSERT_EQ(c.quests.size(), 2u);
    EXPECT_EQ(c.quests[0].id, 4);
    EXPECT_EQ(c.quests[0].goal, QuestGoal::Wins);
    EXPECT_EQ(c.quests[1].id, 5);
    EXPECT_EQ(c.quests[1].text, "Make money");
}

TEST(RewardsText, EventSections)
{
    // The first event is dropped for month 13 and the third for having no end. Dropped events do
    // not count towards numbering: if id 3 did, "Day one" would get 4 instead of 1. A quest line
    // with an unknown goal costs just that quest. In the last event, the unknown theme, repeat and
    // drop words fall back to none, once and no box.
    const RewardsConfig c =
        read("[event]\nid = 3\nname = Bad\nstart = 2026-13-01\nend = 2027-01-01\n"
             "[event]\nid = -4\nname = Day one\ntheme = Weekend\nrepeat = WEEKLY\n"
             "start = 2026-10-03\nend = 2026-10-05 12:30\n"
             "drop = pirate 40\nsign_in_sp = -3\nquest = kills 5 10 0 1\n"
             "quest = dancing 1 1 1 1\nenabled = no\n"
             "[event]\nname = No end\nstart = 2026-10-03\n"
             "[event]\ntheme = chess\nrepeat = monthly\nstart = 2030-01-01\n"
             "end = 2030-01-02\ndrop = crate\n");
    ASSERT_EQ(c.events.size(), 2u);
    const Event& e = c.events[0];
    EXPECT_EQ(e.id, 1u); // -4 reads as 0, then the next free id
    EXPECT_EQ(e.name, "Day one");
    EXPECT_EQ(e.theme, theme_weekend);
    EXPECT_EQ(e.repeat, repeat_weekly);
    // Despite its name, days_from_civil also takes an hour and a minute, and its result is on the
    // same scale as start and end, which count seconds.
    EXPECT_EQ(e.start, days_from_civil(2026, 10, 3, 0, 0));
    EXPECT_EQ(e.end, days_from_civil(2026, 10, 5, 12, 30));
    EXPECT_EQ(e.drop_box, 7);
    EXPECT_EQ(e.drop_permille, 40);
    EXPECT_EQ(e.sign_in_sp, 0u);
    ASSERT_EQ(e.quests.size(), 1u);
    EXPECT_EQ(e.quests[0].target, 5);
    EXPECT_FALSE(e.enabled);
    const Event& f = c.events[1];
    EXPECT_EQ(f.name, "Event");
    EXPECT_EQ(f.theme, theme_none);
    EXPECT_EQ(f.repeat, repeat_once);
    EXPECT_EQ(f.drop_box, 255);
    EXPECT_EQ(f.drop_permille, 0);
    EXPECT_TRUE(f.enabled);
}

TEST(RewardsText, UnreadableTextLeavesTheConfigurationAlone)
{
    RewardsConfig c = defaults();
    std::string error;
    // The first line is valid and would set day_starts to 3, so the comparison with the defaults
    // shows that nothing is applied before the whole text has parsed. The error names the line,
    // and passing null for it is allowed.
    EXPECT_FALSE(RewardsConfig::from_text("day_starts = 3\n[box\nbox = gift\n", c, &error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_EQ(c, defaults());
    EXPECT_FALSE(RewardsConfig::from_text("just words\n", c, nullptr));
    EXPECT_EQ(c, defaults());
}

TEST(RewardsText, WrittenLayout)
{
    const std::string text = RewardsConfig::to_text(defaults());
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("# Tessaline rewards and events. Written by the server; a Game Master "
                         "edits them in the game\n# (F9, Events and Rewards). Times are UTC. The "
                         "rewards notes say what each line means.\n",
                         0),
              0u);
    // Several lines joined in one string also fix their order within a section. The fragments are
    // searched for separately, so the order between them is not checked.
    for (const char* line :
         {"day_starts = 0\r\nquests_a_day = 3\r\nall_quests_sp = 800\r\nall_quests_box = gift\r\n",
          "[box]\r\nbox = duffle_a\r\nprize = sp 60 300 900\r\nprize = boost 25 1 1\r\n",
          "prize = part 35 3 3 Santa|X-MAS\r\n", "prize = weapon 5 35000 15000\r\n",
          "[play]\r\nstep = 60 300\r\n", "step = 240 600 duffle_a\r\n", "[week]\r\nday = 300\r\n",
          "day = 0 duffle_b\r\n", "[quest]\r\nid = 15\r\nquest = earn_sp 3000 600 0 8\r\n",
          "[event]\r\nid = 6\r\nname = Christmas\r\n",
          "theme = christmas\r\nrepeat = yearly\r\nstart = 2026-12-20 00:00\r\n"
          "end = 2027-01-03 00:00\r\nsp_pct = 150\r\nxp_pct = 100\r\ndrop = gift 150\r\n"
          "sign_in_sp = 1000\r\nquest = kills 25 1500 0 10 Get 25 kills for the holidays\r\n"
          "enabled = true\r\n",
          "name = Weekend\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The weekend has no drop box and no sign-in pay: neither line.
    const size_t weekend = text.find("name = Weekend");
    // The weekend is the last default event, so a search from its name to the end of the text
    // covers no other event.
    EXPECT_EQ(text.find("drop =", weekend), std::string::npos);
    EXPECT_EQ(text.find("sign_in_sp", weekend), std::string::npos);
}

TEST(RewardsText, WritingOutOfRangeValues)
{
    // Nothing here is normalised, so the writer has to find a word for every bad value itself.
    // Drop box 12 is written as "drop = none 0", whereas 255 leaves the line out altogether, as
    // the weekend event shows.
    RewardsConfig c;
    c.all_quests_box = 77;
    RewardBox b;
    b.box = 40;
    BoxPrize p;
    p.kind = BoxPrizeKind(9);
    b.prizes = {p};
    c.boxes = {b};
    c.play = {{10, 1, 12}};
    Event e;
    e.theme = EventTheme(30);
    e.repeat = EventRepeat(9);
    e.drop_box = 12;
    c.events = {e};
    const std::string text = RewardsConfig::to_text(c);
    for (const char* line :
         {"all_quests_box = none\r\n", "box = none\r\n", "prize = sp 1 0 0\r\n",
          "step = 10 1 none\r\n", "theme = none\r\n", "repeat = once\r\n", "drop = none 0\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(RewardsText, RoundTripKeepsANormalisedConfiguration)
{
    RewardsConfig c = defaults();
    c.day_starts = 5;
    c.quests_a_day = 2;
    c.all_quests_box = 255;
    // Comment marks and a quote inside a value must come back as text and not cut the line short.
    c.boxes[7].prizes[1].match = "Straw Hat # and // a \"quote";
    c.boxes[4].prizes.push_back({BoxPrizeKind::Box, 3, 1, 2, "tiger"});
    c.quests[3].text = "Win two, soldier";
    c.events[0].name = "Mixed Case  Name";
    c.events[0].banner = "Line with = and ; inside";
    c.events[1].start += 59; // the text keeps minutes only
    // With no drop box the drop line is not written, so the 30 is lost and reads back as 0.
    c.events[2].drop_box = 255;
    c.events[2].drop_permille = 30;
    Event late;
    late.start = days_from_civil(2201, 1, 1, 0, 0);
    late.end = late.start + 3600;
    c.events.push_back(late);
    // Reading normalises, so c must be normalised before writing or the two could not be equal.
    // This also gives the late event its id; being last in the list, it can be dropped without
    // changing the ids of the others.
    RewardsConfig::normalise(c);

    const RewardsConfig back = read(RewardsConfig::to_text(c));
    RewardsConfig expected = c;
    expected.events[1].start -= 59;
    expected.events[2].drop_permille = 0;
    expected.events.pop_back(); // after 2200: dropped on reading
    // The lists are compared one by one before the whole, so a failure shows which part differs.
    EXPECT_EQ(back.boxes, expected.boxes);
    EXPECT_EQ(back.play, expected.play);
    EXPECT_EQ(back.week, expected.week);
    EXPECT_EQ(back.quests, expected.quests);
    EXPECT_EQ(back.events, expected.events);
    EXPECT_EQ(back, expected);
}

} // namespace
} // namespace tln
