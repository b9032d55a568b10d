// Soldier animation: poses one soldier for the frame from his replicated
// state. A dead soldier plays one death motion; a living one plays a leg
// motion chosen from his movement and an upper-body motion chosen from his
// weapon and actions on the two halves of the skeleton; then the legs turn
// toward the direction of travel, the spine turns back and bends to the aim
// pitch, and a captain's head grows. The result is the node world matrices
// and the skin palette the soldier draw uses.
//
// Main thread (any one thread per soldier): the upper/lower node sets are
// per-thread buffers refilled on every call, so nothing is allocated once the
// buffers have grown. Reads no clock; the caller passes `now` (application
// clock) and the frame time.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/model.h"
#include "eng/mat4.h"
#include "eng/vec3.h"

namespace tln {

struct WeaponInfo;

// What the animation keeps of one soldier between frames. Motion names are
// the full names ("u_05_wait"); empty names choose freely on the next frame.
struct SoldierAnimation {
    std::string leg_motion;
    float leg_time = 0.0f;
    std::string upper_motion;
    float upper_time = 0.0f;
    float leg_turn = 0.0f; // degrees, 0 = legs face where he aims
    bool was_grounded = false; // on the ground or a ladder last frame
    bool was_crouched = false;
    double jump_at = -10.0;
    double crouch_at = -10.0;
    double weapon_at = -10.0;
    uint16_t weapon = 0xFFFF; // the weapon seen last frame, 0xFFFF none
    std::string death_motion;
    double death_at = -10.0;
};

// What the animation reads of a soldier for one frame.
struct SoldierMotionInput {
    uint32_t id = 0;
    bool alive = false;
    uint16_t flags = 0; // soldier state bits (tln::proto::soldier_*)
    eng::Vec3 velocity; // cm/s
    float yaw = 0.0f;   // degrees
    float pitch = 0.0f; // aim pitch, degrees
    uint16_t weapon = 0xFFFF;
    const WeaponInfo* weapon_info = nullptr; // catalog record of `weapon`, if any
    uint16_t deaths = 0;
    bool undead = false;  // wears an "undead:" model
    bool captain = false; // the mode's captain mark
    double last_shot = -10.0;
    double burst_start = -10.0;
    uint32_t shots = 0; // one per shot seen
};

// The pose buffers a soldier keeps: local transform per node, node world
// matrices, skin palette.
struct SoldierPose {
    std::vector<eng::Mat4> pose;
    std::vector<eng::Mat4> world;
    std::vector<eng::Mat4> skin;
};

// Finds a motion of this soldier's model by its name, null when missing.
using MotionFinder = std::function<const cv::ModelAnimation*(std::string_view name)>;

// One row of the melee motion table: the motions of a melee weapon that has
// its own, by the weapon's model key.
struct MeleeMotions {
    const char* model;
    const char* hold;   // names its take and wait motions
    const char* strike; // names its swing
};

// Null when the key names no row.
const MeleeMotions* melee_motions(std::string_view model);
std::span<const MeleeMotions> melee_motion_table();

// "u_" + the two-digit upper-body group of the held weapon + "_".
std::string upper_group_prefix(const WeaponInfo* weapon);

// Poses `model` for this frame: updates `state`, fills `out`.
void animate_soldier_pose(const cv::Model& model, const SoldierMotionInput& in,
                          SoldierAnimation& state, SoldierPose& out, const MotionFinder& find,
                          double now, float dt);

} // namespace tln
