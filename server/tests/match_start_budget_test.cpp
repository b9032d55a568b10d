// The matches one soldier may start: a few at once, then one each 20 s,
// refused past that with a Notice; and the loop make, start, leave of one
// soldier on a server that keeps recordings leaves nothing on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/proto/lobby.h"
#include "server/server.h"
#include "server/tests/seated_rig.h"

namespace tlns {
namespace {

using tln::proto::Msg;

class MatchStartBudget : public test::SeatedRig {
protected:
    void SetUp() override
    {
        ServerOptions o = test::seated_options(dir);
        o.recordings_dir = dir / "recordings";
        if (burst > 0) o.match_starts_at_once = burst;
        start(o);
        soldier("ann");
        server.enter_channel(peer(0), 11);
        tln::proto::RoomSettings settings;
        settings.mode = 2;
        settings.map = "missile";
        ASSERT_TRUE(settings.normalise());
        room = &server.make_room(peer(0), settings);
    }
    // A start at `at` of the server clock; the match, if one began, is ended
    // at once so that the room can start again.
    bool start_at(double at)
    {
        server.clock = at;
        server.start_match_request(peer(0), *room);
        const bool started = room->match != nullptr;
        if (started) {
            room->match.reset();
            server.reopen_room(*room);
        }
        return started;
    }
    std::string last_notice()
    {
        pass(0.05);
        const std::vector<std::string> all = notices(player(0));
        return all.empty() ? std::string() : all.back();
    }

    Room* room = nullptr;
    double burst = 0; // 0: the server's own
};

// The self-test's server: its scenario of ten matches starts them all.
class SelfTestServer : public MatchStartBudget {
protected:
    SelfTestServer() { burst = self_test_match_starts; }
};

TEST_F(SelfTestServer, TakesTheWholeModesScenarioAtOnceAndThenKeepsThePace)
{
    const int at_once = int(self_test_match_starts);
    ASSERT_GE(at_once, 10);
    for (int i = 0; i < at_once; ++i) EXPECT_TRUE(start_at(100.0 + 0.5 * i)) << i;
    EXPECT_FALSE(start_at(100.0 + 0.5 * at_once));
    EXPECT_EQ(last_notice().rfind("You have started too many matches: try again in ", 0), 0u);
    EXPECT_TRUE(start_at(100.0 + 0.5 * at_once + 20.0));
}

TEST_F(MatchStartBudget, AFewStartsAtOnceThenOneEachTwentySecondsAndTheRestRefused)
{
    struct Case {
        double at;
        bool starts;
        const char* notice; // null: none new
    } cases[] = {
        {100.0, true, nullptr},
        {100.0, true, nullptr},
        {100.5, true, nullptr},
        {101.3, false, "You have started too many matches: try again in 19 second(s)."},
        {119.5, false, "You have started too many matches: try again in 1 second(s)."},
        {121.0, true, nullptr},
        {125.5, false, "You have started too many matches: try again in 15 second(s)."},
        {141.0, true, nullptr},
        {200.0, true, nullptr}, // rested: the burst comes back
        {200.0, true, nullptr},
        {200.0, true, nullptr},
        {200.5, false, "You have started too many matches: try again in 20 second(s)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const size_t before = notices(player(0)).size();
        EXPECT_EQ(start_at(c.at), c.starts);
        const std::string notice = last_notice();
        if (c.notice) {
            EXPECT_EQ(notice, c.notice);
        } else {
            EXPECT_EQ(notices(player(0)).size(), before) << notice;
        }
    }
}

TEST_F(MatchStartBudget, AStartRefusedForAnotherReasonCostsNothing)
{
    ASSERT_TRUE(soldier("bob").connected);
    server.enter_channel(peer(1), 11);
    std::string why;
    ASSERT_TRUE(server.join_room(peer(1), *room, false, &why)) << why;
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(start_at(100.0 + i * 0.01)); // bob is not ready
    EXPECT_EQ(last_notice(), "Everyone must be READY before the game can start.");
    room->find_seat(links[1])->ready = 1;
    EXPECT_TRUE(start_at(101.0));
}

TEST_F(MatchStartBudget, TheMakeStartLeaveLoopLeavesNoRecordingNotesOrIndexEntries)
{
    const tln::proto::RoomSettings settings = room->settings;
    server.leave_room(peer(0), "");
    const uint32_t first = server.match_counter;
    // Ten seconds of the loop, each message sent as fast as the server
    // takes them.
    for (int i = 0; i < 100; ++i) {
        player(0).send(tln::proto::encode_create_room(settings), rig.t);
        player(0).send(tln::proto::encode_empty(Msg::StartMatch), rig.t);
        player(0).send(tln::proto::encode_empty(Msg::LeaveRoom), rig.t);
        pass(0.1);
    }
    pass(2.0);
    server.disk.finish();
    EXPECT_LE(server.match_counter - first, 3u + 1u) << "the burst, and one 20 s would bring";
    EXPECT_GE(server.match_counter - first, 1u);
    EXPECT_TRUE(server.recordings.empty());
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "recordings", ec) || ec);
}

} // namespace
} // namespace tlns
