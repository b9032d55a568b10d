// Joined soldiers on a server whose tick the test drives: each a scripted
// player over loopback whose peer is put straight into the joined state
// with an account of its own, so that room and match tests need no central
// service. Test code.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "eng/json.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "server/server.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"
#include "server/tests/test_player.h"

namespace tlns::test {

// The seated rigs start from the options every test server starts from.
inline ServerOptions seated_options(const TempFolder& dir)
{
    return test_server_options(dir);
}

class SeatedRig : public ::testing::Test {
protected:
    void SetUp() override { start(seated_options(dir)); }
    void TearDown() override { server.shut_down(); }

    void start(const ServerOptions& options)
    {
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
    }

    // A soldier in state 5 with the account `account_id` (made from a
    // profile document when the store does not hold it yet).
    TestPlayer& soldier(const std::string& name, uint64_t account_id = 0)
    {
        TestPlayer& p = *players.emplace_back(std::make_unique<TestPlayer>());
        rig.players.push_back(&p);
        EXPECT_TRUE(p.connect(rig.port(), rig.t));
        EXPECT_TRUE(rig.run_until([&] { return p.connected; }));
        p.send(tln::proto::encode_hello({}), rig.t);
        EXPECT_TRUE(rig.await(p, tln::proto::Msg::ServerInfo));
        Peer* peer = rig.peer_of(p);
        EXPECT_NE(peer, nullptr);
        if (!peer) return p;
        eng::json::Value doc(eng::json::Kind::object);
        doc["id"] = account_id ? account_id : 5000 + players.size();
        doc["code_name"] = name;
        peer->state = 5;
        peer->account = &server.accounts.apply_profile(doc);
        links.push_back(peer->link_id);
        p.received.clear();
        return p;
    }
    Peer& peer(size_t i) { return server.peers.at(links[i]); }
    // Soldiers 0..count-1 enter channel 11; soldier 0 makes a room with
    // `settings`, the others take its seats in order, ready, and soldier 0
    // starts the match. The room, or null when a seat was refused or no
    // match began.
    Room* start_match(const tln::proto::RoomSettings& settings, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            server.enter_channel(peer(i), 11);
        Room& room = server.make_room(peer(0), settings);
        std::string why;
        for (size_t i = 1; i < count; ++i) {
            if (!server.join_room(peer(i), room, false, &why)) {
                ADD_FAILURE() << why;
                return nullptr;
            }
            room.seats[i].ready = 1;
        }
        player(0).send(tln::proto::encode_empty(tln::proto::Msg::StartMatch), rig.t);
        if (!rig.run_until([&] { return room.match != nullptr; })) {
            ADD_FAILURE() << "no match began";
            return nullptr;
        }
        return &room;
    }
    TestPlayer& player(size_t i) { return *players[i]; }
    // Soldier i sends the message over his socket; the rig's clock then
    // moves on 50 ms, time for the server to act on it.
    void send_from(size_t i, const eng::net::Bytes& message)
    {
        player(i).send(message, rig.t);
        pass(0.05);
    }
    void enter_channel(size_t i, uint8_t channel)
    {
        send_from(i, {uint8_t(tln::proto::Msg::JoinChannel), channel});
    }

    // Lets `seconds` of the rig's clock pass in its steps.
    void pass(double seconds)
    {
        const double end = rig.t + seconds;
        while (rig.t < end)
            rig.step();
    }
    // The texts of every Notice the player got since `from`.
    static std::vector<std::string> notices(const TestPlayer& p, size_t from = 0)
    {
        std::vector<std::string> out;
        for (size_t i = from; i < p.received.size(); ++i) {
            tln::proto::Notice n;
            if (tln::proto::decode_notice(p.received[i], n)) out.push_back(n.text);
        }
        return out;
    }
    static size_t count(const TestPlayer& p, tln::proto::Msg id, size_t from = 0)
    {
        size_t n = 0;
        for (size_t i = from; i < p.received.size(); ++i)
            n += !p.received[i].empty() && p.received[i][0] == uint8_t(id);
        return n;
    }

    TempFolder dir;
    Server server;
    ServerRig rig{server};
    std::deque<std::unique_ptr<TestPlayer>> players;
    std::vector<uint32_t> links;
};

} // namespace tlns::test
