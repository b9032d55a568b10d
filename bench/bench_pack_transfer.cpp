// Pack transfer over loopback: a set of five packs, 52,421,000 bytes
// together (just under 50 MiB), offered by a server on its own thread and
// fetched whole, pack after pack, by 1 or 5 scripted players at once, at the
// default upload rate (4000 x 128 = 512,000 bytes a second) and at a rate
// that never binds (1,000,000 x 128).
//
// At the default rate a whole set would take minutes, so those cases measure
// a window of 20 s from the first data byte; the others run until every
// player holds the whole set. Counters: bytes a second over all players and
// per player, the seconds measured, and whether every pack's digest matched.
//
// The server side is the real one; the player side is the tests' scripted
// client (no cache, no mounting), pumped every 0.5 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "eng/log.h"
#include "game/proto/join.h"
#include "game/tests/pack_fixture.h"
#include "server/server.h"
#include "server/tests/linked_options.h"
#include "server/tests/pack_client.h"
#include "server/tests/test_player.h"
#include "tests/quas_standin/standin.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int pack_count = 5;
constexpr size_t sound_size = 5242000; // two a pack
constexpr double default_window = 20.0;
constexpr double whole_set_limit = 600.0;

void write_set(const std::string& folder)
{
    stdfs::create_directories(folder);
    for (int i = 0; i < pack_count; ++i) {
        const std::string id = "bench" + std::to_string(i);
        std::vector<tln::pack::test::TestFile> files;
        for (int s = 0; s < 2; ++s) {
            std::string bytes(sound_size, '\0');
            for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = char(uint8_t(k * 31 + s + i));
            files.push_back({tln::pack::Library::sound,
                             "x/" + id + "/snd/" + id + "_" + std::to_string(s) + ".wav", bytes});
        }
        const std::vector<uint8_t> image = tln::pack::test::make_pack(id, files);
        std::ofstream(folder + "/" + id + ".tlnpack", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
}

// Pumps every player until the condition holds or the time is up.
template <typename Done>
bool pump_until(std::vector<std::unique_ptr<tlns::test::TestPlayer>>& players, Done done,
                double seconds)
{
    const double end = eng::now() + seconds;
    while (eng::now() < end) {
        for (auto& p : players) p->pump(eng::now());
        if (done()) return true;
        eng::sleep_for(0.0005);
    }
    return false;
}

void BM_PackTransfer(benchmark::State& state)
{
    const size_t clients = size_t(state.range(0));
    const uint32_t rate = uint32_t(state.range(1));
    const bool windowed = rate == 4000;
    eng::set_log_sink([](int, const std::string&) {});
    const std::string folder =
        (stdfs::temp_directory_path() / ("tln-bench-packs-" + std::to_string(getpid()))).string();
    stdfs::remove_all(folder);
    write_set(folder + "/packs");

    for (auto _ : state) {
        tlntest::QuasStandin standin;
        standin.start();
        tlns::ServerOptions o =
            tlns::test::linked_server_options(folder, standin, tln::KeyPair::generate());
        o.packs_dir = folder + "/packs";
        o.upload_rate = rate;
        tlns::Server server;
        if (!server.run(o)) {
            state.SkipWithError("the server did not start");
            break;
        }
        const uint16_t port = server.host.socket.local_port;

        std::vector<std::unique_ptr<tlns::test::TestPlayer>> players;
        std::vector<std::unique_ptr<tlns::test::PackClient>> fetchers;
        for (size_t i = 0; i < clients; ++i) {
            players.push_back(std::make_unique<tlns::test::TestPlayer>());
            fetchers.push_back(std::make_unique<tlns::test::PackClient>(*players.back()));
            fetchers.back()->keep_bytes = false;
            fetchers.back()->keep_heads = false;
            players.back()->connect(port, eng::now());
        }
        pump_until(players, [&] {
            for (auto& p : players) if (!p->connected) return false;
            return true;
        }, 10.0);
        for (auto& p : players) p->send(tln::proto::encode_hello({}), eng::now());
        pump_until(players, [&] {
            for (auto& p : players) if (!p->find(tln::proto::Msg::ServerInfo)) return false;
            return true;
        }, 10.0);
        for (size_t i = 0; i < clients; ++i) {
            std::string name = "Bench", token = "bench";
            name += std::to_string(i);
            token += std::to_string(i);
            const tlntest::StandinAccount a{7000 + i, name, 0, 0, 0, 1, 0};
            standin.add_account(token, a);
            players[i]->send(tln::proto::encode_join({standin.make_ticket(a, o.server_id), ""}),
                             eng::now());
        }
        const bool admitted = pump_until(players, [&] {
            for (auto& f : fetchers) if (!f->manifest_done) return false;
            return true;
        }, 20.0);
        if (!admitted) {
            state.SkipWithError("the players were not admitted");
            server.stop();
            break;
        }

        const double began = eng::now();
        for (auto& f : fetchers) f->fetch(f->manifest_packs(), eng::now());
        double first_data = -1;
        auto all_done = [&] {
            if (first_data < 0)
                for (auto& f : fetchers)
                    if (f->data_bytes) first_data = eng::now();
            if (windowed && first_data >= 0 && eng::now() - first_data >= default_window)
                return true;
            for (auto& f : fetchers) if (!f->done()) return false;
            return true;
        };
        pump_until(players, all_done, whole_set_limit);
        const double seconds = eng::now() - (first_data >= 0 ? first_data : began);

        uint64_t bytes = 0;
        bool digests = true;
        size_t packs_done = 0;
        for (auto& f : fetchers) {
            bytes += f->data_bytes;
            packs_done += f->finished.size();
            for (bool ok : f->digest_ok) digests = digests && ok;
            digests = digests && f->unfit == 0 && f->errors.empty();
        }
        state.counters["bytes_per_s"] = double(bytes) / seconds;
        state.counters["per_player_bytes_per_s"] = double(bytes) / seconds / double(clients);
        state.counters["seconds"] = seconds;
        state.counters["packs_done"] = double(packs_done);
        state.counters["digests_ok"] = digests ? 1 : 0;
        state.SetLabel(windowed ? "20 s window" : "whole set");
        server.stop();
        tln::forget_ticket_keys();
    }
    stdfs::remove_all(folder);
    eng::set_log_sink(nullptr);
}
BENCHMARK(BM_PackTransfer)
    ->ArgNames({"players", "rate"})
    ->Args({1, 4000})
    ->Args({5, 4000})
    ->Args({1, 1000000})
    ->Args({5, 1000000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
