// The self-test's probes on the floor and wall of the play rig: placing out
// from a spawn, facing the sun and a wall, the nearest soldier, his
// one-line description and a stand beside him, the largest zone, the mode
// objects and the nearest undead, and the sun's report lines once however
// often the probes run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/tests/world_play_rig.h"
#include "data/map.h"
#include "eng/log.h"
#include "eng/text.h"

namespace {

constexpr float to_degrees = 57.295776f;

// Every log line written while it lives.
struct LogLines {
    static inline std::vector<std::string>* sink = nullptr;
    std::vector<std::string> lines;
    LogLines()
    {
        sink = &lines;
        eng::set_log_sink([](int, const std::string& line) { sink->push_back(line); });
    }
    ~LogLines() { eng::set_log_sink(nullptr); }
    int count(const std::string& start) const
    {
        int n = 0;
        for (const std::string& l : lines) n += l.find(start) != std::string::npos;
        return n;
    }
};

// The rig's floor and wall with square rooms added, each walled on all four
// sides from the floor to 1000 cm: centre x, centre z, half width.
std::shared_ptr<eng::CollisionTree> floor_wall_and_rooms(const std::vector<std::array<float, 3>>& rooms)
{
    std::vector<eng::Vec3> v = {
        {-5000, 0, -5000}, {5000, 0, -5000}, {5000, 0, 5000},    {-5000, 0, 5000},
        {-5000, 0, -300},  {5000, 0, -300},  {5000, 1000, -300}, {-5000, 1000, -300},
    };
    std::vector<uint32_t> i = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7};
    for (const auto& [x, z, h] : rooms) {
        const eng::Vec3 corners[4] = {{x - h, 0, z - h}, {x + h, 0, z - h}, {x + h, 0, z + h}, {x - h, 0, z + h}};
        for (int k = 0; k < 4; ++k) {
            const eng::Vec3 a = corners[k], b = corners[(k + 1) % 4];
            const uint32_t base = uint32_t(v.size());
            v.insert(v.end(), {a, b, {b.x, 1000, b.z}, {a.x, 1000, a.z}});
            i.insert(i.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    auto tree = std::make_shared<eng::CollisionTree>();
    tree->build(v, i, {});
    return tree;
}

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

    // Only the plain placement smooths no stair away.
    r.w.stair_offset = r.w.stair_offset_prev = 7;
    ASSERT_TRUE(r.w.autotest_probe_spawn(0));
    EXPECT_EQ(r.w.stair_offset, 7);
    EXPECT_EQ(r.w.stair_offset_prev, 7);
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
    r.w.map->sun_travel = {0, -0.7f, -0.7f};
    {
        LogLines log;
        for (int i = 0; i < 3; ++i) r.w.autotest_face_away_from_sun();
        EXPECT_EQ(log.count("autotest: the map's sun travels"), 1);
    }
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

TEST_F(Probes, PlacingPutsHimStillOnTheGroundKeepingHisCrouch)
{
    r.w.move.on_ladder = 1;
    r.w.move.on_ground = 0;
    r.w.move.crouching = 1;
    r.w.move.vel = {10, 20, 30};
    r.w.stair_offset = r.w.stair_offset_prev = 7;
    r.w.place_soldier({300, 400, 800}, 33, -12);
    EXPECT_NEAR(r.w.move.pos.x, 300, 0.01f);
    EXPECT_NEAR(r.w.move.pos.y, 0, 0.5f);
    EXPECT_NEAR(r.w.move.pos.z, 800, 0.01f);
    EXPECT_EQ(r.w.move.vel, (eng::Vec3{}));
    EXPECT_EQ(r.w.move.on_ground, 1);
    EXPECT_EQ(r.w.move.on_ladder, 0);
    EXPECT_EQ(r.w.move.crouching, 1);
    EXPECT_EQ(r.w.move_prev, r.w.move);
    EXPECT_EQ(r.w.stair_offset, 0);
    EXPECT_EQ(r.w.stair_offset_prev, 0);
    EXPECT_EQ(r.w.yaw, 33);
    EXPECT_EQ(r.w.pitch, -12);
}

TEST_F(Probes, FaceSunTakesTheSpawnAndTheGridViewNearestTheSun)
{
    // Team Battle: the blue side's spawns, the second of them for number 1,
    // the first for any number below 0.
    r.w.settings.mode = 0;
    r.w.team = 1;
    cv::MapSpawn red, blue0, blue1;
    red.team = 0, red.position = {900, 50, 900};
    blue0.team = 1, blue0.position = {-400, 50, 1000};
    blue1.team = 1, blue1.position = {400, 50, 1000};
    r.w.map->spawns = {red, blue0, blue1};

    struct Case {
        int number;
        eng::Vec3 toward_sun; // against the way its light travels
        float yaw, pitch, degrees_off;
        float spawn_x;
    };
    const eng::Vec3 on_grid = {std::sin(90 / to_degrees) * std::cos(20 / to_degrees), std::sin(20 / to_degrees),
                               std::cos(90 / to_degrees) * std::cos(20 / to_degrees)};
    const Case cases[] = {
        {1, on_grid, 90, 20, 0, 400},
        // 50 degrees up is above the searched pitches: the top row, 20 off.
        {-5, {0, std::sin(50 / to_degrees), -std::cos(50 / to_degrees)}, 180, 30, 20, -400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        r.w.sun_reported[0] = false;
        r.w.map->sun_travel = {-c.toward_sun.x, -c.toward_sun.y, -c.toward_sun.z};
        LogLines log;
        for (int i = 0; i < 3; ++i) r.w.autotest_face_sun(c.number, true, 45, 0);
        EXPECT_NEAR(r.w.move.pos.x, c.spawn_x, 0.01f);
        EXPECT_NEAR(r.w.move.pos.z, 1000, 0.01f);
        EXPECT_NEAR(r.w.move.pos.y, 0, 0.5f);
        EXPECT_NEAR(r.w.yaw, c.yaw, 0.01f);
        EXPECT_NEAR(r.w.pitch, c.pitch, 0.01f);
        EXPECT_EQ(log.count("autotest: facing the sun"), 1);
        EXPECT_EQ(log.count(eng::format("autotest: facing the sun (yaw %.0f, pitch %.0f, %.0f degrees off it)",
                                        double(c.yaw), double(c.pitch), double(c.degrees_off))),
                  1);
    }
    // Without the flag the given yaw stands, level, and nothing is logged.
    r.w.sun_reported[0] = false;
    LogLines log;
    r.w.autotest_face_sun(0, false, 45, 0);
    EXPECT_EQ(r.w.yaw, 45);
    EXPECT_EQ(r.w.pitch, 0);
    EXPECT_EQ(log.count("autotest: facing the sun"), 0);
}

TEST_F(Probes, FaceSunStandsTheWallDistanceShortOfTheWallAhead)
{
    cv::MapSpawn spawn;
    spawn.position = {0, 50, -100}; // 200 cm in front of the wall
    r.w.map->spawns = {spawn};
    struct Case {
        float yaw, wall_distance, z;
    };
    const Case cases[] = {
        {180, 50, -250},  // facing the wall
        {180, 500, -100}, // farther than the wall: he stays
        {180, 0, -100},   // no distance: no ray
        {0, 50, -100},    // nothing within 60 m ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.wall_distance);
        r.w.move.vel = {5, 0, 5};
        r.w.autotest_face_sun(0, false, c.yaw, c.wall_distance);
        EXPECT_NEAR(r.w.move.pos.z, c.z, 0.01f);
        EXPECT_NEAR(r.w.move.pos.x, 0, 0.01f);
        EXPECT_NEAR(r.w.move.pos.y, 0, 0.5f);
        EXPECT_EQ(r.w.move.vel, (eng::Vec3{}));
        EXPECT_EQ(r.w.move_prev, r.w.move);
        EXPECT_EQ(r.w.yaw, c.yaw);
    }
    // Without collision nothing moves.
    r.w.collision.reset();
    const tln::MoveState before = r.w.move;
    r.w.autotest_face_sun(0, true, 90, 50);
    EXPECT_EQ(r.w.move, before);
}

TEST_F(Probes, AimAtNearestStandsOffHimShortOfAWall)
{
    float aim = 0;
    EXPECT_FALSE(r.w.autotest_aim_at_nearest({650, 0, 0}, 180, aim));

    tln::GameWorld::Soldier him;
    him.alive = true;
    him.position = {0, 0, 500};
    him.yaw = 0;
    r.w.soldiers[5] = him;
    struct Case {
        float his_z, distance, yaw_offset;
        float x, z;
    };
    const Case cases[] = {
        {500, 650, 180, 0, -150},
        {500, 650, 90, 650, 500},
        // Toward the wall: the ray meets it 800 of 900 cm out, the spot
        // comes in to (800/900 - 0.1) of the distance.
        {500, 900, 180, 0, 500 - 900 * (800.0f / 900 - 0.1f)},
        // Met at 0.3 of the way: the factor stays at 0.25.
        {-150, 500, 180, 0, -150 - 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.his_z << " " << c.distance << " " << c.yaw_offset);
        r.w.soldiers[5].position = {0, 0, c.his_z};
        ASSERT_TRUE(r.w.autotest_aim_at_nearest({c.distance, 0, 0}, c.yaw_offset, aim));
        EXPECT_EQ(r.w.nearest_id, 5u);
        EXPECT_NEAR(r.w.move.pos.x, c.x, 0.05f);
        EXPECT_NEAR(r.w.move.pos.z, c.z, 0.05f);
        EXPECT_NEAR(r.w.move.pos.y, 0, 0.5f);
        const float dx = 0 - c.x, dz = c.his_z - c.z;
        EXPECT_NEAR(r.w.yaw, std::atan2(dx, dz) * to_degrees, 0.01f);
        EXPECT_NEAR(aim, std::atan2(110 - r.w.move.pos.y - r.w.tuning.stand_eye, std::hypot(dx, dz)) * to_degrees, 0.01f);
        EXPECT_EQ(aim, r.w.pitch);
    }
    // A dead local soldier does not move.
    r.w.alive = false;
    const tln::MoveState before = r.w.move;
    EXPECT_FALSE(r.w.autotest_aim_at_nearest({650, 0, 0}, 90, aim));
    EXPECT_EQ(r.w.move, before);
}

TEST_F(Probes, LargestZoneTakesTheNearestSpawnThatSeesIt)
{
    EXPECT_FALSE(r.w.autotest_largest_zone()); // no zones
    cv::MapZone huge_but_off, small, largest;
    huge_but_off.min = {3000, 0, 3000}, huge_but_off.max = {5000, 100, 5000};
    small.min = {-3010, 0, 2990}, small.max = {-2990, 100, 3010}, small.active = 1;
    // Corners in the other order: 200 x 200 around (0, 50, -600), behind the wall.
    largest.min = {100, 100, -500}, largest.max = {-100, 0, -700}, largest.active = 1;
    r.w.renderer.zones = {huge_but_off, small, largest};

    auto spawn_at = [](eng::Vec3 p) {
        cv::MapSpawn s;
        s.position = p;
        return s;
    };
    r.w.map->spawns = {
        spawn_at({0, 50, -200}),    // nearest, but the wall is between
        spawn_at({3000, 50, -900}), // sees it, far
        spawn_at({0, 50, -1500}),   // sees it, nearer: the one
        spawn_at({4000, 50, 4000}), // beside the zone that is off
        spawn_at({-3000, 50, 3000}), // beside the small zone
    };
    for (int k = 0; k < 9; ++k) r.w.weapon_state[k] = 3;
    ASSERT_TRUE(r.w.autotest_largest_zone());
    EXPECT_NEAR(r.w.move.pos.x, 0, 0.01f);
    EXPECT_NEAR(r.w.move.pos.z, -1500, 0.01f);
    EXPECT_NEAR(r.w.move.pos.y, 0, 0.5f);
    EXPECT_EQ(r.w.move_prev, r.w.move);
    // On the 2-degree grid, the nearest view of the target 70 cm up.
    const float exact_pitch = std::atan2(70 - r.w.move.pos.y - r.w.tuning.stand_eye, 900.0f) * to_degrees;
    EXPECT_EQ(r.w.yaw, 0);
    EXPECT_LE(std::fabs(r.w.pitch - exact_pitch), 1.0f);
    EXPECT_EQ(std::fmod(r.w.pitch, 2.0f), 0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r.w.weapon_state[k], 3) << k;
    for (int k = 5; k < 9; ++k) EXPECT_EQ(r.w.weapon_state[k], 0) << k; // recoil

    // Without spawns there is nowhere to stand.
    r.w.map->spawns.clear();
    EXPECT_FALSE(r.w.autotest_largest_zone());
}

TEST_F(Probes, ProbeItemStandsAtTheFirstClearSpotOfTheFirstObjectThatHasOne)
{
    // A closed room around (2000, 2000) of 200 cm half width, and a closet
    // around (-2000, 2000) that leaves no spot clear.
    r.w.collision = floor_wall_and_rooms({{2000, 2000, 200}, {-2000, 2000, 100}});
    auto object = [](uint8_t kind, eng::Vec3 p) {
        tln::GameWorld::ModeObjective o;
        o.kind = kind;
        o.position = p;
        return o;
    };
    r.w.objectives = {
        object(3, {0, 0, -700}),        // behind the wall
        object(5, {2000, 0, 2000}),     // in the room
        object(7, {-2000, 0, 2000}),    // in the closet
        object(7, {1000, 0, -1000}),    // in the open
    };
    struct Case {
        uint8_t kind;
        eng::Vec3 at; // of the object
        eng::Vec3 spot;
    };
    const float d = 450 * std::sqrt(0.5f);
    const Case cases[] = {
        // Straight out along +z crosses the wall; 45 degrees on is clear.
        {3, {0, 0, -700}, {d, 0, -700 + d}},
        // 450 and 300 cm lie outside the room's walls; 180 cm along +z is in.
        {5, {2000, 0, 2000}, {2000, 0, 2180}},
        // The closet has nothing; the next object of that kind does.
        {7, {1000, 0, -1000}, {1000, 0, -550}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        float aim = 99;
        ASSERT_TRUE(r.w.autotest_probe_item(c.kind, aim));
        EXPECT_NEAR(r.w.move.pos.x, c.spot.x, 0.05f);
        EXPECT_NEAR(r.w.move.pos.z, c.spot.z, 0.05f);
        EXPECT_NEAR(r.w.move.pos.y, 0, 0.5f);
        const eng::Vec3 to{c.at.x - c.spot.x, 0, c.at.z - c.spot.z};
        EXPECT_NEAR(r.w.yaw, std::atan2(to.x, to.z) * to_degrees, 0.01f);
        EXPECT_NEAR(aim, std::atan2(-r.w.move.pos.y - r.w.tuning.stand_eye, std::hypot(to.x, to.z)) * to_degrees, 0.01f);
        EXPECT_EQ(aim, r.w.pitch);
    }
    // No object of the kind, or only the closet: false, and he stays.
    r.w.objectives.pop_back();
    const tln::MoveState before = r.w.move;
    float aim = 0;
    EXPECT_FALSE(r.w.autotest_probe_item(9, aim));
    EXPECT_FALSE(r.w.autotest_probe_item(7, aim));
    EXPECT_EQ(r.w.move, before);
}

TEST_F(Probes, NearestEnemyIsTheNearestShownUndead)
{
    auto soldier_at = [](eng::Vec3 p, float yaw) {
        tln::GameWorld::Soldier s;
        s.alive = true;
        s.position = p;
        s.yaw = yaw;
        return s;
    };
    auto role = [](uint32_t id, uint8_t r) {
        tln::GameWorld::ModePlayer p;
        p.player = id;
        p.role = r;
        return p;
    };
    r.w.soldiers[2] = soldier_at({0, 0, 50}, 0);      // a human beside him
    r.w.soldiers[3] = soldier_at({0, 0, 60}, 0);      // an undead hidden from him
    r.w.soldiers[3].hidden = true;
    r.w.soldiers[4] = soldier_at({0, 0, 70}, 0);      // a dead host zombie
    r.w.soldiers[4].alive = false;
    r.w.soldiers[5] = soldier_at({0, 0, -100}, 180);  // the nearest undead, facing the wall
    r.w.soldiers[6] = soldier_at({0, 0, 2000}, 0);    // a host zombie farther out
    r.w.soldiers[7] = soldier_at(r.w.move.pos, 0);    // his own entry
    r.w.mode_players = {role(2, 0), role(3, 3), role(4, 2), role(5, 3), role(6, 2), role(7, 3)};

    ASSERT_TRUE(r.w.nearest_enemy());
    // 180 and 225 degrees lead through the wall; 270 is the first clear.
    EXPECT_NEAR(r.w.move.pos.x, -320, 0.05f);
    EXPECT_NEAR(r.w.move.pos.z, -100, 0.05f);
    EXPECT_NEAR(r.w.move.pos.y, 0, 0.5f);
    EXPECT_NEAR(r.w.yaw, 90, 0.01f);
    EXPECT_NEAR(r.w.pitch, std::atan2(110 - r.w.move.pos.y - r.w.tuning.stand_eye, 320.0f) * to_degrees, 0.01f);

    // Without the undead near him the host zombie farther out is taken.
    r.w.soldiers[5].alive = false;
    ASSERT_TRUE(r.w.nearest_enemy());
    EXPECT_NEAR(r.w.move.pos.z, 2320, 0.05f);

    // No undead alive: false.
    r.w.soldiers[6].alive = false;
    const tln::MoveState before = r.w.move;
    EXPECT_FALSE(r.w.nearest_enemy());
    EXPECT_EQ(r.w.move, before);

    // The other side: the human beside him, never an undead nor himself.
    r.w.soldiers[5].alive = true;
    r.w.soldiers[8] = soldier_at({0, 0, -3000}, 0); // a human of no entry yet
    ASSERT_TRUE(r.w.nearest_enemy(false));
    EXPECT_NEAR(r.w.move.pos.z, 50 + 320, 0.05f);
    r.w.soldiers[2].alive = false;
    ASSERT_TRUE(r.w.nearest_enemy(false));
    EXPECT_NEAR(r.w.move.pos.z, -3000 + 320, 0.05f);
}

} // namespace
