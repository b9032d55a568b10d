/*
 * Stage code uses these helpers to act on the App and its GameWorld and to describe them in log
 * text. Two function-local statics carry state between frames: the injected pad, whose buttons
 * outlive each steering call, and the height record, which place_at_spot resets and
 * sample_height_travel then updates from the previous sample. The functions that take the App
 * return early without a world, except steering, which needs only the window and the pad pointer.
 */
#include "autotest/aids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/app.h"
#include "client/world/world.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/space.h"

namespace tln::autotest {

namespace {

constexpr float arrived_pixels = 2.5f;
constexpr float full_push_pixels = 160.0f;
constexpr float least_push = 0.06f;
constexpr double sample_step = 1.0 / 144.0;
constexpr uint16_t empty_slot = 0xFFFF;

// The weapon state's draw and reload times left, and the shown recoil.
constexpr int draw_left = 0, reload_left = 2, kick_up = 7, kick_side = 8;

// The integer part, for log lines; what is not a number reads 0.
std::string whole(double v)
{
    // The cast drops the fraction toward zero, so -3.7 reads "-3". The clamp comes before it
    // because converting a double outside the int64_t range is undefined; 9.0e18 lies just inside
    // that range.
    if (!std::isfinite(v)) return "0";
    return std::to_string(int64_t(std::clamp(v, -9.0e18, 9.0e18)));
}

} // namespace

eng::input::PadState& injected_pad()
{
    static eng::input::PadState pad;
    return pad;
}

HeightTravel& height_travel()
{
    static HeightTravel travel;
    return travel;
}

bool steer_pad_to(App& app, float x, float y)
{
    const ImVec2 target = ui::classic_to_screen(x, y);
    float px = app.pad_cursor_x, py = app.pad_cursor_y;
    // A negative x stands for a pointer without a position yet, so the distance is measured from
    // the middle of the window.
    if (px < 0.0f) {
        px = float(app.window.width) * 0.5f;
        py = float(app.window.height) * 0.5f;
    }
    const float dx = target.x - px, dy = target.y - py;
    const float dist = std::hypot(dx, dy);

    eng::input::PadState& pad = injected_pad();
    // The pad is rebuilt from defaults each call so that no earlier stick push lingers; only the
    // buttons are carried over.
    const uint32_t held = pad.buttons;
    pad = eng::input::PadState{};
    pad.buttons = held;
    pad.layout = eng::input::pad_layout_xbox;
    if (dist > arrived_pixels) {
        // A target 80 pixels to the right gives 80 / 160 = 0.5 on left_x. At 4 pixels the ratio of
        // 0.025 is raised to 0.06. The division by dist cannot meet zero, since this branch needs
        // more than 2.5 pixels.
        const float strength = std::clamp(dist / full_push_pixels, least_push, 1.0f);
        // Screen y grows downward, the stick's upward.
        pad.left_x = dx / dist * strength;
        pad.left_y = -dy / dist * strength;
    }
    app.set_pad_test_state(&pad);
    return dist <= arrived_pixels;
}

void place_at_spot(App& app, const Spot& spot, float pitch)
{
    if (!app.world) return;
    GameWorld& world = *app.world;
    world.place_soldier(spot.point, spot.yaw, pitch);
    HeightTravel& t = height_travel();
    // The heights are read after place_soldier, so the jump to the spot is not itself counted as
    // travel.
    t.start_feet = t.last_feet = world.move.pos.y;
    t.last_eye = world.camera.eye.y;
    t.largest_eye = t.largest_feet = 0;
    t.placed_at = app.frame_time;
}

void sample_height_travel(App& app)
{
    if (!app.world) return;
    const GameWorld& world = *app.world;
    HeightTravel& t = height_travel();
    // The floor keeps the division below from meeting zero when two samples share one frame time.
    const double dt = std::max(app.frame_time - t.last_sample, 0.0001);
    // At 60 frames a second dt is about 0.0167 s, so k is about 0.42 and a 4 cm rise counts as
    // about 1.7 cm.
    const float k = float(std::min(sample_step / dt, 1.0));
    const float eye = world.camera.eye.y, feet = world.move.pos.y;
    t.largest_eye = std::max(t.largest_eye, std::fabs(eye - t.last_eye) * k);
    t.largest_feet = std::max(t.largest_feet, std::fabs(feet - t.last_feet) * k);
    t.last_eye = eye;
    t.last_feet = feet;
    t.last_sample = app.frame_time;
}

bool has_weapon(const std::array<uint16_t, 6>& loadout, uint16_t id)
{
    // An empty slot's id is refused even though the loadout may hold it, so "no weapon" never
    // counts as found.
    return id != empty_slot && std::find(loadout.begin(), loadout.end(), id) != loadout.end();
}

void refill_magazine(GameWorld& world)
{
    const unsigned slot = unsigned(world.slot);
    if (const WeaponInfo* weapon = world.slot_weapon(slot); weapon && slot < world.magazine.size())
        world.magazine[slot] = int32_t(weapon->magazine);
    // The timers are cleared even when the slot has no weapon to refill.
    world.weapon_state[draw_left] = 0;
    world.weapon_state[reload_left] = 0;
}

int first_scoped_slot(const GameWorld& world)
{
    for (unsigned s = 0; s < 6; ++s) {
        const WeaponInfo* weapon = world.slot_weapon(s);
        if (weapon && weapon->scoped) return int(s);
    }
    return -1;
}

std::string speed_text(const GameWorld& world)
{
    const auto found = world.soldiers.find(world.own_id);
    if (found == world.soldiers.end()) return {};
    const GameWorld::Soldier& s = found->second;
    // Only the horizontal part counts, so falling or jumping adds nothing: x 300 and z 400 read as
    // 500 cm/s.
    const double speed = std::sqrt(double(s.velocity.x) * s.velocity.x +
                                   double(s.velocity.z) * s.velocity.z);
    return s.leg_motion + " + " + s.upper_motion + " at " + whole(speed) + " cm/s, legs " +
           whole(s.leg_turn) + " degrees off the aim";
}

std::string recoil_text(const GameWorld& world)
{
    char text[160];
    std::snprintf(text, sizeof text, "view kicked %.2f up, %.2f sideways; cone %.2f degrees",
                  double(world.weapon_state[kick_up]), double(world.weapon_state[kick_side]),
                  double(world.crosshair_spread(1.0f)));
    return text;
}

std::string timing_text(const GameWorld& world)
{
    // The time is cut to whole centiseconds, so 1.239 s reads 123 cs.
    return world.fp_motion + " at " + whole(double(world.fp_time) * 100.0) + " cs";
}

} // namespace tln::autotest
