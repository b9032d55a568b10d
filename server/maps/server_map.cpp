/*
 * Turns a loaded map into the form that matches share: a full collision world, a second one
 * without glass, the spawn and object lists, and a navigation grid. build loads the parts needed
 * and returns null with a warning if that fails; build_from then takes the loaded map over and
 * moves its lists out. The grid comes last because it is built from the finished world and its
 * bounds.
 */
#include "server/maps/server_map.h"

#include "data/game_data.h"
#include "eng/log.h"

namespace tlns {

std::vector<uint32_t> opaque_indices(const std::vector<uint32_t>& indices,
                                     const std::vector<uint8_t>& materials)
{
    std::vector<uint32_t> kept;
    // Integer division drops a trailing partial triangle: 7 indices make 2 triangles.
    const size_t triangles = indices.size() / 3;
    kept.reserve(triangles * 3);
    for (size_t t = 0; t < triangles; ++t) {
        // A triangle beyond the end of materials has no known material and is kept as opaque.
        if (t < materials.size() && materials[t] == glass_material) continue;
        kept.insert(kept.end(), indices.begin() + std::ptrdiff_t(t * 3),
                    indices.begin() + std::ptrdiff_t(t * 3 + 3));
    }
    return kept;
}

std::shared_ptr<const ServerMap> ServerMap::build(cv1::data::GameData& data,
                                                  const std::string& name)
{
    const double started = eng::now();
    std::string error;
    std::optional<cv::Map> map =
        cv::load_map(data, name, cv::map_part_collision | cv::map_part_script, &error);
    if (!map) {
        eng::log_message(2, "Server map %s: %s", name.c_str(), error.c_str());
        return nullptr;
    }
    return build_from(std::move(*map), name, started);
}

std::shared_ptr<const ServerMap> ServerMap::build_from(cv::Map&& map, const std::string& name,
                                                       double started)
{
    auto out = std::make_shared<ServerMap>();
    ServerMap& m = *out;
    m.name = name;
    const cv::MapGeometry& g = map.geometry;
    // The loader's tree was built from these same lists; a copy is cheaper
    // than a second build.
    if (map.collision)
        m.world = *map.collision;
    else
        m.world.build(g.vertices, g.indices, g.layers);
    // world keeps the glass and opaque does not; the difference in triangles is what the log calls
    // seen through.
    const std::vector<uint32_t> kept = opaque_indices(g.indices, g.layers);
    m.opaque.build(g.vertices, kept, {});

    // Worked out before the moves below, which take the map's lists away.
    m.game_types = tln::map_game_types(map);
    m.spawns = std::move(map.spawns);
    m.objects = std::move(map.objects);
    m.evacuation_zones = std::move(map.evacuations);
    m.water_marks = std::move(map.water_marks);
    m.npc_spawns = std::move(map.npc_spawns);
    m.ammo_boxes = std::move(map.ammo_boxes);
    m.zombie_spawns = std::move(map.horror2_undead);
    m.human_spawns = std::move(map.horror2_human);
    m.bounds.min = m.world.bounds_min;
    m.bounds.max = m.world.bounds_max;
    // Splits the time in the log: from started to here is loading and collision, and the grid
    // reports its own.
    const double loaded = eng::now();

    m.nav.build(m.world, tln::MoveTuning{}, m.bounds.min, m.bounds.max, nav_column_limit);
    eng::log_message(
        1,
        "Server map %s: %zu triangles (%zu seen through), %zu spawns, nav %zu cells of "
        "%.0f cm (%zu in the largest region) in %.0f + %.0f ms",
        name.c_str(), m.world.triangles.size(),
        m.world.triangles.size() - m.opaque.triangles.size(), m.spawns.size(),
        size_t(m.nav.stats.cells), double(m.nav.stats.cell_side),
        size_t(m.nav.stats.largest_region), (loaded - started) * 1000.0, m.nav.stats.build_ms);
    return out;
}

} // namespace tlns
