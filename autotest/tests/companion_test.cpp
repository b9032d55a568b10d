// The companion beside a stand-in for the self-test, both on a game server
// of this process linked to the stand-in's social fixture: the room
// invitation it sends on seeing the self-test and the room it then leaves,
// the self-test's invitation it takes, ready in the room, its global lines
// heard in the lobby, the room and the match; and its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "autotest/tests/companion.h"
#include "client/session/session.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/service/self_test_fixture.h"
#include "game/service/tickets.h"
#include "server/server.h"
#include "server/tests/linked_options.h"
#include "tests/quas_standin/standin.h"

namespace {

namespace at = tln::autotest;
using tln::Session;

// Runs a game server, a session for the self-test's side and the companion in one process, with
// the test's thread stepping both clients on the real clock. SetUp brings the service up before
// the server linked to it, and join_self puts the self-test's side into the channel. From then on
// the tests wait through until, which steps the companion before the other session, so every
// condition is checked on fresh state. TearDown goes the other way round, clients first.
struct CompanionRun : testing::Test {
    engtest::TempFolder scratch{"autotest-companion"};
    tlntest::QuasStandin standin;
    tlns::ServerOptions options;
    tlns::Server server;
    Session self; // the self-test's side
    std::unique_ptr<attest::Companion> companion;

    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        standin.seed_social_fixture(at::fixture_own_code_name);
        standin.add_account("token-self", {5001, at::fixture_own_code_name, 0, 0, 0, 1, 0});
        options = tlns::test::linked_server_options(scratch.path, standin, tln::KeyPair::generate());
        std::string error;
        ASSERT_TRUE(server.run(options, &error)) << error;
        attest::Companion::Settings settings;
        settings.service = standin.base();
        settings.token = tlntest::QuasStandin::fixture_token(at::fixture_second_account);
        settings.code_name = at::fixture_second_account;
        settings.self_test = at::fixture_own_code_name;
        companion = std::make_unique<attest::Companion>(settings);
    }
    void TearDown() override
    {
        // Destroying a connected companion calls leave_server, so it goes while the server is
        // still running.
        companion.reset();
        self.leave_server("done");
        server.stop();
        standin.stop();
        tln::forget_ticket_keys();
    }
    int port() const { return server.host.socket.local_port; }
    // Makes passes over both clients until done holds or the time runs out. The companion's step
    // result is ignored, so a companion that has stopped shows up only as a timeout; that is why
    // some waits print its stopped text.
    bool until(const std::function<bool()>& done, double seconds = 10.0)
    {
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            companion->step(eng::now(), port());
            self.update(eng::now());
            self.flush(eng::now());
            if (done()) return true;
            eng::sleep_for(0.002);
        }
        return false;
    }
    void join_self()
    {
        self.set_service(standin.base(), "");
        self.quas.token = "token-self";
        self.signed_in = true;
        self.code_name = at::fixture_own_code_name;
        self.last_poll = 1e12;
        ASSERT_TRUE(self.connect("127.0.0.1:" + std::to_string(port()), options.server_id, "",
                                 eng::now()));
        ASSERT_TRUE(until([&] { return self.welcomed && !self.channels.empty(); }));
        // Has to equal the default of Companion::Settings::channel: the companion does nothing in
        // any other channel and looks for the self-test among its own lobby's users.
        self.enter_channel(10);
        ASSERT_TRUE(until([&] { return self.channel == 10; }));
    }
    static std::string notices(const Session& s)
    {
        std::string out;
        for (const Session::Notice& n : s.notices) out += " [" + n.text + "]";
        return out;
    }
    static int global_lines_from(const std::deque<Session::ChatEntry>& log, const std::string& who)
    {
        return int(std::count_if(log.begin(), log.end(), [&](const Session::ChatEntry& e) {
            return e.line.scope == 7 && e.line.sender == who;
        }));
    }
};

