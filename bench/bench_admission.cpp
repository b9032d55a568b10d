// Admission costs: applying a profile of 1,000 weapons and 2,000 items, the
// dispatch of a joined peer's SetLoadout, and 100 scripted players joining a
// server on loopback against the stand-in central service (joins a second,
// the whole way from Hello to Inventory).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "eng/json.h"
#include "eng/log.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/rules/weapons.h"
#include "server/server.h"
#include "server/tests/linked_options.h"
#include "server/tests/test_player.h"
#include "tests/quas_standin/standin.h"

namespace {

// Builds the document both by value and in place: `record`, `weapons` and `items` are references
// into `doc`, so filling them fills the returned value. Each stays usable while its siblings are
// added because a Member is allocated on its own.
eng::json::Value big_profile()
{
    eng::json::Value doc(eng::json::Kind::object);
    doc["id"] = 77;
    doc["code_name"] = "Bench";
    eng::json::Value& record = doc["record"];
    record = eng::json::Value(eng::json::Kind::object);
    eng::json::Value& weapons = record["weapons"];
    weapons = eng::json::Value(eng::json::Kind::object);
    const auto table = tln::weapons();
    // Member names repeat once the catalogue runs out, as a document may.
    for (size_t i = 0; i < 1000; ++i) {
        eng::json::Value w(eng::json::Kind::object);
        w["exp"] = uint64_t(2000000000 + i);
        w["dur"] = 50;
        // Appended straight to `members` rather than through `[]`, so a repeated name still adds
        // an entry and the count stays 1,000 whatever the catalogue's size. With a table of 300,
        // entry 300 would carry the name of entry 0 again.
        weapons.members.push_back(std::make_unique<eng::json::Member>(
            table[i % table.size()].item_code, std::move(w)));
    }
    eng::json::Value& items = record["items"];
    items = eng::json::Value(eng::json::Kind::array);
    for (size_t i = 0; i < 2000; ++i) {
        eng::json::Value item(eng::json::Kind::object);
        item["id"] = uint64_t(i + 1);
        item["exp"] = uint64_t(2000000000 + i);
        item["uses"] = 3;
        items.items.push_back(std::move(item));
    }
    return doc;
}

void BM_ApplyProfile(benchmark::State& state)
{
    const eng::json::Value doc = big_profile();
    tlns::Accounts store;
    // One application before the loop, so the timed ones all repeat a document this store has
    // already taken in, not the first sight of the account.
    store.apply_profile(doc);
    for (auto _ : state) benchmark::DoNotOptimize(&store.apply_profile(doc));
    state.SetLabel("1,000 weapons, 2,000 items");
}
BENCHMARK(BM_ApplyProfile)->Unit(benchmark::kMicrosecond);

void BM_DispatchSetLoadout(benchmark::State& state)
{
    tlns::Server server;
    eng::json::Value doc(eng::json::Kind::object);
    doc["id"] = 5;
    // The peer is put into the table by hand, without starting the server or connecting anyone.
    // Its key, its `link_id` and the first argument of `on_message` below must be the same number,
    // 3.
    tlns::Peer& peer = server.peers[3];
    peer.link_id = 3;
    peer.state = 5;
    peer.account = &server.accounts.apply_profile(doc);
    tln::proto::SetLoadout set;
    set.force = 3;
    set.loadout = tln::Loadout::unpack(tln::default_loadout());
    // Encoded once outside the loop, so the timing leaves out the client's side of the message.
    const eng::net::Bytes message = tln::proto::encode_set_loadout(set);
    for (auto _ : state) server.on_message(3, message, 10.0);
}
BENCHMARK(BM_DispatchSetLoadout)->Unit(benchmark::kNanosecond);

void BM_HundredPlayersJoin(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    for (auto _ : state) {
        state.PauseTiming();
        std::string leaf = "tln-bench-join-";
        leaf += std::to_string(getpid());
        const std::string folder = (std::filesystem::temp_directory_path() / leaf).string();
        // The process id keeps parallel runs apart, while the passes of one run share the folder
        // name, so each starts by emptying it.
        std::filesystem::remove_all(folder);
        tlntest::QuasStandin standin;
        standin.start();
        const tlns::ServerOptions o =
            tlns::test::linked_server_options(folder, standin, tln::KeyPair::generate());
        tlns::Server server;
        server.start(o);
        tlns::test::ServerRig rig(server);
        std::vector<std::unique_ptr<tlns::test::TestPlayer>> players;
        std::vector<std::string> tickets;
        for (uint64_t i = 0; i < 100; ++i) {
            // Built by appending: GCC 12 warns falsely on "P" + std::string.
            std::string name = "P", token = "t";
            name += std::to_string(i);
            token += std::to_string(i);
            tlntest::StandinAccount a{5000 + i, name, 0, 0, 0, 1, 0};
            standin.add_account(token, a);
            // A ticket is made for one server id, so the options have to exist first. `tickets[i]`
            // belongs to `players[i]`, and the Join loop relies on that pairing.
            tickets.push_back(standin.make_ticket(a, o.server_id));
            players.push_back(std::make_unique<tlns::test::TestPlayer>());
        }
        state.ResumeTiming();
        // Started before the connections, so `took` covers connecting as well as the messages from
        // Hello on.
        const double began = eng::now();
        for (size_t i = 0; i < players.size(); ++i) {
            tlns::test::TestPlayer& p = *players[i];
            rig.players.push_back(&p);
            p.connect(rig.port(), rig.t);
        }
        // The players move in lockstep: no one sends the next message until all have the answer to
        // the last, so the slowest player sets the length of each phase.
        rig.run_until([&] {
            for (auto& p : players) if (!p->connected) return false;
            return true;
        }, 30.0);
        for (auto& p : players) p->send(tln::proto::encode_hello({}), rig.t);
        rig.run_until([&] {
            for (auto& p : players) if (!p->find(tln::proto::Msg::ServerInfo)) return false;
            return true;
        }, 30.0);
        for (size_t i = 0; i < players.size(); ++i)
            players[i]->send(tln::proto::encode_join({tickets[i], ""}), rig.t);
        rig.run_until([&] {
            for (auto& p : players) if (!p->find(tln::proto::Msg::ManifestPart)) return false;
            return true;
        }, 60.0);
        for (auto& p : players) p->send(tln::proto::encode_ready(""), rig.t);
        size_t joined = 0;
        rig.run_until([&] {
            // Counted afresh at each poll, or a player who already has the Inventory would be
            // added again every time.
            joined = 0;
            for (auto& p : players) joined += p->find(tln::proto::Msg::Inventory) != nullptr;
            return joined == players.size();
        }, 30.0);
        const double took = eng::now() - began;
        state.counters["joined"] = double(joined);
        // 100 players joined in 2 seconds give 50. Both counters are overwritten on each pass, so
        // the report shows the last one.
        state.counters["joins_per_second"] = double(joined) / took;
        state.PauseTiming();
        server.shut_down();
        tln::forget_ticket_keys();
        std::filesystem::remove_all(folder);
        // The timer must be running again here, since the next pass opens with PauseTiming.
        state.ResumeTiming();
    }
    eng::set_log_sink(nullptr);
}
// Wall-clock time is reported because much of a join can be waiting, which CPU time would miss.
BENCHMARK(BM_HundredPlayersJoin)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
