/*
 * Builds the item table with its id and set indexes once, on first use, and answers lookups, stat
 * sums and set checks from it. Lists of worn ids first pass through counted_parts, which resolves
 * them with item_by_id and keeps the character parts of the given force; the sums and set_bonus
 * then work on those rows. set_of_item decides set membership for the table builder, the set index
 * and set_bonus alike, so a change to it reaches all three. The name colours, set descriptions and
 * horror tables are constant arrays with a fallback row for an index out of range.
 */
#include "game/rules/items.h"

#include <algorithm>
#include <vector>

#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/rules/items_table.h"
#include "game/rules/ranks.h"

namespace tln {
namespace {

// [SECTION] The table and its indexes

constexpr uint16_t kNoRow = 0xFFFF;

struct Catalogue {
    detail::ItemTable table;
    std::vector<uint16_t> row_of_id; // indexed by id; kNoRow where no built-in item has it
    // Pieces of each (set, force): the pieces a soldier must wear for the set.
    std::vector<int16_t> set_pieces[6][256];
};

// The table builder runs inside this static's initialisation, so neither it nor anything it calls
// may come back here through items() or item_by_id(): re-entering the initialisation is undefined
// behaviour. It does call set_of_item, which reads nothing but its argument.
const Catalogue& catalogue() {
    static const Catalogue built = [] {
        Catalogue made;
        Catalogue* c = &made;
        detail::build_item_table(c->table);
        uint16_t top = 0;
        for (const ItemInfo& row : c->table.rows) top = std::max(top, row.id);
        c->row_of_id.assign(size_t(top) + 1, kNoRow);
        for (size_t i = 0; i < c->table.rows.size(); ++i) {
            const ItemInfo& row = c->table.rows[i];
            // The first row with an id keeps it; a later duplicate stays in items() but cannot be
            // found by id.
            if (c->row_of_id[row.id] == kNoRow) c->row_of_id[row.id] = uint16_t(i);
            const int set = set_of_item(row);
            if (set == 0) continue;
            auto& pieces = c->set_pieces[set][row.force];
            // Several rows may fill the same piece of a set, and the piece is listed once, so the
            // size set_bonus tests is a number of distinct pieces.
            if (std::find(pieces.begin(), pieces.end(), row.piece) == pieces.end())
                pieces.push_back(row.piece);
        }
        return made;
    }();
    return built;
}

} // namespace


std::span<const ItemInfo> items() { return catalogue().table.rows; }

// A built-in row wins over a pack item with the same id. An unknown id below first_pack_item_id
// gives null without asking the registry.
const ItemInfo* item_by_id(uint16_t id) {
    const Catalogue& c = catalogue();
    if (id < c.row_of_id.size() && c.row_of_id[id] != kNoRow) return &c.table.rows[c.row_of_id[id]];
    if (id < first_pack_item_id) return nullptr;
    const pack::PackItem* p = pack::registry_item(id);
    return p ? &p->info : nullptr;
}

// The package rule works one way: function 15 provides 1 to 4, but an item of function 1 does not
// provide 15.
bool item_provides(uint8_t function, uint8_t wanted) {
    if (function == wanted) return true;
    return function == 15 && wanted >= 1 && wanted <= 4;
}

const char* name_color_name(uint8_t index) {
    static const char* const names[] = {"Plain", "Gold", "Lime", "Sky", "Orange", "Pink", "Red", "Violet", "White"};
    return index < 9 ? names[index] : names[0];
}

// [SECTION] Worn parts

namespace {

// Points at the item's {cap, low, high} triple, in percent. Upper leaves the switch for the final
// return, which also serves a value outside the enum.
const float* defense_of(const ItemInfo& item, Defense which) {
    switch (which) {
    case Defense::head: return item.head_defense;
    case Defense::lower: return item.lower_defense;
    case Defense::upper: break;
    }
    return item.upper_defense;
}

// Worn parts rarely pass a dozen; the fixed buffer keeps the per-hit roll
// free of allocation.
struct CountedParts {
    static constexpr size_t capacity = 64;
    const ItemInfo* rows[capacity];
    size_t count = 0;
    std::span<const ItemInfo* const> span() const { return {rows, count}; }
};

// Keeps the order of `worn`. An id listed twice counts twice, and once 64 parts are held the
// remaining ids are ignored.
CountedParts counted_parts(std::span<const uint16_t> worn, uint8_t force) {
    CountedParts parts;
    for (uint16_t id : worn) {
        if (parts.count == CountedParts::capacity) break;
        const ItemInfo* item = item_by_id(id);
        if (item && item->usable == 0 && item->force == force) parts.rows[parts.count++] = item;
    }
    return parts;
}

// Unlike the roll, every counted part takes part here: its cap may be the
// largest, and a high below 0 lowers the sum.
float capped_sum_of_highs(std::span<const ItemInfo* const> parts, Defense which) {
    if (parts.empty()) return 0;
    // The cap starts from the first part and not from 0, so that caps which are all negative still
    // hold. With a Head part {10, 5, 8} and a Face part {10, 2, 4} the highs add up to 12 and the
    // result is 10.
    float sum = 0, cap = defense_of(*parts[0], which)[0];
    for (const ItemInfo* part : parts) {
        const float* d = defense_of(*part, which);
        cap = std::max(cap, d[0]);
        sum += d[2];
    }
    return std::min(cap, sum);
}

} // namespace

// The figures without a roll: defences and special point use each part's high and stay in percent,
// whereas the rolled forms return fractions.
PartStats sum_part_stats(std::span<const ItemInfo* const> parts) {
    PartStats s;
    for (const ItemInfo* part : parts) {
        s.speed += part->speed;
        s.special_point += part->special_point[2];
        s.clan_point += part->clan_point;
        // The strongest reduction counts and reductions do not add up: two parts of -50 give -50.
        // A positive value never replaces the starting 0.
        s.fall_percent = std::min(s.fall_percent, part->fall_percent);
    }
    s.head_defense = capped_sum_of_highs(parts, Defense::head);
    s.upper_defense = capped_sum_of_highs(parts, Defense::upper);
    s.lower_defense = capped_sum_of_highs(parts, Defense::lower);
    return s;
}

PartStats sum_part_stats(std::span<const uint16_t> worn, uint8_t force) {
    // The temporary CountedParts lives until the end of this full expression, so the span into it
    // is valid for the whole call. Kept in a variable of its own, the span would dangle.
    return sum_part_stats(counted_parts(worn, force).span());
}

float sum_part_stat(std::span<const ItemInfo* const> parts, Defense which, const RollFn& roll) {
    float sum = 0, cap = 0;
    bool any = false;
    for (const ItemInfo* part : parts) {
        const float* d = defense_of(*part, which);
        // A part without a positive high draws no roll and its cap is left out, so the number of
        // rolls used depends on what is worn.
        if (d[2] <= 0) continue;
        cap = any ? std::max(cap, d[0]) : d[0];
        any = true;
        // A roll of 0 gives the low and 1 the high. With 0.5 for both, {10, 5, 8} gives 6.5 and
        // {10, 2, 4} gives 3; the sum 9.5 is under the cap of 10 and returns as 0.095.
        sum += d[1] + roll() * (d[2] - d[1]);
    }
    if (!any) return 0;
    sum = std::min(sum, cap);
    return std::clamp(sum, 0.0f, 90.0f) / 100.0f;
}

float sum_part_stat(std::span<const uint16_t> worn, uint8_t force, Defense which, const RollFn& roll) {
    return sum_part_stat(counted_parts(worn, force).span(), which, roll);
}

float sum_special_point_stat(std::span<const uint16_t> worn, uint8_t force, const RollFn& roll) {
    float sum = 0;
    // Held in a named local because the loop walks a span into its buffer.
    const CountedParts parts = counted_parts(worn, force);
    for (const ItemInfo* part : parts.span()) {
        const float* d = part->special_point;
        if (d[2] <= 0) continue;
        // The cap d[0] takes no part here: four parts of {10, 1, 3} that all roll 1 give 12,
        // returned as 0.12.
        sum += d[1] + roll() * (d[2] - d[1]);
    }
    return std::max(0.0f, sum) / 100.0f;
}

// [SECTION] Item text

namespace {

// The break goes before a line and not after it, so the text never ends in an empty line.
void append_line(std::string& out, const std::string& text) {
    if (!out.empty()) out += '\n';
    out += text;
}

// Leaves out a stat whose high is not positive and shows a single number when low equals high.
// {10, 5, 8} reads "5-8%"; the cap is not shown.
void append_range(std::string& out, const char* label, const float* triple) {
    if (triple[2] <= 0) return;
    if (triple[1] == triple[2])
        append_line(out, eng::format("%s%g%%", label, double(triple[2])));
    else
        append_line(out, eng::format("%s%g-%g%%", label, double(triple[1]), double(triple[2])));
}

} // namespace

std::string item_text(const ItemInfo& item) {
    std::string out;
    if (item.speed != 0) append_line(out, eng::format("Moving speed %+.1f", double(item.speed)));
    append_range(out, "Special point +", item.special_point);
    append_range(out, "Avoid headshot ", item.head_defense);
    append_range(out, "Upper defense ", item.upper_defense);
    append_range(out, "Legs defense ", item.lower_defense);
    if (item.clan_point != 0) append_line(out, eng::format("Clan point +%d", item.clan_point));
    if (item.fall_percent != 0) append_line(out, eng::format("Falling damage %d%%", item.fall_percent));
    if (item.min_rank > 0) append_line(out, eng::format("Needs the rank of %s", rank_name(item.min_rank)));
    return out;
}

// [SECTION] Item sets

const SetInfo& set_info(uint32_t index) {
    static const SetInfo rows[] = {
        {"", 0}, {"Viper", 100}, {"Black Dragon", 0}, {"White Tiger", 50}, {"Rabbit", 50}, {"Santa", 0},
    };
    // Row 0 has no name and no bonus, so the 0 that set_bonus returns for no set can be passed in
    // directly.
    return index < 6 ? rows[index] : rows[0];
}

// Searches inside the model because table rows carry a force prefix ("f05_viperset_helmet") while
// the table builder passes the bare base; both must give the same set. The model is compared in
// lower case, but the Santa test reads the name with exact case, including the space after
// "Santa".
int set_of_item(const ItemInfo& item) {
    if (item.usable != 0) return 0;
    const std::string model = eng::to_lower(item.model ? item.model : "");
    if (model.find("viperset") != std::string::npos) return 1;
    if (model.find("blackdragonset") != std::string::npos) return 2;
    if (model.find("rabbitset") != std::string::npos) return 4;
    if (ends_with(model, "_tiger")) return 3;
    if (starts_with(item.name ? item.name : "", "Santa ")) return 5;
    return 0;
}

// Returns the lowest-numbered set whose pieces are all worn, or 0. The pieces needed come from the
// built-in rows of this force.
int set_bonus(std::span<const uint16_t> worn, uint8_t force) {
    const Catalogue& c = catalogue();
    const CountedParts parts = counted_parts(worn, force);
    // A part's set costs a lower-cased copy of its model: found once a part.
    int part_set[CountedParts::capacity];
    for (size_t i = 0; i < parts.count; ++i) part_set[i] = set_of_item(*parts.rows[i]);
    for (int set = 1; set <= 5; ++set) {
        const auto& pieces = c.set_pieces[set][force];
        // Also passes over a set this force has no pieces of; all_of is true for an empty list and
        // would otherwise report that set as worn.
        if (pieces.size() < 3) continue;
        const auto worn_piece = [&](int16_t piece) {
            for (size_t i = 0; i < parts.count; ++i)
                if (parts.rows[i]->piece == piece && part_set[i] == set) return true;
            return false;
        };
        if (std::all_of(pieces.begin(), pieces.end(), worn_piece)) return set;
    }
    return 0;
}

// [SECTION] Horror mode

const HorrorItemInfo& horror_item_info(uint32_t index) {
    // Some descriptions spell out the duration also held in the last field, so the two have to be
    // changed together.
    static const HorrorItemInfo rows[] = {
        {"Rebirth", "ui/texture/icon/ui_icon_zombieitem_rebirth.tga",
         "Brought down by the undead, you come back a human where you fell. It goes by itself.", 0, 3000, 0},
        {"Rescue Kit", "ui/texture/icon/ui_icon_zombieitem_rescuekit.tga", "100 health back, at once.", 0, 1000, 0},
        {"Silver Bullet", "ui/texture/icon/ui_icon_zombieitem_silverbullet.tga",
         "Your hits are 30% harder for 10 seconds.", 0, 1500, 10},
        {"Blind Cleanse", "ui/texture/icon/ui_icon_zombieitem_blindcleanse.tga",
         "Black fog and smoke do not blind you for 6 seconds.", 0, 800, 6},
        {"Blood Sucking", "ui/texture/icon/ui_icon_zombieitem_bloodsucking.tga",
         "An undead's: for 10 seconds your claws give you the health they take.", 1, 1500, 10},
        {"Shout of Anger", "ui/texture/icon/ui_icon_zombieitem_shoutofanger.tga",
         "An undead's: your blows are 30% harder for 10 seconds.", 1, 1500, 10},
        {"Undead Speed Up", "ui/texture/icon/ui_icon_zombieitem_undeadspeedup.tga",
         "An undead's: Super Speed's run for 7 seconds.", 1, 1000, 7},
    };
    return index < 7 ? rows[index] : rows[0];
}

const HorrorSkillInfo& horror_skill_info(uint32_t index) {
    // The row number is the skill number used in the `skills` lists of horror_class_info, so
    // reordering rows changes what the classes can do.
    static const HorrorSkillInfo rows[] = {
        {"", 0, 0},           {"Super Speed", 20, 6}, {"Super Jump", 15, 8}, {"Black Fog", 25, 0},
        {"Search", 30, 6},    {"Self Bomb", 0, 0},    {"Crush", 12, 0},      {"Drilling", 10, 1.2f},
        {"Throw", 10, 0},     {"Snatch", 15, 0},
    };
    return index < 10 ? rows[index] : rows[9];
}

const HorrorClassInfo& horror_class_info(uint32_t index) {
    // The number after each skills list says how many entries are in use; the zeros behind them
    // are filler. Boss has {1, 4, 0, 0, 0} and 2, which is Super Speed and Search.
    static const HorrorClassInfo rows[] = {
        {"", "", "", {0, 0, 0}, 0, 0, 1.0f, {0, 0, 0, 0, 0}, 0, 1},
        {"Zombie", "zman", "zman", {0, 0, 0}, 200, 50, 1.05f, {1, 2, 3, 4, 5}, 5, 1},
        {"Zombie", "zwoman", "zwoman", {0, 0, 0}, 200, 50, 1.05f, {1, 2, 3, 4, 5}, 5, 1},
        {"Boss", "zboss", "zboss", {0.5f, 0.46f, 0.63f}, 1800, 48, 1.08f, {1, 4, 0, 0, 0}, 2, 1},
        {"Driller", "zdriller", "zdriller", {0.41f, 0.8f, 0.5f}, 1584, 68, 1.0f, {7, 3, 0, 0, 0}, 2, 2},
        {"Heavy", "zheavy", "zheavy", {0.41f, 0.8f, 0.5f}, 1584, 68, 1.0f, {6, 8, 0, 0, 0}, 2, 1},
        {"Hunter", "zhunter", "zhunter", {0.24f, 0.52f, 0.5f}, 1176, 51, 1.0f, {2, 9, 0, 0, 0}, 2, 1},
    };
    return index < 7 ? rows[index] : rows[6];
}

bool ends_with(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

bool starts_with(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

} // namespace tln
