// The frame step on a ready match world: other soldiers placed 0.1 s behind
// their snapshots (as the server sends them, about 19.3 a second), and
// grenades in flight over a floor with a wall: bounce, fuse, flash and the
// local thrower's hit claim.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "game/proto/match_world.h"
#include "game/rules/weapons.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t me = 1, rex = 2;
constexpr uint16_t alive_bit = tln::proto::soldier_alive;

struct WorldFrame : testing::Test {
    tln::App app;
    std::unique_ptr<tln::GameWorld> world = std::make_unique<tln::GameWorld>(app);

    void SetUp() override
    {
        app.frame_time = 100.0;
        world->own_id = me;
        world->is_ready = true;
        world->alive = true;
    }
    // One snapshot row of Rex arriving now.
    void arrive(float x, float yaw = 0, uint16_t state = alive_bit, eng::Vec3 velocity = {})
    {
        tln::proto::Snapshot s;
        tln::proto::SoldierState r;
        r.id = int32_t(rex);
        r.position = {x, 0, 0};
        r.velocity = velocity;
        r.yaw = yaw;
        r.state = state;
        r.health = 100;
        s.soldiers.push_back(r);
        const Bytes m = tln::proto::encode_snapshot(s);
        world->on_message(m.data(), m.size());
    }
    void step(double dt)
    {
        app.frame_time += dt;
        world->update_others(float(dt));
    }
    tln::GameWorld::Soldier& rex_entry() { return world->soldiers.at(rex); }

    // A floor at y = 0 and a wall facing -x at x = 300.
    void build_room()
    {
        auto tree = std::make_shared<eng::CollisionTree>();
        const std::vector<eng::Vec3> v = {{-5000, 0, -5000}, {5000, 0, -5000}, {5000, 0, 5000},
                                          {-5000, 0, 5000},  {300, -100, -5000}, {300, -100, 5000},
                                          {300, 5000, 5000}, {300, 5000, -5000}};
        const std::vector<uint32_t> i = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7};
        tree->build(v, i, {});
        world->collision = tree;
    }
};

// [SECTION] Other soldiers from their snapshots

TEST_F(WorldFrame, FirstRowPlacesAtOnceAndTheSecondIsBlended)
{
    arrive(100);
    EXPECT_EQ(rex_entry().position.x, 100) << "placed at once";
    step(0.05);
    arrive(200);
    step(0.05); // render time is the first row's arrival
    EXPECT_NEAR(rex_entry().position.x, 100, 1e-3);
    step(0.025);
    EXPECT_NEAR(rex_entry().position.x, 150, 1e-2);
}

struct YawCase {
    float from, to, half;
};

TEST_F(WorldFrame, YawTurnsAlongTheShortArc)
{
    const YawCase cases[] = {{170, -170, -180}, {-170, 170, 180}, {179, -179, 180}, {10, 30, 20}, {-60, 60, 0}};
    for (const YawCase& c : cases) {
        world->soldiers.clear();
        app.frame_time = 100.0;
        arrive(0, c.from);
        step(0.1);
        arrive(0, c.to);
        step(0.05); // halfway between the two arrivals, 0.1 s behind
        const float half = rex_entry().yaw;
        EXPECT_NEAR(std::fmod(half - c.half + 540.0f, 360.0f) - 180.0f, 0.0f, 0.02f)
            << c.from << " -> " << c.to << " at half: " << half;
    }
}

TEST_F(WorldFrame, EqualArrivalTimesDoNotDivideByZero)
{
    arrive(100);
    arrive(300);
    arrive(500); // three rows, one arrival time
    // The render time lands exactly on that arrival time: 0 / 0 unless
    // the span is held to 0.001 s.
    const double next = app.frame_time + 0.05;
    for (auto& snapshot : rex_entry().snapshots) snapshot.time = next - 0.1;
    step(0.05);
    // The oldest goes (the second arrived by then); the next two blend at t = 0.
    EXPECT_NEAR(rex_entry().position.x, 300, 1e-3);
    step(0.2);
    EXPECT_TRUE(std::isfinite(rex_entry().position.x));
    EXPECT_NEAR(rex_entry().position.x, 500, 1e-3) << "the newest once time passed them all";
}

