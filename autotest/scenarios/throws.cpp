// The throws scenario: the frag, the flash-bang and the smoke grenade put
// into the kit's three throwing slots (the last two granted by staff first),
// a Team Deathmatch room, and the throwables cycled, the rifle taken back
// and a frag thrown, row by row of a timed table.
#include <algorithm>
#include <string>

#include "autotest/scenarios/scenario_tables.h"
#include "autotest/stages.h"
#include "client/app.h"
#include "client/world/world.h"
#include "game/proto/staff.h"
#include "game/rules/weapons.h"

namespace tln::autotest {

// A row waits, checks the slot in hand if it has a name, and only then runs its action, so the
// slot written in a row is what the rows before it brought about. T00 finds slot 0 and cycles; T01
// then expects slot 3. The row without a name makes no check and takes no picture, so its 3 is not
// read.
const std::array<ThrowRow, 9> throw_cases = {{
    {1.0, "T00_rifle_in_hand", throw_cycle, 0},
    {0.5, "T01_key4_frag", throw_cycle, 3},
    {0.5, "T02_key4_flashbang", throw_cycle, 4},
    {0.5, "T03_key4_smoke", throw_cycle, 5},
    {0.5, "T04_key4_round_to_frag", throw_rifle, 3},
    {0.5, "T05_key1_rifle", throw_nothing, 0},
    {2.4, "T06_bar_gone", throw_cycle, 0},
    {1.0, nullptr, throw_hold_grenade, 3},
    {2.5, "T07_a_frag_thrown_one_left", throw_nothing, 3},
}};

// throwables() calls through this variable, so pointing it at another function changes which
// weapons the scenario finds.
WeaponByCode throws_roster = weapon_by_code;

// Clears the draw timer, weapon_state[0], straight after a cycle or a return to the rifle, so that
// the next row does not meet a weapon still being drawn. Taking the grenade in hand leaves the
// timer alone, and throw_nothing falls through to the default.
void throw_action(GameWorld& world, int action)
{
    switch (action) {
    case throw_cycle:
        world.cycle_throwables();
        world.weapon_state[0] = 0;
        break;
    case throw_rifle:
        if (world.slot != 0) world.select_weapon(0);
        world.weapon_state[0] = 0;
        break;
    case throw_hold_grenade: world.select_grenade(); break;
    default: break;
    }
}

namespace {

constexpr uint8_t deathmatch = 1;

// Stage 1400's last SetLoadout.
double last_ask = -10;
// Stage 1402's row and when it began.
size_t row = 0;
double row_start = 0;

struct Throwables {
    const WeaponInfo* frag = nullptr;
    const WeaponInfo* flash = nullptr;
    const WeaponInfo* smoke = nullptr;
    bool found() const { return frag && flash && smoke; }
};

Throwables throwables()
{
    return {throws_roster("m67"), throws_roster("flashbang"), throws_roster("m18")};
}

// The world is tested before it is used, as the match screen alone does not prove that one exists.
bool in_play(const App& app)
{
    return app.screen == Screen::match && app.world && app.world->ready() && app.world->alive;
}

void grant(App& app, const WeaponInfo& weapon)
{
    app.session.global_staff_edit(std::to_string(app.session.account_id),
                                  proto::AccountField::grant_weapon, 0, weapon.item_code);
}

// Grants once on entry, then polls: when both granted items are owned but the kit is still wrong,
// it asks for the loadout and repeats the request no sooner than two seconds after the last. The
// stage ends when the kit read back from the profile is right, not when the request is sent.
void fill_the_kit(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    const Throwables t = throwables();
    if (!t.found()) {
        error("throws: the roster has no M67, flash-bang or M18  <-- FAILED");
        finish(app);
        return;
    }
    if (s.entered) {
        // Far enough back that the first request passes the two-second test at once, even with the
        // frame time at 0.
        last_ask = -10;
        grant(app, *t.flash);
        grant(app, *t.smoke);
    }
    const std::array<uint16_t, 6>& kit = session.profile.loadout.weapons;
    const bool right = kit[3] == t.frag->id && kit[4] == t.flash->id && kit[5] == t.smoke->id;
    const bool owned = session.owns_item(t.flash->id) && session.owns_item(t.smoke->id);
    if (!right && owned && app.frame_time - last_ask > 2.0) {
        // A copy of the present loadout, so slots 0 to 2 go back unchanged.
        Loadout wanted = session.profile.loadout;
        wanted.weapons[3] = t.frag->id;
        wanted.weapons[4] = t.flash->id;
        wanted.weapons[5] = t.smoke->id;
        session.set_loadout(session.profile.force, wanted);
        last_ask = app.frame_time;
    }
    if (right && app.screen == Screen::lobby && s.waited(1.0)) {
        report("throws: the kit carries the %s, the %s and the %s", t.frag->name.c_str(),
               t.flash->name.c_str(), t.smoke->name.c_str());
        proto::RoomSettings room;
        room.name = "Autotest throws";
        room.mode = deathmatch;
        room.map = app.options.map.empty() ? "killhouse" : app.options.map;
        room.time_limit = 5;
        room.bots = 0;
        session.create_room(room);
        // The stages do not run in numeric order: 1400, 1403, 1401, then 1402.
        advance(app, 1403);
    } else if (s.waited(20.0)) {
        error("throws: the three throwables never came into the kit (%s; cells %u %u %u)  <-- FAILED",
              owned ? "owned" : "not owned", unsigned(kit[3]), unsigned(kit[4]), unsigned(kit[5]));
        finish(app);
    }
}

void start_the_match(Step& s)
{
    App& app = s.app;
    if (app.screen == Screen::room && s.waited(1.5)) {
        app.session.start_game();
        advance(app, 1401);
    } else if (s.waited(15.0)) {
        error("throws: the room never opened  <-- FAILED");
        finish(app);
    }
}

void look_around(Step& s)
{
    App& app = s.app;
    if (in_play(app) && s.waited(3.0)) {
        app.world->autotest_look_around();
        advance(app, 1402);
    } else if (s.waited(40.0)) {
        error("throws: the match never began  <-- FAILED");
        finish(app);
    }
}

void throw_rows(Step& s)
{
    App& app = s.app;
    if (s.entered) {
        row = 0;
        row_start = app.frame_time;
    }
    // Also stops a call after the last row, when row equals the table's size, from reading past
    // its end.
    if (!app.world || row >= throw_cases.size()) return;
    const ThrowRow& r = throw_cases[row];
    if (!(app.frame_time - row_start > r.wait)) return;
    GameWorld& world = *app.world;
    if (r.name) {
        const int32_t slot = world.slot;
        // The clamp serves the look-up alone, where a negative slot would turn into a huge
        // unsigned one; the check still compares the slot as it stands.
        const WeaponInfo* held = world.slot_weapon(unsigned(std::clamp(slot, 0, 5)));
        const bool right = slot == r.slot;
        const std::string wanted = right ? "" : ", wanted " + std::to_string(r.slot);
        check(right, "throws: %s: cell %d in hand (%s)%s", r.name, int(slot),
              held ? held->name.c_str() : "nothing", wanted.c_str());
        take_screenshot(app, r.name);
    }
    throw_action(world, r.action);
    ++row;
    // Waits count from the row before, so one late frame delays the later rows but does not
    // shorten their waits.
    row_start = app.frame_time;
    if (row >= throw_cases.size()) finish(app);
}

} // namespace

StageCode throws_stage(int32_t stage)
{
    switch (stage) {
    case 1400: return fill_the_kit;
    case 1403: return start_the_match;
    case 1401: return look_around;
    case 1402: return throw_rows;
    default: return nullptr;
    }
}

} // namespace tln::autotest
