// The movement scenario: one Team Deathmatch room per row, in which the
// self-test's overrides drive the local soldier: up a ladder and down
// again, up stairs at a run, crouching, walking and running on snow, and
// beside a bot that crouch-walks and runs, then a magazine held down and
// five single shots. Each row logs what it measured against its limits.
#include <algorithm>
#include <cmath>

#include "autotest/scenarios/modes.h"
#include "autotest/stages.h"
#include "client/app.h"
#include "client/world/world.h"
#include "eng/text.h"
#include "game/rules/maps.h"
#include "game/rules/weapons.h"

namespace tln::autotest {

// Drives the local soldier through one scripted match per row of this table and logs what it
// measured. `movement_stage` hands the rows' stages to `movement_row`, which runs a small state
// machine on the shared `state`: steps 0 to 2 open the room and wait for the match, 3 to 8 do
// ladder or stairs, 12 to 15 snow, 20 to 24 the bot and the shots, and 9 to 11 return to the lobby
// and advance to the next row. A row's index is its stage offset divided by ten, so the order here
// matters; the three flags choose ladder, snow or bot, and none of them means stairs.
const std::array<MovementCase, 4> movement_cases = {{
    {"missile", "ladder", {{-2519, 5, 163}, 0}, true, false, false},
    {"nuclear", "stairs", {{-2697, 5, 4498}, 0}, false, false, false},
    {"snowcamp", "snow", {}, false, true, false},
    {"snowcamp", "bot", {}, false, false, true},
}};

namespace {

constexpr uint8_t test_jump = 0x04, test_crouch = 0x08, test_walk = 0x10;
constexpr float bot_distance = 450; // cm in front of the own soldier
constexpr int32_t bot_crouch_walking = 1, bot_running = 2, bot_as_before = 0;
// The text in `single_shots_line` says "five" in words, so it has to change together with this
// number.
constexpr int single_shots = 5;

// A frame steps the match by at most 0.1 s, so on a machine of fewer than
// ten frames a second the match runs slower than the clock: the soldier's
// runs and climbs, the footsteps they make and the deadlines they are given
// go by the match's time, the frames' steps added up, and a climb measured
// against the clock would fall short by the frames' lack, not by a fault.
struct Scenario {
    // The step numbers are shared by every kind of row and decide which function handles the
    // frame, so a new step must lie inside its function's range in `movement_row`.
    int step = 0;
    double since = 0;
    // Runs on from row to row without a reset. Only differences against the saved marks below are
    // used, so its absolute value does not matter.
    double played = 0;      // the match seconds the row's frames stepped
    double step_played = 0; // `played` when the step began
    double placed_played = 0;
    // The mark taken at the top of the ladder, from which the climb down is timed.
    double climb_played = 0;
    bool down_photographed = false;
    // The footstep counter's value when the current count began: the own soldier's counter on
    // snow, the others' counter in the bot row.
    uint32_t baseline = 0;
    int crouched = 0, walking = 0, running = 0;
    int heard_crouching = 0, heard_running = 0;
    int shots = 0;
    // How many shot records had arrived when the last single shot was counted; a larger number
    // means that the trigger has fired again.
    size_t records_seen = 0;
} state;

void go_to(App& app, int step)
{
    state.step = step;
    state.since = app.frame_time;
    state.step_played = state.played;
    // The watchdog bounds each step, not the whole row: a row on a slow
    // machine outlasts 40 s on the clock by its steps' match time alone.
    restart_clock(app);
}

// The match seconds of the current step and since the spot was taken.
double step_match()
{
    return state.played - state.step_played;
}
double since_placed()
{
    return state.played - state.placed_played;
}

// Marks the match time along with the move, so `since_placed` measures the whole run even when it
// spans several steps, while `step_match` starts again at each one.
void place(App& app, const Spot& spot, float pitch)
{
    place_at_spot(app, spot, pitch);
    state.placed_played = state.played;
}

void set_flag(GameWorld& world, uint8_t flag, bool on)
{
    // The operands are promoted to int, so the result is cast back to the byte. The other bits
    // stay as they are, which lets forward stay held while crouch or walk changes.
    world.test_move_flags = uint8_t(on ? world.test_move_flags | flag : world.test_move_flags & ~flag);
}

// The self-test's third-person camera: a yaw offset of 0 is the ordinary view.
void camera_angles(GameWorld& world, float yaw, float pitch)
{
    world.test_camera_yaw = yaw;
    world.test_camera_pitch = pitch;
}

float feet(const GameWorld& world) { return world.move.pos.y; }
// Centimetres above the start height kept in `height_travel()`; negative when the feet are below
// it.
float gained(const GameWorld& world) { return feet(world) - height_travel().start_feet; }

// The sampler's last values taken afresh, so a measurement starts from now.
void prime_sampler(App& app)
{
    HeightTravel& t = height_travel();
    t.last_eye = app.world->camera.eye.y;
    t.last_feet = feet(*app.world);
    t.last_sample = app.frame_time;
}

// Averages the half-open range from `from` up to but not including `to`, cut off at the end of the
// records. With 8 records, the range 5 to 15 averages records 5, 6 and 7. A range that starts past
// the end gives 0 instead of dividing by zero.
double mean(const ShotRecords& records, size_t from, size_t to, bool crosshair)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < std::min(to, records.size()); ++i, ++n)
        sum += crosshair ? records[i].second : records[i].first;
    return n ? sum / double(n) : 0.0;
}

