// The match effects' pools, ageing and drawing, read back from the world
// renderer's queues without a device: pictures are stand-in textures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "client/tests/world_play_rig.h"
#include "client/world/scene/effects.h"

namespace {

using tln::MatchEffects;
using Sprite = tln::WorldRenderer::Sprite;

// Fills the world's effect pools, either directly or through the calls the match uses, then ages
// them with update_effects and reads back the sprites that drawing queues. Ageing takes both a
// time step, which moves things, and a clock time, which decides what has started or expired, so
// the tests can vary one without the other. The fixture's clock stands still unless a test sets
// the frame time. SetUp has to run first, as it seeds the effects' generator and supplies the
// pictures and cartridge models.
struct StandInTexture final : eng::Texture {
    uint64_t native_handle() const override { return 1; }
};

struct Effects : testing::Test {
    playtest::Rig rig;
    tln::GameWorld& w = rig.w;

    void SetUp() override
    {
        // Gives each test the same run of random numbers, whatever ran before it.
        tln::effects_rng().seed(tln::effects_rng_seed);
        for (auto& picture : w.effect_pictures) picture = std::make_shared<StandInTexture>();
        w.cartridge_render_model = std::make_unique<tln::RenderModel>();
        w.shotgun_cartridge_render_model = std::make_unique<tln::RenderModel>();
    }
    double now() const { return rig.app.frame_time; }
    // Starts from an empty renderer so that the queue holds this one drawing and nothing older.
    // The sprites are returned as a copy, because the next call throws the queue away; tests that
    // compare two drawings depend on that.
    std::vector<Sprite> drawn(double at)
    {
        w.renderer = tln::WorldRenderer{};
        w.draw_effects(at);
        return w.renderer.queued();
    }
    // The tests below work out their numbers from these values: 100 cm/s along x, a size going
    // from 10 to 30, and white at alpha 200.
    MatchEffects::Puff puff(double start, float life = 1.0f)
    {
        MatchEffects::Puff p;
        p.position = {0, 100, 0};
        p.velocity = {100, 0, 0};
        p.picture = tln::effect_art::impact_dust;
        p.start = start;
        p.life = life;
        p.start_size = 10;
        p.end_size = 30;
        p.colour = tln::effect_colour(255, 255, 255, 200);
        return p;
    }
    MatchEffects::SpentCase falling_case(double born)
    {
        MatchEffects::SpentCase c;
        c.position = {0, 100, 0};
        c.born = born;
        return c;
    }
};

TEST_F(Effects, TheNinetySeventhCaseRemovesTheOldestAtOnce)
{
    const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
    ASSERT_NE(rifle, nullptr);
    const eng::Vec3 axes[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 97; ++i) {
        // Moves the clock on a millisecond per case, 96 ms in all, far too little for the first to
        // expire. It can only go because the pool is full.
        rig.app.frame_time = 100.0 + i * 0.001;
        w.eject_case({float(i), 100, 0}, axes, {}, rifle->id);
    }
    ASSERT_EQ(w.effects.cases.size(), tln::cases_kept);
    // The x position serves as a serial number: 0 is gone, and 1 to 96 remain. No update_effects
    // runs in between, so eject_case does the trimming itself.
    EXPECT_EQ(w.effects.cases.front().position.x, 1.0f);
    EXPECT_EQ(w.effects.cases.back().position.x, 96.0f);
}

TEST_F(Effects, ACaseLivesSixSecondsAndASettledOneStaysPut)
{
    w.effects.cases.push_back(falling_case(now()));
    MatchEffects::SpentCase settled = falling_case(now());
    settled.position = {50, 0.6f, 0};
    // A settled case with a large speed: if it were still being moved, its height would change at
    // once.
    settled.velocity = {0, -500, 0};
    settled.settled = 1;
    w.effects.cases.push_back(settled);

    w.update_effects(0.1f, now() + 0.1);
    w.update_effects(0.1f, now() + 0.2);
    // A step moves by the old velocity and then adds gravity. The first step leaves y at 100 and
    // brings the speed to -98; the second moves to 100 - 9.8 = 90.2 and brings it to -196.
    EXPECT_NEAR(w.effects.cases[0].velocity.y, -196.0f, 1e-3f);
    EXPECT_NEAR(w.effects.cases[0].position.y, 90.2f, 1e-3f);
    EXPECT_EQ(w.effects.cases[1].position.y, 0.6f);
    EXPECT_EQ(w.effects.cases[1].velocity.y, -500.0f);
    // A step of zero seconds moves nothing, so only the clock acts here. The settled case expires
    // along with the falling one.
    w.update_effects(0.0f, now() + 5.99);
    EXPECT_EQ(w.effects.cases.size(), 2u);
    w.update_effects(0.0f, now() + 6.01);
    EXPECT_TRUE(w.effects.cases.empty());
}

TEST_F(Effects, AFallingCaseBouncesOffTheFloorAndComesToRest)
{
    MatchEffects::SpentCase c = falling_case(now());
    c.position = {0, 20, 0};
    c.tilt = 0.2f;
    c.tilt_rate = 20;
    w.effects.cases.push_back(c);
    // The clock passed in stays the same, so the case can't expire and index 0 stays valid. The
    // 200 steps, about 3.3 s of falling, keep the loop finite if it never settles.
    for (int i = 0; i < 200 && !w.effects.cases[0].settled; ++i) w.update_effects(1.0f / 60.0f, now());
    const MatchEffects::SpentCase& rest = w.effects.cases[0];
    EXPECT_EQ(rest.settled, 1);
    EXPECT_NEAR(rest.position.y, 0.6f, 0.01f);
    // It began tilted and turning, and has to end exactly flat.
    EXPECT_EQ(rest.tilt, 0.0f);
}

TEST_F(Effects, TheTwoHundredTwentyFirstMarkDropsTheOldestOfEveryKind)
{
    w.grenade_effect({0, 10, 0}, 0xFFFF); // a scorch mark first
    ASSERT_EQ(w.effects.marks.size(), 1u);
    EXPECT_EQ(w.effects.marks.front().picture, tln::effect_art::scorch);
    // With the scorch mark this makes 220, a full pool. The blood mark is one too many and pushes
    // out the scorch mark, since all kinds share one list in order of age.
    for (int i = 0; i < 219; ++i) w.add_bullet_mark({float(i), 0, 0}, {0, 1, 0});
    ASSERT_EQ(w.effects.marks.size(), tln::marks_kept);
    w.add_blood_mark({0, 100, -250}, {0, 0, -1}, false);
    ASSERT_EQ(w.effects.marks.size(), tln::marks_kept);
    EXPECT_NE(w.effects.marks.front().picture, tln::effect_art::scorch);
    // Blood has more than one picture, numbered from blood_mark upwards, so the check is for a
    // range.
    EXPECT_GE(w.effects.marks.back().picture, tln::effect_art::blood_mark);
}

TEST_F(Effects, FourHundredAndOnePuffsKeepTheNewestFourHundred)
{
    for (int i = 0; i < 401; ++i) {
        MatchEffects::Puff p = puff(now());
        p.position.x = float(i);
        w.effects.puffs.push_back(p);
    }
    // The puffs were pushed straight into the list, which holds 401 until this update trims it
    // from the front.
    w.update_effects(0.0f, now());
    ASSERT_EQ(w.effects.puffs.size(), tln::puffs_kept);
    EXPECT_EQ(w.effects.puffs.front().position.x, 1.0f);
}

TEST_F(Effects, AFuturePuffIsNeitherMovedAgedNorDrawnUntilItsTime)
{
    w.effects.puffs.push_back(puff(now() + 0.5, 0.2f));
    w.update_effects(0.1f, now() + 0.1);
    EXPECT_EQ(w.effects.puffs[0].position.x, 0.0f);
    EXPECT_EQ(w.effects.puffs[0].velocity.x, 100.0f);
    EXPECT_TRUE(drawn(now() + 0.1).empty());
    w.update_effects(0.1f, now() + 0.6);
    ASSERT_EQ(w.effects.puffs.size(), 1u);
    // The step moves it 100 * 0.1 = 10 first, and drag then takes 22% off the speed, leaving 78.
    EXPECT_NEAR(w.effects.puffs[0].position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(w.effects.puffs[0].velocity.x, 78.0f, 1e-3f);
    EXPECT_EQ(drawn(now() + 0.6).size(), 1u);
    // Life counts from the start time and not from when the puff was added: 0.5 + 0.2 ends it at
    // 0.7.
    w.update_effects(0.1f, now() + 0.71);
    EXPECT_TRUE(w.effects.puffs.empty());
}

TEST_F(Effects, APuffGrowsAndFadesOverItsLife)
{
    struct Case {
        double age;
        float size;
        // Growth is quick at first and the fade slow at first. Halfway through, three quarters of
        // the growth is done, 10 + 0.75 * 20 = 25, but only a quarter of the alpha is lost, 200 *
        // 0.75 = 150.
        uint32_t alpha;
    } cases[] = {{0.0, 10.0f, 200}, {0.5, 25.0f, 150}, {1.0, 30.0f, 0}};
    w.effects.puffs.push_back(puff(now()));
    for (const Case& c : cases) {
        // No update comes between the drawings, so the puff is still in the pool at age 1.0 and is
        // queued with alpha 0.
        const std::vector<Sprite> sprites = drawn(now() + c.age);
        ASSERT_EQ(sprites.size(), 1u) << c.age;
        EXPECT_NEAR(sprites[0].size, c.size, 1e-3f) << c.age;
        EXPECT_EQ(sprites[0].colour >> 24, c.alpha) << c.age;
        EXPECT_EQ(sprites[0].colour & 0xFFFFFFu, 0xFFFFFFu);
        EXPECT_EQ(sprites[0].blend, tln::blend_alpha);
    }
}

TEST_F(Effects, MarksAndSpraysBecomeDecalsAndASprayIsMirrored)
{
    w.add_bullet_mark({0, 0, 0}, {0, 1, 0});
    w.sprays.push_back({{0, 100, -300}, {0, 0, 1}, 3, 7, now()});
    w.sprays.push_back({{100, 100, -300}, {0, 0, 1}, 4, 8, now()}); // no picture for 4
    // Added after the sprays, which works because the picture is looked up when drawing.
    w.spray_pictures[3] = std::make_shared<StandInTexture>();
    // Any dust from the bullet mark would add sprites to the two counted below.
    w.effects.puffs.clear();
    const std::vector<Sprite> sprites = drawn(now());
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0].kind, tln::WorldRenderer::SpriteKind::streak);
    EXPECT_EQ(sprites[0].colour, tln::effect_colour(34, 31, 28, 235));
    // The decal sits 0.4 cm out along the surface's normal, since in the surface's own plane the
    // two would fight over depth.
    EXPECT_NEAR(sprites[0].a.y, 0.4f, 1e-5f);
    EXPECT_EQ(sprites[1].kind, tln::WorldRenderer::SpriteKind::streak);
    EXPECT_EQ(sprites[1].size, 90.0f);
    EXPECT_EQ(sprites[1].colour, tln::effect_colour(255, 255, 255, 235));
    // Running u from 1 down to 0 flips the picture left to right.
    EXPECT_EQ(sprites[1].rect.u0, 1.0f);
    EXPECT_EQ(sprites[1].rect.u1, 0.0f);
}

