// The lobby and the recordings index: one soldier's LobbyState built,
// encoded and queued in a channel of 300 soldiers and 20 rooms, and the same
// for each of the 300 in turn; and the
// scan of a recordings folder of 10,000 ".info" notes with their recordings,
// which a server runs once as it starts, before its thread ticks; and a
// staff edit of a server of 64 channels, saved to "channels.cfg" at once;
// and 1,000 global chat lines to 500 soldiers.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_soldiers.h"
#include "server/server.h"

namespace {

using benchrig::SoldierRig;

// Twenty rooms of eight in the rig's channel.
void add_rooms(SoldierRig& rig)
{
    for (uint16_t n = 1; n <= 20; ++n) {
        auto room = std::make_unique<tlns::Room>();
        room->number = n;
        room->channel = 11;
        room->settings.name = "Room " + std::to_string(n);
        room->settings.map = "missile";
        room->host = rig.links[n];
        for (size_t s = 0; s < 8; ++s) room->seats.push_back({rig.links[n * 8 + s], 0, 0, 0});
        rig.server.rooms.emplace(n, std::move(room));
    }
}

void BM_SendLobbyIn300Channel(benchmark::State& state)
{
    SoldierRig rig;
    if (!rig.start(300, "tln-bench-lobby-")) {
        state.SkipWithError("the soldiers did not connect");
        return;
    }
    add_rooms(rig);
    int sent = 0;
    for (auto _ : state) {
        rig.server.send_lobby(rig.server.peers[rig.links[sent % rig.links.size()]]);
        if (++sent % 8 == 0) {
            state.PauseTiming();
            rig.settle();
            state.ResumeTiming();
        }
    }
    state.counters["players"] = double(rig.server.peers.size());
    state.counters["rooms"] = double(rig.server.rooms.size());
}
BENCHMARK(BM_SendLobbyIn300Channel)->Unit(benchmark::kMicrosecond);

// The whole channel's lobby sent again, to each of its 300 soldiers.
void BM_SendLobbyToEachOf300(benchmark::State& state)
{
    SoldierRig rig;
    if (!rig.start(300, "tln-bench-lobby-all-")) {
        state.SkipWithError("the soldiers did not connect");
        return;
    }
    add_rooms(rig);
    for (auto _ : state) {
        for (uint32_t id : rig.links) rig.server.send_lobby(rig.server.peers[id]);
        state.PauseTiming();
        rig.settle();
        state.ResumeTiming();
    }
    state.counters["players"] = double(rig.server.peers.size());
}
BENCHMARK(BM_SendLobbyToEachOf300)->Unit(benchmark::kMillisecond);

void BM_ScanTenThousandRecordings(benchmark::State& state)
{
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("tln-bench-scan-" + std::to_string(getpid())))
            .string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    tlns::Server server;
    server.options.recordings_dir = folder;
    for (uint32_t m = 1; m <= 10000; ++m) {
        tlns::RecordingInfo info;
        info.match = m;
        info.started = 1767000000 + m;
        info.map = "missile";
        info.mode = 1;
        info.seconds = 600;
        info.bytes = 2000000;
        for (uint64_t p = 0; p < 16; ++p) {
            info.accounts.push_back(100000 + (m * 16 + p) % 5000);
            info.names.push_back("Soldier" + std::to_string(p));
            info.teams.push_back(uint8_t(p & 1));
        }
        info.finished = true;
        info.winner = 1;
        // Plain writes: twenty thousand synced ones would take minutes.
        const std::string base = folder + "/" + std::to_string(m);
        std::ofstream(base + ".info") << tlns::recording_info_text(info);
        std::ofstream(base + ".replay") << "TLNR";
    }
    server.scan_recordings();
    if (server.recordings.size() != 10000) {
        state.SkipWithError("the folder could not be filled");
        return;
    }
    for (auto _ : state) {
        server.scan_recordings();
        benchmark::DoNotOptimize(server.recordings.size());
    }
    state.counters["kept"] = double(server.recordings.size());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ScanTenThousandRecordings)->Unit(benchmark::kMillisecond)->Iterations(5);

// One saved edit of a full list: the revision raised, the new list to the
// rig's 300 soldiers, and (argument 1) the file handed to the writer thread.
void BM_SaveSixtyFourChannels(benchmark::State& state)
{
    SoldierRig rig;
    if (!rig.start(300, "tln-bench-channels-")) {
        state.SkipWithError("the soldiers did not connect");
        return;
    }
    tlns::Server& server = rig.server;
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("tln-bench-channels-" + std::to_string(getpid())))
                                   .string();
    std::filesystem::create_directories(folder);
    server.options.channels_file = state.range(0) ? folder + "/channels.cfg" : "";
    while (server.channels.size() < 64) {
        tln::ChannelConfig c;
        c.id = uint8_t(server.channels.size() + 1);
        c.name = "Channel " + std::to_string(c.id);
        c.min_kd = 0.5f;
        c.modes = 0x7;
        c.maps = {"missile", "arena", "dock"};
        c.order = c.id;
        server.channels.push_back(c);
    }
    for (auto _ : state) {
        server.channels_changed();
        state.PauseTiming();
        rig.settle();
        state.ResumeTiming();
    }
    state.counters["channels"] = double(server.channels.size());
    state.counters["players"] = double(server.peers.size());
    server.disk.finish();
    if (state.range(0) && !std::filesystem::exists(server.options.channels_file))
        state.SkipWithError("channels.cfg was not written");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_SaveSixtyFourChannels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A thousand lines, each from one of the 500 in turn and heard by all.
void BM_GlobalChatThousandLinesTo500(benchmark::State& state)
{
    SoldierRig rig;
    if (!rig.start(500, "tln-bench-global-")) {
        state.SkipWithError("the soldiers did not connect");
        return;
    }
    tlns::Server& server = rig.server;
    tln::proto::ChatLine line;
    line.scope = uint8_t(tln::proto::ChatScope::global);
    line.text = "anyone up for a clan war on the dock map tonight?";
    double clock = 0;
    for (auto _ : state) {
        clock += 10;
        for (int i = 0; i < 1000; ++i) {
            tlns::Peer& sender = server.peers[rig.links[size_t(i) % rig.links.size()]];
            line.sender = sender.account->code_name;
            server.global_chat(sender, line, clock + 3.0 * (i / 500));
        }
        state.PauseTiming();
        rig.settle();
        state.ResumeTiming();
    }
    state.counters["listeners"] = double(server.peers.size());
}
BENCHMARK(BM_GlobalChatThousandLinesTo500)->Unit(benchmark::kMicrosecond);

} // namespace
