// The game server's access to the Corvane data folder: its own data root,
// the server maps built from it once per name and shared by every match that
// plays them, every map's game types, and the choice of a starting room's
// map.
//
// Threads: the server thread calls every operation. Each build runs on a
// thread of its own and touches only `data` (through the data root's lock)
// and its new map, never `mutex`; so `get` may test readiness and `reset`
// may wait for builds while holding it. `get` never waits: the match polls
// it on every update until its map is there. A finished map is immutable;
// each match holds its own pointer, so a map outlives a reset or the cache.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "game/rules/channels.h"
#include "game/rules/maps.h"
#include "server/maps/server_map.h"

namespace tlns {

struct MapCache {
    using Build = std::shared_future<std::shared_ptr<const ServerMap>>;

    cv1::data::GameData data;
    std::mutex mutex;                          // guards the three members below, not `data`
    std::vector<tln::MapGameTypes> game_types; // maps with a script, in list order
    bool game_types_read = false;
    std::map<std::string, Build> builds; // a finished entry holds the map or null

    MapCache() = default;
    MapCache(const MapCache&) = delete;
    MapCache& operator=(const MapCache&) = delete;
    // Members go in reverse order: `builds` first, and letting go of an
    // unfinished build waits for it, before `data` goes.
    ~MapCache() = default;

    // False, logging nothing, for an empty folder; false with a warning for a
    // folder that is no Corvane data folder (the server then runs its
    // matches without server maps).
    bool set_folder(const std::string& folder);
    bool has_folder() const { return !data.root().empty(); }

    // Null while the map is being built, when it failed (not retried before
    // a reset) and when no data folder is set. The first get of a name starts
    // its build.
    std::shared_ptr<const ServerMap> get(const std::string& name);
    // Waits for the build; for tests and tools.
    std::shared_ptr<const ServerMap> get_blocking(const std::string& name);
    // Valid until the next reset.
    const std::vector<tln::MapGameTypes>& read_game_types();
    // The starting room's map; empty when none can be played. `rng_state`
    // is the caller's xorshift64* state, advanced once a draw.
    std::string pick_map(int mode, const std::string& asked, uint64_t& rng_state,
                         const tln::GamesConfig& games,
                         const std::vector<std::string>& channel_maps);
    // Waits for running builds, forgets every map and the game types, and
    // reads the packs laid out in the folder (empty: none) from now on.
    void reset(const std::string& pack_folder);
};

// The maps a "hotrandom" room prefers, in this order.
inline constexpr const char* hot_maps[] = {"shanghai", "missile", "desertcamp", "satellite",
                                           "canyon"};

} // namespace tlns
