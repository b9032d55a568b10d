// What the match draw works out apart from the device: the tracers' streak
// along their flight and the damage numbers over a soldier.
#include <gtest/gtest.h>

#include <cmath>

#include "client/tests/world_play_rig.h"

using playtest::Rig;

namespace {

TEST(MatchDraw, ATracerIsA260cmStreakLeaving91cmOutAndStoppingAtItsEnd)
{
    struct Case {
        double age;
        float tail, head;
    } const cases[] = {
        {0.0, 0, 91},
        {0.0106, 0.6f, 260.6f}, // the streak has grown to its length
        {0.03, 311, 571},
        {0.057, 740, 1000},   // its head reaches the end
        {0.5, 740, 1000},     // and stays on the last 260 cm
    };
    const eng::Vec3 start{100, 50, 0}, end{100, 50, 1000};
    for (const Case& c : cases) {
        eng::Vec3 from, to;
        ASSERT_TRUE(tln::tracer_streak(start, end, c.age, from, to)) << c.age;
        EXPECT_NEAR(from.z, c.tail, 0.5f) << c.age;
        EXPECT_NEAR(to.z, c.head, 0.5f) << c.age;
        EXPECT_EQ(from.x, 100);
        EXPECT_EQ(to.y, 50);
    }
    eng::Vec3 from, to;
    EXPECT_FALSE(tln::tracer_streak(start, {100, 50, 0.9f}, 0.0, from, to)); // under 1 cm
    EXPECT_TRUE(tln::tracer_streak(start, {100, 50, 1.5f}, 0.0, from, to));  // 1.5 cm of streak
    EXPECT_FALSE(tln::tracer_streak(start, {100, 50, 1.0f}, 0.0, from, to)); // a streak of 1 cm
}

TEST(MatchDraw, DamageNumbersListTheHitsAndTheirTotalForThreeSeconds)
{
    Rig r;
    const double now = r.app.frame_time;
    r.w.note_hit_given(5, 12, false, now - 1.0);
    r.w.note_hit_given(5, 25, true, now - 0.5);
    EXPECT_EQ(r.w.damage_numbers_text(5), "12 25 = 37");
    EXPECT_EQ(r.w.damage_numbers_text(6), "");
    r.w.note_hit_given(8, 40, false, now - 3.5);
    EXPECT_EQ(r.w.damage_numbers_text(8), "");
    r.w.note_hit_given(9, 40, false, now - 3.0);
    EXPECT_EQ(r.w.damage_numbers_text(9), "40 = 40");
}

} // namespace
