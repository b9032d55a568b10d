// The centre kill effects' table: Corvane's "inf/killeffect/killimage.txt"
// of the menu library, read once per match world, or a built-in set when
// the text is missing or yields nothing. The text may come from a server's
// content pack, so every number is range-checked and the parse is linear.
//
// The format, as read here (lines trimmed; keys and names case-sensitive):
//   // comment               /* block comment, to the line holding */
//   [BASIC] KEY = value [END]   the defaults of every later picture
//   [name]  INDEX = n ... [END] a picture at slot n (0..511)
//   <CODE>  IMAGE_INDEX = n ... <END>   a named effect
// Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cv1::data {
class GameData;
}

namespace tln {

struct KillImage {
    float x = 0.5f;  // centre, fraction of the UI width
    float y = 0.28f; // centre, fraction of the UI height
    float width = 94.0f, height = 94.0f; // 768-line units
    float show_time = 1.8f;
    float fade_out_time = 0.1f;
    int32_t fade_state = 2; // 7: the frames animate every 0.1 s
    std::vector<std::string> textures; // menu-library names
};

struct KillEffect {
    std::string code;
    int32_t image_index = -1;
    int32_t text_index = -1;
    int32_t sound_kind = -1; // kept; the kill call follows the flags
    int32_t sound = -1;
};

struct KillEffectTable {
    std::vector<KillEffect> effects;
    std::vector<KillImage> pictures; // by index
    bool loaded = false;

    // Exact, case-sensitive; the first of that code.
    const KillEffect* find(const char* code, size_t length) const;
    const KillImage* image(int32_t index) const;
};

inline constexpr const char* kill_effect_file = "inf/killeffect/killimage.txt";
inline constexpr int32_t kill_picture_slots = 512;

// Reads the table (or builds the built-in set) and logs which it got.
void load_kill_effects(KillEffectTable& table, cv1::data::GameData* data);
// Into the table's emptied lists; true when both came out non-empty. Texture
// names are checked against the data root's menu library (none: no name is
// found, each is reported and left out).
bool parse_kill_effects(KillEffectTable& table, const char* text, size_t length,
                        cv1::data::GameData* data);
// Trimmed, ASCII lower case, "\" turned to "/".
std::string kill_texture_name(const char* text, size_t length);
void build_builtin_kill_effects(KillEffectTable& table);

} // namespace tln
