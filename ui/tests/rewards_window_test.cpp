// The Rewards window and the box-opening window drawn over a session joined
// to a loopback host and signed in at the stand-in service: what they ask
// the service, which buttons work, where the cards and bars fall, how a day
// of more quests than fit scrolls, and the opening's clock.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "eng/image.h"
#include "eng/json.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/staff/rewards/rewards.h"
#include "ui/tests/staff_rig.h"

namespace {

using menutest::StaffRig;
using tln::QuestState;
using tln::RewardsState;
using tlntest::StandinAnswer;
using tlntest::StandinRequest;

constexpr uint32_t done = 0xFF50E4CA, day_grey = 0xFFC8CECE, quest_going = 0xFF5AAA96;

float card_x(int day)
{
    return 162 + 101.143f * float(day);
}

QuestState quest(uint16_t goal, uint32_t progress, bool claimed = false, uint32_t event = 0)
{
    QuestState q;
    q.quest.target = goal;
    q.quest.sp = 100;
    q.progress = progress;
    q.claimed = claimed;
    q.event = event;
    return q;
}

struct RewardsWindow : StaffRig {
    void SetUp() override
    {
        StaffRig::SetUp();
        app.screen = tln::Screen::lobby;
        draw = [this] {
            if (app.ui->rewards_open) tln::rewards_modal(app);
            if (app.session.box_result) tln::box_opening_modal(app);
        };
    }
    void show(const RewardsState& state, int tab)
    {
        app.session.rewards = state;
        app.ui->rewards_open = true;
        app.ui->rewards_tab = tab;
        step(3);
    }
    // Claims answered "Collected."; the state asked for again is refused,
    // so that the window keeps the one shown here: the stand-in's own has
    // no quests, and one that came back between two presses took the bonus
    // button away.
    void answer_claims()
    {
        link.standin.route("POST", "/v1/rewards/claim", [](const StandinRequest&) {
            eng::json::Value doc(eng::json::Kind::object);
            doc["ok"] = true;
            doc["text"] = "Collected.";
            return StandinAnswer::json(200, doc);
        });
        link.standin.route("GET", "/v1/rewards", [](const StandinRequest&) {
            return StandinAnswer::error(503, "Busy.", "busy");
        });
    }
    // The claims that reached the service, as "kind index".
    std::vector<std::string> claims()
    {
        std::vector<std::string> out;
        for (const eng::json::Value& v : link.service_bodies(app, "/v1/rewards/claim"))
            out.push_back(v.find("kind").as_string() + " " + std::to_string(v.find("index").as_int(-1)));
        return out;
    }
};

// Steps of 30, 60 and 120 minutes on a 120-minute bar put their buttons'
// centres at these classic x.
constexpr float step30_x = 339, step60_x = 512, step120_x = 792, button_y = 467;

TEST_F(RewardsWindow, OpeningAsksTheServiceAndDrawsTheWeekItAnswers)
{
    link.standin.route("GET", "/v1/rewards", [](const StandinRequest&) {
        eng::json::Value doc;
        EXPECT_TRUE(eng::json::parse(
            R"({"now": 1800000000, "day_ends": 1800003600, "week_at": 2, "signed_today": false,
                "week": [{"sp": 100}, {"sp": 200}, {"sp": 300}, {"sp": 400}, {"sp": 500},
                         {"sp": 600}, {"sp": 0, "box": 4}],
                "play": [{"minutes": 60, "sp": 500}], "minutes": 10, "boxes": [0, 0, 0, 0, 2]})",
            doc));
        return StandinAnswer::json(200, doc);
    });
    tln::open_rewards(app, 0);
    EXPECT_TRUE(app.ui->rewards_open);
    link.settle(app);
    EXPECT_EQ(link.standin.count("/v1/rewards"), 1u);
    ASSERT_TRUE(app.session.rewards.has_value());
    step(3);
    // Today is the third day: its bar, and the two before it checked.
    EXPECT_TRUE(drawn_in(done, card_x(2), 220, card_x(2) + 93, 222));
    EXPECT_FALSE(drawn_in(done, card_x(0), 220, card_x(0) + 93, 222));
    EXPECT_TRUE(drawn_in(done, card_x(0) + 74, 225, card_x(0) + 89, 239));
    EXPECT_FALSE(drawn_in(done, card_x(3) + 74, 225, card_x(3) + 89, 239));
    EXPECT_EQ(help_at(262, 332), "Pays today's day of the week");
    EXPECT_EQ(help_at(759, 145), "Duffle bags and gift boxes: the inventory's Gift tab");

    // Opened again on another tab, it asks again; -1 keeps the tab.
    tln::open_rewards(app, 2);
    tln::open_rewards(app, -1);
    link.settle(app);
    EXPECT_EQ(app.ui->rewards_tab, 2);
    EXPECT_EQ(link.standin.count("/v1/rewards"), 3u);
}

