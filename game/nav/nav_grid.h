// The navigation grid: where a soldier can stand on one map and how he gets
// from one such place to the next, for the server's bots and for placing
// mode objects on reachable ground.
//
// A raster of square columns over the map's ground plan; each column holds
// up to eight walkable cells (a street and the bridge above it), top down.
// Cells are joined by directed links (walk both ways, drop one way down a
// ledge, jump up the way back up a low ledge) and grouped into connected
// regions.
//
// Built once on a server map's build thread from the map's collision tree
// and a movement tuning block, then read-only: any number of threads may
// query a finished grid. The build reads the clock only to time itself;
// nothing here logs. The column limit bounds memory and time whatever the
// map's size: the cell side grows instead.
//
// Units: centimetres, y up; x and z span the ground plan.
#pragma once

#include <cstdint>
#include <vector>

#include "eng/collision.h"
#include "eng/vec3.h"
#include "game/rules/movement.h"

namespace tln {

struct NavCell {
    float x = 0; // the column centre
    float y = 0; // the floor height
    float z = 0;
    uint32_t first_link = 0; // into NavGrid::links
    uint16_t link_count = 0;
    uint8_t crouch_only = 0; // a standing body does not fit, a crouching one does
    uint8_t edge = 0;        // fewer than eight walk links
    int32_t region = -1;
};

inline constexpr uint8_t nav_walk = 0;
inline constexpr uint8_t nav_drop = 1;
inline constexpr uint8_t nav_jump_up = 2;

struct NavLink {
    uint32_t target = 0;
    uint8_t kind = nav_walk;
};

// Which body: standing, or lowered with the height of the tuning block's
// (index + 3)-th value (index 0: crouching).
struct BodyChoice {
    bool lowered = false;
    int index = 0;
};

eng::Vec3 body_half_extents(const MoveTuning& tuning, BodyChoice choice);
// The centre of the body box that stands on the floor point.
eng::Vec3 body_centre(const MoveTuning& tuning, eng::Vec3 floor, BodyChoice choice);
float body_height(const MoveTuning& tuning, BodyChoice choice);

// One xorshift64* draw: advances the state (0 counts as 0x9E3779B97F4A7C15)
// and gives the upper 32 bits of the scrambled state.
uint32_t xorshift_draw(uint64_t& state);

struct NavGrid {
    struct Stats {
        float cell_side = 0;
        uint64_t columns = 0;
        uint64_t cells = 0;
        uint64_t links = 0;
        uint64_t largest_region = 0;
        double build_ms = 0;
    };

    Stats stats;
    float cell_side = 50;
    eng::Vec3 origin;
    int32_t columns_x = 0;
    int32_t columns_z = 0;
    std::vector<NavCell> cells;         // column by column, top down in a column
    std::vector<NavLink> links;         // grouped by source cell
    std::vector<uint32_t> column_start; // columns + 1 entries
    std::vector<std::vector<int32_t>> regions;

    void build(const eng::CollisionTree& world, const MoveTuning& tuning, eng::Vec3 bounds_min,
               eng::Vec3 bounds_max, uint32_t column_limit);

    // The best cell of the 3 x 3 columns around the position: the nearest,
    // heights counting twice, among floors at most 60 cm above it.
    int32_t cell_at(eng::Vec3 position) const;
    // Region -1: any. Nearest first, ties by the lower index.
    std::vector<int32_t> cells_within(eng::Vec3 point, int32_t region, size_t max_count,
                                      float radius, float height_band) const;
    int32_t nearest_cell(eng::Vec3 point, int32_t region, float radius, float height_band) const;
    // An empty mask allows every cell; else one byte per cell.
    int32_t nearest_allowed_cell(eng::Vec3 point, const std::vector<uint8_t>& mask,
                                 float radius) const;
    float allowed_distance(eng::Vec3 point, const std::vector<uint8_t>& mask) const;
    std::vector<uint8_t> reachable_from(int32_t cell) const;
    int32_t random_cell(uint64_t& rng_state, int32_t cell) const;
    uint8_t link_kind(int32_t from, int32_t to) const;
    int32_t column_at(float x, float z) const;

    // A* over the links from start to goal, both inclusive, into `path`
    // (cleared first). False for a cell outside the grid or a goal that
    // cannot be reached; [goal] when start is the goal. Drops, jumps,
    // crouch-only and edge cells cost extra. Defined in nav_path.cpp.
    bool find_path(int32_t start, int32_t goal, std::vector<int32_t>& path) const;
};

} // namespace tln
