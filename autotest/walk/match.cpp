// The main walk from the loading screen to the end of the run: the first
// seconds of the match with its sound captured to "match_audio.wav", the
// kill feed and HUD pictures, the local soldier driven through a jump, runs,
// strafes, crouches and bursts in first and third person, a grenade, a
// smoke and a flash-bang, the scope, a death and the round summary, the
// staff panel with its detour through the service's scope, a recorded match
// watched from the Recordings tab, and the sound's level at the end.
//
// Walk order: 11, 12, 16, 13, 15, then with "--quick" 14, else 17, 18,
// 50-58, 60-68, 78, 69, 80-82, 90, 86-88, 91-93, 970-972, 94-100, 14. A
// grenade that is missing, never flies or never goes off ends the walk at
// 14, so the sound line is still written. Stage 12 also branches: a pose
// photographs "11_match" and ends, "--watch" goes to 70, the glow probe to
// 75 and the pad test to 210.
//
// [SECTION] Group state
// [SECTION] Small helpers
// [SECTION] Loading and the first seconds (11, 12, 16, 13, 15, 17, 18)
// [SECTION] In the air, third person and the floor (50-61)
// [SECTION] Grenade, smoke and flash-bang (62-69, 78)
// [SECTION] Scope, death and the round summary (80-82, 90, 86-88)
// [SECTION] Staff panel and its detour (91-93, 970-972, 94)
// [SECTION] The recording (95-100)
// [SECTION] The end (14), the watch (70) and the glow probe (75-77)
// [SECTION] The stage table
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>

#include "autotest/aids.h"
#include "autotest/stages.h"
#include "client/app.h"
#include "client/screen.h"
#include "client/ui_state.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "game/rules/movement.h"

