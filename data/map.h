// A loaded Corvane map, as far as the rules that are shared by client and
// server read it: its name, its mission word, its object instances, its
// spawns and the two Horror Mode 2 spawn lists. The map loader fills it;
// the game-type rules only read it.
//
// A plain value type; no shared state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eng/vec3.h"

namespace cv {

struct MapObject {
    std::string kind; // for example "bomb"
    std::string name;
};

struct MapSpawn {
    uint8_t team = 0; // 1 is the blue side; any other value the red side
    eng::Vec3 position;
    float yaw = 0.0f; // degrees
};

struct Map {
    std::string name;
    std::string mission; // the mission word as the map's data spells it
    std::vector<MapObject> objects;
    std::vector<MapSpawn> spawns;
    // Horror Mode 2: the undead side's and the humans' spawns; either may be
    // empty.
    std::vector<MapSpawn> horror2_undead;
    std::vector<MapSpawn> horror2_human;
};

} // namespace cv
