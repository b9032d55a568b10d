// Server maps from the arena folder, the map cache's builds on their own
// threads, the map choice, and the sight test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "eng/log.h"
#include "server/maps/cache.h"
#include "server/maps/server_map.h"
#include "server/maps/sight.h"
#include "server/tests/arena_fixture.h"
#include "server/tests/log_lines.h"
#include "server/tests/temp_folder.h"

namespace tlns {
namespace {

using test::TempFolder;

// One arena folder for the whole test binary.
const std::string& arena_folder()
{
    // Function-local statics are set up once, in this order, on the first call: the folder must
    // exist before the arena is written into it. It stays until the test binary ends, so maps can
    // be built from it at any time. A failed write is remembered in `written` and fails each test
    // that asks for the folder, not just the first.
    static TempFolder folder;
    static const bool written = test::write_arena_folder(folder.path());
    static const std::string path = folder.path();
    EXPECT_TRUE(written);
    return path;
}

cv1::data::GameData& arena_data()
{
    // One GameData serves every direct ServerMap::build in these tests; its root is set on the
    // first call only. The map cache tests do not use it: each cache there gets the folder through
    // set_folder.
    static cv1::data::GameData data;
    static const bool set = data.set_root(arena_folder());
    EXPECT_TRUE(set);
    return data;
}

TEST(ServerMap, ArenaBuildsWithItsTreesScriptAndGrid)
{
    test::LogLines lines;
    const std::shared_ptr<const ServerMap> map = ServerMap::build(arena_data(), "arena");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->name, "arena");
    // Three indices make one triangle. The expected counts come from the fixture's mesh, so they
    // follow the arena when it changes.
    const size_t triangles = test::arena_mesh().indices.size() / 3;
    EXPECT_EQ(map->world.triangles.size(), triangles);
    // The arena has two glass triangles: they stay in `world` and are missing from `opaque`, the
    // tree that sight is tested against.
    EXPECT_EQ(map->opaque.triangles.size(), triangles - 2);
    // `world` keeps the materials as layer bits, so the glass shows up as bit 7. `opaque` is built
    // without materials, so its triangles all fall under bit 0 and the mask is exactly 1.
    EXPECT_EQ(map->world.layer_mask & (1u << 7), 1u << 7);
    EXPECT_EQ(map->opaque.layer_mask, 1u); // no materials
    // The sizes are asserted, not expected, because the lines after them index into the vectors; a
    // short vector must end the test there.
    ASSERT_EQ(map->spawns.size(), 5u);
    const char* order[] = {"red_1", "red_2", "blue_1", "blue_2", "solo_1"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(map->spawns[i].name, order[i]);
    // Index 2 is blue_1 and index 4 is solo_1 in the order checked above.
    EXPECT_EQ(map->spawns[2].team, 1);
    EXPECT_EQ(map->spawns[4].team, 2);
    ASSERT_EQ(map->objects.size(), 2u);
    EXPECT_EQ(map->objects[1].kind, "bomb");
    EXPECT_EQ(map->objects[1].sector, "B");
    ASSERT_EQ(map->evacuation_zones.size(), 2u);
    EXPECT_EQ(map->evacuation_zones[0].blue, 1);
    EXPECT_EQ(map->evacuation_zones[1].radius, 100.0f);
    ASSERT_EQ(map->water_marks.size(), 1u);
    EXPECT_EQ(map->water_marks[0].name, "pool");
    EXPECT_EQ(map->npc_spawns.size(), 1u);
    EXPECT_EQ(map->ammo_boxes.size(), 2u);
    EXPECT_EQ(map->game_types.name, "arena");
    EXPECT_EQ(map->game_types.bombs, 2);
    EXPECT_EQ(map->bounds.min.x, -1000.0f);
    EXPECT_EQ(map->bounds.max.y, 300.0f);

    // The grid: 40 x 40 columns of 50 cm; the bridge's column holds deck and
    // street, the tunnel's floor is for crouching, the ledge is reached up
    // the ramp.
    const tln::NavGrid& nav = map->nav;
    // 40 columns of 50 cm make 2000 cm, which starts at the -1000 checked for the bounds.
    EXPECT_EQ(nav.columns_x, 40);
    EXPECT_EQ(nav.cell_side, 50.0f);
    const int32_t bridge = nav.column_at(-725, 25);
    // The cells of column c lie from column_start[c] up to, not including, column_start[c + 1], so
    // the difference is the number of floors in that column: here 2, deck and street.
    EXPECT_EQ(nav.column_start[size_t(bridge) + 1] - nav.column_start[size_t(bridge)], 2u);
    const int32_t tunnel = nav.cell_at({-775, 0, 775});
    // A place without a cell gives a negative index. It has to be ruled out before the cast to
    // size_t, which would turn it into a huge index.
    ASSERT_GE(tunnel, 0);
    EXPECT_EQ(nav.cells[size_t(tunnel)].crouch_only, 1);
    const int32_t ledge = nav.cell_at({825, 100, -825});
    const int32_t ground = nav.cell_at({300, 0, -825});
    ASSERT_GE(ledge, 0);
    ASSERT_GE(ground, 0);
    EXPECT_NEAR(nav.cells[size_t(ledge)].y, 100.0f, 0.01f);
    // reachable_from gives one flag per cell. Asking from the ground to the ledge checks the way
    // up, and the shared region number must agree with it.
    EXPECT_EQ(nav.reachable_from(ground)[size_t(ledge)], 1);
    EXPECT_EQ(nav.cells[size_t(ledge)].region, nav.cells[size_t(ground)].region);

    const std::string line = lines.first("Server map arena:");
    // The expected text stops at "in " because the build times after it differ from run to run.
    // `<< line` prints the line really logged when the count is wrong.
    EXPECT_EQ(lines.count(1, "Server map arena: " + std::to_string(triangles) +
                                 " triangles (2 seen through), 5 spawns, nav " +
                                 std::to_string(nav.stats.cells) + " cells of 50 cm (" +
                                 std::to_string(nav.stats.largest_region) +
                                 " in the largest region) in "),
              1u)
        << line;
}

// Without triangles the build still succeeds: the script is read and gives its five spawns, while
// both the tree and the grid stay empty. A caller can therefore hold a valid map whose nav has no
// cells, and must not index into it unchecked.
TEST(ServerMap, AMapWithoutTrianglesHasEmptyTreesAndNoCells)
{
    test::LogLines lines;
    const std::shared_ptr<const ServerMap> map = ServerMap::build(arena_data(), "flatarena");
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->world.triangles.empty());
    EXPECT_TRUE(map->nav.cells.empty());
    EXPECT_EQ(map->spawns.size(), 5u);
    EXPECT_EQ(lines.count(1, "Server map flatarena: 0 triangles (0 seen through), 5 spawns, nav 0 "
                             "cells of 0 cm (0 in the largest region) in "),
              1u);
    // The time after the plus sign must be 0 ms here.
    EXPECT_NE(lines.first("Server map flatarena:").find(" + 0 ms"), std::string::npos);
}

TEST(ServerMap, MapsThatDoNotLoadLogTheirReasonAndGiveNull)
{
    struct Case {
        const char* name;
        const char* reason;
    };
    // The reasons cover the stages at which a build can fail: a name that is not listed, a
    // collision file that is damaged or cut short, and a script that cannot be read. For most of
    // them the log must name the file at fault.
    const Case cases[] = {
        {"badmagic", "bad magic"},           {"shortcol", "cv_m_shortcol_c.cft"},
        {"badindex", "cv_m_badindex_c.cft"}, {"nanvertex", "cv_m_nanvertex_c.cft"},
        {"badscript", "cv_m_badscript.xml"}, {"nosuchmap", "no map of that name"},
    };
    for (const Case& c : cases) {
        // A new LogLines for each case keeps the count of 1 below free of lines from earlier
        // cases. Failures are counted at level 2, while successful builds are counted at level 1.
        test::LogLines lines;
        EXPECT_FALSE(ServerMap::build(arena_data(), c.name)) << c.name;
        const std::string line = lines.first(std::string("Server map ") + c.name + ": ");
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_EQ(lines.count(2, std::string("Server map ") + c.name + ": "), 1u) << c.name;
    }
}

TEST(ServerMap, OpaqueTrianglesLeaveOutOnlyTheGlass)
{
    struct Case {
        std::vector<uint32_t> indices;
        std::vector<uint8_t> materials;
        std::vector<uint32_t> kept;
    };
    // Only material 7 is glass; 6 and 8 on either side of it are kept. With {0..5} and materials
    // {7}, the first triangle is dropped and the second, which has no material, is kept: {3, 4,
    // 5}. Eight indices make two whole triangles, so 6 and 7 are dropped and the third material is
    // not used. Two indices make no triangle at all.
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5}, {7, 7}, {}},                          // all glass
        {{0, 1, 2, 3, 4, 5}, {7}, {3, 4, 5}},                      // materials run out
        {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 8, 7}, {0, 1, 2, 3, 4, 5}}, // incomplete last
        {{0, 1}, {}, {}},
        {{0, 1, 2, 2, 1, 0}, {6, 8}, {0, 1, 2, 2, 1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(opaque_indices(c.indices, c.materials), c.kept);
}

// [SECTION] The map cache

TEST(MapCache, SetFolderTellsWhatItFound)
{
    test::LogLines lines;
    MapCache cache;
    EXPECT_FALSE(cache.set_folder(""));
    EXPECT_EQ(lines.count(2, "Server:"), 0u);
    TempFolder empty;
    // The folder exists but holds no game data, which is refused with a warning. The refusal is
    // not final: the same cache takes the arena folder further down.
    EXPECT_FALSE(cache.set_folder(empty.path()));
    EXPECT_EQ(lines.count(2, "is not a Corvane data folder: no bots, everyone sent to everyone"),
              1u);
    EXPECT_FALSE(cache.has_folder());
    EXPECT_TRUE(cache.set_folder(arena_folder()));
    EXPECT_EQ(lines.count(1, "Server: maps from "), 1u);
    EXPECT_TRUE(cache.has_folder());
}

TEST(MapCache, WithoutAFolderNothingIsBuiltOrRead)
{
    MapCache cache;
    EXPECT_FALSE(cache.get("arena"));
    EXPECT_FALSE(cache.get_blocking("arena"));
    // A get without a folder leaves no entry in `builds`. An entry would stand as the answer for
    // that map later on, as the failed map below shows.
    EXPECT_TRUE(cache.builds.empty());
    EXPECT_TRUE(cache.read_game_types().empty());
    // An empty answer for want of a folder does not count as the one read, so the flag stays
    // false.
    EXPECT_FALSE(cache.game_types_read);
    cache.reset("/nonexistent");
    EXPECT_EQ(cache.data.patch_folder(), "");
}

TEST(MapCacheThread, ManyGetsStartOneBuildAndShareTheMap)
{
    test::LogLines lines;
    MapCache cache;
    ASSERT_TRUE(cache.set_folder(arena_folder()));
    std::shared_ptr<const ServerMap> first;
    // get never waits: it starts the build on the first call and gives null until the map is done.
    // The loop does not sleep, so it may run through all 50 calls before the build ends.
    for (int i = 0; i < 50 && !first; ++i)
        first = cache.get("arena");
    const std::shared_ptr<const ServerMap> waited = cache.get_blocking("arena");
    ASSERT_TRUE(waited);
    // `first` may still be null here, when the build took longer than the loop. If it was set, it
    // must be the very same map, not an equal copy.
    if (first) {
        EXPECT_EQ(first, waited);
    }
    EXPECT_EQ(cache.get("arena"), waited);
    EXPECT_EQ(cache.get("arena"), waited);
    // The entry stays after the build is done and answers later calls, so however many gets came,
    // there is one entry and one log line.
    EXPECT_EQ(cache.builds.size(), 1u);
    EXPECT_EQ(lines.count(1, "Server map arena:"), 1u);
}

TEST(MapCacheThread, AFailedMapIsNotBuiltAgainUntilAReset)
{
    test::LogLines lines;
    MapCache cache;
    ASSERT_TRUE(cache.set_folder(arena_folder()));
    // The blocking call makes sure the build has ended. A null from get before that could also
    // mean "not ready yet", and the loop would prove nothing.
    EXPECT_FALSE(cache.get_blocking("badmagic"));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(cache.get("badmagic"));
    EXPECT_FALSE(cache.get_blocking("badmagic"));
    // Seven requests, one log line: the failure itself is kept as the answer. The reset then drops
    // it, so the next request builds again and logs a second line.
    EXPECT_EQ(lines.count(2, "Server map badmagic:"), 1u);
    cache.reset("");
    EXPECT_FALSE(cache.get_blocking("badmagic"));
    EXPECT_EQ(lines.count(2, "Server map badmagic:"), 2u);
}

TEST(MapCacheThread, ResetWaitsForBuildsAndAHeldMapOutlivesIt)
{
    test::LogLines lines;
    MapCache cache;
    ASSERT_TRUE(cache.set_folder(arena_folder()));
    const std::shared_ptr<const ServerMap> held = cache.get_blocking("arena");
    ASSERT_TRUE(held);
    // The game types are filled first so that the reset has something to clear; otherwise the
    // empty list and the false flag below would hold anyway.
    ASSERT_FALSE(cache.read_game_types().empty());
    EXPECT_TRUE(cache.game_types_read);

    // Builds under way when the reset comes: it waits for both.
    cache.get("missile");
    cache.get("pirateship");
    TempFolder packs;
    // The results of the two gets above are not needed, only their running builds. Both log lines
    // are counted straight after reset returns, without any wait in the test, so they are there
    // only if reset waited.
    cache.reset(packs.path());
    EXPECT_TRUE(cache.builds.empty());
    EXPECT_TRUE(cache.game_types.empty());
    EXPECT_FALSE(cache.game_types_read);
    EXPECT_EQ(lines.count(1, "Server map missile:"), 1u);
    EXPECT_EQ(lines.count(1, "Server map pirateship:"), 1u);
    EXPECT_FALSE(cache.data.patch_folder().empty());

    const std::shared_ptr<const ServerMap> again = cache.get_blocking("arena");
    ASSERT_TRUE(again);
    // `held` keeps the old map alive, so its address cannot be used again. A different pointer
    // therefore proves a new build, and the second arena log line confirms it.
    EXPECT_NE(again, held);
    EXPECT_EQ(held->name, "arena");
    EXPECT_EQ(held->world.triangles.size(), again->world.triangles.size());
    EXPECT_EQ(lines.count(1, "Server map arena:"), 2u);
}

TEST(MapCacheThread, DestroyingTheCacheWaitsForItsBuilds)
{
    // Declared outside the block so that it outlives the cache and still catches lines logged
    // while the destructor waits. Both counts are taken after the block, when the builds must be
    // over.
    test::LogLines lines;
    {
        MapCache cache;
        ASSERT_TRUE(cache.set_folder(arena_folder()));
        cache.get("arena");
        cache.get("villagehorror");
    }
    EXPECT_EQ(lines.count(1, "Server map arena:"), 1u);
    EXPECT_EQ(lines.count(1, "Server map villagehorror:"), 1u);
}

TEST(MapCache, GameTypesAreReadOnceInListOrder)
{
    test::LogLines lines;
    MapCache cache;
    ASSERT_TRUE(cache.set_folder(arena_folder()));
    const std::vector<tln::MapGameTypes>& types = cache.read_game_types();
    std::vector<std::string> names;
    for (const tln::MapGameTypes& t : types)
        names.push_back(t.name);
    std::vector<std::string> listed;
    // The expected names are worked out from the map list itself: entries with their flag set,
    // without the one whose script is broken. Comparing whole vectors checks the order too.
    for (const cv::MapListEntry& e : cv::list_maps(cache.data))
        if (e.flag && e.name != "badscript") listed.push_back(e.name);
    EXPECT_EQ(names, listed);
    // A broken script is left out; broken collision does not matter here.
    EXPECT_EQ(std::count(names.begin(), names.end(), "badscript"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "badmagic"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "arena"), 1);
    // The same address and a single log line together show that the second call hands out the
    // stored list and reads nothing.
    EXPECT_EQ(&cache.read_game_types(), &types);
    EXPECT_EQ(lines.count(1, "Server: " + std::to_string(names.size()) + " maps' game types read"),
              1u);
}

// [SECTION] Map choice

tln::MapGameTypes plain(const char* name, uint8_t mission = 0)
{
    // In the picks below a plain map plays mode 1, and with `mission` set mode 0 as well.
    tln::MapGameTypes t;
    t.name = name;
    t.mission = mission;
    return t;
}

tln::MapGameTypes horror(const char* name)
{
    // A horror map plays mode 6 and is no candidate for mode 1, as the picks with "villagehorror"
    // show.
    tln::MapGameTypes t = plain(name);
    t.horror = 1;
    return t;
}

// One request to pick_map: `off` holds the maps the games config switches off and `channel` the
// channel's own list. An empty `allowed` means that no map can be picked and the result must be
// the empty string.
struct Pick {
    int mode;
    std::string asked;
    std::vector<std::string> off;
    std::vector<std::string> channel;
    std::vector<std::string> allowed; // the result is one of these
};

void check_picks(MapCache& cache, const std::vector<Pick>& picks)
{
    for (const Pick& p : picks) {
        tln::GamesConfig games;
        games.maps_off = p.off;
        // Forty seeds for each pick, because a random choice could hit an allowed map by luck.
        // This shows only that nothing outside `allowed` comes up, not that each allowed map does.
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            // The factor is odd, so the product wraps around 64 bits without ever being 0 for
            // seeds 1 to 40, and close seeds start from states far apart.
            uint64_t rng = seed * 0x9E3779B97F4A7C15ull;
            const std::string got = cache.pick_map(p.mode, p.asked, rng, games, p.channel);
            if (p.allowed.empty()) {
                EXPECT_EQ(got, "") << p.asked;
                continue;
            }
            EXPECT_NE(std::find(p.allowed.begin(), p.allowed.end(), got), p.allowed.end())
                << p.mode << " " << p.asked << " -> " << got;
        }
    }
}