TEST_F(RewardsWindow, SignedInAtWeekPositionZeroTheSeventhDayIsTodayAndCollected)
{
    RewardsState s;
    s.week.resize(7);
    s.week_at = 0;
    s.signed_today = true;
    show(s, 0);
    EXPECT_TRUE(drawn_in(done, card_x(6), 220, card_x(6) + 93, 222));
    EXPECT_TRUE(drawn_in(done, card_x(6) + 74, 225, card_x(6) + 89, 239));
    EXPECT_FALSE(drawn_in(done, card_x(0) + 74, 225, card_x(0) + 89, 239));
    EXPECT_EQ(help_at(262, 332), "") << "no button once today's is collected";
}

TEST_F(RewardsWindow, AWeekListShowsAtMostSevenCards)
{
    struct Case {
        size_t days;
        int last_shown;
    } const cases[] = {{5, 4}, {7, 6}, {9, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        RewardsState s;
        s.week.resize(c.days);
        s.week_at = 0; // today is the first; the others' names are grey
        show(s, 0);
        const int last = c.last_shown, next = c.last_shown + 1;
        EXPECT_TRUE(drawn_in(day_grey, card_x(last) + 2, 224, card_x(last) + 91, 240));
        EXPECT_FALSE(drawn_in(day_grey, card_x(next) + 2, 224, card_x(next) + 91, 240));
    }
}

TEST_F(RewardsWindow, ThePlayBarScalesToItsLastStep)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> steps;
        float x;
        const char* help;
    } const cases[] = {
        {"30, 60, 120: the hour's step in the middle", {30, 60, 120}, step60_x, "Pays this hour"},
        {"30, 60, 120: the half hour's at a quarter", {30, 60, 120}, step30_x, "Pays this hour"},
        {"30, 60, 120: the last step's column kept inside", {30, 60, 120}, step120_x,
         "Play more matches to the end"},
        {"30, 60, 120: nothing at three quarters of an hour's bar", {30, 60, 120}, 685, ""},
        {"45 alone on a bar of 60: at three quarters", {45}, 685, "Pays this hour"},
        {"45 alone: nothing in the middle", {45}, step60_x, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RewardsState s;
        s.week.resize(7);
        s.signed_today = true;
        s.minutes = 70;
        for (uint16_t m : c.steps) s.play.push_back({m, 100, tln::box_none});
        show(s, 0);
        EXPECT_EQ(help_at(c.x, button_y), c.help);
        // The fill stops at 70 minutes of the scale.
        const float end = 166 + 692 * std::min(70.0f / float(tln::play_bar_scale(s)), 1.0f);
        EXPECT_TRUE(drawn_in(done, end - 1.5f, 405, end + 1.5f, 417));
        EXPECT_FALSE(drawn_in(done, end + 2, 405, 859, 417));
    }
}

TEST_F(RewardsWindow, ClaimsOfEveryKindReachTheServiceAndAskForTheStateAgain)
{
    answer_claims();
    RewardsState s;
    s.week.resize(7);
    s.minutes = 70;
    for (uint16_t m : {30, 60, 120}) s.play.push_back({m, 100, tln::box_none});
    s.play_claimed = 1;
    s.quests = {quest(1, 1, true), quest(1, 1, true), quest(1, 1, true), quest(2, 2, false, 7)};
    show(s, 0);
    EXPECT_EQ(help_at(262, 332), "Pays today's day of the week");
    press(262, 332);     // today's
    press(step60_x, button_y); // the hour
    press(320, 145);     // Quests
    ASSERT_EQ(app.ui->rewards_tab, 1);
    const float event_quest_y = 220 + 58 * 3;
    press(798, event_quest_y + 37);
    // Three of three own quests, the event quest aside: the bonus works.
    const float bonus_y = 220 + 58 * 4 + 6;
    EXPECT_EQ(help_at(798, bonus_y + 28), "The day's bonus");
    press(798, bonus_y + 28);
    link.settle(app);
    EXPECT_EQ(link.standin.count("/v1/rewards"), 4u) << "each claim asks for the state again";
    // The pool's workers may deliver them in any order.
    std::vector<std::string> got = claims();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"all 0", "play 1", "quest 3", "sign_in 0"}));
}

