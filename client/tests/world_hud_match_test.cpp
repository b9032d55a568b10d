// A whole Team Deathmatch round on "missile" as the player sees it: the
// program on a private X server, signed in through the stand-in service and
// joined to this program's game server on loopback, which fills the room
// with bots. The match screen's draw is done here as that screen does it:
// the 3-D picture, then the HUD inside the GUI frame in fill mode. The
// screenshots of the HUD, the death screen and the score table are kept
// under the test's scratch folder and checked region by region.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "client/session/session.h"
#include "client/tests/live_app.h"
#include "client/world/world.h"
#include "eng/image.h"
#include "eng/files.h"
#include "game/service/tickets.h"
#include "server/match/match.h"
#include "server/server.h"
#include "ui/kit/space.h"
#include "ui/kit/timers.h"

namespace {

using tln::GameWorld;

constexpr uint8_t team_deathmatch = 1;

struct Region {
    double r = 0, g = 0, b = 0;
    double spread = 0; // the mean distance of its pixels from that mean colour
};

Region region(const eng::Image& image, int x0, int y0, int x1, int y1)
{
    Region out;
    x0 = std::clamp(x0, 0, int(image.width)), x1 = std::clamp(x1, 0, int(image.width));
    y0 = std::clamp(y0, 0, int(image.height)), y1 = std::clamp(y1, 0, int(image.height));
    const double n = double(std::max((x1 - x0) * (y1 - y0), 1));
    const auto at = [&](int x, int y) { return &image.pixels[(size_t(y) * image.width + size_t(x)) * 4]; };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = at(x, y);
            out.r += p[0] / n, out.g += p[1] / n, out.b += p[2] / n;
        }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = at(x, y);
            out.spread += (std::abs(p[0] - out.r) + std::abs(p[1] - out.g) + std::abs(p[2] - out.b)) / n;
        }
    return out;
}

struct HudMatch : apptest::LiveApp {
    tlns::ServerOptions server_options;
    tlns::Server server;
    tlns::Match* match = nullptr;

    HudMatch()
    {
        window_width = 1280;
        window_height = 720;
    }
    void TearDown() override
    {
        app.reset();
        server.shut_down();
        apptest::LiveApp::TearDown();
    }

    // The program's frame, with the server stepped on the same clock; in the
    // match, the match screen's frame instead.
    void frame()
    {
        if (app->world && app->world->ready())
            match_frame(nullptr);
        else
            app->frame();
        server.tick(eng::now());
    }
    bool until(const std::function<bool()>& done, double seconds = 20.0)
    {
        const double end = eng::now() + seconds;
        while (!done() && eng::now() < end) frame();
        return done();
    }
    void run_for(double seconds)
    {
        const double end = eng::now() + seconds;
        while (eng::now() < end) frame();
    }

    // One frame as the match screen will run it: the program's frame with
    // the 3-D picture and the HUD in fill mode in place of the page, the
    // picture read back before it is shown when asked.
    void match_frame(eng::Image* shot)
    {
        tln::App& a = *app;
        a.frame_time = eng::now();
        a.dt = float(std::clamp(a.frame_time - a.last_frame_time, 0.0, 0.1));
        a.last_frame_time = a.frame_time;
        a.fps += (1.0f / std::max(a.dt, 0.0001f) - a.fps) * 0.05f;
        a.update_picture_size();
        a.update_input();
        a.session.update(a.frame_time);
        a.handle_session_events();
        if (!a.world) return;
        GameWorld& w = *a.world;
        w.update(a.dt);
        tln::ui::set_time(a.frame_time);

        const float black[4] = {0, 0, 0, 1};
        a.device->begin_frame(black);
        if (a.frame_targets_ready) {
            const tln::ui::Rect area = tln::ui::area();
            tln::FrameDescription description;
            description.picture_width = a.picture_width;
            description.picture_height = a.picture_height;
            description.area_x = area.x;
            description.area_y = area.y;
            description.area_width = area.width;
            description.area_height = area.height;
            const float clear[4] = {0.02f, 0.02f, 0.018f, 1.0f};
            a.frame_pipe.begin(description, clear);
            w.draw();
            a.frame_pipe.end();
        }
        a.gui_host.new_frame(tln::ui::text_scale());
        a.gui_host.top_inset = 0;
        const int mode = tln::ui::scale_mode();
        tln::ui::set_scale_mode(tln::ui::ScaleFill);
        w.draw_hud();
        tln::ui::set_scale_mode(mode);
        a.gui_host.render();
        if (shot) {
            EXPECT_TRUE(a.device->read_back(*shot));
        }
        a.device->present();
        a.session.flush(a.frame_time);
        a.window.input.end_frame();
    }