TEST_F(Effects, BlastsDrawTheirCoreFireballAndFramesByAge)
{
    struct Case {
        bool explosive;
        double age;
        // How many sprites one blast queues at this age. The frame number follows the age at ten a
        // second.
        size_t sprites;
    } cases[] = {
        {true, 0.1, 3},   // core, fireball, frame 1
        {true, 0.3, 2},   // fireball, frame 3
        {true, 1.0, 1},   // frame 10
        {true, 1.35, 0},  // past the last frame
        {false, 0.1, 1},  // the white flash
        {false, 0.35, 0},
    };
    for (const Case& c : cases) {
        w.effects.blasts = {{{0, 0, 0}, now(), c.explosive}};
        const std::vector<Sprite> sprites = drawn(now() + c.age);
        EXPECT_EQ(sprites.size(), c.sprites) << c.explosive << " " << c.age;
        if (c.explosive && c.age < 0.2) {
            ASSERT_FALSE(sprites.empty());
            EXPECT_EQ(sprites[0].blend, tln::blend_additive);
            // At 0.1 s this is 0.9 * 420 = 378.
            EXPECT_NEAR(sprites[0].size, (2 * 0.1f + 0.7f) * 420.0f, 1e-2f);
            EXPECT_EQ(sprites.back().aspect, 2.0f);
        }
    }
    w.effects.blasts = {{{0, 0, 0}, now(), true}};
    // The blast stays in the pool until 1.4 s, a little longer than it has anything to draw.
    w.update_effects(0.0f, now() + 1.39);
    EXPECT_EQ(w.effects.blasts.size(), 1u);
    w.update_effects(0.0f, now() + 1.41);
    EXPECT_TRUE(w.effects.blasts.empty());
}