TEST_F(RewardsWindow, WhatCannotBeCollectedYetSaysWhyAndSendsNothing)
{
    struct Case {
        const char* what;
        int tab;
        float x, y;
        const char* help;
    } const cases[] = {
        {"the two-hour step at 70 minutes", 0, step120_x, button_y, "Play more matches to the end"},
        {"the claimed half hour has no button", 0, step30_x, button_y, ""},
        {"a quest at 1 of 5", 1, 798, 220 + 37, "Not done yet"},
        {"a claimed quest has no button", 1, 798, 220 + 58 + 37, ""},
        {"the bonus with one own quest open", 1, 798, 220 + 58 * 2 + 6 + 28,
         "Collect every quest first"},
    };
    RewardsState s;
    s.week.resize(7);
    s.signed_today = true;
    s.minutes = 70;
    for (uint16_t m : {30, 60, 120}) s.play.push_back({m, 100, tln::box_none});
    s.play_claimed = 1;
    s.quests = {quest(5, 1), quest(1, 1, true)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(s, c.tab);
        EXPECT_EQ(help_at(c.x, c.y), c.help);
        press(c.x, c.y);
    }
    EXPECT_EQ(claims(), std::vector<std::string>{});
}

TEST_F(RewardsWindow, AQuestBarFillsByItsProgressAndAGoalOfZeroIsFullAtOnce)
{
    struct Case {
        const char* what;
        uint16_t goal;
        uint32_t progress;
        bool full;
        bool begun;
    } const cases[] = {
        {"goal 0 with progress", 0, 1, true, true},
        {"goal 0 without progress", 0, 0, false, false},
        {"half way", 10, 5, false, true},
        {"done", 10, 10, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RewardsState s;
        s.quests = {quest(c.goal, c.progress)};
        show(s, 1);
        const bool full_colour = c.progress >= c.goal;
        const uint32_t fill = full_colour ? done : quest_going;
        // A fill's corners: where it begins, and at the bar's end.
        EXPECT_EQ(drawn_in(fill, 172.5f, 247, 175.5f, 259), c.begun);
        EXPECT_EQ(drawn_in(fill, 660.5f, 247, 663.5f, 259), c.full);
    }
}

TEST_F(RewardsWindow, SixEventsShowFiveCards)
{
    constexpr uint32_t weekend = 0xFFFFAA78;
    RewardsState s;
    for (int i = 0; i < 6; ++i) {
        tln::EventView& e = s.events.emplace_back();
        e.id = uint32_t(i + 1);
        e.name = "Event";
        e.theme = 1;
    }
    s.events[5].theme = 8;
    show(s, 2);
    EXPECT_FALSE(drawn_in(weekend, 162, 620, 166, 668)) << "a sixth card";
    s.events[4].theme = 8;
    show(s, 2);
    EXPECT_TRUE(drawn_in(weekend, 162, 540, 166, 614)) << "the fifth card";
}

TEST_F(RewardsWindow, TheBoxesButtonLeadsToTheInventorysGiftTab)
{
    RewardsState s;
    s.boxes[4] = 3;
    app.ui->inventory_page = 1;
    app.ui->gift_pick = 4;
    show(s, 0);
    press(759, 145);
    EXPECT_FALSE(app.ui->rewards_open);
    EXPECT_EQ(app.screen, tln::Screen::shop);
    EXPECT_EQ(app.ui->back_screen, tln::Screen::lobby);
    EXPECT_EQ(app.ui->shop_kind, 2);
    EXPECT_EQ(app.ui->inventory_page, 3);
    EXPECT_EQ(app.ui->gift_pick, -1);

    // From the shop itself the way back stays where it was.
    show(s, 0);
    press(759, 145);
    EXPECT_EQ(app.screen, tln::Screen::shop);
    EXPECT_EQ(app.ui->back_screen, tln::Screen::lobby);
}

TEST_F(RewardsWindow, ItsCloseButtonClearsTheFlagAndTheTabStays)
{
    show(RewardsState{}, 1);
    press(869, 112);
    EXPECT_FALSE(app.ui->rewards_open);
    EXPECT_EQ(app.ui->rewards_tab, 1);
}

// [SECTION] A day of many quests

// Three of the day's own quests, collected, then the event's, of which only
// the last three are done.
RewardsState many_quests(size_t count)
{
    RewardsState s;
    tln::EventView& e = s.events.emplace_back();
    e.id = 7;
    e.name = "Winter";
    e.theme = 1;
    e.running = true;
    for (size_t i = 0; i < count; ++i)
        s.quests.push_back(i < 3 ? quest(1, 1, true) : quest(1, i + 3 >= count ? 1 : 0, false, 7));
    return s;
}

float quest_button(size_t i, size_t cards_scrolled = 0)
{
    return 220 + 58 * (float(i) - float(cards_scrolled)) + 37;
}

struct ManyQuests : RewardsWindow {
    // The wheel turned toward the player over the cards.
    void wheel_down(float notches)
    {
        hover(512, 400);
        ImGui::GetIO().AddMouseWheelEvent(0, -notches);
        step(2);
    }
};

TEST_F(ManyQuests, ACardBelowTheFrameScrollsIntoViewAndIsCollected)
{
    answer_claims();
    show(many_quests(12), 1);
    // The tenth card stands at 742, under the frame's bottom at 668: in its
    // button's place now is the fourth card's, not done.
    EXPECT_EQ(help_at(798, quest_button(9, 6)), "Not done yet");
    wheel_down(20); // held at the end: six cards up
    EXPECT_EQ(help_at(798, quest_button(9, 6)), "Pays this quest");
    press(798, quest_button(9, 6));
    // The eleventh card's button and the bonus's are both in view: each is
    // a widget of its own.
    EXPECT_EQ(help_at(798, quest_button(10, 6)), "Pays this quest");
    EXPECT_EQ(ImGui::GetCurrentContext()->HoveredIdPreviousFrameItemCount, 1);
    press(798, quest_button(11, 6));
    const float bonus = 220 + 58 * 6 + 6 + 28;
    EXPECT_EQ(help_at(798, bonus), "The day's bonus");
    press(798, bonus);
    // The card scrolled out above takes no clicks over the note.
    EXPECT_EQ(help_at(798, 199), "");
    link.settle(app);
    std::vector<std::string> got = claims();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"all 0", "quest 11", "quest 9"}));

    wheel_down(-20);
    EXPECT_EQ(help_at(798, quest_button(3)), "Not done yet");
    EXPECT_TRUE(drawn_in(done, 794, quest_button(0) - 3, 812, quest_button(0) + 9))
        << "the first card's check mark back at the top";
}