namespace tln::autotest {

namespace {

// [SECTION] Group state

constexpr double not_started = -1.0;
constexpr double flash_photographed = -10.0;

// A pose from "--pose": the feet (cm), the yaw and the pitch (degrees).
struct Pose {
    eng::Vec3 point;
    float yaw = 0, pitch = 0;
};

struct AirTest {
    float yaw = 0;
    uint32_t shots = 0;
    int frames = 0;
    bool photographed = false;
};

double pose_start = not_started;
double sun_start = not_started;
bool shadows_line_written = false; // once per process
bool water_line_written = false;   // once per process
AirTest air;
double blast_start = not_started;
double smoke_start = not_started;
bool smoke_building_photographed = false;
double flash_start = not_started;
double played = 0; // the match seconds the current stage has run
double replay_start = not_started;
int remote_counter = 0;
int most_lights = 0; // the most frame lights seen on a photographed frame

// [SECTION] Small helpers

bool on_match(const Step& s) { return s.app.screen == Screen::match; }

// The world once it has loaded, else null: a stage that needs it waits.
GameWorld* ready_world(App& app) { return app.world && app.world->ready() ? app.world.get() : nullptr; }

// Sets the self-test's forward, trigger, jump and crouch overrides; -1
// leaves one as it is.
void set_inputs(GameWorld& w, int forward, int fire, int jump, int crouch)
{
    auto set = [&](int value, uint8_t bit) {
        if (value < 0) return;
        w.test_move_flags = uint8_t(value ? w.test_move_flags | bit : w.test_move_flags & ~bit);
    };
    set(forward, test_forward);
    set(fire, test_fire);
    set(jump, uint8_t(move_jump));
    set(crouch, uint8_t(move_crouch));
}

// The match seconds the stage has run, the frames' steps after the one
// that entered it; called once in each of the stage's steps. A frame steps
// the match by at most 0.1 s, so below ten frames a second a grenade's fuse
// burns slower than the clock, and a deadline on the clock can pass before
// a grenade that is still in the air goes off.
double match_seconds(const Step& s)
{
    played = s.entered ? 0.0 : played + double(s.app.dt);
    return played;
}

// A shot of the local soldier at most `seconds` ago by the App clock.
bool shot_within(const App& app, const GameWorld& w, double seconds)
{
    return app.frame_time - w.last_shot_at <= seconds;
}

// The third-person camera's yaw offset and pitch; a yaw offset of 0 lets
// the camera follow the soldier's own view.
void set_third_person_angles(GameWorld& w, float yaw_offset, float pitch)
{
    w.test_camera_yaw = yaw_offset;
    w.test_camera_pitch = pitch;
}

// The lights the finishing passes were handed for this frame.
int frame_lights(const App& app) { return int(app.frame_pipe.lamps.size()); }

void lights_line(const App& app, const char* what)
{
    const int lights = frame_lights(app);
    most_lights = std::max(most_lights, lights);
    report("Fidelity: %d lights on the %s frame (the most so far %d)", lights, what, most_lights);
}

std::string autotest_path(const App& app, const std::string& file)
{
    const std::string& folder = app.options.autotest;
    return (std::filesystem::path(folder.empty() ? "." : folder) / file).string();
}

// "x,y,z,yaw,pitch" (cm and degrees), blanks allowed around the numbers;
// false unless all five read whole and are finite.
bool read_pose(std::string_view text, Pose& pose)
{
    float v[5];
    size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        while (at < text.size() && text[at] == ' ') ++at;
        const char* begin = text.data() + at;
        const char* end = text.data() + text.size();
        const auto [next, fault] = std::from_chars(begin, end, v[i]);
        if (fault != std::errc() || !std::isfinite(v[i])) return false;
        at = size_t(next - text.data());
        while (at < text.size() && text[at] == ' ') ++at;
        if (i < 4) {
            if (at >= text.size() || text[at] != ',') return false;
            ++at;
        }
    }
    if (at != text.size()) return false;
    pose = {{v[0], v[1], v[2]}, v[3], v[4]};
    return true;
}

// [SECTION] Loading and the first seconds (11, 12, 16, 13, 15, 17, 18)

void stage_11(Step& s)
{
    if (s.app.screen == Screen::match) {
        report("the map loaded before the loading screen could be photographed");
        advance(s.app, 12);
    } else if (s.app.screen == Screen::loading) {
        take_screenshot(s.app, "10_loading");
        advance(s.app, 12);
    }
}

// The pose: placed every step, photographed after a second and 2.5 s into
// the stage, then the run ends. True while it holds the stage back.
bool pose_step(Step& s, GameWorld& w, const Pose& pose)
{
    App& app = s.app;
    if (pose_start < 0) pose_start = app.frame_time;
    w.place_soldier(pose.point, pose.yaw, pose.pitch);
    if (app.frame_time - pose_start < 1.0) return true;
    if (s.waited(2.5)) {
        take_screenshot(app, "11_match");
        finish(app);
        return true;
    }
    return false;
}

// The sun check of the probes that no option sets. True while it holds
// the stage back.
bool sun_step(App& app, GameWorld& w)
{
    const LaunchOptions& o = app.options;
    if (sun_start < 0) sun_start = app.frame_time;
    w.autotest_face_sun(o.sun_check, o.sun_search, o.sun_yaw, o.sun_wall_distance);
    if (o.sun_face_away) {
        w.autotest_face_away_from_sun();
        if (!shadows_line_written && app.frame_time - sun_start > 0.9) {
            shadows_line_written = true;
            report("soldiers' shadows: %s, the sun %s",
                   std::string(Settings::shadow_name(app.settings.shadows)).c_str(),
                   w.sun_shadows_drawn ? "casts" : "casts none (no sun to speak of, or off)");
        }
    }
    if (o.sun_zone) {
        const bool found = w.autotest_largest_zone();
        if (!water_line_written) {
            water_line_written = true;
            report("the map's water is %s", found ? "found: facing it" : "NOT found");
        }
    }
    return app.frame_time - sun_start < 1.0;
}

void stage_12(Step& s)
{
    App& app = s.app;
    if (s.entered) pose_start = sun_start = not_started;
    const bool settled = on_match(s) && s.waited(2.0);
    if (settled && app.options.glow_probe) {
        advance(app, 75);
        return;
    }
    if (settled && app.options.watch) {
        advance(app, 70);
        return;
    }
    if (!on_match(s)) return;

    GameWorld* w = ready_world(app);
    if (w && !app.options.pose.empty()) {
        Pose pose;
        if (!read_pose(app.options.pose, pose)) {
            error("the pose \"%s\" does not read as x,y,z,yaw,pitch  <-- FAILED", app.options.pose.c_str());
            finish(app);
            return;
        }
        if (pose_step(s, *w, pose)) return;
    }
    if (w && app.options.sun_check >= 0 && sun_step(app, *w)) return;

    if (!s.waited(2.5)) return;
    if (app.options.pad_test && app.world) {
        take_screenshot(app, "11_match");
        advance(app, 210);
        return;
    }
    take_screenshot(app, "11_match");
    if (app.settings.fidelity && app.world)
        report("Fidelity: surfaces %s, %d lights drawn", app.frame_pipe.surface_targets() ? "on" : "off",
               frame_lights(app));
    app.mixer.set_capture_path(autotest_path(app, "match_audio.wav"));
    report("recording the match's sound from t %.3f", eng::now());
    float peak = 0, rms = 0;
    app.mixer.take_levels(&peak, &rms); // the levels so far are not the match's
    if (app.world) {
        set_inputs(*app.world, 1, 0, -1, -1);
        app.world->say_radio(0, 0);
    }
    advance(app, 16);
}

void stage_16(Step& s)
{
    if (!s.waited(1.5)) return;
    if (s.app.world) set_inputs(*s.app.world, 1, 1, -1, -1);
    advance(s.app, 13);
}

void stage_13(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!on_match(s) || !w || !s.waited(3.0)) return;
    take_screenshot(s.app, "12_match_2");
    w->yaw += 160;
    w->pitch = 14;
    w->radio_group = 1;
    advance(s.app, 15);
}

