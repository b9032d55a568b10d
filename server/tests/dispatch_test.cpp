/*
 * Checks how the server treats each incoming message: which ones it obeys, answers, refuses or
 * passes over in silence, depending on the peer's state. One fixture runs a started server over
 * loopback links and forces a peer into a state. Another skips the sockets, builds a peer and its
 * account by hand and calls on_message directly. The last tests need no messages at all and call
 * the admission and ticket rules on a bare Server. In the socket tests a peer record has to exist
 * before its state can be set, so place comes before anything else there.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/proto/server_settings.h"
#include "game/proto/staff.h"
#include "game/rules/ranks.h"
#include "game/rules/weapons.h"
#include "server/server.h"
#include "server/tests/pack_records.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"
#include "server/tests/test_player.h"

namespace tlns {
namespace {

using test::ServerRig;
using test::TempFolder;
using test::TestPlayer;
using tln::proto::Msg;

// Encodes a proper hello first and then cuts it or pads it with zeros, so the id byte stays in
// front and only the length is wrong. Size 1 leaves the bare id byte.
eng::net::Bytes hello_of_size(size_t bytes, uint32_t version = tln::proto::protocol_version)
{
    eng::net::Bytes m = tln::proto::encode_hello({version, 3, 1, 3});
    m.resize(bytes, 0);
    return m;
}

// A server on this thread without the central service; players are put in
// the state a test needs.
class DispatchSockets : public ::testing::Test {
protected:
    // ASSERT_TRUE stops the set-up when the server cannot start, and the error text lands in the
    // failure message.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start(test::test_server_options(dir), &error)) << error;
    }
    void TearDown() override { server.shut_down(); }

    // A connected player whose peer is in `state`; state 5 with an account.
    Peer* place(TestPlayer& p, uint8_t state)
    {
        // The rig has to know the player before connect, because run_until is what moves both ends
        // forward until the link is up.
        rig.players.push_back(&p);
        if (!p.connect(rig.port(), rig.t) || !rig.run_until([&] { return p.connected; }))
            return nullptr;
        // Any state above 0 goes through a real hello, so the server has handled one before the
        // state is overwritten. State 0 must not see a hello, yet the server makes no record for a
        // silent link, hence the single stray byte.
        if (state > 0) {
            p.send(tln::proto::encode_hello({}), rig.t);
            if (!rig.await(p, Msg::ServerInfo)) return nullptr;
        } else {
            p.send(eng::net::Bytes{0}, rig.t); // makes the peer record
            rig.run_until([&] { return rig.peer_of(p) != nullptr; });
        }
        Peer* peer = rig.peer_of(p);
        if (!peer) return nullptr;
        // The state is forced, not earned: a peer put in 2 or 4 has no account, since only state 5
        // is given one below. A test that needs an account in another state must attach it itself.
        peer->state = state;
        if (state == 5) {
            eng::json::Value doc(eng::json::Kind::object);
            doc["id"] = 4242;
            doc["code_name"] = "Seated";
            peer->account = &server.accounts.apply_profile(doc);
        }
        // Drops the ServerInfo and anything else from the set-up, so that a test asserting silence
        // or looking for an answer sees only what its own messages caused.
        p.received.clear();
        return peer;
    }
    // Sends and lets a tenth of a second of the rig's clock pass.
    void send(TestPlayer& p, const eng::net::Bytes& m)
    {
        // Runs a fixed number of steps instead of waiting for an answer, because many callers
        // assert that no answer comes.
        p.send(m, rig.t);
        for (int i = 0; i < 10; ++i) rig.step();
    }

    // The order of these three matters: the rig holds a reference to the server, and the server's
    // options are made from the folder. Members are destroyed in reverse, so the rig goes first
    // and the folder last.
    TempFolder dir;
    Server server;
    ServerRig rig{server};
};

// The two versions lie one below and one above the server's own, and each side has its own text.
// When protocol_version changes, these numbers have to move with it, or one row would become a
// valid hello.
TEST_F(DispatchSockets, HelloOfAnotherVersionIsRefusedAndTheLinkDropped)
{
    struct Case {
        uint32_t version;
        const char* text;
    } cases[] = {
        {23, "Your game is older than this server's: update the game."},
        {25, "This server is out of date: it cannot be joined until its owner updates it."},
    };
    for (const Case& c : cases) {
        TestPlayer p;
        ASSERT_NE(place(p, 0), nullptr);
        // 14 bytes is the full length of a hello. With any other size the message would be ignored
        // before its version mattered, as the next test shows.
        p.send(hello_of_size(14, c.version), rig.t);
        ASSERT_TRUE(rig.run_until([&] { return p.closed; })) << c.version;
        EXPECT_EQ(p.refused(), c.text);
        EXPECT_EQ(p.close_reason, "version");
    }
}

// One byte short, one byte long, and the id alone: the length must match exactly, and extra bytes
// are not tolerated either.
TEST_F(DispatchSockets, HelloOfTheWrongLengthIsIgnored)
{
    for (size_t size : {13u, 15u, 1u}) {
        TestPlayer p;
        Peer* peer = place(p, 0);
        ASSERT_NE(peer, nullptr);
        send(p, hello_of_size(size));
        EXPECT_TRUE(p.received.empty()) << size;
        EXPECT_EQ(rig.peer_of(p)->state, 0) << size;
    }
}

// Starts from state 5, the furthest one: the peer falls back to 1 but keeps the same account
// pointer, so a repeated hello does not drop the account.
TEST_F(DispatchSockets, AHelloInAnyStateAnswersAgainAndResetsToStateOne)
{
    TestPlayer p;
    Peer* peer = place(p, 5);
    ASSERT_NE(peer, nullptr);
    Account* account = peer->account;
    send(p, tln::proto::encode_hello({}));
    EXPECT_NE(p.find(Msg::ServerInfo), nullptr);
    EXPECT_EQ(rig.peer_of(p)->state, 1);
    EXPECT_EQ(rig.peer_of(p)->account, account);
}

// Every id, as a bare id byte, in every state: silence, and the state stays.
// A joined soldier's bare ListChannels and LeaveChannel are whole requests
// that the channel list answers.
TEST_F(DispatchSockets, EveryMessageIdInEveryStateIsHandledOrIgnoredInSilence)
{
    for (uint8_t state : {0, 1, 2, 4, 5}) {
        TestPlayer p;
        ASSERT_NE(place(p, state), nullptr);
        for (int id = 0; id < 256; ++id) {
            // A full Hello is answered in any state, so it has its own tests above, which include
            // the bare id byte in state 0.
            if (id == int(Msg::Hello)) continue;
            if (state == 5 && (id == int(Msg::ListChannels) || id == int(Msg::LeaveChannel))) continue;
            p.send(eng::net::Bytes{uint8_t(id)}, rig.t);
            rig.step();
        }
        // Gives a late answer to the last few ids time to arrive before silence is asserted.
        for (int i = 0; i < 10; ++i) rig.step();
        EXPECT_TRUE(p.received.empty()) << "state " << int(state) << ": " << p.ids().size();
        EXPECT_FALSE(p.closed) << int(state);
        ASSERT_NE(rig.peer_of(p), nullptr);
        EXPECT_EQ(rig.peer_of(p)->state, state);
    }
}

TEST_F(DispatchSockets, WellFormedMessagesOutsideTheirStateAreIgnored)
{
    const eng::net::Bytes join = tln::proto::encode_join({"a.b.c", ""});
    const eng::net::Bytes ready = tln::proto::encode_ready("");
    const eng::net::Bytes motd = tln::proto::encode_motd_edit("Hi");
    const eng::net::Bytes refresh = tln::proto::encode_refresh(0);
    // A ticket of 4097 bytes (varint 0x81 0x20) and an empty password.
    eng::net::Bytes long_ticket{uint8_t(Msg::Join), 0x81, 0x20};
    // The length is a varint with the low seven bits first: 0x81 gives 1 and 0x20 gives 32 * 128 =
    // 4096, together 4097. The table sends this Join in state 1, the one state for which it lists
    // no ordinary Join, so here the ticket's size is on trial and not the state.
    long_ticket.insert(long_ticket.end(), 4097, 'a');
    long_ticket.push_back(0);
    struct Case {
        uint8_t state;
        const eng::net::Bytes* message;
    } cases[] = {
        {0, &join}, {0, &ready}, {2, &join}, {4, &join}, {5, &join}, {1, &ready},
        {2, &ready}, {5, &ready}, {1, &motd}, {2, &motd}, {4, &motd}, {4, &refresh},
        {1, &long_ticket},
    };
    for (const Case& c : cases) {
        TestPlayer p;
        ASSERT_NE(place(p, c.state), nullptr);
        send(p, *c.message);
        // On failure this prints the state, the message size and the first id that came back,
        // enough to tell which row broke.
        EXPECT_TRUE(p.received.empty()) << int(c.state) << " " << c.message->size() << " "
                                         << (p.ids().empty() ? 0 : int(p.ids()[0]));
        ASSERT_NE(rig.peer_of(p), nullptr);
        EXPECT_EQ(rig.peer_of(p)->state, c.state);
    }
}

TEST_F(DispatchSockets, ReadyWithAnotherDigestKicksAndTheRightOneJoins)
{
    TestPlayer wrong, right;
    ASSERT_NE(place(wrong, 4), nullptr);
    // This peer has no account, yet it is refused with the text about packs, so the digest is
    // compared before an account is needed.
    wrong.send(tln::proto::encode_ready("x"), rig.t);
    ASSERT_TRUE(rig.run_until([&] { return wrong.closed; }));
    EXPECT_EQ(wrong.refused(), "Your game mounted another set of packs than this server's.");

    Peer* peer = place(right, 4);
    ASSERT_NE(peer, nullptr);
    eng::json::Value doc(eng::json::Kind::object);
    doc["id"] = 77;
    doc["code_name"] = "Ready";
    // place gives no account in state 4, and the join that follows a matching digest needs one.
    // The matching digest here is the empty string.
    peer->account = &server.accounts.apply_profile(doc);
    send(right, tln::proto::encode_ready(""));
    EXPECT_NE(right.find(Msg::Welcome), nullptr);
    EXPECT_EQ(rig.peer_of(right)->state, 5);
}

// Rows 1 and 2 lack the rank, row 3 has it but is stopped by its wording, and the last two pass.
// Of the values tried, server_role 3 or 4 is enough, and so is global_role 2 with no server role
// at all.
TEST_F(DispatchSockets, MotdEditAnswersWithItsThreeTexts)
{
    std::vector<std::string> told;
    // Records each text handed to the callback, so that the count at the end proves refused edits
    // never reach it.
    server.options.on_motd_changed = [&](const std::string& t) { told.push_back(t); };
    struct Case {
        uint8_t server_role, global_role;
        std::string text;
        uint8_t ok;
        std::string answer;
    } cases[] = {
        {1, 0, "Hello", 0, "Only the Owner and Server Admins change the message of the day."},
        {2, 1, "Hello", 0, "Only the Owner and Server Admins change the message of the day."},
        {3, 0, "The OFFICIAL-server", 0, "The message of the day may not claim to be official."},
        {4, 0, "Play\tnice\x01", 1, "The message of the day is changed."},
        {0, 2, "Quillon rules", 1, "The message of the day is changed."},
    };
    for (const Case& c : cases) {
        TestPlayer p;
        Peer* peer = place(p, 5);
        ASSERT_NE(peer, nullptr);
        // Both roles are written for every row, because place uses the same account id each time
        // and a role from the row before must not linger.
        peer->account->server_role = c.server_role;
        peer->account->global_role = c.global_role;
        send(p, tln::proto::encode_motd_edit(c.text));
        tln::proto::StaffResult result;
        ASSERT_NE(p.find(Msg::StaffResult), nullptr) << c.text;
        ASSERT_TRUE(tln::proto::decode_staff_result(*p.find(Msg::StaffResult), result));
        EXPECT_EQ(result.result, c.ok) << c.text;
        EXPECT_EQ(result.text, c.answer) << c.text;
    }
    // The refused rows leave no trace: the option holds the last accepted text, and the callback
    // ran twice for five edits.
    EXPECT_EQ(server.options.motd, "Quillon rules");
    ASSERT_EQ(told.size(), 2u);
    // The callback gets the text after clean_text, not the raw bytes the player sent.
    EXPECT_EQ(told[0], eng::clean_text("Play\tnice\x01", tln::proto::motd_max));
}

// Handlers driven without sockets: the peer record and its account are made
// by hand, and what they change is read back.
class DispatchHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        tln::pack::Registry& r = tln::pack::registry();
        r.weapons = {test::pack_weapon(0x8000, "x/pk/cv_w_gun", "x:pk:gun", tln::slot_primary),
                     test::pack_weapon(0x8001, "x/pk/cv_w_other", "x:pk:other", tln::slot_primary)};
        r.forces.push_back(test::pack_force(0x80, "x:pk:guy"));
        // The hat and the cap share the head slot and the boots have their own, which the tests of
        // one item per slot rely on.
        for (auto [id, code, slot] : {std::tuple{0xC001, "x:pk:hat", "head"},
                                      std::tuple{0xC002, "x:pk:cap", "head"},
                                      std::tuple{0xC003, "x:pk:boots", "feet"}}) {
            tln::pack::PackItem item;
            item.info.id = uint16_t(id);
            item.info.force = 0x80;
            item.code = code;
            item.slot = slot;
            r.items.push_back(item);
        }
        eng::json::Value doc(eng::json::Kind::object);
        doc["id"] = 500;
        account = &server.accounts.apply_profile(doc);
        peer = &server.peers[9];
        peer->link_id = 9;
        peer->state = 5;
        peer->account = account;
    }
    // The registry is global to the process. Without this reset the forces and items pushed in
    // SetUp would pile up and leak into later tests.
    void TearDown() override { tln::pack::registry() = tln::pack::Registry{}; }

    // Link 9 is the hand-made peer. The time is passed in, so tests of time limits can choose it
    // without waiting.
    void deliver(const eng::net::Bytes& m, double t = 100.0) { server.on_message(9, m, t); }

    Server server;
    Account* account = nullptr;
    Peer* peer = nullptr;
};

// Each slot is judged alone. A valid pack weapon replaces the stored code, a base weapon or an
// empty slot clears it, and a pack weapon that cannot be accepted leaves the old code in place.
TEST_F(DispatchHandlers, SetLoadoutTakesOwnedPackWeaponsAndClearsBaseOnes)
{
    account->weapons.push_back(0x8000);
    account->forces.push_back(0x80);
    account->pack_loadout = {"old0", "old1", "old2", "old3", "old4", "old5"};
    account->pack_force = "oldforce";
    tln::proto::SetLoadout set;
    set.force = 0x80;
    // owned pack weapon; base weapon; unowned pack weapon; pack weapon in the
    // wrong slot; empty; unknown pack id.
    set.loadout.weapons = {0x8000, 5, 0x8001, 0x8000, 0xFFFF, 0x8FFF};
    deliver(tln::proto::encode_set_loadout(set));
    // Slot by slot: 0x8000 is owned and fits, 5 is a base weapon, 0x8001 is not owned, 0x8000 is a
    // primary and does not fit slot 3, 0xFFFF is empty, and 0x8FFF is not in the registry.
    EXPECT_EQ(account->pack_loadout,
              (std::array<std::string, 6>{"x:pk:gun", "", "old2", "old3", "", "old5"}));
    EXPECT_EQ(account->pack_force, "x:pk:guy");
    // Six slots and a force changed in one message, but the account is listed as changed once.
    EXPECT_EQ(server.accounts.changed, std::vector<uint64_t>{500});

    set.force = 3; // a base force empties the pack force
    deliver(tln::proto::encode_set_loadout(set));
    EXPECT_EQ(account->pack_force, "");
    set.force = 0x81; // unknown pack force: kept
    account->pack_force = "kept";
    deliver(tln::proto::encode_set_loadout(set));
    EXPECT_EQ(account->pack_force, "kept");
}

TEST_F(DispatchHandlers, EquipTogglesPackItemsOneASlot)
{
    account->items = {{0xC001, 0, 0}, {0xC002, 0, 0}, {0xC003, 0, 0}};
    // 7 is a base item and must survive. 0xC00F is a pack id with no entry in pack_parts, and it
    // disappears at the first toggle, since the pack ids in equipped follow pack_parts.
    account->equipped = {7, 0xC00F};
    auto equip = [&](uint8_t kind, uint16_t item) {
        // The item id travels low byte first: 0xC001 goes out as 0x01, 0xC0, for four bytes in
        // all.
        deliver(eng::net::Bytes{uint8_t(Msg::Equip), kind, uint8_t(item), uint8_t(item >> 8)});
    };
    equip(2, 0xC001);
    equip(2, 0xC003);
    EXPECT_EQ(account->pack_parts, (std::vector<std::string>{"x:pk:hat", "x:pk:boots"}));
    EXPECT_EQ(account->equipped, (std::vector<uint16_t>{7, 0xC001, 0xC003}));
    // The cap is appended after the boots, so the list keeps the order in which things were put
    // on.
    equip(2, 0xC002); // the same slot: the hat comes off
    EXPECT_EQ(account->pack_parts, (std::vector<std::string>{"x:pk:boots", "x:pk:cap"}));
    equip(2, 0xC003); // worn: taken off
    EXPECT_EQ(account->pack_parts, std::vector<std::string>{"x:pk:cap"});
    EXPECT_EQ(account->equipped, (std::vector<uint16_t>{7, 0xC002}));
    equip(1, 0xC001);  // another kind
    equip(2, 0x0100);  // a base item
    equip(2, 0xC00A);  // no such pack item
    EXPECT_EQ(account->pack_parts, std::vector<std::string>{"x:pk:cap"});
    deliver(eng::net::Bytes{uint8_t(Msg::Equip), 2, 0x01, 0xC0, 0}); // 5 bytes
    EXPECT_EQ(account->pack_parts, std::vector<std::string>{"x:pk:cap"});
}

TEST_F(DispatchHandlers, PackItemListOperations)
{
    // 0xC000 is not registered and is dropped all the same, so the id's range decides and not a
    // registry lookup.
    account->equipped = {5, 0xC001, 7, 0xC000};
    account->drop_pack_item_ids();
    EXPECT_EQ(account->equipped, (std::vector<uint16_t>{5, 7}));
    account->pack_parts = {"x:gone:thing", "x:pk:hat", "x:pk:boots"};
    // The cap clears the head slot, so the hat goes. The first code has no registry entry and thus
    // no known slot, and it stays in the list.
    account->drop_equipped_in_slot(*tln::pack::registry_item(0xC002));
    EXPECT_EQ(account->pack_parts, (std::vector<std::string>{"x:gone:thing", "x:pk:boots"}));
}

// With the account at rev 5, a request carrying 5 or 4 fetches nothing, while 6 or 0 does. A
// second request half a second after the first is held back, one a full second later is not, and
// loopback_only lifts the limit.
TEST_F(DispatchHandlers, RefreshIsRateLimitedExceptOnThisPcsServer)
{
    account->rev = 5;
    struct Case {
        bool loopback_only;
        uint32_t first, second;
        double gap;
        int fetches;
    } cases[] = {
        {false, 0, 0, 0.5, 1}, {true, 0, 0, 0.5, 2}, {false, 0, 0, 1.0, 2},
        {false, 5, 5, 2.0, 0}, {false, 6, 4, 2.0, 1},
    };
    for (const Case& c : cases) {
        server.options.loopback_only = c.loopback_only;
        // Far enough in the past that the first request of a row is never held back by the row
        // before it.
        peer->last_refresh_at = -1000;
        int fetches = 0;
        double t = 50.0;
        for (uint32_t rev : {c.first, c.second}) {
            // -1 can never equal t, so finding t here afterwards proves that this very message
            // caused a fetch.
            peer->profile_asked_at = -1;
            server.clock = t;
            deliver(tln::proto::encode_refresh(rev), t);
            if (peer->profile_asked_at == t) ++fetches;
            t += c.gap;
        }
        EXPECT_EQ(fetches, c.fetches) << c.loopback_only << " " << c.first << " " << c.gap;
    }
    deliver(eng::net::Bytes{uint8_t(Msg::Refresh), 0, 0, 0}, 90.0); // 4 bytes: ignored
    // A message of the wrong length must not use up the rate limit either.
    EXPECT_NE(peer->last_refresh_at, 90.0);
}

TEST_F(DispatchHandlers, EmptyMessagesAreIgnoredInEveryState)
{
    for (uint8_t state : {0, 1, 2, 4, 5}) {
        peer->state = state;
        deliver(eng::net::Bytes{});
        EXPECT_EQ(peer->state, state);
    }
    server.on_message(77, eng::net::Bytes{}, 5.0); // an unknown link gets a record
    ASSERT_NE(server.find_peer(77), nullptr);
    EXPECT_EQ(server.find_peer(77)->state, 0);
}

// Two peers share one account. It may be removed only when the last holder leaves, or the other
// peer's pointer would dangle.
TEST_F(DispatchHandlers, AnAccountAnotherPeerHoldsOutlivesTheFirstPeersDeparture)
{
    Peer& other = server.peers[10];
    other.link_id = 10;
    other.state = 5;
    other.account = account;
    server.on_peer_left(9);
    EXPECT_EQ(server.accounts.find(500), account);
    server.on_peer_left(10);
    EXPECT_EQ(server.accounts.find(500), nullptr);
}

TEST_F(DispatchHandlers, StaffHelpers)
{
    // Case, spaces and punctuation are skipped when matching, so splitting the word up does not
    // hide it. "officer's" shares only its first letters with the word and passes.
    EXPECT_TRUE(name_claims_official("The o.f-f_i c-ial one"));
    EXPECT_TRUE(name_claims_official("TESSALINE fans"));
    EXPECT_TRUE(name_claims_official("q u i l l o n"));
    EXPECT_FALSE(name_claims_official("officer's mess"));
    // Under a minute still reads as 1, never 0, and the five seconds over three days are dropped.
    EXPECT_EQ(duration_text(59), "1 minute(s)");
    EXPECT_EQ(duration_text(7200), "2 hour(s)");
    EXPECT_EQ(duration_text(86400 * 3 + 5), "3 day(s)");

    account->banned_until = UINT64_MAX;
    account->ban_reason = "cheating";
    EXPECT_EQ(server.ban_text(*account), "You are banned from this server for good: cheating");
    // 7300 seconds is two hours plus 100 seconds of slack, so a clock tick between this line and
    // the check cannot turn the text into one hour.
    account->banned_until = uint64_t(Server::now() + 7300);
    account->ban_reason.clear();
    EXPECT_EQ(server.ban_text(*account), "You are banned from this server for another 2 hour(s).");
    account->banned_until = uint64_t(Server::now() - 5);
    account->ban_reason = "old";
    // Asking for the text of a ban that has run out also lifts it: the date and the reason are
    // both cleared on the account.
    EXPECT_EQ(server.ban_text(*account), "");
    EXPECT_EQ(account->banned_until, 0u);
    EXPECT_EQ(account->ban_reason, "");
}

} // namespace
} // namespace tlns

namespace tlns {
namespace {

// Limits include their own value: 3 kills to 2 deaths is exactly 1.5 and passes, 2 to 2 is 1.0 and
// does not. Either kind of role skips the rank limit. The XP of 4000000000 is beyond a signed
// 32-bit integer, so it would turn negative if it were ever held in one.
TEST(Admission, LimitsRefuseWithTheirTextsAndStaffPass)
{
    struct Case {
        int min_rank, max_rank;
        float min_kd;
        uint32_t xp, kills, deaths;
        uint8_t global_role, server_role;
        std::string expected;
    } cases[] = {
        {0, 74, 0, 0, 0, 0, 0, 0, ""},
        {5, 74, 0, 0, 0, 0, 0, 0,
         "This server is for soldiers of " + std::string(tln::rank_name(5)) + " and above."},
        {5, 74, 0, 0, 0, 0, 1, 0, ""},
        {5, 74, 0, 0, 0, 0, 0, 2, ""},
        {0, 3, 0, 4000000000u, 0, 0, 0, 0,
         "This server is for soldiers up to " + std::string(tln::rank_name(3)) + "."},
        {0, 74, 1.5f, 0, 3, 2, 0, 0, ""},
        {0, 74, 1.5f, 0, 2, 2, 0, 0, "This server needs a K/D of 1.5 or more."},
        {0, 74, 1.5f, 0, 2, 0, 0, 0, ""}, // no deaths: the kills themselves
        {0, 74, 1.5f, 0, 1, 0, 0, 0, "This server needs a K/D of 1.5 or more."},
    };
    for (const Case& c : cases) {
        Server server;
        server.options.min_rank = c.min_rank;
        server.options.max_rank = c.max_rank;
        server.options.min_kd = c.min_kd;
        Account a;
        a.xp = c.xp;
        a.kills = c.kills;
        a.deaths = c.deaths;
        a.global_role = c.global_role;
        a.server_role = c.server_role;
        EXPECT_EQ(server.admission_refusal(a), c.expected)
            << c.min_rank << " " << c.xp << " " << c.kills << "/" << c.deaths;
    }
}

// State 4 means admitted, while a refused peer stays in 2. One joined peer already fills the
// single slot, and a role gets past both the full server and a ban.
TEST(Admission, AFullServerStillAdmitsStaffAndABanKeepsPlayersOut)
{
    Server server;
    server.options.slots = 1;
    Account joined, player, staff, banned, banned_staff;
    joined.id = 1;
    server.peers[1] = Peer{};
    server.peers[1].state = 5;
    server.peers[1].account = &joined;
    staff.server_role = 1;
    banned.banned_until = UINT64_MAX;
    banned_staff.banned_until = UINT64_MAX;
    banned_staff.global_role = 1;
    struct Case {
        Account* account;
        uint8_t state;
    } cases[] = {{&player, 2}, {&staff, 4}, {&banned, 2}, {&banned_staff, 4}};
    uint32_t link = 10;
    for (const Case& c : cases) {
        Peer& peer = server.peers[link];
        peer.link_id = link++;
        peer.state = 2;
        peer.account = c.account;
        server.admit(peer);
        EXPECT_EQ(peer.state, c.state);
    }
    // The same player now gets in, although two staff were admitted before him: they wait in state
    // 4 and do not count against the two slots, only the joined peer does.
    server.options.slots = 2;
    Peer& later = server.peers[20];
    later.link_id = 20;
    later.state = 2;
    later.account = &player;
    server.admit(later);
    EXPECT_EQ(later.state, 4);
}

// A ticket is kept until 120 seconds past its own time: 200 seconds ago is dropped, 60 seconds ago
// stays. The UINT64_MAX entry guards the arithmetic, since adding 120 to it would wrap round to
// 119 and make it look long expired.
TEST(Admission, UsedTicketsExpireTwoMinutesAfterTheirTickets)
{
    Server server;
    const uint64_t now = uint64_t(Server::now());
    server.used_tickets = {{"old", now - 200}, {"recent", now - 60}, {"live", now + 100},
                           {"top", UINT64_MAX}};
    server.expire_used_tickets();
    EXPECT_EQ(server.used_tickets.count("old"), 0u);
    EXPECT_EQ(server.used_tickets.size(), 3u);
}

} // namespace
} // namespace tlns
