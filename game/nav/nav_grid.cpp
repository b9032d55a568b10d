/*
 * Turns a map's collision tree into cells, links and regions, and answers queries about position,
 * distance and reachability on the result. NavGrid::build sizes the raster and hands a Builder the
 * grid to fill in a fixed order: floors finds the cells, link_all collects links as pending pairs,
 * flatten packs them per source cell, and find_regions groups the cells those links join. Each
 * step reads what the one before it wrote, with cell indices as the shared currency. The queries
 * rely on column_start for finding cells by place and on first_link with link_count for following
 * links.
 */
#include "game/nav/nav_grid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "eng/log.h"

namespace tln {

namespace {

// tuning_value indexes the block by position, so adding or removing a value must be matched here
// and in its clamp to 25.
static_assert(sizeof(MoveTuning) == 26 * sizeof(float), "the tuning block is 26 floats");

// Index 0 is radius and the rest count on from it in declaration order. An index outside 0 to 25
// gives the first or last value instead of reading past the block.
float tuning_value(const MoveTuning& tuning, int index)
{
    const float* values = &tuning.radius;
    return values[std::clamp(index, 0, 25)];
}

// The fraction is the share of the cast that was covered before contact, so 1 means the whole way
// was free.
bool blocked(const eng::CollisionHit& hit)
{
    return hit.fraction < 1.0f;
}

// Working state of a single build. It holds the grid by reference and writes straight into it, so
// it must not outlive the build call.
struct Builder {
    NavGrid& grid;
    const eng::CollisionTree& world;
    const MoveTuning& tuning;
    // Step height plus 2 cm, set by build. Floors that differ by up to L count as level for
    // linking, and up to 2L may still be walked if the ground between them helps.
    float L = 0;
    eng::Vec3 clearance_half;
    float clearance_lift = 0; // floor to the clearance box's centre
    struct Pending {
        uint32_t source;
        NavLink link;
    };
    // Links wait here in the order they are found, because walk and drop also add links whose
    // source is the other cell, while the grid needs each cell's links side by side.
    std::vector<Pending> pending;

    int32_t column(int i, int j) const { return j * grid.columns_x + i; }
    bool inside(int i, int j) const
    {
        return i >= 0 && j >= 0 && i < grid.columns_x && j < grid.columns_z;
    }
    // The cells of a column are the half-open range from first to last, empty when both are equal.
    // The range is valid once floors has filled column_start to its end.
    uint32_t first(int32_t col) const { return grid.column_start[size_t(col)]; }
    uint32_t last(int32_t col) const { return grid.column_start[size_t(col) + 1]; }

    // The floor height is passed apart from the cell so that drop can place the box over a lower
    // cell at the height of the ledge.
    eng::Vec3 above(const NavCell& c, float floor) const
    {
        return {c.x, floor + clearance_lift, c.z};
    }
    // A box that already starts in geometry counts as blocked too, whatever fraction the sweep
    // reports.
    bool sweep_free(eng::Vec3 from, eng::Vec3 to) const
    {
        const eng::CollisionHit hit = world.sweep(from, to, clearance_half);
        return !blocked(hit) && !hit.started_inside;
    }
    void add(uint32_t from, uint32_t to, uint8_t kind) { pending.push_back({from, {to, kind}}); }

    bool has_cell_near(int32_t col, float y1, float y2) const
    {
        for (uint32_t k = first(col); k < last(col); ++k)
            if (std::fabs(grid.cells[k].y - y1) <= L && std::fabs(grid.cells[k].y - y2) <= L)
                return true;
        return false;
    }

