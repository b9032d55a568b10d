// What a loaded map suits: the game types derived from its mission word,
// objects and spawns, whether it may be played in a mode, which maps are
// horror maps, and the cannons of the pirate ship map.
//
// Pure functions over their arguments and constant tables, except that
// is_horror_map asks the pack registry about names it does not know; any
// thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/map.h"
#include "eng/vec3.h"

namespace tln {

struct MapGameTypes {
    std::string name;
    uint8_t mission = 0;     // mission kind 0..4
    int32_t bombs = 0;       // objects whose kind is "bomb"
    uint8_t objectives = 0;  // an object that is no bomb and no "silolcd" screen
    uint8_t red_spawns = 0;  // a spawn of a team other than 1
    uint8_t blue_spawns = 0; // a spawn of team 1
    uint8_t sniper = 0;
    uint8_t horror = 0;
    uint8_t horror2 = 0;
    uint8_t occupy = 0;
    uint8_t pirate = 0;
    uint8_t deathmatch = 0;

    bool operator==(const MapGameTypes&) const = default;
};

struct Cannon {
    eng::Vec3 position;
    eng::Vec3 facing; // unit
};

inline constexpr int map_cannon_count = 6;

MapGameTypes map_game_types(const cv::Map& map);
// False for a mode above 11.
bool map_supports_mode(int mode, const MapGameTypes& types);
// The four built-in horror maps by their exact lower-case names, else the
// pack registry's horror flag for the name.
bool is_horror_map(std::string_view name);
// The six cannons for exactly "pirateship"; empty for any other name.
std::span<const Cannon> map_cannons(std::string_view name);

} // namespace tln
