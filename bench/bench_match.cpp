// A full room's match without a server map (no data folder): 16 soldiers on
// loopback play Team Deathmatch, eight a side, without a goal so the match
// runs as long as the benchmark. Every soldier sends Input 30 times a second,
// walking a circle around the middle of the field; in the firing run each
// also fires his rifle 8 times a second at one enemy and claims a body hit,
// so Damage, Kill, dropped weapons, respawns and Score flow as in a fight.
//
// One iteration is one server tick at 1/120 s of server clock. The clients'
// side of a tick (sending, receiving and acknowledging) runs outside the
// timing. Counters:
//   player_tick     server time per tick divided by the 16 soldiers
//   wire_B/client/s the datagram bytes the server sent per client per second
//                   of server clock: the connection layer's framing and
//                   acknowledgements, snapshots and every other message
//   ip_B/client/s   the same with 28 bytes of IPv4 and UDP header a datagram
//   snap_B/client/s Snapshot message bytes each client received per second
//   fx_B, score_B, mode_B, hurt_B /client/s  the same for ShotFx, Score,
//                   ModeState, and Damage with Kill
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_server.h"
#include "eng/net/client.h"
#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/server.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr size_t kSoldiers = 16;
constexpr double kTick = 1.0 / 120.0;
constexpr int kTicksPerInput = 4; // 30 Hz
constexpr int kTicksPerShot = 15; // 8 Hz

struct Soldier {
    std::unique_ptr<eng::net::Client> client;
    uint32_t link = 0;
    uint32_t target = 0;
    float phase = 0;
    int32_t step = 0;
    uint64_t snapshot_bytes = 0;
    uint64_t kind_bytes[256] = {};
};

struct Rig {
    std::string folder;
    tlns::Server server;
    std::vector<Soldier> soldiers;
    std::deque<tlns::Account> accounts;
    std::vector<eng::net::Event> events;
    tlns::Room* room = nullptr;
    double t = 100.0;
    uint16_t rifle = tln::no_weapon;

    ~Rig()
    {
        server.shut_down();
        std::filesystem::remove_all(folder);
    }

    bool start()
    {
        const tlns::ServerOptions o = bench_server_options("tln-bench-match-", folder);
        if (!server.start(o)) return false;
        if (const tln::WeaponInfo* w = tln::weapon_by_code("m4a1")) rifle = w->id;
        const uint16_t port = server.host.socket.local_port;
        for (size_t i = 0; i < kSoldiers; ++i) {
            Soldier& s = soldiers.emplace_back();
            s.client = std::make_unique<eng::net::Client>();
            s.client->connect({kLoopback, port}, tln::proto::protocol_version, t);
            s.phase = float(i) * 0.39f;
        }
        for (int round = 0; round < 4000 && server.peers.size() < kSoldiers; ++round) {
            t += 0.01;
            pump();
            server.tick(t);
        }
        if (server.peers.size() != kSoldiers) return false;
        for (Soldier& s : soldiers)
            for (auto& [id, peer] : server.peers)
                if (server.host.peer_address(id).port == s.client->socket.local_port) s.link = id;

        auto made = std::make_unique<tlns::Room>();
        room = made.get();
        room->number = 1;
        room->channel = 11;
        room->settings.mode = 1;
        room->settings.max_players = 16;
        room->settings.goal = 0;         // no goal: the match lasts
        room->settings.time_limit = 255; // minutes
        room->host = soldiers[0].link;
        for (size_t i = 0; i < kSoldiers; ++i) {
            tlns::Peer& peer = server.peers[soldiers[i].link];
            tlns::Account& a = accounts.emplace_back();
            a.id = 9000 + i;
            a.code_name = "Soldier" + std::to_string(i);
            a.force = 1;
            peer.state = 5;
            peer.account = &a;
            peer.channel = 11;
            peer.room = 1;
            room->seats.push_back({soldiers[i].link, 0, 0, 1});
            room->place_in_team(room->seats.back(), uint8_t(i % 2));
            // Each fires at the soldier across from him, of the other team.
        }
        for (size_t i = 0; i < kSoldiers; ++i)
            soldiers[i].target = soldiers[i ^ 1].link;
        server.rooms.emplace(1, std::move(made));
        server.start_room_match(*room, "arena");
        for (Soldier& s : soldiers)
            s.client->send(tln::proto::encode_empty(tln::proto::Msg::LoadDone), true);
        for (int i = 0; i < 600 && room->match->state != tlns::Match::State::playing; ++i)
            step(false, i);
        return room->match->state == tlns::Match::State::playing;
    }

    // Datagrams and their bytes sent to the soldiers so far.
    std::pair<uint64_t, uint64_t> sent() const
    {
        uint64_t bytes = 0, packets = 0;
        for (const auto& [id, peer] : server.host.peers) {
            bytes += peer.connection->bytes_sent;
            packets += peer.connection->packets_sent;
        }
        return {bytes, packets};
    }

