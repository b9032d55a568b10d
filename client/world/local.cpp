// The local soldier: the player's keys, mouse and pad become a view and a
// movement input; the soldier advances in fixed steps with the movement
// rules the server also runs, the camera follows him, and the server hears
// his state in Input at most every 1/30 s. Main thread.
#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "Game/Render/vector.h"
#include "client/world/keys.h"
#include "client/world/world.h"
#include "eng/input/names.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/modes.h"
#include "game/rules/radio.h"

namespace tln {

namespace {

// Pi / 180: multiplying turns degrees into radians, dividing turns them back.
constexpr float degrees = 0.017453292f;
constexpr int key_return = 13, key_escape = 27, key_f3 = 114, key_f4 = 115, key_f5 = 116,
              key_f6 = 117, key_f8 = 119, key_y = 'Y';

// Brings an angle into -180 up to but not including 180: 190 becomes 370, then 10, then -170. fmod
// keeps the sign of its argument, hence the added 360 for -190, which ends at 170. Infinity or NaN
// gives 0, so one bad input cannot stick in the yaw.
float wrap_yaw(float yaw)
{
    if (!std::isfinite(yaw)) return 0;
    float r = std::fmod(yaw + 180.0f, 360.0f);
    if (r < 0) r += 360.0f;
    r -= 180.0f;
    // fmod of a value just below a multiple of 360 may round up to 180.
    return r >= 180.0f ? -180.0f : r;
}

// Stops two degrees short of straight up and down. The finite test comes first because std::clamp
// would let a NaN through.
float clamp_pitch(float pitch)
{
    if (!std::isfinite(pitch)) return 0;
    return std::clamp(pitch, -88.0f, 88.0f);
}

bool alt_held(const eng::input::Input& in)
{
    // The key codes of either Alt, left Alt and right Alt.
    return in.keys[18] || in.keys[164] || in.keys[165];
}

// The stick's direction times its response past the dead zone.
void stick_response(float x, float y, float dead_zone, bool squared, float& out_x, float& out_y)
{
    out_x = out_y = 0;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const float m = std::sqrt(x * x + y * y);
    if (m < 0.0001f) return;
    // With a dead zone of 0.2, a push of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, or 0.25 when squared.
    // A push longer than 1, as in a corner, counts as 1. The 0.05 keeps the division sound for a
    // dead zone of 1.
    float k = std::clamp((std::min(m, 1.0f) - dead_zone) / std::max(1.0f - dead_zone, 0.05f),
                         0.0f, 1.0f);
    if (squared) k *= k;
    out_x = x / m * k;
    out_y = y / m * k;
}

eng::Vec3 lerp(eng::Vec3 a, eng::Vec3 b, float t)
{
    return add(a, scale(sub(b, a), t));
}

} // namespace

// [SECTION] Queries

bool GameWorld::input_blocked() const
{
    const UiState* ui = app->ui.get();
    return ui && (ui->staff_open || ui->report_open || ui->vote_call_open || ui->options_open);
}

// True while touch, the bound key or any of the bound pad buttons holds the action. A mask of 0
// means no pad button is bound. Buttons in pad_latch do not count until they have been let go.
bool GameWorld::action_held(int action_index) const
{
    if (action_index < 0 || action_index >= key_action_count) return false;
    if (touch.held(action_index)) return true;
    if (key_down(app->window.input, app->settings.keys[size_t(action_index)])) return true;
    const uint32_t mask = app->settings.pad_buttons[size_t(action_index)];
    return app->pads.connected && mask && (app->pads.buttons & mask & ~pad_latch) != 0;
}

// As action_held, but for the frame in which the action goes down: a pad button counts when it is
// down now and was up in the previous frame.
bool GameWorld::action_pressed(int action_index) const
{
    if (action_index < 0 || action_index >= key_action_count) return false;
    if (touch.pressed(action_index)) return true;
    if (key_went_down(app->window.input, app->settings.keys[size_t(action_index)])) return true;
    const uint32_t mask = app->settings.pad_buttons[size_t(action_index)];
    const eng::input::Pads& pads = app->pads;
    return pads.connected && mask &&
           (pads.buttons & ~pads.previous_buttons & mask & ~pad_latch) != 0;
}

bool GameWorld::takes_input() const
{
    return !chat_open && !app->gui_host.wants_text_input() && !menu_open && !view_tuner_open &&
           !match_over && !input_blocked();
}

void GameWorld::show_status(const std::string& text)
{
    toggle_notice = text;
    toggle_notice_time = app->frame_time;
}

void GameWorld::turn_keys(float dt)
{
    const ModePlayer* own = find_player(own_id);
    // With flag 0x40 set, the keys leave the view alone until undead_chosen is set.
    if (own && (own->flags & 0x40) && !undead_chosen) return;
    // The keys turn at 140 degrees a second and tilt at 90; a frame of 0.01 s turns 1.4 degrees.
    // Opposite keys held together cancel out.
    yaw = wrap_yaw(yaw + float(int(action_held(action::turn_right)) -
                               int(action_held(action::turn_left))) * 140.0f * dt);
    pitch = clamp_pitch(pitch + float(int(action_held(action::look_up)) -
                                      int(action_held(action::look_down))) * 90.0f * dt);
}

// [SECTION] The frame

void GameWorld::update_local(float dt)
{
    // A bad frame time counts as no time. A NaN added to step_time would stay there and fail the
    // loop's comparison from then on, stopping the soldier.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const double now = app->frame_time;
    const eng::input::Input& in = app->window.input;
    const eng::input::Pads& pads = app->pads;
    const Settings& options = app->settings;
    const bool text_focus = app->gui_host.wants_text_input();

    // 1. Whether the match takes input, and the touch controls with it.
    input_live = takes_input();
    digits_owned = false;
    {
        const int key = in.first_pressed();
        const WeaponInfo* held = slot_weapon(unsigned(slot));
        TouchControls::Flags flags;
        flags.input_allowed = input_live;
        flags.alive = alive;
        flags.can_aim = held && held->scoped;
        // Escape is left out, and so are the mouse buttons, whose codes start at 256.
        flags.keys_or_pad_used =
            (key >= 1 && key <= 255 && key != key_escape) || (app->pad_active && pads.first_pressed() != 0);
        touch.update(app->window, options, flags);
    }

    // 2. Toggles.
    if (touch.menu_pressed) menu_open = !menu_open;
    if (touch.chat_pressed && !chat_open) {
        chat_open = true;
        chat_scope = 0;
    }
    if (key_went_down(in, key_escape) && !chat_open) menu_open = !menu_open;
    if (key_went_down(in, key_f8) && !chat_open) view_tuner_open = !view_tuner_open;
    if (!chat_open && !text_focus && !menu_open) {
        // The two arrays go together by index: Return and F3 open scope 0, Y and F4 scope 1, F5
        // scope 2 and F6 scope 3. If several go down in one frame, the first in this order wins.
        const int keys[] = {key_return, key_f3, key_y, key_f4, key_f5, key_f6};
        const uint32_t scopes[] = {0, 0, 1, 1, 2, 3};
        for (size_t i = 0; i < 6; ++i)
            if (key_went_down(in, keys[i])) {
                chat_open = true;
                chat_scope = scopes[i];
                break;
            }
    }
    // Asked again because the toggles above may have opened something: the soldier then stops in
    // this same frame. Closing a menu gives the input back one frame later, as the first answer
    // was still no.
    input_live = input_live && takes_input();

    // Frees the mouse and closes the radio menu, for any state in which the view does not follow
    // the player.
    const auto release = [this] {
        app->window.set_mouse_captured(false);
        radio_group = -1;
    };
    float f = 1;
    if (scoped) {
        const WeaponInfo* weapon = slot_weapon(unsigned(slot));
        const float factor = weapon ? weapon->scope.move : 1.0f;
        // Slows the view while scoped: a move factor of 1 at 4 times zoom gives 0.25. The player's
        // own scope speed is multiplied in after the clamp, so the result may leave the range 0.05
        // to 1.
        f = std::clamp(factor / std::max(zoom_magnification(), 1.0f), 0.05f, 1.0f) *
            options.scope_speed;
    }

    if (chat_open || text_focus) {
        // 3. The chat box has the keyboard.
        release();
    } else {
        // 4. The view.
        scores_key_held = action_held(action::scores);
        // The scores key was read before this test and so still works with the menu open or the
        // match over.
        if (menu_open || view_tuner_open || match_over || input_blocked()) {
            release();
        } else {
            app->window.set_mouse_captured(true);
            const float invert = options.invert_mouse ? -1.0f : 1.0f;
            // Mouse motion is a distance already covered, so dt has no part in it: 100 counts at
            // sensitivity 1 turn 6.6 degrees.
            yaw = wrap_yaw(yaw + in.motion_x * options.sensitivity * 0.066f * f);
            pitch = clamp_pitch(pitch - in.motion_y * options.sensitivity * 0.066f * f * invert);
            if (pads.connected) {
                const bool swap = options.pad_swap_sticks;
                float sx, sy;
                stick_response(swap ? pads.left_x : pads.right_x,
                               swap ? pads.left_y : pads.right_y, options.pad_dead_look,
                               options.pad_curve, sx, sy);
                // A stick gives a speed, not a distance, so dt comes in: a full push at pad_look 1
                // turns 220 degrees a second, about 3.7 in a frame of 1/60 s.
                const float rate = options.pad_look * 220.0f * f * dt;
                yaw = wrap_yaw(yaw + sx * rate);
                pitch = clamp_pitch(pitch + sy * rate * options.pad_look_vertical *
                                                (options.pad_invert ? -1.0f : 1.0f));
            }
            yaw = wrap_yaw(yaw + touch.look[0] * f);
            pitch = clamp_pitch(pitch - touch.look[1] * f * invert);
            // Drops the buttons that have been let go, so their next press counts again. This must
            // come before the radio menu, which latches buttons anew.
            pad_latch &= pads.buttons;

            // 5. The pad's radio menu.
            if (pads.connected && radio_group >= 0) {
                // At least 1, so that an empty group neither divides by zero below nor gives the
                // clamp an upper bound under its lower one.
                const int n = std::clamp(radio_group_size(radio_group), 1, 10);
                radio_line = std::clamp(radio_line, 0, n - 1);
                const uint32_t down = pads.buttons & ~pads.previous_buttons & ~pad_latch;
                if (down & 0x2) radio_line = (radio_line + 1) % n;
                if (down & 0x1) radio_line = (radio_line + n - 1) % n;
                // The menu's buttons are latched while held, so the press that picks a line does
                // not also trigger the action bound to that button, now or after the menu closes.
                // The presses in down were taken before this.
                pad_latch |= pads.buttons & (0x1 | 0x2 | 0x1000 | 0x2000);
                if (down & 0x1000) {
                    say_radio(radio_group, radio_line);
                    radio_group = -1;
                } else if (down & 0x2000) {
                    radio_group = -1;
                }
            }

            // 6, 7. Camera, HUD, blood, mission panel, centre view.
            if (action_pressed(action::camera) && settings.third_person)
                third_person = !third_person;
            if (action_pressed(action::hide_hud)) {
                hud_hidden = !hud_hidden;
                const int key = options.keys[size_t(action::hide_hud)];
                show_status(hud_hidden ? "[HUD off]   Press " + eng::input::key_name(key) +
                                             " to bring it back."
                                       : std::string("[HUD on]"));
            }
            if (action_pressed(action::blood)) {
                app->settings.blood = !app->settings.blood;
                Settings::save(app->settings);
                show_status(app->settings.blood ? "[Blood effect on]" : "[Blood effect off]");
            }
            objective_key_held = action_held(action::objective);
            if (action_pressed(action::center_view)) pitch = 0;

            // 8. Turn keys.
            turn_keys(dt);

            // 9. Radio keys and the number keys.
            for (int g = 0; g < 3; ++g)
                if (action_pressed(action::radio_command + g)) {
                    // The key of the open group closes it; another group's key switches over and
                    // starts at the first line.
                    radio_group = radio_group == g ? -1 : g;
                    radio_line = 0;
                }
            // Marks the number keys as taken for this frame, by the radio menu or by the Alt
            // macros. It is cleared at the start of each update.
            digits_owned = radio_group >= 0 || alt_held(in);
            if (radio_group < 0 && alt_held(in) && !watch_only) {
                // Alt with a digit sends that macro to the match chat; an empty one is skipped.
                // With a radio group open the digits pick its lines instead.
                for (int d = 0; d < 10; ++d)
                    if (key_went_down(in, '0' + d) && !options.macros[size_t(d)].empty())
                        app->session.chat(proto::ChatScope::match, options.macros[size_t(d)], "");
            }
            if (radio_group >= 0) {
                const int n = radio_group_size(radio_group);
                for (int d = 0; d < 10; ++d) {
                    const int line = d == 9 ? 9 : d;
                    const int key = d == 9 ? '0' : '1' + d;
                    if (line < n && key_went_down(in, key)) {
                        say_radio(radio_group, line);
                        radio_group = -1;
                        break;
                    }
                }
            }
        }
    }

    // 10. The self-test's turn, then the movement input.
    yaw = wrap_yaw(yaw + test_turn_rate * dt);
    // Cleared on each update, so a push from an earlier frame does not carry on once the soldier
    // is dead or the input is blocked.
    move_forward = move_side = 0;
    uint16_t buttons = 0;
    if (input_live && alive) {
        move_forward = float(int(action_held(action::go)) - int(action_held(action::back)));
        move_side = float(int(action_held(action::strafe_right)) -
                          int(action_held(action::strafe_left)));
        if (pads.connected) {
            const bool swap = options.pad_swap_sticks;
            float sx, sy;
            stick_response(swap ? pads.right_x : pads.left_x, swap ? pads.right_y : pads.left_y,
                           options.pad_dead_move, options.pad_curve, sx, sy);
            // Keys, pad and touch add up but are held to 1: a forward key with the stick at 0.6
            // still gives 1.
            move_forward = std::clamp(move_forward + sy, -1.0f, 1.0f);
            move_side = std::clamp(move_side + sx, -1.0f, 1.0f);
        }
        move_forward = std::clamp(move_forward + touch.move[0], -1.0f, 1.0f);
        move_side = std::clamp(move_side + touch.move[1], -1.0f, 1.0f);
        if (action_held(action::jump)) buttons |= move_jump;
        if (action_held(action::knee)) buttons |= move_crouch;
        if (action_held(action::use)) buttons |= proto::key_use;
        if (action_pressed(action::spray)) use_spray();
        // The stick's own push decides walking while a finger holds it.
        const bool walk = touch.stick_active ? touch.walking != 0 : action_held(action::walk) == options.always_run;
        // Without the touch stick, the comparison above makes the walk key reverse the setting:
        // with always_run on, holding it walks; with it off, the soldier walks unless it is held.
        if (walk) buttons |= move_walk;
    }
    // The self-test acts after and outside the input check, so it moves the soldier even while a
    // menu is open.
    if (test_move_flags & test_forward) move_forward = 1;
    // The self-test strafes with or without going forward.
    if (test_side != 0 && std::isfinite(test_side)) move_side = std::clamp(test_side, -1.0f, 1.0f);
    buttons |= uint16_t(test_move_flags & test_buttons);
    // Keeps the low 8 bits; the Input message below carries the full 16.
    input_bits = uint8_t(buttons);
    const bool walking = (buttons & move_walk) != 0;

    // 11. Movement steps.
    if (alive && collision) {
        float speed = 1;
        float jump_speed = tuning.jump_speed;
        const ModePlayer* mode_entry = find_player(own_id);
        // Roles 2 and 3 take their speed from their class alone; worn items, weapon and force do
        // not count for them.
        if (mode_entry && (mode_entry->role == 2 || mode_entry->role == 3)) {
            speed = horror_class_info(mode_entry->horror_class).speed;
        } else {
            const auto own = soldiers.find(own_id);
            const uint8_t force = own != soldiers.end() ? own->second.force : 0;
            const std::vector<uint16_t> none;
            const PartStats stats =
                sum_part_stats(own != soldiers.end() ? own->second.worn : none, force);
            // Each point of the parts' speed is worth a tenth, within 0.8 to 1.2: 1 gives 1.1,
            // while 5 is held at 1.2. Weapon and force multiply after the clamp and may go beyond
            // it.
            speed = std::clamp(stats.speed * 0.1f + 1.0f, 0.8f, 1.2f);
            const WeaponInfo* weapon = slot_weapon(unsigned(slot));
            if (weapon) speed *= weapon->move_speed;
            if (own != soldiers.end())
                if (const ForceInfo* info = force_by_id(force)) speed *= info->speed;
        }
        if (mode_entry && (mode_entry->flags & 0x1)) speed *= 1.5f;
        // A copy, so that the raised jump of flag 0x2 lasts for this frame and does not build up
        // in the tuning.
        MoveTuning step_tuning = tuning;
        if (mode_entry && (mode_entry->flags & 0x2)) step_tuning.jump_speed = jump_speed * 1.45f;

        const MoveInput input{yaw, pitch, {move_forward, move_side}, buttons};
        // Frame time is saved up and spent in whole steps; the rest waits for the next frame. The
        // movement thus uses the same step length at any frame rate.
        step_time += dt;
        int steps = 0;
        while (step_time >= local_step && steps < local_steps_per_frame) {
            // The state before the step is kept, because the picture is blended between the last
            // two.
            move_prev = move;
            stair_offset_prev = stair_offset;
            const bool was_on_ground = move.on_ground != 0;
            Movement::step(move, input, step_tuning, *collision, local_step, speed);
            // Counts only when the soldier stands on the ground before and after the step, so
            // jumps and falls are not smoothed. The height goes in with the opposite sign, and the
            // eye catches up as the offset fades.
            if (was_on_ground && move.on_ground)
                stair_offset -= step_height(step_tuning, move_prev.pos, move.pos);
            const float bound = 2.5f * tuning.step_height;
            // The offset is bounded, then fades by the same factor in each step; about half is
            // left after four. Below 0.05 it is set to 0 rather than fading on without end.
            stair_offset = std::clamp(stair_offset, -bound, bound) * 0.8420844f;
            if (std::fabs(stair_offset) < 0.05f) stair_offset = 0;
            step_time -= local_step;
            ++step_counter;
            ++steps;
        }
        // At the step limit the unspent time is dropped. Otherwise a long hitch would leave a debt
        // that keeps the following frames at the limit too.
        if (steps == local_steps_per_frame) step_time = 0;
    } else {
        // Making both states equal holds the blended picture still, and the cleared time keeps a
        // soldier who comes alive from starting with saved-up steps.
        move_prev = move;
        step_time = 0;
        stair_offset = stair_offset_prev = 0;
    }

    // 12. Footsteps.
    {
        const uint32_t heard = sounds->play_footstep(
            own_id, move.pos, move.vel, move.on_ground != 0, move.on_ladder != 0,
            walking || move.crouching != 0, now, true);
        // Bit 0x1 alone adds to the count, while either 0x1 or 0x100 brings the effect, which also
        // gets the top byte of the result.
        if (heard & 0x1) ++footsteps;
        if (heard & 0x101) footstep_effect(move.pos, uint8_t(heard >> 24), (heard & 0x100) != 0);
    }

    // 13. The shown state between the last two steps.
    const float alpha = std::clamp(step_time * 64.0f, 0.0f, 1.0f);
    // Starts from the earlier step, so what is not blended below comes from there. With step_time
    // at 1/128 s, alpha is 0.5 and the soldier is shown halfway between the two.
    MoveState shown = move_prev;
    shown.pos = lerp(move_prev.pos, move.pos, alpha);
    shown.vel = lerp(move_prev.vel, move.vel, alpha);
    shown.crouch_blend = move_prev.crouch_blend + (move.crouch_blend - move_prev.crouch_blend) * alpha;
    shown.tuck_blend = move_prev.tuck_blend + (move.tuck_blend - move_prev.tuck_blend) * alpha;
    shown_position = shown.pos;
    shown_velocity = shown.vel;

    // 14. Camera angles.
    float view_yaw = yaw + weapon_state[8];
    // These offsets and the kick below move the camera and nothing else: yaw and pitch keep the
    // player's own aim, which is what the server is sent.
    float view_pitch = pitch + weapon_state[7];
    if (camera_kick > 0) {
        const double t = now;
        view_yaw += float(std::sin(61.0 * t)) * camera_kick * 1.6f;
        view_pitch += float(std::sin(47.0 * t + 1.3)) * camera_kick * 1.2f;
    }
    float fov = options.fov;
    // Zoom divides the tangent of half the angle, not the angle, so the picture grows by the true
    // factor: 90 degrees at 2 times zoom gives about 53.1, not 45.
    if (scoped)
        fov = 2.0f * std::atan(std::tan(fov * 0.5f * degrees) /
                               std::max(zoom_magnification(), 1.0f)) / degrees;

    // 15. The eye, raised by the stair smoothing.
    eng::Vec3 eye = Stance::eye_point(tuning, shown);
    eye.y += stair_offset_prev + (stair_offset - stair_offset_prev) * alpha;

    // 17. A dead soldier's eye sinks.
    if (!alive) {
        // The eye is at its lowest after two thirds of a second. An eye at standing height ends 30
        // units above the feet. Outside the first six seconds nothing is taken off.
        const float since = float(now - died_at);
        if (since >= 0 && since < 6.0f)
            eye.y -= std::min(1.0f, 1.5f * since) * (tuning.stand_eye - 30.0f);
    }

    // Saved before third person moves the camera, so it stays the soldier's own eye.
    local_eye = eye;

    // 16. Third person. The pull-in stops short of the wall rather than a
    // tenth of the way past it, and a camera that would end in the head
    // looks from the eyes instead, as the chase camera of a watcher does.
    eng::Vec3 camera_eye = eye;
    own_camera_at_eyes = false;
    if (alive && third_person && !scoped) {
        float cam_yaw = view_yaw, cam_pitch = view_pitch, distance = 180.0f;
        if (test_camera_yaw != 0) {
            cam_yaw = yaw + test_camera_yaw;
            cam_pitch = test_camera_pitch;
            distance = 230.0f;
        }
        const float cy = cam_yaw * degrees, cp = cam_pitch * degrees;
        // The unit vector of the view; yaw 0 and pitch 0 look along +z. The camera then goes 180
        // units back along it and 30 up.
        const eng::Vec3 d{std::sin(cy) * std::cos(cp), std::sin(cp), std::cos(cy) * std::cos(cp)};
        eng::Vec3 point = sub(eye, scale(d, distance));
        point.y += 30.0f;
        eng::Vec3 placed = eye;
        // The angles are taken over only if the camera found a place; otherwise the eye and the
        // angles from above stand.
        if (chase_camera_point(eye, point, placed)) {
            camera_eye = placed;
            view_yaw = cam_yaw;
            view_pitch = cam_pitch;
        } else {
            own_camera_at_eyes = true;
        }
    }

    // Until the soldier is first placed his state holds no place in the
    // level: the picture looks from the map's first spawn point instead.
    if (!spawned_once && !alive) pre_spawn_view(camera_eye, view_yaw, view_pitch);

    // 18. The camera and the listener.
    camera.eye = camera_eye;
    camera.yaw = view_yaw;
    camera.pitch = view_pitch;
    camera.fov = fov;
    // 16:9 serves until the picture has a size, which also avoids a division by zero.
    const float aspect = app->picture_width > 0 && app->picture_height > 0
                             ? float(app->picture_width) / float(app->picture_height)
                             : 16.0f / 9.0f;
    show_camera(aspect);

    // 19. A dead soldier of a mode without respawn watches the others.
    if (!alive && !mode_info(settings.mode).respawn && !match_over && now - died_at > 2.5)
        spectator_input();

    // 20. Input.
    uint16_t flags = 0;
    // Describes the soldier after this frame's steps; the same word goes into the message and into
    // his own entry below.
    if (alive) flags |= proto::soldier_alive;
    if (move.crouching) flags |= proto::soldier_crouched;
    if (move.on_ground) flags |= proto::soldier_on_ground;
    if (weapon_state[2] > 0) flags |= proto::soldier_reloading;
    if (scoped) flags |= proto::soldier_scoped;
    if (firing) flags |= proto::soldier_fired;
    if (walking) flags |= proto::soldier_walking;
    if (move.on_ladder) flags |= proto::soldier_on_ladder;
    if (!watch_only && now - last_input_at >= input_interval) {
        proto::Input message;
        message.step = int32_t(step_counter);
        // The result of the last whole step, not the blended position on screen, so that it
        // belongs to the step number sent with it.
        message.position = move.pos;
        message.velocity = move.vel;
        message.yaw = yaw;
        message.pitch = pitch;
        message.state = flags;
        message.slot = uint8_t(slot);
        message.keys = buttons;
        app->session.send_input(message);
        // The next Input is due one interval after this one was due, not
        // after now: a 144 Hz frame meets the interval only on every fifth
        // frame, which would give 28.8 a second. A frame later than two
        // intervals starts the count afresh, so no burst follows a hitch.
        last_input_at = now - last_input_at < 2 * input_interval ? last_input_at + 1.0 / 30.0 : now;
        ++input_counter;
    }

    // 21. The own soldier entry.
    const auto own = soldiers.find(own_id);
    if (own != soldiers.end()) {
        Soldier& entry = own->second;
        // The entry takes the blended state, so the body is drawn where the camera assumes it to
        // be.
        entry.position = shown.pos;
        entry.velocity = shown.vel;
        entry.yaw = yaw;
        entry.pitch = pitch;
        entry.flags = flags;
        // The clamp keeps a slot outside 0 to 5 from reading past the loadout.
        entry.weapon = loadout[size_t(std::clamp(slot, 0, 5))];
        entry.alive = alive;
        entry.health = health;
        // The own body is animated just when third person is on or shadows are at 2; otherwise the
        // work is saved.
        if (third_person || options.shadows == 2) animate_soldier(entry, dt);
    }
}

} // namespace tln