// Starts from 0, so no records give 0.
double largest(const ShotRecords& records, bool crosshair)
{
    double most = 0;
    for (const auto& [aim, cross] : records) most = std::max(most, double(crosshair ? cross : aim));
    return most;
}

// The ladder goes through steps 3, 4, 5, 6 and 9, the stairs through 3, 7, 8 and 9. A missed
// deadline also goes to 9, so the rows after it still run. `t` is clock time, used for settling
// and pictures; `m` is match time, used for limits on movement.
void ladder_or_stairs(App& app, GameWorld& w, const MovementCase& c, const std::string& base, double t)
{
    const double m = step_match();
    switch (state.step) {
    case 3:
        if (t < 0.1) {
            prime_sampler(app);
            break;
        }
        sample_height_travel(app);
        if (c.ladder) {
            if (w.move.on_ladder && gained(w) > 300) {
                take_screenshot(app, base + "_climb");
                // Toggled rather than set, so each toggle needs its partner: step 4 turns this one
                // back and step 8 the one from step 7. The failure exits lie outside those pairs
                // and leave the view as it was.
                w.third_person = !w.third_person;
                camera_angles(w, 70, -12);
                go_to(app, 4);
            } else if (m > 8) {
                error("movement: the ladder was not climbed (on it %d, %.0f cm up)  <-- FAILED",
                      int(w.move.on_ladder), double(gained(w)));
                go_to(app, 9);
            }
        } else if (m > 0.42) {
            // The first frame past 0.42 s: a frame slower than the 0.08 s
            // the picture's moment lasts would otherwise never take it and
            // leave the row there for good.
            take_screenshot(app, base + "_run");
            go_to(app, 7);
        }
        break;
    case 4:
        sample_height_travel(app);
        if (t > 0.35) {
            take_screenshot(app, base + "_third");
            report("movement: on the ladder your body plays %s", speed_text(w).c_str());
            camera_angles(w, 0, -12);
            w.third_person = !w.third_person;
            go_to(app, 5);
        }
        break;
    case 5:
        sample_height_travel(app);
        // All three are needed: a soldier still on the rungs may be high enough, and one who never
        // left the floor is on the ground.
        if (w.move.on_ground && !w.move.on_ladder && gained(w) > 600) {
            report("movement: the ladder climbed %.0f cm in %.1f s", double(gained(w)),
                   since_placed());
            set_flag(w, test_forward, false);
            take_screenshot(app, base + "_top");
            w.yaw = 180;
            w.pitch = -60;
            set_flag(w, test_walk, true);
            set_flag(w, test_forward, true);
            state.climb_played = state.played;
            go_to(app, 6);
        } else if (m > 8) {
            error("movement: never off the top of the ladder (%.0f cm up)  <-- FAILED", double(gained(w)));
            go_to(app, 9);
        }
        break;
    case 6: {
        sample_height_travel(app);
        if (!state.down_photographed && w.move.on_ladder && t > 1) {
            take_screenshot(app, base + "_down");
            state.down_photographed = true;
        }
        // The photograph is taken on the ladder more than a second into this step, so requiring it
        // proves that he came down by the ladder. A drop straight to the floor also ends below 60
        // cm but does not count.
        const bool down = state.down_photographed && w.move.on_ground && !w.move.on_ladder && gained(w) < 60;
        if (down)
            report("movement: the ladder climbed down in %.1f s, the feet %.0f cm from where they "
                   "began",
                   state.played - state.climb_played, double(gained(w)));
        else if (m > 10)
            error("movement: the ladder was not climbed down (on it %d, %.0f cm up)  <-- FAILED",
                  int(w.move.on_ladder), double(gained(w)));
        if (down || m > 10) {
            set_flag(w, test_forward, false);
            set_flag(w, test_walk, false);
            go_to(app, 9);
        }
        break;
    }
    case 7:
        if (t < 0.05) {
            prime_sampler(app);
            break;
        }
        sample_height_travel(app);
        if (m > 1.6) {
            const HeightTravel& h = height_travel();
            // Both must hold: over 250 cm gained shows that he really climbed, and an eye step
            // under 10 cm between samples shows that the view rose smoothly. The feet's largest
            // step is logged without a limit.
            check(
                gained(w) > 250 && h.largest_eye < 10,
                "movement: the stairs: %.0f cm up in %.1f s; the eye moved at most %.1f cm between "
                "frames, the feet %.1f",
                double(gained(w)), since_placed(), double(h.largest_eye), double(h.largest_feet));
            // Has to follow the check, since it moves the soldier and resets the time that the
            // check prints. Forward is still held from step 2, so he runs up again for the outside
            // picture.
            place(app, c.spot, 0);
            w.third_person = !w.third_person;
            camera_angles(w, 70, -12);
            go_to(app, 8);
        }
        break;
    case 8:
        if (t > 0.6) {
            take_screenshot(app, base + "_third");
            report("movement: on the stairs your body plays %s", speed_text(w).c_str());
            camera_angles(w, 0, -12);
            w.third_person = !w.third_person;
            set_flag(w, test_forward, false);
            set_flag(w, test_fire, false);
            go_to(app, 9);
        }
        break;
    default:
        break;
    }
}

