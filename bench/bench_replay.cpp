// Watching a recording in a whole application on a private X server: from
// the file's bytes to a world ready to play (ms, frames), and a seek back
// from the end of a ten-minute match, which starts the world again and
// plays every message up to the point sought. The match is a bots' match on
// the fixture's "missile" that the built-in server recorded, one minute
// long, played ten times over in one file.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/live_rig.h"
#include "client/world/world.h"
#include "game/rules/recording.h"
#include "server/tests/bot_room.h"

namespace {

std::vector<uint8_t> ten_minute_recording(const std::string& folder)
{
    const std::vector<uint8_t> minute = tlns::test::missile_bots_recording();
    if (minute.empty()) return {};

    tln::RecordingHeader header;
    std::vector<tln::RecordingEntry> entries;
    bool complete = false;
    if (!tln::RecordingReader::load(minute.data(), minute.size(), header, entries, complete) ||
        entries.empty())
        return {};
    const int32_t length = entries.back().time + 1000;
    const std::string path = folder + "/ten.replay";
    tln::RecordingWriter writer;
    if (!writer.open(path, header)) return {};
    for (int round = 0; round < 10; ++round) {
        for (const tln::RecordingEntry& e : entries)
            writer.append(round * length + e.time, e.message.data(), e.message.size());
        writer.flush_block();
    }
    writer.close();
    return eng::fs::read_file(path).value_or(std::vector<uint8_t>{});
}

struct ReplayBench {
    benchrig::LiveRig rig;
    std::unique_ptr<tln::App> app;
    std::vector<uint8_t> bytes;

    bool start(benchmark::State& state)
    {
        eng::set_log_sink([](int, const std::string&) {});
        app = rig.started(state);
        if (!app) return false;
        if (!benchrig::LiveRig::frames_until(*app, [](tln::App& a) { return a.loaded.load(); },
                                             30.0)) {
            state.SkipWithError("the data did not load");
            return false;
        }
        bytes = ten_minute_recording(rig.scratch.path);
        if (bytes.empty()) {
            state.SkipWithError("no recording");
            return false;
        }
        return true;
    }
    ~ReplayBench()
    {
        app.reset();
        eng::set_log_sink(nullptr);
    }
    // Frames until the watched world is ready; the frames it took, or -1.
    int watch()
    {
        if (!app->play_recording(bytes)) return -1;
        int frames = 0;
        const double end = eng::now() + 60.0;
        while (eng::now() < end) {
            app->frame();
            ++frames;
            if (app->world && app->world->ready()) return frames;
            if (!app->world || app->world->load_failed) return -1;
        }
        return -1;
    }
};

void BM_WatchToReadyReplay(benchmark::State& state)
{
    ReplayBench bench;
    if (!bench.start(state)) return;
    double frames = 0, messages = 0;
    for (auto _ : state) {
        const int took = bench.watch();
        if (took < 0) {
            state.SkipWithError("the replay did not become ready");
            return;
        }
        frames += took;
        state.PauseTiming();
        messages = double(bench.app->replay->messages.size());
        bench.app->leave_replay();
        bench.app->frame();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames / double(state.iterations());
    state.counters["messages"] = messages;
}
BENCHMARK(BM_WatchToReadyReplay)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// From the end back to a second before it: the world starts over and takes
// ten minutes of messages, then one frame draws it.
void BM_SeekBackOverTenMinutes(benchmark::State& state)
{
    ReplayBench bench;
    if (!bench.start(state) || bench.watch() < 0) {
        if (!state.error_occurred()) state.SkipWithError("the replay did not become ready");
        return;
    }
    tln::App& app = *bench.app;
    app.replay->paused = true;
    const double end = app.replay->end_time();
    for (auto _ : state) {
        state.PauseTiming();
        app.replay_seek(end);
        app.frame();
        state.ResumeTiming();
        app.replay_seek(end - 1000.0);
        app.frame();
    }
    state.counters["minutes"] = end / 60000.0;
    state.counters["messages"] = double(app.replay->messages.size());
}
BENCHMARK(BM_SeekBackOverTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
