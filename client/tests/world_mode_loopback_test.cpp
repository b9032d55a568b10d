// The mode controls against this program's game server on loopback: a
// Pirate Mode match on "pirateship", where the world mans, fires and leaves
// a cannon and its ball comes back by CannonFx, and a Horror Mode match on
// "villagehorror", where a horror item's use is answered by HorrorItemUsed
// and the mode state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "client/app.h"
#include "client/session/session.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/rules/movement.h"
#include "game/service/tickets.h"
#include "server/lobby/room.h"
#include "server/match/match.h"
#include "server/server.h"
#include "tests/quas_standin/standin.h"

using namespace tln;

namespace {

// Runs server and client in one thread, driven by step(). The world refers to app, so it is
// declared after app and is destroyed before it.
struct ModeLoopback : ::testing::Test {
    engtest::TempFolder scratch{"mode-loopback"};
    tlntest::QuasStandin standin;
    tlns::ServerOptions options;
    tlns::Server server;
    App app;
    std::unique_ptr<GameWorld> world;
    std::shared_ptr<tlns::Match> match;
    // The game clock in seconds, shared by server and client. Only step() moves it, by 0.01 each
    // time, independently of real time.
    double t = 1000.0;

    void SetUp() override
    {
        // Comes first because the options below take their address and server id from the running
        // service.
        ASSERT_TRUE(standin.start());
        const KeyPair key = KeyPair::generate();
        options.identity_required = true;
        options.base_url = standin.base();
        options.server_id = standin.register_server(key);
        options.key = key;
        options.loopback_only = true;
        // Port 0 lets the system choose a free one; start() reads the real number from the
        // server's socket.
        options.port = 0;
        options.accounts_dir = scratch.path + "/accounts";
        options.staff_file = scratch.path + "/staff.cfg";
        options.channels_file = scratch.path + "/channels.cfg";
        options.recordings_dir.clear();
        options.packs_dir.clear();
        // Reports success without mounting anything, so joining does not depend on pack files.
        app.session.mount_packs = [](const std::vector<std::string>&, const eng::json::Value&,
                                     const std::string&, std::string*) { return true; };
    }
    void TearDown() override
    {
        world.reset();
        server.shut_down();
        // The ticket keys are kept outside this fixture, so they are dropped here or they would
        // outlast the test.
        forget_ticket_keys();
    }

    void step()
    {
        // The order carries a message through in one go where the sockets allow it: the client's
        // data goes out, a short real pause lets loopback deliver it, the server ticks, then the
        // client reads the answer.
        app.session.flush(t);
        eng::sleep_for(0.0002);
        server.tick(t += 0.01);
        app.session.update(t);
        app.frame_time = t;
        // There is no world until the end of start(), while the steps before that are needed to
        // join.
        if (world) world->drain_messages();
    }
    bool until(const std::function<bool()>& done, double seconds = 20.0)
    {
        // The limit is in real time although the condition usually waits on game time. The
        // condition is tested before the first step and once more for the result, so it must be
        // cheap to repeat and stay true once met.
        const double end = eng::now() + seconds;
        while (!done() && eng::now() < end) step();
        return done();
    }

