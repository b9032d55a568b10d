/*
 * Points the server's data root at the given folder and reports whether that worked, so the caller
 * knows if maps can be had.
 */
#include "server/map_cache.h"

#include "eng/log.h"

namespace tlns {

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

} // namespace tlns
