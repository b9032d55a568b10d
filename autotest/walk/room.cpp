// The main walk's room: making it (its map and mode, the packs' map, gun
// and character, the weapon "--weapon" names bought or carried), the room
// page on the way to the shop, and starting the match once the players
// expected are there and the weapon is carried.
#include <algorithm>

#include <imgui.h>

#include "autotest/aids.h"
#include "autotest/walk/start_walk.h"
#include "client/app.h"
#include "game/pack/registry.h"
#include "game/rules/weapons.h"

namespace tln::autotest::walk {

namespace {

// Looks in the session's own list, so a purchase counts only once its id shows up there.
// start_match relies on this to decide whether to buy again.
bool owns_weapon(const Session& session, uint16_t id)
{
    return std::find(session.owned_weapons.begin(), session.owned_weapons.end(), id) !=
           session.owned_weapons.end();
}

// The pack's first character, or null when the packs add none.
const pack::PackForce* first_pack_character()
{
    const pack::Registry& r = pack::registry();
    // The pointer leads into the registry itself, not to a copy, so it is good only while that
    // list stays unchanged.
    return r.forces.empty() ? nullptr : &r.forces.front();
}

// Replaces one weapon in a copy of the current loadout, at the index slot_of gives for it, and
// sends the whole loadout back for the force now in use. The other slots keep what they held.
void carry(Session& session, const WeaponInfo& weapon)
{
    Loadout loadout = session.profile.loadout;
    loadout.weapons[size_t(loadout.slot_of(weapon.id))] = weapon.id;
    session.set_loadout(session.profile.force, loadout);
    report("carrying the %s (%s)", weapon.name.c_str(), weapon.item_code.c_str());
}

void buy_weapon(Session& session, const WeaponInfo& weapon)
{
    // Only a balance below the price recharges: 900 against a price of 1000 does, exactly 1000
    // does not.
    if (session.profile.sp < weapon.price) session.recharge_sp();
    session.buy(shop_weapon, weapon.id, 0);
}

// The weapons "--weapon" names and the packs add, by name byte for byte:
// a pack's weapon of the same name comes later and wins.
const WeaponInfo* weapon_named(const std::string& name)
{
    const WeaponInfo* found = nullptr;
    // The loop runs to the end on purpose: stopping at the first match would return the earlier
    // weapon of a shared name.
    for (const WeaponInfo* w : weapons_with_packs())
        if (w->item_code == name) found = w;
    return found;
}

} // namespace

// The mode of the room: the first of Team Deathmatch, Pirate Mode, Horror
// Mode 2, Horror Mode, Occupy and Team Battle whose maps hold the map.
uint8_t room_mode(App& app, const std::string& map)
{
    // The order decides for a map that several modes hold: one listed under both 11 and 9 gets 11.
    static constexpr uint8_t modes[] = {1, 11, 10, 6, 9, 0};
    for (uint8_t mode : modes) {
        const std::vector<std::string> maps = app.maps_for_mode(mode, false);
        if (std::find(maps.begin(), maps.end(), map) != maps.end()) return mode;
    }
    // A map that none of these modes lists still gets a mode, so the caller needs no failure case.
    return 1;
}

// Everything is fixed except the map, the mode derived from it, and night, which comes from the
// make-room dialog's state.
proto::RoomSettings room_settings(App& app, const std::string& map)
{
    proto::RoomSettings room;
    room.name = "Autotest room";
    room.password.clear();
    room.mode = room_mode(app, map);
    room.map = map;
    room.max_players = 16;
    room.goal = 100;
    room.time_limit = 10;
    room.third_person = 0;
    room.observers = 1;
    room.join_in_progress = 1;
    room.balance_teams = 1;
    room.night = app.ui->make_room.night;
    room.bots = 0;
    room.bot_level = 1;
    room.no_sniper = 0;
    room.clan_match = 0;
    room.clan_names[0].clear();
    room.clan_names[1].clear();
    return room;
}

void make_room(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    if (!s.waited(1.0)) return;
    take_screenshot(app, "07_make_room");

    // Local copies, since the packs' picks below may replace them while app.options stays as
    // given.
    std::string map = room_map(app);
    std::string weapon = app.options.weapon;
    if (app.options.packs) {
        const pack::Registry& packs = pack::registry();
        const pack::PackForce* character = first_pack_character();
        if (packs.maps.empty() && packs.weapons.empty() && !character)
            error("--packs, and this server has none  <-- FAILED");
        // A map given in the options outranks the packs' first one.
        if (app.options.map.empty() && !packs.maps.empty()) map = packs.maps.front().id;
        // An explicit weapon ends this loop at once. Otherwise the first pack weapon whose code
        // starts with "x/" is taken: codes a/1, x/2, x/3 give the second. The prefix is tested on
        // code, but item_code is stored, because weapon_named compares that.
        for (const WeaponInfo& w : packs.weapons) {
            if (!weapon.empty()) break;
            if (w.code.starts_with("x/")) weapon = w.item_code;
        }
        if (weapon.empty() && !packs.weapons.empty()) weapon = packs.weapons.front().item_code;
        // Only the purchase happens here; room_shown puts the character on after checking that it
        // is owned.
        if (character && !session.owns_force(character->info.id))
            session.buy(shop_force, character->info.id, 0);
        report("packs: the map %s (%s), the gun %s, the character %s", map.c_str(),
               app.map_title(map).c_str(), weapon.c_str(),
               character ? character->info.name : "none");
    }

    // Must follow the packs' choice above, since the mode is looked up from the final map.
    const proto::RoomSettings room = room_settings(app, map);
    app.ui->make_room_open = false;
    // ImGui closes the popup being built at the time of the call, so this step has to run inside
    // that popup's scope.
    ImGui::CloseCurrentPopup();

    if (!weapon.empty()) {
        if (const WeaponInfo* w = weapon_named(weapon)) {
            if (owns_weapon(session, w->id)) {
                carry(session, *w);
            } else {
                buy_weapon(session, *w);
                report("buying the %s (%s) to carry it", w->name.c_str(), w->item_code.c_str());
            }
        } else {
            error("no weapon %s", weapon.c_str());
        }
    }
    session.create_room(room);
    next_stage(app);
}

void room_shown(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    if (app.screen != Screen::room || !s.waited(1.5)) return;
    const pack::PackForce* character = app.options.packs ? first_pack_character() : nullptr;
    if (character) {
        if (session.owns_force(character->info.id))
            session.set_loadout(character->info.id, session.profile.loadout);
        else
            error("the pack's character was not bought  <-- FAILED");
    }
    take_screenshot(app, "08_room");
    app.ui->back_screen = Screen::room;
    app.go(Screen::shop);
    advance(app, 9);
}

// Each call does at most one purchase or loadout change, then restarts the clock and returns, so
// the waits above count anew. The match starts on the first pass with nothing left to do. The
// progress between passes lives in walk_once().
void start_match(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    if (app.screen != Screen::room || !s.waited(0.6)) return;
    // With 4 expected and 2 seats this holds until 35 seconds have passed, then goes on with
    // whoever is there. Without a room it does not wait.
    if (session.room && app.options.expect > int(session.room->seats.size()) && !s.waited(35.0))
        return;
    const std::string& name = app.options.weapon;
    WalkOnce& once = walk_once();
    if (!name.empty() && !once.weapon_carried) {
        for (const WeaponInfo& w : weapons()) {
            if (w.item_code != name) continue;
            if (!owns_weapon(session, w.id)) {
                // After three repeat purchases the weapon is given up, and the walk goes on to the
                // match without it.
                if (once.buy_again_count >= 3) continue;
                ++once.buy_again_count;
                buy_weapon(session, w);
                report("buying the %s (%s) again", w.name.c_str(), w.item_code.c_str());
                restart_clock(app);
                s.watchdog = false;
                return;
            }
            if (has_weapon(session.profile.loadout.weapons, w.id)) continue;
            carry(session, w);
            restart_clock(app);
            // Keeps later passes out of the loop, so the loadout is sent at most once even if it
            // does not yet show the weapon.
            once.weapon_carried = true;
            s.watchdog = false;
            return;
        }
    }
    session.start_game();
    advance(app, 11);
}

} // namespace tln::autotest::walk
