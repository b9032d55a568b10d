// The late mode work of a match: the end-of-match report of a full room of
// 16 soldiers (12 humans with sellable weapons, 4 bots), built and written
// as the text the central service gets; and a Pirate Mode room of 16
// soldiers on loopback firing the pirate ship's six cannons.
//
// Pirate room: one iteration is one server tick at 1/120 s of server clock;
// the clients' side of a tick runs outside the timing. Six soldiers man the
// cannons and press fire every quarter second (a shot leaves every 3 s),
// sweeping their aim along the shores; the other ten walk the two shores in the cannons'
// line of fire. Counters:
//   player_tick   server time per tick divided by the 16 soldiers
//   balls         cannon balls in flight, on average over the ticks
//   shots/s, blasts/s, deaths/s   per second of server clock
//
// Cannon balls alone: one `update_cannons` of the longest tick (0.25 s, 30
// steps a ball) with 18 balls over the open sea, the most six cannons keep
// in the air at one shot every 3 s for 10 s, and 16 soldiers on the shores.
//
// Horror Mode 2 room: one iteration is one server tick at 1/120 s of server
// clock; the watcher's side runs outside the timing. Fifteen bots play on
// the arena and one human watches from the observers' side. Counters:
//   player_tick   server time per tick divided by the 16 players
//   skills/s, infections/s   skill-used and infection events per second of
//                 server clock, as the watcher hears them
//   undead        undead bots, on average over the ticks
//   rounds        rounds begun during the run
//   longest_ms    the longest single tick
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_server.h"
#include "eng/log.h"
#include "eng/net/client.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/server.h"
#include "server/tests/mode_map_fixture.h"
#include "server/tests/pirate_fixture.h"

namespace {

const tln::WeaponInfo* sellable(int slot)
{
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.slot == slot && tln::weapon_is_sellable(w) && !(w.id & 0x8000)) return &w;
    return nullptr;
}

// Only whether a player has a brain matters to the report.
std::shared_ptr<tlns::BotBrain> no_brain()
{
    static unsigned char storage[64] = {};
    return std::shared_ptr<tlns::BotBrain>(std::make_shared<char>(),
                                           reinterpret_cast<tlns::BotBrain*>(storage));
}