// Forward stays held from step 2 to the end of step 15, so the gait alone changes: step 12 runs
// for the picture, 13 crouches, 14 walks and 15 runs.
void snow(App& app, GameWorld& w, const MovementCase& c, const std::string& base, double t)
{
    if (state.step == 12) {
        if (t > 1.1) {
            take_screenshot(app, base + "_steps");
            report("movement: running on %s: %s", c.map, w.effects_report().c_str());
            camera_angles(w, 0, -12);
            w.third_person = !w.third_person;
            w.test_turn_rate = 40;
            set_flag(w, test_jump, false);
            set_flag(w, test_crouch, true);
            state.baseline = w.footsteps;
            go_to(app, 13);
        }
        return;
    }
    if (!(step_match() > 1.5)) return;
    // Taken before the flags change, and the baseline moves in the same frame, so each footstep
    // falls into exactly one gait's count.
    const int count = int(w.footsteps - state.baseline);
    state.baseline = w.footsteps;
    set_flag(w, test_jump, false);
    set_flag(w, test_crouch, false);
    // `state.step` is still the step that just ended. Leaving 13 switches walking on for step 14;
    // leaving 14 switches it off, so step 15 runs.
    set_flag(w, test_walk, state.step == 13);
    if (state.step == 13) {
        state.crouched = count;
        go_to(app, 14);
    } else if (state.step == 14) {
        state.walking = count;
        go_to(app, 15);
    } else {
        state.running = count;
        w.test_turn_rate = 0;
        set_flag(w, test_walk, false);
        set_flag(w, test_forward, false);
        set_flag(w, test_fire, false);
        report("%s", own_footsteps_line(state.crouched, state.walking, state.running).c_str());
        go_to(app, 9);
    }
}