void stage_15(Step& s)
{
    App& app = s.app;
    if (!on_match(s) || !s.waited(0.5)) return;
    if (!app.options.quick && !app.world) return;
    take_screenshot(app, "13_match_sky");
    if (app.options.quick) {
        advance(app, 14);
        return;
    }
    app.world->autotest_kill_feed(0);
    advance(app, 17);
}

void stage_17(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!on_match(s) || !w || !s.waited(0.3)) return;
    take_screenshot(s.app, "14_hud_headshot");
    w->autotest_kill_feed(1);
    advance(s.app, 18);
}

void stage_18(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!on_match(s) || !w || !s.waited(0.3)) return;
    take_screenshot(s.app, "15_hud_streak");
    refill_magazine(*w);
    w->pitch = 0;
    set_inputs(*w, 1, 1, 1, 0);
    w->test_turn_rate = 90;
    advance(s.app, 50);
}

// [SECTION] In the air, third person and the floor (50-61)

void stage_50(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || w->move.on_ground) return;
    air = {w->yaw, w->shots_fired, 0, false};
    advance(s.app, 51);
}

void stage_51(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w) return;
    ++air.frames;
    if (!air.photographed && s.waited(0.15)) {
        air.photographed = true;
        take_screenshot(s.app, "16_air_fire");
    }
    if (!w->move.on_ground) return;
    const float turned = std::fabs(std::remainder(w->yaw - air.yaw, 360.0f));
    const uint32_t shots = w->shots_fired - air.shots;
    check(turned > 5.0f && shots > 0, "in the air %.2f s (%d frames): turned %.1f degrees, fired %u shots",
          s.elapsed, air.frames, double(turned), shots);
    w->test_turn_rate = 0;
    set_inputs(*w, 0, 1, 0, 0);
    advance(s.app, 52);
}

