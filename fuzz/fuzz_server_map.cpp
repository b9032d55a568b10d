// A server map from a stranger's collision bytes: the stand-in reader, both
// trees and the navigation grid, with a small column limit so one input stays
// quick. No crash; the grid keeps its column limit and its own invariants.
#include <cstdint>
#include <cstdlib>

#include "data/map.h"
#include "data/stand_in.h"
#include "game/nav/nav_grid.h"
#include "server/maps/server_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cv::CollisionMesh mesh;
    if (cv::read_collision_file(data, size, mesh) != cv1::data::Status::ok) return 0;
    eng::CollisionTree world;
    world.build(mesh.vertices, mesh.indices, mesh.layers);
    eng::CollisionTree opaque;
    opaque.build(mesh.vertices, tlns::opaque_indices(mesh.indices, mesh.layers), {});
    if (opaque.triangles.size() > world.triangles.size()) abort();

    constexpr uint32_t limit = 400;
    tln::NavGrid grid;
    grid.build(world, tln::MoveTuning{}, world.bounds_min, world.bounds_max, limit);
    if (grid.cells.empty()) return 0;
    const uint64_t columns = uint64_t(grid.columns_x) * uint64_t(grid.columns_z);
    if (columns > 2 * limit + 1 || grid.column_start.size() != columns + 1) abort();
    if (grid.cells.size() > columns * 8 || grid.column_start.back() != grid.cells.size()) abort();
    for (const tln::NavLink& l : grid.links)
        if (l.target >= grid.cells.size()) abort();
    size_t in_regions = 0;
    for (const std::vector<int32_t>& r : grid.regions)
        in_regions += r.size();
    if (in_regions != grid.cells.size()) abort();
    const tln::NavCell& c = grid.cells[size / 7 % grid.cells.size()];
    if (grid.cell_at({c.x, c.y, c.z}) < 0) abort();
    grid.cells_within({c.x, c.y, c.z}, -1, 50, 500, 200);
    return 0;
}
