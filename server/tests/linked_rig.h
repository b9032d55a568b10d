// A server on this thread linked to the stand-in central service, its tick
// driven by a ServerRig whose clock starts where the server's does, and
// players on real sockets put into the state a test needs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/json.h"
#include "game/proto/framing.h"
#include "game/proto/join.h"
#include "server/server.h"
#include "server/tests/linked_options.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_player.h"
#include "tests/quas_standin/standin.h"

namespace tlns::test {

class LinkedRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        key = tln::KeyPair::generate();
        options = linked_server_options(dir, standin, key);
    }
    void TearDown() override
    {
        server.shut_down();
        standin.stop();
    }
    // Starts the server and waits for the answer to its first heartbeat.
    void start()
    {
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
        rig.t = server.started_at;
        rig.step_seconds = 0.001;
        ASSERT_TRUE(rig.run_until([&] { return !server.heartbeat_in_flight; }));
        // The central shop that first reply asks for is in before the test
        // begins, so that it cannot land in the middle of one.
        ASSERT_TRUE(rig.run_until([&] { return standin.count("/v1/server/qushop") >= 1; }));
        server.central.drain(2.0);
        rig.step();
    }
    // The stand-in answers the next heartbeat with `reply` and the ones
    // after it (a forced one the reply causes too) with `after`; true once
    // that reply was handled.
    bool beat(const eng::json::Value& reply,
              const eng::json::Value& after = eng::json::Value(eng::json::Kind::object))
    {
        standin.set_heartbeat_reply(after);
        standin.set_fault("/v1/server/heartbeat", {.status = 200,
                                                   .body = reply.dump(),
                                                   .content_type = "application/json",
                                                   .times = 1});
        const size_t before = standin.count("/v1/server/heartbeat");
        server.heartbeat(true);
        return rig.run_until([&] {
            return !server.heartbeat_in_flight && standin.count("/v1/server/heartbeat") > before;
        });
    }
    bool beat(const char* reply)
    {
        eng::json::Value doc;
        EXPECT_TRUE(eng::json::parse(reply, doc)) << reply;
        return beat(doc);
    }
    // A player connected on loopback whose peer is joined (state 5) with an
    // account of this id and name, or in `state` without changing more.
    Peer* place(TestPlayer& p, uint64_t account, const std::string& name, uint8_t state = 5)
    {
        rig.players.push_back(&p);
        if (!p.connect(rig.port(), rig.t) || !rig.run_until([&] { return p.connected; }))
            return nullptr;
        p.send(tln::proto::encode_hello({}), rig.t);
        if (!rig.await(p, tln::proto::Msg::ServerInfo)) return nullptr;
        Peer* peer = rig.peer_of(p);
        if (!peer) return nullptr;
        peer->state = state;
        eng::json::Value doc(eng::json::Kind::object);
        doc["id"] = account;
        doc["code_name"] = name;
        peer->account = &server.accounts.apply_profile(doc);
        p.received.clear();
        return peer;
    }
    // Lets a tenth of a second of the rig's clock pass.
    void settle()
    {
        for (int i = 0; i < 100; ++i)
            rig.step();
    }
    // The texts of the Notices of this kind the player got, in order.
    static std::vector<std::string> notices(const TestPlayer& p, int kind = -1)
    {
        std::vector<std::string> out;
        for (const eng::net::Bytes& m : p.received) {
            tln::proto::Notice n;
            if (tln::proto::decode_notice(m, n) && (kind < 0 || n.kind == kind))
                out.push_back(n.text);
        }
        return out;
    }
    static size_t count(const TestPlayer& p, tln::proto::Msg id)
    {
        size_t n = 0;
        for (const eng::net::Bytes& m : p.received)
            if (!m.empty() && m[0] == uint8_t(id)) ++n;
        return n;
    }

    TempFolder dir;
    tlntest::QuasStandin standin;
    tln::KeyPair key;
    ServerOptions options;
    Server server;
    ServerRig rig{server};
};

} // namespace tlns::test