    // Joined, a room of that mode and map started and loaded; the world's
    // own soldier alive where the server has him.
    void start(uint64_t account, uint8_t mode, const char* map, bool map_data)
    {
        // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        std::string error;
        // Pirate Mode lays its cannons from the map the server reads.
        if (map_data) {
            // Written before the server starts, since the data folder is handed over with the
            // options.
            ASSERT_TRUE(cvtest::write_corvane_fixture(scratch.path + "/data", &error)) << error;
            options.data_dir = scratch.path + "/data";
        }
        ASSERT_TRUE(server.start(options, &error)) << error;
        Session& session = app.session;
        const tlntest::StandinAccount soldier{account, "Gunner" + std::to_string(account), 0, 0, 0, 1, 0};
        const std::string token = "token-" + std::to_string(account);
        // The same token goes to the service and to the session, and signed_in is set by hand,
        // which skips the sign-in step.
        standin.add_account(token, soldier);
        session.cache_folder = scratch.path + "/cache";
        session.set_service(standin.base(), "");
        session.quas.token = token;
        session.signed_in = true;
        ASSERT_TRUE(session.connect("127.0.0.1:" + std::to_string(server.host.socket.local_port),
                                    options.server_id, "", t));
        // Also ends on failure, so the next line can report the reason at once instead of after 30
        // seconds.
        ASSERT_TRUE(until([&] { return session.welcomed || session.state == Session::failed; }, 30));
        ASSERT_TRUE(session.welcomed) << session.failure_text;
        ASSERT_TRUE(until([&] { return session.channels_changed; }));
        const auto open = std::find_if(session.channels.begin(), session.channels.end(),
                                       [](const proto::ChannelInfo& c) { return c.may_enter; });
        ASSERT_NE(open, session.channels.end());
        ASSERT_TRUE(session.enter_channel(open->id));
        ASSERT_TRUE(until([&] { return session.channel_joined; }));
        proto::RoomSettings settings;
        settings.name = "Mode room";
        settings.mode = mode;
        settings.map = map;
        ASSERT_TRUE(session.create_room(settings));
        ASSERT_TRUE(until([&] { return session.room_changed && session.room; }));
        const uint16_t number = session.room->room;
        ASSERT_TRUE(session.set_ready(1));
        ASSERT_TRUE(session.start_game());
        // The match has to be announced before the client may say it has loaded; only after that
        // does the test wait for its soldier to be alive.
        ASSERT_TRUE(until([&] { return session.match_load.has_value(); }));
        ASSERT_TRUE(session.send_load_done());
        const auto found = server.rooms.find(number);
        ASSERT_NE(found, server.rooms.end());
        // Holds a share of the match, so the tests can look into the server's state for as long as
        // the fixture lives.
        match = found->second->match;
        ASSERT_TRUE(match);
        const tlns::MatchPlayer* copy = nullptr;
        ASSERT_TRUE(until([&] {
            copy = match->find_player(uint32_t(session.own_id));
            return copy && copy->alive;
        }));
        world = std::make_unique<GameWorld>(app);
        world->own_id = uint32_t(session.own_id);
        // Mode, life and position are filled in directly from what the server has, so the controls
        // have what they check from the first press.
        world->settings.mode = mode;
        world->alive = true;
        world->move.pos = copy->position;
    }

    // One frame of the mode controls with that action's key going down.
    void press(int action_index)
    {
        // Codes from key_mouse1 upwards are mouse buttons and are passed on counted from 0; lower
        // ones are keyboard keys. Both the press and the release need this split.
        const int code = app.settings.keys[size_t(action_index)];
        if (code >= eng::input::key_mouse1)
            app.window.input.set_mouse_button(code - eng::input::key_mouse1, true);
        else
            app.window.input.set_key(code, true);
        world->input_live = true;
        world->mode_input();
        app.window.input.end_frame();
        if (code >= eng::input::key_mouse1)
            app.window.input.set_mouse_button(code - eng::input::key_mouse1, false);
        else
            app.window.input.set_key(code, false);
        app.window.input.end_frame();
    }

