// The match's sounds and HUD tables: a frame's footsteps of 24 soldiers
// with 50 timed sounds waiting, parsing a kill-effect table of 200
// pictures, the fixture match's sound preload from a cold bank, the radar
// floorplan of its map, a frame of the crosshair, hit feedback, damage
// numbers, panels, announcements, scope and score table for a full match,
// the mission text's wrapping, and one whole HUD frame of a full Team
// Deathmatch.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <imgui.h>

#include "bench/headless_gui.h"
#include "client/app.h"
#include "client/session/session.h"
#include "client/sound_bank.h"
#include "client/world/hud/hud.h"
#include "client/world/hud/kill_effects.h"
#include "client/world/sounds.h"
#include "client/world/world.h"
#include "data/game_data.h"
#include "data/map.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/collision.h"
#include "eng/log.h"
#include "game/rules/movement.h"
#include "game/rules/weapons.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"

namespace {

namespace stdfs = std::filesystem;

const std::string& folder()
{
    static const std::string path = [] {
        std::string p = (stdfs::temp_directory_path() /
                         ("tln-bench-match-hud-" + std::to_string(getpid())))
                            .string();
        cvtest::write_corvane_fixture(p);
        std::atexit([] {
            std::error_code ec;
            stdfs::remove_all(folder(), ec);
        });
        return p;
    }();
    return path;
}

// The fixture's missile map with its collision (layer bytes as materials).
cv::Map missile(cv1::data::GameData& data)
{
    std::optional<cv::Map> map = cv::load_map(data, "missile", cv::map_part_collision);
    return map ? std::move(*map) : cv::Map{};
}

struct Rig {
    cv1::data::GameData data;
    eng::audio::Mixer mixer;
    tln::SoundBank bank;
    cv::Map map;

