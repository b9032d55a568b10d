// The models a pack set brings, held to what the game needs of them: after
// the set is laid out and the lay-out folder is the data root's patch
// folder, every carried gun, character and map that a registry (built, not
// yet installed) names is built from those files with the game's own
// builders, and the set is refused when one cannot be built or breaks a
// limit the animation and hit code rely on.
//
// Any thread that may read the data root (its lock serialises the reads).
// Changes neither the registry given nor the data root; models and lists
// built here are released before returning. Nothing is logged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/pack/registry.h"

namespace cv1::data {
class GameData;
}

namespace tln::pack {

constexpr uint32_t max_character_bones = 128;
constexpr float min_character_height = 150.0f;
constexpr float max_character_height = 200.0f;
constexpr float min_character_width = 30.0f;
constexpr float max_character_width = 220.0f;

// What a character measures, in centimetres: the extents of the union of
// its mesh boxes (height along y, width the larger of x and z).
struct CharacterSize {
    uint32_t bones = 0;
    float height = 0.0f;
    float width = 0.0f;
    std::vector<std::string> clips; // the required clips it can play, in their order
};

// Builds the character of that model name (lowered first) and measures it;
// false with the reason when it cannot be built or measured. The limits are
// not applied here.
bool check_character(cv1::data::GameData& data, const std::string& model, CharacterSize& out,
                     std::string* error = nullptr);

// Weapons, characters and maps of the registry in that order; the first
// failure ends it with a text that begins with the entry's code or map id.
bool check_models(cv1::data::GameData& data, const Registry& registry,
                  std::string* error = nullptr);

} // namespace tln::pack