void bot_and_shots(App& app, GameWorld& w, double t)
{
    tlns::Server* server = app.local_server.get();
    const int32_t own = int32_t(app.session.own_id);
    switch (state.step) {
    case 20:
        if (t > 1.2) {
            // Counting starts after 1.2 s, which keeps any footsteps made while the bot is being
            // placed out of the crouch-walking count.
            state.baseline = w.others_footsteps;
            go_to(app, 21);
        }
        break;
    case 21:
    case 22:
        if (step_match() > 2) {
            const int count = int(w.others_footsteps - state.baseline);
            state.baseline = w.others_footsteps;
            if (state.step == 21) {
                state.heard_crouching = count;
                if (server) server->queue_bot_mode(own, bot_running);
                go_to(app, 22);
                break;
            }
            state.heard_running = count;
            if (server) server->queue_bot_mode(own, bot_as_before);
            report("%s", bot_footsteps_line(state.heard_crouching, state.heard_running).c_str());
            // The bot was put in front of the soldier, so a quarter turn points the burst away
            // from that spot.
            w.yaw += 90;
            w.pitch = 0;
            refill_magazine(w);
            // `magazine_line` sorts shots by their index, so the list has to be empty before the
            // trigger goes down.
            w.pellet_offsets.clear();
            set_flag(w, test_forward, false);
            set_flag(w, test_fire, true);
            go_to(app, 23);
        }
        break;
    case 23:
        if (step_match() > 3) {
            set_flag(w, test_forward, false);
            set_flag(w, test_fire, false);
            const WeaponInfo* weapon = w.slot_weapon(unsigned(w.slot));
            report("%s", magazine_line(weapon ? weapon->item_code.c_str() : "?", w.pellet_offsets).c_str());
            refill_magazine(w);
            w.pellet_offsets.clear();
            go_to(app, 24);
        }
        break;
    case 24:
        if (t < 0.05) {
            state.shots = 0;
            state.records_seen = 0;
        }
        if (state.shots < single_shots) {
            // Shots fall due at 0.8, 1.15, 1.5, 1.85 and 2.2 s. From then on the trigger is held
            // until a new record appears, then released until the next is due. Several records
            // arriving in one frame count as one shot.
            if (t > 0.8 + 0.35 * state.shots) {
                set_flag(w, test_forward, false);
                if (w.pellet_offsets.size() == state.records_seen) {
                    set_flag(w, test_fire, true);
                } else {
                    set_flag(w, test_fire, false);
                    state.records_seen = w.pellet_offsets.size();
                    ++state.shots;
                }
            }
        } else if (t > 3) {
            set_flag(w, test_forward, false);
            set_flag(w, test_fire, false);
            report("%s", single_shots_line(w.pellet_offsets).c_str());
            go_to(app, 9);
        }
        break;
    default:
        break;
    }
}

// Called once a frame. Entering the stage resets the step; later frames add their step to `played`
// before anything reads it, so the frame that starts a step is not counted in it.
void movement_row(Step& s)
{
    App& app = s.app;
    const int row = (app.autotest_step - movement_first_stage) / 10;
    // Not range-checked, so the stages that `movement_stage` accepts must not run past the table's
    // last row.
    const MovementCase& c = movement_cases[size_t(row)];
    if (s.entered)
        go_to(app, 0);
    else
        state.played += double(app.dt);
    const double t = app.frame_time - state.since;
    // The start of every picture's name in the row: row 0 gives "V0_ladder", and its first picture
    // "V0_ladder_climb".
    const std::string base = eng::format("V%d_%s", row, c.label);
    GameWorld* world = app.world.get();

    switch (state.step) {
    case 0:
        if (app.screen == Screen::lobby && t > 0.8) {
            app.session.create_room(movement_room(c));
            go_to(app, 1);
        }
        return;
    case 1:
        if (app.screen == Screen::room && t > 1.2) {
            app.session.start_game();
            go_to(app, 2);
        }
        return;
    case 2:
        if (app.screen == Screen::match && world && world->ready() && t > 2) {
            if (c.snow) {
                world->autotest_look_around();
                set_flag(*world, test_forward, true);
                world->third_person = !world->third_person;
                camera_angles(*world, 115, -32);
                go_to(app, 12);
            } else if (c.bot) {
                if (tlns::Server* server = app.local_server.get()) {
                    const int32_t own = int32_t(app.session.own_id);
                    server->queue_bots_in_front(own, bot_distance);
                    server->queue_bot_mode(own, bot_crouch_walking);
                } else {
                    error("movement: not this PC's server: no bot to listen to  <-- FAILED");
                }
                go_to(app, 20);
            } else {
                // The ladder row starts with the view pitched by 40, the stairs row with it level.
                place(app, c.spot, c.ladder ? 40.0f : 0.0f);
                set_flag(*world, test_forward, true);
                state.down_photographed = false;
                go_to(app, 3);
            }
        } else if (t > 90) {
            error("movement: %s: the match never began  <-- FAILED", c.label);
            go_to(app, 9);
        }
        return;
    case 9:
        app.leave_match();
        go_to(app, 10);
        return;
    case 10:
        if (back_to_lobby(app, t)) go_to(app, 11);
        return;
    case 11:
        if (app.screen == Screen::lobby && t > 1) advance(app, movement_first_stage + 10 * (row + 1));
        return;
    default:
        break;
    }
    // The steps in the match wait out a missing world.
    if (!world) return;
    // Steps 0 to 2 and 9 to 11 have already returned, since they must also work without a match
    // world.
    if (state.step >= 3 && state.step <= 8)
        ladder_or_stairs(app, *world, c, base, t);
    else if (state.step >= 12 && state.step <= 15)
        snow(app, *world, c, base, t);
    else if (state.step >= 20 && state.step <= 24)
        bot_and_shots(app, *world, t);
}

