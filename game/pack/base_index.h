// The base game's file names per pack library, counted once from the data
// root's archives with every patch-folder entry (laid-out packs) left out,
// so the pack rules can ask in two hash probes whether a pack file is named
// like one of Corvane's own.
//
// Built on one thread; once built it is read-only and its lookups may run on
// any thread while the index lives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/pack/pack_file.h"

namespace cv1::data {
class GameData;
}

namespace tln::pack {

struct BaseNames {
    uint32_t same_name = 0; // base files of the library with exactly that name
    uint32_t same_stem = 0; // base pictures of the library with that stem
};

// Empty when no index was built: the name rules are then skipped.
using BaseLookup = std::function<BaseNames(Library, std::string_view)>;

// The data-root library a pack library is read from; 0 above 6.
int library_to_data_library(uint8_t library);

struct BaseIndex {
    std::unordered_map<std::string, uint32_t> names[library_count];
    std::unordered_map<std::string, uint32_t> stems[library_count];
    bool built = false;

    void build(cv1::data::GameData& data);
    // Names are lower-cased before they are looked up.
    BaseNames find(Library library, std::string_view name) const;
    // Holds a pointer to this index, which must outlive it.
    BaseLookup lookup() const;
};

} // namespace tln::pack
