// A map as the game server needs it: collision for movement, shots and sight,
// the map script's spawns and objectives, its game types and the navigation
// grid for bots.
//
// Built once per map name by the map cache on a build thread of its own,
// which touches nothing shared but the data root (that has its own lock);
// immutable afterwards, so every match reads it without a lock through its
// shared pointer to a const map.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/map.h"
#include "eng/collision.h"
#include "game/nav/nav_grid.h"
#include "game/rules/maps.h"
#include "game/rules/movement.h"

namespace cv1::data {
class GameData;
}

namespace tlns {

// The material byte of see-through triangles.
inline constexpr uint8_t glass_material = 7;
// What bounds the navigation grid of any map, however large.
inline constexpr uint32_t nav_column_limit = 250000;

struct ServerMap {
    struct Box {
        eng::Vec3 min{1e30f, 1e30f, 1e30f};
        eng::Vec3 max{-1e30f, -1e30f, -1e30f};
    };

    std::string name;
    eng::CollisionTree world;         // every triangle with its material byte
    eng::CollisionTree opaque;        // less the glass, without materials
    std::vector<cv::MapSpawn> spawns; // red, then blue, then personal
    Box bounds;
    tln::NavGrid nav;
    tln::MapGameTypes game_types;
    std::vector<cv::MapObject> objects;
    std::vector<cv::MapEvacuation> evacuation_zones;
    std::vector<cv::MapWaterMark> water_marks;
    std::vector<eng::Vec3> npc_spawns;
    std::vector<eng::Vec3> ammo_boxes;
    std::vector<cv::MapSpawn> zombie_spawns;
    std::vector<cv::MapSpawn> human_spawns;

    // Null, with the reason logged, when the map does not load.
    static std::shared_ptr<const ServerMap> build(cv1::data::GameData& data,
                                                  const std::string& name);
    // The part after loading, on a map loaded with collision and script;
    // `started` is the clock when loading began.
    static std::shared_ptr<const ServerMap> build_from(cv::Map&& map, const std::string& name,
                                                       double started);
};

// The triangles of the index list less those whose material is glass; an
// incomplete last triangle is left out, triangles past the end of the
// materials are kept.
std::vector<uint32_t> opaque_indices(const std::vector<uint32_t>& indices,
                                     const std::vector<uint8_t>& materials);

} // namespace tlns