    // Casts down each column's centre, restarting 1 cm below each hit, so stacked floors come out
    // top down. At most eight surfaces are looked at, and those rejected as too steep or too
    // cramped use up a ray as well. The loop order must match column(), since column_start depends
    // on cells being appended column by column.
    void floors(float top, float bottom)
    {
        const float R = tuning.radius;
        const float N = tuning.walkable;
        for (int j = 0; j < grid.columns_z; ++j)
            for (int i = 0; i < grid.columns_x; ++i) {
                grid.column_start[size_t(column(i, j))] = uint32_t(grid.cells.size());
                const float x = grid.origin.x + (float(i) + 0.5f) * grid.cell_side;
                const float z = grid.origin.z + (float(j) + 0.5f) * grid.cell_side;
                float start = top;
                for (int ray = 0; ray < 8 && start > bottom; ++ray) {
                    const eng::CollisionHit hit = world.ray_cast({x, start, z}, {x, bottom, z});
                    if (!blocked(hit)) break;
                    const float h = hit.point.y;
                    start = h - 1.0f;
                    if (hit.normal.y < N) continue;
                    // The lower bound of 0.2 keeps the division below from blowing up if the
                    // walkable limit admits very steep ground.
                    const float n = std::max(0.2f, hit.normal.y);
                    // On a slope the uphill corner of the square body box would dig into the
                    // ground, so the box is raised by the slope's tangent times the half diagonal,
                    // about 1.42 R, plus 2 cm. With a normal y of 0.8 the tangent is 0.6 / 0.8 =
                    // 0.75, so R = 20 gives 21.3 + 2 = 23.3 cm; flat ground gives just 2.
                    const float lift =
                        std::sqrt(std::max(0.0f, 1.0f - n * n)) * R * 1.42f / n + 2.0f;
                    const eng::Vec3 base{x, h + lift, z};
                    uint8_t crouch_only = 0;
                    const BodyChoice stand{};
                    const BodyChoice crouch{true, 0};
                    // Crouching is tried once standing has failed. If neither body fits, the
                    // surface gives no cell, but the search goes on below it.
                    if (world.overlap(body_centre(tuning, base, stand),
                                      body_half_extents(tuning, stand))) {
                        if (world.overlap(body_centre(tuning, base, crouch),
                                          body_half_extents(tuning, crouch)))
                            continue;
                        crouch_only = 1;
                    }
                    NavCell cell;
                    cell.x = x;
                    // The bare floor height is stored, not the lifted base used for the overlap
                    // tests.
                    cell.y = h;
                    cell.z = z;
                    cell.crouch_only = crouch_only;
                    grid.cells.push_back(cell);
                }
            }
        // The extra last entry closes the range of the final column, so last() needs no special
        // case.
        grid.column_start.back() = uint32_t(grid.cells.size());
    }

    // The ground between two floors must carry a soldier across.
    bool midpoint_floor(const NavCell& a, const NavCell& b) const
    {
        const float high = std::max(a.y, b.y);
        const float low = std::min(a.y, b.y);
        const float mx = (a.x + b.x) * 0.5f;
        const float mz = (a.z + b.z) * 0.5f;
        const eng::CollisionHit hit = world.ray_cast({mx, high + L, mz}, {mx, low - (L + 10), mz});
        return blocked(hit) && hit.normal.y >= tuning.walkable &&
               std::fabs(hit.point.y - a.y) <= L && std::fabs(hit.point.y - b.y) <= L;
    }

