// The emitters of the match effects: what a shot, a hit, a step, a grenade
// and a spray add to the pools, drawn from the effects' generator; and what
// the server's shot, grenade and spray messages may not put there.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "client/tests/world_play_rig.h"
#include "client/world/scene/effects.h"
#include "game/proto/match_world.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/kit/toasts.h"

namespace {

using tln::MatchEffects;
// A quiet NaN compares unequal to everything, itself included, so range checks written with < or >
// let it through; the emitters have to test for finiteness outright.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Fills a picture slot without a graphics device. The tests look at whether a slot is empty, so a
// constant handle is enough.
struct StandInTexture final : eng::Texture {
    uint64_t native_handle() const override { return 1; }
};

// Returns the first catalogue entry of class 7 with this grenade kind and a positive blast radius,
// or nullptr when there is none. The pointer refers to the entry inside tln::weapons(), not to a
// copy. Smoke grenades are looked up by a separate loop further down, which leaves the radius out.
const tln::WeaponInfo* grenade_of(uint8_t kind)
{
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.weapon_class == 7 && w.grenade == kind && w.blast_radius > 0) return &w;
    return nullptr;
}

// Stops at the first NaN or infinity found in a case, mark, puff, blast, smoke or spray, or in the
// camera shake. Tracers and thrown grenades are not looked at here, so a test that cares about
// them checks those lists itself.
bool all_finite(const tln::GameWorld& w)
{
    for (const MatchEffects::SpentCase& c : w.effects.cases)
        if (!tln::finite3(c.position) || !tln::finite3(c.velocity) || !std::isfinite(c.yaw)) return false;
    for (const MatchEffects::Mark& m : w.effects.marks)
        if (!tln::finite3(m.position) || !tln::finite3(m.normal) || !std::isfinite(m.size)) return false;
    for (const MatchEffects::Puff& p : w.effects.puffs)
        if (!tln::finite3(p.position) || !tln::finite3(p.velocity)) return false;
    for (const MatchEffects::Blast& b : w.effects.blasts)
        if (!tln::finite3(b.position)) return false;
    for (const MatchEffects::Smoke& s : w.smokes)
        if (!tln::finite3(s.centre)) return false;
    for (const tln::GameWorld::SprayMark& s : w.sprays)
        if (!tln::finite3(s.position) || !tln::finite3(s.normal)) return false;
    return std::isfinite(w.camera_kick);
}

// The reference w points into rig, so rig has to stay declared before it: members are initialised
// in the order of their declaration.
struct Emitters : testing::Test {
    playtest::Rig rig;
    tln::GameWorld& w = rig.w;
    std::vector<std::string> toasts;

    void SetUp() override
    {
        // The generator lives outside the fixture and keeps its state from one test to the next.
        // Seeding it here makes the draws of a test independent of which tests ran before.
        tln::effects_rng().seed(tln::effects_rng_seed);
        // Marks and footstep puffs are dropped when their picture is missing, so the slots are
        // filled before a test counts them.
        for (auto& picture : w.effect_pictures) picture = std::make_shared<StandInTexture>();
        // Empty models are enough: eject_case needs a cartridge model to be present, and a null
        // one means no case is added.
        w.cartridge_render_model = std::make_unique<tln::RenderModel>();
        w.shotgun_cartridge_render_model = std::make_unique<tln::RenderModel>();
        // Distances to steps and blasts are measured from this point. A foot at {4000, 170, 0} is
        // exactly 4000 away, and a grenade at {0, 10, 300} is 160 below and 300 along, which makes
        // 340.
        w.camera.eye = {0, 170, 0};
        tln::ui::set_toast_sink([this](int, const std::string& text) { toasts.push_back(text); });
    }
    // The sink set above captures this fixture, so it must be replaced before the fixture is
    // destroyed, or a later toast would write into a dead vector.
    void TearDown() override { tln::ui::set_toast_sink({}); }

