#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "game/rules/forces.h"
#include "server/match.h"
#include "server/server.h"

namespace tlns {
namespace {

// A server that is never started, with peers and a room filled by hand: the
// match reads only the server's records, and sends go nowhere.
class MatchRecord : public ::testing::Test {
protected:
    Account& seat(uint32_t link, const std::string& name, uint8_t team, uint8_t slot)
    {
        Account& a = accounts.emplace_back();
        a.id = 500 + accounts.size();
        a.code_name = name;
        Peer& p = server.peers[link];
        p.link_id = link;
        p.state = 5;
        p.account = &a;
        room.seats.push_back({link, team, slot, 3});
        return a;
    }

    Server server;
    Room room;
    std::deque<Account> accounts;
};

TEST_F(MatchRecord, ConstructionTakesEverySeatWithAnAccountInLinkOrder)
{
    room.number = 4;
    room.settings.mode = 1;
    room.settings.map = "allrandom";
    seat(30, "ann", 1, 2);
    seat(10, "bob", 0, 0);
    room.seats.push_back({20, 0, 1, 3}); // no peer: no player
    server.peers[25].link_id = 25;       // a peer without an account
    room.seats.push_back({25, 1, 0, 3});
    server.match_counter = 7;

    Match match(server, room, "missile");

    EXPECT_EQ(match.settings.map, "missile");
    EXPECT_EQ(match.room, &room);
    EXPECT_EQ(match.id, 7u);
    EXPECT_EQ(server.match_counter, 8u);
    EXPECT_EQ(match.state, Match::State::loading);
    EXPECT_EQ(match.winner, 2);
    EXPECT_EQ(match.round, 0);
    ASSERT_EQ(match.players.size(), 2u);
    EXPECT_EQ(match.players.begin()->first, 10u);
    const MatchPlayer& ann = match.players.at(30);
    EXPECT_EQ(ann.name, "ann");
    EXPECT_EQ(ann.team, 1);
    EXPECT_EQ(ann.slot, 2);
    EXPECT_EQ(ann.respawn_at, -1);
    EXPECT_EQ(ann.killed_at, -100);
    EXPECT_EQ(ann.fired_at[3], -10);
    EXPECT_EQ(ann.fired_last_at, -10);
    EXPECT_EQ(ann.max_health, 100);
    EXPECT_EQ(ann.damage_boost, 1.0f);
    EXPECT_EQ(ann.level, 1);
    EXPECT_EQ(ann.loadout, tln::Loadout::unpack(tln::default_loadout()));
    EXPECT_EQ(server.peers[30].match_id, 7u);
    EXPECT_EQ(server.peers[10].match_id, 7u);
    EXPECT_EQ(server.peers[25].match_id, 0u);
}

} // namespace
} // namespace tlns
