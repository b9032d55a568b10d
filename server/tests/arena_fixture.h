// The server maps' test folder: the data library's fixture plus, in
// area/a09.cvf, an arena built for the grid and the sight tests and a few
// maps that must not build. Test code (also used by the benchmarks).
//
//   arena        a 20 m floor with: a solid wall (x -10..10, z -300..300,
//                300 high), a glass wall (layer 7, z = 600, x -300..300),
//                a ramp up to a 100 cm ledge, a bridge deck at 300 over a
//                street, a crouch tunnel (ceiling at 150); both spawn
//                groups, two "bomb" objects, escape zones, water marks,
//                ammunition boxes and NPC points
//   flatarena    a script and a collision file without triangles
//   badmagic     a collision file of foreign bytes
//   shortcol     a collision file cut short
//   badindex     a triangle naming a vertex past the list
//   nanvertex    a vertex that is not finite
//   badscript    a world script that is no XML
//   arenatakeback, arenaescape, arenadual, arenaoccupy, arenapirate
//                the arena under those mission words, with an item object
//                and four pirate marks (red_a, mid, blue_b, red_b)
//   arenabare    the arena's floor with spawns and nothing else
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "data/stand_in.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "server/tests/temp_folder.h"

namespace tlns::test {

struct ArenaMesh {
    cv::CollisionMesh mesh;

    void quad(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d, uint8_t layer)
    {
        const uint32_t base = uint32_t(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), {a, b, c, d});
        mesh.indices.insert(mesh.indices.end(),
                            {base, base + 1, base + 2, base, base + 2, base + 3});
        mesh.layers.insert(mesh.layers.end(), {layer, layer});
    }
    void floor(float x0, float z0, float x1, float z1, float y, uint8_t layer = 8)
    {
        quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, layer);
    }
    void underside(float x0, float z0, float x1, float z1, float y)
    {
        quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, 8);
    }
    // A wall along z at x (both faces one quad: rays hit either side).
    void wall_z(float x, float z0, float z1, float height, uint8_t layer = 8)
    {
        quad({x, 0, z0}, {x, height, z0}, {x, height, z1}, {x, 0, z1}, layer);
    }
    void wall_x(float z, float x0, float x1, float height, uint8_t layer = 8)
    {
        quad({x0, 0, z}, {x1, 0, z}, {x1, height, z}, {x0, height, z}, layer);
    }
};

inline cv::CollisionMesh arena_mesh()
{
    ArenaMesh m;
    m.floor(-1000, -1000, 1000, 1000, 0);
    // The solid wall: two faces and a top, the faces looking out, so that a
    // shot through it enters by one and leaves by the other (20 cm).
    m.wall_z(-10, 300, -300, 300);
    m.wall_z(10, -300, 300, 300);
    m.floor(-10, -300, 10, 300, 300);
    // The glass wall.
    m.wall_x(600, -300, 300, 300, 7);
    // A ramp from x 500 (y 0) to x 700 (y 100), then a ledge to x 900.
    m.quad({500, 0, -900}, {500, 0, -700}, {700, 100, -700}, {700, 100, -900}, 8);
    m.floor(700, -900, 900, -700, 100);
    m.wall_z(900, -900, -700, 100);
    // The bridge deck over the street at x -900..-500.
    m.floor(-900, -200, -500, 200, 300);
    m.underside(-900, -200, -500, 200, 290);
    // The crouch tunnel.
    m.underside(-900, 700, -700, 900, 150);
    m.floor(-900, 700, -700, 900, 160);
    return m.mesh;
}

inline const char* arena_script()
{
    return R"(<World mission="destroy">
  <SpawnTeam_Red x="-700" y="0" z="0" yaw="90" name="red_1"/>
  <SpawnTeam_Blue x="700" y="0" z="0" yaw="270" name="blue_1"/>
  <SpawnTeam_Red x="-700" y="0" z="100" yaw="90" name="red_2"/>
  <SpawnPersonal x="0" y="0" z="800" yaw="0" name="solo_1"/>
  <SpawnTeam_Blue x="700" y="0" z="100" yaw="270" name="blue_2"/>
  <MissionObjectData type="bomb" file="bomb_a" x="-400" y="0" z="-400" sector="A"/>
  <MissionObjectData type="bomb" file="bomb_b" x="400" y="0" z="400" sector="B"/>
  <EvacuationData team="1" x="0" y="0" z="-800" radius="150"/>
  <EvacuationData team="0" x="0" y="0" z="800" radius="100"/>
  <WaterMarkPos name="pool" x="300" y="0" z="-300" radius="90"/>
  <NpcSpawnPos x="50" y="0" z="-500"/>
  <AmmoboxSpawnPos x="-50" y="0" z="500"/>
  <AmmoboxSpawnPos x="60" y="0" z="500"/>
</World>
)";
}