TEST_F(ManyQuests, WithoutAWheelTheColumnsArrowsStepACard)
{
    RewardsState s = many_quests(8);
    s.quests[4].progress = 1; // the card that comes into the fourth's place
    show(s, 1);
    EXPECT_EQ(help_at(798, quest_button(3)), "Not done yet");
    press(872, 650); // down
    EXPECT_EQ(help_at(798, quest_button(4, 1)), "Pays this quest");
    press(872, 650);
    press(872, 650); // two cards are all there is to scroll
    EXPECT_EQ(help_at(798, quest_button(7, 2)), "Pays this quest");
    EXPECT_EQ(help_at(798, 220 + 58 * 6 + 6 + 28), "The day's bonus");
    press(872, 230); // up
    EXPECT_EQ(help_at(798, quest_button(4, 1)), "Pays this quest");
}

TEST_F(ManyQuests, OpenedAgainTheCardsStartAtTheTop)
{
    show(many_quests(12), 1);
    wheel_down(2);
    EXPECT_EQ(help_at(798, quest_button(3, 2)), "Not done yet");
    press(869, 112); // closed
    ASSERT_FALSE(app.ui->rewards_open);
    show(many_quests(12), 1);
    EXPECT_EQ(help_at(798, quest_button(3, 2)), "") << "the second card's place: collected";
    EXPECT_EQ(help_at(798, quest_button(3)), "Not done yet");
}