    eng::Image kept(const std::string& name)
    {
        eng::Image image;
        match_frame(&image);
        server.tick(eng::now());
        const std::vector<uint8_t> png = eng::encode_png(image);
        const std::string path = scratch.path + "/" + name + ".png";
        EXPECT_TRUE(!png.empty() && eng::fs::write_file_atomic(path, png.data(), png.size())) << path;
        // A folder named by the environment keeps the pictures past the test.
        if (const char* keep = std::getenv("TLN_KEEP_SHOTS"))
            eng::fs::write_file_atomic(std::string(keep) + "/" + name + ".png", png.data(), png.size());
        return image;
    }

    // Joined to the server, in a Team Deathmatch room on "missile" with 15
    // bots, the match loaded and the own soldier alive.
    void start()
    {
        std::string error;
        const tln::KeyPair key = tln::KeyPair::generate();
        server_options.identity_required = true;
        server_options.base_url = standin.base();
        server_options.server_id = standin.register_server(key);
        server_options.key = key;
        server_options.loopback_only = true;
        server_options.port = 0;
        server_options.accounts_dir = scratch.path + "/accounts";
        server_options.staff_file = scratch.path + "/staff.cfg";
        server_options.channels_file = scratch.path + "/channels.cfg";
        server_options.recordings_dir.clear();
        server_options.packs_dir.clear();
        server_options.data_dir = scratch.path + "/data";
        ASSERT_TRUE(server.start(server_options, &error)) << error;

        ASSERT_TRUE(sign_in());
        tln::Session& session = app->session;
        session.mount_packs = [](const std::vector<std::string>&, const eng::json::Value&, const std::string&,
                                 std::string*) { return true; };
        ASSERT_TRUE(session.connect("127.0.0.1:" + std::to_string(server.host.socket.local_port),
                                    server_options.server_id, "", eng::now()));
        // The program reads and clears the session's lobby events itself.
        ASSERT_TRUE(until([&] { return session.state == tln::Session::joined || session.state == tln::Session::failed; },
                          30))
            << session.failure_text;
        ASSERT_EQ(session.state, tln::Session::joined) << session.failure_text;
        ASSERT_TRUE(until([&] { return !session.channels.empty(); }));
        const auto open = std::find_if(session.channels.begin(), session.channels.end(),
                                       [](const tln::proto::ChannelInfo& c) { return c.may_enter; });
        ASSERT_NE(open, session.channels.end());
        const uint8_t channel = open->id;
        ASSERT_TRUE(session.enter_channel(channel));
        ASSERT_TRUE(until([&] { return session.channel == channel; }));
        tln::proto::RoomSettings settings;
        settings.name = "HUD round";
        settings.mode = team_deathmatch;
        settings.map = "missile";
        settings.max_players = 16;
        settings.bots = 15;
        settings.time_limit = 10;
        ASSERT_TRUE(session.create_room(settings));
        ASSERT_TRUE(until([&] { return session.room.has_value(); }));
        const uint16_t number = session.room->room;
        ASSERT_TRUE(session.set_ready(1));
        ASSERT_TRUE(session.start_game());
        ASSERT_TRUE(until([&] { return app->world && app->world->ready(); }, 60));
        const auto found = server.rooms.find(number);
        ASSERT_NE(found, server.rooms.end());
        match = found->second->match.get();
        ASSERT_TRUE(match);
        ASSERT_TRUE(until([&] { return app->world->alive && app->world->soldiers.size() >= 16; }, 30));
        app->go(tln::Screen::match);
        TlnGui::ClearNotifications();
    }

    tlns::MatchPlayer* own() { return match->find_player(app->world->own_id); }
    // Two live bots of different sides, the first of the own side when asked.
    std::pair<tlns::MatchPlayer*, tlns::MatchPlayer*> bots(bool first_mate)
    {
        tlns::MatchPlayer* a = nullptr;
        tlns::MatchPlayer* b = nullptr;
        const uint8_t side = app->world->team;
        for (auto& [id, p] : match->players) {
            if (id == app->world->own_id || !p.alive) continue;
            if (!a && (p.team == side) == first_mate) a = &p;
            else if (a && !b && p.team != a->team) b = &p;
        }
        return {a, b};
    }
};

