// The lobby atlases: the interface sheet pictures of the lobby library and
// the named rectangles ("sprites") on them.
//
// Corvane's own atlas description files are not documented. The stand-in
// read here is a set of window-description documents in the lobby library
// whose keys end in atlas_suffix, each holding
//     SHEET { NAME <name>; FILE <picture file> }
//     SPRITE { NAME <name>; SHEET <sheet name>; RECT <left> <top> <right> <bottom> }
// The interface kit adds its pictures and textures on its side; this set
// holds the descriptions and the links the application fills in. Loading
// runs on the loading thread; lookups afterwards on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cv1::data {

class GameData;
class ClanMarks;

inline constexpr std::string_view atlas_suffix = ".atlas.txt";

struct AtlasSheet {
    std::string name;
    std::string file; // the picture's name in the lobby library
};

struct AtlasSprite {
    std::string name;
    uint32_t sheet = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct LobbyAtlases {
    std::vector<AtlasSheet> sheets;
    std::vector<AtlasSprite> sprites;
    // Lower-cased sprite name to its sprites, in the order they were read.
    std::unordered_map<std::string, std::vector<uint32_t>> sprite_index;

    // Links the application sets.
    GameData* data = nullptr;
    ClanMarks* clan_marks = nullptr;

    // The sprite of that (lower-cased) name on the named sheet, else the
    // first sprite of that name, else null. Sheet names compare without
    // regard to ASCII case.
    const AtlasSprite* find_sprite(std::string_view lower_name,
                                   std::string_view sheet_name = {}) const;
};

// Replaces the sheets and sprites with those the atlas documents describe.
// False, leaving the set empty, when no document names a sheet. A document
// that does not parse is skipped, logged and noted as a damaged file. Logs
// "CV: lobby atlases: %zu sheets, %zu sprites".
bool load_lobby_atlases(LobbyAtlases& atlases, GameData& data);

} // namespace cv1::data