void stage_52(Step& s)
{
    App& app = s.app;
    GameWorld* w = app.world.get();
    if (w && s.waited(0.4) && shot_within(app, *w, 0.012)) {
        take_screenshot(app, "17_muzzle_flash");
        if (app.settings.fidelity) lights_line(app, "muzzle flash's");
        report("barrel drawn and tracer start %.1f px apart (0 = from the muzzle)", double(w->barrel_gap));
        w->autotest_look_around();
        set_inputs(*w, 1, 0, -1, -1);
        w->third_person = !w->third_person;
        set_third_person_angles(*w, 65, -12);
        advance(app, 53);
    } else if (s.waited(6.0)) {
        error("no shot left the gun to photograph");
        advance(app, 53);
    }
}

// One of the third-person pictures with its line of what the body plays.
void body_picture(App& app, GameWorld& w, const char* shot, const char* doing)
{
    take_screenshot(app, shot);
    report("%s, your body plays %s", doing, speed_text(w).c_str());
}

void stage_53(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(1.2)) return;
    body_picture(s.app, *w, "18_third_run", "running");
    set_inputs(*w, 0, 0, -1, -1);
    w->test_side = 1;
    advance(s.app, 54);
}

void stage_54(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(1.0)) return;
    body_picture(s.app, *w, "19_third_strafe", "strafing");
    set_inputs(*w, 0, 1, -1, -1);
    advance(s.app, 55);
}

void stage_55(Step& s)
{
    App& app = s.app;
    GameWorld* w = app.world.get();
    if (w && s.waited(0.5) && shot_within(app, *w, 0.012)) {
        body_picture(app, *w, "20_third_fire", "strafing and firing");
        w->autotest_look_around();
        w->test_side = 0;
        set_inputs(*w, 1, 0, 0, 1);
        advance(app, 56);
    } else if (s.waited(6.0)) {
        advance(app, 56);
    }
}

void stage_56(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(1.2)) return;
    body_picture(s.app, *w, "21_third_crouch_walk", "crouch-walking");
    set_inputs(*w, -1, -1, 1, 0);
    advance(s.app, 57);
}

void stage_57(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (w && !w->move.on_ground && s.waited(0.1)) {
        body_picture(s.app, *w, "22_third_jump", "jumping");
        set_inputs(*w, 0, 0, 0, 0);
        advance(s.app, 58);
    } else if (s.waited(5.0)) {
        advance(s.app, 58);
    }
}

void stage_58(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(1.5)) return;
    body_picture(s.app, *w, "23_third_stand", "standing");
    set_third_person_angles(*w, 0, -12);
    w->third_person = !w->third_person;
    refill_magazine(*w);
    w->pitch = -35;
    set_inputs(*w, 0, 1, -1, -1);
    advance(s.app, 60);
}

void stage_60(Step& s)
{
    App& app = s.app;
    GameWorld* w = app.world.get();
    if (w && s.waited(0.35) && shot_within(app, *w, 0.03)) {
        take_screenshot(app, "24_cases_marks");
        report("firing at the floor: %s", w->effects_report().c_str());
        report("a burst in: %s", recoil_text(*w).c_str());
        advance(app, 61);
    } else if (s.waited(6.0)) {
        advance(app, 61);
    }
}

void stage_61(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(0.8)) return;
    set_inputs(*w, 0, 0, -1, -1);
    take_screenshot(s.app, "25_marks_left");
    report("trigger let go 0.8 s: %s", recoil_text(*w).c_str());
    report("after firing: %s", w->effects_report().c_str());
    w->menu_open = true;
    advance(s.app, 62);
}

// [SECTION] Grenade, smoke and flash-bang (62-69, 78)

void stage_62(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(0.5)) return;
    take_screenshot(s.app, "26_menu");
    w->menu_open = false;
    w->autotest_look_around();
    w->pitch = -18;
    if (!w->select_grenade()) {
        error("no grenade in the loadout to throw");
        advance(s.app, 14);
        return;
    }
    advance(s.app, 63);
}

