/*
 * Boils a loaded map down to a small set of flags and answers from them which modes it can host.
 * Control runs in two stages: map_game_types reads the objects, spawns and mission word once, and
 * map_supports_mode then needs only the mode number and that result. The two lookups by name stand
 * apart from the flags and compare names exactly.
 */
#include "game/rules/maps.h"

#include "eng/text.h"
#include "game/pack/registry.h"

namespace tln {
namespace {

constexpr Cannon pirate_cannons[map_cannon_count] = {
    {{-1400.0f, 1032.0f, -2050.0f}, {-1.0f, 0.0f, 0.0f}},
    {{1400.0f, 1032.0f, -2050.0f}, {1.0f, 0.0f, 0.0f}},
    {{-5500.0f, 2.5f, -225.0f}, {1.0f, 0.0f, 0.0f}},
    {{-5500.0f, 2.5f, -3500.0f}, {1.0f, 0.0f, 0.0f}},
    {{5500.0f, 2.5f, -225.0f}, {-1.0f, 0.0f, 0.0f}},
    {{5500.0f, 2.5f, -3500.0f}, {-1.0f, 0.0f, 0.0f}},
};

constexpr std::string_view builtin_horror_maps[] = {"villagehorror", "nervegashorror",
                                                    "shanghaihorror", "plasmahorror"};

} // namespace

MapGameTypes map_game_types(const cv::Map& map)
{
    MapGameTypes t;
    t.name = map.name;
    for (const cv::MapObject& object : map.objects) {
        if (eng::to_lower(object.kind) == "bomb")
            ++t.bombs;
        else if (eng::to_lower(object.name).find("silolcd") == std::string::npos)
            t.objectives = 1;
    }
    // A team value other than 1 counts as red, so one such spawn is enough to set red_spawns.
    for (const cv::MapSpawn& spawn : map.spawns) {
        if (spawn.team == 1)
            t.blue_spawns = 1;
        else
            t.red_spawns = 1;
    }
    t.horror2 = !map.horror2_undead.empty() && !map.horror2_human.empty();
    // The suffix test is case-sensitive, unlike the mission word.
    const std::string_view name = map.name;
    // Horror 2 data wins over the name, so the two horror flags are never both set. A name of just
    // "horror" has six characters and does not count.
    if (!t.horror2) t.horror = name.size() > 6 && name.ends_with("horror");

    const std::string mission = eng::to_lower(map.mission);
    t.sniper = mission == "sniper" || name == "artcenter";
    // A mission whose objects or spawns are lacking leaves mission at 0. "destroy" without a bomb
    // ends that way, and mode 0 then refuses the map.
    if (mission == "occupy") {
        t.occupy = 1;
    } else if (mission == "escape") {
        if (t.red_spawns) t.mission = 3;
    } else if (mission == "pirateship") {
        t.pirate = 1;
    } else if (mission == "deathmatch") {
        t.deathmatch = 1;
    } else if (mission == "dual") {
        if (t.objectives && t.red_spawns && t.blue_spawns) t.mission = 4;
    } else if (mission == "takeback") {
        if (t.objectives && t.red_spawns) t.mission = 2;
    } else if (mission == "destroy" || mission == "destory") {
        if (t.bombs >= 1) t.mission = 1;
    }
    return t;
}

bool map_supports_mode(int mode, const MapGameTypes& t)
{
    const bool plain = !t.horror && !t.horror2 && !t.pirate;
    switch (mode) {
    case 0:
        return plain && t.mission != 0;
    case 3:
        return t.sniper != 0;
    case 6:
        return t.horror != 0;
    case 7:
        // Mode 7 shuts out only the horror maps, so unlike the plain modes it accepts the pirate
        // map.
        return !t.horror && !t.horror2;
    case 9:
        return t.occupy != 0;
    case 10:
        return t.horror2 != 0;
    case 11:
        return t.pirate != 0;
    case 1:
    case 2:
    case 4:
    case 5:
    case 8:
        return plain;
    default:
        return false;
    }
}

bool is_horror_map(std::string_view name)
{
    for (std::string_view horror : builtin_horror_maps)
        if (name == horror) return true;
    const pack::PackMap* map = pack::registry_map_by_name(name);
    return map != nullptr && map->night;
}

std::span<const Cannon> map_cannons(std::string_view name)
{
    if (name == "pirateship") return pirate_cannons;
    return {};
}

} // namespace tln
