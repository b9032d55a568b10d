/*
 * Tests how a match takes its players from a room, when a start is refused, what loadout a player
 * carries and how a recording is opened, closed or dropped. The first tests fill a Server by hand
 * with accounts, peers and seats and call Match directly, so no message has to travel. The later
 * ones run a server through SeatedRig: scripted soldiers queue messages, the rig's clock is
 * stepped, and the replies are compared with the state of the room, the match and the index of
 * recordings. Work on files goes through server.disk, so those tests call finish() on it before
 * they look at the folder. Many tests loop over a table of cases on one fixture, so whatever a
 * case leaves behind must be reset or avoided by the next.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/ini.h"
#include "eng/log.h"
#include "game/proto/framing.h"
#include "game/proto/lobby.h"
#include "game/proto/match_world.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/modes.h"
#include "game/rules/recording.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/server.h"
#include "server/tests/log_lines.h"
#include "server/tests/seated_rig.h"
#include "server/tests/temp_folder.h"

namespace tlns {
namespace {

using tln::proto::Msg;

// Weapon ids as accounts and loadouts hold them. Id 0 is a real weapon here, so a zero in a
// loadout does not mean an empty slot.
constexpr uint16_t ak74 = 0, m4a1 = 10, awp = 28, desert_eagle = 40, glock23 = 41;

// The first usable item that does `function` for a limited time, which is
// what an account must hold for the item's effect to count.
uint16_t item_doing(uint8_t function)
{
    // Only the first offer of an item is looked at: an item whose first offer has 0 days is passed
    // over even if a later offer is limited.
    for (const tln::ItemInfo& item : tln::items())
        if (item.usable && item.function == function && item.offers[0].days != 0) return item.id;
    // Zero stands for no such item; the caller asserts against it before it uses the ids.
    return 0;
}

// A weapon has to be in two places, the list of owned ids and the state map that holds its
// condition. Condition 0 is worn out and 1 is still usable, as the loadout cases further down
// show.
void own_weapon(Account& a, uint16_t weapon, uint8_t condition)
{
    a.weapons.push_back(weapon);
    a.weapon_state[weapon].condition = condition;
}

// [SECTION] The record, without a network

// A server that is never started, with peers and a room filled by hand: the
// match reads only the server's records, and sends go nowhere.
class MatchRecord : public ::testing::Test {
protected:
    // Adds an account, its peer and its seat under one link id and returns the account for the
    // test to adjust. Reusing a link points the existing peer at the new account, but adds a
    // second seat unless the test clears the seats first.
    Account& seat(uint32_t link, const std::string& name, uint8_t team, uint8_t slot)
    {
        // The account is added before its id is worked out, so the first one gets 500 + 1 = 501
        // and no two in a test share an id.
        Account& a = accounts.emplace_back();
        a.id = 500 + accounts.size();
        a.code_name = name;
        Peer& p = server.peers[link];
        p.link_id = link;
        p.state = 5;
        p.account = &a;
        // The fields are link, team, slot and ready. Ready 3 is the value a seat has once its
        // player is in a match, so tests of add_player put it back to 0 first.
        room.seats.push_back({link, team, slot, 3});
        return a;
    }

    // A deque keeps references to its elements valid when more are added at the end; with a
    // vector, a later seat() could leave peers and the tests' Account references dangling.
    std::deque<Account> accounts; // outlives the server, whose peers point here
    Server server;
    // This room is not entered in server.rooms; the match gets it by reference.
    Room room;
};

// The seats are filled with link 30 before link 10, yet the players must come out with 10 first.
// Links 20 and 25 each lack something a player needs and must be skipped without an error.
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
    // The match takes the counter's present value as its id and moves the counter on: id 7,
    // counter 8.
    server.match_counter = 7;

    Match match(server, room, "missile");

    // The map passed to the constructor goes into the match's own settings. The room keeps
    // "allrandom", so its choice of a random map outlasts this match.
    EXPECT_EQ(match.settings.map, "missile");
    EXPECT_EQ(room.settings.map, "allrandom");
    EXPECT_EQ(match.room, &room);
    EXPECT_EQ(match.id, 7u);
    EXPECT_EQ(server.match_counter, 8u);
    EXPECT_EQ(match.state, Match::State::loading);
    EXPECT_EQ(match.mode_info.name, tln::mode_info(1).name);
    EXPECT_EQ(match.winner, 2);
    EXPECT_EQ(match.round, 0);
    ASSERT_EQ(match.players.size(), 2u);
    EXPECT_EQ(match.players.begin()->first, 10u);
    const MatchPlayer& ann = match.players.at(30);
    EXPECT_EQ(ann.name, "ann");
    EXPECT_EQ(ann.account_id, accounts[0].id);
    EXPECT_EQ(ann.team, 1);
    EXPECT_EQ(ann.slot, 2);
    EXPECT_EQ(ann.respawn_at, -1);
    EXPECT_EQ(ann.killed_at, -100);
    EXPECT_EQ(ann.fired_at[3], -10);
    EXPECT_EQ(ann.last_kill_at, -10);
    EXPECT_EQ(ann.fired_last_at, -10);
    EXPECT_EQ(ann.max_health, 100);
    EXPECT_EQ(ann.damage_boost, 1.0f);
    EXPECT_EQ(ann.level, 1);
    EXPECT_EQ(ann.loadout, tln::Loadout::unpack(tln::default_loadout()));
    EXPECT_EQ(server.peers[30].match_id, 7u);
    EXPECT_EQ(server.peers[10].match_id, 7u);
    // A peer that was passed over must not be tied to the match, so its match_id stays 0.
    EXPECT_EQ(server.peers[25].match_id, 0u);
}

// Two matches made from the same room with the same map must still differ in their seed.
TEST_F(MatchRecord, EachMatchDrawsItsOwnSeedAndItsGeneratorStartsFromIt)
{
    seat(10, "ann", 2, 0);
    Match a(server, room, "missile");
    Match b(server, room, "missile");
    EXPECT_NE(a.seed, b.seed);
    // A fresh generator with the same seed gives the same first number only if the constructor has
    // not drawn from a.rng already. A draw added there would break this check.
    std::mt19937 expected(a.seed);
    EXPECT_EQ(a.rng(), expected());
    // The clients are sent the same seed the server's generator started from.
    EXPECT_EQ(a.match_load_for(10).seed, a.seed);
}

// One player is checked again and again with changed settings, so check_loadout must work out its
// results afresh and not add to the old ones. After the 500 percent case has set 0x80, the 300
// percent case expects 0x40 alone.
TEST_F(MatchRecord, BonusFlagsSprayAndWornItemsFollowTheAccount)
{
    const uint16_t holy = item_doing(10), guard = item_doing(9), bonus_1 = item_doing(1);
    ASSERT_NE(holy, 0);
    ASSERT_NE(guard, 0);
    ASSERT_NE(bonus_1, 0);
    struct Case {
        const char* name;
        uint16_t xp_percent, sp_percent;
        std::vector<uint16_t> items;
        bool spray_valid;
        uint16_t flags;
        uint8_t holy_bless, team_guard;
    } cases[] = {
        {"nothing", 100, 100, {}, false, 0, 0, 0},
        {"xp event 500", 500, 100, {}, false, 0x80, 0, 0},
        {"xp event 300", 300, 250, {}, false, 0x40, 0, 0},
        {"xp event 101", 101, 100, {}, false, 0x100, 0, 0},
        {"sp event 101", 100, 101, {}, false, 0x100, 0, 0},
        {"holy bless", 100, 100, {holy}, false, 0x4, 1, 0},
        {"team guard", 100, 100, {guard}, false, 0, 0, 1},
        {"kind 1", 100, 100, {bonus_1}, false, 0x1, 0, 0},
        {"valid spray", 100, 100, {}, true, 0, 0, 0},
    };
    Account& a = seat(10, "ann", 2, 0);
    Match match(server, room, "missile");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only one event flag is expected at a time. With xp at 300 and sp at 250 the result is
        // 0x40 without 0x100, while 101 percent of either one alone gives 0x100.
        server.xp_percent = c.xp_percent;
        server.sp_percent = c.sp_percent;
        a.items.clear();
        for (uint16_t id : c.items)
            a.items.push_back({id, 0, 0});
        a.spray = 7;
        // An expiry of 0 counts as valid, so the player shows spray 7. With the past expiry the
        // account still names spray 7, but the player must get 0.
        a.sprays = {{7, c.spray_valid ? 0u : 1u, 0}}; // expiry 1 lies in the past
        MatchPlayer& p = match.players.at(10);
        match.check_loadout(p, a);
        EXPECT_EQ(p.bonus_flags, c.flags);
        EXPECT_EQ(p.holy_bless, c.holy_bless);
        EXPECT_EQ(p.team_guard, c.team_guard);
        EXPECT_EQ(p.spray, c.spray_valid ? 7 : 0);
        EXPECT_EQ(p.shown_xp, a.xp);
        EXPECT_EQ(p.grade, a.name_colour);
    }
}

// In modes 6 and 10 a red joiner is put on blue. After a swap of sides red and blue change places,
// so seat team 0 plays on 1 and 1 on 0. Teams 2 and 3 stay as they are in the cases here, swapped
// or not.
TEST_F(MatchRecord, NewcomersToARunningMatchTakeTheirSide)
{
    struct Case {
        const char* name;
        uint8_t mode;
        uint8_t swapped;
        uint8_t seat_team;
        uint8_t plays_on;
    } cases[] = {
        {"horror, red joiner", 6, 0, 0, 1},      {"horror 2, red joiner", 10, 0, 0, 1},
        {"horror, observer", 6, 0, 3, 3},        {"swapped, red joiner", 1, 1, 0, 1},
        {"swapped, blue joiner", 1, 1, 1, 0},    {"swapped, observer", 1, 1, 3, 3},
        {"not swapped, red joiner", 1, 0, 0, 0}, {"no teams, swapped", 2, 1, 2, 2},
    };
    seat(10, "host", 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        room.settings.mode = c.mode;
        // The match is built before the late seat exists, so the newcomer can only get in through
        // add_player.
        Match match(server, room, "missile");
        match.sides_swapped = c.swapped;
        room.phase = 2;
        // The account count grows with each case, so the link is new each time: with only the host
        // present it is 40 + 1 = 41, in the next case 42.
        Account& a = seat(40 + uint32_t(accounts.size()), "late", c.seat_team, 1);
        const uint32_t link = room.seats.back().link_id;
        // seat() has set ready to 3 already; without this reset the check for 3 below would pass
        // even if add_player left the seat alone.
        room.seats.back().ready = 0;
        match.add_player(link);
        const MatchPlayer* p = match.find_player(link);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->team, c.plays_on);
        EXPECT_EQ(p->account_id, a.id);
        EXPECT_EQ(room.seats.back().ready, 3);
        EXPECT_EQ(server.peers[link].match_id, match.id);
        // Takes the latecomer out again, or the next case's match would have him as a player from
        // its construction.
        room.seats.pop_back();
    }
}

// add_player must ignore a link that lacks a peer, a seat or an account, and must not mark such a
// seat ready. For a player who has left it makes a new entry under the same link, so his old kills
// are gone.
TEST_F(MatchRecord, AddPlayerNeedsPeerSeatAndAccountAndReplacesALeftEntry)
{
    seat(10, "host", 2, 0);
    Match match(server, room, "missile");
    match.add_player(99); // no peer, no seat
    server.peers[50].link_id = 50;
    room.seats.push_back({50, 2, 1, 0});
    match.add_player(50); // no account
    EXPECT_EQ(match.players.size(), 1u);
    EXPECT_EQ(room.seats.back().ready, 0);

    // An entry with left set is kept in players but hidden from find_player, which is why the
    // check after add_player goes through find_player.
    match.players.at(10).left = 1;
    match.players.at(10).kills = 9;
    match.add_player(10);
    ASSERT_NE(match.find_player(10), nullptr);
    EXPECT_EQ(match.find_player(10)->kills, 0);
}

// A departure counts as a forfeit only if the caller says so, the match is loading or playing, the
// mode is not training and the soldier is not an observer (team 3). Each case that should not
// count breaks just one of these conditions.
TEST_F(MatchRecord, LeavingKeepsTheEntryAndADepartedRecord)
{
    struct Case {
        const char* name;
        uint8_t mode;
        uint8_t team;
        bool forfeit;
        Match::State state;
        bool counts;
    } cases[] = {
        {"forfeit while loading", 1, 0, true, Match::State::loading, true},
        {"forfeit while playing", 1, 1, true, Match::State::playing, true},
        {"left with a text", 1, 0, false, Match::State::playing, false},
        {"match over", 1, 0, true, Match::State::over, false},
        {"match finished", 1, 0, true, Match::State::finished, false},
        {"training", tln::training_mode, 0, true, Match::State::playing, false},
        {"observer", 1, 3, true, Match::State::playing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Links 10 and 11 are used again in every case, so the old seats must go first. The new
        // account has a new id, which is the key of the departed record.
        room.seats.clear();
        room.settings.mode = c.mode;
        Account& a = seat(10, "ann", c.team, 0);
        own_weapon(a, ak74, 80);
        a.loadout.weapons[0] = ak74;
        a.force = 3;
        // Bob stays behind, so that Ann's leaving does not empty the match; humans_gone is
        // expected to remain 0 further down.
        seat(11, "bob", c.team, 1);
        Match match(server, room, "missile");
        match.state = c.state;
        MatchPlayer& p = match.players.at(10);
        p.weapon_uses[0] = 310;
        p.horror_used[2] = 4;
        p.alive = 1;

        match.remove_player(10, c.forfeit);

        // find_player no longer returns her, but the entry itself is not erased. That is also why
        // the reference p can still be read here.
        EXPECT_EQ(match.find_player(10), nullptr);
        ASSERT_EQ(match.players.count(10), 1u);
        EXPECT_EQ(p.left, 1);
        EXPECT_EQ(p.alive, 0);
        ASSERT_EQ(match.departed.count(a.id), 1u);
        const Match::Departed& d = match.departed.at(a.id);
        EXPECT_EQ(d.team, c.team);
        EXPECT_EQ(d.force, 3);
        EXPECT_EQ(d.horror_used[2], 4);
        EXPECT_EQ(d.forfeit, c.counts ? 1 : 0);
        if (c.counts) {
            ASSERT_EQ(d.weapon_wear.size(), 1u);
            // With integer division 310 / 150 is 2, so the wear expected is 2 + 5 + 1 = 8. The
            // record is keyed by a text code for the weapon and not by its numeric id.
            EXPECT_EQ(d.weapon_wear.at("A013"), 310 / 150 + 5 + 1);
            // The uses go back to zero once they are turned into wear, so that they cannot be
            // charged a second time.
            EXPECT_EQ(p.weapon_uses[0], 0u);
        } else {
            EXPECT_TRUE(d.weapon_wear.empty());
        }
        EXPECT_EQ(match.humans_gone, 0);
        match.remove_player(10, c.forfeit); // a second leave changes nothing
        EXPECT_EQ(d.forfeit, c.counts ? 1 : 0);
    }
}

// Whether the leaver forfeits makes no difference to humans_gone: the second departure here is not
// a forfeit and still sets it.
TEST_F(MatchRecord, TheLastHumanToLeaveMarksTheMatch)
{
    seat(10, "ann", 0, 0);
    seat(11, "bob", 1, 0);
    Match match(server, room, "missile");
    match.remove_player(10, true);
    EXPECT_EQ(match.humans_gone, 0);
    match.remove_player(11, false);
    EXPECT_EQ(match.humans_gone, 1);
}

// The same two soldiers share team 0 in both matches. In mode 1 that makes them friends, in mode 2
// they are enemies, and in neither is a soldier his own enemy.
TEST_F(MatchRecord, EnemiesByTeamInTeamModesAndEveryoneElseOtherwise)
{
    seat(10, "ann", 0, 0);
    seat(11, "bob", 0, 1);
    seat(12, "cid", 1, 0);
    room.settings.mode = 1;
    Match teams(server, room, "missile");
    const MatchPlayer &ann = teams.players.at(10), &bob = teams.players.at(11),
                      &cid = teams.players.at(12);
    EXPECT_FALSE(teams.is_enemy(ann, ann));
    EXPECT_FALSE(teams.is_enemy(ann, bob));
    EXPECT_TRUE(teams.is_enemy(ann, cid));
    room.settings.mode = 2;
    Match alone(server, room, "missile");
    EXPECT_TRUE(alone.is_enemy(alone.players.at(10), alone.players.at(11)));
    EXPECT_FALSE(alone.is_enemy(alone.players.at(10), alone.players.at(10)));
}

// The values come from two places: xp, name colour and force are set on the account before the
// match is built, while worn items and marks are set on the match's player afterwards. Of three
// players one has left, so two are listed, in link order.
TEST_F(MatchRecord, MatchLoadListsThePlayersNotLeftWithoutThePassword)
{
    room.settings.password = "secret";
    Account& a = seat(10, "ann", 0, 0);
    a.xp = 12345;
    a.name_colour = 3;
    a.force = 2;
    seat(11, "bob", 1, 0);
    seat(12, "cid", 1, 1);
    Match match(server, room, "missile");
    match.players.at(10).items = {5, 6};
    match.players.at(10).bonus_flags = 0x21;
    match.players.at(11).left = 1;

    const tln::proto::MatchSetup setup = match.match_load_for(12);
    // Every player in the room gets this message, so the room's password must be blanked in it.
    EXPECT_TRUE(setup.room.password.empty());
    EXPECT_EQ(setup.room.map, "missile");
    EXPECT_EQ(setup.you, 12u);
    EXPECT_EQ(setup.seed, match.seed);
    ASSERT_EQ(setup.players.size(), 2u);
    const tln::proto::MatchPlayer& ann = setup.players[0];
    EXPECT_EQ(ann.id, 10);
    EXPECT_EQ(ann.name, "ann");
    EXPECT_EQ(ann.team, 0);
    EXPECT_EQ(ann.force, 2);
    EXPECT_EQ(ann.xp, 12345);
    EXPECT_EQ(ann.name_colour, 3);
    EXPECT_EQ(ann.worn, (std::vector<uint16_t>{5, 6}));
    EXPECT_EQ(ann.marks, 0x21);
    EXPECT_EQ(setup.players[1].id, 12);
}

// Nobody calls disk.finish() here: by the closing brace of the inner block the server's destructor
// must have closed the recording and written it out. The folder is declared outside that block so
// that it is still there to be read.
TEST_F(MatchRecord, AServerDestroyedWithARecordingMatchClosesItFirst)
{
    test::TempFolder dir;
    {
        Server owner;
        owner.options.recordings_dir = dir / "recordings";
        auto made = std::make_unique<Room>();
        made->number = 1;
        // The Room lives on the heap, so this reference stays valid when the unique_ptr moves into
        // the map.
        Room& r = *made;
        owner.rooms.emplace(1, std::move(made));
        // A new server's first match id is 1, hence the file 1.replay read below.
        r.match = std::make_shared<Match>(owner, r, "missile");
        r.match->start(5.0);
        r.match->begin_recording();
        ASSERT_TRUE(r.match->recording.is_open());
    }
    tln::RecordingHeader header;
    ASSERT_TRUE(tln::RecordingReader::open(dir / "recordings/1.replay", header));
    const std::optional<std::vector<uint8_t>> bytes =
        eng::fs::read_file(dir / "recordings/1.replay");
    ASSERT_TRUE(bytes);
    std::vector<tln::RecordingEntry> entries;
    bool complete = false;
    ASSERT_TRUE(
        tln::RecordingReader::load(bytes->data(), bytes->size(), header, entries, complete));
    // A recording cut off in the middle could still load; complete tells that its proper end was
    // written.
    EXPECT_TRUE(complete);
}

// [SECTION] Scripted players on a running server

class MatchStart : public test::SeatedRig {
protected:
    // The host and `others` soldiers seated in one room of channel 0 (no
    // channel limits), every other seat ready.
    Room& room_of(size_t others, const tln::proto::RoomSettings& settings)
    {
        // Soldiers of earlier cases stay in players, so the new ones are found from this index on:
        // with 3 already there, the host is 3 and the first guest 4.
        base = players.size();
        soldier("host");
        for (size_t i = 0; i < others; ++i)
            soldier("guest" + std::to_string(i));
        Room& room = server.make_room(peer(base), settings);
        for (size_t i = 1; i <= others; ++i) {
            std::string why;
            EXPECT_TRUE(server.join_room(peer(base + i), room, false, &why)) << why;
        }
        for (Room::Seat& s : room.seats)
            if (s.link_id != room.host) s.ready = 1;
        // Lets the messages caused by joining arrive, and then throws them away, so that the
        // counts in a test cover only what follows the start.
        pass(0.05);
        for (auto& p : players)
            p->received.clear();
        return room;
    }
    test::TestPlayer& seated(size_t i) { return player(base + i); }
    static tln::proto::RoomSettings settings_of(uint8_t mode)
    {
        tln::proto::RoomSettings s;
        s.mode = mode;
        s.map = "missile";
        s.max_players = 8;
        // A failed EXPECT does not end the function, so a test that gives settings normalise()
        // refuses goes on but is reported as failed.
        EXPECT_TRUE(s.normalise());
        return s;
    }
    // This only queues the message; the server acts on it once the rig is stepped, so a settle()
    // or an await() has to follow.
    void send_start(size_t who)
    {
        seated(who).send(tln::proto::encode_empty(Msg::StartMatch), rig.t);
    }
    // Steps until MatchLoad or a Notice reaches the soldier, for at most
    // half a second of the rig's clock: longer, and the ready countdown of
    // a room where everyone is ready would speak up too.
    void settle(size_t who)
    {
        const double end = rig.t + 0.5;
        while (rig.t < end && !seated(who).find(Msg::MatchLoad) && !seated(who).find(Msg::Notice))
            rig.step();
        // The extra steps let a second message turn up, so that a doubled Notice or MatchLoad is
        // caught by the counts.
        pass(0.05);
    }

    size_t base = 0; // the host's index among the soldiers
};

// A host alone may start a team mode, yet two soldiers both on red may not, unless bots are on or
// the mode is horror. A request from a guest, or to a room that is loading or closing, gets no
// answer at all.
TEST_F(MatchStart, StartMatchIsTheHostsAndRefusedWithTheRulesText)
{
    struct Case {
        const char* name;
        uint8_t mode;
        size_t others;
        std::function<void(Server&, Room&)> arrange;
        size_t sender;
        const char* notice; // null: silence
        bool starts;
    } cases[] = {
        {"host alone in a team mode", 1, 0, [](Server&, Room&) {}, 0, nullptr, true},
        {"a guest asks", 1, 1, [](Server&, Room&) {}, 1, nullptr, false},
        {"already loading", 1, 1, [](Server&, Room& r) { r.phase = 1; }, 0, nullptr, false},
        {"closing", 1, 1, [](Server&, Room& r) { r.closing = true; }, 0, nullptr, false},
        {"a guest not ready", 2, 2, [](Server&, Room& r) { r.seats[2].ready = 0; }, 0,
         "Everyone must be READY before the game can start.", false},
        {"an observer not ready", 2, 1,
         [](Server&, Room& r) {
             // An observer takes no part in the match, so his not being ready must not hold up the
             // start.
             r.seats[1].team = 3;
             r.seats[1].ready = 0;
         },
         0, nullptr, true},
        {"both red", 1, 1, [](Server&, Room& r) { r.seats[1].team = 0; }, 0,
         "Both teams need at least one soldier.", false},
        {"both red with bots", 1, 1,
         [](Server&, Room& r) {
             r.seats[1].team = 0;
             r.settings.bots = 1;
         },
         0, nullptr, true},
        {"both red in horror", 6, 1, [](Server&, Room& r) { r.seats[1].team = 0; }, 0, nullptr,
         true},
        {"mode switched off", 2, 0, [](Server& s, Room&) { s.games.modes_off = 1u << 2; }, 0,
         "Single Battle is switched off on this server: pick another game type.", false},
        {"no map plays it", 2, 0,
         [](Server& s, Room& r) {
             r.settings.map = "allrandom";
             // With the map left to chance and these five switched off, no map remains to draw for
             // this mode.
             s.games.maps_off = {"shanghai", "missile", "desertcamp", "satellite", "canyon"};
         },
         0, "No map here plays Single Battle.", false},
        {"clan battle, no blue clan", 0, 1,
         [](Server&, Room& r) {
             r.settings.clan_match = 1;
             // Only the red side has a clan name; blue's is left empty, and that is what the
             // refusal is about.
             r.settings.clan_names[0] = "reds";
             r.seats[1].team = 0;
         },
         0, "A Clan Battle needs another clan on the blue side.", false},
        {"clan battle, unbalanced", 0, 2,
         [](Server&, Room& r) {
             r.settings.clan_match = 1;
             r.settings.clan_names[0] = "reds";
             r.settings.clan_names[1] = "blues";
             // Two against one breaks both the rule of equal sides and the minimum of three. The
             // answer "Unbalanced clan." shows that equality is checked first.
             r.seats[0].team = 0;
             r.seats[1].team = 0;
             r.seats[2].team = 1;
         },
         0, "Unbalanced clan.", false},
        {"clan battle, too few", 0, 1,
         [](Server&, Room& r) {
             r.settings.clan_match = 1;
             r.settings.clan_names[0] = "reds";
             r.settings.clan_names[1] = "blues";
             // One against one is balanced, so this case gets past that rule and meets the minimum
             // of three per team.
             r.seats[0].team = 0;
             r.seats[1].team = 1;
         },
         0, "3 members per each teams are required for the team battle or the clan battle.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the modes and maps an earlier case has switched off; otherwise the mode 2 cases
        // could be refused for the wrong reason.
        server.games = {};
        Room& room = room_of(c.others, settings_of(c.mode));
        // This has to come after room_of, which marks the guests ready and would overwrite what a
        // case sets up.
        c.arrange(server, room);
        send_start(c.sender);
        settle(c.sender);
        const std::vector<std::string> got = notices(seated(c.sender));
        if (c.notice) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], c.notice);
        } else {
            // The text after << is evaluated only when the check fails, and then got has at least
            // one element, so got[0] does not read past the end.
            EXPECT_TRUE(got.empty()) << got[0];
        }
        EXPECT_EQ(room.match != nullptr, c.starts);
        // The host is looked at here, not the sender: when a guest asks, the host must not receive
        // a match either.
        EXPECT_EQ(count(seated(0), Msg::MatchLoad) == 1, c.starts);
        // The phase is checked only after a start, since the "already loading" case sets phase 1
        // by hand without there being a match.
        if (c.starts) {
            EXPECT_EQ(room.phase, 1);
        }
    }
}

TEST_F(MatchStart, TheStartSendsEachPlayerHisMatchLoad)
{
    test::LogLines log;
    tln::proto::RoomSettings settings = settings_of(1);
    Room& room = room_of(2, settings);
    // Set only after the guests have joined, so they need no password; the check below then proves
    // that it is blanked in the message.
    room.settings.password = "locked";
    send_start(0);
    for (size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(rig.await(seated(i), Msg::MatchLoad)) << i;

    ASSERT_NE(room.match, nullptr);
    const Match& match = *room.match;
    EXPECT_EQ(room.phase, 1);
    for (const Room::Seat& s : room.seats)
        EXPECT_EQ(s.ready, 3);
    EXPECT_EQ(match.state, Match::State::loading);
    EXPECT_FALSE(match.recording.is_open()); // this server keeps no recordings
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        tln::proto::MatchSetup setup;
        ASSERT_TRUE(tln::proto::read_match_setup(*seated(i).find(Msg::MatchLoad), setup));
        EXPECT_EQ(setup.you, links[base + i]);
        EXPECT_EQ(setup.seed, match.seed);
        EXPECT_TRUE(setup.room.password.empty());
        EXPECT_EQ(setup.room.map, "missile");
        ASSERT_EQ(setup.players.size(), 3u);
        std::vector<uint32_t> ids;
        // The names and teams sent must agree with the match's own records, and the ids must be in
        // ascending order.
        for (const tln::proto::MatchPlayer& p : setup.players) {
            ids.push_back(uint32_t(p.id));
            EXPECT_EQ(p.team, match.players.at(uint32_t(p.id)).team);
            EXPECT_EQ(p.name, match.players.at(uint32_t(p.id)).name);
        }
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        EXPECT_EQ(count(seated(i), Msg::MatchLoad), 1u);
        EXPECT_EQ(peer(base + i).match_id, match.id);
    }
    EXPECT_TRUE(log.has(1, "Server: room 1 starts Team Deathmatch on missile with 3 players"));
}

TEST_F(MatchStart, ALateJoinerGetsTheMatchAndALeaverLeavesIt)
{
    Room& room = room_of(1, settings_of(1));
    send_start(0);
    ASSERT_TRUE(rig.await(seated(1), Msg::MatchLoad));
    // The guest and host have not sent LoadDone, so the phase is moved on by hand to make the next
    // join one into a running match.
    room.phase = 2; // loading over
    Match& match = *room.match;

    soldier("late");
    std::string why;
    ASSERT_TRUE(server.join_room(peer(base + 2), room, false, &why)) << why;
    ASSERT_TRUE(rig.await(seated(2), Msg::MatchLoad));
    tln::proto::MatchSetup setup;
    ASSERT_TRUE(tln::proto::read_match_setup(*seated(2).find(Msg::MatchLoad), setup));
    EXPECT_EQ(setup.you, links[base + 2]);
    EXPECT_EQ(setup.players.size(), 3u);
    EXPECT_EQ(room.find_seat(links[base + 2])->ready, 3);
    EXPECT_NE(match.find_player(links[base + 2]), nullptr);

    // An empty text means the soldier left by himself, which counts as a forfeit. When the host
    // removes him a text is given, and the record holds 0.
    server.leave_room(peer(base + 1), "");
    EXPECT_EQ(match.find_player(links[base + 1]), nullptr);
    EXPECT_EQ(match.departed.at(peer(base + 1).account->id).forfeit, 1);
    server.leave_room(peer(base + 2), "The host removed you from the room.");
    EXPECT_EQ(match.departed.at(peer(base + 2).account->id).forfeit, 0);
}

// The sniper rule exchanges the AWP for the M4A1 and tells the player. If the rifle is worn out he
// would not have carried it anyway, so he gets the M4A1 without a Notice. Condition 0 means
// replaced, condition 1 still carried; a worn-out secondary becomes the glock23.
TEST_F(MatchStart, TheSniperRuleAndWornOutWeaponsShapeTheLoadout)
{
    struct Case {
        const char* name;
        uint8_t no_sniper;
        uint16_t primary, secondary;
        uint8_t primary_condition, secondary_condition;
        uint16_t carries_primary, carries_secondary;
        const char* notice;
    } cases[] = {
        {"sniper rule, good rifle", 1, awp, glock23, 100, 100, m4a1, glock23,
         "This room takes no sniper rifles: your AWP stays behind, and you carry the M4A1."},
        {"sniper rule, worn-out rifle", 1, awp, glock23, 0, 100, m4a1, glock23, nullptr},
        {"no sniper rule", 0, awp, glock23, 100, 100, awp, glock23, nullptr},
        {"worn-out primary", 0, ak74, glock23, 0, 100, m4a1, glock23, nullptr},
        {"nearly worn-out primary", 0, ak74, glock23, 1, 100, ak74, glock23, nullptr},
        {"worn-out secondary", 1, ak74, desert_eagle, 60, 0, ak74, glock23, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tln::proto::RoomSettings settings = settings_of(2);
        settings.no_sniper = c.no_sniper;
        // room_of is not used because the account needs its weapons before the match is made, and
        // base must be taken before soldier() adds to players.
        base = players.size();
        soldier("sniper");
        Account& a = *peer(base).account;
        own_weapon(a, c.primary, c.primary_condition);
        own_weapon(a, c.secondary, c.secondary_condition);
        a.loadout.weapons[0] = c.primary;
        a.loadout.weapons[1] = c.secondary;
        Room& room = server.make_room(peer(base), settings);
        pass(0.05);
        seated(0).received.clear();
        send_start(0);
        ASSERT_TRUE(rig.await(seated(0), Msg::MatchLoad));
        // The Notice may come after MatchLoad, so a little more time passes before the notices are
        // counted.
        pass(0.05);

        const MatchPlayer& p = room.match->players.at(links[base]);
        EXPECT_EQ(p.loadout.weapons[0], c.carries_primary);
        EXPECT_EQ(p.owned_loadout.weapons[0], c.carries_primary);
        EXPECT_EQ(p.loadout.weapons[1], c.carries_secondary);
        EXPECT_EQ(p.owned_loadout.weapons[1], c.carries_secondary);
        const std::vector<std::string> got = notices(seated(0));
        if (c.notice) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], c.notice);
        } else {
            EXPECT_TRUE(got.empty());
        }
        tln::proto::MatchSetup setup;
        ASSERT_TRUE(tln::proto::read_match_setup(*seated(0).find(Msg::MatchLoad), setup));
        ASSERT_EQ(setup.players.size(), 1u);
        // The player must be told the loadout the server works with, after any exchange.
        EXPECT_EQ(setup.players[0].loadout, p.loadout);
        server.leave_room(peer(base), "");
    }
}

// [SECTION] The recording

class RecordingAtStart : public test::SeatedRig {
protected:
    // The folder must be set before start(), and unlike in the tests above it turns recording on.
    // The name is checked later in the recording's header.
    void SetUp() override
    {
        ServerOptions o = test::seated_options(dir);
        o.recordings_dir = dir / "recordings";
        o.name = "Recorder";
        start(o);
    }
    // Reads a match's notes back from disk. A missing file, text that does not parse and a missing
    // section all give nullopt; the section is returned as a copy because the document ends with
    // this function.
    std::optional<eng::ini::Section> info_of(uint32_t match)
    {
        const auto text =
            eng::fs::read_text(dir / ("recordings/" + std::to_string(match) + ".info"));
        if (!text) return std::nullopt;
        eng::ini::Document doc;
        if (!eng::ini::parse(*text, doc)) return std::nullopt;
        const eng::ini::Section* s = doc.find("recording");
        if (!s) return std::nullopt;
        return *s;
    }
    // ann alone starts a Single Battle on missile; it is loading.
    Room& start_alone()
    {
        // The room is made for peer 0, so this helper must be called before the test has added
        // other soldiers.
        soldier("ann");
        tln::proto::RoomSettings settings;
        settings.mode = 2;
        settings.map = "missile";
        EXPECT_TRUE(settings.normalise());
        Room& room = server.make_room(peer(0), settings);
        player(0).send(tln::proto::encode_empty(Msg::StartMatch), rig.t);
        EXPECT_TRUE(rig.await(player(0), Msg::MatchLoad));
        return room;
    }
};

// Follows one recording through its stages: open while loading but with no file, on disk and in
// the index once play begins, and closed when the match object goes.
TEST_F(RecordingAtStart, ABegunMatchRecordsWithAHeaderAndNotesInProgress)
{
    test::LogLines log;
    soldier("ann", 71);
    soldier("bob", 72);
    tln::proto::RoomSettings settings;
    settings.mode = 1;
    settings.map = "missile";
    ASSERT_TRUE(settings.normalise());
    Room& room = server.make_room(peer(0), settings);
    std::string why;
    ASSERT_TRUE(server.join_room(peer(1), room, false, &why)) << why;
    room.find_seat(links[1])->ready = 1;
    // Fixes the id of the next match, so the file names and the log line can be written out in
    // full.
    server.match_counter = 12;
    player(0).send(tln::proto::encode_empty(Msg::StartMatch), rig.t);
    ASSERT_TRUE(rig.await(player(0), Msg::MatchLoad));
    ASSERT_NE(room.match, nullptr);
    Match& match = *room.match;
    ASSERT_EQ(match.id, 12u);
    ASSERT_TRUE(match.recording.is_open());
    EXPECT_EQ(match.recording_started_at, match.state_since);
    EXPECT_EQ(match.last_flush_at, match.state_since);
    // Kept in a variable because state_since belongs to the current state, while the recording
    // must go on counting from the start of loading, even after play begins.
    const double loading_since = match.state_since;
    const std::string path = dir / "recordings/12.replay";
    // Nothing is on disk or in the index while the match loads.
    server.disk.finish();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(info_of(12));
    EXPECT_EQ(server.recordings.count(12), 0u);

    for (size_t i = 0; i < 2; ++i)
        player(i).send(tln::proto::encode_empty(Msg::LoadDone), rig.t);
    ASSERT_TRUE(rig.await(player(0), Msg::MatchBegin));
    EXPECT_EQ(match.recording_started_at, loading_since);
    EXPECT_TRUE(log.has(1, "Match 12 in room 1: recording to " + path));
    // Waits for the queued writes; without it the files below might not be there yet.
    server.disk.finish();

    tln::RecordingHeader header;
    ASSERT_TRUE(tln::RecordingReader::open(path, header));
    EXPECT_EQ(header.version, tln::proto::protocol_version);
    EXPECT_EQ(header.match_id, 12u);
    EXPECT_EQ(uint64_t(header.started), match.started_unix);
    EXPECT_EQ(header.server_name, "Recorder");
    EXPECT_TRUE(header.packs_digest.empty() || header.packs_digest == server.packs.digest);
    tln::proto::MatchSetup setup;
    ASSERT_TRUE(tln::proto::read_match_setup(header.setup, setup));
    // The recording's setup belongs to no single player, so you is 0 and not a link id.
    EXPECT_EQ(setup.you, 0u);
    EXPECT_EQ(setup.seed, match.seed);
    EXPECT_EQ(setup.players.size(), 2u);

    std::optional<eng::ini::Section> info = info_of(12);
    ASSERT_TRUE(info);
    std::vector<std::string> keys;
    for (const auto& [k, v] : info->entries)
        keys.push_back(k);
    // The order of the keys counts too. The result keys such as finished and winner are absent
    // while the match is in progress.
    EXPECT_EQ(keys, (std::vector<std::string>{"match", "started", "map", "mode", "seconds", "bytes",
                                              "accounts", "names", "teams"}));
    EXPECT_EQ(info->get("match"), "12");
    EXPECT_EQ(info->get("started"), std::to_string(match.started_unix));
    EXPECT_EQ(info->get("map"), "missile");
    EXPECT_EQ(info->get("mode"), "1");
    // The accounts follow the order of the link ids, which need not be the order in which the
    // soldiers were made, so both outcomes are allowed for.
    EXPECT_EQ(info->get("accounts"), links[0] < links[1] ? "71,72" : "72,71");
    EXPECT_EQ(info->get("names"), links[0] < links[1] ? "ann,bob" : "bob,ann");
    EXPECT_EQ(std::stoul(std::string(info->get("bytes"))), match.recording.bytes_written());
    EXPECT_EQ(server.recordings.at(12).bytes, match.recording.bytes_written());
    ASSERT_EQ(server.recordings.count(12), 1u);
    EXPECT_TRUE(server.recordings.at(12).playing);

    // bob leaves: the notes keep him; the end of the match object closes
    // the recording and marks the notes no longer in progress.
    server.leave_room(peer(1), "");
    pass(1.0);
    // Includes the loading time and drops the fraction. It is taken right before the reset, as the
    // clock moves on with every later step.
    const uint32_t seconds = uint32_t(server.clock - loading_since);
    // The reference match must not be used after this line.
    room.match.reset();
    server.disk.finish();
    EXPECT_FALSE(server.recordings.at(12).playing);
    EXPECT_EQ(server.recordings.at(12).seconds, seconds);
    info = info_of(12);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->get("names"), links[0] < links[1] ? "ann,bob" : "bob,ann");
    // A match that is dropped has no result, so its notes lose the playing mark without gaining
    // finished.
    EXPECT_FALSE(info->has("finished"));
    const std::optional<std::vector<uint8_t>> bytes = eng::fs::read_file(path);
    ASSERT_TRUE(bytes);
    std::vector<tln::RecordingEntry> entries;
    bool complete = false;
    ASSERT_TRUE(
        tln::RecordingReader::load(bytes->data(), bytes->size(), header, entries, complete));
    EXPECT_TRUE(complete);
}

TEST_F(RecordingAtStart, ARecordingThatCannotBeWrittenLeavesTheMatchRunning)
{
    test::LogLines log;
    // The start made the folder; a file takes its place.
    std::filesystem::remove_all(dir / "recordings");
    // With a plain file of that name in the way, no file can be made under recordings/, so opening
    // the recording has to fail.
    ASSERT_TRUE(eng::fs::write_text_atomic(dir / "recordings", "a file, not a folder"));
    Room& room = start_alone();
    player(0).send(tln::proto::encode_empty(Msg::LoadDone), rig.t);
    ASSERT_TRUE(rig.await(player(0), Msg::MatchBegin));
    server.disk.finish();
    ASSERT_NE(room.match, nullptr);
    // The failure costs only the recording: it is closed and logged, and the soldiers play on.
    EXPECT_EQ(room.match->state, Match::State::playing);
    EXPECT_FALSE(room.match->recording.is_open());
    const std::string path = dir / ("recordings/" + std::to_string(room.match->id) + ".replay");
    EXPECT_TRUE(log.has(2, "Match " + std::to_string(room.match->id) + ": cannot write " + path));
    EXPECT_TRUE(server.recordings.empty());
    pass(0.5);
    server.disk.finish();
    EXPECT_TRUE(server.recordings.empty()) << "a later flush of the notes indexed them again";
}

// The recording was opened when loading started, so dropping the match before play must discard it
// and not write it out.
TEST_F(RecordingAtStart, AMatchDroppedWhileLoadingLeavesNoRecordingNotesOrIndexEntry)
{
    Room& room = start_alone();
    ASSERT_NE(room.match, nullptr);
    // Copied now because both the room and its match may be gone after the soldier leaves.
    const uint32_t match = room.match->id;
    const uint16_t number = room.number;
    // The room may go with its last soldier: it is looked up by number.
    auto playing = [&] {
        const Room* r = server.find_room(number);
        return r && r->match;
    };
    server.leave_room(peer(0), "");
    // The limit on steps turns a match that is not dropped into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 400 && playing(); ++i)
        rig.step();
    EXPECT_FALSE(playing()) << "the match was not dropped";
    server.disk.finish();
    EXPECT_FALSE(std::filesystem::exists(dir / ("recordings/" + std::to_string(match) + ".replay")));
    EXPECT_FALSE(std::filesystem::exists(dir / ("recordings/" + std::to_string(match) + ".info")));
    EXPECT_EQ(server.recordings.count(match), 0u);
}

// There are three names but two accounts and two teams: the bot has a name at the end of the list
// and no entry in the others.
TEST(RecordingNotes, FinishedNotesAddTheResultKeys)
{
    RecordingInfo info;
    info.match = 3;
    info.started = 1700000000;
    info.map = "canyon";
    info.mode = 2;
    info.seconds = 61;
    info.bytes = 999;
    info.accounts = {7, 9};
    info.names = {"ann", "bob", "[BOT] Viper"};
    info.teams = {2, 2};
    info.finished = true;
    info.winner = 2;
    info.winner_account = 9;
    info.report_waiting = true;
    eng::ini::Document doc;
    ASSERT_TRUE(eng::ini::parse(recording_info_text(info), doc));
    const eng::ini::Section* s = doc.find("recording");
    ASSERT_NE(s, nullptr);
    std::vector<std::string> keys;
    for (const auto& [k, v] : s->entries)
        keys.push_back(k + "=" + v);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "match=3", "started=1700000000", "map=canyon", "mode=2", "seconds=61",
                        "bytes=999", "accounts=7,9", "names=ann,bob,[BOT] Viper", "teams=2,2",
                        "finished=true", "winner=2", "winner_account=9", "report_waiting=true"}));
    // Account 0 means that no account won; that key and a false report_waiting are left out of the
    // text, not written as 0 or false.
    info.winner_account = 0;
    info.report_waiting = false;
    // The argument doc = {} empties the document before it is parsed into again. The pointer s led
    // into the old contents and must not be used from here on.
    ASSERT_TRUE(eng::ini::parse(recording_info_text(info), doc = {}));
    EXPECT_FALSE(doc.find("recording")->has("winner_account"));
    EXPECT_FALSE(doc.find("recording")->has("report_waiting"));
}

TEST(RecordingPaths, ReplayPathIsTheMatchIdInTheFolderOrNothing)
{
    Server server;
    server.options.recordings_dir = "/srv/rec";
    EXPECT_EQ(server.replay_path(42), "/srv/rec/42.replay");
    // The path is worked out from the option at each call, so clearing the folder takes effect at
    // once.
    server.options.recordings_dir.clear();
    EXPECT_EQ(server.replay_path(42), "");
    RecordingInfo info;
    info.match = 5;
    // With no folder set, writing the notes still reports success and puts the match in the index.
    EXPECT_TRUE(server.write_recording_info(info));
    EXPECT_EQ(server.recordings.count(5), 1u);
    // Ids start at 1, and the notes just stored for match 5 do not move the counter.
    EXPECT_EQ(server.next_match_id(), 1u);
    EXPECT_EQ(server.next_match_id(), 2u);
}

} // namespace
} // namespace tlns