void stage_63(Step& s)
{
    GameWorld* w = s.app.world.get();
    const double match = match_seconds(s);
    if (w && !w->grenades.empty() && s.waited(0.35)) {
        take_screenshot(s.app, "27_grenade_flight");
        report("thrown: %s", w->effects_report().c_str());
        advance(s.app, 64);
    } else if (match > 4.0) {
        error("the grenade never left the hand  <-- FAILED");
        advance(s.app, 14);
    }
}

void stage_64(Step& s)
{
    App& app = s.app;
    if (s.entered) blast_start = not_started;
    const double match = match_seconds(s);
    GameWorld* w = app.world.get();
    // A blast seen once counts as gone off even if it is over by the next
    // frame: on a machine of few frames a second it can live and end
    // between two of them, and the picture then shows what it left.
    const bool seen_and_over = w && w->effects.blasts.empty() && blast_start >= 0;
    if (w && (!w->effects.blasts.empty() || seen_and_over)) {
        if (blast_start < 0) blast_start = app.frame_time;
        if ((seen_and_over || app.frame_time - blast_start >= 0.18) && s.waited(0.1)) {
            take_screenshot(app, "28_grenade_blast");
            if (app.settings.fidelity) lights_line(app, "blast's");
            report("went off: %s", w->effects_report().c_str());
            blast_start = not_started;
            advance(app, 65);
            return;
        }
    }
    if (match > 8.0) {
        error("the grenade never went off  <-- FAILED");
        advance(app, 14);
    }
}

void stage_65(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(0.7)) return;
    take_screenshot(s.app, "29_grenade_plume");
    w->pitch = 0;
    if (!w->autotest_mark_ahead()) error("no wall ahead for the blood");
    advance(s.app, 66);
}

void stage_66(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(0.12)) return;
    take_screenshot(s.app, "30_blood");
    report("blood: %s", w->effects_report().c_str());
    w->pitch = -18;
    if (w->autotest_throw(3)) {
        advance(s.app, 67);
    } else {
        error("no smoke grenade to throw  <-- FAILED");
        advance(s.app, 68);
    }
}

void stage_67(Step& s)
{
    App& app = s.app;
    if (s.entered) smoke_start = not_started;
    const double match = match_seconds(s);
    GameWorld* w = app.world.get();
    if (!w) return;
    if (smoke_start < 0 && !w->smokes.empty()) {
        smoke_start = app.frame_time;
        smoke_building_photographed = false;
        report("smoke went off: %s", w->effects_report().c_str());
    }
    if (smoke_start >= 0) {
        const double since = app.frame_time - smoke_start;
        // Frames slower than the 0.2 s window still photograph it once, at
        // the first step past its start.
        if (since > 1.0 && (since < 1.2 || !smoke_building_photographed)) {
            take_screenshot(app, "31_smoke_building");
            smoke_building_photographed = true;
        }
        if (since > 4.0) {
            take_screenshot(app, "32_smoke_full");
            smoke_start = not_started;
            advance(app, 68);
        }
    } else if (match > 10.0) {
        error("the smoke grenade never went off  <-- FAILED");
        advance(app, 68);
    }
}

void stage_68(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(0.3)) return;
    w->yaw += 90;
    w->pitch = -18;
    advance(s.app, 78);
}

void stage_78(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(0.3)) return;
    if (w->autotest_throw(2)) {
        advance(s.app, 69);
    } else {
        error("no flash-bang to throw  <-- FAILED");
        advance(s.app, 80);
    }
}