    // Joins a cell to the neighbour column's floor closest in height, both ways. The caller must
    // have checked that the neighbour column is inside the grid.
    void walk(uint32_t c, int i, int j, int di, int dj, bool straight)
    {
        const NavCell& cell = grid.cells[c];
        const float y = cell.y;
        const int32_t next = column(i + di, j + dj);
        int64_t best = -1;
        float best_dy = 0;
        for (uint32_t k = first(next); k < last(next); ++k) {
            const float dy = std::fabs(grid.cells[k].y - y);
            // On equal height differences the later cell wins, which is the lower floor as columns
            // run top down.
            if (dy <= 2 * L && (best < 0 || dy <= best_dy)) {
                best = k;
                best_dy = dy;
            }
        }
        if (best >= 0) {
            const NavCell& b = grid.cells[size_t(best)];
            bool free = sweep_free(above(cell, y), above(b, b.y));
            // A diagonal step also needs floor in both columns beside it, near both heights, so
            // that a path does not cut across a corner over a hole.
            if (free && di != 0 && dj != 0)
                free = has_cell_near(column(i + di, j), y, b.y) &&
                       has_cell_near(column(i, j + dj), y, b.y);
            // A neighbour floor that exists but is obstructed ends the attempt; the column beyond
            // is not tried past it.
            if (!free) return;
            if (best_dy > L && !midpoint_floor(cell, b)) return;
            add(c, uint32_t(best), nav_walk);
            add(uint32_t(best), c, nav_walk);
            return;
        }
        // With no floor within 2L next door, a straight direction may bridge that one column, for
        // instance where its centre was too cramped or steep to yield a cell.
        if (!straight || !inside(i + 2 * di, j + 2 * dj)) return;
        const int32_t far = column(i + 2 * di, j + 2 * dj);
        for (uint32_t k = first(far); k < last(far); ++k) {
            const NavCell& b = grid.cells[k];
            if (std::fabs(b.y - y) > L) continue;
            if (!sweep_free(above(cell, y), above(b, b.y))) continue;
            const float high = std::max(y, b.y);
            const float low = std::min(y, b.y);
            const float mx = (cell.x + b.x) * 0.5f;
            const float mz = (cell.z + b.z) * 0.5f;
            const eng::CollisionHit hit =
                world.ray_cast({mx, high + L, mz}, {mx, high + L - (2 * L + 10), mz});
            // Something must still lie under the middle, no deeper than L below the lower end, or
            // the link would cross a gap. Its slope is not tested.
            if (!blocked(hit) || hit.point.y < low - L) continue;
            add(c, k, nav_walk);
            add(k, c, nav_walk);
            return;
        }
    }

    // The highest cell of the column between L and 400 cm below y; `near`
    // tells whether the column has a floor within 2L of y.
    int64_t drop_target(int32_t col, float y, bool& near) const
    {
        near = false;
        int64_t found = -1;
        for (uint32_t k = first(col); k < last(col); ++k) {
            const float below = y - grid.cells[k].y;
            if (std::fabs(below) <= 2 * L) near = true;
            if (below > L && below <= 400 &&
                (found < 0 || grid.cells[k].y > grid.cells[size_t(found)].y))
                found = k;
        }
        return found;
    }

    // Adds a one-way link down a ledge and, for low ledges, the jump back up. The neighbour column
    // must be inside the grid.
    void drop(uint32_t c, int i, int j, int di, int dj)
    {
        const NavCell& cell = grid.cells[c];
        const float y = cell.y;
        const int32_t next = column(i + di, j + dj);
        bool near = false;
        int64_t d = drop_target(next, y, near);
        if (d < 0) {
            // A floor near this height next door means the ground carries on, so there is no ledge
            // to look past. Otherwise the column beyond is tried, which steps over one without a
            // usable cell.
            if (near && first(next) != last(next)) return;
            if (!inside(i + 2 * di, j + 2 * dj)) return;
            d = drop_target(column(i + 2 * di, j + 2 * dj), y, near);
            if (d < 0) return;
        }
        const NavCell& target = grid.cells[size_t(d)];
        // Both ends are at the ledge's height: the body first moves out level and then falls.
        if (!sweep_free(above(cell, y), above(target, y))) return;
        const eng::CollisionHit down =
            world.ray_cast({target.x, y + 10, target.z}, {target.x, target.y - 10, target.z});
        // The first surface below must be the target itself, within 12 cm. If a bridge lies
        // between the ledge and a street cell, the ray stops on the bridge and no link is made.
        if (!blocked(down) || std::fabs(down.point.y - target.y) > 12) return;
        add(c, uint32_t(d), nav_drop);
        if (y - target.y <= 60) {
            const float H = tuning.stand_height;
            // The jump needs headroom from standing height above the lower floor up to 10 cm over
            // standing height on the ledge. For a 50 cm ledge and H = 180 that is 180 to 240 above
            // the lower floor.
            const eng::CollisionHit up = world.ray_cast({target.x, target.y + H, target.z},
                                                        {target.x, y + H + 10, target.z});
            if (!blocked(up)) add(uint32_t(d), c, nav_jump_up);
        }
    }

