// The session's per-frame costs: one LobbyState of a full channel (100
// rooms, 300 soldiers) handled, a burst of 4096 match messages queued for
// the match world, and an update that reads 200 status answers of listed
// servers from its socket. Each should stay well under a millisecond: they
// run inside the frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "client/session/session.h"
#include "eng/log.h"
#include "eng/net/socket.h"
#include "game/proto/lobby.h"
#include "game/proto/match_world.h"
#include "game/proto/status.h"

namespace {

tln::proto::Bytes full_channel()
{
    tln::proto::LobbyState state;
    for (uint16_t i = 1; i <= 100; ++i) {
        tln::proto::RoomSummary room;
        room.number = i;
        room.name = "Room number " + std::to_string(i);
        room.map = "missile";
        room.host = "Host" + std::to_string(i);
        room.players = 8;
        room.max_players = 16;
        state.rooms.push_back(room);
    }
    for (uint32_t i = 1; i <= 300; ++i) {
        tln::proto::LobbyUser user;
        user.id = 1000 + i;
        user.name = "Soldier" + std::to_string(i);
        user.xp = 50000 + i;
        user.room = uint16_t(i % 101);
        user.clan = "Clan" + std::to_string(i % 7);
        state.users.push_back(user);
    }
    return tln::proto::encode_lobby_state(state);
}

void BM_LobbyStateOfAFullChannel(benchmark::State& state)
{
    const tln::proto::Bytes message = full_channel();
    tln::Session session;
    session.state = tln::Session::joined;
    for (auto _ : state) {
        session.on_message(message, 1.0);
        benchmark::DoNotOptimize(session.rooms.size());
    }
    if (session.rooms.size() != 100 || session.lobby_users.size() != 300)
        state.SkipWithError("the lobby did not read whole");
    state.counters["bytes"] = double(message.size());
}
BENCHMARK(BM_LobbyStateOfAFullChannel)->Unit(benchmark::kMicrosecond);

void BM_MatchMessagesQueued(benchmark::State& state)
{
    std::vector<tln::proto::Bytes> messages;
    for (int i = 0; i < 4096; ++i) {
        tln::proto::Damage damage;
        damage.attacker = uint32_t(i);
        damage.victim = 7;
        messages.push_back(tln::proto::encode_damage(damage));
    }
    tln::Session session;
    session.state = tln::Session::joined;
    for (auto _ : state) {
        for (const tln::proto::Bytes& m : messages)
            session.on_message(m, 1.0);
        benchmark::DoNotOptimize(session.match_queue.size());
    }
    if (session.match_queue.size() != 4096) state.SkipWithError("the queue is not at its cap");
    state.SetItemsProcessed(int64_t(state.iterations()) * 4096);
}
BENCHMARK(BM_MatchMessagesQueued)->Unit(benchmark::kMicrosecond);

// 200 listed entries on one answering socket; every iteration queries them
// all and answers (outside the timing), then times the update that reads
// the answers.
void BM_UpdateReadsStatusAnswers(benchmark::State& state)
{
    eng::net::UdpSocket answerer;
    if (!answerer.open(0, 0x7F000001u, false)) {
        state.SkipWithError("no socket");
        return;
    }
    tln::Session session;
    for (uint64_t i = 1; i <= 200; ++i) {
        tln::ServerEntry entry;
        entry.id = i;
        entry.name = "Listed " + std::to_string(i);
        entry.address = "127.0.0.1";
        entry.port = answerer.local_port;
        session.servers.push_back(entry);
    }
    double t = 10.0;
    size_t answered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session.query_servers(t);
        uint8_t buffer[512];
        eng::net::Address from;
        int waiting = 0;
        const double end = eng::now() + 1.0;
        while (waiting < 200 && eng::now() < end) {
            const int size = answerer.receive(from, buffer, sizeof buffer);
            if (size < 0) continue;
            tln::proto::StatusAnswer answer;
            if (!tln::proto::read_status_query({buffer, size_t(size)}, answer.nonce)) continue;
            answer.players = 12;
            answer.slots = 32;
            answer.map = "missile";
            answer.name = "A listed server";
            answer.digest = std::string(64, 'a');
            const tln::proto::Bytes bytes = tln::proto::encode_status_answer(answer);
            answerer.send_to(from, bytes.data(), bytes.size());
            ++waiting;
        }
        eng::sleep_for(0.005); // let every answer reach the socket
        t += 0.01;
        state.ResumeTiming();
        session.update(t);
        state.PauseTiming();
        answered += 200 - session.status_queries.size();
        state.ResumeTiming();
    }
    if (answered != 200 * size_t(state.iterations())) state.SkipWithError("answers were lost");
}
BENCHMARK(BM_UpdateReadsStatusAnswers)->Unit(benchmark::kMicrosecond);

} // namespace