void stage_69(Step& s)
{
    App& app = s.app;
    if (s.entered) flash_start = not_started;
    const double match = match_seconds(s);
    GameWorld* w = app.world.get();
    if (!w) return;
    if (flash_start == not_started && !w->effects.blasts.empty()) flash_start = app.frame_time;
    if (flash_start >= 0) {
        // The first step past 0.06 s, however slow the frames: the white-out
        // outlasts the flash's first 0.2 s, and a later step still shows it.
        const double since = app.frame_time - flash_start;
        if (since > 0.06) {
            take_screenshot(app, "33_flash_bang");
            const bool blinded = w->hit_flash_active();
            check(blinded, "flash-bang: %s; you are %s", w->effects_report().c_str(),
                  blinded ? "blinded" : "NOT blinded");
            flash_start = flash_photographed;
            // The fading picture comes 2.2 s after this one, not after the
            // throw: the white-out stays whole until its last second, and
            // the fuse takes most of the 2.2 s after the throw.
            restart_clock(app);
            return;
        }
    }
    if (flash_start == flash_photographed && s.waited(2.2)) {
        take_screenshot(app, "34_flash_fading");
        flash_start = not_started;
        advance(app, 80);
    } else if (flash_start != flash_photographed && match > 10.0) {
        error("the flash-bang never went off  <-- FAILED");
        flash_start = not_started;
        advance(app, 80);
    }
}

// [SECTION] Scope, death and the round summary (80-82, 90, 86-88)

void stage_scope(Step& s)
{
    App& app = s.app;
    GameWorld* w = app.world.get();
    if (!w) return;
    // The flash-bang's white-out is waited out before the scope is looked through.
    if (w->hit_flash_active()) {
        restart_clock(app);
        return;
    }
    if (!s.waited(0.6)) return;
    const int slot = first_scoped_slot(*w);
    if (slot < 0) {
        report("nothing scoped carried (--weapon A009 brings the PSG-1)");
        advance(app, 90);
        return;
    }
    const int32_t stage = app.autotest_step;
    if (stage >= 81) {
        take_screenshot(app, stage == 81 ? "35_scope_first" : "36_scope_full");
        report("scope step %d: field of view %.1f degrees", stage - 80, double(w->camera.fov));
    }
    if (stage == 82) {
        if (w->slot != slot) w->select_weapon(slot);
        w->weapon_state[0] = 0;
        w->scoped = false;
        w->zoom_step = 0;
        advance(app, 90);
        return;
    }
    w->pitch = 0;
    if (w->slot != slot) w->select_weapon(slot);
    w->weapon_state[0] = 0;
    w->scoped = true;
    w->zoom_step = stage - 79;
    next_stage(app);
}

void stage_90(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(0.4)) return;
    w->autotest_sample_kill();
    advance(s.app, 86);
}

void stage_86(Step& s)
{
    if (!s.app.world || !s.waited(0.6)) return;
    take_screenshot(s.app, "45_death");
    advance(s.app, 87);
}

void stage_87(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(2.6)) return;
    take_screenshot(s.app, "46_death_respawning");
    w->autotest_force_result();
    advance(s.app, 88);
}

void stage_88(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(1.2)) return;
    take_screenshot(s.app, "47_round_summary");
    // The sample death is the client's alone: the server never took the
    // soldier down, so no respawn would end it, and its panel would stay
    // through the staff pictures with a countdown run out.
    w->alive = true;
    w->menu_open = true;
    advance(s.app, 91);
}

// [SECTION] Staff panel and its detour (91-93, 970-972, 94)

void stage_91(Step& s)
{
    GameWorld* w = s.app.world.get();
    if (!w || !s.waited(0.5)) return;
    take_screenshot(s.app, "37_menu_staff");
    w->menu_open = false;
    UiState& u = *s.app.ui;
    u.staff_open = true;
    u.staff_tab = 0;
    u.staff_reports_requested = false;
    advance(s.app, 92);
}

void stage_92(Step& s)
{
    if (!s.waited(1.0)) return;
    take_screenshot(s.app, "38_staff_reports");
    UiState& u = *s.app.ui;
    u.staff_tab = 1;
    u.staff_find_text = u.typed_user;
    s.app.session.staff_find_account(u.staff_find_text);
    advance(s.app, 93);
}

void stage_93(Step& s)
{
    if (!s.waited(1.0)) return;
    take_screenshot(s.app, "39_staff_account");
    // The Accounts tab shows the one account card the session holds
    // whenever it holds one, so the first result needs nothing opened.
    s.app.ui->staff_tab = 6;
    advance(s.app, 970);
}

