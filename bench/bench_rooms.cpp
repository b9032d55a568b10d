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

#include "bench/bench_soldiers.h"
#include "game/proto/lobby.h"
#include "server/server.h"

namespace {

using benchrig::SoldierRig;

void BM_RoomStateBuilt(benchmark::State& state)
{
    SoldierRig rig;
    if (!rig.start(16, "tln-bench-rooms-")) {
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
    SoldierRig rig;
    if (!rig.start(16, "tln-bench-rooms-")) {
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
    SoldierRig rig;
    if (!rig.start(300, "tln-bench-rooms-")) {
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