    void link_all()
    {
        // Entry d + 4 is the opposite of entry d, and the first two are the straight ones; the
        // tests on d in the loop depend on this order.
        static const int dirs[8][2] = {{1, 0},  {0, 1},  {1, 1},   {-1, 1},
                                       {-1, 0}, {0, -1}, {-1, -1}, {1, -1}};
        for (int j = 0; j < grid.columns_z; ++j)
            for (int i = 0; i < grid.columns_x; ++i) {
                const int32_t col = column(i, j);
                for (uint32_t c = first(col); c < last(col); ++c)
                    for (int d = 0; d < 8; ++d) {
                        const int di = dirs[d][0];
                        const int dj = dirs[d][1];
                        if (!inside(i + di, j + dj)) continue;
                        // Walk links are added both ways, so half the directions cover each pair
                        // of neighbours; all eight would double them. Drops are one-way and need
                        // every direction.
                        if (d < 4) walk(c, i, j, di, dj, d < 2);
                        drop(c, i, j, di, dj);
                    }
            }
    }

    void flatten()
    {
        // Stability keeps the order in which links were found. Where two cells have both a walk
        // and a drop or jump between them, the walk was added first, so link_kind reports the
        // walk.
        std::stable_sort(pending.begin(), pending.end(),
                         [](const Pending& a, const Pending& b) { return a.source < b.source; });
        grid.links.reserve(pending.size());
        size_t p = 0;
        for (uint32_t c = 0; c < grid.cells.size(); ++c) {
            NavCell& cell = grid.cells[c];
            cell.first_link = uint32_t(grid.links.size());
            size_t count = 0;
            int walks = 0;
            for (; p < pending.size() && pending[p].source == c; ++p, ++count) {
                // link_count has 16 bits. Links past 65535 are skipped, yet p still moves over
                // them, or the following cells would find none of theirs.
                if (count >= 65535) continue;
                grid.links.push_back(pending[p].link);
                if (pending[p].link.kind == nav_walk) ++walks;
            }
            cell.link_count = uint16_t(std::min<size_t>(count, 65535));
            cell.edge = (count == 0 || walks < 8) ? 1 : 0;
        }
        pending.clear();
        pending.shrink_to_fit();
    }

