// The local soldier's weapons: the per-frame state machine (timers, spread
// and recoil recovery, slot choice, reload, scope, trigger, grenade throws),
// the throw itself, radio lines, and the crosshair's spread and the scope's
// magnification that the view and the HUD read. Main thread.
//
// weapon_state holds, in order: draw time left, fire delay left, reload
// time left, shot bloom, moving spread, recoil pitch and yaw targets, and
// the shown recoil pitch and yaw.
#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "Game/Render/vector.h"
#include "client/world/world.h"
#include "game/rules/forces.h"

namespace tln {

namespace {

// Carries the held weapon through a frame in a fixed order: update_weapon ages the timers in
// weapon_state, completes a due reload, then reads slot keys, reload, scope and trigger, so input
// meets current timers and the slot just chosen. A shot needs the draw, reload and fire-delay
// timers at zero. A grenade spans several frames: the trigger holds it, the release sets throw_at,
// and throw_grenade runs when that time comes or when select_weapon changes the slot first.
constexpr float degrees = 0.017453292f;
// These indices are a contract with world.cpp, which uses plain numbers: select_weapon writes
// entries 0 and 2, and spawn_local clears 3 to 8. Reordering them would make those writes hit
// other values.
enum : int {
    draw_left = 0,
    fire_delay = 1,
    reload_left = 2,
    bloom = 3,
    moving_spread = 4,
    pitch_target = 5,
    yaw_target = 6,
    shown_pitch = 7,
    shown_yaw = 8,
};

bool is_throwing(const WeaponInfo* weapon)
{
    return weapon && weapon->weapon_class == class_throwing;
}

// Leaves out y, so falling or jumping straight up does not count as moving.
float horizontal_speed(eng::Vec3 v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

} // namespace

// [SECTION] Small queries

bool GameWorld::slot_usable(int32_t slot_index) const
{
    // The range test comes first because it guards the array reads. Slots 0 to 2 stay usable
    // without rounds; slots 3 to 5 need at least one in the magazine or the reserve.
    if (slot_index < 0 || slot_index > 5 || loadout[size_t(slot_index)] == no_weapon) return false;
    return slot_index < 3 || magazine[size_t(slot_index)] > 0 || reserve[size_t(slot_index)] > 0;
}

const cv::CarriedModel* GameWorld::carried_entry(uint16_t weapon) const
{
    // The pointer is borrowed from the cache's shared_ptr, so it must not be kept beyond the life
    // of that entry.
    const auto found = carried_by_weapon.find(weapon);
    return found != carried_by_weapon.end() ? found->second.get() : nullptr;
}

float GameWorld::zoom_magnification() const
{
    const WeaponInfo* weapon = slot_weapon(unsigned(slot));
    if (!scoped || !weapon || !(weapon->zoom > 0)) return 0;
    // The first step is half the full zoom but at least 2: a zoom of 8 gives 4, a zoom of 3 gives
    // 2 instead of 1.5.
    return zoom_step == 1 ? std::max(weapon->zoom * 0.5f, 2.0f) : weapon->zoom;
}

float GameWorld::crosshair_spread(float bloom_weight) const
{
    const WeaponInfo* weapon = slot_weapon(unsigned(slot));
    if (!weapon) return 1;
    // The parts are summed before the movement factor applies. With bloom 2 at weight 1, a
    // standing spread of 3 and a moving spread of 1 the sum is 6; a run factor of 1.5 makes it 9.
    float s = bloom_weight * weapon_state[bloom] +
              (move.crouching ? weapon->spread.crouch : weapon->spread.stand) +
              weapon_state[moving_spread];
    if (move.on_ground) {
        if (horizontal_speed(move.vel) > 30.0f)
            s *= (input_bits & move_walk) ? weapon->spread.walk : weapon->spread.run;
    } else {
        s *= weapon->spread.air;
    }
    // Added after the factors, so the penalty for an unscoped scope weapon is a flat 4 whether he
    // stands, runs or jumps.
    if (weapon->scoped && !scoped) s += 4;
    return s;
}

void GameWorld::start_fp_motion(const char* name, float fit_to)
{
    fp_motion = name;
    fp_time = 0;
    fp_rate = 1.0f;
    fp_loop = false;
    // Written as a negation so that a NaN also leaves the rate at 1. Otherwise a 3 s motion fitted
    // to 2 s plays at rate 1.5, with 0.1 as the slowest rate.
    if (!(fit_to > 0.05f)) return;
    if (const cv::CarriedModel* carried = carried_entry(loadout[size_t(std::clamp(slot, 0, 5))]))
        if (const cv::ModelAnimation* m = cv::Model::find_motion(carried->model, name))
            fp_rate = std::max(m->length / fit_to, 0.1f);
}

// [SECTION] Slots

void GameWorld::cycle_throwables()
{
    const int start = slot >= 3 && slot <= 5 ? slot + 1 : 3;
    for (int i = 0; i < 3; ++i) {
        // Starts after the held throwable and wraps, trying the held one last: from slot 4 the
        // order is 5, 3, 4. From a slot outside 3 to 5 it is 3, 4, 5.
        const int candidate = 3 + (start - 3 + i) % 3;
        if (!slot_usable(candidate)) continue;
        if (candidate != slot)
            select_weapon(candidate);
        else
            drawn_at = app->frame_time;
        return;
    }
}

// Steps through the usable slots; with none of the five others usable the
// held slot is drawn again.
static int32_t next_usable(const GameWorld& w, int32_t from, int direction)
{
    for (int i = 1; i <= 5; ++i) {
        // The second remainder is needed because C++ gives a negative one for a negative operand:
        // from slot 0 going back, -1 becomes 5.
        const int32_t candidate = ((from + direction * i) % 6 + 6) % 6;
        if (w.slot_usable(candidate)) return candidate;
    }
    return from;
}

// [SECTION] Reload, throw, radio

void GameWorld::reload()
{
    const WeaponInfo* weapon = slot_weapon(unsigned(slot));
    if (!weapon) return;
    // Only starts the timer; update_weapon moves the rounds when it runs out. A weapon switch in
    // between zeroes the timer in select_weapon, so the reload is lost and no rounds move.
    weapon_state[reload_left] = weapon->reload;
    sounds->queue_weapon_sounds(own_id, weapon->id, nullptr, weapon->reload);
    scoped = false;
    zoom_step = 0;
    start_fp_motion("reload", weapon->reload);
}

void GameWorld::throw_grenade()
{
    const int32_t from = slot;
    const WeaponInfo* weapon = slot_weapon(unsigned(from));
    if (!weapon) return;
    const double now = app->frame_time;
    if (magazine[size_t(from)] > 0)
        --magazine[size_t(from)];
    else if (reserve[size_t(from)] > 0)
        --reserve[size_t(from)];
    weapon_state[fire_delay] = 1.0f;
    sounds->play_fire(own_id, weapon->id, nullptr);
    if (weapon->grenade == grenade_blast) say_radio(3, 0);
    const auto own = soldiers.find(own_id);
    if (own != soldiers.end()) own->second.last_shot_at = own->second.burst_started_at = now;

    const float y = camera.yaw * degrees, p = camera.pitch * degrees;
    const eng::Vec3 d{std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
    // From the soldier's eye: in third person the camera stands behind him.
    const eng::Vec3 eye = local_eye;
    eng::Vec3 start = add(eye, scale(d, 55.0f));
    if (collision) {
        const eng::CollisionHit hit = collision->ray_cast(eye, start);
        // Pulls the start to 8 cm before the wall, but no nearer than 5 cm to the eye: a hit at
        // fraction 0.5 gives 27.5 - 8 = 19.5, one at 0.2 gives 5.
        if (hit.fraction < 1.0f) start = add(eye, scale(d, std::max(hit.fraction * 55.0f - 8.0f, 5.0f)));
    }
    // Throw speed along the view, half of the soldier's own velocity and a fixed lift. Standing
    // still with a level view at yaw 0 gives (0, 200, 1450).
    const eng::Vec3 velocity = add(add(scale(d, 1450.0f), scale(move.vel, 0.5f)), {0, 200, 0});
    ThrownGrenade grenade;
    grenade.position = start;
    grenade.velocity = velocity;
    grenade.fuse = weapon->fuse;
    grenade.weapon = weapon->id;
    grenade.own = 1;
    grenades.push_back(grenade);
    if (!watch_only) app->session.send_throw({int16_t(weapon->id), start, velocity});

    // With the slot used up, the other two throwables are tried in turn, from slot 4 first 5, then
    // 3. Slot 0 is the fallback.
    if (magazine[size_t(from)] < 1 && reserve[size_t(from)] < 1) {
        for (int i = 1; i <= 3; ++i) {
            const int32_t candidate = 3 + (from - 3 + i) % 3;
            if (candidate != from && slot_usable(candidate)) {
                select_weapon(candidate);
                if (slot == candidate) return;
                break;
            }
        }
        select_weapon(0);
    }
}

void GameWorld::say_radio(int group, int line)
{
    // Checked before the casts to uint8_t below, which would turn 256 into 0 and send a different
    // line.
    if (group < 0 || group > 255 || line < 0 || line > 255) return;
    if (watch_only) {
        const auto own = soldiers.find(own_id);
        const bool female = own != soldiers.end() && force_body_kind(own->second.force) == 2;
        sounds->language = std::string(Settings::language_code(app->settings.radio_voice));
        sounds->play_voice(group, line, female);
        return;
    }
    app->session.send_radio(uint8_t(group), uint8_t(line));
}

// [SECTION] The frame

void GameWorld::update_weapon(float dt)
{
    // A negative or non-finite step would run the timers backwards or leave NaN in them, so it
    // counts as no time at all.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const double now = app->frame_time;
    const bool with_input = takes_input() && alive;

    fp_time += fp_rate * dt;
    weapon_state[draw_left] = std::max(weapon_state[draw_left] - dt, 0.0f);
    weapon_state[fire_delay] = std::max(weapon_state[fire_delay] - dt, 0.0f);

    const WeaponInfo* weapon = slot_weapon(unsigned(slot));
    if (weapon) {
        weapon_state[bloom] = std::max(weapon_state[bloom] - weapon->spread.recover * dt, 0.0f);
        // Recoil recovers only after one and a half shot intervals, at least 0.15 s: 600 rounds a
        // minute waits 0.15 s, 100 waits 0.9 s. The inner maximum prevents a division by zero.
        if (now - last_shot_at > std::max(90.0f / std::max(weapon->rpm, 1.0f), 0.15f)) {
            weapon_state[pitch_target] =
                std::max(weapon_state[pitch_target] - weapon->recoil.recover * dt, 0.0f);
            // The yaw target can lie on either side, so it shrinks by a factor instead of a
            // subtraction. Capping the share at 1 stops it from swinging past zero.
            weapon_state[yaw_target] *= 1.0f - std::min(weapon->recoil.recover * 0.3f * dt, 1.0f);
        }
        // Exponential easing with a time constant of 0.035 s: a step of that length closes about
        // 63% of the gap, and a step of 0 closes none.
        const float ease = 1.0f - std::exp(-dt / 0.035f);
        weapon_state[shown_pitch] += (weapon_state[pitch_target] - weapon_state[shown_pitch]) * ease;
        weapon_state[shown_yaw] += (weapon_state[yaw_target] - weapon_state[shown_yaw]) * ease;
        if (horizontal_speed(move.vel) > 30.0f)
            weapon_state[moving_spread] = std::min(
                weapon_state[moving_spread] + weapon->spread.move_rate * dt, weapon->spread.move);
        else
            weapon_state[moving_spread] =
                std::max(weapon_state[moving_spread] - 2.0f * weapon->spread.move_rate * dt, 0.0f);
    }

    if (weapon_state[reload_left] > 0) {
        weapon_state[reload_left] -= dt;
        if (weapon_state[reload_left] <= 0) {
            weapon_state[reload_left] = 0;
            const size_t s = size_t(slot);
            const int32_t size = weapon ? int32_t(weapon->magazine) : 0;
            // Takes what is missing, limited by the reserve: size 30 with 12 loaded and 10 in
            // reserve takes 10, leaving 22 and 0. The outer maximum stops a magazine above its
            // size from giving rounds back.
            const int32_t taken = std::max(std::min(reserve[s], size - magazine[s]), 0);
            magazine[s] += taken;
            reserve[s] -= taken;
        }
    }

    // Without input a living soldier's pending throw still leaves on time, while death cancels
    // both the held grenade and the pending throw. The timers above have run either way.
    if (!with_input) {
        trigger_released = true;
        if (alive) {
            if (throw_at >= 0 && now >= throw_at) {
                throw_at = -1;
                throw_grenade();
            }
        } else {
            grenade_held = false;
            throw_at = -1;
        }
        firing = false;
        return;
    }

    // Slot keys, the wheel and the next/previous actions.
    const eng::input::Input& in = app->window.input;
    const bool digits_busy = digits_taken();
    for (int i = 0; i < 4; ++i) {
        const int key = app->settings.keys[size_t(action::weapon_1 + i)];
        // Only digit keys are held back; a slot bound to another key still answers.
        if (digits_busy && key >= '0' && key <= '9') continue;
        if (!action_pressed(action::weapon_1 + i)) continue;
        if (i < 3)
            select_weapon(i);
        else
            cycle_throwables();
    }
    if (in.wheel < 0 || action_pressed(action::next_weapon)) select_weapon(next_usable(*this, slot, 1));
    if (in.wheel > 0 || action_pressed(action::prev_weapon)) select_weapon(next_usable(*this, slot, -1));

    // Last weapon and drop: on a shared key a tap swaps and a hold of
    // 0.4 s drops.
    const int last_key = app->settings.keys[size_t(action::last_weapon)];
    if (last_key != 0 && last_key == app->settings.keys[size_t(action::drop_weapon)]) {
        if (action_pressed(action::last_weapon)) switch_hold_since = now;
        // A drop at 0.4 s resets the time to -1 while the key is still down, so letting go
        // afterwards does not also swap weapons.
        if (switch_hold_since >= 0 && !action_held(action::last_weapon)) {
            if (now - switch_hold_since < 0.4) select_weapon(previous_slot);
            switch_hold_since = -1;
        } else if (switch_hold_since >= 0 && now - switch_hold_since >= 0.4) {
            drop_weapon();
            switch_hold_since = -1;
        }
    } else {
        if (action_pressed(action::last_weapon)) select_weapon(previous_slot);
        if (action_pressed(action::drop_weapon)) drop_weapon();
    }
    if (action_pressed(action::pick_up)) pick_up_weapon();

    // Read again because the keys above may have changed the slot; the earlier pointer would
    // belong to the weapon put away.
    weapon = slot_weapon(unsigned(slot));
    const size_t s = size_t(slot);
    if (weapon && action_pressed(action::reload) && weapon->magazine > 0 && !is_throwing(weapon) &&
        weapon_state[reload_left] <= 0 && magazine[s] < int32_t(weapon->magazine) && reserve[s] > 0)
        reload();

    if (weapon && weapon->scoped) {
        const bool reloading = weapon_state[reload_left] > 0;
        if (app->settings.scope_hold) {
            if (action_held(action::zoom) && !reloading) {
                scoped = true;
                zoom_step = 2;
            } else {
                scoped = false;
            }
        } else if (action_pressed(action::zoom) && !reloading) {
            // A two-step scope cycles 0, 1, 2, 0 with each press; a one-step scope goes straight
            // from 0 to 2 and back.
            zoom_step = !scoped ? (weapon->two_step_zoom ? 1 : 2) : zoom_step == 1 ? 2 : 0;
            scoped = zoom_step != 0;
        }
    }
    // The hold setting clears only scoped, so the step is brought back in line here.
    if (!scoped) zoom_step = 0;

    // A gunner's trigger belongs to his cannon.
    const bool trigger =
        (action_held(action::shoot) || (test_move_flags & test_fire) != 0) && !mans_cannon();
    bool fired = false;
    if (!trigger) {
        trigger_released = true;
        if (grenade_held && is_throwing(weapon)) {
            grenade_held = false;
            const cv::CarriedModel* carried = weapon ? carried_entry(weapon->id) : nullptr;
            const cv::ModelAnimation* m =
                carried ? cv::Model::find_motion(carried->model, "throw") : nullptr;
            start_fp_motion("throw", 0);
            // The grenade leaves 35% into the throw motion: a 1 s motion throws after 0.35 s and
            // blocks the trigger for at least 1 s. Without a motion these are 0.2 s and 0.8 s.
            throw_at = now + (m ? 0.35 * m->length : 0.2);
            weapon_state[fire_delay] = std::max(weapon_state[fire_delay], m ? m->length : 0.8f);
        }
    } else if (weapon && weapon_state[draw_left] <= 0 && weapon_state[reload_left] <= 0 &&
               weapon_state[fire_delay] <= 0 && (weapon->automatic || trigger_released)) {
        if (is_throwing(weapon)) {
            if ((magazine[s] > 0 || reserve[s] > 0) && !grenade_held && throw_at < 0) {
                grenade_held = true;
                start_fp_motion("hold", 0);
            }
        } else if (weapon->magazine > 0 && magazine[s] <= 0) {
            // An empty magazine reloads by itself while the reserve has rounds. Otherwise it
            // clicks, and the 0.3 s delay spaces the clicks of an automatic weapon with the
            // trigger held.
            if (reserve[s] <= 0) {
                sounds->play_empty_click();
                weapon_state[fire_delay] = 0.3f;
            } else {
                reload();
            }
        } else {
            fire();
            fired = true;
        }
        // Cleared after a click or a reload as well as a shot, so a weapon that is not automatic
        // does one thing for each pull.
        trigger_released = false;
    }

    if (throw_at >= 0 && now >= throw_at) {
        // Cleared before the throw because throw_grenade may call select_weapon, which would see
        // the throw as still due and throw again.
        throw_at = -1;
        throw_grenade();
    }

    // Between the shots of a held trigger neither branch applies, so firing stays true until the
    // release, a reload or an empty magazine.
    if (fired)
        firing = true;
    else if (trigger_released || weapon_state[reload_left] > 0 || magazine[s] <= 0)
        firing = false;
}

} // namespace tln
