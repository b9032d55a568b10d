/*
 * Turns the kill effect text into a table of effects that refer to pictures by slot number, and
 * falls back to a fixed set when the text gives no usable table. The loader empties the table,
 * reads the text from the menu library and hands it to a line-by-line parser that has at most one
 * block open at a time. Key lines fill a working picture or effect, which enters the table only
 * when its matching end line arrives. Lookups then go from a kill's code to an effect, and from
 * the effect's indices to its pictures.
 */
#include "client/world/hud/kill_effects.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "data/game_data.h"
#include "eng/log.h"
#include "eng/text.h"

namespace tln {

namespace {

constexpr int menu_library = 4;

// strtod's double narrowed without leaving float's range (out-of-range
// narrowing is undefined): beyond it the value becomes an infinity.
float number_of(std::string_view value)
{
    // strtod needs terminated text, which a string_view does not promise, hence the copy. Text
    // with no leading number reads as 0, and anything after the number is ignored, so "3 // x"
    // gives 3.
    const std::string text(value);
    const double d = std::strtod(text.c_str(), nullptr);
    if (std::isnan(d)) return NAN;
    if (d > FLT_MAX) return INFINITY;
    if (d < -FLT_MAX) return -INFINITY;
    return static_cast<float>(d);
}

// Truncation toward zero, saturated at int32's ends; NaN reads as -1,
// the "none" of every integer field.
int32_t truncated(float f)
{
    if (std::isnan(f)) return -1;
    // The test is against 2 to the 31st because float cannot hold INT32_MAX exactly. Casting a
    // value at or beyond that bound would be undefined.
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(f);
}

bool begins_with(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Says where the next key lines go. Opening another block while one is open discards what the
// first had gathered.
enum class Block : uint8_t { none, defaults, picture, effect };

// Borrows the table and the data root, which must outlive it; a null data root is allowed. The
// defaults carry over from block to block, while the working picture and the effect are reset on
// each opening.
struct Parser {
    Parser(KillEffectTable& t, cv1::data::GameData* d) : table(t), data(d) {}

    KillEffectTable& table;
    cv1::data::GameData* data;
    Block open = Block::none;
    KillImage defaults;
    KillImage working;
    // Stays -1 unless an INDEX line sets it, and close_bracket then drops the picture.
    int32_t working_index = -1;
    KillEffect effect;

    void open_picture(Block kind)
    {
        open = kind;
        working = defaults;
        // Textures are not inherited from the defaults; each picture lists its own. The other
        // values, such as size and times, do carry over, also into a second [BASIC] block.
        working.textures.clear();
        working_index = -1;
    }

    void close_bracket()
    {
        if (open == Block::defaults) {
            defaults = std::move(working);
        } else if (open == Block::picture) {
            // The cast turns negative indices into huge ones, so a single comparison rejects both
            // ends: -1 becomes 4294967295, far above the 512 slots. This bound also limits how far
            // a number in the text can grow the list.
            const uint32_t index = static_cast<uint32_t>(working_index);
            if (index < uint32_t(kill_picture_slots)) {
                // Slots skipped over are filled with plain KillImage values, not the [BASIC] ones,
                // and have no textures: INDEX = 10 in an empty table makes 11 entries. A repeated
                // index replaces the earlier picture.
                if (table.pictures.size() <= index) table.pictures.resize(size_t(index) + 1);
                table.pictures[index] = std::move(working);
            }
        }
        open = Block::none; // an effect block is abandoned
    }

    void close_angle()
    {
        // Effects are appended without a check for duplicates; since find returns the first match,
        // a later block with the same code has no effect on lookups.
        if (open == Block::effect) table.effects.push_back(std::move(effect));
        open = Block::none; // a bracket block is abandoned
    }

    void add_texture(std::string_view value)
    {
        std::string name = kill_texture_name(value.data(), value.size());
        if (data && data->find(menu_library, name)) {
            working.textures.push_back(std::move(name));
            return;
        }
        // Second try with spaces as underscores, so "red star.tga" is also looked up as
        // "red_star.tga". A name that fails both ways is logged and left out, and the picture
        // keeps its other textures.
        std::replace(name.begin(), name.end(), ' ', '_');
        if (data && data->find(menu_library, name)) {
            working.textures.push_back(std::move(name));
            return;
        }
        eng::log_message(2, "Kill effects: %s is named by the table and not in the archive",
                         name.c_str());
    }

    // Splits at the first equals sign, so further ones stay in the value. One surrounding pair of
    // double quotes is removed after trimming. Unknown keys, and keys outside a block, are
    // ignored.
    void key_line(std::string_view line, size_t equals)
    {
        const std::string_view key = eng::trim(line.substr(0, equals));
        std::string_view value = eng::trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (open == Block::defaults || open == Block::picture) {
            if (key == "TEXTURE") add_texture(value);
            else if (key == "INDEX") working_index = truncated(number_of(value));
            else if (key == "X_POS") working.x = number_of(value);
            else if (key == "Y_POS") working.y = number_of(value);
            else if (key == "WIDTH") working.width = number_of(value);
            else if (key == "HEIGHT") working.height = number_of(value);
            else if (key == "SHOW_TIME") working.show_time = number_of(value);
            else if (key == "FADE_OUT_TIME") working.fade_out_time = number_of(value);
            else if (key == "FADE_STATE") working.fade_state = truncated(number_of(value));
        } else if (open == Block::effect) {
            if (key == "IMAGE_INDEX") effect.image_index = truncated(number_of(value));
            else if (key == "IMAGE_COUNT") {
                // A count below 1 switches the image off by resetting its index. The lines apply
                // in order, so an IMAGE_INDEX after the count would set it again. The text pair
                // works the same way.
                if (truncated(number_of(value)) < 1) effect.image_index = -1;
            } else if (key == "TEXT_INDEX") effect.text_index = truncated(number_of(value));
            else if (key == "TEXT_COUNT") {
                if (truncated(number_of(value)) < 1) effect.text_index = -1;
            } else if (key == "KILL_SND_KIND") effect.sound_kind = truncated(number_of(value));
            else if (key == "KILL_SOUND") effect.sound = truncated(number_of(value));
        }
    }

    // Headers are tested before the equals sign, so a bracketed name containing one still opens a
    // block. A picture's name in brackets is not stored; only its INDEX identifies it.
    void line(std::string_view l)
    {
        if (l.size() >= 2 && l.front() == '[' && l.back() == ']') {
            const std::string_view name = l.substr(1, l.size() - 2);
            if (name == "END") close_bracket();
            else open_picture(name == "BASIC" ? Block::defaults : Block::picture);
            return;
        }
        if (l.size() >= 2 && l.front() == '<' && l.back() == '>') {
            const std::string_view code = l.substr(1, l.size() - 2);
            if (code == "END") {
                close_angle();
            } else {
                open = Block::effect;
                effect = KillEffect{};
                effect.code = std::string(code);
            }
            return;
        }
        const size_t equals = l.find('=');
        if (equals != std::string_view::npos) key_line(l, equals);
    }
};

} // namespace

// Returns null when no effect has the code. The pointer leads into the effects vector, so it is
// valid only until that list changes.
const KillEffect* KillEffectTable::find(const char* code, size_t length) const
{
    const std::string_view wanted(code, length);
    for (const KillEffect& e : effects)
        if (e.code == wanted) return &e;
    return nullptr;
}

const KillImage* KillEffectTable::image(int32_t index) const
{
    // The sign is tested before the cast to size_t. The "none" index of -1 therefore gives null,
    // whereas a gap slot gives a picture with an empty texture list.
    if (index < 0 || size_t(index) >= pictures.size()) return nullptr;
    return &pictures[size_t(index)];
}

std::string kill_texture_name(const char* text, size_t length)
{
    // For example, " Inf\KillEffect\A.TGA " becomes "inf/killeffect/a.tga".
    std::string name = eng::to_lower(eng::trim(std::string_view(text, length)));
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

bool parse_kill_effects(KillEffectTable& table, const char* text, size_t length,
                        cv1::data::GameData* data)
{
    Parser parser(table, data);
    const std::string_view all(text, length);
    bool in_comment = false;
    size_t start = 0;
    // The <= lets a last line without a newline through; start then moves past the end and the
    // loop stops. Each step continues after the previous line, which keeps the scan linear.
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view l = eng::trim(all.substr(start, end - start));
        start = end + 1;
        if (in_comment) {
            // The line that closes a comment is dropped whole, including any text after the
            // marker.
            if (l.find("*/") != std::string_view::npos) in_comment = false;
            continue;
        }
        if (begins_with(l, "//")) continue;
        if (begins_with(l, "/*")) {
            in_comment = l.find("*/", 2) == std::string_view::npos;
            continue;
        }
        parser.line(l);
    }
    return !table.effects.empty() && !table.pictures.empty();
}

void build_builtin_kill_effects(KillEffectTable& table)
{
    struct Row {
        const char* code;
        const char* icon;
        int frames;
        float width, height;
        const char* text;
    };
    static const Row rows[] = {
        {"HEADSHOT", "icon_headshot", 5, 100, 100, "text_headshot"},
        {"KNIFEKILL", "icon_knifekill", 0, 94, 94, "text_knifekill"},
        {"GRENADEKILL", "icon_grenadekill", 5, 100, 100, "text_grenadekill"},
        {"DOUBLEKILL", "icon_killeffectcenter", 0, 176, 94, "text_killeffectcenter"},
        {"MULTIKILL", "icon_multikille", 0, 264, 94, "text_multikille"},
        {"TASKMERE", "icon_taskmere", 0, 352, 94, "text_taskmere"},
        {"REVENGEKILL_CENTERIMAGE", "icon_revengekill", 0, 94, 94, "text_revengekill"},
    };
    const std::string folder = "inf/killeffect/";
    for (const Row& row : rows) {
        KillImage icon;
        icon.width = row.width;
        icon.height = row.height;
        // State 7 animates the numbered frames, here 1 to 5 appended to the icon's name; a single
        // icon uses state 2.
        icon.fade_state = row.frames > 0 ? 7 : 2;
        if (row.frames > 0)
            for (int n = 1; n <= row.frames; ++n)
                icon.textures.push_back(folder + row.icon + std::to_string(n) + ".tga");
        else
            icon.textures.push_back(folder + row.icon + ".tga");
        KillImage words;
        // Places the words above the icon, whose centre stays at the default 0.28.
        words.y = 0.18f;
        words.width = 200;
        words.height = 40;
        words.textures.push_back(folder + row.text + ".tga");
        KillEffect effect;
        effect.code = row.code;
        // Each row adds its icon and then its words, so the indices must be taken before the
        // pushes below. In an empty table the fifth row, MULTIKILL, gets pictures 8 and 9.
        effect.image_index = int32_t(table.pictures.size());
        effect.text_index = effect.image_index + 1;
        table.pictures.push_back(std::move(icon));
        table.pictures.push_back(std::move(words));
        table.effects.push_back(std::move(effect));
    }
}

void load_kill_effects(KillEffectTable& table, cv1::data::GameData* data)
{
    // Set whichever source ends up being used, so the flag means that loading was done, not that
    // the text was good.
    table.loaded = true;
    table.effects.clear();
    table.pictures.clear();
    std::optional<std::vector<uint8_t>> bytes;
    if (data) bytes = data->read_named(menu_library, kill_effect_file);
    if (bytes && parse_kill_effects(table, reinterpret_cast<const char*>(bytes->data()),
                                    bytes->size(), data)) {
        eng::log_message(1, "Kill effects: %zu effects, %zu pictures from the client's killimage.txt",
                         table.effects.size(), table.pictures.size());
        return;
    }
    eng::log_message(2, "Kill effects: killimage.txt did not read; using the built-in set");
    // A failed parse may have left effects or pictures behind. Clearing again keeps them out of
    // the built-in set, where a leftover effect would be found before a built-in one of the same
    // code.
    table.effects.clear();
    table.pictures.clear();
    build_builtin_kill_effects(table);
}

} // namespace tln