    void pump()
    {
        for (Soldier& s : soldiers) {
            events.clear();
            s.client->poll(events, t);
            s.client->flush(t);
            for (const eng::net::Event& e : events) {
                if (e.kind != eng::net::Event::kMessage || e.bytes.empty()) continue;
                s.kind_bytes[e.bytes[0]] += e.bytes.size();
                if (e.bytes[0] == uint8_t(tln::proto::Msg::Snapshot)) s.snapshot_bytes += e.bytes.size();
            }
        }
    }

    eng::Vec3 where(const Soldier& s) const
    {
        const float a = s.phase + float(t) * 0.6f;
        return {700.0f * std::cos(a), 0.0f, 700.0f * std::sin(a)};
    }

    // The clients' half of tick `i`: their Inputs and shots, then delivery.
    void clients(bool firing, int i)
    {
        for (size_t k = 0; k < soldiers.size(); ++k) {
            Soldier& s = soldiers[k];
            const eng::Vec3 at = where(s);
            if ((i + int(k)) % kTicksPerInput == 0) {
                tln::proto::Input input;
                input.step = ++s.step;
                input.position = at;
                input.velocity = {-420.0f * std::sin(s.phase + float(t) * 0.6f), 0,
                                  420.0f * std::cos(s.phase + float(t) * 0.6f)};
                input.yaw = float(k) * 20.0f - 170.0f;
                input.state = tln::proto::soldier_on_ground;
                s.client->send(tln::proto::encode_input(input), false);
            }
            if (firing && (i + int(k) * 7) % kTicksPerShot == 0) {
                const Soldier& aim = soldiers[k ^ 1];
                const eng::Vec3 to = where(aim);
                tln::proto::Shoot shoot;
                shoot.step = s.step;
                shoot.weapon = int16_t(rifle);
                shoot.origin = {at.x, 164.0f, at.z};
                shoot.direction = {to.x - at.x, 0, to.z - at.z};
                shoot.end = {to.x, 100.0f, to.z};
                shoot.hits.push_back({int32_t(s.target), 2, {to.x, 100.0f, to.z}, 0});
                s.client->send(tln::proto::encode_shoot(shoot), true);
            }
        }
        pump();
    }

    void step(bool firing, int i)
    {
        clients(firing, i);
        t += kTick;
        server.tick(t);
    }
};

void run(benchmark::State& state, bool firing)
{
    Rig rig;
    if (!rig.start()) {
        state.SkipWithError("the match did not start playing");
        return;
    }
    // A few seconds of play first, so the fight has its kills and respawns.
    for (int i = 0; i < 600; ++i)
        rig.step(firing, i);
    const auto [bytes_before, packets_before] = rig.sent();
    uint64_t snapshots_before = 0;
    for (const Soldier& s : rig.soldiers)
        snapshots_before += s.snapshot_bytes;
    using tln::proto::Msg;
    auto kind_total = [&](std::initializer_list<Msg> kinds) {
        uint64_t n = 0;
        for (const Soldier& s : rig.soldiers)
            for (Msg k : kinds) n += s.kind_bytes[uint8_t(k)];
        return n;
    };
    const uint64_t fx_before = kind_total({Msg::ShotFx}), score_before = kind_total({Msg::Score}),
                   mode_before = kind_total({Msg::ModeState}),
                   hurt_before = kind_total({Msg::Damage, Msg::Kill});
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.clients(firing, i++);
        rig.t += kTick;
        state.ResumeTiming();
        rig.server.tick(rig.t);
    }
    const double seconds = double(i) * kTick;
    uint64_t snapshots = 0;
    for (const Soldier& s : rig.soldiers)
        snapshots += s.snapshot_bytes;
    state.counters["player_tick"] =
        benchmark::Counter(double(kSoldiers), benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
    const auto [bytes_after, packets_after] = rig.sent();
    const double per_client = double(kSoldiers) * seconds;
    state.counters["wire_B/client/s"] = double(bytes_after - bytes_before) / per_client;
    state.counters["ip_B/client/s"] =
        double(bytes_after - bytes_before + 28 * (packets_after - packets_before)) / per_client;
    state.counters["datagrams/client/s"] = double(packets_after - packets_before) / per_client;
    state.counters["snap_B/client/s"] =
        double(snapshots - snapshots_before) / double(kSoldiers) / seconds;
    state.counters["fx_B/client/s"] = double(kind_total({Msg::ShotFx}) - fx_before) / per_client;
    state.counters["score_B/client/s"] = double(kind_total({Msg::Score}) - score_before) / per_client;
    state.counters["mode_B/client/s"] = double(kind_total({Msg::ModeState}) - mode_before) / per_client;
    state.counters["hurt_B/client/s"] =
        double(kind_total({Msg::Damage, Msg::Kill}) - hurt_before) / per_client;
    size_t alive = 0;
    for (const auto& [id, p] : rig.room->match->players)
        alive += p.alive;
    state.counters["alive"] = double(alive);
}

void BM_Match16Firing(benchmark::State& state)
{
    run(state, true);
}
BENCHMARK(BM_Match16Firing)->Unit(benchmark::kMicrosecond)->Iterations(3600);

void BM_Match16Moving(benchmark::State& state)
{
    run(state, false);
}
BENCHMARK(BM_Match16Moving)->Unit(benchmark::kMicrosecond)->Iterations(3600);

} // namespace
