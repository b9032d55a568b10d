// The arena's own spawns and objects on its floor fenced all round (the
// bot arena's walls): without a fence, bots strafing in a fight step off the
// floor's edge and fall for the rest of the match. For the benchmarks that
// run rooms of bots.
#pragma once

#include <memory>
#include <string>

#include "server/maps/server_map.h"
#include "server/match/match.h"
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

// A Team Deathmatch of 15 Normal bots on the arena, no goal and an hour's
// limit, so that it never ends while measured.
inline void bot_room_settings(tln::proto::RoomSettings& settings)
{
    settings.mode = 1;
    settings.map = "arena";
    settings.max_players = 16;
    settings.bots = 15;
    settings.bot_level = 1;
    settings.goal = 0;
    settings.time_limit = 60;
}

// Its one human is on the observers' side and sends nothing. The map goes
// in after the start, which asks the server's (empty) map cache.
inline void start_watched(tlns::Match& match, double now, std::shared_ptr<const tlns::ServerMap> map)
{
    tlns::MatchPlayer& human = match.players[1];
    human.id = 1;
    human.account_id = 7001;
    human.name = "Watcher";
    human.team = 3;
    human.loaded = 1;
    match.start(now);
    match.map = std::move(map);
}