void BM_ReportOf16Players(benchmark::State& state)
{
    tlns::Server server;
    tlns::Room room;
    room.number = 1;
    room.settings.mode = 0;
    auto match = std::make_unique<tlns::Match>(server, room, "arena");
    match->started_unix = 1'700'000'000;
    match->round = 5;
    match->winner = 1;
    const tln::WeaponInfo* primary = sellable(tln::slot_primary);
    const tln::WeaponInfo* secondary = sellable(tln::slot_secondary);
    for (uint32_t i = 1; i <= 16; ++i) {
        tlns::MatchPlayer& p = match->players[i];
        p.id = i;
        p.team = uint8_t(i % 2);
        p.kills = uint16_t(i * 3), p.bot_kills = uint16_t(i), p.deaths = uint16_t(i * 2);
        p.shots = 400 + i, p.hits = 120 + i, p.score = uint16_t(i * 10);
        if (i > 12) {
            p.brain = no_brain();
            continue;
        }
        p.account_id = 5000 + i;
        if (primary) p.owned_loadout.weapons[0] = primary->id;
        if (secondary) p.owned_loadout.weapons[1] = secondary->id;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        for (auto& [id, p] : match->players) p.weapon_uses[0] = 300;
        const std::string text = match->build_report(400.0, 5, 1'700'000'400).dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ReportOf16Players)->Unit(benchmark::kMicrosecond);

// [SECTION] Pirate Mode room

namespace pirate {

constexpr uint32_t loopback = 0x7F000001;
constexpr size_t soldiers_in_room = 16;
constexpr size_t gunners = 6;
constexpr double tick_seconds = 1.0 / 120.0;
constexpr int ticks_per_input = 4; // 30 Hz
constexpr int ticks_per_fire = 30; // a Fire every 0.25 s

struct Soldier {
    std::unique_ptr<eng::net::Client> client;
    uint32_t link = 0;
    int32_t step = 0;
    uint64_t blasts = 0, shots = 0;
};

struct Room {
    std::string folder;
    tlns::Server server;
    std::vector<Soldier> soldiers;
    std::deque<tlns::Account> accounts;
    std::vector<eng::net::Event> events;
    tlns::Room* room = nullptr;
    double t = 100.0;

    ~Room()
    {
        server.shut_down();
        std::filesystem::remove_all(folder);
    }
    tlns::Match& match() { return *room->match; }

    // Gunner k stands behind cannon k; the others walk a shore, red on the
    // near one, blue on the far one, each in the line of the enemy cannons.
    eng::Vec3 where(size_t k) const
    {
        if (k < gunners) {
            const tln::Cannon& c = tln::map_cannons("pirateship")[k];
            return {c.position.x - 60 * c.facing.x, c.position.y - 2.5f, c.position.z};
        }
        const float swing = std::sin(float(t) * 0.4f + float(k)) * 4500.0f;
        const bool near_shore = k % 2 == 0;
        return {swing, 0, near_shore ? -225.0f : -3500.0f};
    }

    bool start()
    {
        if (!server.start(bench_server_options("tln-bench-pirate-", folder))) return false;
        const uint16_t port = server.host.socket.local_port;
        for (size_t i = 0; i < soldiers_in_room; ++i) {
            Soldier& s = soldiers.emplace_back();
            s.client = std::make_unique<eng::net::Client>();
            s.client->connect({loopback, port}, tln::proto::protocol_version, t);
        }
        for (int round = 0; round < 4000 && server.peers.size() < soldiers_in_room; ++round) {
            t += 0.01;
            pump();
            server.tick(t);
        }
        if (server.peers.size() != soldiers_in_room) return false;
        for (Soldier& s : soldiers)
            for (auto& [id, peer] : server.peers)
                if (server.host.peer_address(id).port == s.client->socket.local_port) s.link = id;

        auto made = std::make_unique<tlns::Room>();
        room = made.get();
        room->number = 1;
        room->channel = 11;
        room->settings.mode = 11;
        room->settings.max_players = 16;
        room->settings.goal = 0;         // no goal: the match lasts
        room->settings.time_limit = 255; // minutes
        room->host = soldiers[0].link;
        // The gunners of cannons 0, 2 and 3 are red, of 1, 4 and 5 blue;
        // the walkers alternate, red on the near shore.
        const uint8_t gunner_team[gunners] = {0, 1, 0, 0, 1, 1};
        for (size_t i = 0; i < soldiers_in_room; ++i) {
            tlns::Peer& peer = server.peers[soldiers[i].link];
            tlns::Account& a = accounts.emplace_back();
            a.id = 9100 + i;
            a.code_name = "Pirate" + std::to_string(i);
            a.force = 1;
            peer.state = 5;
            peer.account = &a;
            peer.channel = 11;
            peer.room = 1;
            room->seats.push_back({soldiers[i].link, 0, 0, 1});
            room->place_in_team(room->seats.back(),
                                i < gunners ? gunner_team[i] : uint8_t(i % 2));
        }
        server.rooms.emplace(1, std::move(made));
        server.start_room_match(*room, "pirateship");
        for (Soldier& s : soldiers)
            s.client->send(tln::proto::encode_empty(tln::proto::Msg::LoadDone), true);
        for (int i = 0; i < 600 && match().state != tlns::Match::State::playing; ++i)
            step(i);
        if (match().state != tlns::Match::State::playing) return false;
        // No data folder: the map comes in while playing and the round's
        // objects, the cannons among them, are laid then.
        match().map = tlns::test::pirate_ship_map();
        for (int i = 0; i < 240; ++i)
            step(i);
        size_t cannons = 0;
        for (const tlns::ModeObject& o : match().objects)
            cannons += o.kind == tlns::object_cannon;
        return cannons == gunners;
    }

    void pump()
    {
        for (Soldier& s : soldiers) {
            events.clear();
            s.client->poll(events, t);
            s.client->flush(t);
            for (const eng::net::Event& e : events) {
                if (e.kind != eng::net::Event::kMessage || e.bytes.empty()) continue;
                s.blasts += e.bytes[0] == uint8_t(tln::proto::Msg::GrenadeFx);
                s.shots += e.bytes[0] == uint8_t(tln::proto::Msg::CannonFx);
            }
        }
    }

    // The clients' half of tick `i`: Inputs, the gunners' CannonUse, delivery.
    void clients(int i)
    {
        for (size_t k = 0; k < soldiers.size(); ++k) {
            Soldier& s = soldiers[k];
            if ((i + int(k)) % ticks_per_input == 0) {
                tln::proto::Input input;
                input.step = ++s.step;
                input.position = where(k);
                input.state = tln::proto::soldier_on_ground;
                s.client->send(tln::proto::encode_input(input), false);
            }
            if (k < gunners && (i + int(k) * 5) % ticks_per_fire == 0) {
                const tln::Cannon& c = tln::map_cannons("pirateship")[k];
                // Sweeping between level and 13 degrees up, a little to the
                // side: the lower cannons' balls stay over their shore.
                const float up = 0.12f * (1.0f + std::sin(float(t) * 0.7f + float(k)));
                const float side = 0.04f * std::sin(float(t) * 0.3f + float(k));
                tln::proto::CannonUse take{uint8_t(tln::proto::CannonAction::take), uint8_t(k), {}};
                tln::proto::CannonUse fire{uint8_t(tln::proto::CannonAction::fire), uint8_t(k),
                                           {c.facing.x, up, side}};
                s.client->send(tln::proto::encode_cannon_use(take), true);
                s.client->send(tln::proto::encode_cannon_use(fire), true);
            }
        }
        pump();
    }

    void step(int i)
    {
        clients(i);
        t += tick_seconds;
        server.tick(t);
    }
};

} // namespace pirate

void BM_PirateRoomFiringCannons(benchmark::State& state)
{
    pirate::Room rig;
    if (!rig.start()) {
        state.SkipWithError("the pirate match did not start with its cannons");
        return;
    }
    // A few seconds first, so balls fly, soldiers fall and come back.
    for (int i = 0; i < 1200; ++i)
        rig.step(i);
    const uint64_t blasts_before = rig.soldiers[6].blasts, shots_before = rig.soldiers[6].shots;
    uint32_t kills_before = 0;
    for (const auto& [id, p] : rig.match().players)
        kills_before += p.deaths;
    int i = 0;
    double balls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.clients(i++);
        rig.t += pirate::tick_seconds;
        balls += double(rig.match().cannon_balls.size());
        state.ResumeTiming();
        rig.server.tick(rig.t);
    }
    const double seconds = double(i) * pirate::tick_seconds;
    uint32_t kills = 0;
    for (const auto& [id, p] : rig.match().players)
        kills += p.deaths;
    state.counters["player_tick"] = benchmark::Counter(
        double(pirate::soldiers_in_room),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["balls"] = i ? balls / double(i) : 0.0;
    state.counters["shots/s"] = double(rig.soldiers[6].shots - shots_before) / seconds;
    state.counters["blasts/s"] = double(rig.soldiers[6].blasts - blasts_before) / seconds;
    state.counters["deaths/s"] = double(kills - kills_before) / seconds;
}
BENCHMARK(BM_PirateRoomFiringCannons)->Unit(benchmark::kMicrosecond)->Iterations(3600);

void BM_CannonBallsLongestTick(benchmark::State& state)
{
    tlns::Server server;
    tlns::Room room;
    room.number = 1;
    room.settings.mode = 11;
    auto match = std::make_unique<tlns::Match>(server, room, "pirateship");
    match->map = tlns::test::pirate_ship_map();
    match->state = tlns::Match::State::playing;
    for (uint32_t i = 1; i <= 16; ++i) {
        tlns::MatchPlayer& p = match->players[i];
        p.id = i;
        p.team = uint8_t(i % 2);
        p.alive = 1;
        p.health = 100;
        p.position = {float(i) * 500.0f - 4000.0f, 0, i % 2 ? -225.0f : -3500.0f};
    }
    std::vector<tlns::CannonBall> balls(18);
    for (size_t k = 0; k < balls.size(); ++k) {
        balls[k].position = {-2000.0f - 150.0f * float(k), 1100, -2050};
        balls[k].velocity = {-1550, 100, 10.0f * float(k)};
        balls[k].shooter = uint32_t(k % 16) + 1;
        balls[k].team = uint8_t((k + 1) % 2);
    }
    double now = 100.0;
    for (auto _ : state) {
        state.PauseTiming();
        match->cannon_balls = balls;
        for (tlns::CannonBall& b : match->cannon_balls)
            b.launched = now;
        state.ResumeTiming();
        match->update_cannons(now + 0.25, 0.25);
        benchmark::DoNotOptimize(match->cannon_balls.data());
    }
    state.counters["balls_left"] = double(match->cannon_balls.size());
}
BENCHMARK(BM_CannonBallsLongestTick)->Unit(benchmark::kMicrosecond);

// [SECTION] Horror Mode 2 room

namespace horror {

constexpr uint32_t loopback = 0x7F000001;
constexpr size_t bots_in_room = 15;
constexpr double tick_seconds = 1.0 / 120.0;
constexpr uint8_t skill_used = 19;
constexpr uint8_t infected = 12;

// One human watches from the observers' side; fifteen bots play: the hosts
// drawn among them pick a class, hunt, claw and use their skills, the
// infected come back undead, and rounds end and begin again.
// The arena with a fence around its floor: bots strafe in their fights, and
// on the open floor's edge they would step off into the void and fall for
// the rest of the run, which would leave the room emptier than it plays.
std::shared_ptr<const tlns::ServerMap> fenced_arena()
{
    tlns::test::ArenaMesh m;
    m.mesh = tlns::test::arena_mesh();
    m.wall_z(-1000, -1000, 1000, 400);
    m.wall_z(1000, -1000, 1000, 400);
    m.wall_x(-1000, -1000, 1000, 400);
    m.wall_x(1000, -1000, 1000, 400);
    cv::Map map;
    map.name = "arena";
    if (!cv::read_world_script(tlns::test::arena_script(), "arena.xml", map, nullptr))
        return nullptr;
    map.geometry.vertices = m.mesh.vertices;
    map.geometry.indices = m.mesh.indices;
    map.geometry.layers = m.mesh.layers;
    return tlns::ServerMap::build_from(std::move(map), "arena", 0);
}

struct Room {
    std::string folder;
    tlns::Server server;
    std::unique_ptr<eng::net::Client> watcher;
    uint32_t link = 0;
    tlns::Account account;
    std::vector<eng::net::Event> events;
    tlns::Room* room = nullptr;
    double t = 100.0;
    uint64_t skills = 0, infections = 0;

    ~Room()
    {
        server.shut_down();
        std::filesystem::remove_all(folder);
    }
    tlns::Match& match() { return *room->match; }

    bool start()
    {
        if (!server.start(bench_server_options("tln-bench-horror-", folder))) return false;
        server.forced_match_seed = 5;
        watcher = std::make_unique<eng::net::Client>();
        watcher->connect({loopback, server.host.socket.local_port}, tln::proto::protocol_version,
                         t);
        for (int round = 0; round < 4000 && server.peers.empty(); ++round) {
            t += 0.01;
            pump();
            server.tick(t);
        }
        if (server.peers.size() != 1) return false;
        link = server.peers.begin()->first;

        auto made = std::make_unique<tlns::Room>();
        room = made.get();
        room->number = 1;
        room->channel = 11;
        room->settings.mode = 10; // Horror Mode 2
        room->settings.max_players = 16;
        room->settings.goal = 20;
        room->settings.time_limit = 255;
        room->settings.bots = uint8_t(bots_in_room);
        room->settings.bot_level = 2;
        room->host = link;
        tlns::Peer& peer = server.peers[link];
        account.id = 9100;
        account.code_name = "Watcher";
        peer.state = 5;
        peer.account = &account;
        peer.channel = 11;
        peer.room = 1;
        room->seats.push_back({link, 0, 0, 1});
        room->place_in_team(room->seats.back(), 3);
        server.rooms.emplace(1, std::move(made));
        server.start_room_match(*room, "arena");
        // No data folder: the map is built here, before the first round,
        // so the bots have their grid from their first spawn.
        match().map = fenced_arena();
        if (!match().map || match().map->nav.cells.empty()) return false;
        watcher->send(tln::proto::encode_empty(tln::proto::Msg::LoadDone), true);
        for (int i = 0; i < 600 && match().state != tlns::Match::State::playing; ++i)
            step();
        return match().state == tlns::Match::State::playing;
    }
    void pump()
    {
        events.clear();
        watcher->poll(events, t);
        watcher->flush(t);
        for (const eng::net::Event& e : events) {
            tln::proto::ModeEvent event;
            if (e.kind != eng::net::Event::kMessage ||
                !tln::proto::decode_mode_event(e.bytes, event))
                continue;
            skills += event.kind == skill_used;
            infections += event.kind == infected;
        }
    }
    void step()
    {
        pump();
        t += tick_seconds;
        server.tick(t);
    }
    size_t undead()
    {
        size_t n = 0;
        for (const auto& [id, p] : match().players)
            n += p.role == tlns::role_host_zombie || p.role == tlns::role_zombie;
        return n;
    }
};

} // namespace horror

void BM_HorrorMode2RoomOfBots(benchmark::State& state)
{
    horror::Room rig;
    if (!rig.start()) {
        state.SkipWithError("the Horror Mode 2 match of bots did not start on the arena");
        return;
    }
    // The hosts' choice, their spawn and the first hunts.
    for (int i = 0; i < 1800; ++i)
        rig.step();
    const uint64_t skills_before = rig.skills, infections_before = rig.infections;
    const uint8_t round_before = rig.match().round;
    int i = 0;
    double undead = 0, longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.pump();
        rig.t += horror::tick_seconds;
        undead += double(rig.undead());
        const double started = eng::now();
        state.ResumeTiming();
        rig.server.tick(rig.t);
        state.PauseTiming();
        longest = std::max(longest, eng::now() - started);
        state.ResumeTiming();
        ++i;
    }
    const double seconds = double(i) * horror::tick_seconds;
    state.counters["player_tick"] = benchmark::Counter(
        double(horror::bots_in_room + 1),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["skills/s"] = double(rig.skills - skills_before) / seconds;
    state.counters["infections/s"] = double(rig.infections - infections_before) / seconds;
    state.counters["undead"] = i ? undead / double(i) : 0.0;
    state.counters["rounds"] = double(rig.match().round - round_before);
    state.counters["longest_ms"] = longest * 1000.0;
}
BENCHMARK(BM_HorrorMode2RoomOfBots)->Unit(benchmark::kMicrosecond)->Iterations(7200);

} // namespace
