// The sight test of a match: whether a viewer's eye reaches some point of a
// target's body through the map's opaque tree (glass lets sight through).
//
// A pure function of the map and the two soldiers; any thread, since a
// server map is immutable. The match keeps the sight memory and decides who
// may know where whom is; this is only the ray part.
#pragma once

#include "eng/vec3.h"

namespace tlns {

struct ServerMap;

struct SightResult {
    bool visible = false;
    float distance = 0; // between the two soldiers' positions (feet), cm
};

// Eye = viewer + eye height; the target's body is `body_height` tall. No map:
// always visible. A side eye point (a lean around a corner) counts only when
// the eye itself reaches it, so no one sees through a wall.
SightResult line_of_sight(const ServerMap* map, eng::Vec3 viewer, float eye_height,
                          eng::Vec3 target, float body_height);

} // namespace tlns
