// The self-test's small helpers, shared by its stage groups: steering the
// injected pad's pointer to a point of the page, putting the local soldier
// on a spot and measuring how smoothly his eye and feet travel, refilling
// the magazine, finding a scoped weapon or a weapon in a loadout, and the
// texts that describe the soldier's motion, recoil and weapon animation in
// log lines. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "eng/input/pads.h"
#include "eng/vec3.h"

namespace tln {

class App;
struct GameWorld;

namespace autotest {

// The pad the driver injects: what it holds is handed to the pad layer,
// which then reports a single test controller in exactly this state.
eng::input::PadState& injected_pad();

// Pushes the injected left stick toward a point of the 1024 x 768 classic
// page, at full strength from 160 pixels away and never weaker than 0.06;
// the buttons held stay held. True once the pad pointer is within 2.5
// pixels of the point (the stick then rests).
bool steer_pad_to(App& app, float x, float y);

struct Spot {
    eng::Vec3 point; // the feet, cm
    float yaw = 0;   // degrees
};

// The eye and feet heights' largest travel in one 1/144 s, measured from a
// placement on.
struct HeightTravel {
    double placed_at = 0;
    float start_feet = 0;
    float last_eye = 0, last_feet = 0;
    float largest_eye = 0, largest_feet = 0;
    double last_sample = 0;
};
HeightTravel& height_travel();

// Puts the local soldier there and starts a measurement; the caller primes
// the last sample's time before the first sample.
void place_at_spot(App& app, const Spot& spot, float pitch);
// One sample a frame while a measurement runs: a frame longer than 1/144 s
// counts its travel scaled down to that step, a shorter one as it is.
void sample_height_travel(App& app);

bool has_weapon(const std::array<uint16_t, 6>& loadout, uint16_t id);
// A full magazine in the current slot, and no draw, switch or reload under way.
void refill_magazine(GameWorld& world);
// The first slot whose weapon has a scope, else -1.
int first_scoped_slot(const GameWorld& world);

// "<legs> + <upper> at <speed> cm/s, legs <turn> degrees off the aim" of
// the own soldier as drawn; empty before he is drawn.
std::string speed_text(const GameWorld& world);
std::string recoil_text(const GameWorld& world);
// The first-person weapon's animation and its time in centiseconds.
std::string timing_text(const GameWorld& world);

} // namespace autotest
} // namespace tln
