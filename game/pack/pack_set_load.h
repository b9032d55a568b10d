// The three steps every user of packs takes (the server building the set it
// offers, the client accepting a server's): load each pack file and check it
// alone, check the packs together as one set, and lay the set out as plain
// Corvane archives in a folder that then becomes the data root's patch
// folder.
//
// Lay-out folder:
//   <folder>/<library name>/x%03zu.cvf   one archive per pack (its position
//                                       in the set, from 1) and library that
//                                       holds files of it
// Library names are the data root's folder names ("area", "weapon",
// "force", "sound", "effect", "lobby", "menu"). Each archive holds that
// pack's files of the library in table order, named by their keys with
// "\" for "/". Pack keys all lie under "x/<id>/" and ids are unique in a
// set, so no two packs provide one key.
//
// Any thread: no state, no log, no registry. Each operation returns false
// with one English text (it replaces what the caller's string held) that the
// caller prefixes with its own context. Archives are written atomically, so
// a failure never leaves a torn one; what was written before a failure
// stays until the caller removes the folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/pack/base_index.h"
#include "game/pack/pack_file.h"

namespace tln::pack {

// The definitions' JSON nesting allowed at the set check.
constexpr int max_definitions_depth = 64;

// Reads and checks the image (digests verified, pictures up to 4096 on a
// side), then keeps its SHA-256 and the image itself in the pack.
bool parse(std::vector<uint8_t> image, Pack& out, std::string* error = nullptr);
// A file above 50 MiB is refused without being read. A failed load leaves
// the pack partly filled.
bool load_file(const std::string& path, Pack& out, std::string* error = nullptr);
// The total size, unique ids, readable definitions and the definitions
// rules, with file names unique across the whole set; the first failure
// ends it. An empty lookup skips the rules on base file names.
bool check_set(const std::vector<Pack>& packs, const BaseLookup& lookup,
               std::string* error = nullptr);
// Removes the folder, makes it again and writes the archives. An empty set
// leaves an empty folder.
bool lay_out(const std::string& folder, const std::vector<Pack>& packs,
             std::string* error = nullptr);
// Removes the folder and all below it, ignoring every error; nothing for an
// empty path. The number of files and folders removed.
uintmax_t remove_folder(const std::string& folder);

} // namespace tln::pack
