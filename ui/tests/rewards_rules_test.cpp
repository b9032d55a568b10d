// The rules of the Rewards window and the box opening over a rewards state:
// the day of the week, the play bar's scale, quest bars and the bonus, the
// events' effects, the lobby's badge and line, and the opening's timeline.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "client/session/session.h"
#include "ui/staff/rewards/rewards.h"

namespace {

using tln::EventView;
using tln::QuestState;
using tln::RewardsState;

// Only the number of days matters here, so their rewards stay at the defaults. The position counts
// from 0 and has already moved on to the next day once today is signed.
RewardsState week_of(size_t days, uint8_t at, bool signed_today)
{
    RewardsState s;
    s.week.resize(days);
    s.week_at = at;
    s.signed_today = signed_today;
    return s;
}

TEST(RewardsRules, TodayIsTheWeekPositionOrTheDayBeforeItOnceSigned)
{
    // Signed at position 3 means day 2 was today's, and days 0 to 2 are collected. Position 0 has
    // no day before it, so when signed it wraps to day 6, and only that last card shows as
    // collected.
    struct Case {
        uint8_t at;
        bool signed_today;
        unsigned today;
        std::vector<size_t> collected;
    } const cases[] = {
        {0, true, 6, {6}}, // the seventh day was paid, the week begins again tomorrow
        {0, false, 0, {}},
        {3, false, 3, {0, 1, 2}},
        {3, true, 2, {0, 1, 2}},
        {6, false, 6, {0, 1, 2, 3, 4, 5}},
        {1, true, 0, {0}},
        {200, false, 200, {0, 1, 2, 3, 4, 5, 6}}, // past the week: every card paid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << int(c.at) << " signed " << c.signed_today);
        const RewardsState s = week_of(7, c.at, c.signed_today);
        // A position past the week comes back unchanged, as 200 does here, so the result must not
        // index the week without a check.
        EXPECT_EQ(tln::rewards_today(s), c.today);
        std::vector<size_t> collected;
        // Gathering the indices lets one comparison cover all seven cards, both those that should
        // be collected and those that should not.
        for (size_t day = 0; day < 7; ++day)
            if (tln::week_day_collected(s, day)) collected.push_back(day);
        EXPECT_EQ(collected, c.collected);
    }
}

TEST(RewardsRules, ThePlayBarScalesToTheLastStepAndNeverBelowAnHour)
{
    // The scale is the last step's minutes or 60, whichever is larger. A single step at 45 gives
    // 60, and so does an empty list, which leaves the bar a scale above zero to divide by.
    struct Case {
        std::vector<uint16_t> steps;
        unsigned scale;
    } const cases[] = {
        {{30, 60, 120}, 120}, {{45}, 60}, {{}, 60}, {{60}, 60}, {{90}, 90}, {{20, 65535}, 65535},
    };
    for (const Case& c : cases) {
        RewardsState s;
        // Only the minutes count for the scale; the 100 SP and the missing box are filler.
        for (uint16_t m : c.steps) s.play.push_back({m, 100, tln::box_none});
        EXPECT_EQ(tln::play_bar_scale(s), c.scale) << c.steps.size();
    }
}

TEST(RewardsRules, AStepIsReachedByTheMinutesAndClaimedByItsBit)
{
    RewardsState s;
    for (uint16_t m : {30, 60, 120}) s.play.push_back({m, 100, tln::box_none});
    // These bring the list to ten steps, two more than play_claimed has bits for.
    for (int i = 0; i < 7; ++i) s.play.push_back({200, 1, tln::box_none});
    s.minutes = 60;
    // Bits 0 and 7 are set, the first and the eighth step.
    s.play_claimed = 0b1000'0001;
    struct Case {
        size_t step;
        bool reached, claimed;
    } const cases[] = {
        {0, true, true}, {1, true, false}, {2, false, false}, {7, false, true},
        {8, false, false}, // no ninth bit: never claimed, and not shown
        {99, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tln::play_step_reached(s, c.step), c.reached) << c.step;
        EXPECT_EQ(tln::play_step_claimed(s, c.step), c.claimed) << c.step;
    }
}

// An event of 0 marks one of the day's own quests; any other value ties the quest to an event,
// which the bonus tally leaves out.
QuestState quest(uint16_t goal, uint32_t progress, bool claimed = false, uint32_t event = 0)
{
    QuestState q;
    q.quest.target = goal;
    q.progress = progress;
    q.claimed = claimed;
    q.event = event;
    return q;
}

TEST(RewardsRules, AQuestBarFillsByProgressOverGoalAndAGoalOfZeroCountsAsOne)
{
    // A goal of 0 is drawn as 1, so no progress gives an empty bar although the quest is already
    // done. Progress far past the goal is held at a full bar, as 4000000000 of 10 shows.
    struct Case {
        uint16_t goal;
        uint32_t progress;
        float fraction;
        bool done;
    } const cases[] = {
        {0, 1, 1.0f, true},  {0, 0, 0.0f, true},   {10, 5, 0.5f, false},
        {10, 10, 1.0f, true}, {10, 4000000000u, 1.0f, true}, {3, 1, 1.0f / 3.0f, false},
        {65535, 1, 1.0f / 65535.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << " of " << c.goal);
        EXPECT_FLOAT_EQ(tln::quest_bar_fraction(quest(c.goal, c.progress)), c.fraction);
        EXPECT_EQ(tln::quest_done(quest(c.goal, c.progress)), c.done);
    }
}

TEST(RewardsRules, TheBonusCountsOnlyTheDaysOwnQuests)
{
    struct Case {
        const char* what;
        std::vector<QuestState> quests;
        // Both counts leave event quests out, so an unclaimed event quest doesn't hold the bonus
        // back and claimed ones don't earn it.
        size_t own, claimed;
        bool collectable;
    };
    const std::vector<Case> cases = {
        {"three own claimed beside an unclaimed event quest",
         {quest(1, 1, true), quest(1, 1, true), quest(1, 1, true), quest(5, 0, false, 7)},
         3, 3, true},
        {"two of three claimed", {quest(1, 1, true), quest(1, 1, false), quest(1, 1, true)}, 3, 2,
         false},
        {"only event quests, all claimed", {quest(1, 1, true, 7), quest(1, 1, true, 8)}, 0, 0, false},
        {"no quests", {}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RewardsState s;
        s.quests = c.quests;
        const tln::QuestTally tally = tln::own_quest_tally(s);
        EXPECT_EQ(tally.own, c.own);
        EXPECT_EQ(tally.claimed, c.claimed);
        // Equal counts are not enough. With no own quests the tally is 0 of 0, and the bonus must
        // still not be offered.
        EXPECT_EQ(tln::all_quests_collectable(s), c.collectable);
    }
}

// The rates are percentages, with 100 for no change. A drop_box of 255 means no box, and
// drop_permille counts in thousandths, so 25 is 2.5%.
EventView event(uint16_t sp_pct, uint16_t xp_pct, uint8_t drop_box, uint16_t permille,
                uint32_t sign_in_sp)
{
    EventView e;
    e.sp_pct = sp_pct;
    e.xp_pct = xp_pct;
    e.drop_box = drop_box;
    e.drop_permille = permille;
    e.sign_in_sp = sign_in_sp;
    return e;
}

TEST(RewardsRules, AnEventsEffectsAreOneSpacedLine)
{
    // Only effects that add something are listed, and a drop needs both a known box and a rate
    // above zero. Multipliers show at most one decimal, so 125 reads x1.2, and a whole one drops
    // it: 200 reads x2. The drop rate keeps its decimal, as in 100.0%.
    struct Case {
        EventView e;
        const char* line;
    } const cases[] = {
        {event(150, 100, 255, 0, 0), "SP x1.5"},
        {event(100, 100, 255, 0, 0), ""},
        {event(90, 50, 255, 0, 0), ""}, // lower rates are not shown
        {event(200, 125, 4, 25, 1500),
         "SP x2     XP x1.2     Gift Box: 2.5% a match     +1,500 SP signing in"},
        {event(100, 100, 4, 0, 0), ""},   // a box that never drops
        {event(100, 100, 255, 30, 0), ""}, // a rate without a box
        {event(100, 300, 10, 30, 0), "XP x3"},
        {event(100, 100, 9, 1000, 0), "White Tiger Lucky Bag: 100.0% a match"},
        {event(100, 100, 255, 0, 1234567), "+1,234,567 SP signing in"},
    };
    for (const Case& c : cases) EXPECT_EQ(tln::event_effects_line(c.e), c.line);
}

TEST(RewardsRules, ThemesHaveTheirColoursAndAnyOtherTheFirst)
{
    struct Case {
        // Kept wider than the byte the function takes so that a failure prints the theme as a
        // number and not as a character.
        unsigned theme;
        uint32_t colour;
    } const cases[] = {
        {0, 0xFF50E4CA}, {1, 0xFF4854E8}, {2, 0xFF2892F0}, {3, 0xFFEC9CB4}, {4, 0xFFAA6EF0},
        {5, 0xFFECC850}, {6, 0xFF60C8EC}, {7, 0xFF50E4CA}, {8, 0xFFFFAA78}, {9, 0xFF50E4CA},
        {255, 0xFF50E4CA},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::event_theme_colour(uint8_t(c.theme)), c.colour) << c.theme;
}

TEST(RewardsRules, TheEventBonusIsTheLargestOfTheRunningEvents)
{
    RewardsState s;
    // The 9000 belongs to an event that isn't running and must not count. Of the other two the
    // larger is taken, 500, and not their sum of 800.
    s.events = {event(100, 100, 255, 0, 300), event(100, 100, 255, 0, 9000),
                event(100, 100, 255, 0, 500)};
    s.events[0].running = s.events[2].running = true;
    EXPECT_EQ(tln::event_sign_in_bonus(s), 500u);
    s.events[2].running = false;
    EXPECT_EQ(tln::event_sign_in_bonus(s), 300u);
    s.events[0].running = false;
    EXPECT_EQ(tln::event_sign_in_bonus(s), 0u);
}

TEST(RewardsRules, TheBadgeShowsWhileSomethingWaitsButTheBonus)
{
    // Everything collected: signed, no step reached unclaimed, no quest done
    // unclaimed, no box.
    auto settled = [] {
        // Each part sits just short of waiting: 45 minutes lies between the claimed step at 30 and
        // the one at 60, and the open quest stands at 4 of 5. One small change in a case is then
        // enough to tip it.
        RewardsState s;
        s.signed_today = true;
        s.play = {{30, 100, tln::box_none}, {60, 100, tln::box_none}};
        s.minutes = 45;
        s.play_claimed = 1;
        s.quests = {quest(5, 5, true), quest(5, 4)};
        return s;
    };
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each works only
        // on the state it is handed.
        void (*change)(RewardsState&);
        bool waiting;
    };
    const Case cases[] = {
        {"nothing waits", [](RewardsState&) {}, false},
        {"not signed today", [](RewardsState& s) { s.signed_today = false; }, true},
        {"a step reached", [](RewardsState& s) { s.minutes = 60; }, true},
        {"a step reached but claimed",
         [](RewardsState& s) {
             s.minutes = 60;
             // Bits 0 and 1 together, so both steps reached at 60 minutes are claimed.
             s.play_claimed = 3;
         },
         false},
        {"a quest done", [](RewardsState& s) { s.quests[1].progress = 5; }, true},
        {"an event quest done", [](RewardsState& s) { s.quests.push_back(quest(1, 1, false, 4)); },
         true},
        {"a box", [](RewardsState& s) { s.boxes[9] = 1; }, true},
        {"only the bonus: every own quest claimed, the bonus not",
         [](RewardsState& s) {
             s.quests = {quest(5, 5, true)};
             // The bonus could be collected in this state, its one own quest being claimed, and
             // still the badge stays off.
             s.all_claimed = false;
         },
         false},
    };
    tln::Session session;
    // A session has no rewards until they arrive, and asking before then has to answer no.
    EXPECT_FALSE(tln::rewards_waiting(session)) << "no state yet";
    for (const Case& c : cases) {
        // A fresh state for each case, so no change carries over into the next.
        RewardsState s = settled();
        c.change(s);
        session.rewards = s;
        EXPECT_EQ(tln::rewards_waiting(session), c.waiting) << c.what;
    }
}

TEST(RewardsRules, TheLobbyLineJoinsTheRunningEventsBannersByFiveSpaces)
{
    tln::Session session;
    EXPECT_EQ(tln::running_events_line(session), "");
    RewardsState s;
    const struct {
        const char* name;
        const char* banner;
        bool running;
    } events[] = {{"A", "Snow falls", true},
                  {"B", "Not yet", false},
                  {"C", "", true},
                  {"D", "Double SP", true}};
    for (const auto& e : events) {
        // The reference is used only within this pass, since the next emplace_back may move the
        // elements.
        EventView& v = s.events.emplace_back();
        v.name = e.name;
        v.banner = e.banner;
        v.running = e.running;
    }
    session.rewards = s;
    // The running event with an empty banner is left out whole. Joined in, it would leave ten
    // spaces between the two texts.
    EXPECT_EQ(tln::running_events_line(session), "Snow falls     Double SP");
    session.rewards->events[0].running = session.rewards->events[3].running = false;
    EXPECT_EQ(tln::running_events_line(session), "");
}

TEST(BoxOpeningRules, TheBoxShakesThenTheRevealGrowsAndStays)
{
    // The shake ends at 0.9 s and the reveal takes the next 0.35 s, so 1.075 is halfway and 1.25
    // the end. The rest follows the reveal: the rays' outer end is 30 + 52 * 0.5 = 56 at halfway,
    // the circle's radius 48 * 0.5 = 24, and the amount's alpha 255 * 0.5, cut to 127. After the
    // end these values hold.
    struct Case {
        double t;
        bool shaking;
        float shift, reveal, outer, radius;
        int ray_alpha, circle_alpha, amount_alpha;
    } const cases[] = {
        {0.0, true, 0.0f, 0, 30, 0, 0, 0, 0},
        {0.45, true, float(3.5 * std::sin(21.6)), 0, 30, 0, 0, 0, 0},
        {0.9, false, 0, 0, 30, 0, 0, 0, 0}, // the reveal begins from nothing
        {1.075, false, 0, 0.5f, 56, 24, 60, 30, 127},
        {1.25, false, 0, 1, 82, 48, 120, 60, 255},
        {30.0, false, 0, 1, 82, 48, 120, 60, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const tln::BoxOpeningLook look = tln::box_opening_look(c.t);
        EXPECT_EQ(look.shaking, c.shaking);
        EXPECT_NEAR(look.shift, c.shift, 1e-4);
        EXPECT_NEAR(look.reveal, c.reveal, 1e-4);
        EXPECT_NEAR(look.ray_inner, 30, 1e-4);
        EXPECT_NEAR(look.ray_outer, c.outer, 1e-3);
        EXPECT_NEAR(look.circle_radius, c.radius, 1e-3);
        EXPECT_EQ(look.ray_alpha, c.ray_alpha);
        EXPECT_EQ(look.circle_alpha, c.circle_alpha);
        EXPECT_EQ(look.amount_alpha, c.amount_alpha);
        // The turn alone follows the whole time, during the shake too, and has no upper limit: at
        // 30 s it is 12.
        EXPECT_NEAR(look.ray_turn, 0.4 * c.t, 1e-4);
    }
}

TEST(BoxOpeningRules, OpenAnotherWaitsForTheRevealAndABoxOfTheKind)
{
    // The button needs an opening that succeeded, a reveal already past its first instant and a
    // box of that kind left. The label follows the count alone, so a refused or still shaking
    // opening keeps showing how many remain.
    struct Case {
        const char* what;
        bool arrived, ok;
        uint8_t box;
        uint16_t left;
        double t;
        const char* label;
        bool enabled;
    } const cases[] = {
        {"two left, revealing", true, true, 4, 2, 1.0, "Open another (2)", true},
        {"two left, still shaking", true, true, 4, 2, 0.5, "Open another (2)", false},
        {"two left, at the reveal's first instant", true, true, 4, 2, 0.9, "Open another (2)", false},
        {"the last one just opened", true, true, 4, 0, 3.0, "None left", false},
        {"a refused opening", true, false, 4, 2, 3.0, "Open another (2)", false},
        {"no rewards state yet", false, true, 4, 2, 3.0, "None left", false},
        {"a kind past nine counts as nine", true, true, 200, 5, 3.0, "Open another (5)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tln::Session session;
        if (c.arrived) {
            session.rewards.emplace();
            // Kinds past nine share the last slot, so for box 200 the five boxes go into slot 9,
            // where the button has to look for them.
            session.rewards->boxes[std::min<size_t>(c.box, 9)] = c.left;
        }
        tln::OpenBoxReply result;
        result.box = c.box;
        result.ok = c.ok;
        const tln::OpenAnotherButton b = tln::open_another_button(session, result, c.t);
        EXPECT_EQ(b.label, c.label);
        EXPECT_EQ(b.enabled, c.enabled);
    }
}

} // namespace