    // Union-find over the links, ignoring their direction. Two cells in one region are therefore
    // not necessarily reachable from each other: a drop joins them even if nothing leads back up.
    void find_regions()
    {
        std::vector<uint32_t> parent(grid.cells.size());
        std::iota(parent.begin(), parent.end(), 0u);
        auto root = [&](uint32_t a) {
            while (parent[a] != a) {
                // Pointing each visited cell at its grandparent shortens the chains for later
                // lookups.
                parent[a] = parent[parent[a]];
                a = parent[a];
            }
            return a;
        };
        for (uint32_t c = 0; c < grid.cells.size(); ++c) {
            const NavCell& cell = grid.cells[c];
            for (uint32_t l = cell.first_link; l < cell.first_link + cell.link_count; ++l) {
                const uint32_t a = root(c);
                const uint32_t b = root(grid.links[l].target);
                // The lower index stays root, so a root is the lowest cell of its region.
                if (a != b) parent[std::max(a, b)] = std::min(a, b);
            }
        }
        std::vector<int32_t> number(grid.cells.size(), -1);
        for (uint32_t c = 0; c < grid.cells.size(); ++c) {
            const uint32_t r = root(c);
            // Regions are numbered as their first cell turns up, so region 0 holds cell 0, no
            // region is empty and each list ascends.
            if (number[r] < 0) {
                number[r] = int32_t(grid.regions.size());
                grid.regions.emplace_back();
            }
            grid.cells[c].region = number[r];
            grid.regions[size_t(number[r])].push_back(int32_t(c));
        }
        for (const std::vector<int32_t>& region : grid.regions)
            grid.stats.largest_region =
                std::max<uint64_t>(grid.stats.largest_region, region.size());
    }
};

} // namespace

eng::Vec3 body_half_extents(const MoveTuning& tuning, BodyChoice choice)
{
    return {tuning.radius, body_height(tuning, choice) * 0.5f, tuning.radius};
}

eng::Vec3 body_centre(const MoveTuning& tuning, eng::Vec3 floor, BodyChoice choice)
{
    return {floor.x, floor.y + body_height(tuning, choice) * 0.5f, floor.z};
}

float body_height(const MoveTuning& tuning, BodyChoice choice)
{
    // The tuning index is zero-based: choice index 0 reads value 2, the third in the block.
    return choice.lowered ? tuning_value(tuning, choice.index + 2) : tuning.stand_height;
}

uint32_t xorshift_draw(uint64_t& state)
{
    // Zero would map to itself in the shifts below and the draws would never change.
    uint64_t x = state ? state : 0x9E3779B97F4A7C15ull;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state = x;
    return uint32_t((x * 0x2545F4914F6CDD1Dull) >> 32);
}

void NavGrid::build(const eng::CollisionTree& world, const MoveTuning& tuning, eng::Vec3 bounds_min,
                    eng::Vec3 bounds_max, uint32_t column_limit)
{
    const double start = eng::now();
    // Everything is emptied before the input is checked, so a rebuild with no triangles or
    // inverted bounds leaves an empty grid, for which the cell lookups give -1.
    cells.clear();
    links.clear();
    regions.clear();
    column_start.clear();
    columns_x = columns_z = 0;
    stats = {};
    if (world.triangles.empty() || bounds_max.x < bounds_min.x || bounds_max.y < bounds_min.y ||
        bounds_max.z < bounds_min.z)
        return;

    const double width = double(bounds_max.x) - bounds_min.x;
    const double depth = double(bounds_max.z) - bounds_min.z;
    const double limit = std::max<double>(column_limit, 1);
    // A very thin map would overflow the limit along its long side: the side
    // is held to at least the longer extent over the limit too.
    const double side =
        std::max({50.0, std::sqrt(width * depth / limit), width / limit, depth / limit});
    cell_side = float(side);
    // A map with no extent along an axis still gets one column there.
    columns_x = int32_t(std::max(1.0, std::ceil(width / side)));
    columns_z = int32_t(std::max(1.0, std::ceil(depth / side)));
    origin = bounds_min;
    const size_t column_count = size_t(columns_x) * size_t(columns_z);
    column_start.assign(column_count + 1, 0);

    Builder b{*this, world, tuning, 0, {}, 0, {}};
    b.L = tuning.step_height + 2;
    const float low = tuning.step_height + 1;
    // The clearance box spans from just above step height to 108 cm over the floor, so steps do
    // not block it. With a step height of 40, low is 41, the half height 33.5 and the lift 74.5.
    b.clearance_half = {tuning.radius + 1, (108 - low) * 0.5f, tuning.radius + 1};
    b.clearance_lift = low + b.clearance_half.y;
    // The 50 cm margins let the rays meet floors that lie exactly on the bounds.
    b.floors(bounds_max.y + 50, bounds_min.y - 50);
    stats.cell_side = cell_side;
    stats.columns = column_count;
    stats.cells = cells.size();
    b.link_all();
    b.flatten();
    stats.links = links.size();
    b.find_regions();
    stats.build_ms = (eng::now() - start) * 1000.0;
}

int32_t NavGrid::column_at(float x, float z) const
{
    if (columns_x <= 0 || columns_z <= 0) return -1;
    const float fi = std::floor((x - origin.x) / cell_side);
    const float fj = std::floor((z - origin.z) / cell_side);
    // Written as a negated test so that NaN also gives -1, and done on floats before the casts,
    // which are undefined for values an int cannot hold.
    if (!(fi >= 0 && fj >= 0 && fi < float(columns_x) && fj < float(columns_z))) return -1;
    return int32_t(fj) * columns_x + int32_t(fi);
}

int32_t NavGrid::cell_at(eng::Vec3 p) const
{
    if (cells.empty()) return -1;
    const float fi = std::floor((p.x - origin.x) / cell_side);
    const float fj = std::floor((p.z - origin.z) / cell_side);
    // Far outside the grid no 3 x 3 block touches it; NaN lands here too.
    if (!(fi >= -1 && fj >= -1 && fi <= float(columns_x) && fj <= float(columns_z))) return -1;
    const int i = int(fi);
    const int j = int(fj);
    int32_t best = -1;
    float best_score = 0;
    for (int jj = j - 1; jj <= j + 1; ++jj)
        for (int ii = i - 1; ii <= i + 1; ++ii) {
            if (ii < 0 || jj < 0 || ii >= columns_x || jj >= columns_z) continue;
            const size_t col = size_t(jj) * size_t(columns_x) + size_t(ii);
            for (uint32_t k = column_start[col]; k < column_start[col + 1]; ++k) {
                const NavCell& c = cells[k];
                const float dy = p.y - c.y;
                // Floors more than 60 cm overhead are ignored; there is no such limit for floors
                // below.
                if (dy < -60) continue;
                // A floor 30 cm off in height scores 4 * 900 = 3600 and loses to one 50 cm off
                // sideways at 2500.
                const float score =
                    4 * dy * dy + (p.x - c.x) * (p.x - c.x) + (p.z - c.z) * (p.z - c.z);
                if (best < 0 || score < best_score) {
                    best = int32_t(k);
                    best_score = score;
                }
            }
        }
    return best;
}

std::vector<int32_t> NavGrid::cells_within(eng::Vec3 point, int32_t region, size_t max_count,
                                           float radius, float height_band) const
{
    std::vector<int32_t> out;
    // The negated comparison turns away a NaN radius along with negative ones.
    if (max_count == 0 || cells.empty() || !(radius >= 0)) return out;
    const double k = std::ceil(double(radius) / cell_side);
    const double fi = std::floor((double(point.x) - origin.x) / cell_side);
    const double fj = std::floor((double(point.z) - origin.z) / cell_side);
    if (!std::isfinite(fi) || !std::isfinite(fj) || !std::isfinite(k)) return out;
    // The extra column on each side covers the point's place within its own column. With a side of
    // 50 and a radius of 120, k is 3, so column 10 searches 6 to 14. Clamping in double comes
    // before the cast to int.
    const int i0 = int(std::clamp(fi - k - 1, 0.0, double(columns_x - 1)));
    const int i1 = int(std::clamp(fi + k + 1, 0.0, double(columns_x - 1)));
    const int j0 = int(std::clamp(fj - k - 1, 0.0, double(columns_z - 1)));
    const int j1 = int(std::clamp(fj + k + 1, 0.0, double(columns_z - 1)));
    // A point beyond the grid by more than the radius finds nothing.
    if (fi + k + 1 < 0 || fj + k + 1 < 0 || fi - k - 1 > columns_x - 1 ||
        fj - k - 1 > columns_z - 1)
        return out;
    std::vector<std::pair<float, int32_t>> found;
    const float r2 = radius * radius;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const size_t col = size_t(j) * size_t(columns_x) + size_t(i);
            for (uint32_t c = column_start[col]; c < column_start[col + 1]; ++c) {
                const NavCell& cell = cells[c];
                if (region != -1 && cell.region != region) continue;
                if (!(std::fabs(cell.y - point.y) <= height_band)) continue;
                // The radius is measured on the ground plan; height counts only through the band
                // above and does not affect the ranking.
                const float d2 = (cell.x - point.x) * (cell.x - point.x) +
                                 (cell.z - point.z) * (cell.z - point.z);
                if (d2 <= r2) found.push_back({d2, int32_t(c)});
            }
        }
    std::sort(found.begin(), found.end());
    const size_t n = std::min(found.size(), max_count);
    out.reserve(n);
    for (size_t q = 0; q < n; ++q)
        out.push_back(found[q].second);
    return out;
}

