// CPU time of one frame of the application on an empty screen: the frame's
// own bookkeeping (timing, picture size, session and sound steps, the
// overlay order) with no window, device or GUI behind it.
#include <benchmark/benchmark.h>

#include <string>

#include "client/app.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"

static void BM_FrameOfAnEmptyScreen(benchmark::State& state)
{
    tln::App app;
    app.settings.max_fps = 0; // no frame cap sleep
    app.loaded = true;
    app.sheets_uploaded = true;
    app.screen = tln::Screen::servers;
    app.window.width = 1600;
    app.window.height = 900;
    for (auto _ : state) {
        app.frame();
        benchmark::DoNotOptimize(app.frame_count);
    }
}
BENCHMARK(BM_FrameOfAnEmptyScreen);

// The loading thread's whole run over the test fixture's data folder: what
// the boot screen waits for (the program itself logs "Loading: ready %.0f ms
// after start").
static void BM_LoadingThreadOnTheFixture(benchmark::State& state)
{
    engtest::TempFolder tmp("bench-app");
    const std::string& folder = tmp.path;
    if (folder.empty() || !cvtest::write_corvane_fixture(folder)) {
        state.SkipWithError("fixture not written");
        return;
    }
    eng::set_log_sink([](int, const std::string&) {});
    for (auto _ : state) {
        tln::App app;
        app.data.set_root(folder);
        app.sound_bank.data = &app.data;
        app.load_data();
        benchmark::DoNotOptimize(app.map_names.size());
    }
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_LoadingThreadOnTheFixture)->Unit(benchmark::kMillisecond);

// [SECTION] A whole application on a private X server

#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "bench/live_rig.h"

using benchrig::LiveRig;

// From the click on This PC to joined: the central service's identity, the
// server's start and the join over UDP, one fresh application each time.
static void BM_JoiningThisPcToJoined(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    LiveRig rig;
    if (!rig.ok) {
        state.SkipWithError("no display, data or stand-in");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<tln::App> app = rig.signed_in();
        if (!app) {
            state.SkipWithError("not signed in");
            break;
        }
        state.ResumeTiming();
        app->join_server(app->server_list()[0], "");
        const bool joined = LiveRig::frames_until(
            *app, [](tln::App& a) { return a.session.state == tln::Session::joined; }, 20.0);
        state.PauseTiming();
        if (!joined) {
            state.SkipWithError("not joined");
            break;
        }
        app.reset();
        state.ResumeTiming();
    }
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_JoiningThisPcToJoined)->Unit(benchmark::kMillisecond)->Iterations(5);

// One frame's pad handling with the stick moving the cursor to and fro.
static void BM_UpdateInputMovingTheCursor(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    LiveRig rig;
    std::unique_ptr<tln::App> app = rig.started(state);
    if (!app) return;
    app->frame();
    eng::input::PadState pad;
    app->dt = 1.0f / 60.0f;
    uint64_t n = 0;
    for (auto _ : state) {
        pad.left_x = (n & 1) ? -0.7f : 0.7f;
        pad.left_y = 0.3f;
        app->set_pad_test_state(&pad);
        app->update_input();
        benchmark::DoNotOptimize(app->pad_cursor_x);
        // The GUI takes its queued events at each new frame.
        if ((++n & 1023) == 0) {
            state.PauseTiming();
            ImGui::GetCurrentContext()->InputEventsQueue.resize(0);
            state.ResumeTiming();
        }
    }
    app->set_pad_test_state(nullptr);
    app.reset();
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_UpdateInputMovingTheCursor)->Unit(benchmark::kMicrosecond);

// The back buffer of a 1600 x 900 window read, encoded and written.
static void BM_SaveScreenshot1600x900(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    LiveRig rig;
    std::unique_ptr<tln::App> app = rig.started(state);
    if (!app) return;
    for (int i = 0; i < 500 && !app->loaded.load(); ++i)
        eng::sleep_for(0.01);
    for (int i = 0; i < 3; ++i)
        app->frame();
    const std::string path = rig.scratch.path + "/shots/bench.png";
    for (auto _ : state) {
        if (!app->save_screenshot(path)) {
            state.SkipWithError("screenshot failed");
            break;
        }
    }
    app.reset();
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_SaveScreenshot1600x900)->Unit(benchmark::kMillisecond);

