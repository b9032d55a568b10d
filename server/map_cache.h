// The game server's access to the Corvane data folder: its own data root,
// from which server maps are built. So far it holds the folder; the builds
// and the map choice join it with the match simulation.
//
// Owned by the server; set_folder runs on the thread that starts it.
#pragma once

#include <string>

#include "data/game_data.h"

namespace tlns {

struct MapCache {
    cv1::data::GameData data;

    // False, logging nothing, for an empty folder; false with a warning for a
    // folder that is no Corvane data folder (the server then runs its
    // matches without server maps).
    bool set_folder(const std::string& folder);
    bool has_folder() const { return !data.root().empty(); }
};

} // namespace tlns
