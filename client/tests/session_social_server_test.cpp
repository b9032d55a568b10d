// Two sessions on this program's game server, running on its own thread and
// linked to the stand-in central service: the chat scopes the server
// carries reach the other soldier, and joining a friend on the same server
// puts the player in the friend's channel and room.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/session/session.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/service/tickets.h"
#include "server/server.h"
#include "server/tests/linked_options.h"
#include "tests/quas_standin/standin.h"

using namespace tln;

namespace {

// The options stay in the fixture after SetUp because join() and the friend test read the server
// id from them.
struct SocialServerThread : ::testing::Test {
    engtest::TempFolder scratch{"session-social-server"};
    tlntest::QuasStandin standin;
    tlns::ServerOptions options;
    tlns::Server server;
    std::vector<std::unique_ptr<Session>> sessions;

    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        options = tlns::test::linked_server_options(scratch.path, standin, KeyPair::generate());
        std::string error;
        ASSERT_TRUE(server.run(options, &error)) << error;
    }
    void TearDown() override
    {
        sessions.clear();
        server.stop();
        standin.stop();
        forget_ticket_keys();
    }

    // Only starts the connection; the caller must wait with until() for the welcome. The reference
    // stays valid when later sessions are added, since the vector holds pointers and the session
    // itself does not move. Each account gets its own token and cache folder, so two sessions
    // share neither.
    Session& join(uint64_t account, const std::string& name)
    {
        auto s = std::make_unique<Session>();
        s->cache_folder = scratch.path + "/cache" + std::to_string(account);
        const std::string token = "token-" + std::to_string(account);
        standin.add_account(token, {account, name, 0, 0, 0, 1, 0});
        s->set_service(standin.base(), "");
        s->quas.token = token;
        s->signed_in = true;
        s->code_name = name;
        const std::string address =
            "127.0.0.1:" + std::to_string(server.host.socket.local_port);
        EXPECT_TRUE(s->connect(address, options.server_id, "", eng::now()));
        sessions.push_back(std::move(s));
        return *sessions.back();
    }
    // Sessions move only inside this loop: between calls nothing is sent or received for them. The
    // condition is tested after each round, and false means the time ran out.
    bool until(const std::function<bool()>& done, double seconds = 10.0)
    {
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            // All sessions are driven in the same round, so one wait covers both a message leaving
            // one player and its arrival at the other.
            for (auto& s : sessions) {
                s->update(eng::now());
                s->flush(eng::now());
            }
            if (done()) return true;
            eng::sleep_for(0.002);
        }
        return false;
    }
    // Both joined and in the first channel they may enter.
    uint8_t into_a_channel(Session& a, Session& b)
    {
        EXPECT_TRUE(until([&] { return a.welcomed && b.welcomed; }))
            << a.failure_text << " / " << b.failure_text;
        EXPECT_TRUE(until([&] { return !a.channels.empty(); }));
        const auto open = std::find_if(a.channels.begin(), a.channels.end(),
                                       [](const proto::ChannelInfo& c) { return c.may_enter; });
        // 0 tells the caller that no channel was open; the chat test asserts against it.
        if (open == a.channels.end()) return 0;
        // The id is copied before until() runs updates again, which could change the list the
        // iterator points into. Both sessions use the number found in the first one's list.
        const uint8_t number = open->id;
        a.enter_channel(number);
        b.enter_channel(number);
        EXPECT_TRUE(until([&] { return a.channel == number && b.channel == number; }));
        return number;
    }
    // Finds the line anywhere in the log, so other lines around it do no harm. The scopes are
    // given as numbers: 0 for lobby, 1 for room and 4 for whisper.
    static bool heard(const std::deque<Session::ChatEntry>& log, uint8_t scope,
                      const std::string& sender, const std::string& text)
    {
        return std::any_of(log.begin(), log.end(), [&](const Session::ChatEntry& e) {
            return e.line.scope == scope && e.line.sender == sender && e.line.text == text;
        });
    }
};

