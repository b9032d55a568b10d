// Match recordings: write and read throughput of a 16-player synthetic match
// in messages per second, and the file's bytes per match-minute (the
// counter "bytes_per_minute"). Also encoding and decoding a full ModeState,
// the largest of the round and mode messages.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "eng/files.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/recording.h"

namespace {

using namespace tln;
using Bytes = std::vector<uint8_t>;

// Sets the soldiers in a snapshot, the score rows and the players in the header, with ids from 1
// to 16. The damage and kill entries draw their ids with a literal 16, so the two have to change
// together.
constexpr int match_players = 16;

// One minute of a 16-player match as the server records it: twenty
// snapshots a second, a shot effect on most snapshots, damage and a kill now
// and then, a score every two seconds and a mode state every second.
std::vector<RecordingEntry> match_minutes(int minutes)
{
    // The fixed seed gives the same match on every run with the same standard library, so sizes
    // and times can be compared. All draws share this one generator: adding or moving one changes
    // everything drawn after it.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-3000, 3000);
    std::vector<RecordingEntry> out;
    // A minute is 1200 ticks of 50 ms, the last at 59,950 ms. All entries of a tick carry the same
    // time, so times in the list never go down.
    for (int tick = 0; tick < minutes * 60 * 20; ++tick) {
        const int32_t ms = tick * 50;
        proto::Snapshot s;
        s.tick = uint32_t(tick * 3);
        // Starts at 600 s, which covers the longest case: the last tick of ten minutes, at 599,950
        // ms, still leaves about 0.05 s.
        s.time_left = 600.0f - float(ms) / 1000.0f;
        for (int p = 0; p < match_players; ++p) {
            proto::SoldierState st;
            st.id = p + 1;
            st.position = {coord(rng), coord(rng), 100};
            st.velocity = {coord(rng) / 10, coord(rng) / 10, 0};
            st.yaw = float(rng() % 360);
            // The remainder is unsigned, so it becomes an int before 30 is taken off; otherwise a
            // remainder of 10 would wrap to a huge number instead of giving -20. The range is -30
            // to 29.
            st.pitch = float(int(rng() % 60) - 30);
            st.state = proto::soldier_alive | proto::soldier_on_ground;
            st.health = uint16_t(rng() % 101);
            st.weapon = int16_t(rng() % 8);
            s.soldiers.push_back(st);
        }
        out.push_back({ms, proto::encode_snapshot(s)});
        // The count is drawn once, in the loop's initializer: 0 to 3 shots with equal odds, so
        // about 1.5 a snapshot or 1800 a minute.
        for (unsigned shots = rng() % 4; shots > 0; --shots)
            out.push_back({ms, proto::encode_shot_fx({int32_t(rng() % match_players + 1),
                                                      3,
                                                      {coord(rng), coord(rng), 150},
                                                      {coord(rng), coord(rng), 150}})});
        // One tick in ten on average, about two a second.
        if (rng() % 10 == 0)
            out.push_back({ms, proto::encode_damage({int32_t(rng() % 16 + 1),
                                                     int32_t(rng() % 16 + 1),
                                                     25,
                                                     75,
                                                     2,
                                                     {coord(rng), coord(rng), 150}})});
        // One tick in forty on average, about 30 a minute.
        if (rng() % 40 == 0)
            out.push_back({ms, proto::encode_kill(
                                   {int32_t(rng() % 16 + 1), int32_t(rng() % 16 + 1), 3, 0, 100})});
        // Due at tick 0 and every 40 ticks after. The two row values grow with the match by whole
        // division: at tick 1000 they are 2 and 2, at tick 1200 they are 3 and 2.
        if (tick % 40 == 0) {
            proto::Score score;
            for (int p = 0; p < match_players; ++p)
                score.rows.push_back({p + 1, uint16_t(tick / 400), uint16_t(tick / 500)});
            out.push_back({ms, proto::encode_score(score)});
        }
        if (tick % 20 == 0) {
            proto::ModeState m;
            m.objects.resize(4);
            out.push_back({ms, proto::encode_mode_state(m)});
        }
    }
    return out;
}

// The setup is itself an encoded message, holding sixteen players whose ids match those in the
// snapshots.
RecordingHeader bench_header()
{
    RecordingHeader h;
    h.version = 24;
    h.match_id = 1;
    h.server_name = "This PC";
    proto::MatchSetup setup;
    for (int p = 0; p < match_players; ++p) {
        proto::MatchPlayer mp;
        mp.id = p + 1;
        mp.name = "soldier" + std::to_string(p);
        setup.players.push_back(mp);
    }
    h.setup = proto::encode_match_load(setup);
    return h;
}

// The process id keeps two runs at the same time apart. The cases within one run share the path,
// so each removes the file when it is through with it.
std::string bench_path()
{
    return "/tmp/tln-bench-recording-" + std::to_string(getpid()) + ".replay";
}

// Writes like the match: every message appended, a timed block every 30 s.
uint64_t write_match(const std::string& path, const std::vector<RecordingEntry>& match)
{
    RecordingWriter w;
    if (!w.open(path, bench_header())) return 0;
    int32_t last_timed = 0;
    for (const RecordingEntry& e : match) {
        w.append(e.time, e.message.data(), e.message.size());
        // The comparison is strict and comes after the append: with last_timed at 0, an entry at
        // 30,000 ms does not flush, but the snapshot at 30,050 does. That snapshot closes its
        // block, and the rest of its tick starts the next one.
        if (e.time - last_timed > 30000) {
            w.flush_block();
            last_timed = e.time;
        }
    }
    w.close();
    // The 8 stands for the end marker, the eight bytes that bench_recording_budget.cpp cuts off a
    // closed file before adding blocks. A failed open returns 0 instead.
    return w.bytes_written + 8;
}

void BM_WriteRecording(benchmark::State& state)
{
    const int minutes = int(state.range(0));
    const std::vector<RecordingEntry> match = match_minutes(minutes);
    const std::string path = bench_path();
    uint64_t file_size = 0;
    uint64_t raw = 0;
    // Each entry costs 8 bytes besides its message, four for the time and four for the length, so
    // raw is the size before compression.
    for (const RecordingEntry& e : match)
        raw += 8 + e.message.size();
    for (auto _ : state) {
        file_size = write_match(path, match);
        benchmark::DoNotOptimize(file_size);
    }
    unlink(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(match.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw));
    // The file size is that of the last pass and includes the header, whose share per minute
    // shrinks in the ten-minute case.
    state.counters["bytes_per_minute"] = double(file_size) / minutes;
    state.counters["raw_bytes_per_minute"] = double(raw) / minutes;
    state.counters["messages_per_minute"] = double(match.size()) / minutes;
}
BENCHMARK(BM_WriteRecording)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_LoadRecording(benchmark::State& state)
{
    const int minutes = int(state.range(0));
    const std::vector<RecordingEntry> match = match_minutes(minutes);
    const std::string path = bench_path();
    write_match(path, match);
    // The file is read into memory before timing starts, so the loop measures decoding without the
    // disk, and the file can go at once.
    const Bytes file = *eng::fs::read_file(path);
    unlink(path.c_str());
    RecordingHeader header;
    std::vector<RecordingEntry> entries;
    bool complete = false;
    for (auto _ : state) {
        RecordingReader::load(file.data(), file.size(), header, entries, complete);
        benchmark::DoNotOptimize(entries.data());
    }
    // Checked once, after the timed loop, on what the last pass left. The entries are reused
    // between passes, so load must replace them: appending would double the count on a second
    // pass.
    if (!complete || entries.size() != match.size()) state.SkipWithError("did not read back");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(match.size()));
    // Counts the bytes of the compressed file, while BM_WriteRecording counts them before
    // compression, so the two byte rates do not compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_LoadRecording)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The same match loaded as the application plays it: every message in one
// buffer.
void BM_LoadRecordingFrames(benchmark::State& state)
{
    const std::vector<RecordingEntry> match = match_minutes(int(state.range(0)));
    const std::string path = bench_path();
    write_match(path, match);
    const Bytes file = *eng::fs::read_file(path);
    unlink(path.c_str());
    RecordingHeader header;
    RecordingFrames frames;
    bool complete = false;
    for (auto _ : state) {
        RecordingReader::load(file.data(), file.size(), header, frames, complete);
        benchmark::DoNotOptimize(frames.messages.bytes.data());
    }
    if (!complete || frames.size() != match.size()) state.SkipWithError("did not read back");
    // Above 1, the file is smaller than the buffer of messages it loads into.
    state.counters["raw_per_file_byte"] = double(frames.messages.bytes.size()) / double(file.size());
    state.counters["memory_mb"] = double(frames.memory()) / 1e6;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(match.size()));
}
BENCHMARK(BM_LoadRecordingFrames)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ListRecording(benchmark::State& state)
{
    const std::string path = bench_path();
    write_match(path, match_minutes(1));
    RecordingHeader header;
    // Each pass opens the file by its path, so it has to stay on disk until the loop ends, unlike
    // in the load cases.
    for (auto _ : state)
        benchmark::DoNotOptimize(RecordingReader::open(path, header));
    unlink(path.c_str());
}
BENCHMARK(BM_ListRecording);

// Both lists have their maximum length but hold default elements, so the cases measure the number
// of entries, not varied contents.
proto::ModeState full_mode_state()
{
    proto::ModeState s;
    s.objects.resize(proto::mode_objects_max);
    s.roles.resize(proto::mode_roles_max);
    return s;
}

void BM_EncodeModeState(benchmark::State& state)
{
    const proto::ModeState s = full_mode_state();
    for (auto _ : state) {
        // The message is built and freed in each pass, so its allocation is part of the time.
        Bytes m = proto::encode_mode_state(s);
        benchmark::DoNotOptimize(m.data());
    }
}
BENCHMARK(BM_EncodeModeState);

void BM_DecodeModeState(benchmark::State& state)
{
    const Bytes m = proto::encode_mode_state(full_mode_state());
    proto::ModeState out;
    for (auto _ : state)
        benchmark::DoNotOptimize(proto::decode_mode_state(m, out));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(m.size()));
}
BENCHMARK(BM_DecodeModeState);

} // namespace
