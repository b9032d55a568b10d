// Server maps for the mode rules' tests, built in memory without a data
// folder: the arena's floor and walls (arena_fixture.h) under a world script
// of the test's own, so each test writes the spawns, bombs, zones, marks,
// crates and NPC points its mode needs. Test code.
#pragma once

#include <memory>
#include <string>

#include "data/map.h"
#include "server/maps/server_map.h"
#include "server/tests/arena_fixture.h"

namespace tlns::test {

// Null when the script does not read.
inline std::shared_ptr<const ServerMap> mode_map(const std::string& script,
                                                 const std::string& name = "arena")
{
    cv::Map map;
    map.name = name;
    std::string error;
    if (!cv::read_world_script(script, name + ".xml", map, &error)) return nullptr;
    const cv::CollisionMesh mesh = arena_mesh();
    map.geometry.vertices = mesh.vertices;
    map.geometry.indices = mesh.indices;
    map.geometry.layers = mesh.layers;
    return ServerMap::build_from(std::move(map), name, 0);
}

// A world script: the mission word, then the elements as written.
inline std::string world_script(const std::string& mission, const std::string& elements)
{
    return "<World mission=\"" + mission + "\">\n" + elements + "</World>\n";
}

inline const char* two_spawns()
{
    return R"(<SpawnTeam_Red x="-700" y="0" z="0" yaw="90" name="red_1"/>
<SpawnTeam_Blue x="700" y="0" z="0" yaw="270" name="blue_1"/>
)";
}

} // namespace tlns::test