TEST_F(SocialServerThread, LobbyAndRoomChatReachTheOtherSoldier)
{
    Session& a = join(5101, "Alpha");
    Session& b = join(5102, "Bravo");
    ASSERT_NE(into_a_channel(a, b), 0);

    a.chat(proto::ChatScope::lobby, "anyone for a round?", "");
    ASSERT_TRUE(until([&] { return heard(b.lobby_chat, 0, "Alpha", "anyone for a round?"); }));

    proto::RoomSettings settings;
    settings.name = "Chatty";
    ASSERT_TRUE(a.create_room(settings));
    ASSERT_TRUE(until([&] { return a.room.has_value(); }));
    // The room number comes from the server's answer to the first session, so the wait above has
    // to succeed before it can be read.
    ASSERT_TRUE(b.join_room(a.room->room, "", 0));
    ASSERT_TRUE(until([&] { return b.room.has_value(); }));
    b.chat(proto::ChatScope::room, "ready when you are", "");
    ASSERT_TRUE(until([&] { return heard(a.room_chat, 1, "Bravo", "ready when you are"); }));
    // Whispers never reach the game server: the stand-in carried this one.
    a.chat(proto::ChatScope::whisper, "psst", "bravo");
    // The echo goes to the room log because Alpha is in a room by now.
    ASSERT_TRUE(until([&] { return heard(a.room_chat, 4, "Alpha", "psst"); }));
    // The name was typed as "bravo"; the echo shows it in the capitals of the account.
    EXPECT_EQ(a.room_chat.back().line.target, "Bravo");
    EXPECT_EQ(standin.count("/v1/whisper"), 1u);
    // Bravo shares the room with Alpha, so a whisper sent through the game server as room chat
    // would show up in this log.
    EXPECT_FALSE(heard(b.room_chat, 4, "Alpha", "psst"));
}

TEST_F(SocialServerThread, JoiningAFriendOnTheSameServerEntersTheirRoom)
{
    // The steps of into_a_channel() are written out here because it moves both sessions, while
    // Bravo has to stay outside any channel.
    Session& a = join(5201, "Alpha");
    Session& b = join(5202, "Bravo");
    ASSERT_TRUE(until([&] { return a.welcomed && b.welcomed; }));
    ASSERT_TRUE(until([&] { return !a.channels.empty(); }));
    const auto open = std::find_if(a.channels.begin(), a.channels.end(),
                                   [](const proto::ChannelInfo& c) { return c.may_enter; });
    ASSERT_NE(open, a.channels.end());
    const uint8_t number = open->id;
    a.enter_channel(number);
    ASSERT_TRUE(until([&] { return a.channel == number; }));
    proto::RoomSettings settings;
    settings.name = "Friends only";
    ASSERT_TRUE(a.create_room(settings));
    ASSERT_TRUE(until([&] { return a.room.has_value(); }));
    const uint16_t room = a.room->room;

    // Bravo is in no channel yet: the channel join goes first, then the room's.
    ASSERT_EQ(b.channel, 0);
    eng::json::Value entry;
    entry["name"] = "Alpha";
    entry["state"] = 0;
    entry["online"] = true;
    entry["server"] = options.server_id;
    entry["channel"] = number;
    entry["room"] = room;
    eng::json::Value doc;
    doc["entries"].push_back(entry);
    standin.set_friends(doc);
    b.join_friend("Alpha");
    ASSERT_TRUE(until([&] { return b.room.has_value(); }));
    EXPECT_EQ(b.room->room, room);
    // The server let Bravo into the room, and the channel is already Alpha's: the two joins were
    // carried out in order from a single call.
    EXPECT_EQ(b.channel, number);
    EXPECT_FALSE(b.server_invitation);
    // Alpha's own view must gain the second seat as well, which shows that the server told the
    // others in the room.
    ASSERT_TRUE(until([&] { return a.room->seats.size() == 2; }));
}

} // namespace
