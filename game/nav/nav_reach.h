// Which navigation cells can be walked to from which: the grid's strongly
// connected components (cells that reach each other both ways) and the
// one-way steps between them (drops off ledges one cannot climb back).
//
// A path search to a goal that cannot be reached expands the start's whole
// region before it fails: tens of milliseconds on a large map, and a bot
// chasing a soldier on such a ledge would ask again every few tenths of a
// second. Asking here first gives the same answer as the search in a few
// microseconds, so only searches that will succeed are run.
//
// Built once per grid (linear in cells and links), then read-only except for
// the visit marks of `reaches`, so one instance belongs to one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "game/nav/nav_grid.h"

namespace tln {

struct NavReach {
    std::vector<int32_t> component;         // per cell
    std::vector<std::vector<int32_t>> next; // per component: those one link away, sorted
    std::vector<uint32_t> visited;          // per component: the query that last visited it
    std::vector<int32_t> stack;
    uint32_t query = 0;

    void build(const NavGrid& grid);
    // Whether a path of links leads from `from` to `to` (a cell reaches
    // itself); false for a cell outside the grid. Agrees with
    // NavGrid::find_path's success on the grid it was built from.
    bool reaches(int32_t from, int32_t to);
};

} // namespace tln