// [SECTION] Packs, recordings and the session's events

#include <fstream>

#include "client/world/world.h"
#include "game/pack/manifest.h"
#include "game/pack/pack_set_load.h"
#include "game/pack/registry.h"
#include "game/proto/framing.h"
#include "game/proto/match_world.h"
#include "game/rules/recording.h"
#include "game/tests/pack_fixture.h"
#include "gui/notifications.h"

namespace {

// A pack of one knife on a base model and four sound files of `payload`
// bytes in all that do not compress (a sound may not pass 8 MB).
std::vector<uint8_t> sized_pack(const std::string& id, size_t payload)
{
    std::vector<tln::pack::test::TestFile> files;
    uint32_t x = 0x9E3779B9u ^ uint32_t(id.size());
    for (int n = 0; n < 4; ++n) {
        std::string sound(payload / 4, '\0');
        for (char& c : sound) {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
        }
        files.push_back({tln::pack::Library::sound,
                         "x/" + id + "/snd/" + id + std::to_string(n) + ".wav", std::move(sound)});
    }
    return tln::pack::test::make_pack(
        id, files,
        R"({"weapons": [{"name": "blade", "class": 6, "price": 5, "model": "base:m9",
                         "like": "m9"}]})");
}

// A 16-soldier match of `minutes`: a Snapshot of everyone every 50 ms and a
// ShotFx from someone every 100 ms, as the server records them.
std::vector<uint8_t> match_recording(const std::string& folder, int minutes)
{
    tln::proto::MatchSetup setup;
    setup.room.map = "missile";
    setup.seed = 77;
    for (int i = 1; i <= 16; ++i) {
        tln::proto::MatchPlayer p;
        p.id = i;
        p.name = "Soldier" + std::to_string(i);
        p.team = uint8_t(i & 1);
        setup.players.push_back(p);
    }
    tln::RecordingHeader header;
    header.version = tln::proto::protocol_version;
    header.match_id = 1;
    header.setup = tln::proto::encode_match_load(setup);
    const std::string path = folder + "/match.replay";
    tln::RecordingWriter writer;
    if (!writer.open(path, header)) return {};
    tln::proto::Snapshot snapshot;
    for (int i = 1; i <= 16; ++i) {
        tln::proto::SoldierState s;
        s.id = i;
        s.health = 100;
        snapshot.soldiers.push_back(s);
    }
    const uint8_t begin[] = {uint8_t(tln::proto::Msg::MatchBegin)};
    writer.append(0, begin, sizeof begin);
    for (int32_t ms = 50; ms <= minutes * 60000; ms += 50) {
        snapshot.tick = uint32_t(ms / 50);
        for (tln::proto::SoldierState& s : snapshot.soldiers) {
            s.position = {float((ms / 10 + s.id * 37) % 2000) - 1000.0f, 0.0f,
                          float((ms / 7 + s.id * 53) % 2000) - 1000.0f};
            s.yaw = float((ms / 20 + s.id * 11) % 360);
        }
        const tln::proto::Bytes message = tln::proto::encode_snapshot(snapshot);
        writer.append(ms, message.data(), message.size());
        if (ms % 100 == 0) {
            tln::proto::ShotFx fx;
            fx.shooter = 1 + (ms / 100) % 16;
            fx.origin = {0, 150, 0};
            fx.end = {500, 150, 500};
            const tln::proto::Bytes shot = tln::proto::encode_shot_fx(fx);
            writer.append(ms, shot.data(), shot.size());
        }
    }
    writer.close();
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Two packs of 10 MiB each mounted (read, checked, laid out as archives,
// the registry installed, the map lists and the model stage rebuilt) and
// unmounted again.
static void BM_MountAndUnmountTwoPacksOf10MiB(benchmark::State& state)
{
    engtest::TempFolder tmp("bench-app-packs");
    if (tmp.path.empty() || !cvtest::write_corvane_fixture(tmp.path + "/data")) {
        state.SkipWithError("fixture not written");
        return;
    }
    eng::set_log_sink([](int, const std::string&) {});
    tln::App app;
    app.data.set_root(tmp.path + "/data");
    app.session.cache_folder = tmp.path + "/cache";
    app.loaded = true;
    std::filesystem::create_directories(app.session.cache_folder);
    std::vector<std::string> files;
    std::vector<tln::pack::Pack> heads;
    std::vector<uint32_t> sizes;
    for (const char* id : {"first", "second"}) {
        const std::vector<uint8_t> image = sized_pack(id, 10u << 20);
        const std::string path = app.session.cache_folder + "/" + id + ".tlnpack";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        tln::pack::Pack pack;
        std::string error;
        if (!tln::pack::load_file(path, pack, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        sizes.push_back(uint32_t(pack.bytes.size()));
        pack.bytes = {};
        heads.push_back(std::move(pack));
        files.push_back(path);
    }
    eng::json::Value manifest;
    tln::pack::manifest_to_json(manifest, heads, sizes);
    const std::string text = manifest.dump();
    const std::string digest = tln::sha256_hex(text.data(), text.size());
    for (auto _ : state) {
        std::string error;
        if (!app.mount_packs(files, manifest, digest, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        app.unmount_packs();
    }
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_MountAndUnmountTwoPacksOf10MiB)->Unit(benchmark::kMillisecond);

// A 10-minute recording of 16 soldiers from its bytes to the replay screen:
// read and inflated, the replay built and the match world started on it.
static void BM_TenMinuteRecordingToTheReplayScreen(benchmark::State& state)
{
    engtest::TempFolder tmp("bench-app-replay");
    const std::vector<uint8_t> bytes = match_recording(tmp.path, 10);
    if (bytes.empty()) {
        state.SkipWithError("recording not written");
        return;
    }
    eng::set_log_sink([](int, const std::string&) {});
    tln::App app;
    for (auto _ : state) {
        if (!app.play_recording(bytes)) {
            state.SkipWithError("not played");
            break;
        }
        state.PauseTiming();
        app.leave_replay();
        TlnGui::ClearNotifications();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(bytes.size()) / 1048576.0;
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_TenMinuteRecordingToTheReplayScreen)->Unit(benchmark::kMillisecond);

// Seeking from the end of a 10-minute, 16-soldier recording back to a
// second before it: the world restarts and every message is fed again.
static void BM_SeekBackOverTenMinutes(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    LiveRig rig;
    std::unique_ptr<tln::App> app = rig.started(state);
    if (!app) return;
    const std::vector<uint8_t> bytes = match_recording(rig.scratch.path, 10);
    LiveRig::frames_until(*app, [](tln::App& a) { return a.loaded.load(); }, 10.0);
    if (bytes.empty() || !app->play_recording(bytes) ||
        !LiveRig::frames_until(
            *app, [](tln::App& a) { return a.world && a.world->ready(); }, 30.0)) {
        state.SkipWithError("the recording's world did not load");
        return;
    }
    const double end = app->replay->end_time();
    for (auto _ : state) {
        state.PauseTiming();
        app->replay_seek(end);
        state.ResumeTiming();
        app->replay_seek(end - 1000.0);
    }
    state.counters["messages"] = double(app->replay->messages.size());
    app.reset();
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_SeekBackOverTenMinutes)->Unit(benchmark::kMillisecond);

// One frame's session-event handling with 1,000 item results queued, each
// a toast and a menu sound.
static void BM_HandleSessionEventsWith1000QueuedResults(benchmark::State& state)
{
    tln::App app;
    app.test_mode = true;
    app.screen = tln::Screen::servers;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i)
            app.session.shop_results.push_back({uint8_t(i & 1), "Bought the item."});
        state.ResumeTiming();
        app.handle_session_events();
    }
    TlnGui::ClearNotifications();
}
BENCHMARK(BM_HandleSessionEventsWith1000QueuedResults)->Unit(benchmark::kMicrosecond);
