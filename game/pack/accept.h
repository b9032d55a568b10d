// Accepting a game server's packs on the client: every check the server
// made is made again here, the server's manifest must describe exactly
// these pack files, and only then is the set laid out, made the data root's
// patch folder and its models built. The registry comes back built aside;
// the caller gives it the manifest digest and installs it.
//
// Main thread (it changes the data root's patch folder). Logs nothing: the
// caller logs the one player-facing text it hands back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eng/json.h"
#include "game/pack/base_index.h"
#include "game/pack/registry.h"

namespace cv1::data {
class GameData;
}

namespace tln::pack {

// `paths` in the order of the manifest's "packs"; `manifest` already matched
// against the digest the server announced; `max_side` the largest picture
// side the graphics device takes. On a failure the data root has no patch
// folder, `folder` is gone when it was written and `registry` is empty.
bool accept_server_packs(const std::vector<std::string>& paths, const eng::json::Value& manifest,
                         cv1::data::GameData& data, const BaseIndex& base,
                         const std::string& folder, uint32_t max_side, Registry& registry,
                         std::string* error = nullptr);

} // namespace tln::pack