TEST_F(WorldFrame, OneSnapshotIsCarriedOnForAtMostAQuarterOfAFrameThenStandsStill)
{
    arrive(0, 0, alive_bit, {100, 0, 0});
    step(0.1);
    EXPECT_NEAR(rex_entry().position.x, 0, 1e-3);
    step(0.1);
    EXPECT_NEAR(rex_entry().position.x, 10, 1e-3);
    step(0.05);
    EXPECT_NEAR(rex_entry().position.x, 15, 1e-3) << "0.15 s carried on";
    step(0.5);
    EXPECT_NEAR(rex_entry().position.x, 15, 1e-3) << "then still";
}

TEST_F(WorldFrame, RespawnStartsAFreshBuffer)
{
    arrive(100);
    arrive(110);
    arrive(120, 0, 0); // dead
    EXPECT_EQ(rex_entry().snapshots.size(), 3u);
    arrive(900);
    ASSERT_EQ(rex_entry().snapshots.size(), 1u);
    EXPECT_EQ(rex_entry().snapshots[0].position.x, 900);
}

TEST_F(WorldFrame, TheThirtyThirdSnapshotDropsTheOldest)
{
    for (int i = 0; i < 33; ++i) arrive(float(i));
    ASSERT_EQ(rex_entry().snapshots.size(), 32u);
    EXPECT_EQ(rex_entry().snapshots.front().position.x, 1);
    EXPECT_EQ(rex_entry().snapshots.back().position.x, 32);
}

TEST_F(WorldFrame, HiddenRowEmptiesTheBufferSoTheNextShowsAtOnce)
{
    arrive(100);
    step(0.05);
    arrive(200);
    arrive(0, 0, alive_bit | tln::proto::soldier_hidden);
    EXPECT_TRUE(rex_entry().hidden);
    EXPECT_TRUE(rex_entry().snapshots.empty());
    EXPECT_EQ(rex_entry().last_snapshot_time, 0);
    step(0.05);
    arrive(2000);
    EXPECT_FALSE(rex_entry().hidden);
    EXPECT_EQ(rex_entry().position.x, 2000) << "jumps to his new place";
}

TEST_F(WorldFrame, RowsAtTheServersCadenceMoveWithoutAJump)
{
    // The server's ticks are 1/120 s and it waits 0.05 s: six ticks, with
    // a seventh now and then, about 19.3 rows a second. A soldier running
    // 400 cm/s must be drawn moving smoothly through 144 frames a second.
    const double frame = 1.0 / 144.0, speed = 400.0;
    double next_row = 100.0, server_time = 0;
    int tick = 0;
    float last = 0;
    bool have_last = false;
    float largest = 0;
    for (int i = 0; i < 144 * 3; ++i) {
        while (app.frame_time >= next_row) {
            arrive(float(server_time * speed), 0, alive_bit, {float(speed), 0, 0});
            const int ticks = (++tick % 3 == 0) ? 7 : 6;
            next_row += ticks / 120.0;
            server_time += ticks / 120.0;
        }
        step(frame);
        const float x = rex_entry().position.x;
        if (have_last && i > 30) largest = std::max(largest, std::fabs(x - last));
        last = x;
        have_last = true;
    }
    EXPECT_GT(last, 0.0f);
    EXPECT_LT(largest, float(speed * frame * 1.6)) << "no frame moves him much more than his speed";
}

// [SECTION] Grenades in flight

const tln::WeaponInfo* grenade_of(uint8_t kind, bool hurts)
{
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.grenade == kind && (w.damage > 0) == hurts && w.blast_radius > 0) return &w;
    return nullptr;
}

