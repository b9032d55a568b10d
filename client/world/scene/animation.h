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
#include <string_view>

#include "client/world/world.h"
#include "data/model.h"

namespace tln {

// Finds a motion of this soldier's model by its name, null when missing.
using MotionFinder = std::function<const cv::ModelAnimation*(std::string_view name)>;

// One row of the melee motion table: the motions of a melee weapon that has
// its own, by the weapon's model key.
struct MeleeMotion {
    const char* key;
    const char* hold;   // names its take and wait motions
    const char* strike; // names its swing
};

// Null when the key names no row.
const MeleeMotion* melee_row(std::string_view key);
std::span<const MeleeMotion> melee_motion_table();

// "u_" + the two-digit upper-body group of the held weapon + "_".
std::string upper_group_prefix(const WeaponInfo* weapon);

// Poses the soldier's model (which must be set) for this frame: updates his
// animation state and fills his pose, node matrices and skin palette.
// `weapon` is the catalog record of the weapon in his hand, null for none
// or an unknown id.
void animate_soldier_pose(GameWorld::Soldier& soldier, const WeaponInfo* weapon,
                          const MotionFinder& find, double now, float dt);

} // namespace tln
