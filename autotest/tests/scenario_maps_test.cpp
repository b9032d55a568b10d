// The maps the game-modes and movement scenarios stand on, read back from
// a written fixture folder: each row's map offers the row's game type (the
// server would otherwise play another map) and holds what the row's probe
// stands at; and the soldier's own movement rules carry him up the ladder
// past 600 cm and down again, and up the stairs more than 250 cm in the
// time the stairs row gives him, on the fixture's geometry.
#include "data/tests/fixtures/scenario_maps.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "autotest/scenarios/modes.h"
#include "data/game_data.h"
#include "data/map.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "game/rules/maps.h"
#include "game/rules/movement.h"
#include "game/rules/weapons.h"
#include "server/maps/cache.h"

namespace {

namespace at = tln::autotest;

// The local soldier's movement step, as the match world runs it.
constexpr float local_step = 1.0f / 64.0f;

struct ScenarioMaps : testing::Test {
    static inline std::unique_ptr<engtest::TempFolder> folder;
    static inline std::unique_ptr<cv1::data::GameData> data;
    static void SetUpTestSuite()
    {
        folder = std::make_unique<engtest::TempFolder>("scenario_maps");
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder->path));
        ASSERT_TRUE(cvtest::write_walk_fixture(folder->path));
        ASSERT_TRUE(cvtest::write_scenario_map_fixture(folder->path));
        data = std::make_unique<cv1::data::GameData>();
        ASSERT_TRUE(data->set_root(folder->path));
    }
    static void TearDownTestSuite()
    {
        data.reset();
        folder.reset();
    }
    static std::optional<cv::Map> load(const std::string& name)
    {
        std::string error;
        std::optional<cv::Map> map = cv::load_map(*data, name, 7, &error);
        EXPECT_TRUE(map) << name << ": " << error;
        return map;
    }
};

// What the server builds each probed objective kind from.
bool holds_probe(const cv::Map& map, uint8_t kind)
{
    const auto non_bomb = [](const cv::MapObject& o) { return o.kind != "bomb"; };
    switch (kind) {
    case 0: return std::count_if(map.objects.begin(), map.objects.end(), [](auto& o) { return o.kind == "bomb"; }) > 0;
    case 2: return std::any_of(map.objects.begin(), map.objects.end(), non_bomb) && !map.evacuations.empty();
    case 4: return !map.evacuations.empty();
    case 5: return !map.water_marks.empty();
    case 7: return !map.npc_spawns.empty();
    default: return false;
    }
}

TEST_F(ScenarioMaps, EveryModeRowsMapOffersItsGameTypeAndWhatItsProbeLooksFor)
{
    for (const at::ModeCase& row : at::mode_cases) {
        const std::optional<cv::Map> map = load(row.map);
        if (!map) continue;
        EXPECT_TRUE(tln::map_supports_mode(row.mode, tln::map_game_types(*map))) << row.map;
        if (row.probe != at::no_probe) {
            EXPECT_TRUE(holds_probe(*map, row.probe)) << row.map;
        }
        EXPECT_TRUE(map->collision) << row.map;
        EXPECT_TRUE(map->visuals) << row.map;
        // Every spawn stands on ground, so no one falls out of the map.
        for (const cv::MapSpawn& s : map->spawns) {
            const eng::Vec3 ground = tln::ground_below({}, *map->collision, s.position);
            EXPECT_NEAR(ground.y, s.position.y, 1.0f) << row.map << " " << s.name;
        }
    }
    for (const char* name : {"nuclear", "snowcamp", "killhouse"}) {
        const std::optional<cv::Map> map = load(name);
        ASSERT_TRUE(map);
        EXPECT_TRUE(tln::map_supports_mode(1, tln::map_game_types(*map))) << name;
    }
}