TEST_F(CompanionRun, ItInvitesTheSelfTestThenTakesItsInvitationAndTalksThroughTheMatch)
{
    join_self();
    // Its own invitation, from a room it leaves once it is turned down.
    ASSERT_TRUE(until([&] { return !self.room_invitations.empty(); })) << companion->stopped;
    // A copy, since the queue is cleared before the room number is used for the answer.
    const tln::proto::RoomInvited invited = self.room_invitations.front();
    EXPECT_EQ(invited.inviter, at::fixture_second_account);
    EXPECT_EQ(invited.players, 1);
    self.room_invitations.clear();
    self.answer_room_invite(invited.room, false);
    // own_room_left is set as the companion asks to leave. Waiting for its room to be gone as well
    // matters below, because it turns down any invitation that comes while it still has a room.
    ASSERT_TRUE(until([&] { return companion->own_room_left && !companion->session.room; }));
    // Its first line may go out before this side is listening; the next follows 4 s later, well
    // within the 10 s wait.
    EXPECT_TRUE(until([&] {
        return global_lines_from(self.lobby_chat, at::fixture_second_account) >= 1;
    }));

    // The self-test's room: it comes and stands ready.
    tln::proto::RoomSettings room;
    room.name = "Autotest social";
    room.mode = 1;
    ASSERT_TRUE(self.create_room(room));
    ASSERT_TRUE(until([&] { return self.room.has_value(); }));
    self.room_invite(at::fixture_second_account);
    ASSERT_TRUE(until([&] {
        // The host's seat counts without being ready, as the companion sets ready only on a seat
        // that is not the host's.
        return self.room && self.room->seats.size() == 2 &&
               std::all_of(self.room->seats.begin(), self.room->seats.end(),
                           [](const tln::proto::SeatInfo& s) { return s.ready || s.host; });
    })) << companion->stopped << notices(self) << " / taken " << companion->invitations_taken
        << " seats " << (self.room ? self.room->seats.size() : 0);
    EXPECT_EQ(companion->invitations_taken, 1);
    EXPECT_TRUE(until([&] {
        return global_lines_from(self.room_chat, at::fixture_second_account) >= 1;
    }));

    // The match: it loads without a world and goes on talking.
    ASSERT_TRUE(self.start_game());
    ASSERT_TRUE(until([&] { return self.match_load.has_value(); }));
    self.send_load_done();
    ASSERT_TRUE(until([&] { return companion->load_done_sent; }));
    const double started = eng::now();
    // Lines heard before the load are counted first, so only a new one ends the wait.
    const int before = global_lines_from(self.room_chat, at::fixture_second_account);
    EXPECT_TRUE(until([&] {
        return global_lines_from(self.room_chat, at::fixture_second_account) > before;
    }));
    // One interval and a second of slack: with line_every at 4.0 the new line must arrive in under
    // 5 s.
    EXPECT_LT(eng::now() - started, companion->settings.line_every + 1.0);
    EXPECT_TRUE(companion->session.match_queue.empty()); // kept none of it
    EXPECT_TRUE(companion->stopped.empty());
}

TEST_F(CompanionRun, ItGivesUpItsOwnInvitationWhenNobodyAnswers)
{
    // Settings are read at each step, so this holds from the start; the default of 10 s would be
    // as long as until's own limit.
    companion->settings.answer_wait = 1.0;
    join_self();
    ASSERT_TRUE(until([&] { return !self.room_invitations.empty(); }));
    const double invited_at = eng::now();
    ASSERT_TRUE(until([&] { return companion->own_room_left && !companion->session.room; }));
    // The companion counts its 1.0 s from sending the invitation, this side from seeing it, so the
    // measured time can be a little shorter.
    EXPECT_GT(eng::now() - invited_at, 0.5);
    // Never a second one.
    self.room_invitations.clear();
    // Never satisfied, so it just keeps both clients running for 1.5 s, with the self-test back in
    // plain view in the lobby. room_asked stays set, which keeps the companion from making another
    // room.
    until([] { return false; }, 1.5);
    EXPECT_TRUE(self.room_invitations.empty());
}

TEST_F(CompanionRun, ItStopsAfterItsLifetimeAndWaitsWithoutAServer)
{
    companion->settings.lifetime = 1.0;
    // The later times are passed in by hand, so the lifetime runs out without any real waiting.
    const double start = eng::now();
    // No server port yet: it waits, connected to nothing.
    EXPECT_TRUE(companion->step(start, 0));
    EXPECT_FALSE(companion->connected);
    EXPECT_TRUE(companion->step(start + 0.5, 0));
    // The lifetime counts from the first step, even while no port is known: 1.1 s is past the 1.0
    // allowed, where 0.5 was not.
    EXPECT_FALSE(companion->step(start + 1.1, 0));
    EXPECT_EQ(companion->stopped, "its time is up");
    // A port turning up now changes nothing, as step checks stopped before anything else.
    EXPECT_FALSE(companion->step(start + 1.2, port()));
    EXPECT_FALSE(companion->connected);
}

} // namespace
