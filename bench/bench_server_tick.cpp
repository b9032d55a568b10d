// The game server's tick with 0, 64 and 512 idle connected peers (clients on
// 127.0.0.1 that joined and say nothing), and the account store's save of
// 500 changed records (500 atomic file writes with their syncs).
//
// The tick is driven by hand at 1/120 s of server clock an iteration; every
// half second of that clock the clients are pumped outside the timing, so
// that their keep-alives keep the links up as they would in play.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "eng/net/client.h"
#include "server/accounts/accounts.h"
#include "server/server.h"
#include "server/tests/test_options.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

std::string temp_folder(const char* what)
{
    auto p = std::filesystem::temp_directory_path() /
             (std::string("tln-bench-server-") + what + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

void pump(std::vector<std::unique_ptr<eng::net::Client>>& clients, double t)
{
    std::vector<eng::net::Event> events;
    for (auto& c : clients) {
        events.clear();
        c->poll(events, t);
        c->flush(t);
    }
}

void BM_ServerTick(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    const std::string folder = temp_folder("tick");
    tlns::Server server;
    if (!server.start(tlns::test::test_server_options(folder))) {
        state.SkipWithError("the server did not start");
        return;
    }
    const uint16_t port = server.host.socket.local_port;
    std::vector<std::unique_ptr<eng::net::Client>> clients;
    double t = 100.0;
    for (size_t i = 0; i < n; ++i) {
        clients.push_back(std::make_unique<eng::net::Client>());
        clients.back()->connect({kLoopback, port}, tln::proto::protocol_version, t);
    }
    for (int round = 0; round < 2000 && server.peers.size() < n; ++round) {
        t += 0.01;
        pump(clients, t);
        server.tick(t);
    }
    if (server.peers.size() != n) {
        state.SkipWithError("not every client connected");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        t += 1.0 / 120.0;
        server.tick(t);
        if (++frame % 60 == 0) {
            state.PauseTiming();
            pump(clients, t);
            state.ResumeTiming();
        }
    }
    state.counters["peers"] = double(server.peers.size());
    server.shut_down();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ServerTick)->Arg(0)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

void BM_AccountsSave500(benchmark::State& state)
{
    const std::string folder = temp_folder("save");
    tlns::Accounts store;
    store.load(folder + "/accounts", folder + "/staff.cfg");
    for (uint64_t id = 1; id <= 500; ++id) {
        auto a = std::make_unique<tlns::Account>();
        a->id = 1000000 + id;
        a->code_name = "Soldier" + std::to_string(id);
        a->muted_until = 1700000000 + id;
        a->pack_wares = {{"x:pack:gun", 0, tln::shop_weapon}};
        a->pack_loadout[0] = "x:pack:gun";
        store.records[a->id] = std::move(a);
    }
    for (auto _ : state) {
        for (const auto& [id, record] : store.records)
            store.mark_changed(id);
        if (!store.save()) state.SkipWithError("a write failed");
    }
    state.counters["records"] = 500;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AccountsSave500)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
