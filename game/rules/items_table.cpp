// The rows of the built-in item table.
//
// The catalogue fixes the table's shape and counts, the 124 names, the first
// row, the usable items' functions and a few stats; it does not list every
// row. Until the real rows replace this file, the rows are made here, and
// only here, by the rule below, so that every fixed fact holds and no caller
// depends on how the rows came about.
//
// [SECTION] The rule
// - Character parts come first, name by name in the order of kPartNames,
//   then the 16 usable items in the order of kUsableItems.
// - Character-part name k is worn by a run of consecutive forces, wrapping
//   from 11 to 1: nine forces for the first 58 names, eight for the other 50
//   (922 rows, 66..88 per force). The runs are laid end to end around the
//   forces from force 5, one per name; the pieces of an item set share the
//   run of the set's first piece, so each set is whole for every force that
//   wears it.
//   Within a name the rows follow the run, so row 0 is Viper Helmet, force 5.
// - The row of name k and force f: id 22790 + f - 16 k (so 22795 for row 0;
//   ids are not contiguous and stay within 21079..22801); code "B" and 3000
//   plus the part's row; model "fFF_" plus the name's model base; picture the
//   same as the model; piece the index of its slot in kSlots.
// - Stats by slot, every triple {cap, low, high}: Head head {10, 5, 8},
//   Face head {10, 2, 4}, Torso upper {10, 5, 8}, Arms upper {10, 2, 4},
//   Legs lower {10, 5, 8}, Feet lower {10, 2, 4} and speed 0.2, Accessory
//   special point {10, 1, 3}; every other special-point triple {10, 0, 0}.
//   Fixed by the catalogue: clan point 2 on Camouflaged Beret and Tactical
//   Backpack, fall damage -50 on Angel Wings and Devil Wings. Made here: the
//   lowest rank 5, 15, 25 and 45 on the four graded helmets, 0 elsewhere.
// - Character-part offers: 7 days 1200, 30 days 3500, 90 days 8000.
// - Usable item j: id 1017 + j, code "E" and the id (so Double UP is
//   E1028), force 255, no slot, the function the catalogue gives, the offers
//   of kUsableItems (a first offer of 0 days makes a one-use item; the
//   crosshair has none).
// - Descriptions are left empty.

#include "game/rules/items_table.h"

#include "eng/text.h"