void movement_end(Step& s) { finish(s.app); }

} // namespace

// Only the bot row asks for a bot; the level is filled in for the others too, where the count is
// 0.
proto::RoomSettings movement_room(const MovementCase& row)
{
    proto::RoomSettings r = scenario_room(std::string("Autotest ") + row.label, 1, row.map);
    r.goal = 100;
    r.time_limit = 10;
    r.bots = row.bot ? 1 : 0;
    r.bot_level = 1;
    return r;
}

std::string magazine_line(const char* weapon, const ShotRecords& records)
{
    // Records past the thirtieth count for the last range.
    const size_t all = records.size();
    // The ranges in the text count from 1 and those passed to `mean` from 0, so shots 6-15 are
    // records 5 to 14. A burst of 12 shots shows 0.00 for the last range, meaning no shots rather
    // than perfect ones.
    return eng::format("movement: %s, a magazine held down: %zu shots, off the aim on average %.2f deg "
                       "(shots 1-5), %.2f (6-15), %.2f (16-30), at most %.2f; off the crosshair %.2f, "
                       "%.2f, %.2f, at most %.2f",
                       weapon, all, mean(records, 0, 5, false), mean(records, 5, 15, false),
                       mean(records, 15, all, false), largest(records, false), mean(records, 0, 5, true),
                       mean(records, 5, 15, true), mean(records, 15, all, true), largest(records, true));
}

std::string single_shots_line(const ShotRecords& records)
{
    return eng::format("movement: five single shots a third of a second apart: %zu fired, off the aim on "
                       "average %.2f deg",
                       records.size(), mean(records, 0, records.size(), false));
}

std::string own_footsteps_line(int crouched, int walking, int running)
{
    // Running has to be heard as well: three zeros would otherwise pass when no footsteps are
    // counted at all.
    const bool held = crouched == 0 && walking == 0 && running > 0;
    return eng::format("movement: footsteps heard in a second and a half: crouched %d, walking %d, running %d%s",
                       crouched, walking, running,
                       held ? "" : "  <-- FAILED (crouching and walking are silent; running is not)");
}

std::string bot_footsteps_line(int crouch_walking, int running)
{
    const bool held = crouch_walking == 0 && running > 0;
    return eng::format("movement: a bot's footsteps heard in two seconds: crouch-walking %d, running %d%s",
                       crouch_walking, running,
                       held ? "" : "  <-- FAILED (a crouched soldier is silent; a running one is not)");
}

int movement_step() { return state.step; }

StageCode movement_stage(int32_t stage)
{
    if (stage == movement_end_stage) return movement_end;
    // `movement_row` advances by tens from the first stage, so `movement_first_stage` must itself
    // be a multiple of ten or no row would be found. Ids in between give null.
    if (stage >= movement_first_stage && stage < movement_end_stage && stage % 10 == 0) return movement_row;
    return nullptr;
}

} // namespace tln::autotest