TEST_F(Effects, ASmokeLooksTheSameOnTwoFramesAndGrowsWithAge)
{
    // The cloud is one second old and has 16 seconds left, so it is not yet fading.
    w.smokes.push_back({{500, 0, 500}, now() + 16.0, now() - 1.0});
    const std::vector<Sprite> first = drawn(now());
    const std::vector<Sprite> second = drawn(now());
    ASSERT_EQ(first.size(), size_t(tln::smoke_puffs));
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].a.x, second[i].a.x);
        EXPECT_EQ(first[i].a.z, second[i].a.z);
        EXPECT_EQ(first[i].rotation, second[i].rotation);
        const float dx = first[i].a.x - 500, dz = first[i].a.z - 500;
        EXPECT_LT(std::sqrt(dx * dx + dz * dz), 87.0f);
        // At one second old this is two thirds of 300, or 200. The alpha of 229 is 0.9 * 255 cut
        // to a whole number.
        EXPECT_NEAR(first[i].size, (0.5f / 3.0f + 0.5f) * 300.0f, 1e-2f);
        EXPECT_EQ(first[i].colour, tln::effect_colour(205, 205, 200, 229));
    }
    // A different start is a different cloud.
    w.smokes[0].starts_at += 0.5;
    EXPECT_NE(drawn(now())[0].a.x, first[0].a.x);
    // Fading over its last three seconds.
    EXPECT_EQ(drawn(now() + 14.5)[0].colour >> 24, uint32_t(0.9f * 255.0f * 1.5f / 3.0f));
}