TEST(MapCache, PickMapFromTheMapsGameTypes)
{
    MapCache cache;
    // The records are put in by hand and marked as read, so no data folder is needed. Their order
    // matters: "alpha" comes first and plays modes 0 and 1, which makes it the first candidate in
    // the picks that expect only "alpha".
    cache.game_types = {plain("alpha", 1), plain("missile", 1),  horror("villagehorror"),
                        plain("canyon"),   plain("shanghai", 1), plain("beta")};
    cache.game_types_read = true;
    // Two traces: mode 0 with "canyon" asked gives "alpha", since canyon has no mission; mode 1
    // with "beta" asked on a channel that lists only "canyon" gives "canyon", since the channel's
    // list is applied before the wish.
    const std::vector<Pick> picks = {
        {1, "beta", {}, {}, {"beta"}},
        // A known map without the mode: the first candidate, not a random one.
        {1, "villagehorror", {}, {}, {"alpha"}},
        {0, "canyon", {}, {}, {"alpha"}},
        // A map no record has, not switched off: the first candidate.
        {1, "nowhere", {}, {}, {"alpha"}},
        // A switched-off wish: any candidate.
        {1, "beta", {"beta"}, {}, {"alpha", "missile", "canyon", "shanghai"}},
        // The hot list in its order, only maps that play the mode.
        {1, "hotrandom", {}, {}, {"shanghai", "missile", "canyon"}},
        {0, "hotrandom", {"missile"}, {}, {"shanghai"}},
        // No hot map plays the horror mode: any candidate.
        {6, "hotrandom", {}, {}, {"villagehorror"}},
        {1, "allrandom", {"alpha", "canyon"}, {}, {"missile", "shanghai", "beta"}},
        // Channel lists narrow the choice; one without a playable map does not.
        {1, "allrandom", {}, {"beta", "canyon"}, {"beta", "canyon"}},
        {1, "beta", {}, {"canyon"}, {"canyon"}},
        {1,
         "allrandom",
         {},
         {"villagehorror", "zzz"},
         {"alpha", "missile", "canyon", "shanghai", "beta"}},
        // Nothing plays the mode.
        {11, "allrandom", {}, {}, {}},
        {6, "villagehorror", {"villagehorror"}, {}, {}},
    };
    check_picks(cache, picks);

    // Draws advance the caller's state, once a draw.
    tln::GamesConfig games;
    // Two equal states must give the same map and end equal: the choice depends on nothing but the
    // arguments and the records.
    uint64_t a = 99, b = 99;
    const std::string first = cache.pick_map(1, "allrandom", a, games, {});
    EXPECT_EQ(cache.pick_map(1, "allrandom", b, games, {}), first);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, 99u);
    uint64_t c = 99;
    // A wish that can be granted needs no draw, so the state stays at 99.
    cache.pick_map(1, "beta", c, games, {});
    EXPECT_EQ(c, 99u);
    // Forty draws of "allrandom" reach more than one map.
    std::vector<std::string> seen;
    uint64_t rng = 5;
    for (int i = 0; i < 40; ++i)
        seen.push_back(cache.pick_map(1, "allrandom", rng, games, {}));
    // std::unique only drops equal neighbours, so the names are sorted first. The distance to its
    // result is the number of different maps, and at least three of the five candidates must have
    // come up.
    std::sort(seen.begin(), seen.end());
    EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 2);
}

