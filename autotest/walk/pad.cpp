// The pad test, the GRAPHICS taps and the extras.
//
// [SECTION] Input: the injected pad, mouse and keys
// [SECTION] The pad test in the lobby (200-202)
// [SECTION] The seven taps on GRAPHICS (203-208)
// [SECTION] The pad test in the match (210-221)
// [SECTION] Extras: the emblem maker (300-309)
// [SECTION] Extras: the Rewards window and the staff tabs (320-332)
// [SECTION] The stage lookup
//
// The pad test drives the lobby and the match through an injected
// controller and judges what each control did; the taps reveal the
// Options window's hidden Fidelity tab, with the pad or the mouse; the
// extras, run once the walk's clan exists, drive the emblem maker by mouse
// and keyboard, open a granted box and visit the staff panel's Events and
// Rewards tabs. Every stage only sets what a player's input or a screen
// would set; the screens act on it in the frames after.
#include "autotest/walk/pad.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "autotest/aids.h"
#include "autotest/stages.h"
#include "client/app.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "game/rules/boxes.h"
#include "game/rules/calendar.h"
#include "ui/kit/classic/space.h"
#include "ui/menus/windows.h"
#include "ui/social/emblems.h"
#include "ui/staff/panel.h"
#include "ui/staff/rewards/rewards.h"

