// The arena's own spawns and objects on its floor fenced all round (the
// bot arena's walls): without a fence, bots strafing in a fight step off the
// floor's edge and fall for the rest of the match. For the benchmarks that
// run rooms of bots.
#pragma once

#include <memory>
#include <string>

#include "server/maps/server_map.h"
#include "server/tests/bot_room.h"
#include "server/tests/mode_map_fixture.h"

inline std::shared_ptr<const tlns::ServerMap> fenced_arena()
{
    cv::Map map;
    std::string error;
    if (!cv::read_world_script(tlns::test::arena_script(), "arena.xml", map, &error)) return nullptr;
    const cv::CollisionMesh mesh = tlns::test::bot_arena_mesh();
    map.geometry.vertices = mesh.vertices;
    map.geometry.indices = mesh.indices;
    map.geometry.layers = mesh.layers;
    return tlns::ServerMap::build_from(std::move(map), "arena", 0);
}
