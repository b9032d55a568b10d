// The fixture the main walk stands on: the map "crossroad" it makes its room
// on, which must load whole, give both teams a spawn on open ground, offer
// Team Deathmatch first among the walk's modes and keep a wall within the
// walk's 30 m reach; and the pictures its pages ask for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "data/game_data.h"
#include "data/names.h"
#include "data/map.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/image.h"
#include "eng/tests/temp_folder.h"
#include "game/rules/maps.h"

namespace tln::autotest {
namespace {

struct WalkFixture : testing::Test {
    engtest::TempFolder temp{"walk-fixture"};
    cv1::data::GameData data;
    std::optional<cv::Map> map;
    void SetUp() override
    {
        ASSERT_FALSE(temp.path.empty());
        std::string error;
        ASSERT_TRUE(cvtest::write_corvane_fixture(temp.path, &error)) << error;
        ASSERT_TRUE(cvtest::write_walk_fixture(temp.path));
        ASSERT_TRUE(data.set_root(temp.path));
        map = cv::load_map(data, "crossroad", 7, &error);
        ASSERT_TRUE(map) << error;
    }
    float ground_below(eng::Vec3 p) const
    {
        const eng::CollisionHit hit = map->collision->ray_cast({p.x, 200, p.z}, {p.x, -200, p.z});
        return hit.fraction < 1 ? hit.point.y : NAN;
    }
};

TEST_F(WalkFixture, CrossroadIsListedAndTeamDeathmatchIsItsFirstMode)
{
    bool listed = false;
    for (const cv::MapListEntry& entry : cv::list_maps(data)) listed = listed || entry.name == "crossroad";
    EXPECT_TRUE(listed);
    const MapGameTypes types = map_game_types(*map);
    // The walk's room takes the first of these whose list holds the map.
    int first = -1;
    for (int mode : {1, 11, 10, 6, 9, 0})
        if (first < 0 && map_supports_mode(mode, types)) first = mode;
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(is_horror_map("crossroad"));
    EXPECT_TRUE(types.red_spawns && types.blue_spawns);
}

TEST_F(WalkFixture, BothTeamsSpawnOnFlatGroundWithRoomToWalk)
{
    ASSERT_TRUE(map->collision);
    int red = 0, blue = 0;
    for (const cv::MapSpawn& spawn : map->spawns) {
        (spawn.team == 0 ? red : blue) += spawn.team < 2;
        EXPECT_NEAR(ground_below(spawn.position), 0.0f, 0.5f) << spawn.name;
        // A second's run (the pad test wants 1.5 to 6 m) ahead of the spawn is clear.
        const float yaw = spawn.yaw * float(M_PI) / 180;
        const eng::Vec3 from{spawn.position.x, 90, spawn.position.z};
        const eng::Vec3 ahead{from.x + std::sin(yaw) * 700, 90, from.z + std::cos(yaw) * 700};
        const eng::Vec3 behind{from.x - std::sin(yaw) * 700, 90, from.z - std::cos(yaw) * 700};
        const bool open_ahead = map->collision->ray_cast(from, ahead).fraction == 1;
        const bool open_behind = map->collision->ray_cast(from, behind).fraction == 1;
        EXPECT_TRUE(open_ahead || open_behind) << spawn.name << " has 7 m of street on one side";
    }
    EXPECT_GE(red, 1);
    EXPECT_GE(blue, 1);
    EXPECT_LT(map->bounds_max.x - map->bounds_min.x, 3000.0f) << "small";
    EXPECT_LT(map->bounds_max.y - map->bounds_min.y, 500.0f) << "flat";
}

TEST_F(WalkFixture, AWallStandsWithinReachEveryWay)
{
    // Stage 65 marks the wall ahead within 30 m; from the crossing and the
    // spawns every heading meets one.
    std::vector<eng::Vec3> spots = {{0, 150, 0}};
    for (const cv::MapSpawn& spawn : map->spawns) spots.push_back({spawn.position.x, 150, spawn.position.z});
    for (const eng::Vec3& p : spots)
        for (int degrees = 0; degrees < 360; degrees += 30) {
            const float a = float(degrees) * float(M_PI) / 180;
            const eng::Vec3 to{p.x + std::sin(a) * 3000, 150, p.z + std::cos(a) * 3000};
            EXPECT_LT(map->collision->ray_cast(p, to).fraction, 1.0f) << p.x << ", " << p.z << " at " << degrees;
        }
}

TEST_F(WalkFixture, ThePicturesThePagesAskForDecodeAndAreNotFlat)
{
    const struct {
        cv1::data::LibraryId library;
        const char* key;
    } pictures[] = {
        {cv1::data::LibraryId::lobby, "cv.jpg"},
        {cv1::data::LibraryId::lobby, "cv_m_crossroad.jpg"},
        {cv1::data::LibraryId::menu, "load/cv_l_crossroad.jpg"},
    };
    for (const auto& p : pictures) {
        const std::optional<std::vector<uint8_t>> bytes = data.read_named(int(p.library), p.key);
        ASSERT_TRUE(bytes) << p.key;
        eng::Image image;
        ASSERT_TRUE(eng::decode_image(bytes->data(), bytes->size(), image, nullptr)) << p.key;
        bool two_colours = false;
        for (size_t i = 4; i < image.pixels.size() && !two_colours; i += 4)
            two_colours = std::memcmp(&image.pixels[0], &image.pixels[i], 3) != 0;
        EXPECT_TRUE(two_colours) << p.key;
    }
    EXPECT_EQ(map->loading_picture, "cv_l_crossroad.jpg");
    EXPECT_EQ(map->textures.size(), 2u) << "the ground and the wall pictures";
}

} // namespace
} // namespace tln::autotest