// The arena under another mission word, with one object that is no bomb
// (the item of the take-back, dual and Occupy maps) and, in place of the
// single pool, the four pirate marks red_a, mid, blue_b and red_b.
inline std::string mission_arena_script(const std::string& mission)
{
    std::string script = arena_script();
    script.replace(script.find("destroy"), 7, mission);
    const std::string pool = "  <WaterMarkPos name=\"pool\" x=\"300\" y=\"0\" z=\"-300\" radius=\"90\"/>\n";
    script.replace(script.find(pool), pool.size(),
                   "  <MissionObjectData type=\"box\" file=\"case\" x=\"0\" y=\"0\" z=\"-600\"/>\n"
                   "  <WaterMarkPos name=\"red_a\" x=\"-500\" y=\"0\" z=\"500\" radius=\"200\"/>\n"
                   "  <WaterMarkPos name=\"mid\" x=\"0\" y=\"0\" z=\"300\" radius=\"100\"/>\n"
                   "  <WaterMarkPos name=\"blue_b\" x=\"500\" y=\"0\" z=\"-500\" radius=\"200\"/>\n"
                   "  <WaterMarkPos name=\"red_b\" x=\"-500\" y=\"0\" z=\"-500\" radius=\"200\"/>\n");
    return script;
}

// The arena's floor alone: no objects, zones, marks or NPC points.
inline const char* bare_arena_script()
{
    return R"(<World mission="destroy">
  <SpawnTeam_Red x="-700" y="0" z="0" yaw="90" name="red_1"/>
  <SpawnTeam_Blue x="700" y="0" z="0" yaw="270" name="blue_1"/>
</World>
)";
}

inline std::string bytes_text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

inline std::vector<cvtest::FixtureFile> arena_files()
{
    const std::string script = arena_script();
    const std::string arena = bytes_text(cv::write_collision_file(arena_mesh()));
    cv::CollisionMesh bad_index = arena_mesh();
    bad_index.indices[4] = uint32_t(bad_index.vertices.size());
    cv::CollisionMesh nan_vertex = arena_mesh();
    nan_vertex.vertices[2].y = NAN;
    std::vector<cvtest::FixtureFile> files;
    auto map = [&](const std::string& name, const std::string& xml, const std::string& collision) {
        const std::string folder = "cv_m_" + name + "\\cv_m_" + name;
        files.push_back({folder + ".map", "MAP " + name});
        files.push_back({folder + ".xml", xml});
        files.push_back({folder + "_c.cft", collision});
    };
    map("arena", script, arena);
    map("flatarena", script, bytes_text(cv::write_collision_file({})));
    map("badmagic", script, "NOTACOLLISIONFILE-----------");
    map("shortcol", script, arena.substr(0, arena.size() / 2));
    map("badindex", script, bytes_text(cv::write_collision_file(bad_index)));
    map("nanvertex", script, bytes_text(cv::write_collision_file(nan_vertex)));
    map("badscript", "<World><Spawns", arena);
    // For the mode objectives.
    map("arenatakeback", mission_arena_script("takeback"), arena);
    map("arenaescape", mission_arena_script("escape"), arena);
    map("arenadual", mission_arena_script("dual"), arena);
    map("arenaoccupy", mission_arena_script("occupy"), arena);
    map("arenapirate", mission_arena_script("pirateship"), arena);
    map("arenabare", bare_arena_script(), arena);
    return files;
}

inline bool write_arena_folder(const std::string& folder)
{
    return cvtest::write_corvane_fixture(folder) &&
           cvtest::write_plain_archive(folder + "/area/a09.cvf", arena_files());
}

// One arena folder for the whole binary, written at its first use; empty
// when it could not be written.
inline const std::string& shared_arena_folder()
{
    static TempFolder folder;
    static const std::string path =
        write_arena_folder(folder.path()) ? folder.path() : std::string();
    return path;
}

} // namespace tlns::test
