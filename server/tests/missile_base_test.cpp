// Missile Base, the default map of a Training room, as the run fixture lays
// it out (the data scripts/run plays on without a Corvane folder): personal
// spawns apart from each other on its floor, a hall that no walk, run or
// jump leaves, from the middle or from the top of the ladder tower, and a
// Training match whose six targets come in away from the player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "data/tests/fixtures/scenario_maps.h"
#include "game/proto/match.h"
#include "game/rules/movement.h"
#include "server/maps/server_map.h"
#include "server/match/match.h"
#include "server/match/spawns.h"
#include "server/tests/seated_rig.h"
#include "server/tests/temp_folder.h"

namespace tlns {
namespace {

constexpr uint8_t personal = 2;
constexpr float step_seconds = 1.0f / 64.0f; // the soldier's movement step

const std::string& run_fixture()
{
    static test::TempFolder folder;
    static const bool written = cvtest::write_run_fixture(folder.path());
    static const std::string path = written ? folder.path() : std::string();
    return path;
}

std::shared_ptr<const ServerMap> missile()
{
    static cv1::data::GameData data;
    static const std::shared_ptr<const ServerMap> map =
        data.set_root(run_fixture()) ? ServerMap::build(data, "missile") : nullptr;
    return map;
}

std::vector<cv::MapSpawn> personal_spawns(const ServerMap& map)
{
    std::vector<cv::MapSpawn> out;
    for (const cv::MapSpawn& s : map.spawns)
        if (s.team == personal) out.push_back(s);
    return out;
}

float distance(eng::Vec3 a, eng::Vec3 b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

TEST(MissileBase, PersonalSpawnsStandApartOnItsFloor)
{
    ASSERT_FALSE(run_fixture().empty());
    const std::shared_ptr<const ServerMap> map = missile();
    ASSERT_TRUE(map);
    const std::vector<cv::MapSpawn> spawns = personal_spawns(*map);
    // Training's six targets and the player, each in a place of his own.
    ASSERT_GE(spawns.size(), 7u);
    const tln::MoveTuning tuning;
    for (size_t i = 0; i < spawns.size(); ++i) {
        const eng::Vec3 ground = tln::ground_below(tuning, map->world, spawns[i].position);
        EXPECT_NEAR(ground.y, spawns[i].position.y, 1.0f) << spawns[i].name << " stands on nothing";
        for (size_t j = i + 1; j < spawns.size(); ++j)
            EXPECT_GT(distance(spawns[i].position, spawns[j].position), 100.0f)
                << spawns[i].name << " and " << spawns[j].name << " overlap";
    }
}

TEST(MissileBase, NoWalkRunOrJumpLeavesTheHall)
{
    const std::shared_ptr<const ServerMap> map = missile();
    ASSERT_TRUE(map);
    const std::vector<cv::MapSpawn> spawns = personal_spawns(*map);
    ASSERT_FALSE(spawns.empty());
    const tln::MoveTuning tuning;
    // From a spawn in the middle, and from the top of the ladder tower, the
    // highest point a soldier reaches, from where a jump carries furthest.
    const struct {
        const char* from;
        eng::Vec3 at;
        float stands_at; // the height he stands at there
    } starts[] = {
        {"the first personal spawn", spawns.front().position, spawns.front().position.y},
        {"the tower's top",
         {cvtest::ladder_spot.x, cvtest::ladder_top + 50, cvtest::ladder_spot.z + 330},
         cvtest::ladder_top},
    };
    for (const auto& start : starts) {
        const eng::Vec3 ground = tln::ground_below(tuning, map->world, start.at);
        ASSERT_NEAR(ground.y, start.stands_at, 1.0f) << start.from;
        for (int heading = 0; heading < 16; ++heading) {
            const float yaw = 22.5f * float(heading);
            const bool jumping = heading % 2 == 1;
            tln::MoveState state;
            state.pos = ground;
            state.on_ground = 1;
            tln::MoveInput input;
            input.yaw = yaw;
            input.move[0] = 1;
            input.buttons = jumping ? tln::move_jump : 0;
            float lowest = state.pos.y, furthest = 0;
            // Twenty seconds at a run: 150 m, far past any wall of the hall.
            for (int step = 0; step < 20 * 64; ++step) {
                tln::Movement::step(state, input, tuning, map->world, step_seconds, 1.0f);
                lowest = std::min(lowest, state.pos.y);
                furthest =
                    std::max(furthest, std::hypot(state.pos.x - ground.x, state.pos.z - ground.z));
            }
            EXPECT_GT(furthest, 300.0f)
                << "from " << start.from << " at " << yaw << " degrees: he never got going";
            EXPECT_GT(lowest, -1.0f)
                << "from " << start.from << " at " << yaw
                << (jumping ? " degrees, jumping" : " degrees") << ": he fell off the map, at ("
                << state.pos.x << " " << state.pos.y << " " << state.pos.z << ")";
        }
    }
}

// A Training room of one soldier on Missile Base: its six targets come in
// on the floor, none where the soldier comes in.
class MissileTraining : public test::SeatedRig, public ::testing::WithParamInterface<int64_t> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(run_fixture().empty());
        ServerOptions o = test::seated_options(dir);
        o.data_dir = run_fixture();
        start(o);
        server.forced_match_seed = GetParam();
    }
};

TEST_P(MissileTraining, TheTargetsComeInAwayFromThePlayer)
{
    test::TestPlayer& soldier = this->soldier("Rookie");
    tln::proto::RoomSettings settings;
    settings.mode = game_mode::trn;
    settings.map = "missile";
    settings.max_players = 16;
    settings.time_limit = 10;
    settings.bots = 6;
    settings.bot_level = 3;
    Room* room = start_match(settings, 1);
    ASSERT_NE(room, nullptr);
    Match* match = room->match.get();
    soldier.send(tln::proto::encode_empty(tln::proto::Msg::LoadDone), rig.t);
    ASSERT_TRUE(rig.run_until([&] {
        if (match->state != Match::State::playing || !match->map) return false;
        size_t alive = 0;
        for (const auto& [id, p] : match->players)
            alive += p.alive;
        return alive == 7;
    }));
    ASSERT_EQ(match->map->name, "missile");

    // Where the soldier's own client puts him: his spawn's number into the
    // personal spawns, as the map lists them.
    tln::proto::Spawn own;
    bool spawned = false;
    for (const eng::net::Bytes& m : soldier.received) {
        tln::proto::Spawn s;
        if (tln::proto::decode_spawn(m, s) && uint32_t(s.id) == links[0]) own = s, spawned = true;
    }
    ASSERT_TRUE(spawned);
    ASSERT_FALSE(own.placed);
    const std::vector<cv::MapSpawn> spawns = personal_spawns(*match->map);
    ASSERT_FALSE(spawns.empty());
    const eng::Vec3 at = spawns[own.spawn % spawns.size()].position;

    const tln::MoveTuning tuning;
    size_t targets = 0;
    for (const auto& [id, p] : match->players) {
        if (!p.is_bot()) continue;
        ++targets;
        const eng::Vec3 ground = tln::ground_below(tuning, match->map->world, p.position);
        EXPECT_NEAR(ground.y, p.position.y, 1.0f) << p.name << " is not on the floor";
        // Two bodies 36 cm wide, and room to walk between them.
        EXPECT_GT(std::hypot(p.position.x - at.x, p.position.z - at.z), 100.0f)
            << p.name << " comes in on the soldier, at (" << at.x << " " << at.z << ")";
    }
    EXPECT_EQ(targets, 6u);
}

// The soldier's spawn takes a draw of the match's generator: a few seeds.
INSTANTIATE_TEST_SUITE_P(Seeds, MissileTraining, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8));

} // namespace
} // namespace tlns
