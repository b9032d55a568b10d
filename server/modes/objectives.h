// The small rules of the mode objectives that need no match: reach, the
// side present at a stronghold, capped side scores, the pace of the mode state and the share of a
// blast. The objectives themselves are members of the match (match/match.h, modes/objectives.cpp). Pure
// functions; any thread.
#pragma once

#include "eng/collision.h"
#include "eng/vec3.h"
#include <cstdint>

namespace tlns {

// The distance in x and z.
float horizontal_distance(eng::Vec3 a, eng::Vec3 b);
// Within `reach` horizontally and `height` in y.
bool within_reach(eng::Vec3 player, eng::Vec3 object, float reach, float height);
// 0 when only red players stand at a stronghold, 1 only blue, 2 none or both.
uint8_t stronghold_presence(uint32_t red, uint32_t blue);
// Scores and counts stop at 65535.
uint16_t add_capped(uint16_t value, uint32_t add);
// Whether the mode state goes out now: 0.1 s after the last while the
// picture changes, 1 s after it otherwise.
bool mode_state_due(bool dirty, double since_sent);
// What a blast of `damage` within `radius` leaves at a body point: less with
// distance down to a fifth, halved when the world hides the point from just
// above the centre; below 0 when the point is out of the blast. `world` may
// be null (no server map).
float blast_amount(eng::Vec3 centre, eng::Vec3 body, float damage, float radius,
                   const eng::CollisionTree* world);

} // namespace tlns