    Rig()
    {
        eng::set_log_sink([](int, const std::string&) {});
        data.set_root(folder());
        bank.data = &data;
        bank.mixer = &mixer;
        bank.sound_table.load(data, nullptr);
        map = missile(data);
    }
};

// One iteration is a frame: 24 soldiers running at 330 cm/s on the missile floor, and
// the update over 50 timed sounds still ahead.
void BM_FootstepsAndTimedSoundsAFrame(benchmark::State& state)
{
    Rig rig;
    tln::MatchSounds sounds(rig.bank, "eng", 0x2545F491u);
    sounds.preload(rig.map, {39});
    for (uint32_t p = 0; p < 50; ++p) {
        tln::MatchSounds::Timed t;
        t.time = 1e9;
        t.file = "weapon/beretta_t1.wav";
        t.player = 100 + p;
        sounds.pending.push_back(t);
    }
    state.counters["map_triangles"] =
        double(rig.map.collision ? rig.map.collision->triangles.size() : 0);
    const eng::Vec3 velocity{330, 0, 0};
    double now = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        now += 1.0 / 60;
        for (uint32_t soldier = 0; soldier < 24; ++soldier) {
            const float x = float(std::fmod(now * 330 + soldier * 37, 900.0)) - 450;
            const eng::Vec3 position{x, 0, float(soldier) * 30 - 360};
            benchmark::DoNotOptimize(sounds.play_footstep(soldier + 1, position, velocity, true,
                                                          false, false, now, soldier == 0));
        }
        sounds.update(now);
        if (++frames % 60 == 0) {
            state.PauseTiming();
            rig.mixer.advance(1.0); // the steps' voices end
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FootstepsAndTimedSoundsAFrame)->Unit(benchmark::kMicrosecond);

std::string table_of_200()
{
    std::string text = "// a big table\n[BASIC]\nSHOW_TIME = 1.5\nFADE_OUT_TIME = 0.2\n[END]\n";
    for (int i = 0; i < 200; ++i) {
        text += "[PICTURE " + std::to_string(i) + "]\nINDEX = " + std::to_string(i) +
                "\nX_POS = 0.5\nY_POS = \"0.3\"\nWIDTH = 120\nHEIGHT = 80\nFADE_STATE = 7\n"
                "TEXTURE = inf\\killeffect\\Icon_Head.TGA\nTEXTURE = inf/killeffect/text head.tga\n"
                "[END]\n";
        if (i % 2 == 1)
            text += "<EFFECT_" + std::to_string(i) + ">\nIMAGE_INDEX = " + std::to_string(i - 1) +
                    "\nTEXT_INDEX = " + std::to_string(i) + "\n<END>\n";
    }
    return text;
}

void BM_ParseKillTable200Pictures(benchmark::State& state)
{
    Rig rig;
    const std::string text = table_of_200();
    for (auto _ : state) {
        tln::KillEffectTable table;
        benchmark::DoNotOptimize(
            tln::parse_kill_effects(table, text.data(), text.size(), &rig.data));
        benchmark::DoNotOptimize(table.pictures.data());
    }
}
BENCHMARK(BM_ParseKillTable200Pictures)->Unit(benchmark::kMicrosecond);

// The whole preload of the fixture match (its map, a rifle, the pistol and
// a grenade) into a bank that has loaded nothing yet.
void BM_FixtureMatchPreload(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        state.PauseTiming();
        auto bank = std::make_unique<tln::SoundBank>();
        bank->data = &rig.data;
        bank->mixer = &rig.mixer;
        bank->sound_table.load(rig.data, nullptr);
        tln::MatchSounds sounds(*bank, "eng", 0x2545F491u);
        state.ResumeTiming();
        sounds.preload(rig.map, {10, 39, 52});
        benchmark::DoNotOptimize(bank->sounds.size());
    }
}
BENCHMARK(BM_FixtureMatchPreload)->Unit(benchmark::kMillisecond);

// The radar floorplan of the fixture's missile map, as the loader builds it.
void BM_MissileFloorplan(benchmark::State& state)
{
    Rig rig;
    tln::App app;
    tln::GameWorld world(app);
    for (auto _ : state) {
        tln::build_radar_floorplan(world, rig.map);
        benchmark::DoNotOptimize(world.radar_image.pixels.data());
    }
    state.counters["texels"] = double(world.radar_image.width) * world.radar_image.height;
}
BENCHMARK(BM_MissileFloorplan)->Unit(benchmark::kMillisecond);

// One GUI frame of the crosshair and hit feedback, the damage numbers over
// 8 of 24 soldiers (three hits each), the round timer, the player and ammo
// panels, the weapon bar, the announcements and the score table held open
// (which keeps the mission panel away); with
// the argument 1 the local soldier looks through the scope instead of the
// crosshair. The GUI's own NewFrame and EndFrame are inside the time. The
// pictures are missing, as without a device: each draws its stand-in.
void BM_MatchHudElements(benchmark::State& state)
{
    eng::set_log_sink([](int, const std::string&) {});
    HeadlessGui gui(1600, 900);
    tln::ui::set_fonts(gui.host);
    tln::ui::set_scale_mode(0);
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    tln::App app;
    app.data.set_root(folder());
    app.picture_width = 1600;
    app.picture_height = 900;
    tln::GameWorld world(app);
    world.own_id = 1;
    world.alive = true;
    world.settings.mode = 0;
    world.settings.goal = 5;
    world.camera.fov = 90;
    tln::Camera::update(world.camera, 16.0f / 9.0f);
    const tln::WeaponInfo* aug = tln::weapon_by_code("aug");
    world.slot = 0;
    world.loadout[0] = aug ? aug->id : tln::no_weapon;
    world.scoped = state.range(0) == 1;
    world.health = 73;
    world.magazine[0] = 21;
    world.reserve[0] = 90;
    world.banner = "RED TEAM WINS THE ROUND";
    world.scores_key_held = true; // Tab: the table is open, the weapon bar gives way
    for (uint32_t id = 1; id <= 24; ++id) {
        tln::GameWorld::Soldier& s = world.soldiers[id];
        s.id = id;
        s.name = "Soldier" + std::to_string(id);
        s.team = uint8_t(id % 2);
        s.alive = id % 5 != 0;
        s.points = uint16_t(100 - id), s.kills = uint16_t(id), s.deaths = uint16_t(id / 3);
        s.fifth_counter = uint16_t(20 * id);
        s.xp = 500 * id;
        s.name_colour = uint8_t(id % 9);
        s.marks = id == 1 ? 0x41 : 0;
        s.position = {float(id) * 60 - 720, -170, 1200};
    }
    double now = 100;
    for (auto _ : state) {
        now += 1.0 / 60;
        app.frame_time = now;
        // Every victim hit three times within the last second.
        if (world.hits_given.empty() || now - world.hit_given_at > 0.9) {
            for (uint32_t victim = 2; victim < 10; ++victim)
                for (int hit = 0; hit < 3; ++hit) world.note_hit_given(victim, 12 + hit, hit == 2, now);
            world.hit_given_at = world.hit_marker_at = world.hit_taken_at = world.banner_at = now;
            world.hit_marker_zone = 1;
            world.attacker_position = {300, 0, 300};
        }
        ImGui::NewFrame();
        if (world.scoped) world.draw_scope();
        world.draw_hit_direction(now);
        world.draw_damage_numbers(now);
        world.draw_crosshair(now);
        world.draw_round_timer();
        world.draw_hit_zone(now);
        world.draw_player_panel();
        world.draw_ammo_panel();
        world.draw_weapon_bar(now);
        world.draw_announcements(now);
        world.draw_scores();
        benchmark::DoNotOptimize(ImGui::GetForegroundDrawList()->VtxBuffer.Size);
        ImGui::EndFrame();
    }
    state.counters["victims"] = double(world.hits_given.size());
    eng::GuiHost none;
    tln::ui::set_fonts(none);
}
BENCHMARK(BM_MatchHudElements)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The mission panel's wrapping of a 64 kB text of one paragraph: what is
// measured stops at the picture's lower edge.
void BM_MissionText64kB(benchmark::State& state)
{
    HeadlessGui gui(1600, 900);
    std::string text;
    while (text.size() < 64 * 1024) text += "objective ";
    ImGui::NewFrame();
    size_t lines = 0;
    for (auto _ : state) {
        const auto wrapped = tln::mission_lines(text, 341, 451, 900);
        lines = wrapped.size();
        benchmark::DoNotOptimize(wrapped.data());
    }
    ImGui::EndFrame();
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_MissionText64kB)->Unit(benchmark::kMicrosecond);

// One HUD frame of a 16-player Team Deathmatch in fill mode on a 1920 x 1080
// display with the system fonts: 15 soldiers on the radar (7 mates, 8 rivals
// who fired a second ago), six feed lines, damage numbers over a rival ahead,
// six chat lines, the ammunition panel and the weapon bar half a second after
// a switch, the net graph and whatever else the HUD frame calls. The GUI
// frame is begun and ended outside the timing.
void BM_DrawHud16PlayerTeamDeathmatch(benchmark::State& state)
{
    HeadlessGui gui(1920, 1080);
    tln::ui::set_fonts(gui.host);
    tln::ui::set_scale_mode(tln::ui::ScaleFill);
    tln::ui::set_area({0, 0, 1920, 1080}, 1920, 1080);
    {
        Rig rig;
        tln::App app;
        app.data.set_root(folder());
        app.frame_time = 100.0;
        app.fps = 60;
        app.settings.damage_numbers = true;
        app.settings.show_netgraph = true;
        tln::ui::set_time(app.frame_time);
        tln::GameWorld world(app);
        world.is_ready = true;
        world.settings.mode = 1;
        world.own_id = 1;
        world.team = 0;
        world.alive = true;
        world.health = 100;
        world.loadout[0] = 10, world.loadout[1] = 39, world.loadout[3] = 52; // rifle, pistol, grenade
        world.magazine[0] = 21, world.reserve[0] = 90;
        world.drawn_at = app.frame_time - 0.5; // the weapon bar shows after a switch
        world.radar_texture.id = ImTextureID(1); // no renderer: any id stands
        world.radar_texture.width = world.radar_texture.height = 512;
        world.radar_origin = {-2000, 0, -2000};
        world.radar_world_size[0] = world.radar_world_size[1] = 4000;
        world.camera.eye = {0, tln::stance_height(world.tuning, 0), 0};
        world.camera.fov = 80;
        tln::Camera::update(world.camera, 16.0f / 9.0f);
        for (uint32_t id = 1; id <= 16; ++id) {
            tln::GameWorld::Soldier& s = world.soldiers[id];
            s.id = id;
            s.name = "Soldier " + std::to_string(id);
            s.team = uint8_t((id - 1) % 2);
            s.alive = true;
            s.health = 100;
            s.weapon = 10;
            const float a = float(id) * 0.39f;
            s.position = {std::sin(a) * 150.0f * float(id), 0, 300 + std::cos(a) * 120.0f * float(id)};
            s.last_shot_at = app.frame_time - 1.0;
        }
        for (int i = 0; i < 6; ++i) {
            tln::GameWorld::KillFeedLine line;
            line.killer = "Soldier " + std::to_string(2 + i);
            line.victim = "Soldier " + std::to_string(9 + i);
            line.killer_team = uint8_t(i % 2), line.victim_team = uint8_t(1 - i % 2);
            line.weapon = "M4A1";
            line.weapon_id = 10;
            line.flags = i == 0 ? tln::kill_headshot : 0;
            line.time = app.frame_time - 0.5 * i;
            world.kill_feed.push_back(line);
        }
        world.soldiers[2].position = {0, 0, 800};
        for (int i = 0; i < 3; ++i) world.note_hit_given(2, 25 + i, i == 2, app.frame_time - 0.1 * i);
        for (int i = 0; i < 6; ++i) {
            tln::Session::ChatEntry line;
            line.line.scope = 2;
            line.line.team = uint8_t(i % 2);
            line.line.sender = "Soldier " + std::to_string(3 + i);
            line.line.text = "Hold the bridge, they come from the left side";
            line.time = app.frame_time - i;
            app.session.lobby_chat.push_back(line);
        }
        for (int i = 0; i < 60; ++i) world.ping_samples.push_back(40), world.frame_samples.push_back(60);
        world.net_line_at = app.frame_time;

        size_t vertices = 0;
        for (auto _ : state) {
            state.PauseTiming();
            ImGui::NewFrame();
            state.ResumeTiming();
            world.draw_hud();
            state.PauseTiming();
            vertices = size_t(ImGui::GetBackgroundDrawList()->VtxBuffer.Size +
                              ImGui::GetForegroundDrawList()->VtxBuffer.Size);
            ImGui::EndFrame();
            state.ResumeTiming();
        }
        state.counters["vertices"] = double(vertices);
        state.counters["feed_lines"] = double(world.kill_feed.size());
    }
    eng::GuiHost none;
    tln::ui::set_fonts(none);
}
BENCHMARK(BM_DrawHud16PlayerTeamDeathmatch)->Unit(benchmark::kMicrosecond);

} // namespace