TEST(MapCache, PickMapWithoutRecords)
{
    MapCache cache; // no folder: no records
    // Without records no map can be checked for its mode, so an unknown name is taken as asked.
    // Random choices and switched-off wishes fall back on five built-in names, less those switched
    // off. In a channel's list the words "allrandom" and "hotrandom" are not maps and are skipped:
    // {"x1", "hotrandom", "x2"} with x1 off leaves x2.
    const std::vector<Pick> picks = {
        {1, "anything", {}, {}, {"anything"}},
        {1, "anything", {}, {"anything", "other"}, {"anything"}},
        {1, "anything", {}, {"other", "allrandom"}, {"other"}},
        {1,
         "anything",
         {"anything"},
         {},
         {"shanghai", "missile", "desertcamp", "satellite", "canyon"}},
        {1, "allrandom", {}, {}, {"shanghai", "missile", "desertcamp", "satellite", "canyon"}},
        {1, "hotrandom", {"shanghai", "missile"}, {}, {"desertcamp", "satellite", "canyon"}},
        {1, "hotrandom", {"x1"}, {"x1", "hotrandom", "x2"}, {"x2"}},
        {1, "allrandom", {"shanghai", "missile", "desertcamp", "satellite", "canyon"}, {}, {}},
    };
    check_picks(cache, picks);
    EXPECT_TRUE(cache.game_types.empty());
}

