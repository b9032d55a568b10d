// The movement and combat rules that the client's prediction of its own
// soldier and the server's match and bots share: body heights and the eye
// point by stance, one fixed-time movement step against the map's collision
// tree, the ground below a point, fall damage, the hit test of a shot
// against a soldier's three hit boxes, wall thickness and penetration, and
// the cannon's blast, ball flight and aiming arc.
//
// Both ends step a soldier with the same code, the same tuning and dt = 1/64
// s, and reach bit-identical states from the same inputs: nothing here reads
// a clock, draws a random number or keeps state of its own. MoveState lives
// with the caller and is changed only by Movement::step; everything else is
// a pure function. Any thread; the collision tree is only queried.
//
// Units: centimetres, seconds, degrees; y is up and a yaw of 0 faces +z.
#pragma once

#include <cstdint>

#include "eng/collision.h"
#include "eng/vec3.h"
#include "game/rules/maps.h"
#include "game/rules/weapons.h"

namespace tln {

struct MoveTuning {
    float radius = 18;
    float stand_height = 178;
    float crouch_height = 141;
    float tuck_height = 118;
    float stand_eye = 164;
    float crouch_eye = 127;
    float step_height = 45;
    float run_speed = 770;
    float back_factor = 0.82f;
    float walk_factor = 0.55f;
    float crouch_factor = 0.45f;
    float accelerate = 14;
    float air_control = 1600;
    float friction = 5.2f;
    float stop_speed = 200;
    float gravity = 2000;
    float jump_speed = 688;
    float max_fall_speed = 4000;
    float crouch_time = 0.15f;
    float walkable = 0.68f;
    float ladder_speed = 300;
    float ladder_reach = 4;
    float ladder_reach_air = 14;
    float ladder_below = 48;
    float ladder_jump = 220;
    float ladder_delay = 0.35f;
};

struct MoveState {
    eng::Vec3 pos; // the feet
    eng::Vec3 vel;
    uint8_t on_ground = 0;
    uint8_t crouching = 0;
    uint8_t jump_held = 0;
    uint8_t on_ladder = 0;
    uint8_t tucked = 0;
    float crouch_blend = 0;
    float tuck_blend = 0;
    float ladder_timer = 0;
    eng::Vec3 ladder_normal;

    bool operator==(const MoveState&) const = default;
};

inline constexpr uint16_t move_jump = 0x04;
inline constexpr uint16_t move_crouch = 0x08;
inline constexpr uint16_t move_walk = 0x10;

struct MoveInput {
    float yaw = 0;
    float pitch = 0;
    float move[2] = {0, 0}; // forward, sideways
    uint16_t buttons = 0;   // move_jump, move_crouch, move_walk
};

struct MoveResult {
    bool jumped = false;
    bool landed = false;
    float landing_speed = 0; // cm/s, positive
    bool took_ladder = false;
    bool climbed = false; // moved along a ladder by more than 0.01 cm
};

// The stance code of the messages: bit 1 crouching, bit 2 on the ground; a
// crouching soldier off the ground is tucked.
inline constexpr uint8_t stance_crouched = 0x02;
inline constexpr uint8_t stance_on_ground = 0x04;

float stance_height(const MoveTuning& tuning, uint8_t stance);

struct EyeOffset {
    float height = 0;   // of the eye above the feet
    float lowering = 0; // of the tucked legs
};

struct Stance {
    // The eye height of a stance code.
    static float height(const MoveTuning& tuning, uint8_t stance);
    static EyeOffset eye_offset(const MoveTuning& tuning, float crouch, float tuck);
    static eng::Vec3 eye_point(const MoveTuning& tuning, const MoveState& state);
};

struct Movement {
    // Non-finite angles, move values, speed factors and times count as 0;
    // the speed factor is held to 0..4 and dt to 0..1/8 s, so no input can
    // carry the body through a wall in one sweep or poison the state.
    static MoveResult step(MoveState& state, const MoveInput& input, const MoveTuning& tuning,
                           const eng::CollisionTree& tree, float dt, float speed_factor);
};

// The climb of a step between two positions, for smoothing the view; 0 for
// a slope or a drop that is no step.
float step_height(const MoveTuning& tuning, eng::Vec3 from, eng::Vec3 to);
// The feet on the ground under `point`, or `point` when the body cannot be
// placed there.
eng::Vec3 ground_below(const MoveTuning& tuning, const eng::CollisionTree& tree, eng::Vec3 point);
// `modifier` is the wearer's fall-damage stat in percent.
int fall_damage(float modifier, float height);

// Zones of the hit test and of the damage rules.
inline constexpr int zone_head = 1;
inline constexpr int zone_body = 2;
inline constexpr int zone_arms = 4;
inline constexpr int zone_legs = 5;

// `inverse_direction` holds 1 / direction per axis, 1e30 where that part is
// 0. On a hit nearer than `distance` both outputs are replaced.
bool hit_soldier(eng::Vec3 origin, eng::Vec3 inverse_direction, eng::Vec3 soldier_pos,
                 uint8_t stance, const MoveTuning& tuning, float& distance, int& zone);

int penetration_limit(const WeaponInfo& weapon);
// -1 when the walls are thicker than `limit`.
float wall_thickness(const eng::CollisionTree& tree, eng::Vec3 from, eng::Vec3 to, float limit);
float penetration_factor(float thickness, float limit);

int blast_damage(float distance);
eng::Vec3 cannon_ball_position(eng::Vec3 start, eng::Vec3 velocity, float t);
eng::Vec3 cannon_aim(const Cannon& cannon, eng::Vec3 direction);

} // namespace tln
