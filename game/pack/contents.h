// The rules a pack's table and files are held to: every key stays under the
// pack's own folder and uses a small alphabet; every file is of a kind its
// library already holds; pictures carry the header their extension names,
// within a side limit; sounds stay under 8 MiB.
//
// Pure functions of the pack record and its image; any thread. A refusal
// replaces the text behind the optional error pointer and returns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/pack/pack_file.h"

namespace tln::pack {

constexpr uint32_t max_sound_size = 8388608; // 8 MiB
constexpr uint32_t max_picture_side = 4096;  // when a pack is loaded

bool check_key(std::string_view key, std::string_view id, std::string* error);

// Exactly ".dds", ".tga", ".jpg", ".png" or ".bmp".
bool is_picture_extension(std::string_view extension);
// Tests the text from the name's last "." on; a name without one is none.
bool is_picture_name(std::string_view name);

// The file kinds, the range of each file in the image, picture headers and
// sides, and sound sizes, in table order; the first broken rule ends it.
bool check_contents(const Pack& pack, const uint8_t* image, size_t length, std::string* error,
                    uint32_t max_side);

} // namespace tln::pack
