// [SECTION] Path search: A* over the grid's links
// [SECTION] Path following: progress, look-ahead, back-off, buttons
#include "game/nav/nav_path.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

namespace tln {

namespace {

constexpr double deg_per_rad = 57.29577951308232;
constexpr double rad_per_deg = 0.017453292519943295;

double distance(const NavCell& a, const NavCell& b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    const double dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float horizontal_sq(eng::Vec3 p, const NavCell& c)
{
    return (c.x - p.x) * (c.x - p.x) + (c.z - p.z) * (c.z - p.z);
}

} // namespace

// [SECTION] Path search: A* over the grid's links

bool NavGrid::find_path(int32_t start, int32_t goal, std::vector<int32_t>& path) const
{
    path.clear();
    const size_t count = cells.size();
    if (start < 0 || goal < 0 || size_t(start) >= count || size_t(goal) >= count) return false;
    if (start == goal) {
        path.push_back(goal);
        return true;
    }
    // Regions join cells along links either way, so no path leaves one: a
    // goal in another region fails at once instead of after every cell of
    // the start's region.
    const int32_t region = cells[size_t(start)].region;
    if (region >= 0 && cells[size_t(goal)].region >= 0 && cells[size_t(goal)].region != region)
        return false;

    // Costs in double: with float, f - h of a far cell loses the 0.001 that
    // tells a stale heap entry from a live one.
    std::vector<double> g(count, 1e30);
    std::vector<int32_t> parent(count, -1);
    // h of a cell is asked at every push and pop: worked out once.
    std::vector<double> h_of(count, -1);
    const NavCell& target = cells[size_t(goal)];
    auto h = [&](uint32_t c) {
        if (h_of[c] < 0) h_of[c] = distance(cells[c], target);
        return h_of[c];
    };

    // No decrease-key: a cell is pushed again when it gets cheaper and the
    // older entry is skipped when popped. Pairs order by f, then by cell.
    using Entry = std::pair<double, uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    g[size_t(start)] = 0;
    open.push({h(uint32_t(start)), uint32_t(start)});
    while (!open.empty()) {
        const auto [f, c] = open.top();
        open.pop();
        if (int32_t(c) == goal) break;
        if (f - h(c) > g[c] + 0.001) continue;
        const NavCell& cell = cells[c];
        for (uint32_t l = cell.first_link; l < cell.first_link + cell.link_count; ++l) {
            const NavLink& link = links[l];
            const uint32_t t = link.target;
            const NavCell& to = cells[t];
            double cost = distance(cell, to);
            if (link.kind == nav_drop) cost += 60;
            if (link.kind == nav_jump_up) cost += 120;
            if (to.crouch_only) cost *= 1.8;
            if (to.edge) cost *= 1.6;
            if (g[c] + cost < g[t]) {
                g[t] = g[c] + cost;
                parent[t] = int32_t(c);
                open.push({g[t] + h(t), t});
            }
        }
    }

    if (parent[size_t(goal)] < 0) return false;
    // Costs are positive, so parents form no cycle; the bound only keeps a
    // broken grid from looping.
    for (int32_t c = goal; c >= 0 && path.size() <= count; c = parent[size_t(c)]) {
        path.push_back(c);
        if (c == start) break;
    }
    std::reverse(path.begin(), path.end());
    if (path.front() != start) {
        path.clear();
        return false;
    }
    return true;
}

// [SECTION] Path following: progress, look-ahead, back-off, buttons

void PathFollower::set_path(std::vector<int32_t>&& cells)
{
    path = std::move(cells);
    next = look_ahead = path.empty() ? 0 : 1;
    recheck_count = path_recheck_now;
}

void PathFollower::start_backoff(bool left)
{
    backoff_steps = 32;
    backoff_side = left ? -1.0f : 1.0f;
}

namespace {

// Whether the bot walks from its feet to a cell in a straight line: its
// waist-high clearance box passes and there is floor under every 40 cm.
bool straight_walk(const eng::CollisionTree& world, const MoveTuning& tuning, eng::Vec3 p,
                   const NavCell& c)
{
    const float low = tuning.step_height + 1;
    const eng::Vec3 half{tuning.radius + 1, (108 - low) * 0.5f, tuning.radius + 1};
    const float lift = low + half.y;
    const eng::CollisionHit sweep =
        world.sweep({p.x, p.y + lift, p.z}, {c.x, c.y + lift, c.z}, half);
    if (sweep.fraction < 1.0f || sweep.started_inside) return false;
    const float run = std::sqrt(horizontal_sq(p, c));
    const int m = std::max(1, int(std::ceil(run / 40)));
    for (int i = 1; i <= m; ++i) {
        const float t = float(i) / float(m);
        const eng::Vec3 q{p.x + (c.x - p.x) * t, p.y + (c.y - p.y) * t, p.z + (c.z - p.z) * t};
        const eng::CollisionHit ground = world.ray_cast({q.x, q.y + tuning.step_height, q.z},
                                                        {q.x, q.y - tuning.step_height - 10, q.z});
        if (ground.fraction >= 1.0f || ground.normal.y < tuning.walkable) return false;
    }
    return true;
}

} // namespace

bool PathFollower::steer(const NavGrid& grid, const eng::CollisionTree& world,
                         const MoveTuning& tuning, const MoveState& state, MoveInput& input,
                         bool turn_now)
{
    input.move[0] = input.move[1] = 0;
    input.buttons = uint16_t(input.buttons & ~(move_jump | move_crouch));
    const eng::Vec3 p = state.pos;
    const uint64_t n = path.size();
    const std::vector<NavCell>& cells = grid.cells;

    // Every cell read below lies within a path index or two of next: a path
    // that names a cell this grid lacks is given up rather than read.
    auto usable = [&](uint64_t from, uint64_t to) {
        for (uint64_t k = from; k < std::min(to, n); ++k)
            if (path[k] < 0 || size_t(path[k]) >= cells.size()) return false;
        return true;
    };
    if (!usable(next == 0 ? 0 : next - 1, next + 12)) {
        path.clear();
        next = look_ahead = 0;
        return false;
    }

    // Progress: the farthest of the next 12 cells that the bot stands on
    // counts, even when the ones before it were cut.
    for (uint64_t k = next, end = std::min(next + 12, n); k < end; ++k) {
        const NavCell& c = cells[size_t(path[k])];
        if (horizontal_sq(p, c) <= 2500 && std::fabs(c.y - p.y) <= 70) next = k + 1;
    }
    if (next >= n) return false;
    const uint64_t before = next == 0 ? 0 : next - 1;
    if (!usable(before, next + 9)) {
        path.clear();
        next = look_ahead = 0;
        return false;
    }

    if (look_ahead < next || look_ahead >= n || recheck_count >= 7) {
        look_ahead = next;
        recheck_count = 0;
        for (uint64_t k = next + 1, last = std::min(next + 8, n - 1); k <= last; ++k) {
            const NavCell& c = cells[size_t(path[k])];
            // Drops and jumps are taken one cell at a time.
            if (grid.link_kind(path[k - 1], path[k]) != nav_walk) break;
            if (std::fabs(c.y - p.y) > 200) break;
            if (!straight_walk(world, tuning, p, c)) break;
            look_ahead = k;
        }
    } else {
        ++recheck_count;
    }

    const NavCell& aim = cells[size_t(path[look_ahead])];
    desired_yaw = horizontal_sq(p, aim) > 1
                      ? float(std::atan2(double(aim.x) - p.x, double(aim.z) - p.z) * deg_per_rad)
                      : input.yaw;
    if (turn_now) input.yaw = desired_yaw;

    double turn = std::fmod(double(desired_yaw) - input.yaw + 180, 360);
    if (turn < 0) turn += 360;
    double angle = (turn - 180) * rad_per_deg;

    if (backoff_steps > 0) {
        --backoff_steps;
        // Back and to one side, so a bot pinned on a corner slides off it.
        angle += (180 - 60 * double(backoff_side)) * rad_per_deg;
        if (backoff_steps == 20 && state.on_ground) input.buttons |= move_jump;
        if (backoff_steps == 0) recheck_count = path_recheck_now;
    }
    input.move[0] = float(std::cos(angle));
    input.move[1] = float(std::sin(angle));

    if (backoff_steps == 0) {
        const NavCell& ahead = cells[size_t(path[next])];
        if (next > 0 && grid.link_kind(path[before], path[next]) == nav_jump_up &&
            state.on_ground && horizontal_sq(p, ahead) < 8100)
            input.buttons |= move_jump;
        if (ahead.crouch_only || cells[size_t(path[before])].crouch_only)
            input.buttons |= move_crouch;
    }
    return true;
}

} // namespace tln