int32_t NavGrid::nearest_cell(eng::Vec3 point, int32_t region, float radius,
                              float height_band) const
{
    const std::vector<int32_t> found = cells_within(point, region, 1, radius, height_band);
    return found.empty() ? -1 : found[0];
}

int32_t NavGrid::nearest_allowed_cell(eng::Vec3 point, const std::vector<uint8_t>& mask,
                                      float radius) const
{
    // The search stops at the 2000 nearest cells within 500 cm of height, so -1 means none of
    // those is allowed. Cells beyond the end of a short mask count as not allowed.
    for (int32_t c : cells_within(point, -1, 2000, radius, 500))
        if (mask.empty() || (size_t(c) < mask.size() && mask[size_t(c)] != 0)) return c;
    return -1;
}

float NavGrid::allowed_distance(eng::Vec3 point, const std::vector<uint8_t>& mask) const
{
    const int32_t c = nearest_allowed_cell(point, mask, 600);
    if (c < 0) return -1;
    const NavCell& cell = cells[size_t(c)];
    // Measured to a point 110 cm above the floor, plus 25, and never under 150. A point at that
    // height and 300 cm to the side gives 325. The -1 for no cell stays apart from real distances.
    const eng::Vec3 d{cell.x - point.x, cell.y + 110 - point.y, cell.z - point.z};
    return std::max(150.0f, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) + 25);
}

