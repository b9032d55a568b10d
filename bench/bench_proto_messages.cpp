// Encoding and decoding the larger lobby and joining messages, and the
// per-hit defence roll over worn parts.
#include <benchmark/benchmark.h>

#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/rules/items.h"

namespace {

using namespace tln::proto;

// Sixteen seats with 12 mark layers and 10 worn entries each put 192 layers and 160 entries into
// one message, as many short lists instead of a long one.
RoomState full_room() {
    RoomState s;
    s.room = 12;
    for (int i = 0; i < 16; ++i) {
        SeatInfo seat;
        seat.id = uint32_t(i + 1);
        seat.name = "soldier" + std::to_string(i);
        seat.clan = "Clan" + std::to_string(i % 2);
        seat.mark.layers.resize(12);
        seat.worn.assign(10, uint16_t(22795 - i));
        s.seats.push_back(seat);
    }
    return s;
}

// A hundred rooms with three strings each and 300 users with two give the decoder 900 strings to
// read back.
LobbyState busy_lobby() {
    LobbyState l;
    for (int i = 0; i < 100; ++i) {
        RoomSummary r;
        r.number = uint16_t(i + 1);
        r.name = "Let's play! " + std::to_string(i);
        r.map = "missile";
        r.host = "host" + std::to_string(i);
        l.rooms.push_back(r);
    }
    for (int i = 0; i < 300; ++i) {
        LobbyUser u;
        u.id = uint32_t(i);
        u.name = "user" + std::to_string(i);
        u.clan = "clan";
        l.users.push_back(u);
    }
    return l;
}

void BM_EncodeRoomState(benchmark::State& state) {
    const RoomState room = full_room();
    for (auto _ : state) {
        Bytes m = encode_room_state(room);
        benchmark::DoNotOptimize(m.data());
        // SetBytesProcessed replaces the total instead of adding to it, hence the sum with
        // bytes_processed(). The call sits in the timed loop, so its small cost is part of the
        // result.
        state.SetBytesProcessed(state.bytes_processed() + int64_t(m.size()));
    }
}
BENCHMARK(BM_EncodeRoomState);

void BM_DecodeRoomState(benchmark::State& state) {
    const Bytes m = encode_room_state(full_room());
    RoomState out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode_room_state(m, out));
        state.SetBytesProcessed(state.bytes_processed() + int64_t(m.size()));
    }
}
BENCHMARK(BM_DecodeRoomState);

void BM_DecodeLobbyState(benchmark::State& state) {
    const Bytes m = encode_lobby_state(busy_lobby());
    LobbyState out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode_lobby_state(m, out));
        state.SetBytesProcessed(state.bytes_processed() + int64_t(m.size()));
    }
}
BENCHMARK(BM_DecodeLobbyState);

void BM_EncodeChatLine(benchmark::State& state) {
    ChatLine line{1, "soldier", 0, "Go go go! Circle around the back.", "", "Clan", 0};
    for (auto _ : state) {
        Bytes m = encode_chat_line(line);
        benchmark::DoNotOptimize(m.data());
    }
}
BENCHMARK(BM_EncodeChatLine);

void BM_RollHeadDefense(benchmark::State& state) {
    std::vector<uint16_t> worn;
    // Takes the first eight items with force 5 in table order, or fewer if the table holds fewer.
    for (const tln::ItemInfo& item : tln::items())
        if (item.force == 5 && worn.size() < 8) worn.push_back(item.id);
    float r = 0;
    // Rolls repeat in a cycle of ten: 0.1, 0.2 and so on to about 0.9, then 0. Nine float
    // additions land just above 0.9f, so the tenth call wraps and 1 is never reached. r lives
    // outside the loop, so the cycle carries on between passes.
    const tln::RollFn roll = [&r] { return r = r > 0.9f ? 0.0f : r + 0.1f; };
    for (auto _ : state) benchmark::DoNotOptimize(tln::sum_part_stat(worn, 5, tln::Defense::head, roll));
}
BENCHMARK(BM_RollHeadDefense);

} // namespace
