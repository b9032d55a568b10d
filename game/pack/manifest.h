// The packs manifest: one JSON document that names a set of packs and every
// weapon, character, part and map they add, with the numbers the set gives
// them. Its compact text is hashed, and every peer writes it again from its
// own copies of the packs and must reach the same bytes, so the writer's
// output depends on nothing but the packs in their order.
//
// The registry of pack-added content is only ever built from a manifest,
// which is where the numbering rules are held.
//
// Pure: reads its arguments and the built-in catalogue only, so any thread.
//
// Document, members in this order:
//   "format"   1
//   "packs"    [{"id", "version", "sha256", "size"}, ...] in the order given
//   "weapons"  every pack's "weapons" definitions, pack by pack, each a copy
//              of its definition object with "id" 0x8000 + n, "code"
//              "x:" pack ":" name and "pack" set (an existing member keeps
//              its place, a missing one is appended)
//   "forces"   likewise, ids from 0x80
//   "parts"    likewise, ids from 0xC000
//   "maps"     likewise with the text id "x-" pack "-" name and "pack"
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "eng/json.h"
#include "game/pack/pack_file.h"
#include "game/pack/registry.h"

namespace tln::pack {

constexpr uint16_t first_manifest_weapon = 0x8000;
constexpr uint16_t first_manifest_force = 0x80;
constexpr uint16_t first_manifest_part = 0xC000;
// The most entries of each kind one manifest may add.
constexpr size_t max_manifest_weapons = 32766;
constexpr size_t max_manifest_forces = 127;
constexpr size_t max_manifest_parts = 16382;

// Reads each pack's id, version, sha256 and definitions (the bytes are not
// needed); sizes[i] is pack i's file length (0 where sizes is shorter).
// Never fails: a pack whose definitions do not parse is listed and adds no
// entries.
void manifest_to_json(eng::json::Value& out, std::span<const Pack> packs,
                      std::span<const uint32_t> sizes);

// Empties `out`, then fills it from the manifest, holding each entry to the
// numbering rules and the bounds the match relies on. On failure the text
// says which rule broke and `out` keeps what was built before the failing
// entry, to be discarded. The text fields of the force and item records
// point at their own strings, as after an install.
bool registry_from_manifest(const eng::json::Value& manifest, Registry& out, std::string* error);

} // namespace tln::pack
