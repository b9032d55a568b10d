// The frame's lights with the pipeline's state set by the test: map lamps
// culled by distance and sight, their colours and sizes, coronas with the
// lamps off, the muzzle and blast lamps, and the three counters.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/tests/world_play_rig.h"
#include "game/rules/weapons.h"

using playtest::Rig;

namespace {

struct Picture : eng::Texture {
    uint64_t native_handle() const override { return 1; }
};

// The eye at (0, 150, 0) looking along +z; the rig's wall stands at z = -300
// behind the eye.
struct Lights {
    Rig r;
    std::vector<tln::FrameLamp> lamps;
    tln::GameWorld::FrameLightPasses passes;
    Lights(bool lamps_bound, bool coronas)
    {
        r.w.map = std::make_unique<cv::Map>();
        r.w.camera.eye = {0, 150, 0};
        r.w.camera.yaw = 0;
        r.w.camera.pitch = 0;
        r.app.settings.fidelity_style.lights = true;
        r.app.settings.fidelity_style.coronas = coronas;
        passes.finishing = true;
        passes.lamps_bound = lamps_bound;
        passes.lamps = &lamps;
        passes.corona = std::make_shared<Picture>();
    }
    cv::MapLamp& add(eng::Vec3 at, uint32_t colour = 0xFFFFFF, float s1 = 50, float s2 = 20)
    {
        cv::MapLamp l;
        l.position = at;
        l.color = colour;
        l.size1 = s1;
        l.size2 = s2;
        r.w.map->lamps.push_back(l);
        return r.w.map->lamps.back();
    }
    void run() { r.w.add_frame_lights(r.app.frame_time, passes); }
};

TEST(FrameLights, MapLampColours)
{
    struct Case {
        uint32_t colour;
        eng::Vec3 light;
    } const cases[] = {
        {0xFFFFFF, {1.0f, 0.93f, 0.78f}},
        {0x7F0000, {1, 0, 0}},
        {0x000000, {1.0f, 0.93f, 0.78f}}, // black as white
        {0x010101, {1.0f, 0.93f, 0.78f}}, // no channel above 1: white too
        {0x804020, {1, 0.5f, 0.25f}},
        {0xFFE0E0, {1.0f, 0.93f, 0.78f}}, // every channel above 0.85
    };
    for (const Case& c : cases) {
        const eng::Vec3 got = tln::lamp_colour(c.colour);
        EXPECT_NEAR(got.x, c.light.x, 1e-6) << std::hex << c.colour;
        EXPECT_NEAR(got.y, c.light.y, 1e-6) << std::hex << c.colour;
        EXPECT_NEAR(got.z, c.light.z, 1e-6) << std::hex << c.colour;
    }
}

TEST(FrameLights, LampsNearAheadAndInSightLightAndCrownTheRestAreLeft)
{
    Lights l(true, true);
    l.add({0, 150, 2000});
    l.add({0, 150, 3000});                  // just in reach; faded out: no corona
    l.add({0, 150, 3001});                  // just out of reach
    l.add({0, 150, -200});                  // behind the eye, inside the half-space
    l.add({0, 150, -590});                  // inside it too, but behind the wall
    l.add({0, 150, -700});                  // beyond the half-space
    l.add({0, 150, 500}, 0x7F0000, 120, 0); // too large for a corona
    l.run();
    EXPECT_EQ(l.r.w.corona_counts[0], 5u);
    EXPECT_EQ(l.r.w.corona_counts[1], 4u);
    EXPECT_EQ(l.r.w.corona_counts[2], 2u);
    ASSERT_EQ(l.lamps.size(), 4u);
    const float z[4] = {2000, 3000, -200, 500};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(l.lamps[i].z, z[i]) << i;
    EXPECT_EQ(l.lamps[0].radius, 260); // 50 + 1.5 x 20, raised to 260
    EXPECT_FLOAT_EQ(l.lamps[0].fourth, 0.3f);
    EXPECT_FLOAT_EQ(l.lamps[0].g, 0.93f);
    EXPECT_EQ(l.lamps[3].radius, 260);
    EXPECT_EQ(l.lamps[3].r, 1);
    EXPECT_EQ(l.lamps[3].g, 0);
    EXPECT_EQ(l.r.w.renderer.queued_sprites(), 2u);
}

TEST(FrameLights, BeamLampsSitAlongTheirDirection)
{
    Lights l(true, false);
    cv::MapLamp& beam = l.add({0, 300, 1000}, 0xFFFFFF, 2000, 0);
    beam.beam = 1;
    beam.direction = {0, -1, 0};
    l.add({0, 150, 1000}, 0xFFFFFF, 500, 300); // a point lamp held to 600
    l.run();
    ASSERT_EQ(l.lamps.size(), 2u);
    EXPECT_FLOAT_EQ(l.lamps[0].y, 300 - 900);
    EXPECT_FLOAT_EQ(l.lamps[0].radius, 700);
    EXPECT_FLOAT_EQ(l.lamps[0].r, 1.2f);
    EXPECT_FLOAT_EQ(l.lamps[0].fourth, 0.35f);
    EXPECT_FLOAT_EQ(l.lamps[1].radius, 600);
}

TEST(FrameLights, WithLampsOffCoronasStillShowAndCount)
{
    Lights l(false, true);
    l.add({0, 150, 1000});
    l.r.w.effects.blasts.push_back({{0, 0, 500}, l.r.app.frame_time, false});
    l.run();
    EXPECT_TRUE(l.lamps.empty());
    EXPECT_EQ(l.r.w.corona_counts[0], 1u);
    EXPECT_EQ(l.r.w.corona_counts[1], 1u);
    EXPECT_EQ(l.r.w.corona_counts[2], 1u);
    EXPECT_EQ(l.r.w.renderer.queued_sprites(), 1u);
}

TEST(FrameLights, NothingWithoutTheFinishingPassesOrBothSwitchesOff)
{
    Lights off(true, true);
    off.passes.finishing = false;
    off.add({0, 150, 1000});
    off.r.w.corona_counts[0] = 7;
    off.run();
    EXPECT_TRUE(off.lamps.empty());
    EXPECT_EQ(off.r.w.corona_counts[0], 7u); // not even counted

    Lights neither(false, false);
    neither.add({0, 150, 1000});
    neither.run();
    EXPECT_TRUE(neither.lamps.empty());
    EXPECT_EQ(neither.r.w.corona_counts[0], 0u);
}

TEST(FrameLights, AFlashLampIsGoneAfterThreeTenthsABlastLampAfterSixTenths)
{
    struct Case {
        double age;
        uint8_t kind;
        size_t lamps;
        float red;
    } const cases[] = {
        {0.0, 0, 1, 4.0f},
        {0.15, 0, 1, 2.0f},
        {0.3, 0, 0, 0},
        // A blast's lamp lasts twice as long: half its life left at 0.3 s
        // (3.6 x 0.5 x root 0.5), a quarter at 0.45 s (3.6 x 0.25 x 0.5).
        {0.0, 1, 1, 3.6f},
        {0.3, 1, 1, 1.2728f},
        {0.45, 1, 1, 0.45f},
        {0.6, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Lights l(true, false);
        l.r.w.effects.blasts.push_back({{0, 0, 500}, l.r.app.frame_time - c.age, c.kind != 0});
        l.run();
        ASSERT_EQ(l.lamps.size(), c.lamps) << c.age << " " << int(c.kind);
        if (c.lamps) {
            EXPECT_NEAR(l.lamps[0].r, c.red, 1e-4);
            EXPECT_EQ(l.lamps[0].y, 45);
            EXPECT_EQ(l.lamps[0].radius, c.kind == 0 ? 1500 : 950);
        }
    }
}

TEST(FrameLights, TheFirstPersonMuzzleLampIsNeverHiddenByWalls)
{
    Lights l(true, false);
    const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
    ASSERT_TRUE(rifle);
    tln::GameWorld::Soldier own;
    own.id = l.r.w.own_id;
    own.alive = true;
    own.weapon = rifle->id;
    l.r.w.soldiers[own.id] = own;
    // Facing the wall 10 cm ahead: the lamp would lie 70 cm beyond it.
    l.r.w.camera.eye = {0, 150, -290};
    l.r.w.camera.yaw = 180;
    l.r.w.last_shot_at = l.r.app.frame_time - 0.05;
    l.run();
    ASSERT_EQ(l.lamps.size(), 1u);
    EXPECT_NEAR(l.lamps[0].z, -360, 1e-3);
    EXPECT_NEAR(l.lamps[0].y, 142, 1e-3);
    EXPECT_FLOAT_EQ(l.lamps[0].g, 1.924f);

    // Another soldier's flash behind the wall is hidden; one in the open shows.
    l.lamps.clear();
    l.r.w.last_shot_at = tln::long_ago;
    tln::GameWorld::Soldier other = own;
    other.id = 44;
    other.last_shot_at = other.drawn_at = l.r.app.frame_time;
    other.muzzle_point = {0, 150, -500};
    other.muzzle_direction = {0, 0, 1};
    l.r.w.soldiers[44] = other;
    l.r.w.camera.eye = {0, 150, 0};
    l.run();
    EXPECT_TRUE(l.lamps.empty());
    l.r.w.soldiers[44].muzzle_point = {0, 150, 500};
    l.run();
    ASSERT_EQ(l.lamps.size(), 1u);
    EXPECT_NEAR(l.lamps[0].z, 508, 1e-3);
}

} // namespace
