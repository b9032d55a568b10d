// Votes to take a soldier out of a room, as real clients on loopback call,
// cast and see them. Rooms are made on the server directly; the votes and
// their states travel as messages.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "eng/json.h"
#include "game/proto/framing.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/round_score.h"
#include "server/server.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"
#include "server/tests/test_player.h"

namespace tlns {
namespace {

using test::ServerRig;
using test::TempFolder;
using test::TestPlayer;
using tln::proto::Msg;
using Texts = std::vector<std::string>;

constexpr uint8_t team_battle = 0;
constexpr uint8_t single_battle = 2;

// peer points into the server's own table and is null when joining failed, so id() needs a soldier
// that joined.
struct Soldier {
    TestPlayer player;
    Peer* peer = nullptr;
    uint32_t id() const { return peer->link_id; }
};

// The server ticks on this thread by rig's clock, so the 30 s of a vote or the 10 minutes of a
// removal pass quickly in real time.
class Votes : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start(test::test_server_options(dir), &error)) << error;
    }
    void TearDown() override { server.shut_down(); }

    // Account ids start at 7001, since the size is read after the insertion, and stay distinct
    // when a name is used again. A deque does not move its elements at emplace_back, so the
    // returned references, and the player pointers rig keeps, stay valid as more soldiers are
    // added.
    Soldier& soldier(const std::string& name, uint8_t server_role = 0)
    {
        Soldier& s = soldiers.emplace_back();
        s.peer = rig.joined(s.player, 7000 + soldiers.size(), name);
        EXPECT_NE(s.peer, nullptr);
        if (s.peer) s.peer->account->server_role = server_role;
        return s;
    }
    // A room of that mode with the soldiers seated on the teams given.
    Room& room_of(uint8_t mode, std::vector<std::pair<Soldier*, uint8_t>> seated)
    {
        tln::proto::RoomSettings settings;
        settings.mode = mode;
        settings.max_players = 16;
        settings.observers = 1;
        // The soldier who makes the room may have a seat already, so join_room is called just for
        // those without one. Team 3 seats an observer.
        Room& room = server.make_room(*seated.front().first->peer, settings);
        for (auto& [s, team] : seated) {
            if (!room.find_seat(s->id())) {
                EXPECT_TRUE(server.join_room(*s->peer, room, false, nullptr));
            }
            Room::Seat* seat = room.find_seat(s->id());
            EXPECT_TRUE(room.place_in_team(*seat, team));
        }
        settle();
        // Drops what joining produced, so a test sees just what its own votes cause.
        for (Soldier& s : soldiers) s.player.received.clear();
        return room;
    }
    // Time passes in half seconds, so that the links keep acknowledging.
    void advance(double seconds)
    {
        // Time moves about 0.1 s more than asked because of the settle() at the end: advance(31)
        // is 62 steps of 0.5 s and then ten of 0.01. Zero or a negative value just settles.
        const double step = rig.step_seconds;
        rig.step_seconds = 0.5;
        for (double done = 0; done < seconds; done += 0.5) rig.step();
        rig.step_seconds = step;
        settle();
    }
    // Ten fixed steps, about 0.1 s of rig time, with no condition to wait for, so a test can also
    // show that nothing came.
    void settle()
    {
        for (int i = 0; i < 10; ++i) rig.step();
    }
    void send(Soldier& s, const eng::net::Bytes& m)
    {
        s.player.send(m, rig.t);
        settle();
    }
    // A vote names its target by link id, while a room's removals are keyed by account id.
    void call(Soldier& s, const Soldier& target) { send(s, tln::proto::encode_call_vote(target.id())); }
    void cast(Soldier& s, bool yes)
    {
        send(s, tln::proto::encode_byte_request(Msg::CastVote, yes ? 1 : 0));
    }
    // Gives the states received since the last clearing, oldest first, and leaves them in place,
    // so a second call returns them again.
    std::vector<tln::proto::VoteState> states(Soldier& s)
    {
        settle();
        std::vector<tln::proto::VoteState> out;
        for (const eng::net::Bytes& m : s.player.received) {
            tln::proto::VoteState v;
            if (!m.empty() && m[0] == uint8_t(Msg::VoteState)) {
                EXPECT_TRUE(tln::proto::decode_vote_state(m, v));
                out.push_back(v);
            }
        }
        return out;
    }
    // The server's refusals of a call arrive as kind 2; messages that are no notice fail to decode
    // and are passed over.
    Texts notices(Soldier& s, int kind)
    {
        settle();
        Texts out;
        for (const eng::net::Bytes& m : s.player.received) {
            tln::proto::Notice n;
            if (tln::proto::decode_notice(m, n) && n.kind == kind) out.push_back(n.text);
        }
        return out;
    }
    // Settles before clearing, so messages still on their way are dropped too and do not turn up
    // in the next check.
    void forget()
    {
        settle();
        for (Soldier& s : soldiers) s.player.received.clear();
    }

    TempFolder dir;
    Server server;
    ServerRig rig{server};
    std::deque<Soldier> soldiers;
};