TEST_F(ManyQuests, CardsThatFitStayWhereTheyStoodAndTheWheelMovesNothing)
{
    constexpr uint32_t column = 0xC80C0E0E;
    for (size_t n : {size_t(0), size_t(1), size_t(6)}) {
        SCOPED_TRACE(n);
        RewardsState s;
        for (size_t i = 0; i < n; ++i)
            s.quests.push_back(quest(1, 1));
        show(s, 1);
        for (int turn = 0; turn < 2; ++turn) {
            SCOPED_TRACE(turn == 0 ? "as shown" : "after the wheel");
            for (size_t i = 0; i < n; ++i)
                EXPECT_EQ(help_at(798, quest_button(i)), "Pays this quest") << i;
            const float bonus = 220 + 58 * float(n) + 6 + 28;
            EXPECT_EQ(help_at(798, bonus), "Collect every quest first");
            EXPECT_FALSE(drawn_in(column, 864, 220, 880, 660)) << "no scroll column";
            wheel_down(3);
        }
    }
}

// On a real display: the cards past the area are cut at its bottom edge,
// not drawn on over the frame; the pictures are kept for a look.
struct ManyQuestsShot : uitest::KitOnDisplay {
    tln::App app;

    // Frames with the pointer over the cards, the wheel turned on the first;
    // the last one read back.
    eng::Image shot(const char* name, float notches)
    {
        eng::Image picture;
        for (int i = 0; i < 40; ++i) {
            tln::ui::set_classic_space();
            const ImVec2 p = tln::ui::classic_to_screen(512, 400);
            ImGui::GetIO().AddMousePosEvent(p.x, p.y);
            if (i == 1 && notches != 0) ImGui::GetIO().AddMouseWheelEvent(0, -notches);
            begin();
            tln::rewards_modal(app);
            end(i == 39 ? &picture : nullptr);
        }
        const std::vector<uint8_t> png = eng::encode_png(picture);
        std::ofstream(std::string(TLN_ARTEFACT_DIR) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return picture;
    }
};

TEST_F(ManyQuestsShot, CardsPastTheAreaAreCutAtItsBottom)
{
    constexpr uint32_t winter = 0xFF4854E8; // the event's bar
    app.screen = tln::Screen::lobby;
    app.session.rewards = many_quests(12);
    app.ui->rewards_open = true;
    app.ui->rewards_tab = 1;
    struct Case {
        const char* name;
        float notches;
    } const cases[] = {{"rewards_many_quests.png", 0}, {"rewards_many_quests_scrolled.png", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::Image picture = shot(c.name, c.notches);
        ASSERT_EQ(picture.width, 1600u);
        // The eighth card (or the tenth, two cards down) stands from 626.
        EXPECT_TRUE(has(picture, winter, 162, 630, 165, 658));
        EXPECT_FALSE(has(picture, winter, 150, 661, 180, 720));
    }
}

// [SECTION] The box opening

constexpr float another_x = 417, another_y = 491, close_x = 657, close_y = 490;

struct BoxOpening : RewardsWindow {
    void SetUp() override
    {
        RewardsWindow::SetUp();
        clock = 1000.0; // room for openings that began long ago
    }
    void opened(bool ok, uint16_t left)
    {
        app.session.rewards.emplace();
        app.session.rewards->boxes[4] = left;
        tln::OpenBoxReply& r = app.session.box_result.emplace();
        r.box = 4;
        r.ok = ok;
        r.kind = 0;
        r.amount = 1500;
        r.text = ok ? "1,500 SP" : "You have no such box.";
        app.ui->box_opened_at = -1.0;
    }
    // The opening as if it had begun `t` seconds ago.
    void at(double t)
    {
        app.ui->box_opened_at = clock - t;
        step();
    }
    bool rays() const { return drawn_in(0xFF60C8EC, 430, 238, 594, 330); }
};

TEST_F(BoxOpening, TheFirstFrameTakesTheAppClock)
{
    opened(true, 2);
    step();
    EXPECT_DOUBLE_EQ(app.ui->box_opened_at, app.frame_time);
    const double started = app.ui->box_opened_at;
    step(5);
    EXPECT_DOUBLE_EQ(app.ui->box_opened_at, started);
}

TEST_F(BoxOpening, OpenAnotherWaitsForTheRevealThenAsksForTheSameKind)
{
    link.standin.route("POST", "/v1/rewards/box", [](const StandinRequest&) {
        eng::json::Value doc(eng::json::Kind::object);
        doc["ok"] = true;
        doc["kind"] = 1;
        doc["amount"] = 300;
        doc["text"] = "300 XP";
        return StandinAnswer::json(200, doc);
    });
    opened(true, 2);
    step();
    press(another_x, another_y); // within the shake
    EXPECT_TRUE(app.session.box_result.has_value());
    EXPECT_EQ(link.standin.count("/v1/rewards/box"), 0u);

    app.ui->box_opened_at = clock - 1.0;
    press(another_x, another_y);
    EXPECT_FALSE(app.session.box_result.has_value()) << "closed until the reply";
    EXPECT_EQ(app.ui->box_opened_at, -1.0);
    const std::vector<eng::json::Value> asked = link.service_bodies(app, "/v1/rewards/box");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].find("box").as_int(-1), 4);
    // The reply opens it again, with a new animation.
    ASSERT_TRUE(app.session.box_result.has_value());
    EXPECT_EQ(app.session.box_result->amount, 300u);
    step();
    EXPECT_DOUBLE_EQ(app.ui->box_opened_at, app.frame_time);
}