void stage_970(Step& s)
{
    if (!s.waited(1.0)) return;
    take_screenshot(s.app, "39b_staff_channels");
    UiState& u = *s.app.ui;
    u.staff_tab = 1;
    u.staff_account_global = true;
    s.app.session.account_card.reset();
    s.app.session.global_staff_find(u.typed_user);
    advance(s.app, 971);
}

void stage_971(Step& s)
{
    if (!s.waited(1.2)) return;
    take_screenshot(s.app, "39c_staff_account_qu");
    const auto& card = s.app.session.account_card;
    report("staff: Quillon's card %s", card ? card->ref.c_str() : "(none)");
    UiState& u = *s.app.ui;
    u.staff_account_global = false;
    u.staff_tab = 7;
    u.staff_reports_requested = false;
    advance(s.app, 972);
}

void stage_972(Step& s)
{
    if (!s.waited(1.2)) return;
    take_screenshot(s.app, "39d_staff_servers");
    const auto& servers = s.app.session.staff_servers;
    report("staff: %zu servers registered", servers ? servers->size() : size_t(0));
    UiState& u = *s.app.ui;
    u.staff_tab = 2;
    u.staff_reports_requested = false;
    advance(s.app, 94);
}

void stage_94(Step& s)
{
    if (!s.waited(1.0)) return;
    take_screenshot(s.app, "40_staff_recordings");
    s.app.ui->staff_open = false;
    s.app.leave_match();
    advance(s.app, 95);
}

// [SECTION] The recording (95-100)

void stage_95(Step& s)
{
    if (s.app.screen != Screen::room || !s.waited(1.5)) return;
    UiState& u = *s.app.ui;
    u.staff_open = true;
    u.staff_tab = 2;
    u.staff_reports_requested = false;
    s.app.session.recording_entries.reset(); // so the tab asks for the list again
    advance(s.app, 96);
}

void stage_96(Step& s)
{
    const auto& list = s.app.session.recording_entries;
    if (!s.waited(1.0) || !list || list->empty()) return;
    const proto::RecordingEntry& first = list->front();
    s.app.ui->staff_selected_match = first.match;
    s.app.session.request_replay(first.match);
    report("watching match %u (%s)", first.match, first.map.c_str());
    advance(s.app, 97);
}

double replay_seconds(const App& app, double otherwise)
{
    return app.replay ? app.replay->time / 1000.0 : otherwise;
}

void stage_97(Step& s)
{
    App& app = s.app;
    if (s.entered) replay_start = not_started;
    GameWorld* w = ready_world(app);
    if (app.screen != Screen::replay || !w) return;
    if (replay_start < 0) replay_start = app.frame_time;
    if (app.frame_time - replay_start <= 2.5) return;
    take_screenshot(app, "41_replay_chase");
    const double end = app.replay ? app.replay->end_time() / 1000.0 : 0.0;
    report("replay at %.1f of %.1f s, following %u", replay_seconds(app, 0.0), end, w->followed_id);
    w->spectator_view = 0;
    replay_start = not_started;
    advance(app, 98);
}

void stage_98(Step& s)
{
    App& app = s.app;
    GameWorld* w = app.world.get();
    if (!w || !s.waited(1.5)) return;
    take_screenshot(app, "42_replay_eyes");
    app.replay_seek(app.replay ? app.replay->end_time() / 2.0 : 0.0);
    w->spectator_view = 2;
    advance(app, 99);
}

void stage_99(Step& s)
{
    App& app = s.app;
    if (!app.world || !s.waited(1.5)) return;
    take_screenshot(app, "43_replay_free_seek");
    report("after the seek, the replay is at %.1f s", replay_seconds(app, -1.0));
    app.leave_replay();
    advance(app, 100);
}

