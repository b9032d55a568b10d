/*
 * Checks how the rewards configuration is written to JSON and read back: member order, defaults,
 * clamping of numbers, tolerance of wrong kinds and caps on list length. The helpers parse() and
 * read() turn text into a Value and then into a RewardsConfig, recording a failure without
 * stopping the test. Expectations on a whole configuration see it after normalising, while those
 * on event_from_json, box_from_json and quest_from_json see a single record before it, so one
 * input can have two expected results.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/service/rewards_documents.h"

namespace tln {
namespace {

using eng::json::Kind;
using eng::json::Value;

// EXPECT_TRUE records a failure but lets the function return, so after bad text the caller goes on
// with whatever is in v. Cutting the text to 80 characters keeps the huge generated documents out
// of the log.
Value parse(const std::string& text)
{
    Value v;
    std::string error;
    EXPECT_TRUE(eng::json::parse(text, v, &error)) << error << " in " << text.substr(0, 80);
    return v;
}

// Unlike a plain RewardsConfig{}, whose lists are empty, this one is filled. Tests index into it
// and count on at least three quests and seven events.
RewardsConfig defaults()
{
    RewardsConfig c;
    c.set_defaults();
    return c;
}

RewardsConfig read(const std::string& text)
{
    RewardsConfig c;
    EXPECT_TRUE(RewardsConfig::from_json(parse(text), c));
    return c;
}

// Members are listed in stored order without sorting, so comparing with a literal list checks the
// order as well as the names.
std::vector<std::string> keys(const Value& v)
{
    std::vector<std::string> out;
    for (const auto& m : v.members)
        out.push_back(m->first);
    return out;
}

TEST(RewardsDocuments, MembersInOrder)
{
    using V = std::vector<std::string>;
    const RewardsConfig c = defaults();
    const Value doc = RewardsConfig::to_json(c);
    EXPECT_EQ(keys(doc), (V{"boxes", "play", "week", "quests", "quests_a_day", "all_quests_sp",
                            "all_quests_box", "day_starts", "events"}));
    // The first element stands for its whole list, so the defaults must hold at least one of each
    // record looked at below.
    EXPECT_EQ(keys(doc.find("boxes").at(0)), (V{"box", "prizes"}));
    EXPECT_EQ(keys(doc.find("boxes").at(0).find("prizes").at(0)),
              (V{"kind", "weight", "lo", "hi", "match"}));
    EXPECT_EQ(keys(doc.find("play").at(0)), (V{"minutes", "sp", "box"}));
    EXPECT_EQ(keys(doc.find("week").at(0)), (V{"sp", "box"}));
    EXPECT_EQ(keys(doc.find("quests").at(0)),
              (V{"id", "goal", "target", "sp", "xp", "weight", "text", "shown"}));
    EXPECT_EQ(keys(doc.find("events").at(0)),
              (V{"id", "name", "banner", "theme", "repeat", "start", "end", "sp_pct", "xp_pct",
                 "drop_box", "drop_permille", "sign_in_sp", "quests", "enabled"}));
    // Empty lists are written too.
    EXPECT_EQ(RewardsConfig::to_json(RewardsConfig{}).dump(),
              "{\"boxes\":[],\"play\":[],\"week\":[],\"quests\":[],\"quests_a_day\":3,"
              "\"all_quests_sp\":800,\"all_quests_box\":4,\"day_starts\":0,\"events\":[]}");
    EXPECT_EQ(event_to_json(c.events[5]).find("start").dump(), "1797724800");
}

TEST(RewardsDocuments, RoundTripKeepsEveryField)
{
    RewardsConfig c = defaults();
    c.play.push_back({900, 77, 9});
    c.quests[2].text = "Aim for the head";
    c.quests[2].xp = 33;
    c.all_quests_box = 255;
    c.day_starts = 6;
    c.events[1].banner = "A line \"quoted\" \\ and all";
    c.events[3].sign_in_sp = 4242;
    c.events[6].enabled = false;
    c.events[6].start = 4107542400; // 2100-03-01, past 2038
    c.events[6].end = 4107542400 + 3600;
    // Reading normalises too. Without this step the copy could differ from c through clamping or
    // sorting alone, and the comparison would say nothing about the documents.
    RewardsConfig::normalise(c);
    const Value doc = RewardsConfig::to_json(c);

    RewardsConfig back;
    ASSERT_TRUE(RewardsConfig::from_json(parse(doc.dump()), back));
    EXPECT_EQ(back, c);
    // Writing the copy again must give the same bytes, which also covers member order and number
    // format, neither of which a comparison of the structs can see.
    EXPECT_EQ(RewardsConfig::to_json(back).dump(), doc.dump());
}

TEST(RewardsDocuments, EmptyObject)
{
    const RewardsConfig c = read("{}");
    EXPECT_EQ(c.boxes, defaults().boxes);
    EXPECT_TRUE(c.play.empty());
    // The week comes back with seven days although the document gives none.
    EXPECT_EQ(c.week, std::vector<WeekDay>(7, WeekDay{0, 255}));
    EXPECT_TRUE(c.quests.empty());
    EXPECT_EQ(c.quests_a_day, 3);
    // An absent member is not the same as an untouched struct: RewardsConfig{} starts with 800 and
    // box 4, but reading "{}" gives 0 and 255.
    EXPECT_EQ(c.all_quests_sp, 0u);
    EXPECT_EQ(c.all_quests_box, 255);
    EXPECT_EQ(c.day_starts, 0);
    EXPECT_TRUE(c.events.empty());
}

TEST(RewardsDocuments, OnlyAnObjectIsAConfiguration)
{
    for (const char* text : {"[]", "[{}]", "\"{}\"", "3", "null", "true"}) {
        SCOPED_TRACE(text);
        RewardsConfig c = defaults();
        EXPECT_FALSE(RewardsConfig::from_json(parse(text), c));
        // A refused document must leave the caller's configuration alone. Starting from defaults()
        // makes a reset to empty lists visible.
        EXPECT_EQ(c, defaults());
    }
}

TEST(RewardsDocuments, NumbersAreWholeCountsClampedToTheirField)
{
    struct Row {
        const char* member;
        uint64_t expected;
    };
    // sp_pct's default is 100 and its field 16 bits; the event reader's own
    // value before normalisation.
    const Row rows[] = {
        {"5", 5},
        {"300.9", 300},
        {"-0.5", 0},
        {"-1", 100},
        {"70000", 65535},
        {"1e300", 100},
        {"9.3e18", 100},
        {"18446744073709551616", 100}, // 2^64
        {"18446744073709551615", 100},
        {"\"250\"", 100},
        {"\"NaN\"", 100},
        {"true", 100},
        {"null", 100},
        {"[300]", 100},
        {"{\"v\": 300}", 100},
    };
    // Fractions are cut toward zero, so 300.9 gives 300 and -0.5 gives 0, while -1 leaves the
    // default 100. 70000 is a usable count and is clamped to 65535, but 9.3e18 lies beyond 2^63
    // and is not taken as a count at all, so it gives 100 and not 65535.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.member);
        EXPECT_EQ(event_from_json(parse(std::string("{\"sp_pct\": ") + r.member + "}")).sp_pct,
                  r.expected);
    }
    EXPECT_EQ(event_from_json(parse("{\"start\": 1790812800.7}")).start, 1790812800u);
    // 2^63 - 1 must come through exactly, although a double cannot hold it; 2^64 on the next line
    // is refused and leaves 0.
    EXPECT_EQ(event_from_json(parse("{\"end\": 9223372036854775807}")).end, 9223372036854775807u);
    EXPECT_EQ(event_from_json(parse("{\"end\": 18446744073709551616}")).end, 0u);
    Value nan;
    EXPECT_FALSE(eng::json::parse("{\"sp_pct\": NaN}", nan)); // no such JSON
}

TEST(RewardsDocuments, PrizeWeight)
{
    const RewardBox b = box_from_json(
        parse("{\"box\": 300, \"prizes\": [{\"weight\": 70000}, {\"weight\": \"123\"}, 7, "
              "{\"kind\": 3, \"lo\": 5000000000, \"hi\": 2, \"match\": 12}]}"));
    EXPECT_EQ(b.box, 255);
    // ASSERT stops the test on a wrong count, because the lines below index up to element 3.
    ASSERT_EQ(b.prizes.size(), 4u);
    EXPECT_EQ(b.prizes[0].weight, 65535);
    EXPECT_EQ(b.prizes[1].weight, 1);
    EXPECT_EQ(b.prizes[2], BoxPrize{}); // not an object: the defaults
    EXPECT_EQ(b.prizes[2].weight, 1);
    EXPECT_EQ(b.prizes[3].kind, BoxPrizeKind::Part);
    EXPECT_EQ(b.prizes[3].lo, 4294967295u);
    EXPECT_EQ(b.prizes[3].match, "");

    const RewardsConfig c = read("{\"boxes\": [{\"box\": 1, \"prizes\": [{\"weight\": 70000}]}]}");
    // Through the whole reader the same weight of 70000 is normalised as well and ends at 1000,
    // not 65535. The boxes are indexed by box number, not by their place in the document.
    EXPECT_EQ(c.boxes[1].prizes[0].weight, 1000);
}

TEST(RewardsDocuments, QuestWithoutOwnText)
{
    Quest q;
    q.id = 12;
    q.goal = QuestGoal::Matches;
    q.target = 3;
    q.sp = 400;
    q.weight = 12;
    const Value v = quest_to_json(q);
    EXPECT_EQ(v.find("text").as_string("x"), "");
    // The shown text is built from goal and target and is for display only. The reader ignores it,
    // so a generated sentence does not turn into the quest's own text on the way back.
    EXPECT_EQ(v.find("shown").as_string(), "Play 3 matches to the end");
    EXPECT_EQ(quest_from_json(parse(v.dump())), q);
    const Quest d = quest_from_json(parse("{\"shown\": \"ignored\"}"));
    EXPECT_EQ(d.target, 1);
    EXPECT_EQ(d.weight, 10);
    EXPECT_EQ(d.text, "");
    EXPECT_EQ(quest_from_json(parse("[1,2]")), d);
}

TEST(RewardsDocuments, EventEnabledAndDefaults)
{
    // Numbers count as zero or not zero and booleans as they are. Text and null give no answer, so
    // the default of true stays, even for the text "false".
    EXPECT_FALSE(event_from_json(parse("{\"enabled\": 0}")).enabled);
    EXPECT_TRUE(event_from_json(parse("{\"enabled\": 2}")).enabled);
    EXPECT_FALSE(event_from_json(parse("{\"enabled\": false}")).enabled);
    EXPECT_TRUE(event_from_json(parse("{\"enabled\": \"false\"}")).enabled);
    EXPECT_TRUE(event_from_json(parse("{\"enabled\": null}")).enabled);
    const Event e = event_from_json(parse("\"an event\""));
    EXPECT_EQ(e, Event{});
    EXPECT_EQ(e.sp_pct, 100);
    EXPECT_EQ(e.drop_box, 255);
}

TEST(RewardsDocuments, WrongKindsAndHostileShapes)
{
    // Lists of another kind hold nothing; elements of another kind are
    // records of defaults.
    RewardsConfig c = read("{\"boxes\": {\"box\": 1}, \"play\": \"60\", \"week\": [1, null, "
                           "{\"sp\": 5, \"box\": 2}], \"quests\": [[], {\"id\": 3}], "
                           "\"events\": [7], \"quests_a_day\": \"5\", \"day_starts\": 99}");
    EXPECT_EQ(c.boxes, defaults().boxes);
    EXPECT_TRUE(c.play.empty());
    EXPECT_EQ(c.week[0], (WeekDay{0, 255}));
    EXPECT_EQ(c.week[2], (WeekDay{5, 2}));
    ASSERT_EQ(c.quests.size(), 2u);
    EXPECT_EQ(c.quests[0].id, 4); // 0 becomes the next free id after 3
    EXPECT_EQ(c.quests[1].id, 3);
    ASSERT_EQ(c.events.size(), 1u);
    EXPECT_EQ(c.events[0].id, 1u);
    // Normalising moves the end from 0 to 86400, which is 24 * 3600 seconds.
    EXPECT_EQ(c.events[0].end, 86400u);
    EXPECT_EQ(c.quests_a_day, 3);
    EXPECT_EQ(c.day_starts, 23);

    c = read("{\"play\": [{}, {\"minutes\": 2}]}");
    // The steps come out sorted by minutes: 2 is raised to 5 and goes ahead of the empty step with
    // its default of 60.
    EXPECT_EQ(c.play, (std::vector<PlayStep>{{5, 0, 255}, {60, 0, 255}}));

    // Deep nesting: past the reader's limit the text is no document; within
    // it, a nested value is just a member of another kind.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "[";
    for (int i = 0; i < 200; ++i)
        deep += "]";
    Value v;
    EXPECT_FALSE(eng::json::parse("{\"boxes\": " + deep + "}", v));
    // Fifty brackets plus the five levels around them stay within the parser's limit, which the
    // 200 above exceed.
    std::string nested = "{\"boxes\": [{\"box\": 2, \"prizes\": [{\"weight\": ";
    for (int i = 0; i < 50; ++i)
        nested += "[";
    for (int i = 0; i < 50; ++i)
        nested += "]";
    nested += "}]}]}";
    c = read(nested);
    EXPECT_EQ(c.boxes[2].prizes, (std::vector<BoxPrize>{BoxPrize{}}));
}

TEST(RewardsDocuments, HugeListsKeepTheirFirstElements)
{
    std::string boxes = "{\"boxes\": [";
    for (int i = 0; i < 20000; ++i)
        boxes += "{\"box\": 3, \"prizes\": [{\"lo\": 1, \"hi\": 1}]},";
    boxes += "{\"box\": 9, \"prizes\": []}], \"events\": [";
    for (int i = 0; i < 20000; ++i)
        boxes += "{\"id\": 8},";
    boxes += "{}], \"quests\": [";
    for (int i = 0; i < 20000; ++i)
        boxes += "{},";
    boxes += "{}]}";
    const RewardsConfig c = read(boxes);
    // One box is left for each number from 0 to 9. The 20000 copies of box 3 do not add up their
    // prizes, so it has one.
    ASSERT_EQ(c.boxes.size(), 10u);
    EXPECT_EQ(c.boxes[3].prizes.size(), 1u);
    EXPECT_EQ(c.boxes[9].prizes, (std::vector<BoxPrize>{{BoxPrizeKind::Sp, 1, 500, 500, ""}}));
    EXPECT_EQ(c.events.size(), 64u);
    EXPECT_EQ(c.events[0].id, 8u);
    // Ids are made unique in order: the first event keeps 8 and the second, also 8, moves to 9.
    EXPECT_EQ(c.events[1].id, 9u);
    EXPECT_EQ(c.quests.size(), 48u);

    std::string prizes = "{\"boxes\": [{\"box\": 0, \"prizes\": [";
    for (int i = 0; i < 1000; ++i)
        prizes += "{\"kind\": 1},";
    prizes += "{}]}]}";
    EXPECT_EQ(read(prizes).boxes[0].prizes.size(), 16u);
}

} // namespace
} // namespace tln
