// One bot's decision step on a flat 100 m square (200 x 200 cells of
// 50 cm) with a 2 m plateau 1 m high in the far corner that one can drop
// from but not climb: a bot in a fight (aim, clear-shot ray, strafe, move),
// a bot walking a long path (steer and move, its searches spread out), and
// a step whose path search goes to a goal on the plateau, which searches
// the floor's whole region before it fails (a zombie chasing a soldier
// who stands up there searches again every 0.4 s), now answered by the
// grid's reachability before any search; and that reachability's build.
#include <benchmark/benchmark.h>

#include <memory>

#include "data/map.h"
#include "game/nav/nav_grid.h"
#include "game/nav/nav_reach.h"
#include "server/match/match.h"
#include "server/server.h"
#include "server/maps/server_map.h"

namespace {

std::shared_ptr<const tlns::ServerMap> square()
{
    static const std::shared_ptr<const tlns::ServerMap> map = [] {
        cv::Map m;
        m.name = "square";
        m.mission = "destroy";
        std::vector<eng::Vec3>& v = m.geometry.vertices;
        std::vector<uint32_t>& idx = m.geometry.indices;
        auto quad = [&](eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d) {
            const uint32_t i = uint32_t(v.size());
            v.insert(v.end(), {a, b, c, d});
            idx.insert(idx.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
        };
        auto floor = [&](float x0, float z0, float x1, float z1, float y) {
            quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0});
        };
        floor(0, 0, 10000, 10000, 0);
        floor(9700, 9700, 9900, 9900, 100);
        quad({9700, 0, 9700}, {9700, 100, 9700}, {9900, 100, 9700}, {9900, 0, 9700});
        quad({9900, 0, 9700}, {9900, 100, 9700}, {9900, 100, 9900}, {9900, 0, 9900});
        quad({9900, 0, 9900}, {9900, 100, 9900}, {9700, 100, 9900}, {9700, 0, 9900});
        quad({9700, 0, 9900}, {9700, 100, 9900}, {9700, 100, 9700}, {9700, 0, 9700});
        m.geometry.layers.assign(idx.size() / 3, 8);
        m.spawns.push_back({0, {500, 0, 500}, 0, "red"});
        m.spawns.push_back({1, {9500, 0, 9000}, 0, "blue"});
        return tlns::ServerMap::build_from(std::move(m), "square", 0);
    }();
    return map;
}

struct Rig {
    tlns::Server server;
    tlns::Room room;
    std::unique_ptr<tlns::Match> match;

    explicit Rig(uint8_t mode)
    {
        room.number = 1;
        room.settings.mode = mode;
        match = std::make_unique<tlns::Match>(server, room, "square");
        match->map = square();
        match->state = tlns::Match::State::playing;
    }

    tlns::MatchPlayer& add(uint32_t id, uint8_t team, eng::Vec3 at, bool bot)
    {
        tlns::MatchPlayer& p = match->players[id];
        p.id = id;
        p.team = team;
        p.loaded = p.alive = 1;
        p.health = 1'000'000;
        p.loadout = tln::Loadout::unpack(tln::default_loadout());
        p.position = tln::ground_below(match->tuning, match->map->world, at);
        p.input_flags = 0x5;
        if (bot) {
            p.brain = std::make_shared<tlns::BotBrain>();
            p.brain->level = 1;
            p.brain->rng = id;
            p.motion.pos = p.position;
        }
        return p;
    }
};

constexpr double step = 1.0 / 30.0;

void BM_ThinkBotFighting(benchmark::State& state)
{
    Rig rig(1);
    tlns::MatchPlayer& bot = rig.add(0x80000001u, 0, {5000, 0, 5000}, true);
    tlns::MatchPlayer& enemy = rig.add(1, 1, {5000, 0, 6500}, false);
    double now = 100;
    for (auto _ : state) {
        bot.sight[enemy.id] = now + 1;
        rig.match->think_bot(bot, step, now);
        now += step;
        // Strafing wanders; keep the fight in the middle of the square.
        if (bot.motion.pos.x < 4000 || bot.motion.pos.x > 6000) {
            bot.motion.pos = bot.position = {5000, bot.motion.pos.y, 5000};
        }
    }
    state.counters["target"] = bot.brain->target == enemy.id ? 1 : 0;
}

void BM_ThinkBotWalking(benchmark::State& state)
{
    Rig rig(1);
    tlns::MatchPlayer& bot = rig.add(0x80000001u, 0, {500, 0, 500}, true);
    double now = 100;
    for (auto _ : state) {
        rig.match->think_bot(bot, step, now);
        now += step;
        // Back to the start well before it arrives, so it keeps walking.
        if (bot.motion.pos.x > 5000) {
            bot.motion = {};
            bot.motion.pos = bot.position = {500, 0.25f, 500};
            bot.brain->replan_at = 0;
        }
    }
    state.counters["path"] = double(bot.brain->follower.path.size());
}

void BM_ThinkBotGoalOutOfReach(benchmark::State& state)
{
    Rig rig(10);
    tlns::MatchPlayer& zombie = rig.add(0x80000001u, 0, {500, 0, 500}, true);
    zombie.role = tlns::role_zombie;
    zombie.horror_class = 1;
    rig.add(1, 1, {9800, 100, 9800}, false); // on the plateau
    double now = 100;
    for (auto _ : state) {
        zombie.brain->replan_at = 0;
        rig.match->think_bot(zombie, step, now);
        now += step;
    }
    state.counters["cells"] = double(square()->nav.cells.size());
    state.counters["path"] = double(zombie.brain->follower.path.size());
}

// What the match pays once per map before its first reach question.
void BM_NavReachBuild(benchmark::State& state)
{
    const tln::NavGrid& grid = square()->nav;
    tln::NavReach reach;
    for (auto _ : state) {
        reach.build(grid);
        benchmark::DoNotOptimize(reach.component.data());
    }
    state.counters["cells"] = double(grid.cells.size());
    state.counters["components"] = double(reach.next.size());
}

BENCHMARK(BM_ThinkBotFighting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThinkBotWalking)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThinkBotGoalOutOfReach)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavReachBuild)->Unit(benchmark::kMillisecond);

} // namespace