namespace tln::detail {
namespace {

struct PartName {
    const char* name;
    const char* slot;
    const char* model_base;
};

const char* const kSlots[] = {"Head", "Face", "Arms", "Accessory", "Feet", "Legs", "Torso"};

const PartName kPartNames[] = {
    {"Viper Helmet", "Head", "viperset_helmet"},
    {"Viper Mask", "Face", "viperset_mask"},
    {"Viper Pants", "Legs", "viperset_pants"},
    {"Viper Gloves", "Arms", "viperset_gloves"},
    {"Viper Boots", "Feet", "viperset_boots"},
    {"Black Dragon Helmet", "Head", "blackdragonset_helmet"},
    {"Black Dragon Vest", "Torso", "blackdragonset_vest"},
    {"Black Dragon Hand Claw", "Arms", "blackdragonset_handclaw"},
    {"Black Dragon Pants", "Legs", "blackdragonset_pants"},
    {"Black Dragon Tattoo", "Face", "blackdragonset_tattoo"},
    {"Blue Bucket", "Head", "bluebucket"},
    {"Snorkel", "Face", "snorkel"},
    {"Winter Gloves", "Arms", "wintergloves"},
    {"Winter Earflaps", "Head", "winterearflaps"},
    {"Trooper Hat", "Head", "trooperhat"},
    {"Suit Pants", "Legs", "suitpants"},
    {"X-MAS Tree Hairband", "Head", "xmastreehairband"},
    {"X-MAS Sock", "Feet", "xmassock"},
    {"Santa cap", "Head", "santacap"},
    {"Deer Head", "Head", "deerhead"},
    {"Santa Backpack", "Accessory", "santabackpack"},
    {"Santa face", "Face", "santaface"},
    {"Santa gloves", "Arms", "santagloves"},
    {"Santa boots", "Feet", "santaboots"},
    {"Skull face", "Face", "skullface"},
    {"Knife Sheath", "Accessory", "knifesheath"},
    {"Superbowl Helmet", "Head", "superbowlhelmet"},
    {"Straw Hat", "Head", "strawhat"},
    {"Training Pants", "Legs", "trainingpants"},
    {"Black Armor Helmet", "Head", "blackarmorhelmet"},
    {"Black Armor Mask", "Face", "blackarmormask"},
    {"Black Armor Gloves", "Arms", "blackarmorgloves"},
    {"Black Armor Pants", "Legs", "blackarmorpants"},
    {"Black Armor Combat Boots", "Feet", "blackarmorcombatboots"},
    {"Angel Wings", "Accessory", "angelwings"},
    {"Devil Wings", "Accessory", "devilwings"},
    {"Camouflaged Beret", "Head", "camouflagedberet"},
    {"Tactical Backpack", "Accessory", "tacticalbackpack"},
    {"Rabbit Hat", "Head", "rabbitset_hat"},
    {"Rabbit gloves", "Arms", "rabbitset_gloves"},
    {"Rabbit jacket", "Torso", "rabbitset_jacket"},
    {"Rabbit Pouch", "Accessory", "rabbitset_pouch"},
    {"Baseball cap", "Head", "baseballcap"},
    {"Aviator Sunglasses", "Face", "aviatorsunglasses"},
    {"WC Beret", "Head", "wcberet"},
    {"Rabbit Ear", "Head", "rabbitear"},
    {"Scream Mask", "Face", "screammask"},
    {"Pumpkin Cap", "Head", "pumpkincap"},
    {"Red Beret", "Head", "redberet"},
    {"Beret", "Head", "beret"},
    {"Gray Beanie", "Head", "graybeanie"},
    {"Officer Chapeau", "Head", "officerchapeau"},
    {"Cowboy Hat", "Head", "cowboyhat"},
    {"Face Camo", "Face", "facecamo"},
    {"Advanced Sunglasses", "Face", "advancedsunglasses"},
    {"Clan BDU", "Torso", "clanbdu"},
    {"Bulletproof Vest", "Torso", "bulletproofvest"},
    {"Advanced tattoo", "Arms", "advancedtattoo"},
    {"Highest Grade tattoo", "Arms", "highestgradetattoo"},
    {"Special tattoo", "Arms", "specialtattoo"},
    {"Tactical Gloves", "Arms", "tacticalgloves"},
    {"Holster", "Accessory", "holster"},
    {"Advanced jungle boots", "Feet", "advancedjungleboots"},
    {"Highest jungle boots", "Feet", "highestjungleboots"},
    {"Special jungle boots", "Feet", "specialjungleboots"},
    {"Field Mat", "Accessory", "fieldmat"},
    {"Whisky Canteen", "Accessory", "whiskycanteen"},
    {"White Tiger cap", "Head", "cap_tiger"},
    {"White Tiger gloves", "Arms", "gloves_tiger"},
    {"White Tiger vest", "Torso", "vest_tiger"},
    {"White Tiger luckybag", "Accessory", "luckybag_tiger"},
    {"Fashion Goggle", "Face", "fashiongoggle"},
    {"Water Canteen", "Accessory", "watercanteen"},
    {"Combat Helmet", "Head", "combathelmet"},
    {"Love Bandana", "Head", "lovebandana"},
    {"Mid grade jungle boots", "Feet", "midgradejungleboots"},
    {"NIJ IIIA Helmet", "Head", "nijiiiahelmet"},
    {"NIJ IV Helmet", "Head", "nijivhelmet"},
    {"NIJ V Helmet", "Head", "nijvhelmet"},
    {"Special Helmet", "Head", "specialhelmet"},
    {"Taegeuk face painting", "Face", "taegeukfacepainting"},
    {"Pouch", "Accessory", "pouch"},
    {"Red bandana", "Head", "redbandana"},
    {"Bandana", "Head", "bandana"},
    {"Helmet", "Head", "helmet"},
    {"Body armor", "Torso", "bodyarmor"},
    {"Gas mask", "Face", "gasmask"},
    {"Balaclava", "Face", "balaclava"},
    {"Tactical knee pads", "Legs", "tacticalkneepads"},
    {"Special camouflage face", "Face", "specialcamouflageface"},
    {"Jungle boots", "Feet", "jungleboots"},
    {"Sunglasses", "Face", "sunglasses"},
    {"Mid class sunglasses", "Face", "midclasssunglasses"},
    {"Tactical vest", "Torso", "tacticalvest"},
    {"Boonie hat", "Head", "booniehat"},
    {"S-10 Gas mask", "Face", "s10gasmask"},
    {"Magazine pouch", "Accessory", "magazinepouch"},
    {"Korean Marine 8 sided cap", "Head", "koreanmarine8sidedcap"},
    {"X Harness", "Torso", "xharness"},
    {"jacket xband", "Torso", "jacketxband"},
    {"BDU pants", "Legs", "bdupants"},
    {"Battle cap", "Head", "battlecap"},
    {"Night Vision Goggles", "Face", "nightvisiongoggles"},
    {"Headset", "Head", "headset"},
    {"Bulletproof Leg armor", "Legs", "bulletprooflegarmor"},
    {"Rolled up sleeves", "Arms", "rolledupsleeves"},
    {"blackdevil", "Torso", "blackdevil"},
    {"Urban Boots", "Feet", "urbanboots"},
};

struct UsableItem {
    const char* name;
    uint8_t function;
    ItemOffer offers[2];
};

const UsableItem kUsableItems[] = {
    {"Codename Change (U)", 11, {{0, 3000}}},
    {"Colored Codename", 5, {{7, 800}, {30, 2400}}},
    {"Fake Rank Mark", 7, {{7, 800}, {30, 2400}}},
    {"CrossHair", 8, {}},
    {"Prevent Team Kill", 9, {{7, 600}, {30, 1800}}},
    {"Points X2", 1, {{7, 1000}, {30, 3000}}},
    {"Headshot Points +5%", 4, {{7, 600}, {30, 1800}}},
    {"Holy Bless", 10, {{7, 800}, {30, 2400}}},
    {"Quick weapon Switch", 3, {{7, 600}, {30, 1800}}},
    {"Special Package 30d", 15, {{30, 9000}}},
    {"Special Package", 15, {{7, 2500}}},
    {"Double UP", 2, {{7, 1000}, {30, 3000}}},
    {"Reset KillDeath Rate", 12, {{0, 2000}}},
    {"Reset Victory Rates", 13, {{0, 2000}}},
    {"Reset DesertionTK Rate", 14, {{0, 2000}}},
    {"Colored Clanname", 6, {{7, 800}, {30, 2400}}},
};

constexpr int kPartNameCount = int(sizeof(kPartNames) / sizeof(kPartNames[0]));
constexpr int kLongRuns = 58; // names worn by nine forces; the rest by eight
constexpr int kForceCount = 11;
constexpr int kFirstForce = 5;

int slot_index(const char* slot) {
    for (int i = 0; i < 7; ++i)
        if (std::string_view(kSlots[i]) == slot) return i;
    return 0;
}

void set_triple(float* out, float cap, float low, float high) {
    out[0] = cap;
    out[1] = low;
    out[2] = high;
}

void apply_slot_stats(ItemInfo& row, int slot) {
    set_triple(row.special_point, 10, 0, 0);
    switch (slot) {
    case 0: set_triple(row.head_defense, 10, 5, 8); break;
    case 1: set_triple(row.head_defense, 10, 2, 4); break;
    case 2: set_triple(row.upper_defense, 10, 2, 4); break;
    case 3: set_triple(row.special_point, 10, 1, 3); break;
    case 4:
        set_triple(row.lower_defense, 10, 2, 4);
        row.speed = 0.2f;
        break;
    case 5: set_triple(row.lower_defense, 10, 5, 8); break;
    case 6: set_triple(row.upper_defense, 10, 5, 8); break;
    }
}

void apply_named_facts(ItemInfo& row, std::string_view name) {
    if (name == "Camouflaged Beret" || name == "Tactical Backpack") row.clan_point = 2;
    if (name == "Angel Wings" || name == "Devil Wings") row.fall_percent = -50;
    if (name == "NIJ IIIA Helmet") row.min_rank = 5;
    if (name == "NIJ IV Helmet") row.min_rank = 15;
    if (name == "NIJ V Helmet") row.min_rank = 25;
    if (name == "Special Helmet") row.min_rank = 45;
}

const char* keep(ItemTable& table, std::string text) {
    table.texts.push_back(std::move(text));
    return table.texts.back().c_str();
}

} // namespace

void build_item_table(ItemTable& table) {
    table.rows.clear();
    table.texts.clear();
    table.rows.reserve(938);

    int set_start[6] = {0, 0, 0, 0, 0, 0}; // first force of each set's run, 0 before its first piece
    int cursor = kFirstForce;
    unsigned part_row = 0;
    for (int k = 0; k < kPartNameCount; ++k) {
        const PartName& entry = kPartNames[k];
        const int length = k < kLongRuns ? 9 : 8;
        ItemInfo probe;
        probe.name = entry.name;
        probe.model = entry.model_base;
        const int set = set_of_item(probe);
        int start = cursor;
        if (set != 0) {
            if (set_start[set] == 0) set_start[set] = cursor;
            start = set_start[set];
        }
        cursor = 1 + (cursor - 1 + length) % kForceCount;

        const int slot = slot_index(entry.slot);
        for (int i = 0; i < length; ++i) {
            const unsigned force = unsigned(1 + (start - 1 + i) % kForceCount);
            ItemInfo row;
            row.id = uint16_t(22790 + force - 16 * k);
            row.code = keep(table, eng::format("B%04u", 3000 + part_row));
            row.name = entry.name;
            row.usable = 0;
            row.force = uint8_t(force);
            row.piece = int16_t(slot);
            row.slot = kSlots[slot];
            row.model = keep(table, eng::format("f%02u_%s", force, entry.model_base));
            row.picture = row.model;
            apply_slot_stats(row, slot);
            apply_named_facts(row, entry.name);
            row.offers[0] = {7, 1200};
            row.offers[1] = {30, 3500};
            row.offers[2] = {90, 8000};
            table.rows.push_back(row);
            ++part_row;
        }
    }

    unsigned j = 0;
    for (const UsableItem& entry : kUsableItems) {
        ItemInfo row;
        row.id = uint16_t(1017 + j);
        row.code = keep(table, eng::format("E%04u", 1017 + j));
        row.name = entry.name;
        row.usable = 1;
        row.force = 255;
        row.piece = 0;
        row.function = entry.function;
        row.offers[0] = entry.offers[0];
        row.offers[1] = entry.offers[1];
        table.rows.push_back(row);
        ++j;
    }
}

} // namespace tln::detail
