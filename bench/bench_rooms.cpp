// The room and lobby fan-out: a full room's RoomState (16 seats, each with a
// clan and worn parts) built, encoded and queued to every seat, and one lobby
// chat line queued to 300 soldiers of a channel. Also the room state built
// and encoded alone, without the sends.
//
// Clients are real loopback links that joined the server; outside the
// timing the server flushes and the clients acknowledge, so the reliable
// queues stay as short as in play.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_server.h"
#include "eng/net/client.h"
#include "game/proto/lobby.h"
#include "game/rules/items.h"
#include "server/server.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

struct Rig {
    std::string folder;
    tlns::Server server;
    std::vector<std::unique_ptr<eng::net::Client>> clients;
    std::deque<tlns::Account> accounts;
    std::vector<uint32_t> links;
    double t = 100.0;

    ~Rig()
    {
        server.shut_down();
        std::filesystem::remove_all(folder);
    }

    // Starts the server and joins n soldiers to channel 11; false when that failed.
    bool start(size_t n)
    {
        if (!server.start(
                bench_server_options("tln-bench-rooms-" + std::to_string(n) + "-", folder)))
            return false;
        const uint16_t port = server.host.socket.local_port;
        for (size_t i = 0; i < n; ++i) {
            clients.push_back(std::make_unique<eng::net::Client>());
            clients.back()->connect({kLoopback, port}, tln::proto::protocol_version, t);
        }
        for (int round = 0; round < 4000 && server.peers.size() < n; ++round) {
            t += 0.01;
            pump();
            server.tick(t);
        }
        if (server.peers.size() != n) return false;
        for (auto& [id, peer] : server.peers) {
            tlns::Account& a = accounts.emplace_back();
            a.id = 7000 + accounts.size();
            a.code_name = "Soldier" + std::to_string(accounts.size());
            a.clan_name = "Clan" + std::to_string(accounts.size() % 7);
            a.xp = 50000;
            a.force = 1;
            // Five worn parts of the soldier's force, as a dressed soldier has.
            for (const tln::ItemInfo& item : tln::items()) {
                if (item.usable || item.force != a.force || a.equipped.size() == 5) continue;
                a.items.push_back({item.id, 0, 0});
                a.equipped.push_back(item.id);
            }
            peer.state = 5;
            peer.account = &a;
            peer.channel = 11;
            links.push_back(id);
        }
        return true;
    }
    void pump()
    {
        std::vector<eng::net::Event> events;
        for (auto& c : clients) {
            events.clear();
            c->poll(events, t);
            c->flush(t);
        }
    }
    // Sends what the server queued and lets the clients acknowledge it.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            t += 0.005;
            server.host.flush(t);
            pump();
            std::vector<eng::net::Event> events;
            server.host.poll(events, t);
        }
    }
    tlns::Room& full_room()
    {
        tln::proto::RoomSettings settings;
        settings.mode = 1;
        settings.max_players = 16;
        auto room = std::make_unique<tlns::Room>();
        room->number = 1;
        room->channel = 11;
        room->settings = settings;
        room->host = links[0];
        for (uint32_t id : links) {
            room->seats.push_back({id, 0, 0, 1});
            room->place_in_team(room->seats.back(), room->count_team(1) < room->count_team(0) ? 1 : 0);
            server.peers[id].room = 1;
        }
        tlns::Room& made = *room;
        server.rooms.emplace(1, std::move(room));
        return made;
    }
};

void BM_RoomStateBuilt(benchmark::State& state)
{
    Rig rig;
    if (!rig.start(16)) {
        state.SkipWithError("the soldiers did not connect");
        return;
    }
    tlns::Room& room = rig.full_room();
    size_t bytes = 0;
    for (auto _ : state) {
        eng::net::Bytes message = tln::proto::encode_room_state(rig.server.room_state(room));
        bytes = message.size();
        benchmark::DoNotOptimize(message);
    }
    state.counters["bytes"] = double(bytes);
    state.counters["worn"] = double(rig.accounts.front().equipped.size());
}
BENCHMARK(BM_RoomStateBuilt)->Unit(benchmark::kMicrosecond);

void BM_RoomStateToSixteenSeats(benchmark::State& state)
{
    Rig rig;
    if (!rig.start(16)) {
        state.SkipWithError("the soldiers did not connect");
        return;
    }
    tlns::Room& room = rig.full_room();
    int sent = 0;
    for (auto _ : state) {
        rig.server.send_room_state(room);
        if (++sent % 16 == 0) {
            state.PauseTiming();
            rig.settle();
            state.ResumeTiming();
        }
    }
    state.counters["seats"] = double(room.seats.size());
}
BENCHMARK(BM_RoomStateToSixteenSeats)->Unit(benchmark::kMicrosecond);

void BM_LobbyChatTo300(benchmark::State& state)
{
    Rig rig;
    if (!rig.start(300)) {
        state.SkipWithError("the soldiers did not connect");
        return;
    }
    tlns::Peer& speaker = rig.server.peers[rig.links[0]];
    tln::proto::Chat chat;
    chat.text = "Anyone for a round of Team Deathmatch on the missile base?";
    double clock = 1000.0;
    int said = 0;
    for (auto _ : state) {
        clock += 5.0; // past the chat limit: every line goes out
        rig.server.lobby_chat(speaker, chat, clock);
        if (++said % 8 == 0) {
            state.PauseTiming();
            rig.settle();
            state.ResumeTiming();
        }
    }
    state.counters["listeners"] = double(rig.server.peers.size());
}
BENCHMARK(BM_LobbyChatTo300)->Unit(benchmark::kMicrosecond);

} // namespace
