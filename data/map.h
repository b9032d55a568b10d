// A loaded Corvane map: its world script (spawns, objectives, sun, light
// values, lamps, zones), its collision geometry with one layer byte per
// triangle and the tree built from it, and what the client draws (the
// visual model and the pictures it names), plus the map list of the area
// library.
//
// Maps are found by name in the area library: a key whose file name is
// "cv_m_<stem>.map" is the map <stem>, or "x-<id>-<stem>" below a pack
// folder "x/<id>/". The ".map" file marks the map; beside it lie the world
// script "<...>.xml", the collision "<...>_c.cft" and the visuals
// "<...>.wld" (stand-in layouts: data/stand_in.h and the world script
// below). Loading reads through the data root, whose lock serialises its
// libraries; a loaded map is a plain value, shared read-only afterwards.
//
// World script (XML, elements at any depth, names without regard to case):
//   root               mission="<word>", picture="<loading picture>"
//   SpawnTeam_Red, SpawnTeam_Blue, SpawnPersonal, SpawnZM2_Zombie,
//   SpawnZM2_Human     x y z yaw name
//   MissionObjectData  type file x y z ax ay az sector
//   EvacuationData     team (1 blue) x y z radius
//   WaterMarkPos       name x y z radius
//   NpcSpawnPos, AmmoboxSpawnPos   x y z
//   Sun, SunTravel     x y z
//   Light              values="six numbers"
//   Lamp               x y z dx dy dz s1 s2 beam color (0xRRGGBB or decimal)
//   Zone               x0 y0 z0 x1 y1 z1 active
// A missing number is 0 (a lamp's direction (0, -1, 0)); a number that
// does not read, or is not finite, fails the load.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/model.h"
#include "eng/collision.h"
#include "eng/vec3.h"

namespace cv1::data {
class GameData;
}

namespace cv {

struct MapObject {
    std::string kind; // the object's type, for example "bomb"
    std::string name; // its file name
    eng::Vec3 position{};
    eng::Vec3 angles{};
    std::string sector{};
};

struct MapSpawn {
    uint8_t team = 0; // 0 team 0 (red), 1 the other team (blue), 2 personal
    eng::Vec3 position;
    float yaw = 0.0f; // degrees
    std::string name{};
};

struct MapEvacuation {
    uint8_t blue = 0;
    eng::Vec3 position;
    float radius = 0.0f;
};

struct MapWaterMark {
    std::string name;
    eng::Vec3 position;
    float radius = 0.0f;
};

struct MapLamp {
    eng::Vec3 position;
    eng::Vec3 direction{0.0f, -1.0f, 0.0f}; // unit
    float size1 = 0.0f;                     // cm
    float size2 = 0.0f;
    uint8_t beam = 0;
    uint32_t color = 0xFFFFFF; // 0xRRGGBB
};

struct MapZone {
    eng::Vec3 min;
    eng::Vec3 max;
    uint8_t active = 0;
};

// The collision mesh: three floats a vertex (cm, y up), three indices a
// triangle, one layer byte a triangle.
struct MapGeometry {
    std::vector<eng::Vec3> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> layers;

    // A tree whose triangle layers are the layer bytes.
    static void build_collision(const MapGeometry& geometry, eng::CollisionTree& tree);
};

inline constexpr int map_part_visuals = 1;
inline constexpr int map_part_collision = 2;
inline constexpr int map_part_script = 4;

struct Map {
    std::string name;
    std::string mission; // the mission word as the map's data spells it
    std::string loading_picture;
    std::vector<MapObject> objects;
    std::vector<MapSpawn> spawns; // red, then blue, then personal
    // Horror Mode 2: the undead side's and the humans' spawns; either may be
    // empty.
    std::vector<MapSpawn> horror2_undead;
    std::vector<MapSpawn> horror2_human;
    std::vector<MapEvacuation> evacuations;
    std::vector<MapWaterMark> water_marks;
    std::vector<eng::Vec3> npc_spawns;
    std::vector<eng::Vec3> ammo_boxes;

    MapGeometry geometry;
    std::shared_ptr<const eng::CollisionTree> collision; // null without geometry

    eng::Vec3 sun{-0.35f, -0.85f, 0.4f}; // the way sunlight travels
    eng::Vec3 sun_travel{-0.35f, -0.85f, 0.4f};
    float light[6] = {0.75f, 0.72f, 0.66f, 0.55f, 0.55f, 0.58f};
    eng::Vec3 bounds_min{1e30f, 1e30f, 1e30f}; // of the geometry and visuals
    eng::Vec3 bounds_max{-1e30f, -1e30f, -1e30f};
    std::vector<MapLamp> lamps;
    std::vector<MapZone> zones;

    std::vector<ModelTexture> textures;   // the pictures the visuals name
    std::shared_ptr<const Model> visuals; // null when the map has none
};

struct MapListEntry {
    std::string name;  // canonical
    std::string file;  // key of the ".map" file
    std::string title; // the stem; the application may take a better one
    uint8_t flag = 0;  // 1: the world script (".xml") lies beside it
};

// "x-<id>-<stem>" for a key below "x/<id>/", else "<stem>"; the stem is the
// file name without "cv_m_" and without its extension.
std::string canonical_map_name(std::string_view key);
// The maps in key order; a later key of an already listed name is left out.
std::vector<MapListEntry> list_maps(cv1::data::GameData& data);
// Parts: 4 the world script, 2 the collision geometry and its tree, 1 the
// visuals and their picture list; 7 everything. A map without visuals still
// loads. On failure no map, and the reason in *error.
std::optional<Map> load_map(cv1::data::GameData& data, std::string_view name, int parts,
                            std::string* error = nullptr);
// Reads the collision file "<...>_c.cft" beside the map key into the map's
// geometry.
bool read_map(cv1::data::GameData& data, std::string_view map_key, Map& map, std::string* error);
// Reads the world script text into the map.
bool read_world_script(std::string_view text, std::string_view file, Map& map, std::string* error);
// Twice the mean brightness of every 4th pixel of every 4th row, over the
// pixels at least 0.02 bright, of every picture the map names; -1 for none.
float load_map_textures(cv1::data::GameData& data, const Map& map);

} // namespace cv
