// The Rewards tab for a Game Master over the stand-in service's rewards
// configuration: its five pages, the quest pool's paging and limits, the
// hours of play, the week, the boxes and their prizes, and hostile data
// drawn and left as it came. Also the new records and the prize chance.
#include "ui/staff/editors/rules.h"
#include "ui/tests/staff_rewards_rig.h"

namespace {

// Edits a rewards configuration through the tab's pages and checks the working copy in
// app.ui->staff_rewards, which staff_rewards_dirty marks as changed. With serve and open_page the
// data comes by way of the service and its reading; arrive puts it straight into the session, for
// values that reading would alter. The page, the quest page, the box kind and the first prize
// shown are menu state kept apart from the configuration, so tests set them before they draw. The
// numbers here are those the tab uses for its pages.
enum Page { boxes = 0, play = 1, week = 2, quests = 3, day = 4 };

// A new play step comes 60 minutes after the last: 1440 gives 1500, while 65500 would give 65560,
// past 16 bits, and stops at 65535.
TEST(StaffRewardsRules, NewRecordsAndChances)
{
    EXPECT_EQ(tln::new_play_step({}).minutes, 60);
    EXPECT_EQ(tln::new_play_step({{1440, 10, 1}}).minutes, 1500);
    EXPECT_EQ(tln::new_play_step({{65500, 10, 1}}).minutes, 65535);
    const tln::PlayStep step = tln::new_play_step({{30, 10, 1}});
    EXPECT_EQ(step.sp, 500u);
    EXPECT_EQ(step.box, tln::box_none);

    // The new id is one above the highest in the pool, not above the last one: 7 and 3 give 8.
    // Counting from the last would give 4 and could meet an id already in use.
    std::vector<tln::Quest> pool(2);
    pool[0].id = 7;
    pool[1].id = 3;
    const tln::Quest q = tln::new_pool_quest(pool);
    EXPECT_EQ(q.id, 8);
    EXPECT_EQ(q.target, 20);
    EXPECT_EQ(q.sp, 500u);
    EXPECT_EQ(q.weight, 10);
    EXPECT_EQ(tln::new_pool_quest({}).id, 1);

    // A chance is the prize's weight over the sum of the weights: 1 of 1 + 3 is 25 percent. Twice
    // 65535 is 131070, so the sum needs more than 16 bits. Weights that are all zero and a prize
    // number past the end both give 0.
    struct Case {
        std::vector<uint16_t> weights;
        size_t prize;
        double chance;
    } const cases[] = {
        {{1, 3}, 0, 25.0}, {{1, 3}, 1, 75.0}, {{0, 0}, 0, 0.0},
        {{65535, 65535}, 1, 50.0}, {{10}, 0, 100.0}, {{10}, 3, 0.0},
    };
    for (const Case& c : cases) {
        tln::RewardBox box;
        for (uint16_t w : c.weights)
            box.prizes.push_back({tln::BoxPrizeKind::Sp, w, 1, 2, ""});
        EXPECT_DOUBLE_EQ(tln::prize_chance(box, c.prize), c.chance);
    }

    // Thirteen quests fill a page, and an empty pool still has one page. A thousand quests fill 76
    // pages and leave 12 for the 77th.
    struct Pages {
        size_t pool;
        int pages;
    } const paging[] = {{0, 1}, {1, 1}, {13, 1}, {14, 2}, {26, 2}, {27, 3}, {1000, 77}};
    for (const Pages& p : paging)
        EXPECT_EQ(tln::quest_pages(p.pool), p.pages) << p.pool;
}

struct RewardsTab : menutest::StaffRewardsRig {
    // Goes by way of the service: once the tab has asked and the answer is taken, the working copy
    // holds what the service keeps.
    void open_page(int page)
    {
        app.ui->staff_rewards_page = page;
        open(tln::staff_tab_rewards);
    }
    static float page_x(int page) { return 161 + 112.0f * float(page); }
    // Pool and play rows are 24 units apart, prize rows 38, and 9 units below a row's top lands on
    // its fields and buttons.
    static float pool_row_y(int r) { return 234 + 24.0f * float(r) + 9; }
    static float play_row_y(int r) { return 236 + 24.0f * float(r) + 9; }
    static float prize_row_y(int r) { return 236 + 38.0f * float(r) + 9; }
    // Each quest's target is its place counted from 1, so a test can tell from a target which
    // quest an edit or a removal touched. The settings other than the quests and the day's draw
    // stay as the service holds them.
    tln::RewardsConfig pool_of(size_t size, uint8_t a_day = 3)
    {
        tln::RewardsConfig c = held();
        c.quests.clear();
        for (size_t i = 0; i < size; ++i) {
            tln::Quest q = tln::new_pool_quest(c.quests);
            q.target = uint16_t(i + 1);
            c.quests.push_back(q);
        }
        c.quests_a_day = a_day;
        return c;
    }
};

// Changing the page has to end the edit in progress, or the field number, 10305 here, would stay
// active for a field that is no longer drawn. The value typed and its unsaved mark stay.
TEST_F(RewardsTab, PageButtonsChooseThePageAndEndAnEdit)
{
    open_page(day);
    type_at(368, 225, "4");
    EXPECT_EQ(working().quests_a_day, 4);
    EXPECT_EQ(tln::field_being_edited(), 10305);
    // The day page must come last, because the typing after the loop aims at its fields.
    for (int page : {boxes, play, week, quests, day}) {
        press(page_x(page), 166);
        EXPECT_EQ(app.ui->staff_rewards_page, page);
        EXPECT_EQ(tln::field_being_edited(), -1);
    }
    EXPECT_TRUE(app.ui->staff_rewards_dirty);
    // Typed values are held to their range: 9 quests become 5, 250000 becomes 100000 and hour 24
    // becomes 23.
    type_at(368, 225, "9");
    EXPECT_EQ(working().quests_a_day, 5);
    type_at(368, 249, "250000"); // all of them done pays
    EXPECT_EQ(working().all_quests_sp, 100000u);
    type_at(368, 273, "24"); // the hour a day begins
    EXPECT_EQ(working().day_starts, 23);
}

// Pages count from 0, and adding moves to the page that holds the new quest: the 27th is on 26 /
// 13 = 2, the 48th on 47 / 13 = 3.
TEST_F(RewardsTab, TheQuestPoolPagesByThirteen)
{
    struct Case {
        size_t pool;
        int start_page;
        bool add;
        int page_after; // after Add (or Next when it does not add)
        size_t size_after;
    } const cases[] = {
        {14, 0, false, 1, 14}, // Next: a page with one quest
        {13, 0, false, 0, 13}, // no paging row
        {26, 0, true, 2, 27},  // the new quest alone on page 3
        {47, 0, true, 3, 48},
        {48, 0, true, 0, 48}, // no Add at 48
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        app.ui->staff_quest_page = c.start_page;
        app.ui->staff_rewards_page = quests;
        arrive(pool_of(c.pool), tln::staff_tab_rewards);
        if (c.add)
            press(173, 608);
        else
            press(876, 608); // Next
        EXPECT_EQ(app.ui->staff_quest_page, c.page_after);
        EXPECT_EQ(working().quests.size(), c.size_after);
        // Turning a page is no change to the configuration; the two cases that grow the pool are
        // the ones that mark it unsaved.
        EXPECT_EQ(app.ui->staff_rewards_dirty, c.size_after != c.pool);
    }
    // On the second page of 14 the one row is the fourteenth quest.
    arrive(pool_of(14), tln::staff_tab_rewards);
    // Row 0 of this page stands for index 13 + 0. Without that offset the typing would change the
    // first quest.
    app.ui->staff_quest_page = 1;
    step(2);
    type_at(311, pool_row_y(0), "777");
    EXPECT_EQ(working().quests[13].target, 777);
    press(766 - 40, 608); // Previous
    EXPECT_EQ(app.ui->staff_quest_page, 0);
}

// A quest can go while the pool is larger than the day's draw: 4 against 3 comes down to 3, then
// no further. A draw of 255 with a pool of 2 keeps both.
TEST_F(RewardsTab, APoolNoLargerThanTheDaysDrawKeepsEveryQuest)
{
    struct Case {
        size_t pool;
        uint8_t a_day;
        size_t after;
    } const cases[] = {{3, 3, 3}, {4, 3, 3}, {5, 5, 5}, {2, 255, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        app.ui->staff_rewards_page = quests;
        arrive(pool_of(c.pool, c.a_day), tln::staff_tab_rewards);
        press(904, pool_row_y(1));
        ASSERT_EQ(working().quests.size(), c.after);
        if (c.after < c.pool) {
            // The second quest went, so the third, with target 3, has moved up into its place.
            EXPECT_EQ(working().quests[1].target, 3);
        }
    }
}

// An added step may lie past the 1440 that a typed value is held to. Drawing the field must not
// apply that limit, or looking at the page would change data; clicking into the field does.
TEST_F(RewardsTab, APlayStepAfter1440MinutesStays1500UntilEdited)
{
    tln::RewardsConfig c = held();
    c.play = {{60, 300, tln::box_none}, {1440, 2000, 3}};
    serve(c);
    open_page(play);
    // The Add button stands where the next row would be, so with two steps it is found at row 2.
    press(173, play_row_y(2) + 1); // Add a step
    ASSERT_EQ(working().play.size(), 3u);
    EXPECT_EQ(working().play[2].minutes, 1500);
    EXPECT_EQ(working().play[2].sp, 500u);
    step(5);
    EXPECT_EQ(working().play[2].minutes, 1500);
    press(158, play_row_y(2)); // typed in: held to the range
    EXPECT_EQ(working().play[2].minutes, 1440);
    press(570, play_row_y(0)); // "x" of the first
    ASSERT_EQ(working().play.size(), 2u);
    EXPECT_EQ(working().play[0].minutes, 1440);
}

// Five steps from 30 to 150 minutes take a sixth at 150 + 60 = 210. The button would next stand at
// row 6, and a click there must find none.
TEST_F(RewardsTab, SixPlayStepsAreTheMostAdded)
{
    tln::RewardsConfig c = held();
    c.play.clear();
    for (uint16_t m = 1; m <= 5; ++m)
        c.play.push_back({uint16_t(m * 30), 100, tln::box_none});
    serve(c);
    open_page(play);
    press(173, play_row_y(5) + 1);
    ASSERT_EQ(working().play.size(), 6u);
    EXPECT_EQ(working().play[5].minutes, 210);
    press(173, play_row_y(6) + 1);
    EXPECT_EQ(working().play.size(), 6u);
}

TEST_F(RewardsTab, TheWeekIsEditedDayByDay)
{
    open_page(week);
    type_at(223, 214 + 24 * 2 + 9, "1234");
    EXPECT_EQ(working().week[2].sp, 1234u);
    press(530, 214 + 24 * 4 + 9); // day 5's box, stepped right
    // Nothing has been saved, so held still gives the box from before the click, and one step
    // right of it is expected.
    EXPECT_EQ(working().week[4].box, tln::step_box_kind(held().week[4].box, 1, true));
    EXPECT_EQ(working().week.size(), 7u);
}

// An unknown word is treated as kind 0 for stepping but is not written back while drawn, so
// looking at a box leaves it unchanged.
TEST_F(RewardsTab, ABoxPrizeOfUnknownWordsKeepsThemUntilItsSelectorSteps)
{
    tln::RewardsConfig c = held();
    c.boxes[2].prizes = {{tln::BoxPrizeKind::Sp, 10, 1, 2, ""},
                         {tln::BoxPrizeKind::Box, 30, 1, 1, "mystery_crate"}};
    app.ui->staff_rewards_page = boxes;
    arrive(c, tln::staff_tab_rewards); // as it came: the readers would mend the words
    // Box kinds are listed 28 units apart from y 190; this is the middle of the third, kind 2.
    press(200, 190 + 28 * 2 + 14);
    EXPECT_EQ(app.ui->staff_box_kind, 2);
    step(3);
    EXPECT_EQ(working().boxes[2].prizes[1].match, "mystery_crate");
    EXPECT_FALSE(app.ui->staff_rewards_dirty);
    press(878, prize_row_y(1)); // from kind 0 to kind 1
    EXPECT_EQ(working().boxes[2].prizes[1].match, tln::box_kind_info(1).key);
    EXPECT_TRUE(app.ui->staff_rewards_dirty);
}

// At either limit the click is ignored: one prize stays one and sixteen stay sixteen.
TEST_F(RewardsTab, ABoxKeepsOneToSixteenPrizes)
{
    struct Case {
        size_t prizes;
        int press_row; // "x" of this row, or -1 for "Add a prize"
        size_t after;
    } const cases[] = {
        {1, 0, 1}, {2, 0, 1}, {15, -1, 16}, {16, -1, 16}, {3, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prizes);
        tln::RewardsConfig config = held();
        config.boxes[0].prizes.clear();
        for (size_t i = 0; i < c.prizes; ++i)
            config.boxes[0].prizes.push_back({tln::BoxPrizeKind::Sp, 10, uint32_t(i), 1000, ""});
        app.ui->staff_rewards_page = boxes;
        app.ui->staff_box_kind = 0;
        // Rows count from the first prize shown, so it goes back to 0 before each case.
        app.ui->staff_prize_first = 0;
        arrive(config, tln::staff_tab_rewards);
        // At most nine prizes are drawn, with Add just below them: three put it at 236 + 38 * 3 +
        // 10 = 360, nine or more at 588.
        const int shown = int(std::min<size_t>(c.prizes, 9));
        if (c.press_row >= 0)
            press(904, prize_row_y(c.press_row));
        else
            press(379, 236 + 38.0f * float(shown) + 10);
        ASSERT_EQ(working().boxes[0].prizes.size(), c.after);
        if (c.after > c.prizes) {
            EXPECT_EQ(working().boxes[0].prizes.back(), tln::new_box_prize());
        }
    }
}

// Ten notches are more than needed: with 16 prizes and nine rows, the first shown stops at 16 - 9
// = 7. Row 8 is then prize 7 + 8 = 15, and prize 6, just out of view, must keep its 6.
TEST_F(RewardsTab, PrizesPastThePageAreReachedByTheWheel)
{
    tln::RewardsConfig config = held();
    config.boxes[0].prizes.clear();
    for (uint32_t i = 0; i < 16; ++i)
        config.boxes[0].prizes.push_back({tln::BoxPrizeKind::Sp, 10, i, 1000, ""});
    app.ui->staff_rewards_page = boxes;
    arrive(config, tln::staff_tab_rewards);
    hover(600, 300);
    for (int i = 0; i < 10; ++i) {
        ImGui::GetIO().AddMouseWheelEvent(0, -1);
        step();
    }
    EXPECT_EQ(app.ui->staff_prize_first, 7); // the last nine shown
    type_at(590, prize_row_y(8), "4321");
    EXPECT_EQ(working().boxes[0].prizes[15].lo, 4321u);
    EXPECT_EQ(working().boxes[0].prizes[6].lo, 6u);
}

// Lowers the level from the rig's 2 to 1 and leaves the global role at 2, so it is the level that
// holds the edits back. Adding, removing and typing must all leave the working copy equal to the
// session's.
TEST_F(RewardsTab, BelowAGameMasterNothingChanges)
{
    app.session.profile.role = 1;
    open_page(quests);
    press(173, 608);
    press(904, pool_row_y(0));
    type_at(311, pool_row_y(0), "5");
    press(page_x(play), 166);
    press(173, play_row_y(int(held().play.size())) + 1);
    press(570, play_row_y(0));
    EXPECT_FALSE(app.ui->staff_rewards_dirty);
    EXPECT_EQ(working(), *app.session.staff_rewards);
}

// Such data must be drawn without being mended: values outside their ranges stay until someone
// edits them.
TEST_F(RewardsTab, HostileDataIsDrawnOnEveryPageAndLeftAsItCame)
{
    tln::RewardsConfig wild = held();
    wild.quests.clear();
    for (int i = 0; i < 1000; ++i) {
        tln::Quest q;
        // From i = 676 the product no longer fits 16 bits, so 65572 wraps to 36. As 97 is odd, the
        // thousand ids still all differ.
        q.id = uint16_t(i * 97);
        q.goal = tln::QuestGoal(uint8_t(i));
        q.target = q.weight = 65535;
        q.sp = q.xp = UINT32_MAX;
        q.text = std::string(400, '\n');
        wild.quests.push_back(q);
    }
    wild.quests_a_day = 255;
    wild.day_starts = 255;
    wild.all_quests_box = 77;
    for (tln::RewardBox& box : wild.boxes) {
        box.prizes.clear();
        // The amounts are upside down as well, with the low end at the largest 32-bit value and
        // the high end at 0.
        for (int p = 0; p < 100; ++p)
            box.prizes.push_back({tln::BoxPrizeKind(uint8_t(p % 9)), 65535, UINT32_MAX, 0,
                                  std::string(300, 'w')});
    }
    wild.boxes.push_back(wild.boxes[3]); // a second record of kind 3: the last counts
    // Numbered 3 like boxes[3] but cut to two prizes, so the counts tell the two records apart at
    // the end.
    wild.boxes.back().box = 3;
    wild.boxes.back().prizes.resize(2);
    wild.play.assign(40, {65535, UINT32_MAX, 200});
    wild.week.assign(30, {UINT32_MAX, 99});
    app.ui->staff_quest_page = 500;
    arrive(wild, tln::staff_tab_rewards);
    for (int page : {0, 1, 2, 3, 4, 9}) { // above 3: the day
        SCOPED_TRACE(page);
        app.ui->staff_rewards_page = page;
        app.ui->staff_box_kind = 3;
        step(3);
        EXPECT_FALSE(app.ui->staff_rewards_dirty);
    }
    // The page number is not part of the configuration and may be corrected: 500 comes down to 76,
    // the last page of a thousand quests.
    EXPECT_EQ(app.ui->staff_quest_page, 76);
    EXPECT_EQ(working(), wild);
    app.ui->staff_rewards_page = quests;
    step(2);
    press(173, 608); // no Add past 48
    EXPECT_EQ(working().quests.size(), 1000u);
    app.ui->staff_rewards_page = boxes;
    app.ui->staff_box_kind = 3;
    step(2);
    press(904, prize_row_y(0)); // the last record of kind 3 holds two: one may go
    // The removal must reach the record that counts, while the hundred prizes in boxes[3] stay.
    EXPECT_EQ(working().boxes.back().prizes.size(), 1u);
    EXPECT_EQ(working().boxes[3].prizes.size(), 100u);
}

} // namespace