TEST_F(WorldFrame, GrenadeBouncesOffTheWallOnlyFastEnoughForItsSound)
{
    build_room();
    struct Case {
        float speed;
        bool sound;
    };
    for (const Case c : {Case{100, false}, Case{1000, true}}) {
        world->grenades.clear();
        tln::GameWorld::ThrownGrenade g;
        g.position = {299, 100, 0};
        g.velocity = {c.speed, 0, 0};
        g.fuse = 5;
        world->grenades.push_back(g);
        const float dt = 2.0f / c.speed; // 2 cm on: through the wall unless stopped
        app.frame_time += dt;
        world->update_grenades(dt);
        const tln::GameWorld::ThrownGrenade& after = world->grenades.at(0);
        EXPECT_NEAR(after.position.x, 298, 1e-2) << c.speed << ": 2 cm off the wall";
        EXPECT_LT(after.velocity.x, 0) << c.speed;
        EXPECT_NEAR(after.velocity.x, -0.4f * c.speed, 1e-2) << c.speed;
        EXPECT_EQ(after.bounced_at != tln::long_ago, c.sound) << c.speed;
    }
}

TEST_F(WorldFrame, GrenadeFallsUnderGravityAndGoesOffWhenItsFuseRunsOut)
{
    tln::GameWorld::ThrownGrenade g;
    g.position = {0, 1000, 0};
    g.velocity = {0, 0, 0};
    g.fuse = 0.15f;
    world->grenades.push_back(g);
    world->update_grenades(0.1f);
    ASSERT_EQ(world->grenades.size(), 1u);
    EXPECT_EQ(world->grenades[0].position.y, 1000) << "this frame's gravity moves the next";
    EXPECT_NEAR(world->grenades[0].velocity.y, -98, 1e-3);
    world->update_grenades(0.1f);
    EXPECT_TRUE(world->grenades.empty());
}

TEST_F(WorldFrame, FlashBlindsOnlyWhenLookedAt)
{
    const tln::WeaponInfo* flash = grenade_of(tln::grenade_flash, false);
    ASSERT_NE(flash, nullptr);
    struct Case {
        float yaw;
        bool blinded;
    };
    // The camera at the origin, the grenade ahead on +z at a quarter of the radius.
    for (const Case c : {Case{0, true}, Case{180, false}, Case{90, false}}) {
        world->blinded_until = tln::long_ago;
        world->camera.eye = {0, 0, 0};
        world->yaw = c.yaw;
        world->pitch = 0;
        tln::GameWorld::ThrownGrenade g;
        g.position = {0, 0, flash->blast_radius * 0.25f};
        g.weapon = flash->id;
        g.fuse = 0;
        world->grenades.push_back(g);
        world->update_grenades(0.0f);
        if (c.blinded)
            EXPECT_NEAR(world->blinded_until, app.frame_time + 3 * 0.75, 1e-3) << c.yaw;
        else
            EXPECT_EQ(world->blinded_until, tln::long_ago) << c.yaw;
    }
}

TEST_F(WorldFrame, OwnGrenadeClaimsTheSoldiersInItsRadiusAndSight)
{
    build_room();
    const tln::WeaponInfo* blast = grenade_of(tln::grenade_blast, true);
    ASSERT_NE(blast, nullptr);
    const float r = blast->blast_radius;
    auto put = [&](uint32_t id, eng::Vec3 at, bool is_alive) {
        tln::GameWorld::Soldier& s = world->soldiers[id];
        s.id = id;
        s.position = at;
        s.alive = is_alive;
    };
    ASSERT_GT(r, 120.0f);
    put(10, {200, 0, r * 0.5f}, true);     // near and in sight
    put(11, {200, 0, r * 1.5f}, true);     // too far
    put(12, {200, 0, r * 0.5f}, false);    // dead
    put(13, {310, 0, 0}, true);            // near, behind the wall
    world->move.pos = {200, 0, -r * 0.5f}; // the thrower himself
    tln::GameWorld::ThrownGrenade g;
    g.position = {200, 5, 0};
    g.weapon = blast->id;
    g.own = 1;
    tln::proto::Shoot claim = world->grenade_claim(g, r);
    std::vector<int32_t> ids;
    for (const tln::proto::ShotHit& h : claim.hits) {
        ids.push_back(h.target);
        EXPECT_EQ(h.zone, 2);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{10, int32_t(me)}));
    EXPECT_EQ(claim.end, g.position);
    EXPECT_EQ(claim.direction, (eng::Vec3{0, 1, 0}));

    world->soldiers.clear();
    world->alive = false;
    EXPECT_TRUE(world->grenade_claim(g, r).hits.empty()) << "a claim with nobody in it";
}

} // namespace