// Who votes, what each does after the call, and how the vote ends.
TEST_F(Votes, AStrictMajorityOfTheSideRemovesItsTargetAndAnythingLessFails)
{
    // Calling counts as a yes. Four voters need 4 / 2 + 1 = 3, so two more yes votes remove the
    // target; two no votes leave at most 2 yes and end the vote at once, while a single no still
    // leaves 3 possible.
    struct Case {
        const char* name;
        uint8_t mode;
        std::vector<uint8_t> teams; // seats 0 caller, 1 target, then the others
        std::vector<std::pair<int, bool>> casts;
        bool to_deadline;
        uint8_t voters;
        const char* end; // "" while it still runs
        bool removed;
    };
    // Voters are counted without the target and observers, and in team_battle without the other
    // side: teams 0,1,1,0,3 in single_battle give 3 voters, and 0,0,1,0,0 in team_battle also give
    // 3.
    const std::vector<Case> cases = {
        {"four voters need three", team_battle, {0, 0, 0, 0, 0, 1}, {{2, true}, {3, true}}, false, 4,
         "tom was voted out of the room.", true},
        {"two no votes of four end it", team_battle, {0, 0, 0, 0, 0, 1}, {{2, false}, {3, false}},
         false, 4, "The vote to remove tom failed.", false},
        {"one more no leaves yes a chance", team_battle, {0, 0, 0, 0, 0, 1}, {{2, false}}, false, 4,
         "", false},
        {"the caller alone of two is not enough", single_battle, {2, 2, 2}, {}, false, 2, "", false},
        {"the other of two decides", single_battle, {2, 2, 2}, {{2, true}}, false, 2,
         "tom was voted out of the room.", true},
        {"single battle ignores teams", single_battle, {0, 1, 1, 0, 3}, {{2, true}}, false, 3,
         "tom was voted out of the room.", true},
        {"half at the deadline fails", team_battle, {0, 0, 0, 0, 0}, {{2, true}}, true, 4,
         "The vote to remove tom failed.", false},
        {"a vote cast twice counts once", team_battle, {0, 0, 0, 0, 0}, {{2, true}, {2, true}},
         false, 4, "", false},
        {"the other side and the target do not vote", team_battle, {0, 0, 1, 0, 0},
         {{2, true}, {1, true}}, false, 3, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<Soldier*, uint8_t>> seated;
        const char* names[] = {"ann", "tom", "bea", "cal", "dan", "eve"};
        // Each case makes new accounts under the same names and a new room, so no removal or
        // waiting time carries over from the case before.
        for (size_t i = 0; i < c.teams.size(); ++i) seated.push_back({&soldier(names[i]), c.teams[i]});
        Room& room = room_of(c.mode, seated);
        Soldier& ann = *seated[0].first;
        Soldier& tom = *seated[1].first;
        call(ann, tom);
        for (auto [who, yes] : c.casts) cast(*seated[size_t(who)].first, yes);
        // A vote lasts 30 s, so 31 passes the deadline, where 2 yes of 4 voters are still short of
        // 3.
        if (c.to_deadline) advance(31);
        const std::vector<tln::proto::VoteState> seen = states(ann);
        ASSERT_FALSE(seen.empty());
        const tln::proto::VoteState& last = seen.back();
        EXPECT_EQ(last.voters, c.voters);
        EXPECT_EQ(last.needed, c.voters / 2 + 1);
        EXPECT_EQ(last.target_name, "tom");
        EXPECT_EQ(last.caller_name, "ann");
        EXPECT_EQ(last.text, c.end);
        EXPECT_EQ(last.running, *c.end ? 0 : 1);
        EXPECT_EQ(room.current_vote.has_value(), !*c.end);
        EXPECT_EQ(room.find_seat(tom.id()) == nullptr, c.removed);
        EXPECT_EQ(room.removals.count(tom.peer->account->id), c.removed ? 1u : 0u);
        if (c.removed) {
            // The value is the server clock at which the room opens to him again. The clock has
            // moved on a little since the vote, hence the tolerance. operator[] would add a
            // missing entry, so it is used just when one is expected.
            EXPECT_NEAR(room.removals[tom.peer->account->id], server.clock + 600, 1.0);
        }
    }
}

TEST_F(Votes, TheStateReachesTheVotingSideAndTheTargetOnly)
{
    Soldier& ann = soldier("ann");
    Soldier& tom = soldier("tom");
    Soldier& bea = soldier("bea");
    Soldier& cal = soldier("cal");
    Soldier& blue = soldier("blue");
    Soldier& eye = soldier("eye");
    room_of(team_battle, {{&ann, 0}, {&tom, 0}, {&bea, 0}, {&cal, 0}, {&blue, 1}, {&eye, 3}});
    call(ann, tom);
    const double called = server.clock;
    advance(5);
    cast(bea, false);
    const double cast_at = server.clock;
    for (Soldier* s : {&blue, &eye}) EXPECT_TRUE(states(*s).empty());
    // Each seat's may-vote byte: not the target, not who has voted.
    struct Seen {
        Soldier* who;
        // The first value is after the call, the second after bea's vote. ann has 0 from the start
        // because her call was her vote.
        std::vector<uint8_t> may_vote;
    };
    for (const Seen& s : std::vector<Seen>{{&ann, {0, 0}}, {&tom, {0, 0}}, {&bea, {1, 0}},
                                          {&cal, {1, 1}}}) {
        SCOPED_TRACE(s.who->peer->account->code_name);
        const std::vector<tln::proto::VoteState> seen = states(*s.who);
        // One state for the call and one for the cast; the five seconds between them bring none.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].may_vote, s.may_vote[0]);
        EXPECT_EQ(seen[1].may_vote, s.may_vote[1]);
        EXPECT_EQ(seen[1].yes, 1);
        EXPECT_EQ(seen[1].no, 1);
        EXPECT_EQ(seen[1].target, int32_t(tom.id()));
        EXPECT_NEAR(seen[0].seconds_left, 30.0f, 0.2f);
        // The deadline is fixed at the call and a cast does not extend it: roughly 5.2 s later
        // about 24.8 s are left.
        EXPECT_NEAR(seen[1].seconds_left, 30.0 - (cast_at - called), 0.2);
    }
}

TEST_F(Votes, ACallIsRefusedWithTheFirstReasonThatHolds)
{
    Soldier& ann = soldier("ann");
    Soldier& tom = soldier("tom");
    Soldier& bea = soldier("bea");
    Soldier& blue = soldier("blue");
    Soldier& eye = soldier("eye");
    Soldier& boss = soldier("boss", 1);
    Soldier& away = soldier("away");

    // tom is in no room either, but the caller's own place is what gets reported.
    call(away, tom);
    EXPECT_EQ(notices(away, 2), Texts{"You are not in a room."});

    Room& room = room_of(team_battle,
                         {{&ann, 0}, {&tom, 0}, {&blue, 1}, {&eye, 3}, {&boss, 0}, {&away, 1}});
    struct Case {
        Soldier* caller;
        uint32_t target;
        const char* text;
    };
    // A soldier outside the room, the caller himself and an unknown id get the same text. boss is
    // refused for his server role of 1, although he is on ann's side.
    const std::vector<Case> cases = {
        {&ann, bea.id(), "Pick a soldier in your room."},
        {&ann, ann.id(), "Pick a soldier in your room."},
        {&ann, 999999, "Pick a soldier in your room."},
        {&eye, tom.id(), "Observers do not vote."},
        {&ann, blue.id(), "Only your own side can be voted out."},
        {&ann, boss.id(), "Staff cannot be voted out: report them instead."},
        // Blue's side has only him besides the target.
        {&blue, away.id(), "Not enough soldiers on your side to hold a vote."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        forget();
        send(*c.caller, tln::proto::encode_call_vote(c.target));
        EXPECT_EQ(notices(*c.caller, 2), Texts{c.text});
        EXPECT_FALSE(room.current_vote);
    }

    // Refusals do not start the wait; a call does, and a second waits it out.
    ASSERT_TRUE(server.join_room(*bea.peer, room, false, nullptr));
    // With bea on the side, ann's call against tom has three voters and needs 2 yes, so her own
    // leaves the vote running.
    room.place_in_team(*room.find_seat(bea.id()), 0);
    forget();
    call(ann, tom);
    const double called = server.clock;
    EXPECT_TRUE(notices(ann, 2).empty());
    ASSERT_TRUE(room.current_vote);
    forget();
    call(bea, ann);
    EXPECT_EQ(notices(bea, 2), Texts{"A vote is already running in this room."});
    advance(31);
    ASSERT_FALSE(room.current_vote);
    // Brings the clock to about 60 s after the call. The wait lasts 120 s from the call, so 60 are
    // left, and the advance(60) further on lets ann call again.
    advance(called + 60 - rig.t);
    forget();
    call(ann, tom);
    EXPECT_EQ(notices(ann, 2), Texts{"You can call another vote in 60 seconds."});
    advance(60);
    forget();
    call(ann, tom);
    EXPECT_TRUE(notices(ann, 2).empty());
    EXPECT_TRUE(room.current_vote);
}

TEST_F(Votes, TheTargetLeavingEndsTheVoteAndOneVotedOutStaysOutOfThatRoomTenMinutes)
{
    Soldier& ann = soldier("ann");
    Soldier& tom = soldier("tom");
    Soldier& bea = soldier("bea");
    Room& room = room_of(single_battle, {{&ann, 2}, {&tom, 2}, {&bea, 2}});
    call(ann, tom);
    send(tom, tln::proto::encode_empty(Msg::LeaveRoom));
    ASSERT_FALSE(room.current_vote);
    std::vector<tln::proto::VoteState> seen = states(bea);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().text, "The vote ended: they left.");
    EXPECT_EQ(seen.back().running, 0);
    // Leaving by himself does not bar tom, so he can come straight back.
    EXPECT_TRUE(room.removals.empty());

    // Back in, and out by the vote this time.
    ASSERT_TRUE(server.join_room(*tom.peer, room, false, nullptr));
    // Puts ann's last call far in the past; otherwise the 120 s wait would refuse her second one.
    ann.peer->last_vote_call = -1000;
    forget();
    call(ann, tom);
    // Two voters need 2 / 2 + 1 = 2, so bea's yes beside ann's call removes tom.
    cast(bea, true);
    ASSERT_EQ(tom.peer->room, 0);
    settle();
    const eng::net::Bytes* m = tom.player.find(Msg::RoomLeft);
    ASSERT_NE(m, nullptr);
    std::string reason;
    ASSERT_TRUE(tln::proto::decode_room_left(*m, reason));
    EXPECT_EQ(reason, "Your side voted you out of the room (for 10 minutes).");
    std::string why;
    EXPECT_FALSE(server.join_room(*tom.peer, room, false, &why));
    EXPECT_EQ(why, "You were removed from that room: you can join it again in 10 minute(s).");
    tln::proto::RoomSettings other;
    other.max_players = 8;
    // The removal holds for the room that voted; another one takes him at once.
    Room& elsewhere = server.make_room(*soldier("cy").peer, other);
    EXPECT_TRUE(server.join_room(*tom.peer, elsewhere, false, nullptr));
    server.leave_room(*tom.peer, "");

    // The entry goes once its time is reached, and the room opens again.
    advance(598);
    // A little over 598 s have passed since the vote, so the entry is still there; the next two
    // seconds carry the clock past 600 and it is gone.
    EXPECT_EQ(room.removals.size(), 1u);
    advance(2);
    EXPECT_TRUE(room.removals.empty());
    EXPECT_TRUE(server.join_room(*tom.peer, room, false, nullptr));
}

} // namespace
} // namespace tlns
