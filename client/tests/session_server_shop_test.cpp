// Sessions joined to this program's game server running on its own thread,
// linked to the stand-in central service: the server's shop arrives with the
// join, staff change it for everyone, and what the service tells the server
// in its heartbeat reply reaches the players.
#include <gtest/gtest.h>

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

// Runs the real server on its own thread while the sessions live on the test's thread and move
// only inside until(). The sessions are held by pointer, so the references that join() returns
// stay valid when a later join makes the vector grow.
struct ServerShopThread : ::testing::Test {
    engtest::TempFolder scratch{"session-server-shop"};
    tlntest::QuasStandin standin;
    tlns::ServerOptions options;
    tlns::Server server;
    std::vector<std::unique_ptr<Session>> sessions;

    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        options = tlns::test::linked_server_options(scratch.path, standin, KeyPair::generate());
        // Short enough that many heartbeats fit in the ten seconds until() waits by default; both
        // tests look for something the heartbeats carry.
        options.heartbeat_interval = 0.2;
        std::string error;
        ASSERT_TRUE(server.run(options, &error)) << error;
    }
    // Taken down from the outside in: the sessions go while the server still runs, and the server
    // stops before the service it is linked to. The ticket keys live outside this fixture and have
    // to be dropped separately, as each set-up generates a new pair.
    void TearDown() override
    {
        sessions.clear();
        server.stop();
        standin.stop();
        forget_ticket_keys();
    }

    // Only starts a join. The session is not welcomed until a later until() has driven it, so a
    // test can start several and wait for them together.
    Session& join(uint64_t account, int global_role)
    {
        auto s = std::make_unique<Session>();
        // A folder for each account, so that sessions in the same test do not share cached files.
        s->cache_folder = scratch.path + "/cache" + std::to_string(account);
        const tlntest::StandinAccount soldier{
            account, "Player" + std::to_string(account), 0, 0, global_role, 1, 0};
        const std::string token = "token-" + std::to_string(account);
        standin.add_account(token, soldier);
        s->set_service(standin.base(), "");
        s->quas.token = token;
        s->signed_in = true;
        // The port is read from the running server's socket, so join() works only after the set-up
        // has started it.
        const std::string address =
            "127.0.0.1:" + std::to_string(server.host.socket.local_port);
        EXPECT_TRUE(s->connect(address, options.server_id, "", eng::now()));
        sessions.push_back(std::move(s));
        return *sessions.back();
    }
    // Runs every session on the real clock until the condition holds.
    bool until(const std::function<bool()>& done, double seconds = 10.0)
    {
        // On a timeout the function returns false and fails nothing itself, so callers must assert
        // its result.
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            // Every session is driven, even when the condition concerns just one, so the others
            // keep receiving too.
            for (auto& s : sessions) {
                s->update(eng::now());
                s->flush(eng::now());
            }
            if (done()) return true;
            eng::sleep_for(0.002);
        }
        return false;
    }
    static bool has_notice(const Session& s, uint8_t kind, const std::string& text)
    {
        // Looks through the whole queue, because other notices may have come before the one
        // wanted.
        for (const Session::Notice& n : s.notices)
            if (n.kind == kind && n.text == text) return true;
        return false;
    }
};

// The two accounts differ in their global role, 2 against 0. The same edit is sent by both, first
// by the one who must be refused.
TEST_F(ServerShopThread, StaffChangeTheShopForEveryoneAndPlayersMayNot)
{
    Session& staff = join(4401, 2);
    Session& player = join(4402, 0);
    ASSERT_TRUE(until([&] { return staff.welcomed && player.welcomed; }))
        << staff.failure_text << " / " << player.failure_text;
    // The shop came with the join.
    ASSERT_TRUE(until([&] { return staff.server_shop && player.server_shop; }));
    const std::string marquee_before = player.server_shop->marquee;
    EXPECT_FALSE(marquee_before.empty());

    ShopConfig edit = *staff.server_shop;
    edit.marquee = "Loopback sale";
    edit.coin_price = 4500;
    // True means only that the request was queued. The refusal comes from the server, as a staff
    // result of 0 with its reason.
    ASSERT_TRUE(player.save_server_shop(edit));
    ASSERT_TRUE(until([&] { return !player.staff_results.empty(); }));
    EXPECT_EQ(player.staff_results.front().result, 0);
    EXPECT_EQ(player.staff_results.front().text,
              "Only the Owner, Server Admins and Game Masters change the shop.");

    ASSERT_TRUE(staff.save_server_shop(edit));
    ASSERT_TRUE(until([&] { return !staff.staff_results.empty(); }));
    EXPECT_EQ(staff.staff_results.front().result, 1);
    EXPECT_EQ(staff.staff_results.front().text,
              "The shop is saved, and the line along the bottom is changed for everyone.");
    // The player has not asked for anything here: the changed shop must arrive by itself and
    // replace the one from the join.
    ASSERT_TRUE(until([&] { return player.server_shop->marquee == "Loopback sale"; }));
    EXPECT_EQ(player.server_shop->coin_price, 4500u);

    // Asked again, the server answers with the shop as it is now.
    player.server_shop.reset();
    ASSERT_TRUE(player.request_server_shop());
    ASSERT_TRUE(until([&] { return player.server_shop.has_value(); }));
    EXPECT_EQ(player.server_shop->marquee, "Loopback sale");

    // The edit is in the staff log the next heartbeats carry.
    ASSERT_TRUE(until([&] {
        // Searches all heartbeats received so far on every pass, since the one with the entry may
        // be any of those sent after the save.
        for (const auto& r : standin.requests_to("/v1/server/heartbeat")) {
            const eng::json::Value body = r.json();
            for (const eng::json::Value& e : body.find("staff_log").items)
                if (e.find("action").as_string() == "shop.save" &&
                    e.find("actor").as_uint(0) == 4401)
                    return true;
        }
        return false;
    }));
}

TEST_F(ServerShopThread, ABroadcastOfTheServiceReachesEveryJoinedPlayer)
{
    Session& a = join(4501, 0);
    Session& b = join(4502, 0);
    ASSERT_TRUE(until([&] { return a.welcomed && b.welcomed; }));
    // Set only once both players are in, because the command is given out a single time: with
    // times at 1, just one heartbeat gets this reply.
    standin.set_fault("/v1/server/heartbeat",
                      {.status = 200,
                       .body = R"({"commands":[{"id":31,"op":"broadcast","text":"Restart at noon"}]})",
                       .content_type = "application/json",
                       .times = 1});
    // Players see the text with a sender's name in front, as a notice of kind 2.
    ASSERT_TRUE(until([&] {
        return has_notice(a, 2, "Tessaline Staff: Restart at noon") &&
               has_notice(b, 2, "Tessaline Staff: Restart at noon");
    }));
    // Its result goes back with the heartbeats that follow.
    ASSERT_TRUE(until([&] {
        // The server must report the command under its own id, 31, with the result "said".
        for (const auto& r : standin.requests_to("/v1/server/heartbeat")) {
            const eng::json::Value body = r.json();
            for (const eng::json::Value& d : body.find("done").items)
                if (d.find("id").as_uint(0) == 31 && d.find("result").as_string() == "said")
                    return true;
        }
        return false;
    }));
}

} // namespace