TEST_F(Effects, BlobShadowsFollowTheShadowsSetting)
{
    tln::GameWorld::Soldier other;
    other.alive = true;
    other.position = {200, 50, 0};
    // A model without meshes is enough to get a shadow.
    other.model = std::make_shared<cv::Model>();
    w.soldiers[9] = other;
    struct Case {
        int shadows;
        bool sun;
        size_t decals;
        uint32_t alpha;
    } cases[] = {{0, false, 0, 0}, {1, false, 1, uint32_t(158.1f * 0.75f)}, {2, true, 1, uint32_t(76.5f * 0.75f)}};
    for (const Case& c : cases) {
        rig.app.settings.shadows = c.shadows;
        w.renderer = tln::WorldRenderer{};
        w.draw_blob_shadows(c.sun, now());
        const std::vector<Sprite>& q = w.renderer.queued();
        ASSERT_EQ(q.size(), c.decals) << c.shadows;
        // With shadows off the queue is empty, and there is no first sprite to look at.
        if (q.empty()) continue;
        EXPECT_EQ(q[0].colour >> 24, c.alpha);
        // The same 0.75 that thins the alpha also shrinks the blob: 0.8875 * 72 = 63.9.
        EXPECT_NEAR(q[0].size, (0.55f + 0.45f * 0.75f) * 72.0f, 1e-3f);
    }
    // One down long ago is no longer shaded.
    rig.app.settings.shadows = 1;
    w.soldiers[9].alive = false;
    w.soldiers[9].last_snapshot_time = now() - 6.0;
    w.renderer = tln::WorldRenderer{};
    w.draw_blob_shadows(false, now());
    EXPECT_TRUE(w.renderer.queued().empty());
}

TEST_F(Effects, TheReportCountsMarksByKindAndFootstepsByMaterial)
{
    EXPECT_EQ(w.effects_report(),
              "0 cases, 0 bullet marks, 0 blood marks, 0 puffs, 0 blasts, 0 grenades in the air, 0 smokes; "
              "footsteps seen: none");
    rig.app.settings.impact_dust = false;
    w.add_bullet_mark({0, 0, 0}, {0, 1, 0});
    w.add_bullet_mark({1, 0, 0}, {0, 1, 0});
    w.grenade_effect({0, 10, 0}, 0xFFFF);
    // Clears what the grenade left, so the nine puffs in the report come from the four footsteps
    // alone.
    w.effects.puffs.clear();
    w.footstep_effect(w.camera.eye, 2, false);
    w.footstep_effect(w.camera.eye, 12, false);
    w.footstep_effect(w.camera.eye, 12, true);
    w.footstep_effect(w.camera.eye, 1, false);
    // The grenade's scorch mark counts as neither bullet nor blood. Material 12 was stepped on
    // twice and appears as Sand 2, so the flag that differs between those two calls doesn't split
    // the count.
    EXPECT_EQ(w.effects_report(),
              "0 cases, 2 bullet marks, 0 blood marks, 9 puffs, 1 blasts, 0 grenades in the air, 0 smokes; "
              "footsteps seen: Metal 1, Grass 1, Sand 2");
}

TEST_F(Effects, AThrownGrenadeSpinsWithItsSpeed)
{
    tln::GameWorld::ThrownGrenade g;
    g.velocity = {500, 0, 0};
    w.grenades.push_back(g);
    // The list holds its own copy of the first grenade, so g can be changed and pushed again.
    g.velocity = {5000, 0, 0};
    w.grenades.push_back(g);
    w.update_effects(0.5f, now());
    // Half a second at 6 a second gives 3. Ten times the speed gives 14 a second and not 60, so
    // the spin doesn't grow in proportion.
    EXPECT_NEAR(w.grenades[0].spin, 3.0f, 1e-5f);
    EXPECT_NEAR(w.grenades[1].spin, 7.0f, 1e-5f);
}

} // namespace
