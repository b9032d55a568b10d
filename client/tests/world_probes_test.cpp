// The self-test's probes on the floor and wall of the play rig: placing out
// from a spawn, the nearest soldier and his one-line description, and the
// sun's report line once however often the probe runs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/tests/world_play_rig.h"
#include "data/map.h"
#include "eng/log.h"

namespace {

struct Probes : testing::Test {
    playtest::Rig r;

    void SetUp() override
    {
        r.w.map = std::make_unique<cv::Map>();
        // A spawn 100 cm in front of the wall (z = -300).
        cv::MapSpawn spawn;
        spawn.position = {0, 50, -200};
        r.w.map->spawns = {spawn};
    }
};

TEST_F(Probes, SpawnProbePlacesAlongTheFreestRayAndLooksBack)
{
    const tln::MoveState before = r.w.move;
    EXPECT_FALSE(r.w.autotest_probe_spawn(1));
    EXPECT_EQ(r.w.move, before);

    ASSERT_TRUE(r.w.autotest_probe_spawn(0));
    // Toward the wall only 100 cm are free; the first of the 400 cm rays
    // is yaw 0: 360 cm out along +z, on the floor, looking back at it.
    EXPECT_NEAR(r.w.move.pos.x, 0, 0.01f);
    EXPECT_NEAR(r.w.move.pos.z, -200 + 360, 0.01f);
    EXPECT_NEAR(r.w.move.pos.y, 0, 0.5f);
    EXPECT_EQ(r.w.move.vel, (eng::Vec3{}));
    EXPECT_EQ(r.w.move_prev, r.w.move);
    EXPECT_NEAR(std::fabs(r.w.yaw), 180, 0.01f);
    const float expected_pitch = std::atan2(50.0f - r.w.move.pos.y - r.w.tuning.stand_eye, 360.0f) * 57.295776f;
    EXPECT_NEAR(r.w.pitch, expected_pitch, 0.01f);

    // Without collision nothing moves.
    r.w.collision.reset();
    EXPECT_FALSE(r.w.autotest_probe_spawn(0));
}

TEST_F(Probes, NearestSoldierIsTheNearestLiveOneAndIsDescribed)
{
    float aim = 0;
    EXPECT_FALSE(r.w.nearest_soldier(aim));
    EXPECT_EQ(r.w.nearest_id, 0u);
    EXPECT_EQ(r.w.describe_soldier(), "nobody");

    tln::GameWorld::Soldier dead, far, near;
    dead.position = {0, 0, 100};
    far.alive = near.alive = true;
    far.position = {0, 0, 900};
    near.position = {0, 0, 500};
    near.name = "Kestrel";
    near.upper_motion = "u_02_wait";
    near.leg_motion = "l_us";
    near.velocity = {30, 0, 40};
    near.leg_turn = 12.4f;
    r.w.soldiers[3] = dead;
    r.w.soldiers[4] = far;
    r.w.soldiers[5] = near;
    r.w.soldiers[7].alive = true; // the local soldier's own entry
    r.w.soldiers[7].position = r.w.move.pos;
    ASSERT_TRUE(r.w.nearest_soldier(aim));
    EXPECT_EQ(r.w.nearest_id, 5u);
    EXPECT_NEAR(r.w.yaw, 0, 0.01f);
    EXPECT_NEAR(aim, std::atan2(110.0f - r.w.move.pos.y - r.w.tuning.stand_eye, 500.0f) * 57.295776f, 0.01f);
    EXPECT_EQ(r.w.describe_soldier(),
              "Kestrel plays u_02_wait + l_us at 50 cm/s, legs 12 degrees off his aim, nothing in hand (NOT drawn), "
              "0 snapshots buffered, 500 cm away");
    // When everyone else is down the probed id is cleared again.
    r.w.soldiers[4].alive = r.w.soldiers[5].alive = false;
    EXPECT_FALSE(r.w.nearest_soldier(aim));
    EXPECT_EQ(r.w.describe_soldier(), "nobody");
}

TEST_F(Probes, TheSunLineAppearsOncePerRun)
{
    std::vector<std::string> lines;
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    eng::set_log_sink([](int, const std::string& line) { sink->push_back(line); });
    r.w.map->sun_travel = {0, -0.7f, -0.7f};
    for (int i = 0; i < 3; ++i) r.w.autotest_face_away_from_sun();
    eng::set_log_sink(nullptr);
    int sun_lines = 0;
    for (const std::string& l : lines) sun_lines += l.find("autotest: the map's sun travels") != std::string::npos;
    EXPECT_EQ(sun_lines, 1);
    EXPECT_NEAR(std::fabs(r.w.yaw), 180, 0.01f);
    EXPECT_EQ(r.w.pitch, -62);
    EXPECT_TRUE(r.w.third_person);
    // A sun straight down gives no level direction: the view stays.
    r.w.yaw = 10;
    r.w.map->sun_travel = {0, -1, 0};
    r.w.autotest_face_away_from_sun();
    EXPECT_EQ(r.w.yaw, 10);
}

TEST_F(Probes, LampReportWithAndWithoutALevel)
{
    cv::MapLamp lamp;
    lamp.beam = 1;
    r.w.map->lamps = {lamp, cv::MapLamp{}};
    r.w.corona_counts[0] = 2;
    EXPECT_EQ(r.w.autotest_lamps(), "2 lamps (1 beams); last frame 2 near, 0 in sight, 0 coronas, corona art MISSING");
    r.w.map.reset();
    EXPECT_EQ(r.w.autotest_lamps(), "no level");
}

} // namespace
