// What the cannon, knife and throws scenarios are made of, apart from their
// stage code: the yaw rule the cannon's views are set up with, the timed
// rows the knife and throws stages step through, and the roster look-up the
// throws stage finds its three throwables with. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tln {

struct WeaponInfo;
struct GameWorld;

namespace autotest {

// The whole degree 0..359 whose facing (sin a, cos a) lies closest to the
// horizontal direction (x, z): the first such degree on ties, 0 for a zero
// direction.
int yaw_facing(float x, float z);

// One timed row: `wait` seconds after the previous row, a named row logs
// and photographs, then every row acts.
struct KnifeRow {
    double wait;
    const char* name; // null: neither logged nor photographed
    int action;       // a KnifeAction
};
enum KnifeAction : int {
    knife_nothing = 0,
    knife_trigger = 1, // trigger held, forward off
    knife_release = 2, // both off
    knife_run = 3,     // forward held, trigger off
    knife_let_go = 4,  // both off
    knife_outside = 5, // the third-person view toggled, seen from (50, -8)
    knife_front = 6,   // the third-person view from (165, -6)
};
extern const std::array<KnifeRow, 22> knife_cases;

struct ThrowRow {
    double wait;
    const char* name;
    int action;   // a ThrowAction
    int32_t slot; // the slot that should be in hand when the row is named
};
enum ThrowAction : int {
    throw_nothing = 0,
    throw_cycle = 1,        // the next loaded throwable, no draw wait
    throw_rifle = 2,        // slot 0, no draw wait
    throw_hold_grenade = 3, // the first grenade with one left, in its hold pose
};
extern const std::array<ThrowRow, 9> throw_cases;

// The knife table's and the throws table's actions on the match world.
void knife_action(GameWorld& world, int action);
void throw_action(GameWorld& world, int action);

// How the throws stage finds its weapons by code: the built-in roster,
// replaced by tests that need one without them.
using WeaponByCode = const WeaponInfo* (*)(std::string_view code);
extern WeaponByCode throws_roster;

} // namespace autotest
} // namespace tln