TEST_F(HudMatch, ATeamDeathmatchRoundShowsTheHudTheDeathScreenAndTheScores)
{
    ASSERT_NO_FATAL_FAILURE(start());
    GameWorld& w = *app->world;
    app->settings.damage_numbers = true;
    app->settings.show_netgraph = true;

    // Six kills among the bots fill the feed; a hit of the own soldier's
    // gives damage numbers over a rival.
    for (int i = 0; i < 6; ++i) {
        auto [killer, victim] = bots(i % 2 == 0);
        ASSERT_TRUE(killer && victim);
        match->kill(*killer, *victim, 10, i == 0 ? tln::kill_headshot : 0, eng::now());
        frame();
    }
    ASSERT_TRUE(until([&] { return w.kill_feed.size() == 6; }));
    // Looking up, the sky stands behind the top of the HUD whatever the bots
    // do: a soldier walking past the radar or the timer band would stand in
    // for the sky the checks below compare them with.
    w.pitch = 60;
    run_for(1.0);

    const float W = tln::ui::width();
    ASSERT_GT(W, 0);
    const eng::Image hud = kept("hud");
    ASSERT_EQ(hud.width, uint32_t(app->window.width));
    const float s = tln::ui::scale();
    const ImVec2 o = tln::ui::origin();
    const auto px = [&](float ui_x, float ui_y) { return ImVec2{o.x + ui_x * s, o.y + ui_y * s}; };
    // The radar disc at (106, 106), radius 88: the grey floorplan with the
    // dots and the cone, where the blue sky shows beside it.
    const ImVec2 disc = px(106, 106);
    const int r = int(60 * s);
    const Region inside = region(hud, int(disc.x) - r, int(disc.y) - r, int(disc.x) + r, int(disc.y) + r);
    const ImVec2 beside = px(400, 106);
    const Region outside = region(hud, int(beside.x) - r, int(beside.y) - r, int(beside.x) + r, int(beside.y) + r);
    EXPECT_LT(inside.b - inside.r, 30) << "radar " << inside.r << "," << inside.g << "," << inside.b;
    EXPECT_GT(outside.b - outside.r, 60) << "beside " << outside.r << "," << outside.g << "," << outside.b;
    EXPECT_GT(inside.spread, 4);
    // The round timer band at the top centre: the time and the two sides'
    // marks on a dark band, against the sky beside it.
    const ImVec2 band0 = px(W / 2 - 140, 8), band1 = px(W / 2 + 140, 56);
    const Region band = region(hud, int(band0.x), int(band0.y), int(band1.x), int(band1.y));
    const ImVec2 sky0 = px(W / 2 + 200, 8), sky1 = px(W / 2 + 480, 56);
    const Region sky = region(hud, int(sky0.x), int(sky0.y), int(sky1.x), int(sky1.y));
    EXPECT_GT(band.spread, 20) << "timer band";
    EXPECT_GT(std::abs(band.r - sky.r) + std::abs(band.g - sky.g) + std::abs(band.b - sky.b), 30)
        << "band " << band.r << "," << band.g << "," << band.b << " sky " << sky.r << "," << sky.g << "," << sky.b;
    // The kill feed at the top right: six lines of text on dark bands.
    const ImVec2 feed0 = px(W - 400, 8), feed1 = px(W - 8, 8 + 6 * 32);
    EXPECT_GT(region(hud, int(feed0.x), int(feed0.y), int(feed1.x), int(feed1.y)).spread, 20);

    // Shot down by a bot of the other side (the bots play too, and one may
    // come first): the death screen names the killer.
    tlns::MatchPlayer* me = own();
    ASSERT_TRUE(me);
    ASSERT_TRUE(until([&] { return me->alive && w.alive; }, 10));
    auto [killer, unused] = bots(false);
    ASSERT_TRUE(killer);
    w.death.reset();
    match->kill(*killer, *me, 10, tln::kill_headshot, eng::now());
    ASSERT_TRUE(until([&] { return !w.alive && w.death.has_value(); }));
    const tlns::MatchPlayer* named = match->find_player(uint32_t(w.death->killer_id));
    ASSERT_TRUE(named);
    EXPECT_EQ(w.death->killer_name, named->name);
    EXPECT_NE(named->team, w.team);
    run_for(0.5);
    const eng::Image down = kept("death");
    // The death panel: 560 wide at 0.58 H, its dark body against the picture.
    const float H = tln::ui::height();
    const ImVec2 p0 = px(W / 2 - 280, 0.58f * H), p1 = px(W / 2 + 280, 0.58f * H + 132);
    const Region panel = region(down, int(p0.x), int(p0.y), int(p1.x), int(p1.y));
    EXPECT_GT(panel.spread, 10); // its texts
    const Region title = region(down, int(p0.x), int(p0.y + 26 * s), int(p0.x + 250 * s), int(p0.y + 56 * s));
    EXPECT_GT(title.spread, 15) << "the killer's name";

    // Back in the round after the respawn; Tab shows the score table.
    ASSERT_TRUE(until([&] { return w.alive; }, 10));
    app->window.input.set_key(9, true);
    ASSERT_TRUE(until([&] { return w.scores_key_held; }, 5));
    const eng::Image scores = kept("scores");
    app->window.input.set_key(9, false);
    frame();
    // The table covers the middle of the picture with its rows of names.
    const ImVec2 t0 = px(W / 2 - 250, 120), t1 = px(W / 2 + 250, 600);
    const Region table = region(scores, int(t0.x), int(t0.y), int(t1.x), int(t1.y));
    const Region open = region(hud, int(t0.x), int(t0.y), int(t1.x), int(t1.y));
    EXPECT_LT(table.r + table.g + table.b, open.r + open.g + open.b - 100) << "the table's dark board";
    EXPECT_GT(table.spread, 10) << "its rows";
}

} // namespace
