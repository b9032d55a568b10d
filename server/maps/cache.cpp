/*
 * Builds server maps in the background and chooses the map a starting room plays. The first get of
 * a name starts a build and files its future under that name; later calls test the same future, so
 * a match can poll without waiting for the build. pick_map works from the game types that
 * read_game_types loads once and keeps, and falls back on names alone when there are none. reset
 * waits for running builds before it clears both.
 */
#include "server/maps/cache.h"

#include <algorithm>
#include <chrono>

#include "eng/log.h"
#include "game/nav/nav_grid.h"

namespace tlns {

namespace {

bool holds(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// candidates must not be empty, as the draw is taken modulo its size. The result refers into that
// list.
const std::string& draw(const std::vector<std::string>& candidates, uint64_t& rng_state)
{
    return candidates[tln::xorshift_draw(rng_state) % candidates.size()];
}

bool is_random_wish(const std::string& name)
{
    return name == "allrandom" || name == "hotrandom";
}

} // namespace

bool MapCache::set_folder(const std::string& folder)
{
    if (folder.empty()) return false;
    if (!data.set_root(folder)) {
        eng::log_message(
            2, "Server: %s is not a Corvane data folder: no bots, everyone sent to everyone",
            folder.c_str());
        return false;
    }
    eng::log_message(1, "Server: maps from %s", folder.c_str());
    return true;
}

std::shared_ptr<const ServerMap> MapCache::get(const std::string& name)
{
    if (!has_folder()) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = builds.find(name);
    if (it == builds.end()) {
        // A thread of its own, started at once; without exceptions a thread
        // that cannot start ends the process rather than the tick.
        Build build = std::async(std::launch::async, [this, name] {
                          return ServerMap::build(data, name);
                      }).share();
        it = builds.emplace(name, std::move(build)).first;
    }
    // Waiting zero seconds just asks whether the build is done. A failed build is ready too and
    // yields null, and its entry stays, so it is not started again.
    if (!it->second.valid() ||
        it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return nullptr;
    return it->second.get();
}

std::shared_ptr<const ServerMap> MapCache::get_blocking(const std::string& name)
{
    if (!has_folder()) return nullptr;
    get(name);
    Build build;
    {
        // The future is copied under the lock and waited on after releasing it, so get is not held
        // up meanwhile.
        std::lock_guard<std::mutex> lock(mutex);
        build = builds[name];
    }
    if (!build.valid()) return nullptr;
    return build.get();
}

const std::vector<tln::MapGameTypes>& MapCache::read_game_types()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (game_types_read || !has_folder()) return game_types;
    // Set before reading, so a folder that yields no records is not read through again on the next
    // call.
    game_types_read = true;
    for (const cv::MapListEntry& entry : cv::list_maps(data)) {
        if (!entry.flag) continue;
        std::optional<cv::Map> map = cv::load_map(data, entry.name, cv::map_part_script);
        if (map) game_types.push_back(tln::map_game_types(*map));
    }
    eng::log_message(1, "Server: %zu maps' game types read", game_types.size());
    return game_types;
}

std::string MapCache::pick_map(int mode, const std::string& asked, uint64_t& rng_state,
                               const tln::GamesConfig& games,
                               const std::vector<std::string>& channel_maps)
{
    const std::vector<tln::MapGameTypes>& records = read_game_types();
    // Without records nothing tells which modes a map supports, so mode plays no part here: the
    // asked map comes first, then a draw from the channel's list, then one from hot_maps.
    if (records.empty()) {
        if (!is_random_wish(asked) && games.map_enabled(asked) &&
            (channel_maps.empty() || holds(channel_maps, asked)))
            return asked;
        std::vector<std::string> candidates;
        for (const std::string& name : channel_maps)
            if (games.map_enabled(name) && !is_random_wish(name)) candidates.push_back(name);
        if (candidates.empty())
            for (const char* name : hot_maps)
                if (games.map_enabled(name)) candidates.push_back(name);
        if (candidates.empty()) return {};
        return draw(candidates, rng_state);
    }

    std::vector<std::string> playable;
    std::vector<std::string> candidates;
    for (const tln::MapGameTypes& types : records) {
        if (!tln::map_supports_mode(mode, types) || !games.map_enabled(types.name)) continue;
        playable.push_back(types.name);
        if (channel_maps.empty() || holds(channel_maps, types.name))
            candidates.push_back(types.name);
    }
    // If the channel's list holds nothing playable in this mode, it is set aside rather than leave
    // the room without a map.
    if (candidates.empty()) candidates = playable;
    if (candidates.empty()) return {};
    if (asked == "hotrandom") {
        std::vector<std::string> hot;
        for (const char* name : hot_maps)
            if (holds(candidates, name)) hot.push_back(name);
        if (!hot.empty()) return draw(hot, rng_state);
    }
    if (is_random_wish(asked)) return draw(candidates, rng_state);
    if (holds(candidates, asked)) return asked;
    // An enabled map that is no candidate gives way to the first candidate in list order, without
    // a draw; a disabled one leads to a draw.
    if (games.map_enabled(asked)) return candidates.front();
    return draw(candidates, rng_state);
}

void MapCache::reset(const std::string& pack_folder)
{
    if (!has_folder()) return;
    std::lock_guard<std::mutex> lock(mutex);
    // The builds read data, so they must end before the patch folder changes under them.
    for (auto& [name, build] : builds)
        if (build.valid()) build.wait();
    builds.clear();
    game_types.clear();
    game_types_read = false;
    data.set_patch_folder(pack_folder);
}

} // namespace tlns