    // Points at the server's own object, so a test can move a cannon by writing through it. Null
    // if there is no such cannon.
    tlns::ModeObject* server_cannon(uint8_t index)
    {
        for (tlns::ModeObject& o : match->objects)
            if (o.kind == 11 && o.index == index) return &o;
        return nullptr;
    }
    // The client's view of the same cannon, null until it has arrived. The pointer goes into a
    // list that messages can change, so look it up again after stepping.
    const GameWorld::ModeObjective* shown_cannon(uint8_t index) const
    {
        for (const GameWorld::ModeObjective& o : world->objectives)
            if (o.kind == 11 && o.index == index) return &o;
        return nullptr;
    }
};

TEST_F(ModeLoopback, ACannonIsMannedFiredAndLeftAndItsBallFliesBack)
{
    ASSERT_NO_FATAL_FAILURE(start(5301, 11, "pirateship", true));
    ASSERT_TRUE(until([&] { return shown_cannon(0) && shown_cannon(1); }));
    // The soldier stands 150 cm from cannon 0, on the server and in the world.
    tlns::ModeObject* first = server_cannon(0);
    ASSERT_TRUE(first);
    tlns::MatchPlayer* copy = match->find_player(world->own_id);
    // 150 cm is within the 170 cm reach of "use". The position is set on both sides so that server
    // and world agree on where he stands.
    copy->position = {first->position.x + 150, first->position.y, first->position.z};
    world->move.pos = copy->position;
    world->camera.yaw = 20;
    world->camera.pitch = 5;

    press(action::use);
    ASSERT_TRUE(until([&] { return world->mans_cannon(); }));
    EXPECT_EQ(first->holder, world->own_id);
    const GameWorld::ModeObjective* manned = shown_cannon(0);
    ASSERT_TRUE(manned);
    // Shoot sends nothing while the shown reload is above 0, so the next press depends on this.
    ASSERT_LE(manned->time_left, 0.0f);

    press(action::shoot);
    ASSERT_TRUE(until([&] { return !world->cannon_balls.empty(); }));
    ASSERT_EQ(match->cannon_balls.size(), 1u);
    // A copy, because the world's list can change during the steps below.
    const GameWorld::CannonBall ball = world->cannon_balls.front();
    // The ball the world shows falls as the server's: at the age its level
    // flight gives, the shown point is the server's.
    ASSERT_TRUE(until([&] { return app.frame_time - ball.fired_at > 0.5; }));
    ASSERT_EQ(match->cannon_balls.size(), 1u);
    const eng::Vec3 flown = match->cannon_balls[0].position;
    const float level_speed = std::hypot(ball.velocity.x, ball.velocity.z);
    ASSERT_GT(level_speed, 100.0f);
    // Level speed is constant in flight, so distance over speed gives the age: 500 cm at 1000 cm/s
    // is 0.5 s. This avoids comparing the moments at which the two sides started the ball.
    const float age = std::hypot(flown.x - ball.origin.x, flown.z - ball.origin.z) / level_speed;
    EXPECT_GT(age, 0.45f);
    const eng::Vec3 shown = cannon_ball_position(ball.origin, ball.velocity, age);
    EXPECT_NEAR(shown.x, flown.x, 0.5f);
    // The age was derived from the level distance, so x and z agree almost by construction; the
    // height is the real test of the fall.
    EXPECT_NEAR(shown.y, flown.y, 3.0f);
    EXPECT_NEAR(shown.z, flown.z, 0.5f);

    // Reloading: the world's shown reload is above 0, so shoot sends nothing.
    ASSERT_TRUE(until([&] { return shown_cannon(0) && shown_cannon(0)->time_left > 0.1f; }));
    press(action::shoot);
    for (int i = 0; i < 30; ++i) step();
    // One ball on the server and one in the world. A second shot getting through would raise the
    // sum.
    EXPECT_EQ(match->cannon_balls.size() + world->cannon_balls.size(), 2u);

    // Standing by a free cannon too, "use" leaves the manned one and takes
    // no other.
    tlns::ModeObject* second = server_cannon(1);
    ASSERT_TRUE(second);
    // 60 cm away puts the free cannon in reach as well, so "use" has two candidates.
    second->position = {copy->position.x, copy->position.y, copy->position.z + 60};
    match->objects_dirty = 1;
    // The new position must be shown before the press, or the world would still see the second
    // cannon at its old place.
    ASSERT_TRUE(until([&] {
        const GameWorld::ModeObjective* o = shown_cannon(1);
        return o && o->position.z == second->position.z;
    }));
    press(action::use);
    ASSERT_TRUE(until([&] { return !world->mans_cannon(); }));
    // Thirty more steps, 0.3 s of game time, give a wrongly sent request time to take effect
    // before both holders are checked.
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(first->holder, 0u);
    EXPECT_EQ(second->holder, 0u);
}

TEST_F(ModeLoopback, AHorrorItemIsAnsweredWithItsStockAndTheModeState)
{
    ASSERT_NO_FATAL_FAILURE(start(5302, 6, "villagehorror", false));
    tlns::Account* account = server.accounts.find(5302);
    ASSERT_TRUE(account);
    // Stock is set on both sides: the client needs it to send at all, the server to have something
    // to take from. The index is the item number.
    account->horror[2] = 3;
    app.session.horror_items[2] = 3;
    const double state_before = world->mode_state_at;
    // Waits for a newer mode state, which brings the list that find_player() searches.
    ASSERT_TRUE(until([&] { return world->mode_state_at > state_before; }));
    const GameWorld::ModePlayer* own = world->find_player(world->own_id);
    ASSERT_TRUE(own);
    // Roles 2 and 3 are undead, for whom the same key would mean item 5 instead of 2.
    ASSERT_TRUE(own->role != 2 && own->role != 3);

    const double sent_at = t;
    press(35); // item_2: the Silver Bullet for a human
    ASSERT_TRUE(until([&] { return app.session.horror_items[2] == 2; }));
    EXPECT_EQ(account->horror[2], 2);
    EXPECT_TRUE(until([&] { return world->mode_state_at > sent_at; }));
    // Without stock the key sends nothing: the server's count stays.
    app.session.horror_items[3] = 0;
    account->horror[3] = 1;
    press(36); // item_3
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(account->horror[3], 1);
}

} // namespace