// [SECTION] Sight

struct Viewers {
    std::shared_ptr<const ServerMap> map = ServerMap::build(arena_data(), "arena");
};

const ServerMap* arena_map()
{
    // Built on first use and kept until the program ends, so the plain pointer stays valid. It is
    // null when the build failed.
    static Viewers v;
    return v.map.get();
}

TEST(Sight, LineOfSightOnTheArena)
{
    // Needed before the cases: a null map lets everyone see everyone, so the cases that expect
    // true would pass without testing anything.
    ASSERT_TRUE(arena_map());
    struct Case {
        const char* what;
        eng::Vec3 viewer, target;
        bool visible;
    };
    const Case cases[] = {
        {"behind the solid wall", {-700, 0, 0}, {700, 0, 0}, false},
        {"around the wall's end", {-700, 0, 500}, {700, 0, 500}, true},
        {"through the glass", {0, 0, 300}, {0, 0, 950}, true},
        {"beside the wall, same side", {-700, 0, 0}, {-200, 0, 200}, true},
        {"close behind the wall", {-30, 0, 0}, {30, 0, 0}, false},
    };
    for (const Case& c : cases) {
        const SightResult r = line_of_sight(arena_map(), c.viewer, 164, c.target, 178);
        EXPECT_EQ(r.visible, c.visible) << c.what;
        // The distance is taken on the ground plane between the two positions, without the 164 and
        // 178. From x -700 to 700 at equal z it is 1400, whether or not the target is visible.
        const float dx = c.target.x - c.viewer.x, dz = c.target.z - c.viewer.z;
        EXPECT_FLOAT_EQ(r.distance, std::sqrt(dx * dx + dz * dz)) << c.what;
        // Without a map there is nothing to hide behind, so even the target behind the solid wall
        // counts as visible. A server without map data relies on this.
        EXPECT_TRUE(line_of_sight(nullptr, c.viewer, 164, c.target, 178).visible);
    }
}

