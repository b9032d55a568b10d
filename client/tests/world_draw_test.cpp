// What the match draw works out apart from the device: the tracers' streak
// along their flight and where they start, the muzzle flashes' draw on the
// world's generator, and the damage numbers over a soldier.
#include <gtest/gtest.h>

#include <cmath>

#include "client/tests/world_play_rig.h"

using playtest::Rig;

namespace {

struct Picture : eng::Texture {
    uint64_t native_handle() const override { return 1; }
};

tln::GameWorld::Soldier armed(uint32_t id, double shot_at, double drawn_at)
{
    tln::GameWorld::Soldier s;
    s.id = id;
    s.alive = true;
    s.weapon = 10; // m4a1
    s.last_shot_at = shot_at;
    s.drawn_at = drawn_at;
    s.muzzle_point = {float(id), 120, 0};
    s.muzzle_direction = {1, 0, 0};
    return s;
}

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

TEST(MatchDraw, TracersStartAtAFreshMuzzleElseWhereTheyCameFrom)
{
    Rig r;
    const double now = r.app.frame_time;
    r.w.soldiers[20] = armed(20, now, now - 0.1);  // drawn lately
    r.w.soldiers[21] = armed(21, now, now - 0.3);  // not drawn for a while
    r.w.tracers.push_back({{0, 0, 0}, {0, 0, 900}, now, 0, 20});
    r.w.tracers.push_back({{5, 5, 5}, {0, 0, 900}, now, 0, 21});
    r.w.tracers.push_back({{7, 7, 7}, {0, 0, 900}, now, 0, 99}); // a shooter the world lacks
    r.w.fp_muzzle_valid = true;
    r.w.fp_tracer_start = {1, 140, 30};
    r.w.tracers.push_back({{9, 9, 9}, {0, 0, 900}, now, 1, 0});
    tln::Camera::update(r.w.camera, 16.0f / 9.0f);
    r.w.draw_tracers(now);
    EXPECT_EQ(r.w.tracers[0].start, r.w.soldiers[20].muzzle_point);
    EXPECT_EQ(r.w.tracers[1].start, (eng::Vec3{5, 5, 5}));
    EXPECT_EQ(r.w.tracers[2].start, (eng::Vec3{7, 7, 7}));
    EXPECT_EQ(r.w.tracers[3].start, r.w.fp_tracer_start);
    EXPECT_EQ(r.w.tracers_from_muzzle, 1u);
    EXPECT_EQ(r.w.tracers_from_eye, 2u);
    EXPECT_EQ(r.w.barrel_gap, 0.0f);
    for (const tln::GameWorld::Tracer& t : r.w.tracers) {
        EXPECT_EQ(t.shooter, 0u);
        EXPECT_EQ(t.from_own_muzzle, 0);
    }
    // Resolved once: a later frame moves nothing and counts nothing.
    r.w.soldiers[20].muzzle_point = {50, 50, 50};
    r.w.draw_tracers(now + 0.01);
    EXPECT_EQ(r.w.tracers[0].start, (eng::Vec3{20, 120, 0}));
    EXPECT_EQ(r.w.tracers_from_muzzle + r.w.tracers_from_eye, 3u);
}

TEST(MatchDraw, EachMuzzleFlashDrawnTakesOneNumberFromTheWorldsGenerator)
{
    Rig r;
    const double now = r.app.frame_time;
    r.w.point_flash_picture = std::make_shared<Picture>();
    r.w.soldiers[20] = armed(20, now - 0.05, now);
    r.w.soldiers[21] = armed(21, now - 0.07, now); // the flash is over
    r.w.soldiers[22] = armed(22, now, now);
    r.w.soldiers[23] = armed(23, now, now);
    r.w.soldiers[23].weapon = 54; // a knife flashes not
    r.w.soldiers[24] = armed(24, now, now);
    r.w.soldiers[24].alive = false;
    r.w.soldiers[r.w.own_id] = armed(r.w.own_id, now, now); // in first person: his own flash
    std::mt19937 expected = tln::world_rng();
    expected.discard(2);
    r.w.draw_muzzle_flashes(now);
    EXPECT_EQ(r.w.renderer.queued_sprites(), 2u);
    EXPECT_EQ(tln::world_rng(), expected);
    // Without the picture nothing is drawn and nothing drawn from it.
    r.w.point_flash_picture.reset();
    r.w.draw_muzzle_flashes(now);
    EXPECT_EQ(tln::world_rng(), expected);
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