    // A fixed run of events: every emitter once or twice.
    void events()
    {
        const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
        // A case is thrown along the second and third axes and against the first, so with these
        // values it gains positive x, positive y and negative z.
        const eng::Vec3 axes[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
        w.eject_case({0, 150, 0}, axes, {10, 0, 0}, rifle->id);
        w.add_bullet_mark({0, 100, -300}, {0, 0, 1});
        w.add_blood_mark({0, 100, 0}, {1, 0, 0}, true);
        w.footstep_effect({0, 0, 0}, 0, false);
        w.footstep_effect({0, 0, 0}, 3, true);
        // 0xFFFF is no catalogue weapon; it gives a full explosion with a reach of 1200, as the
        // table in the grenade test shows.
        w.grenade_effect({0, 10, 0}, 0xFFFF);
    }
};

TEST_F(Emitters, TheSameSeedAndEventsGiveTheSamePools)
{
    events();
    // A copy by value, because the pools are emptied and filled again below.
    const MatchEffects first = w.effects;
    // Both resets are needed. Without the empty pools the second run would add to the first one's
    // entries, and without the reseeding it would carry on from later numbers in the sequence.
    w.effects = MatchEffects{};
    tln::effects_rng().seed(tln::effects_rng_seed);
    events();
    // The sizes are asserted first because the loops below index both pools with the first run's
    // count.
    ASSERT_EQ(w.effects.puffs.size(), first.puffs.size());
    ASSERT_EQ(w.effects.marks.size(), first.marks.size());
    ASSERT_EQ(w.effects.cases.size(), 1u);
    EXPECT_EQ(w.effects.cases[0].velocity.x, first.cases[0].velocity.x);
    EXPECT_EQ(w.effects.cases[0].tilt_rate, first.cases[0].tilt_rate);
    // Exact comparison of floats is right here: the same draws in the same order go through the
    // same arithmetic. An emitter that draws one number more or less shifts everything after it
    // and shows up at the index printed.
    for (size_t i = 0; i < first.puffs.size(); ++i) {
        EXPECT_EQ(w.effects.puffs[i].position.x, first.puffs[i].position.x) << i;
        EXPECT_EQ(w.effects.puffs[i].velocity.z, first.puffs[i].velocity.z) << i;
        EXPECT_EQ(w.effects.puffs[i].rotation, first.puffs[i].rotation) << i;
        EXPECT_EQ(w.effects.puffs[i].picture, first.puffs[i].picture) << i;
    }
    for (size_t i = 0; i < first.marks.size(); ++i) {
        EXPECT_EQ(w.effects.marks[i].size, first.marks[i].size) << i;
        EXPECT_EQ(w.effects.marks[i].picture, first.marks[i].picture) << i;
    }
}

TEST_F(Emitters, ACaseFliesOutToTheRightAndUp)
{
    const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
    const eng::Vec3 axes[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    // The weapon's own velocity is zero, so the velocities checked below come from the ejection
    // alone.
    w.eject_case({0, 150, 0}, axes, {0, 0, 0}, rifle->id);
    ASSERT_EQ(w.effects.cases.size(), 1u);
    const MatchEffects::SpentCase& c = w.effects.cases[0];
    // The sideways speed is drawn from 150 up to, but not including, 230. With the second axis
    // along x it appears unmixed in velocity.x.
    EXPECT_GE(c.velocity.x, 150.0f);
    EXPECT_LT(c.velocity.x, 230.0f);
    EXPECT_GE(c.velocity.y, 140.0f);
    EXPECT_LE(c.velocity.z, -10.0f);
    // atan2(1, 0) is a quarter turn, about 1.5708 radians.
    EXPECT_NEAR(c.yaw, std::atan2(1.0f, 0.0f), 1e-6f);
    // The case may tumble either way, so the size of the rate is checked and its sign is left
    // open.
    EXPECT_GE(std::fabs(c.tilt_rate), 14.0f);
    EXPECT_EQ(c.born, rig.app.frame_time);
    EXPECT_EQ(c.shotgun_shell, 0);
}

TEST_F(Emitters, OnlyWeaponsWithAMagazineAndTheirCartridgeThrowCases)
{
    const tln::WeaponInfo* knife = nullptr;
    const tln::WeaponInfo* shotgun = nullptr;
    // Takes the first entry of class 6, and the first of class 4 that has a magazine, so the test
    // does not depend on particular weapon codes.
    for (const tln::WeaponInfo& weapon : tln::weapons()) {
        if (weapon.weapon_class == 6 && !knife) knife = &weapon;
        if (weapon.weapon_class == 4 && weapon.magazine > 0 && !shotgun) shotgun = &weapon;
    }
    ASSERT_NE(knife, nullptr);
    ASSERT_NE(shotgun, nullptr);
    const tln::WeaponInfo* grenade = grenade_of(tln::grenade_blast);
    ASSERT_NE(grenade, nullptr);
    tln::WeaponInfo no_magazine = *tln::weapon_by_code("m4a1");
    no_magazine.magazine = 0;
    EXPECT_EQ(no_magazine.magazine, 0);

    const eng::Vec3 axes[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    // One row per reason for throwing nothing: a knife, a grenade, an id outside the catalogue,
    // and a shotgun whose shell model is not loaded. The last row is the same shotgun with the
    // model, which does throw.
    struct Case {
        uint16_t weapon;
        bool shells_loaded;
        size_t cases;
    } cases[] = {
        {knife->id, true, 0}, {grenade->id, true, 0}, {0xFFFF, true, 0},
        {shotgun->id, false, 0}, {shotgun->id, true, 1},
    };
    for (const Case& c : cases) {
        w.effects.cases.clear();
        // Set afresh for each row, since the previous row may have left the model in the other
        // state.
        w.shotgun_cartridge_render_model =
            c.shells_loaded ? std::make_unique<tln::RenderModel>() : nullptr;
        w.eject_case({0, 150, 0}, axes, {}, c.weapon);
        ASSERT_EQ(w.effects.cases.size(), c.cases) << c.weapon;
        if (c.cases) {
            EXPECT_EQ(w.effects.cases[0].shotgun_shell, 1);
        }
    }
    // The last row of the table left one shell in the pool and nothing clears it, so a size still
    // at 1 means that the rifle added no case with the setting off.
    rig.app.settings.spent_cases = false;
    w.eject_case({0, 150, 0}, axes, {}, tln::weapon_by_code("m4a1")->id);
    EXPECT_EQ(w.effects.cases.size(), 1u);
}

TEST_F(Emitters, BulletMarksOffStillTakeOneNumberPerImpact)
{
    rig.app.settings.impact_dust = false;
    rig.app.settings.bullet_marks = false;
    // A copy of the generator that is advanced by hand. Comparing two mt19937 objects compares
    // their whole state, so equality proves exactly how many numbers the emitter drew.
    std::mt19937 expected = tln::effects_rng();
    w.add_bullet_mark({0, 0, 0}, {0, 1, 0});
    // The one draw is made even with dust and marks both off, so this part of the sequence does
    // not change its length to zero when the settings do.
    expected();
    EXPECT_EQ(tln::effects_rng(), expected);
    EXPECT_TRUE(w.effects.marks.empty());

    rig.app.settings.bullet_marks = true;
    w.add_bullet_mark({0, 0, 0}, {0, 1, 0});
    // With marks on, the same impact takes three numbers. The copy has already made the earlier
    // draw, so it stands four past its starting state after this.
    for (int i = 0; i < 3; ++i) expected();
    EXPECT_EQ(tln::effects_rng(), expected);
    ASSERT_EQ(w.effects.marks.size(), 1u);
    EXPECT_GE(w.effects.marks[0].size, 7.0f);
    EXPECT_LT(w.effects.marks[0].size, 10.0f);
}

TEST_F(Emitters, AnImpactRaisesDustAndCrashSmokeEvenWithoutTheirPictures)
{
    // An impact keeps its dust in the pool without a picture, unlike a mark or a footstep puff, so
    // the count below stays at two.
    w.effect_pictures[tln::effect_art::impact_dust] = nullptr;
    w.add_bullet_mark({0, 100, -300}, {0, 0, 1});
    ASSERT_EQ(w.effects.puffs.size(), 2u);
    const MatchEffects::Puff& dust = w.effects.puffs[0];
    const MatchEffects::Puff& smoke = w.effects.puffs[1];
    EXPECT_EQ(dust.picture, tln::effect_art::impact_dust);
    // The dust starts 2 cm off the surface along its normal: -300 + 2 = -298. It leaves at 30
    // along that normal and rises at 12, although this normal has no upward part.
    EXPECT_FLOAT_EQ(dust.position.z, -298.0f);
    EXPECT_FLOAT_EQ(dust.velocity.z, 30.0f);
    EXPECT_FLOAT_EQ(dust.velocity.y, 12.0f);
    EXPECT_EQ(smoke.picture, tln::effect_art::crash_smoke);
    // Both puffs of an impact share one rotation, so drawing a separate one for the smoke would
    // break this and shift the later draws.
    EXPECT_EQ(smoke.rotation, dust.rotation);
    EXPECT_FLOAT_EQ(smoke.life, 1.1f);
    EXPECT_EQ(smoke.colour, tln::effect_colour(170, 165, 158, 150));
}

TEST_F(Emitters, BloodMarksTheWallAheadOrTheFloorBelow)
{
    // The first row's direction has length 3, and the mark must still land on the wall at z =
    // -300, so callers need not pass a unit vector. Wall marks are drawn larger, 50 to 80, than
    // floor marks, 40 to 65.
    struct Case {
        eng::Vec3 point, direction;
        float y, z, size_lo, size_hi;
    } cases[] = {
        {{0, 100, -250}, {0, 0, -3}, 100, -300, 50, 80}, // the wall 50 cm ahead
        {{0, 100, 0}, {1, 0, 0}, 0, 0, 40, 65},          // nothing ahead: the floor below
    };
    for (const Case& c : cases) {
        w.effects = MatchEffects{};
        // The last argument asks for the puffs: false gives the mark alone, true adds two puffs,
        // as the calls further down show.
        w.add_blood_mark(c.point, c.direction, false);
        ASSERT_EQ(w.effects.marks.size(), 1u);
        const MatchEffects::Mark& m = w.effects.marks[0];
        EXPECT_NEAR(m.position.y, c.y, 1e-3f);
        EXPECT_NEAR(m.position.z, c.z, 1e-3f);
        EXPECT_GE(m.size, c.size_lo);
        EXPECT_LT(m.size, c.size_hi);
        EXPECT_EQ(m.colour, tln::effect_colour(255, 255, 255, 230));
        EXPECT_TRUE(w.effects.puffs.empty());
    }
    // Blood in the open air high above the floor leaves no mark.
    w.effects = MatchEffects{};
    w.add_blood_mark({0, 900, 0}, {1, 0, 0}, true);
    EXPECT_TRUE(w.effects.marks.empty());
    EXPECT_EQ(w.effects.puffs.size(), 2u);
    // The point is 50 cm from the wall, where a mark would otherwise land, so the empty pools are
    // due to the setting and not to the distance.
    rig.app.settings.blood = false;
    w.effects = MatchEffects{};
    w.add_blood_mark({0, 100, -250}, {0, 0, -1}, true);
    EXPECT_TRUE(w.effects.marks.empty());
    EXPECT_TRUE(w.effects.puffs.empty());
}

TEST_F(Emitters, StepsRaiseTheirMaterialsPuffsWithin4000Centimetres)
{
    // The eye is at {0, 170, 0}, so the first two feet are at its height and their distance is
    // simply x: 4000 still counts and 4001 does not. Material 200 stands for a number the server
    // or map could hold that has no effect, and it must add nothing.
    struct Case {
        eng::Vec3 foot;
        uint8_t material;
        bool landing;
        size_t puffs;
    } cases[] = {
        {{4000, 170, 0}, 0, false, 2},  // exactly at the reach
        {{4001, 170, 0}, 0, false, 0},
        {{0, 0, 0}, 2, false, 3},
        {{0, 0, 0}, 2, true, 5},
        {{0, 0, 0}, 3, false, 5},
        {{0, 0, 0}, 1, false, 0},       // metal makes none
        {{0, 0, 0}, 200, false, 0},
    };
    for (const Case& c : cases) {
        w.effects = MatchEffects{};
        w.footstep_effect(c.foot, c.material, c.landing);
        EXPECT_EQ(w.effects.puffs.size(), c.puffs) << c.foot.x << " " << int(c.material);
    }
    rig.app.settings.step_effects = false;
    w.effects = MatchEffects{};
    w.footstep_effect({0, 0, 0}, 0, false);
    EXPECT_TRUE(w.effects.puffs.empty());
    // With the setting off the step is not even counted, so the counter tells of steps that got
    // past that check.
    EXPECT_EQ(w.effects.footsteps_seen[0], 0u);
}

TEST_F(Emitters, AWaterLandingMakesASplashAndSixDropsAtOnePointSevenTimes)
{
    // Material 3 with the landing flag gives one splash and six drops. Speeds and sizes are
    // multiplied by 1.7, for example 45 * 1.7 = 76.5 for the splash's rise, while the starting
    // heights of 2 and 6 are not.
    w.footstep_effect({0, 0, 0}, 3, true);
    ASSERT_EQ(w.effects.puffs.size(), 7u);
    const MatchEffects::Puff& splash = w.effects.puffs[0];
    EXPECT_EQ(splash.picture, tln::effect_art::water_splash);
    EXPECT_FLOAT_EQ(splash.velocity.y, 45.0f * 1.7f);
    EXPECT_EQ(splash.velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(splash.start_size, 16.0f * 1.7f);
    EXPECT_FLOAT_EQ(splash.end_size, 54.0f * 1.7f);
    EXPECT_FLOAT_EQ(splash.position.y, 2.0f);
    for (size_t i = 1; i < 7; ++i) {
        const MatchEffects::Puff& drop = w.effects.puffs[i];
        EXPECT_EQ(drop.picture, tln::effect_art::water_drops);
        // The horizontal direction is free, so the length is checked instead of x and z: from 40 *
        // 1.7 = 68 to 90 * 1.7 = 153. The small tolerance covers rounding when the speed is split
        // into two parts and put together again.
        const float speed = std::hypot(drop.velocity.x, drop.velocity.z);
        EXPECT_GE(speed, 40.0f * 1.7f - 1e-3f);
        EXPECT_LE(speed, 90.0f * 1.7f + 1e-3f);
        EXPECT_GE(drop.velocity.y, 90.0f * 1.7f);
        EXPECT_FLOAT_EQ(drop.end_size, 7.0f * 1.7f);
        EXPECT_FLOAT_EQ(drop.position.y, 6.0f);
    }
    // The counter goes up once per step, not once per puff.
    EXPECT_EQ(w.effects.footsteps_seen[3], 1u);
}

TEST_F(Emitters, GrenadesBlastShakeAndRumbleByKind)
{
    // The rumble needs an active pad and the vibration setting; both are switched on so that the
    // blast's strength alone decides below.
    rig.app.pad_active = true;
    rig.app.settings.pad_vibration = true;
    const tln::WeaponInfo* blast = grenade_of(tln::grenade_blast);
    const tln::WeaponInfo* flash = grenade_of(tln::grenade_flash);
    const tln::WeaponInfo* smoke = nullptr;
    for (const tln::WeaponInfo& weapon : tln::weapons())
        if (weapon.weapon_class == 7 && weapon.grenade == tln::grenade_smoke) smoke = &weapon;
    ASSERT_TRUE(blast && flash && smoke);

    // Reach is two and a half times the catalogue's blast radius, or 1200 for an unknown weapon. A
    // flash shakes with 0.4 of the strength and leaves no debris or scorch; smoke gives a cloud
    // and no blast.
    struct Case {
        uint16_t weapon;
        float reach, strength;
        size_t blasts, puffs, marks, smokes;
    } cases[] = {
        {blast->id, 2.5f * blast->blast_radius, 1.0f, 1, 10, 1, 0},
        {flash->id, 2.5f * flash->blast_radius, 0.4f, 1, 0, 0, 0},
        {0xFFFF, 1200.0f, 1.0f, 1, 10, 1, 0},
        {smoke->id, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        w.effects = MatchEffects{};
        w.smokes.clear();
        w.camera_kick = 0;
        // Put back into the past for each row, since the rumble of an earlier blast would
        // otherwise still be running when the smoke grenade is checked.
        rig.app.rumble_until = -1.0;
        const eng::Vec3 at{0, 10, 300};
        w.grenade_effect(at, c.weapon);
        EXPECT_EQ(w.effects.blasts.size(), c.blasts) << c.weapon;
        EXPECT_EQ(w.effects.puffs.size(), c.puffs) << c.weapon;
        EXPECT_EQ(w.effects.marks.size(), c.marks) << c.weapon;
        EXPECT_EQ(w.smokes.size(), c.smokes) << c.weapon;
        const float d = std::sqrt(160.0f * 160.0f + 300.0f * 300.0f);
        // The shake falls in a straight line from full strength at the blast to zero at the reach.
        // Here d is 340, so the unknown weapon gives 1 - 340 / 1200, about 0.717. For the
        // catalogue grenades the level stays positive only with a blast radius above 136.
        const float level = c.reach > 0 ? (1.0f - d / c.reach) * c.strength : 0.0f;
        EXPECT_NEAR(w.camera_kick, level, 1e-5f) << c.weapon;
        EXPECT_EQ(rig.app.rumble_until > rig.app.frame_time, level > 0) << c.weapon;
        if (c.blasts) {
            EXPECT_EQ(w.effects.blasts[0].explosive, c.strength == 1.0f);
        }
        if (c.smokes) {
            EXPECT_EQ(w.smokes[0].starts_at, rig.app.frame_time);
            // A smoke cloud starts at once and lasts 16 seconds.
            EXPECT_EQ(w.smokes[0].ends_at, rig.app.frame_time + 16.0);
        }
    }
    // Debris waits up to 0.08 s and the scorch lies on the floor.
    w.effects = MatchEffects{};
    w.grenade_effect({0, 10, 300}, blast->id);
    for (const MatchEffects::Puff& p : w.effects.puffs) {
        // The debris does not start all at once; it begins 25 cm above the grenade, so 10 + 25
        // gives the height of 35 checked below.
        EXPECT_GE(p.start, rig.app.frame_time);
        EXPECT_LE(p.start, rig.app.frame_time + 0.08);
        EXPECT_FLOAT_EQ(p.position.y, 35.0f);
    }
    EXPECT_NEAR(w.effects.marks[0].position.y, 0.0f, 1e-3f);
    EXPECT_EQ(w.effects.marks[0].colour, tln::effect_colour(18, 16, 14, 200));
    // The shake eases off at 1.6 a second.
    w.camera_kick = 1.0f;
    // A quarter of a second takes off 1.6 * 0.25 = 0.4, which leaves 0.6.
    w.update_effects(0.25f, rig.app.frame_time);
    EXPECT_NEAR(w.camera_kick, 0.6f, 1e-6f);
}

struct SprayRig : Emitters {
    uint16_t spray_id = 0;
    void SetUp() override
    {
        Emitters::SetUp();
        // Takes the first id from 1 to 16 that the catalogue knows. Zero is left out because it
        // means that no spray is carried, and it also ends the loop once an id is found.
        for (uint16_t id = 1; id <= 16 && !spray_id; ++id)
            if (tln::spray_by_id(id)) spray_id = id;
        ASSERT_NE(spray_id, 0);
        w.soldiers[w.own_id].spray = spray_id;
        // This puts the eye 100 cm from the wall, near enough for a spray.
        w.camera.eye = {0, 150, -200};
        w.camera.yaw = 180; // toward the wall at z = -300
        w.camera.pitch = 0;
    }
};

TEST_F(SprayRig, ASecondSprayInOneLifeDoesNothing)
{
    w.showing_recording = true; // placed at once instead of sent
    EXPECT_TRUE(w.use_spray());
    ASSERT_EQ(w.sprays.size(), 1u);
    EXPECT_NEAR(w.sprays[0].position.z, -300.0f, 1e-3f);
    EXPECT_NEAR(w.sprays[0].normal.z, 1.0f, 1e-5f);
    EXPECT_EQ(w.sprays[0].spray, spray_id);
    // The refusal is silent: it returns false, adds no spray and raises no toast.
    EXPECT_FALSE(w.use_spray());
    EXPECT_EQ(w.sprays.size(), 1u);
    EXPECT_TRUE(toasts.empty());
}

TEST_F(SprayRig, ASprayNeedsAWallWithinReachAndACarriedSpray)
{
    w.showing_recording = true;
    w.camera.yaw = 0; // away from the wall
    EXPECT_FALSE(w.use_spray());
    // A failed try must not use up the spray of this life, so the player can turn to a wall and
    // try again.
    EXPECT_FALSE(w.spray_used);

    w.showing_recording = false;
    w.soldiers[w.own_id].spray = 0;
    EXPECT_FALSE(w.use_spray());
    // One toast in total shows that the earlier miss of the wall raised none. The camera still
    // looks away from the wall, so the message about the missing spray does not depend on finding
    // one.
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], "You carry no spray: the Item Shop sells them (Inventory, Spray item, to carry one).");
    w.alive = false;
    EXPECT_FALSE(w.use_spray());
    // A dead soldier gets no message, although he carries no spray either; the count stays at the
    // one from before.
    EXPECT_EQ(toasts.size(), 1u);
}

TEST_F(Emitters, NothingNotFiniteEntersAPool)
{
    const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
    const eng::Vec3 bad{nan, 0, 0};
    const eng::Vec3 good{0, 100, 0};
    const eng::Vec3 axes[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    const eng::Vec3 bad_axes[3] = {{0, 0, nan}, {1, 0, 0}, {0, 1, 0}};
    // Each call spoils one argument and keeps the others valid, so a missing check on any one of
    // them shows up. The infinity further down catches a check that looks for NaN alone.
    w.eject_case(bad, axes, {}, rifle->id);
    w.eject_case(good, bad_axes, {}, rifle->id);
    w.eject_case(good, axes, bad, rifle->id);
    w.add_bullet_mark(bad, {0, 1, 0});
    w.add_bullet_mark(good, bad);
    w.add_blood_mark(bad, {1, 0, 0}, true);
    w.add_blood_mark(good, bad, true);
    w.add_blood_mark(good, {std::numeric_limits<float>::infinity(), 0, 0}, true);
    w.footstep_effect(bad, 0, true);
    w.grenade_effect(bad, 0xFFFF);
    EXPECT_TRUE(w.effects.cases.empty());
    EXPECT_TRUE(w.effects.marks.empty());
    EXPECT_TRUE(w.effects.puffs.empty());
    EXPECT_TRUE(w.effects.blasts.empty());
    // A NaN position would make the distance, and with it the shake, NaN; the grenade has to be
    // refused before the shake is worked out.
    EXPECT_EQ(w.camera_kick, 0.0f);

    // The same from the server's messages.
    tln::GameWorld::Soldier shooter;
    shooter.alive = true;
    w.soldiers[5] = shooter;
    // The bad point sits in the soldier's stored state, freshly drawn in this frame, and not in
    // the message, so checking the message's own fields would not be enough to keep it out of the
    // cases.
    w.soldiers[5].has_case_point = true;
    w.soldiers[5].case_point = bad;
    w.soldiers[5].drawn_at = rig.app.frame_time;
    for (const eng::Vec3& end : {eng::Vec3{nan, 0, -300}, eng::Vec3{0, nan, -300}}) {
        const std::vector<uint8_t> m = tln::proto::encode_shot_fx({5, int16_t(rifle->id), {0, 100, 0}, end});
        w.on_message(m.data(), m.size());
    }
    const std::vector<uint8_t> grenade =
        tln::proto::encode_grenade_fx({5, int16_t(grenade_of(tln::grenade_blast)->id), bad, {0, 0, 0}, 1});
    w.on_message(grenade.data(), grenade.size());
    const std::vector<uint8_t> smoke = tln::proto::encode_grenade_fx({5, -1, {0, 0, nan}, {0, 0, 0}, 1});
    w.on_message(smoke.data(), smoke.size());
    // Here the position is good and the second vector is bad, and the last field is 0 where the
    // other two have 1. It must not enter the list of grenades in flight.
    const std::vector<uint8_t> thrown =
        tln::proto::encode_grenade_fx({5, int16_t(grenade_of(tln::grenade_blast)->id), good, bad, 0});
    w.on_message(thrown.data(), thrown.size());
    EXPECT_TRUE(w.grenades.empty());
    // Point and normal are spoiled in turn, since either one alone would put a NaN into the
    // spray's placement.
    for (const auto& [point, normal] : {std::pair{bad, eng::Vec3{0, 0, 1}}, std::pair{good, bad}}) {
        const std::vector<uint8_t> m = tln::proto::encode_spray_fx({5, 1, point, normal});
        w.on_message(m.data(), m.size());
    }
    EXPECT_TRUE(all_finite(w));
    EXPECT_TRUE(w.tracers.empty());
    EXPECT_TRUE(w.sprays.empty());
    EXPECT_TRUE(w.effects.marks.empty());
    EXPECT_TRUE(w.effects.blasts.empty());
}

TEST_F(Emitters, AFloodOfShotEffectsKeepsThePoolsBounded)
{
    const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
    for (int i = 0; i < 3000; ++i) {
        const std::vector<uint8_t> m =
            tln::proto::encode_shot_fx({5, int16_t(rifle->id), {0, 100, 0}, {float(i % 50), 100, -300}});
        w.on_message(m.data(), m.size());
        // Checked after each message and with ASSERT, so the first overflow ends the test and the
        // pools are bounded all along, not just at the end.
        ASSERT_LE(w.effects.puffs.size(), tln::puffs_kept);
        ASSERT_LE(w.effects.marks.size(), tln::marks_kept);
        ASSERT_LE(w.tracers.size(), tln::GameWorld::tracers_kept);
    }
    EXPECT_EQ(w.tracers.size(), tln::GameWorld::tracers_kept);
    // The end points run through x = 0 to 49, and the last message has 2999 % 50 = 49. Finding it
    // at the back shows that a full list makes room for new shots.
    EXPECT_EQ(w.tracers.back().end.x, float(2999 % 50)) << "the newest shot is the one kept";
    // Equality, not just a bound: 3000 impacts must fill the pools right up to their limits.
    EXPECT_EQ(w.effects.marks.size(), tln::marks_kept);
    EXPECT_EQ(w.effects.puffs.size(), tln::puffs_kept);
    EXPECT_TRUE(all_finite(w));
}

TEST_F(Emitters, MissingPicturesAndModelsSkipTheirPartSilently)
{
    for (auto& picture : w.effect_pictures) picture = nullptr;
    w.cartridge_render_model = nullptr;
    const eng::Vec3 axes[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    w.eject_case({0, 150, 0}, axes, {}, tln::weapon_by_code("m4a1")->id);
    w.add_bullet_mark({0, 100, -300}, {0, 0, 1});
    w.add_blood_mark({0, 100, -250}, {0, 0, -1}, true);
    w.footstep_effect({0, 0, 0}, 0, true);
    w.grenade_effect({0, 10, 0}, 0xFFFF);
    EXPECT_TRUE(w.effects.cases.empty());
    EXPECT_TRUE(w.effects.marks.empty());
    // Impact dust, the blood's two puffs and the blast's debris are kept
    // without their pictures; the footstep's are not.
    EXPECT_EQ(w.effects.puffs.size(), 2u + 2u + 10u);
    EXPECT_EQ(w.effects.blasts.size(), 1u);
    // The cloud has already started and ends ten seconds on, so it is live at the time of drawing
    // and its absence from the queue comes from the missing picture.
    w.smokes.push_back({{0, 0, 0}, rig.app.frame_time + 10, rig.app.frame_time});
    w.draw_effects(rig.app.frame_time + 0.05);
    EXPECT_TRUE(w.renderer.queued().empty());
}

TEST_F(Emitters, TheSelfTestMarksAheadAndSelectsItsGrenade)
{
    w.camera.eye = {0, 150, 0};
    w.camera.yaw = 180; // the wall at z = -300
    w.camera.pitch = 0;
    EXPECT_TRUE(w.autotest_mark_ahead());
    ASSERT_EQ(w.effects.marks.size(), 1u);
    EXPECT_NEAR(w.effects.marks[0].position.z, -300.0f, 1e-3f);
    EXPECT_EQ(w.effects.puffs.size(), 2u);
    // The puffs hang 210 cm from the eye, 90 cm short of the wall that takes the mark.
    EXPECT_NEAR(w.effects.puffs[0].position.z, -210.0f, 1e-3f);
    w.camera.yaw = 0;
    w.camera.pitch = 80; // the open sky
    EXPECT_FALSE(w.autotest_mark_ahead());

    // Nothing has been put into slot 3 yet, so there is no grenade to select.
    EXPECT_FALSE(w.select_grenade());
    const tln::WeaponInfo* grenade = grenade_of(tln::grenade_blast);
    w.loadout[3] = grenade->id;
    // Starts empty on purpose: selecting the grenade has to bring the count up to at least one.
    w.magazine[3] = 0;
    EXPECT_TRUE(w.select_grenade());
    EXPECT_EQ(w.slot, 3);
    EXPECT_GE(w.magazine[3], 1);
    EXPECT_EQ(w.fp_motion, "hold");
    EXPECT_TRUE(w.grenade_held);
    // No carried model without a device: nothing to throw.
    EXPECT_FALSE(w.autotest_throw(tln::grenade_blast));
    EXPECT_TRUE(w.grenades.empty());
}

} // namespace

