// The knife scenario: the weapon "--weapon" names brought into the kit
// (bought by a staff grant first when it is not owned), a Team Deathmatch
// room in the third-person view, and the knife swung at rest, running and
// from outside, row by row of a timed table.
#include <string>

#include "autotest/aids.h"
#include "autotest/scenarios/scenario_tables.h"
#include "autotest/stages.h"
#include "client/app.h"
#include "client/world/world.h"
#include "game/proto/staff.h"
#include "game/rules/weapons.h"

namespace tln::autotest {

// Gets the wanted weapon into the kit, opens a match and then plays this table against it. Each
// row waits its seconds from the row before, takes its picture if it has a name, and only then
// does its action, so a picture shows the result of an earlier row's action. The actions work by
// setting the world's test move flags and test camera, which stay set until another row changes
// them; the last row therefore lets go of everything. The waits add up to about 13.5 s.
const std::array<KnifeRow, 22> knife_cases = {{
    {1.6, "K00_knife_at_rest", knife_trigger},
    {0.12, "K01_first_swing_out", knife_release},
    {0.22, "K02_first_swing_through", knife_nothing},
    {0.9, "K03_at_rest_again", knife_trigger},
    {0.12, "K04_second_swing_out", knife_release},
    {0.22, "K05_second_swing_through", knife_nothing},
    {0.9, nullptr, knife_trigger},
    {0.12, "K06_third_swing_out", knife_release},
    {1.2, nullptr, knife_run},
    {1.0, "K07_running", knife_let_go},
    {0.5, "K08_stopping", knife_nothing},
    {1.2, nullptr, knife_outside},
    {0.8, "K09_outside_at_rest", knife_trigger},
    {0.12, "K10_outside_swing_out", knife_release},
    {0.22, "K11_outside_swing_through", knife_nothing},
    {0.9, nullptr, knife_trigger},
    {0.12, "K12_outside_second_swing", knife_release},
    {0.9, nullptr, knife_front},
    {0.6, "K13_front_at_rest", knife_trigger},
    {0.15, "K14_front_swing", knife_release},
    {0.8, nullptr, knife_run},
    {0.8, "K15_outside_running", knife_let_go},
}};

// Firing and running exclude each other: each clears the other's flag as it sets its own, and a
// release clears both. Other bits in the flags are left alone.
void knife_action(GameWorld& world, int action)
{
    switch (action) {
    case knife_trigger:
        world.test_move_flags = uint8_t((world.test_move_flags & ~test_forward) | test_fire);
        break;
    case knife_release:
    case knife_let_go:
        world.test_move_flags = uint8_t(world.test_move_flags & ~(test_forward | test_fire));
        break;
    case knife_run:
        world.test_move_flags = uint8_t((world.test_move_flags & ~test_fire) | test_forward);
        break;
    case knife_outside:
        // A toggle, not a set: the outside view depends on the match being in first person here,
        // and a second such row would switch back.
        world.third_person = !world.third_person;
        world.test_camera_yaw = 50;
        world.test_camera_pitch = -8;
        break;
    case knife_front:
        world.test_camera_yaw = 165;
        world.test_camera_pitch = -6;
        break;
    default: break;
    }
}

namespace {

constexpr uint8_t deathmatch = 1;
constexpr int32_t knife_slot = 2;
constexpr int most_tries = 6;

// Stage 1300's tries at getting the weapon into the kit.
int tries = 0;
// Far enough below zero for the 2 s gap to be over at once, even at frame time 0.
double last_try = -10;
bool asked = false;
// Stage 1302's row and when it began.
size_t row = 0;
double row_start = 0;

// The last built-in weapon whose name is the "--weapon" text, byte for byte.
const WeaponInfo* wanted_weapon(const App& app)
{
    const std::string& name = app.options.weapon;
    if (name.empty()) return nullptr;
    const WeaponInfo* found = nullptr;
    for (const WeaponInfo& w : weapons())
        if (w.item_code == name) found = &w;
    return found;
}

// The world pointer is tested before it is used, so this may be asked on any screen and answers
// false when there is no world.
bool in_play(const App& app)
{
    return app.screen == Screen::match && app.world && app.world->ready() && app.world->alive;
}

// Alternates between two requests. An owned weapon not yet asked for is put in the kit; otherwise
// it is granted, which also clears the asked mark. Starting without the weapon, try 1 grants it
// and try 2 puts it in its slot. If it is owned and asked for but still not carried, the next try
// grants it again and the one after asks for the kit again.
void try_for_weapon(App& app, const WeaponInfo& weapon)
{
    Session& session = app.session;
    const bool owned = session.owns_item(weapon.id);
    // A copy: only the weapon's own slot is changed in it, and the rest of the kit is sent back as
    // it was.
    Loadout kit = session.profile.loadout;
    const int slot = kit.slot_of(weapon.id);
    const char* verb = nullptr;
    if (owned && !asked) {
        kit.weapons[size_t(slot)] = weapon.id;
        session.set_loadout(session.profile.force, kit);
        asked = true;
        verb = "asked for in the kit";
    } else {
        session.global_staff_edit(std::to_string(session.account_id),
                                  proto::AccountField::grant_weapon, 0, weapon.item_code);
        asked = false;
        verb = "given";
    }
    ++tries;
    last_try = app.frame_time;
    report("knife: try %d: the %s %s, %s; kit slot %u holds %u; %u SP", tries, weapon.name.c_str(),
           owned ? "owned" : "not owned", verb, unsigned(slot),
           unsigned(session.profile.loadout.weapons[size_t(slot)]), unsigned(session.profile.sp));
}

void make_room(App& app)
{
    proto::RoomSettings room;
    room.name = "Autotest knife";
    room.mode = deathmatch;
    room.map = app.options.map.empty() ? "killhouse" : app.options.map;
    room.time_limit = 5;
    room.third_person = 1;
    room.bots = 0;
    app.session.create_room(room);
    advance(app, 1303);
}

void bring_the_knife(Step& s)
{
    App& app = s.app;
    if (s.entered) {
        tries = 0;
        last_try = -10;
        asked = false;
    }
    const WeaponInfo* weapon = wanted_weapon(app);
    const bool carried = weapon && has_weapon(app.session.profile.loadout.weapons, weapon->id);
    // More than 2 s between tries gives the server time to answer. Six tries from 0.5 s on span a
    // little over 10 s, which leaves the last one several seconds before the 20 s timeout.
    if (weapon && !carried && s.waited(0.5) && app.frame_time - last_try > 2.0 &&
        tries < most_tries)
        try_for_weapon(app, *weapon);
    // Without a wanted weapon the scenario goes straight on with the kit as it is. The room is
    // made only from the lobby, and the carried test reads the session's profile, so it turns true
    // on a step after the request has taken effect.
    if ((!weapon || carried) && app.screen == Screen::lobby && s.waited(1.0)) {
        if (weapon)
            report("knife: carrying the %s (%s)", weapon->name.c_str(), weapon->item_code.c_str());
        make_room(app);
    } else if (s.waited(20.0)) {
        error("knife: the %s never came into the kit  <-- FAILED",
              weapon ? weapon->name.c_str() : "blade");
        finish(app);
    }
}

void start_the_match(Step& s)
{
    App& app = s.app;
    if (app.screen == Screen::room && s.waited(1.5)) {
        app.session.start_game();
        advance(app, 1301);
    } else if (s.waited(15.0)) {
        error("knife: the room never opened  <-- FAILED");
        finish(app);
    }
}

// Leaves the soldier with the knife slot selected before the table starts, because the rows only
// press fire and never choose a weapon.
void draw_the_knife(Step& s)
{
    App& app = s.app;
    if (in_play(app) && s.waited(3.0)) {
        GameWorld& world = *app.world;
        world.autotest_look_around();
        if (world.slot != knife_slot) world.select_weapon(knife_slot);
        world.weapon_state[0] = 0; // no draw wait before the first swing
        advance(app, 1302);
    } else if (s.waited(40.0)) {
        error("knife: the match never began  <-- FAILED");
        finish(app);
    }
}

// Plays at most one row per step. The clock restarts at the time a row really ran, so lateness is
// carried forward and the waits are least times, not fixed moments. For example, the trigger goes
// down in row 0, row 1 photographs the swing at least 0.12 s later and releases, and row 2
// photographs it at least 0.22 s after that.
void swing(Step& s)
{
    App& app = s.app;
    if (s.entered) {
        row = 0;
        row_start = app.frame_time;
    }
    // The row bound also makes steps after the last row do nothing, so the table is never read
    // past its end.
    if (!app.world || row >= knife_cases.size()) return;
    const KnifeRow& r = knife_cases[row];
    if (!(app.frame_time - row_start > r.wait)) return;
    GameWorld& world = *app.world;
    if (r.name) {
        report("knife: %s: view %s; body %s; %d swings", r.name, timing_text(world).c_str(),
               speed_text(world).c_str(), int(world.shots_fired));
        take_screenshot(app, r.name);
    }
    knife_action(world, r.action);
    ++row;
    row_start = app.frame_time;
    if (row >= knife_cases.size()) finish(app);
}

} // namespace

// Runs 1300, 1303, 1301, 1302: the room is made at the end of 1300 and the match is started in
// 1303.
StageCode knife_stage(int32_t stage)
{
    switch (stage) {
    case 1300: return bring_the_knife;
    case 1303: return start_the_match;
    case 1301: return draw_the_knife;
    case 1302: return swing;
    default: return nullptr;
    }
}

} // namespace tln::autotest
