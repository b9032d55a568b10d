/*
 * Builds the lobby's table of named picture rectangles from the atlas documents of the lobby
 * library, and answers lookups by name. Each document is parsed into a node tree, its SHEET nodes
 * are appended first, and its SPRITE nodes are then tied to those sheets by index. A sprite's
 * place in the sprite list is filed under its lower-cased name, which lookups go through. The load
 * must be finished before lookups start, since neither side takes a lock.
 */
#include "data/atlases.h"

#include "data/damage.h"
#include "data/document.h"
#include "data/game_data.h"
#include "eng/log.h"
#include "eng/text.h"

namespace cv1::data {

const AtlasSprite* LobbyAtlases::find_sprite(std::string_view lower_name,
                                             std::string_view sheet_name) const
{
    // The name is looked up as given, so the caller must lower-case it first. The returned pointer
    // goes into the sprite list and holds only until the next load.
    auto hit = sprite_index.find(std::string(lower_name));
    if (hit == sprite_index.end() || hit->second.empty()) return nullptr;
    if (!sheet_name.empty()) {
        for (uint32_t i : hit->second) {
            const AtlasSprite& s = sprites[i];
            if (s.sheet < sheets.size() && eng::equals_nocase(sheets[s.sheet].name, sheet_name))
                return &s;
        }
    }
    return &sprites[hit->second.front()];
}

bool load_lobby_atlases(LobbyAtlases& atlases, GameData& data)
{
    atlases.sheets.clear();
    atlases.sprites.clear();
    atlases.sprite_index.clear();

    const int lobby = static_cast<int>(LibraryId::lobby);
    size_t dropped = 0;
    for (const ListedEntry& listed : data.list(lobby, "", atlas_suffix)) {
        auto bytes = data.read(lobby, listed.id);
        if (!bytes) continue;
        std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        int line = 0;
        Status status = Status::ok;
        auto root = TextDocument::parse(text, &status, &line);
        if (!root) {
            const std::string why = eng::format("%s at line %d", status_text(status), line);
            eng::log_message(2, "CV: %s: %s", listed.key.c_str(), why.c_str());
            // Its sprites are missing from every page: the player is told which file.
            note_damaged_file(listed.key, why);
            continue;
        }
        // Sheets of this document first, so sprites may name them in any order.
        const size_t first_sheet = atlases.sheets.size();
        std::vector<const TextNode*> nodes;
        root->collect("SHEET", nodes);
        for (const TextNode* n : nodes) {
            AtlasSheet sheet{n->attribute("NAME"), n->attribute("FILE")};
            if (sheet.name.empty() || sheet.file.empty()) {
                ++dropped;
                continue;
            }
            atlases.sheets.push_back(std::move(sheet));
        }
        nodes.clear();
        root->collect("SPRITE", nodes);
        for (const TextNode* n : nodes) {
            AtlasSprite sprite;
            sprite.name = n->attribute("NAME");
            std::string sheet = n->attribute("SHEET");
            bool placed = false;
            // Only sheets of the same document are searched: with five sheets loaded before and
            // two added here, i takes 5 and 6. Two documents can thus use the same sheet name
            // without mixing, and a sprite naming another document's sheet is dropped.
            for (size_t i = first_sheet; i < atlases.sheets.size() && !placed; ++i) {
                if (eng::equals_nocase(atlases.sheets[i].name, sheet)) {
                    sprite.sheet = static_cast<uint32_t>(i);
                    placed = true;
                }
            }
            // rect fails only when RECT has fewer than four values; a value that is no number
            // becomes 0 and the sprite stays.
            if (sprite.name.empty() || !placed ||
                !n->rect(sprite.left, sprite.top, sprite.right, sprite.bottom)) {
                ++dropped;
                continue;
            }
            // The index is taken before the sprite is appended, so it equals the position the
            // sprite is about to get.
            atlases.sprite_index[lower_name(sprite.name)].push_back(
                static_cast<uint32_t>(atlases.sprites.size()));
            atlases.sprites.push_back(std::move(sprite));
        }
    }
    if (dropped > 0)
        eng::log_message(2,
                         "CV: lobby atlases: %zu sheets or sprites without a name, file, "
                         "sheet or RECT skipped",
                         dropped);
    eng::log_message(1, "CV: lobby atlases: %zu sheets, %zu sprites", atlases.sheets.size(),
                     atlases.sprites.size());
    if (atlases.sheets.empty()) {
        atlases.sprites.clear();
        atlases.sprite_index.clear();
        return false;
    }
    return true;
}

} // namespace cv1::data