TEST_F(BoxOpening, NoneLeftOrARefusalKeepsOpenAnotherShut)
{
    struct Case {
        const char* what;
        bool ok;
        uint16_t left;
    } const cases[] = {{"the last box opened", true, 0}, {"a refused opening", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened(c.ok, c.left);
        at(3.0);
        press(another_x, another_y);
        EXPECT_TRUE(app.session.box_result.has_value());
        EXPECT_EQ(link.standin.count("/v1/rewards/box"), 0u);
    }
}

TEST_F(BoxOpening, TheRaysAppearWithTheRevealAndNotForARefusal)
{
    struct Case {
        const char* what;
        bool ok;
        double t;
        bool rays;
    } const cases[] = {
        {"shaking", true, 0.5, false},
        {"revealed", true, 1.5, true},
        {"long after", true, 20.0, true},
        {"refused", false, 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened(c.ok, 1);
        step();
        at(c.t);
        EXPECT_EQ(rays(), c.rays);
        // The amount fades in with the reveal; a refusal shows its text.
        EXPECT_EQ(drawn_in(0xFF8CE6FF, 312, 296, 712, 340), c.rays);
        EXPECT_EQ(drawn_in(0xFFC8CECE, 332, 320, 692, 350), !c.ok);
    }
}

TEST_F(BoxOpening, ClosingForgetsTheResultAndTheStartTime)
{
    opened(true, 2);
    at(0.3); // closing works during the shake too
    press(close_x, close_y);
    EXPECT_FALSE(app.session.box_result.has_value());
    EXPECT_EQ(app.ui->box_opened_at, -1.0);
    EXPECT_EQ(link.standin.count("/v1/rewards/box"), 0u);
}


TEST_F(BoxOpening, OverAnotherWindowTheBoxTakesTheClicksAndTheWindowComesBack)
{
    app.screen = tln::Screen::recordings;
    draw = [this] { app.draw_screen(); };
    show(RewardsState{}, 0);
    ASSERT_TRUE(shown("Rewards"));
    opened(true, 2);
    at(2.0);
    step(3);
    EXPECT_TRUE(shown("Box opened"));
    EXPECT_FALSE(shown("Rewards")) << "waiting, still open, under the box";
    EXPECT_TRUE(app.ui->rewards_open);
    press(close_x, close_y);
    EXPECT_FALSE(app.session.box_result.has_value());
    step(3);
    EXPECT_TRUE(shown("Rewards"));
    EXPECT_FALSE(shown("Box opened"));
}

} // namespace