namespace tln::autotest {

namespace {

namespace in = eng::input;

// Scratch values of the stretches; a run sets each where its stage says.
struct Statics {
    int taps = 0; // pad taps on GRAPHICS, never started over in a run
    eng::Vec3 start_feet;
    float start_yaw = 0;
    uint32_t start_shots = 0;
    int32_t start_slot = 0;
    bool rewards_reasked = false;
    Screen back = Screen::lobby; // where the box opening returns
    int tap = 0;                 // the stage's press: see Tap
    double held = 0;             // the match's seconds a control has been held
};
Statics statics;

// [SECTION] Input: the injected pad, mouse and keys

void hand_pad(App& app) { app.set_pad_test_state(&injected_pad()); }

void clear_pad(App& app)
{
    injected_pad() = in::PadState{};
    injected_pad().layout = in::pad_layout_xbox;
    hand_pad(app);
}

// The buttons alone change; the sticks stay where they were.
void press(App& app, uint32_t buttons)
{
    injected_pad().buttons = buttons;
    hand_pad(app);
}

void release(App& app) { press(app, 0); }

ImGuiIO* gui_input()
{
    return ImGui::GetCurrentContext() ? &ImGui::GetIO() : nullptr;
}

void mouse_at(ImVec2 pixels)
{
    if (ImGuiIO* io = gui_input()) io->AddMousePosEvent(pixels.x, pixels.y);
}

void mouse_at_classic(float x, float y) { mouse_at(ui::classic_to_screen(x, y)); }

void no_mouse() { mouse_at({-FLT_MAX, -FLT_MAX}); }

void left_button(bool down)
{
    if (ImGuiIO* io = gui_input()) io->AddMouseButtonEvent(0, down);
}

void key(ImGuiKey k, bool down)
{
    if (ImGuiIO* io = gui_input()) io->AddKeyEvent(k, down);
}

bool ctrl_down()
{
    const ImGuiIO* io = gui_input();
    return io && io->KeyCtrl;
}

const char* found_text(bool found) { return found ? "found" : "NOT found"; }

// A button, key or mouse press a stage makes within a window of its time.
// The press comes in the first step past the window's start and is let go
// in the first later step past its end, so it is held for at least one
// frame even when a frame lasts longer than the window (a loaded machine):
// a step that would fall past the window without it presses late instead.
enum Tap { tap_waiting = 0, tap_held = 1, tap_over = 2 };

// True in the step that presses.
bool tap_starts(const Step& s, double from)
{
    if (s.entered) statics.tap = tap_waiting;
    if (statics.tap != tap_waiting || !s.waited(from)) return false;
    statics.tap = tap_held;
    return true;
}

// True in the step that lets go: a later one than the press, past `to`.
bool tap_ends(const Step& s, double to, bool pressed_now)
{
    if (pressed_now || statics.tap != tap_held || !s.waited(to)) return false;
    statics.tap = tap_over;
    return true;
}

// [SECTION] The pad test in the lobby (200-202)

constexpr float options_plate_x = 792, options_plate_y = 43;

void stage_200(Step& s)
{
    if (steer_pad_to(s.app, options_plate_x, options_plate_y)) {
        press(s.app, in::pad_a);
        next_stage(s.app);
    } else if (s.waited(8.0)) {
        error("the pad's pointer never reached the Options plate  <-- FAILED");
        open_options(s.app, 0, 0);
        advance(s.app, 30);
    }
}

void stage_201(Step& s)
{
    if (!s.waited(0.15)) return;
    release(s.app);
    next_stage(s.app);
}

void stage_202(Step& s)
{
    if (!s.waited(0.4)) return;
    UiState& u = *s.app.ui;
    const bool open = u.options_open;
    check(open, "the pad's pointer and A (Cross) on the Options plate: the options are %s",
          open ? "open" : "NOT open");
    if (!open) open_options(s.app, 0, 0);
    u.options_page = 0;
    u.options_system_tab = 0;
    advance(s.app, 30);
}

// [SECTION] The seven taps on GRAPHICS (203-208)

constexpr float graphics_tab_x = 232, graphics_tab_y = 246;
constexpr int most_pad_taps = 10;

bool fidelity_shown(const App& app)
{
    return app.ui->options_open && app.ui->options_settings.fidelity_found;
}

// Stages 203 and 204 end the taps as soon as Fidelity shows, or the pad
// has tapped too often, or one tap took too long.
bool taps_over(Step& s)
{
    if (!fidelity_shown(s.app) && statics.taps <= most_pad_taps && !s.waited(12.0)) return false;
    const bool found = fidelity_shown(s.app);
    check(found, "seven taps on GRAPHICS: Fidelity is %s", found_text(found));
    // Only the pad test hands the pad layer a controller: a run without it
    // keeps the machine's own devices.
    if (s.app.options.pad_test) clear_pad(s.app);
    advance(s.app, 205);
    return true;
}

void stage_203(Step& s)
{
    if (taps_over(s)) return;
    if (!s.app.options.pad_test) {
        if (!s.waited(0.4)) return;
        s.app.ui->options_clicks = 6;
        mouse_at_classic(graphics_tab_x, graphics_tab_y);
        advance(s.app, 206);
        return;
    }
    if (steer_pad_to(s.app, graphics_tab_x, graphics_tab_y) && s.waited(0.12)) {
        press(s.app, in::pad_a);
        advance(s.app, 204);
    }
}

void stage_204(Step& s)
{
    if (taps_over(s)) return;
    if (!s.waited(0.08)) return;
    release(s.app);
    ++statics.taps;
    advance(s.app, 203);
}

void stage_206(Step& s)
{
    if (!s.waited(0.1)) return;
    left_button(true);
    next_stage(s.app);
}

void stage_207(Step& s)
{
    if (!s.waited(0.1)) return;
    left_button(false);
    next_stage(s.app);
}

void stage_208(Step& s)
{
    if (!s.waited(0.3)) return;
    const bool found = fidelity_shown(s.app);
    check(found, "the seventh tap on GRAPHICS: Fidelity is %s", found_text(found));
    advance(s.app, 205);
}

void stage_205(Step& s)
{
    if (!s.waited(0.6)) return;
    take_screenshot(s.app, "06k_options_fidelity");
    s.app.ui->options_open = false;
    advance(s.app, 34);
}

// [SECTION] The pad test in the match (210-221)

// The stage's pad for this step: cleared, then one control held.
void hold(App& app, float in::PadState::*control)
{
    injected_pad() = in::PadState{};
    injected_pad().layout = in::pad_layout_xbox;
    injected_pad().*control = 1.0f;
    hand_pad(app);
}

// The seconds of match time the stage's control has acted so far. A frame
// steps the match by at most 0.1 s, so on a machine that draws fewer than
// ten frames a second the match runs slower than the clock: a control held
// for a time on the clock would act for less, and a move, turn or burst
// measured against the clock would fall short by the frames' lack, not by
// a fault. The walk, the turn and the fire delay all go by that step. The
// control handed in at the first step acts from the frame after, so the
// frames counted are the ones after it.
bool held_for(Step& s, double seconds)
{
    if (s.entered)
        statics.held = 0;
    else
        statics.held += double(s.app.dt);
    return statics.held > seconds;
}

float distance(eng::Vec3 a, eng::Vec3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void stage_210(Step& s)
{
    if (!s.app.world) return;
    GameWorld& w = *s.app.world;
    if (s.entered) {
        statics.start_feet = w.move.pos;
        w.autotest_look_around();
    }
    hold(s.app, &in::PadState::left_y);
    if (!held_for(s, 1.0)) return;
    // Judged as a speed over the match time the walk had: the hold ends on
    // the first frame past a second, which a slow frame overshoots. A full
    // stick runs: 770 cm/s on the ground before the weapon's factor (731
    // with the rifle), nearly all of it from the first tenth of a second.
    const double d = distance(w.move.pos, statics.start_feet);
    const double speed = d / statics.held;
    check(speed > 150 && speed < 800,
          "pad: the left stick forward for %.2f s moved you %.0f cm (%.0f a second)", statics.held,
          d, speed);
    clear_pad(s.app);
    next_stage(s.app);
}

void stage_211(Step& s)
{
    if (!s.app.world) return;
    GameWorld& w = *s.app.world;
    if (s.entered) statics.start_yaw = w.yaw;
    hold(s.app, &in::PadState::right_x);
    if (!held_for(s, 0.5)) return;
    // Signed and wrapped: turning the wrong way reads negative.
    const double t = std::remainder(double(w.yaw) - double(statics.start_yaw), 360.0);
    check(t > 60 && t < 180,
          "pad: the right stick hard over for %.2f s turned you %.0f degrees (%.0f a second)",
          statics.held, t, t / statics.held);
    clear_pad(s.app);
    next_stage(s.app);
}

void stage_212(Step& s)
{
    if (!s.app.world) return;
    GameWorld& w = *s.app.world;
    if (s.entered) {
        statics.start_shots = w.shots_fired;
        refill_magazine(w);
    }
    hold(s.app, &in::PadState::right_trigger);
    if (!held_for(s, 0.6)) return;
    const int n = int(w.shots_fired - statics.start_shots);
    check(n >= 2, "pad: the right trigger held 0.6 s fired %d shots", n);
    clear_pad(s.app);
    next_stage(s.app);
}

// A press or a release after a wait, in a world that is there.
void pad_step(Step& s, double wait, uint32_t buttons)
{
    if (!s.app.world || !s.waited(wait)) return;
    press(s.app, buttons);
    next_stage(s.app);
}

void stage_213(Step& s) { pad_step(s, 0.3, in::pad_dpad_up); }
void stage_214(Step& s) { pad_step(s, 0.12, 0); }
void stage_216(Step& s) { pad_step(s, 0.12, 0); }

void stage_215(Step& s)
{
    if (!s.app.world || !s.waited(0.12)) return;
    const int32_t list = s.app.world->radio_group;
    check(list == 1, "pad: d-pad up opened radio list %d", list);
    press(s.app, in::pad_dpad_down);
    next_stage(s.app);
}

void stage_217(Step& s)
{
    if (!s.app.world || !s.waited(0.3)) return;
    const GameWorld& w = *s.app.world;
    take_screenshot(s.app, "pad_radio");
    check(w.radio_line == 1 && w.radio_group == 1, "pad: d-pad down picked line %d of list %d",
          w.radio_line, w.radio_group);
    press(s.app, in::pad_a);
    next_stage(s.app);
}

void stage_218(Step& s)
{
    if (!s.app.world || !s.waited(0.25)) return;
    const GameWorld& w = *s.app.world;
    const bool down = w.move.on_ground != 0;
    check(w.radio_group == -1 && down, "pad: A said the line (list now %d) and you %s",
          w.radio_group, down ? "stayed down" : "jumped");
    release(s.app);
    next_stage(s.app);
}

// Holds the button from `from` to `to` seconds into the stage (see Tap);
// true once it is let go.
bool tap_between(Step& s, double from, double to, uint32_t button)
{
    const bool pressed = tap_starts(s, from);
    if (pressed) press(s.app, button);
    if (tap_ends(s, to, pressed)) release(s.app);
    return statics.tap == tap_over;
}

void stage_219(Step& s)
{
    if (!s.app.world) return;
    const GameWorld& w = *s.app.world;
    if (s.entered) statics.start_slot = w.slot;
    if (!tap_between(s, 0.3, 0.45, in::pad_y) || !s.waited(0.8)) return;
    check(w.slot != statics.start_slot, "pad: Y took you from slot %d to slot %d",
          statics.start_slot + 1, w.slot + 1);
    next_stage(s.app);
}

void stage_220(Step& s)
{
    if (!s.app.world) return;
    if (!tap_between(s, 0.2, 0.35, in::pad_start) || !s.waited(0.8)) return;
    take_screenshot(s.app, "pad_menu");
    const bool open = s.app.world->menu_open;
    check(open, "pad: Start: the menu is %s", open ? "open" : "NOT open");
    next_stage(s.app);
}

void stage_221(Step& s)
{
    if (!s.app.world) return;
    if (!tap_between(s, 0.2, 0.35, in::pad_b) || !s.waited(0.8)) return;
    GameWorld& w = *s.app.world;
    check(!w.menu_open, "pad: B: the menu is %s", w.menu_open ? "still open" : "closed");
    w.menu_open = false;
    s.app.set_pad_test_state(nullptr);
    if (w.slot != 0) w.select_weapon(0);
    w.weapon_state[0] = 0; // the draw under way
    // The match's sound from here on, as a run without the pad test records it.
    s.app.mixer.set_capture_path(
        (std::filesystem::path(s.app.options.autotest) / "match_audio.wav").string());
    report("recording the match's sound from t %.3f", eng::now());
    float peak = 0, rms = 0;
    s.app.mixer.take_levels(&peak, &rms);
    w.test_move_flags = uint8_t((w.test_move_flags | test_forward) & ~test_fire);
    advance(s.app, 16);
}

// [SECTION] Extras: the emblem maker (300-309)

EmblemLayer layer(uint8_t shape, uint8_t x, uint8_t y, uint8_t width, uint8_t height,
                  uint8_t red, uint8_t green, uint8_t blue, uint8_t flags)
{
    EmblemLayer l;
    l.shape = shape;
    l.across = x;
    l.down = y;
    l.width = width;
    l.height = height;
    l.red = red;
    l.green = green;
    l.blue = blue;
    l.opacity = 255;
    l.flags = flags;
    return l;
}

// Two shields, a chevron and a snowflake on top; the inner shield an outline
// of weight 2, the snowflake's lines of weight 2.
std::vector<EmblemLayer> starter_emblem()
{
    return {
        layer(23, 100, 100, 186, 190, 26, 44, 96, 0),
        layer(23, 100, 100, 168, 172, 224, 196, 110, emblem_flag_outline | (2 << 1)),
        layer(20, 100, 150, 90, 40, 224, 196, 110, 0),
        layer(24, 100, 84, 80, 80, 255, 255, 255, 2 << 1),
    };
}

EmblemLayer skull_layer() { return layer(30, 66, 92, 58, 58, 236, 236, 230, 0); }

bool in_clan(const App& app) { return app.session.clan && app.session.clan->member; }

void stage_300(Step& s)
{
    if (s.waited(0.4) && in_clan(s.app)) {
        UiState& u = *s.app.ui;
        open_emblem_maker(s.app, s.app.session.clan->mark, true);
        u.emblem_work.layers = starter_emblem();
        u.emblem_selected = 3;
        next_stage(s.app);
    } else if (s.waited(4.0)) {
        error("emblem: no clan to make one for  <-- FAILED");
        advance(s.app, 37);
    }
}

// The canvas point at fractions of its width and height.
ImVec2 canvas_point(const UiState& u, float fx, float fy)
{
    const float w = u.emblem_canvas_max[0] - u.emblem_canvas_min[0];
    const float h = u.emblem_canvas_max[1] - u.emblem_canvas_min[1];
    return {u.emblem_canvas_min[0] + fx * w, u.emblem_canvas_min[1] + fy * h};
}

struct Drag {
    float from_x, from_y, to_x, to_y; // canvas fractions
};
// The snowflake's centre moved right, then its ring a quarter turn round.
constexpr Drag move_drag{0.5f, 0.42f, 0.65f, 0.42f};
constexpr Drag turn_drag{0.65f, 0.14f, 0.95f, 0.42f};

const EmblemLayer* snowflake(const UiState& u)
{
    return u.emblem_work.layers.empty() ? nullptr : &u.emblem_work.layers.back();
}

void press_drag(Step& s, const Drag& drag, double wait, const char* shot)
{
    const UiState& u = *s.app.ui;
    if (!u.emblem_open) return;
    mouse_at(canvas_point(u, drag.from_x, drag.from_y));
    if (!s.waited(wait)) return;
    if (shot) take_screenshot(s.app, shot);
    left_button(true);
    next_stage(s.app);
}

// Moves the pointer from the press point to the end in half a second;
// true once the button is let go. The button goes up only after a frame
// has seen the pointer at the end: on a machine of few frames a second the
// last move and the release could otherwise fall in one frame, and the
// editor would take the release where the pointer was before.
bool pointer_at_drag_end = false;

bool follow_drag(Step& s, const Drag& drag)
{
    const UiState& u = *s.app.ui;
    if (s.entered) pointer_at_drag_end = false;
    if (!u.emblem_open) return false;
    const float k = float(std::min(2.0 * s.elapsed, 1.0));
    const ImVec2 from = canvas_point(u, drag.from_x, drag.from_y);
    const ImVec2 to = canvas_point(u, drag.to_x, drag.to_y);
    mouse_at({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
    if (k < 1.0f) return false;
    if (!pointer_at_drag_end) {
        pointer_at_drag_end = true;
        return false;
    }
    if (!s.waited(0.7)) return false;
    left_button(false);
    return true;
}

void stage_301(Step& s)
{
    if (s.elapsed >= 0.8) press_drag(s, move_drag, 1.0, "06l_emblem_maker");
}

void stage_302(Step& s)
{
    if (!follow_drag(s, move_drag)) return;
    const EmblemLayer* l = snowflake(*s.app.ui);
    const int x = l ? l->across : -1, y = l ? l->down : -1;
    check(std::abs(x - 130) <= 2 && std::abs(y - 84) <= 2,
          "emblem: dragged the snowflake to %d, %d (wanted 130, 84)", x, y);
    next_stage(s.app);
}

void stage_303(Step& s) { press_drag(s, turn_drag, 0.2, nullptr); }

void stage_304(Step& s)
{
    if (!follow_drag(s, turn_drag)) return;
    const EmblemLayer* l = snowflake(*s.app.ui);
    const int turn = l ? l->turn : -1;
    check(std::abs(turn - 90) <= 3, "emblem: turned the snowflake to %d degrees (wanted 90)", turn);
    next_stage(s.app);
}

// Ctrl+Z or Ctrl+Y pressed and let go (see Tap), then the snowflake read
// back. Keys that the GUI never took give up after 3 s.
constexpr double keys_given_up = 3.0;

void history_key(Step& s, ImGuiKey k, const char* name, int wanted_turn)
{
    const bool pressed = !ctrl_down() && tap_starts(s, 0.2);
    if (pressed) {
        key(ImGuiMod_Ctrl, true);
        key(k, true);
    }
    if (ctrl_down() && tap_ends(s, 0.4, pressed)) {
        key(k, false);
        key(ImGuiMod_Ctrl, false);
    }
    if (!s.waited(0.7) || (statics.tap != tap_over && !s.waited(keys_given_up))) return;
    const EmblemLayer* l = snowflake(*s.app.ui);
    const int x = l ? l->across : -1, y = l ? l->down : -1, turn = l ? l->turn : -1;
    check(std::abs(turn - wanted_turn) <= 3 && x == 130,
          "emblem: %s: the snowflake is at %d, %d turned %d (wanted %d)", name, x, y, turn,
          wanted_turn);
    next_stage(s.app);
}

void stage_305(Step& s) { history_key(s, ImGuiKey_Z, "Ctrl+Z", 0); }
void stage_306(Step& s) { history_key(s, ImGuiKey_Y, "Ctrl+Y", 90); }

void stage_307(Step& s)
{
    if (s.elapsed < 0.3) return;
    UiState& u = *s.app.ui;
    u.emblem_page = 1;
    u.emblem_work.layers.push_back(skull_layer());
    u.emblem_selected = int(u.emblem_work.layers.size()) - 1;
    next_stage(s.app);
}

constexpr float confirm_x = 768, confirm_y = 646;

void stage_308(Step& s)
{
    UiState& u = *s.app.ui;
    mouse_at_classic(confirm_x, confirm_y);
    const bool pressed = tap_starts(s, 0.5);
    if (pressed) {
        take_screenshot(s.app, "06m_emblem_made");
        left_button(true);
    }
    if (u.emblem_open && tap_ends(s, 0.7, pressed)) left_button(false);
    if (s.waited(0.9) && !u.emblem_open) {
        next_stage(s.app);
    } else if (s.waited(3.0)) {
        error("emblem: Confirm did not close the maker  <-- FAILED");
        u.emblem_open = false;
        next_stage(s.app);
    }
}

constexpr size_t made_layers = 5;

void stage_309(Step& s)
{
    const Session& session = s.app.session;
    if (s.waited(0.8) && session.clan && session.clan->mark.layers.size() == made_layers &&
        session.profile.mark.layers.size() == made_layers) {
        report("emblem: the clan wears its own emblem (%zu shapes)", made_layers);
        no_mouse();
        take_screenshot(s.app, "06n_clan_emblem");
        advance(s.app, 320);
    } else if (s.waited(4.0)) {
        error("emblem: the server never sent the new emblem back  <-- FAILED");
        advance(s.app, 37);
    }
}

// [SECTION] Extras: the Rewards window and the staff tabs (320-332)

void stage_320(Step& s)
{
    if (!s.waited(0.3)) return;
    s.app.ui->clans_open = false;
    open_rewards(s.app, 0);
    next_stage(s.app);
}

void stage_321(Step& s)
{
    Session& session = s.app.session;
    if (session.rewards && s.waited(0.8)) {
        const RewardsState& r = *session.rewards;
        take_screenshot(s.app, "06p_rewards_today");
        report("rewards: %zu quests, week day %u, %s today, %u minutes, %zu events listed",
               r.quests.size(), unsigned(r.week_at), r.signed_today ? "signed in" : "not signed in",
               unsigned(r.minutes), r.events.size());
        if (!r.signed_today) session.claim_reward(proto::ClaimKind::sign_in, 0);
        next_stage(s.app);
    } else if (s.waited(5.0)) {
        error("rewards: the server sent no rewards  <-- FAILED");
        next_stage(s.app);
    }
}

void stage_322(Step& s)
{
    const auto& rewards = s.app.session.rewards;
    const bool signed_in = rewards && rewards->signed_today;
    // The claim's reply comes within the second on a machine at rest; a
    // loaded one is given up to 10 s for it.
    if (!s.waited(1.0) || (!signed_in && !s.waited(10.0))) return;
    check(signed_in, "rewards: signed in today: %s", signed_in ? "yes" : "NO");
    take_screenshot(s.app, "06q_rewards_collected");
    s.app.ui->rewards_tab = 1;
    next_stage(s.app);
}

void stage_323(Step& s)
{
    if (!s.waited(0.7)) return;
    take_screenshot(s.app, "06r_rewards_quests");
    s.app.ui->rewards_tab = 2;
    next_stage(s.app);
}

void stage_324(Step& s)
{
    if (!s.waited(0.7)) return;
    take_screenshot(s.app, "06s_rewards_events");
    s.app.ui->rewards_open = false;
    Session& session = s.app.session;
    const std::string own = std::to_string(session.account_id);
    session.global_staff_edit(own, proto::AccountField::grant_box, 2, "duffle_c");
    session.global_staff_edit(own, proto::AccountField::grant_box, 1, "gift");
    next_stage(s.app);
}

constexpr uint8_t opened_box = 2;

void stage_325(Step& s)
{
    Session& session = s.app.session;
    if (s.entered) statics.rewards_reasked = false;
    if (s.waited(1.5) && !statics.rewards_reasked) {
        session.request_rewards();
        statics.rewards_reasked = true;
    }
    if (s.waited(1.0) && session.rewards && session.rewards->boxes[opened_box] >= 2) {
        UiState& u = *s.app.ui;
        statics.back = s.app.screen;
        u.back_screen = s.app.screen;
        u.shop_kind = 2;      // the inventory
        u.inventory_page = 3; // its gifts
        u.gift_pick = opened_box;
        s.app.go(Screen::shop);
        next_stage(s.app);
    } else if (s.waited(10.0)) {
        error("rewards: the granted boxes never arrived  <-- FAILED");
        next_stage(s.app);
    }
}

void stage_326(Step& s)
{
    if (!s.waited(1.0)) return;
    take_screenshot(s.app, "06t_gift_tab");
    s.app.ui->box_opened_at = -1.0;
    s.app.session.open_box(opened_box);
    next_stage(s.app);
}

void stage_327(Step& s)
{
    const double since = s.app.frame_time - s.app.ui->box_opened_at;
    if (s.app.session.box_result && s.app.ui->box_opened_at > 0 && since > 0.45 && since < 0.8) {
        take_screenshot(s.app, "06u_box_opening");
        next_stage(s.app);
    } else if (s.waited(5.0)) {
        error("rewards: the box never opened  <-- FAILED");
        next_stage(s.app);
    }
}

void stage_328(Step& s)
{
    App& app = s.app;
    UiState& u = *app.ui;
    const auto& result = app.session.box_result;
    if (result && u.box_opened_at > 0 && app.frame_time - u.box_opened_at > 1.8) {
        report("rewards: a %s held %s", box_kind_info(result->box).display_name,
               result->text.c_str());
        take_screenshot(app, "06v_box_opened");
        app.session.box_result.reset();
        u.box_opened_at = -1.0;
        app.go(statics.back);
        u.staff_open = true;
        u.staff_tab = staff_tab_events;
        u.staff_rewards_asked = false;
        next_stage(app);
    } else if (s.waited(5.0)) {
        app.session.box_result.reset();
        next_stage(app);
    }
}

void stage_329(Step& s)
{
    if (!s.waited(1.2)) return;
    UiState& u = *s.app.ui;
    take_screenshot(s.app, "06w_staff_events");
    if (u.staff_rewards) {
        const std::vector<Event>& events = u.staff_rewards->events;
        for (size_t i = events.size(); i-- > 0;)
            if (events[i].theme == theme_christmas) {
                u.staff_event_index = int(i);
                break;
            }
    }
    next_stage(s.app);
}

void stage_330(Step& s)
{
    if (!s.waited(0.6)) return;
    UiState& u = *s.app.ui;
    take_screenshot(s.app, "06x_staff_event_christmas");
    u.staff_tab = staff_tab_rewards;
    u.staff_box_kind = 3;
    u.staff_rewards_page = 0; // Boxes
    next_stage(s.app);
}

void stage_331(Step& s)
{
    if (!s.waited(0.6)) return;
    take_screenshot(s.app, "06y_staff_rewards_boxes");
    s.app.ui->staff_rewards_page = 3; // Quests
    next_stage(s.app);
}

void stage_332(Step& s)
{
    if (!s.waited(0.6)) return;
    take_screenshot(s.app, "06z_staff_rewards_quests");
    s.app.ui->staff_open = false;
    s.app.ui->clans_open = true;
    advance(s.app, 37);
}

} // namespace

// [SECTION] The stage lookup

void forget_pad_statics() { statics = {}; }

StageCode pad_stage(int32_t stage)
{
    switch (stage) {
    case 200: return stage_200;
    case 201: return stage_201;
    case 202: return stage_202;
    case 203: return stage_203;
    case 204: return stage_204;
    case 205: return stage_205;
    case 206: return stage_206;
    case 207: return stage_207;
    case 208: return stage_208;
    case 210: return stage_210;
    case 211: return stage_211;
    case 212: return stage_212;
    case 213: return stage_213;
    case 214: return stage_214;
    case 215: return stage_215;
    case 216: return stage_216;
    case 217: return stage_217;
    case 218: return stage_218;
    case 219: return stage_219;
    case 220: return stage_220;
    case 221: return stage_221;
    case 300: return stage_300;
    case 301: return stage_301;
    case 302: return stage_302;
    case 303: return stage_303;
    case 304: return stage_304;
    case 305: return stage_305;
    case 306: return stage_306;
    case 307: return stage_307;
    case 308: return stage_308;
    case 309: return stage_309;
    case 320: return stage_320;
    case 321: return stage_321;
    case 322: return stage_322;
    case 323: return stage_323;
    case 324: return stage_324;
    case 325: return stage_325;
    case 326: return stage_326;
    case 327: return stage_327;
    case 328: return stage_328;
    case 329: return stage_329;
    case 330: return stage_330;
    case 331: return stage_331;
    case 332: return stage_332;
    default: return nullptr;
    }
}

} // namespace tln::autotest