// The server plays another map, without a word, when the one asked for does
// not offer the room's game type: each row must get its own.
TEST_F(ScenarioMaps, TheServerPlaysEveryRowOnItsOwnMap)
{
    tlns::MapCache cache;
    ASSERT_TRUE(cache.set_folder(folder->path));
    uint64_t rng = 0x9E3779B97F4A7C15ull;
    const tln::GamesConfig every_game;
    for (const at::ModeCase& row : at::mode_cases)
        EXPECT_EQ(cache.pick_map(row.mode, row.map, rng, every_game, {}), row.map) << row.label;
    for (const at::MovementCase& row : at::movement_cases)
        EXPECT_EQ(cache.pick_map(1, row.map, rng, every_game, {}), row.map) << row.label;
    for (const char* name : {"nervegas", "villagehorror", "pirateship", "nuclear"}) {
        const std::shared_ptr<const tlns::ServerMap> map = cache.get_blocking(name);
        ASSERT_TRUE(map) << name;
    }
}

TEST_F(ScenarioMaps, SnowcampIsSnowUnderfoot)
{
    const std::optional<cv::Map> map = load("snowcamp");
    ASSERT_TRUE(map);
    for (const cv::MapSpawn& s : map->spawns) {
        const eng::CollisionHit hit =
            map->collision->ray_cast({s.position.x, 50, s.position.z}, {s.position.x, -50, s.position.z});
        ASSERT_LT(hit.fraction, 1.0f);
        EXPECT_EQ(hit.layer, 6) << s.name; // Snow
    }
}

struct Walker {
    const eng::CollisionTree& tree;
    tln::MoveTuning tuning;
    tln::MoveState state;
    float speed = 1;
    double time = 0;

    Walker(const eng::CollisionTree& t, eng::Vec3 at) : tree(t)
    {
        state.pos = tln::ground_below(tuning, tree, at);
        state.on_ground = 1;
        const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
        if (rifle) speed = rifle->move_speed;
    }
    // Steps until `done` or `seconds` have passed; true when done.
    template <typename Done>
    bool walk(float yaw, float pitch, uint16_t buttons, double seconds, Done done)
    {
        const tln::MoveInput input{yaw, pitch, {1, 0}, buttons};
        for (double end = time + seconds; time < end; time += local_step) {
            tln::Movement::step(state, input, tuning, tree, local_step, speed);
            if (done()) return true;
        }
        return false;
    }
};

TEST_F(ScenarioMaps, TheLadderOnMissileClimbsPastSixMetresAndBackDown)
{
    const std::optional<cv::Map> map = load("missile");
    ASSERT_TRUE(map);
    Walker w(*map->collision, cvtest::ladder_spot);
    const float start = w.state.pos.y;
    auto up = [&] { return w.state.pos.y - start; };
    bool climbed_on_it = false;
    // The row's own limits: 300 cm on the ladder within 8 s, then off its top
    // above 600 cm within 8 s more.
    EXPECT_TRUE(w.walk(0, 40, 0, 8, [&] { return w.state.on_ladder && up() > 300; }));
    climbed_on_it = w.state.on_ladder;
    EXPECT_TRUE(w.walk(0, 40, 0, 8, [&] { return w.state.on_ground && !w.state.on_ladder && up() > 600; }))
        << up();
    EXPECT_TRUE(climbed_on_it);
    // Back to the edge walking, looking down: onto the ladder and down it.
    bool on_ladder_again = false;
    EXPECT_TRUE(w.walk(180, -60, tln::move_walk, 10, [&] {
        on_ladder_again = on_ladder_again || w.state.on_ladder;
        return on_ladder_again && w.state.on_ground && !w.state.on_ladder && up() < 60;
    })) << up();
    EXPECT_TRUE(on_ladder_again);
}

TEST_F(ScenarioMaps, TheStairsOnNuclearRiseMoreThanTwoAndAHalfMetresInTheRowsTime)
{
    const std::optional<cv::Map> map = load("nuclear");
    ASSERT_TRUE(map);
    Walker w(*map->collision, cvtest::stairs_spot);
    const float start = w.state.pos.y;
    // The row measures from its placement: 0.42 s to its run photograph, then 1.6 s.
    w.walk(0, 0, 0, 0.45 + 1.6, [] { return false; });
    EXPECT_GT(w.state.pos.y - start, 250.0f);
    EXPECT_TRUE(w.state.on_ground);
}

} // namespace