// Follows links in their own direction, unlike the regions. Cells are marked when pushed, so each
// enters the stack at most once; an invalid start gives all zeros.
std::vector<uint8_t> NavGrid::reachable_from(int32_t cell) const
{
    std::vector<uint8_t> seen(cells.size(), 0);
    if (cell < 0 || size_t(cell) >= cells.size()) return seen;
    std::vector<uint32_t> stack{uint32_t(cell)};
    seen[size_t(cell)] = 1;
    while (!stack.empty()) {
        const NavCell& c = cells[stack.back()];
        stack.pop_back();
        for (uint32_t l = c.first_link; l < c.first_link + c.link_count; ++l) {
            const uint32_t t = links[l].target;
            if (!seen[t]) {
                seen[t] = 1;
                stack.push_back(t);
            }
        }
    }
    return seen;
}

int32_t NavGrid::random_cell(uint64_t& rng_state, int32_t cell) const
{
    if (cells.empty() || regions.empty()) return -1;
    // A cell index that is out of range falls back to region 0. An empty grid returns before the
    // draw and leaves the random state as it was.
    int32_t region = 0;
    if (cell >= 0 && size_t(cell) < cells.size() && cells[size_t(cell)].region > 0)
        region = cells[size_t(cell)].region;
    const std::vector<int32_t>& list = regions[size_t(region)];
    return list[xorshift_draw(rng_state) % list.size()];
}

// Gives the first matching link's kind. Since 0 is also nav_walk, the result does not show whether
// a link exists; callers must know the two cells are joined.
uint8_t NavGrid::link_kind(int32_t from, int32_t to) const
{
    if (from < 0 || size_t(from) >= cells.size()) return 0;
    const NavCell& c = cells[size_t(from)];
    for (uint32_t l = c.first_link; l < c.first_link + c.link_count; ++l)
        if (int64_t(links[l].target) == to) return links[l].kind;
    return 0;
}

} // namespace tln
