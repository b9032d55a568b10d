// The content packs a game server offers. Until the pack loader lands the
// set is always empty: build succeeds with no packs and unload has nothing
// to undo.
//
// Owned by the server; built at its start and unloaded at its shut-down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tlns {

struct MapCache;

// One peer's pack download; present in the peer while it runs.
struct PackDownload {
    size_t entry = 0;
    uint32_t offset = 0;
};

struct PackEntry {
    std::string id;
    std::string sha256;
    uint32_t size = 0;
};

struct PackSet {
    std::vector<PackEntry> entries;
    std::string manifest;
    std::string digest;

    bool build(const std::string& packs_folder, MapCache& maps, std::string* error,
               uint32_t faults);
    void unload(MapCache& maps);
};

} // namespace tlns
