// The server map "pirateship" for the cannon tests, built in memory: only
// what the six cannons of the map's rows need around them. Test code (the
// benchmarks use it too).
//
//   deck      y 1032, x -1600..1600, z -2400..-1700: the two upper cannons
//             (x -1400 facing -x, x 1400 facing +x) and both teams' spawns
//   hull      a wall at x 2400 (z -2600..-1500, 0..2000 high) in front of
//             the deck's right cannon
//   shores    two floors at y 0, x -6000..6000, z -700..250 and
//             z -3900..-3100, where the four lower cannons face each other
//   cover     a wall at x 0 across the near shore, 300 high
//
// Nothing lies under the open sea west of the deck: a ball fired from the
// left cannon falls for ever. Two water marks give the strongholds.
#pragma once

#include <memory>
#include <string>

#include "data/map.h"
#include "server/maps/server_map.h"
#include "server/tests/arena_fixture.h"

namespace tlns::test {

inline constexpr float pirate_deck_y = 1032.0f;
inline constexpr float pirate_hull_x = 2400.0f;
inline constexpr float pirate_cover_x = 0.0f;

inline cv::CollisionMesh pirate_mesh()
{
    ArenaMesh m;
    m.floor(-1600, -2400, 1600, -1700, pirate_deck_y);
    m.wall_z(pirate_hull_x, -2600, -1500, 2000);
    m.floor(-6000, -700, 6000, 250, 0);
    m.floor(-6000, -3900, 6000, -3100, 0);
    m.wall_z(pirate_cover_x, -700, 250, 300);
    return m.mesh;
}

inline const char* pirate_script()
{
    return R"(<World mission="pirateship">
  <SpawnTeam_Red x="-1200" y="1032" z="-2200" yaw="90" name="red_1"/>
  <SpawnTeam_Blue x="1200" y="1032" z="-2200" yaw="270" name="blue_1"/>
  <WaterMarkPos name="red_a" x="-3000" y="0" z="-225" radius="200"/>
  <WaterMarkPos name="blue_a" x="3000" y="0" z="-3500" radius="200"/>
</World>
)";
}

// Built once for the whole binary; null when the script does not read.
inline std::shared_ptr<const ServerMap> pirate_ship_map()
{
    static const std::shared_ptr<const ServerMap> built = [] {
        cv::Map map;
        map.name = "pirateship";
        std::string error;
        if (!cv::read_world_script(pirate_script(), "pirateship.xml", map, &error))
            return std::shared_ptr<const ServerMap>();
        const cv::CollisionMesh mesh = pirate_mesh();
        map.geometry.vertices = mesh.vertices;
        map.geometry.indices = mesh.indices;
        map.geometry.layers = mesh.layers;
        return ServerMap::build_from(std::move(map), "pirateship", 0);
    }();
    return built;
}

} // namespace tlns::test