ServerMap map_of(const std::vector<test::ArenaMesh>& parts)
{
    ServerMap m;
    cv::CollisionMesh all;
    for (const test::ArenaMesh& p : parts) {
        // Each part numbers its vertices from 0, so its indices move up by the vertices already
        // there: after a part with 4 vertices, index 0 of the next becomes 4.
        const uint32_t base = uint32_t(all.vertices.size());
        all.vertices.insert(all.vertices.end(), p.mesh.vertices.begin(), p.mesh.vertices.end());
        for (uint32_t i : p.mesh.indices)
            all.indices.push_back(base + i);
    }
    // Only the opaque tree is filled, which is all that sight needs; the other fields keep their
    // defaults, so such a map serves for nothing else.
    m.opaque.build(all.vertices, all.indices, {});
    return m;
}

TEST(Sight, BodyPointsAndLeaningAroundCorners)
{
    struct Case {
        const char* what;
        float wall_bottom, wall_top; // of a wall across x = 0, z -500..500
        float wall_x;
        bool visible;
    };
    // The last two walls pin down how near a ray must come to its target: the target stands at x
    // 1000, so a wall at 986 is 14 cm before it and passes, while one at 984 is 16 cm before it
    // and blocks.
    const Case cases[] = {
        {"head hidden, feet show", 120, 400, 0, true},
        {"all but the head hidden", 0, 160, 0, true},
        {"whole body hidden", 0, 400, 0, false},
        // A wall 14 cm before the target: the ray stops close enough.
        {"ray stops 14 cm short", 0, 400, 986, true},
        {"ray stops 16 cm short", 0, 400, 984, false},
    };
    for (const Case& c : cases) {
        test::ArenaMesh wall;
        wall.quad({c.wall_x, c.wall_bottom, -500}, {c.wall_x, c.wall_top, -500},
                  {c.wall_x, c.wall_top, 500}, {c.wall_x, c.wall_bottom, 500}, 8);
        const ServerMap m = map_of({wall});
        EXPECT_EQ(line_of_sight(&m, {-1000, 0, 0}, 164, {1000, 0, 0}, 178).visible, c.visible)
            << c.what;
    }

    // A corner: the wall ends 18 cm beside the line between them, hiding
    // every body point from the eye; the leaning eye sees a shoulder past
    // it, but does not lean through a wall beside him.
    test::ArenaMesh corner;
    // The wall stands halfway between the two, so a ray crosses it at the mean of its sideways
    // offsets. To pass the edge at z -18, the lean and the shoulder's offset must add up to more
    // than 36 cm on that side.
    corner.quad({0, 0, -18}, {0, 400, -18}, {0, 400, 500}, {0, 0, 500}, 8);
    const ServerMap open = map_of({corner});
    EXPECT_TRUE(line_of_sight(&open, {-1000, 0, 0}, 164, {1000, 0, 0}, 178).visible);
    test::ArenaMesh beside;
    // This wall runs along the view, from x -1010 to -990, right beside the viewer. It cuts the
    // eye's step to the side and not the view ahead, so a false result shows that the step itself
    // is tested.
    beside.quad({-1010, 0, -20}, {-1010, 400, -20}, {-990, 400, -20}, {-990, 0, -20}, 8);
    const ServerMap shut = map_of({corner, beside});
    EXPECT_FALSE(line_of_sight(&shut, {-1000, 0, 0}, 164, {1000, 0, 0}, 178).visible);
    // Standing at the same place: the side vector is x.
    EXPECT_TRUE(line_of_sight(&open, {5, 0, 5}, 164, {5, 0, 5}, 178).visible);
}

} // namespace
} // namespace tlns
