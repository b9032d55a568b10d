// Tarjan's components over the grid's links, without recursion (a grid has
// up to millions of cells), and a depth-first search over the components.
//
// Tarjan numbers a component only after every component it leads to, so a
// step always goes to a lower number: the search drops every component
// numbered below the goal's, which cannot lead to it.
#include "game/nav/nav_reach.h"

#include <algorithm>

namespace tln {

void NavReach::build(const NavGrid& grid)
{
    const size_t n = grid.cells.size();
    component.assign(n, -1);
    next.clear();
    visited.clear();
    stack.clear();
    query = 0;

    constexpr int32_t unseen = -1;
    std::vector<int32_t> order(n, unseen); // discovery number
    std::vector<int32_t> low(n, 0);
    std::vector<int32_t> open;             // Tarjan's stack of cells
    struct Frame {
        int32_t cell;
        uint32_t link; // the next of its links to look at
    };
    std::vector<Frame> frames;
    int32_t counter = 0;
    int32_t components = 0;

    auto enter = [&](int32_t v) {
        order[size_t(v)] = low[size_t(v)] = counter++;
        open.push_back(v);
        frames.push_back({v, grid.cells[size_t(v)].first_link});
    };
    for (size_t root = 0; root < n; ++root) {
        if (order[root] != unseen) continue;
        enter(int32_t(root));
        while (!frames.empty()) {
            Frame& f = frames.back();
            const NavCell& c = grid.cells[size_t(f.cell)];
            const uint32_t end = c.first_link + c.link_count;
            if (f.link < end && f.link < grid.links.size()) {
                const uint32_t w = grid.links[f.link++].target;
                if (w >= n) continue;
                if (order[w] == unseen) {
                    enter(int32_t(w));
                } else if (component[w] < 0) {
                    low[size_t(f.cell)] = std::min(low[size_t(f.cell)], order[w]);
                }
                continue;
            }
            const int32_t v = f.cell;
            frames.pop_back();
            if (low[size_t(v)] == order[size_t(v)]) {
                int32_t w = 0;
                do {
                    w = open.back();
                    open.pop_back();
                    component[size_t(w)] = components;
                } while (w != v);
                ++components;
            }
            if (!frames.empty()) {
                const int32_t parent = frames.back().cell;
                low[size_t(parent)] = std::min(low[size_t(parent)], low[size_t(v)]);
            }
        }
    }

    next.assign(size_t(components), {});
    for (size_t v = 0; v < n; ++v) {
        const NavCell& c = grid.cells[v];
        for (uint32_t l = c.first_link; l < c.first_link + c.link_count && l < grid.links.size();
             ++l) {
            const uint32_t w = grid.links[l].target;
            if (w < n && component[w] != component[v])
                next[size_t(component[v])].push_back(component[w]);
        }
    }
    for (std::vector<int32_t>& list : next) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    visited.assign(size_t(components), 0);
}

bool NavReach::reaches(int32_t from, int32_t to)
{
    if (from < 0 || to < 0 || size_t(from) >= component.size() || size_t(to) >= component.size())
        return false;
    const int32_t start = component[size_t(from)];
    const int32_t goal = component[size_t(to)];
    if (start == goal) return true;
    if (start < goal) return false;
    if (++query == 0) {
        std::fill(visited.begin(), visited.end(), 0);
        query = 1;
    }
    stack.clear();
    stack.push_back(start);
    visited[size_t(start)] = query;
    while (!stack.empty()) {
        const int32_t c = stack.back();
        stack.pop_back();
        for (const int32_t d : next[size_t(c)]) {
            if (d == goal) return true;
            if (d < goal || visited[size_t(d)] == query) continue;
            visited[size_t(d)] = query;
            stack.push_back(d);
        }
    }
    return false;
}

} // namespace tln
