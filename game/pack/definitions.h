// The definitions of a pack (its JSON text, parsed by the caller with the
// nesting limit of 64) held to the pack rules: the weapons, characters
// ("forces"), parts and maps it adds, each key within its bounds, each model
// and map folder present in the pack, and the pack's file names clear of the
// base game's and of the other packs of the same set.
//
// Pure: reads only its arguments and the built-in catalogue, so any thread.
// The first refusal ends the check with its text.
//
// Members read (each an array of objects; anything else adds nothing):
//   "weapons" at most 256, "forces" at most 64, "parts" at most 512,
//   "maps" at most 64.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "eng/json.h"
#include "game/pack/base_index.h"
#include "game/pack/pack_file.h"

namespace tln::pack {

constexpr size_t max_pack_weapons = 256;
constexpr size_t max_pack_forces = 64;
constexpr size_t max_pack_parts = 512;
constexpr size_t max_pack_maps = 64;
constexpr size_t max_map_id_length = 32;

// The nine clips every character must be able to play, in the order they
// are asked for.
extern const char* const required_clips[9];

// `shared` holds the names entered by earlier packs of the same set; the
// caller makes it empty before the first pack. An empty lookup skips the
// file-name rules.
bool check_definitions(const Pack& pack, const eng::json::Value& definitions,
                       const BaseLookup& lookup, std::unordered_set<std::string>& shared,
                       std::string* error);

// The member as a double (the default for a non-number), as a float; the
// default when that is not finite.
float json_float(const eng::json::Value& object, std::string_view key, float fallback);

// Some file of the library has a key beginning with folder + "/".
bool has_folder(const Pack& pack, Library library, std::string_view folder);
// Some force-library file is named name + ".lma" or name + ".fxa".
bool has_model_file(const std::vector<PackFile>& files, std::string_view name);
// Some area-library file has exactly the key.
bool has_area_file(const Pack& pack, std::string_view key);

} // namespace tln::pack
