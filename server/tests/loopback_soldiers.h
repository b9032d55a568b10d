// A started server on loopback with joined soldiers whose records the test
// fills: each soldier's client is a bare eng::net::Client that the server
// sees connect, and its peer is put straight into the joined state with an
// account of the fixture's own (admission is tested elsewhere). What each
// client was sent is read back over the socket with `inbox`. Test code.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "eng/json.h"
#include "eng/log.h"
#include "eng/net/client.h"
#include "game/proto/framing.h"
#include "server/server.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"

namespace tlns::test {

class LoopbackSoldiers : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start(server_options(), &error)) << error;
    }
    virtual ServerOptions server_options() { return test_server_options(dir); }
    void TearDown() override { server.shut_down(); }

    // Connects a client, waits for its peer and joins it with a new account
    // (the last of `accounts`) under `name`; returns the peer's link id.
    uint32_t join(const std::string& name)
    {
        auto client = std::make_unique<eng::net::Client>();
        EXPECT_TRUE(client->connect({0x7F000001, server.host.socket.local_port},
                                    tln::proto::protocol_version, eng::now()));
        const size_t before = server.peers.size();
        for (int i = 0; i < 500 && server.peers.size() == before; ++i) {
            server.tick(eng::now());
            std::vector<eng::net::Event> events;
            client->poll(events, eng::now());
            client->flush(eng::now());
            eng::sleep_for(0.002);
        }
        EXPECT_EQ(server.peers.size(), before + 1);
        uint32_t id = 0;
        for (auto& [link, p] : server.peers)
            if (p.state == 0) id = link;
        Account& a = accounts.emplace_back();
        a.id = 1000 + accounts.size();
        a.code_name = name;
        Peer& peer = server.peers[id];
        peer.state = 5;
        peer.account = &a;
        clients.push_back(std::move(client));
        links.push_back(id);
        return id;
    }

    // As join, but the account is the server's own, found by name and id as
    // the server finds the accounts it loaded; returns the soldier's index.
    size_t join_known(const std::string& name, uint64_t id)
    {
        const uint32_t link = join(name);
        eng::json::Value doc(eng::json::Kind::object);
        doc["id"] = id;
        doc["code_name"] = name;
        server.peers[link].account = &server.accounts.apply_profile(doc);
        return links.size() - 1;
    }

    // As join_known, with the ids from 7001 in joining order and these
    // roles.
    size_t soldier(const std::string& name, uint8_t server_role = 0, uint8_t global_role = 0)
    {
        const size_t i = join_known(name, 7001 + links.size());
        Account& a = *server.peers.at(links[i]).account;
        a.server_role = server_role;
        a.global_role = global_role;
        return i;
    }

    // Everything soldier i was sent since the last call.
    std::vector<eng::net::Bytes> inbox(size_t i)
    {
        std::vector<eng::net::Bytes> out;
        std::vector<eng::net::Event> events;
        for (int round = 0; round < 15; ++round) {
            server.host.flush(eng::now());
            eng::sleep_for(0.003);
            events.clear();
            clients[i]->poll(events, eng::now());
            clients[i]->flush(eng::now());
            for (eng::net::Event& e : events)
                if (e.kind == eng::net::Event::kMessage) out.push_back(std::move(e.bytes));
        }
        return out;
    }
    static std::vector<eng::net::Bytes> of(const std::vector<eng::net::Bytes>& in,
                                           tln::proto::Msg id)
    {
        std::vector<eng::net::Bytes> out;
        for (const eng::net::Bytes& b : in)
            if (!b.empty() && b[0] == uint8_t(id)) out.push_back(b);
        return out;
    }

    TempFolder dir;
    Server server;
    std::deque<Account> accounts;
    std::vector<std::unique_ptr<eng::net::Client>> clients;
    std::vector<uint32_t> links;
};

} // namespace tlns::test