void stage_100(Step& s)
{
    if (s.app.screen == Screen::replay || !s.waited(1.0)) return;
    take_screenshot(s.app, "44_after_replay");
    report("back on %s", screen_name(s.app.screen));
    advance(s.app, 14);
}

// [SECTION] The end (14), the watch (70) and the glow probe (75-77)

void stage_14(Step& s)
{
    App& app = s.app;
    if (!s.waited(0.5)) return;
    if (app.world) set_inputs(*app.world, 0, 0, -1, -1);
    float peak = 0, rms = 0;
    app.mixer.take_levels(&peak, &rms);
    app.mixer.write_capture();
    report("match sound peak %.2f, rms %.3f (%d voices at the end)", double(peak), double(rms),
           int(app.mixer.voice_count()));
    finish(app);
}

void stage_70(Step& s)
{
    App& app = s.app;
    if (s.entered) remote_counter = 0;
    if (GameWorld* w = app.world.get()) {
        float aim_pitch = 0;
        if (w->autotest_aim_at_nearest({650, 0, 0}, 75, aim_pitch) && s.waited(1.0)) {
            char name[32];
            std::snprintf(name, sizeof name, "remote_%02d", remote_counter);
            take_screenshot(app, name);
            report("%s: %s", name, w->describe_soldier().c_str());
            restart_clock(app);
            const int before = remote_counter++;
            if (before >= 11) {
                report("the others' tracers: %u from their drawn muzzles, %u from their eyes",
                       w->tracers_from_muzzle, w->tracers_from_eye);
                finish(app);
                return;
            }
        }
    }
    if (s.waited(30.0)) {
        error("nobody else to watch");
        finish(app);
    }
}

void stage_glow(Step& s)
{
    App& app = s.app;
    GameWorld* w = app.world.get();
    if (!w) return;
    const int i = app.autotest_step - 75;
    if (!w->autotest_probe_spawn(size_t(i))) {
        report("the map has %d glow%s", i, i == 1 ? "" : "s");
        finish(app);
        return;
    }
    if (!s.waited(1.5)) return;
    char name[24];
    std::snprintf(name, sizeof name, "glow_%d", i);
    take_screenshot(app, name);
    if (app.settings.fidelity) report("Fidelity: glow %d: %s", i, w->autotest_lamps().c_str());
    if (i == 2)
        finish(app);
    else
        next_stage(app);
}

} // namespace

// [SECTION] The stage table

StageCode walk_match_stage(int32_t stage)
{
    switch (stage) {
    case 11: return stage_11;
    case 12: return stage_12;
    case 13: return stage_13;
    case 14: return stage_14;
    case 15: return stage_15;
    case 16: return stage_16;
    case 17: return stage_17;
    case 18: return stage_18;
    case 50: return stage_50;
    case 51: return stage_51;
    case 52: return stage_52;
    case 53: return stage_53;
    case 54: return stage_54;
    case 55: return stage_55;
    case 56: return stage_56;
    case 57: return stage_57;
    case 58: return stage_58;
    case 60: return stage_60;
    case 61: return stage_61;
    case 62: return stage_62;
    case 63: return stage_63;
    case 64: return stage_64;
    case 65: return stage_65;
    case 66: return stage_66;
    case 67: return stage_67;
    case 68: return stage_68;
    case 69: return stage_69;
    case 70: return stage_70;
    case 75:
    case 76:
    case 77: return stage_glow;
    case 78: return stage_78;
    case 80:
    case 81:
    case 82: return stage_scope;
    case 86: return stage_86;
    case 87: return stage_87;
    case 88: return stage_88;
    case 90: return stage_90;
    case 91: return stage_91;
    case 92: return stage_92;
    case 93: return stage_93;
    case 94: return stage_94;
    case 95: return stage_95;
    case 96: return stage_96;
    case 97: return stage_97;
    case 98: return stage_98;
    case 99: return stage_99;
    case 100: return stage_100;
    case 970: return stage_970;
    case 971: return stage_971;
    case 972: return stage_972;
    default: return nullptr;
    }
}

} // namespace tln::autotest
