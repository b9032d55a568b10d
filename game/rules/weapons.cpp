// [SECTION] Weapon rows
// [SECTION] Per-class defaults
// [SECTION] Per-weapon tuning
// [SECTION] Legacy shop codes
// [SECTION] Building the records
// [SECTION] Lookups
#include "game/rules/weapons.h"

#include <algorithm>
#include <vector>

#include "eng/text.h"
#include "game/pack/registry.h"

namespace tln {
namespace {

// [SECTION] Weapon rows

struct WeaponRow {
    // Ids match the row position, 0 to 81. weapon_index files weapons by this field, so two rows
    // with one id would leave the later one in the index.
    uint16_t id;
    // The code used by the shop and by weapon_id_from_text. The text lookups return the first row
    // that matches, so it has to be unique.
    const char* item_code;
    // The key that joins a row to its tuning group, its named cases and its carried name. Renaming
    // it here alone drops those settings without an error.
    const char* code;
    const char* name;
    // A class from 0 to 7, used unchecked as the column in ClassDefaults and as the word index in
    // carried_name.
    uint8_t weapon_class;
    // Price 0 keeps a weapon out of the shop even when it is not special, as with the M9 Knife.
    uint32_t price;
    // 1 marks a variant that is not sold: build_weapons clears the sold flag whatever the price
    // says.
    uint8_t special;
};

// The size comes from builtin_weapon_count, so a surplus row fails to compile. A missing row does
// compile, but leaves a zeroed entry whose null strings build_weapons would copy into std::string.
constexpr WeaponRow weapon_rows[builtin_weapon_count] = {
    {0, "A013", "ak74", "AK-74", 0, 33000, 0},
    {1, "A019", "an94", "AN94", 0, 55000, 0},
    {2, "A027", "famas", "FA-MAS", 0, 58000, 0},
    {3, "B101", "fn_fal", "FN FAL", 0, 50000, 0},
    {4, "A005", "g36c", "G36C", 0, 23000, 0},
    {5, "B102", "g3a3", "G3A3", 0, 55000, 0},
    {6, "A025", "galill", "GALIL", 0, 53000, 0},
    {7, "A011", "k2", "K2", 0, 35000, 0},
    {8, "B103", "l85a2", "L85A2", 0, 50000, 0},
    {9, "A007", "m16", "M16A2", 0, 30000, 0},
    {10, "A006", "m4a1", "M4A1", 0, 22500, 0},
    {11, "B104", "evl_scar_h", "SCAR-H", 0, 50000, 0},
    {12, "A024", "sig551", "SIG551", 0, 45000, 0},
    {13, "A008", "aug", "Steyr AUG", 0, 25000, 0},
    {14, "B105", "type89", "TYPE89", 0, 48000, 0},
    {15, "A168", "black_ak47s", "AK47s", 0, 52000, 0},
    {16, "A277", "hk416", "HK416", 0, 54000, 0},
    {17, "A501", "stg44", "STG44", 0, 48000, 0},
    {18, "A018", "k1", "K1", 1, 29000, 0},
    {19, "B201", "k7", "K7", 1, 52000, 0},
    {20, "A004", "mp5", "MP5", 1, 20000, 0},
    {21, "B202", "mp7a1", "MP7A1", 1, 32000, 0},
    {22, "A012", "p90", "P90", 1, 25000, 0},
    {23, "B203", "ump45", "UMP45", 1, 42000, 0},
    {24, "B204", "uzi", "UZI", 1, 53000, 0},
    {25, "A167", "mac10", "MAC-10", 1, 34000, 0},
    {26, "A456", "thompson", "Thompson M1A1", 1, 44000, 0},
    {27, "A543", "kriss", "KRISS Super V", 1, 50000, 0},
    {28, "B301", "awp", "AWP", 2, 54000, 0},
    {29, "A030", "dragunov", "Dragunov", 2, 55000, 0},
    {30, "A021", "frf2", "FR-F2", 2, 33000, 0},
    {31, "B302", "m110", "M110 SASS", 2, 46000, 0},
    {32, "A009", "psg1", "PSG-1", 2, 20000, 0},
    {33, "A153", "wa2000", "WA2000", 2, 52000, 0},
    {34, "A307", "dsr1", "DSR-1", 2, 56000, 0},
    {35, "A175", "m200", "CheyTac M200", 2, 58000, 0},
    {36, "A031", "m249", "M249", 3, 56000, 0},
    {37, "A014", "mg36", "MG36", 3, 21000, 0},
    {38, "A227", "m134", "Gatling Gun", 3, 60000, 0},
    {39, "A003", "beretta", "Beretta M92F", 5, 16000, 0},
    {40, "A028", "deserteagle", "Desert Eagle", 5, 45000, 0},
    {41, "A002", "glock23", "Glock23", 5, 15000, 0},
    {42, "B401", "m945c", "M945C", 5, 28000, 0},
    {43, "A017", "colt45", "Colt45", 5, 18000, 0},
    {44, "A269", "luger", "Luger", 5, 26000, 0},
    {45, "A020", "benellim", "Benelli M1", 4, 38000, 0},
    {46, "B501", "desperado", "Desperado", 4, 39000, 0},
    {47, "A022", "m870", "Remington M870", 4, 43000, 0},
    {48, "A211", "spas12", "SPAS-12", 4, 42000, 0},
    {49, "A016", "m18", "AN-M8 Smoke", 7, 700, 0},
    {50, "A015", "flashbang", "Flashbang", 7, 1500, 0},
    {51, "A010", "m67", "M67 Grenade", 7, 2000, 0},
    {52, "A026", "rgd5", "RGD-5", 7, 2500, 0},
    {53, "A029", "vx", "VX Grenade", 7, 2000, 0},
    {54, "K001", "m9", "M9 Knife", 6, 0, 0},
    {55, "K002", "ax_hatchet", "Hatchet", 6, 30000, 0},
    {56, "K003", "machete", "Machete", 6, 25000, 0},
    {57, "K004", "jungle_machete", "Jungle Machete", 6, 28000, 0},
    {58, "K005", "shovel", "Shovel", 6, 22000, 0},
    {59, "K006", "large_scissors", "Large Scissors", 6, 26000, 0},
    {60, "K007", "dragon_claw", "Dragon Claw", 6, 35000, 0},
    {61, "K008", "shark_m10", "Shark M10", 6, 32000, 0},
    {62, "K009", "flintlock_sword_m", "Flintlock Sword", 6, 36000, 0},
    {63, "K010", "anniv_knife_a", "Anniversary Knife (A)", 6, 24000, 0},
    {64, "K011", "anniv_knife_b", "Anniversary Knife (B)", 6, 24000, 0},
    {65, "S001", "vanguard_ak74", "Vanguard AK74", 0, 0, 1},
    {66, "S002", "vanguard_m4a1", "Vanguard M4A1", 0, 0, 1},
    {67, "S003", "cutie_m4a1", "Cutie M4A1", 0, 0, 1},
    {68, "S004", "dragon_m4a1", "Dragon M4A1", 0, 0, 1},
    {69, "S005", "engraving_ak74", "Engraving AK74", 0, 0, 1},
    {70, "S006", "engraving_psg1", "Engraving PSG-1", 2, 0, 1},
    {71, "S007", "ak47s", "Gold AK47S", 0, 0, 1},
    {72, "S008", "gold_ak74", "Gold AK74", 0, 0, 1},
    {73, "S009", "gold_an94", "Gold AN94", 0, 0, 1},
    {74, "S010", "gold_desperado", "Gold Desperado", 4, 0, 1},
    {75, "S011", "gold_dragunov", "Gold Dragunov", 2, 0, 1},
    {76, "S012", "gold_galil", "Gold GALIL", 0, 0, 1},
    {77, "S013", "gold_m4a1", "Gold M4A1", 0, 0, 1},
    {78, "S014", "gold_mg36", "Gold MG36", 3, 0, 1},
    {79, "S015", "gold_scar_h", "Gold SCAR-H", 0, 0, 1},
    {80, "S016", "gold_uzi", "Gold UZI", 1, 0, 1},
    {81, "S017", "limited_beretta", "Ltd. Beretta M92F", 5, 0, 1},
};

// [SECTION] Per-class defaults
// One line per field, columns in class order: rifle, SMG, sniper, machine
// gun, shotgun, pistol, melee, throwing.

struct ClassDefaults {
    // The weapon class is the column in every array here, so damage[2] = 95 belongs to snipers.
    // These are starting values: named cases and then tuning can replace them.
    float damage[8] = {32, 26, 95, 34, 22, 28, 55, 120};
    float head[8] = {4, 3.6f, 2.5f, 3.4f, 2, 4, 1.6f, 4};
    float leg[8] = {0.75f, 0.8f, 0.6f, 0.8f, 0.85f, 0.8f, 1, 0.75f};
    float range[8] = {9000, 6000, 14000, 9000, 3000, 4500, 150, 420};
    // The melee and throwing columns of the two falloff arrays repeat the rifle values.
    float falloff_start[8] = {3000, 1800, 8000, 3500, 700, 1500, 3000, 3000};
    float falloff_min[8] = {0.7f, 0.6f, 0.9f, 0.7f, 0.25f, 0.6f, 0.7f, 0.7f};
    float rpm[8] = {700, 850, 50, 650, 90, 400, 120, 60};
    uint8_t automatic[8] = {1, 1, 0, 1, 0, 0, 0, 0};
    // Melee has neither magazine nor reserve, and a throwing weapon has one of each.
    uint16_t magazine[8] = {30, 30, 10, 100, 8, 15, 0, 1};
    uint16_t reserve[8] = {90, 120, 30, 200, 32, 60, 0, 1};
    float reload[8] = {2.4f, 2.1f, 3.2f, 5, 3.4f, 1.8f, 2.4f, 2.4f};
    float draw[8] = {0.55f, 0.45f, 0.9f, 1, 0.7f, 0.35f, 0.3f, 0.5f};
    // From here through recoil_recover the melee and throwing columns again repeat the rifle
    // column. Grenades and most knives keep these numbers, because their tuning rows carry no
    // spread.
    float stand[8] = {0.32f, 0.4f, 4, 0.6f, 2.6f, 0.5f, 0.32f, 0.32f};
    float crouch[8] = {0.2f, 0.26f, 3, 0.3f, 2, 0.32f, 0.2f, 0.2f};
    float move[8] = {2.4f, 1.8f, 8, 3.5f, 4, 1.6f, 2.4f, 2.4f};
    float per_shot[8] = {0.18f, 0.15f, 1.2f, 0.2f, 0.6f, 0.35f, 0.18f, 0.18f};
    float max[8] = {3.3f, 3.6f, 8, 4.5f, 5, 3, 3.3f, 3.3f};
    float recover[8] = {7, 8, 3, 6, 5, 9, 7, 7};
    float up[8] = {0.38f, 0.28f, 1.6f, 0.45f, 1.4f, 0.5f, 0.38f, 0.38f};
    float up_max[8] = {5.5f, 4.4f, 8, 7, 7, 4, 5.5f, 5.5f};
    float side[8] = {0.22f, 0.2f, 0.3f, 0.3f, 0.3f, 0.25f, 0.22f, 0.22f};
    float recoil_recover[8] = {14, 16, 8, 11, 9, 15, 14, 14};
    // The melee and throwing speeds do not survive as they stand: build_weapons raises both
    // classes to at least 1.15.
    float move_speed[8] = {0.95f, 1, 0.85f, 0.8f, 0.9f, 1.05f, 1.1f, 1.05f};
    uint8_t grip[8] = {2, 2, 2, 3, 7, 1, 9, 10};
    uint8_t pellets[8] = {1, 1, 1, 1, 8, 1, 1, 1};
    // The throwing default of 1 stays for m67 and rgd5, while apply_named_cases gives vx, m18 and
    // flashbang their own kinds.
    uint8_t grenade[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    // Of the built-in grenades m67 alone keeps 2.2; the other four get a shorter fuse by name.
    float fuse[8] = {0, 0, 0, 0, 0, 0, 0, 2.2f};
    float blast_radius[8] = {0, 0, 0, 0, 0, 0, 0, 450};
    float melee_range[8] = {0, 0, 0, 0, 0, 0, 150, 0};
};

constexpr ClassDefaults class_defaults{};

// [SECTION] Per-weapon tuning

struct TuningGroup {
    // Room for ten codes and the closing null, and the knife group already uses all ten. An
    // eleventh code would still compile but leave no null for weapon_tuning to stop at.
    const char* codes[11];  // null-terminated
    // One row serves every code in the group, so a change here affects all of them. To tune one
    // weapon apart, move its code to a group of its own.
    WeaponTuning row;
};

// codes | move_speed grip S per_shot B R move MR run air walk U SB | zoom image
// scope_move | sniper damage
constexpr TuningGroup tuning_groups[] = {
    {{"ak74", "an94", "galill", "vanguard_ak74", "engraving_ak74", "gold_ak74", "gold_an94", "gold_galil"},
     {0.85f, 2, 0.1f, 0.35f, 5, 0.3f, 1.3f, 1, 1.2f, 1.4f, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"famas"}, {0.95f, 2, 0.12f, 0.4f, 4, 0.4f, 0.5f, 0.2f, 1.5f, 2, 1, 0.4f, 1, 0, nullptr, 0, 0}},
    {{"fn_fal"}, {0.88f, 2, 0.12f, 0.12f, 4, 0.2f, 0.9f, 0.5f, 1.2f, 1.4f, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"g36c", "k1"}, {0.95f, 2, 0.6f, 0.2f, 2, 0.1f, 0.11f, 0.01f, 1, 2, 1, 0.3f, 5, 0, nullptr, 0, 0}},
    {{"g3a3"}, {0.88f, 2, 0.12f, 0.33f, 4.5f, 0.3f, 1.3f, 1, 1.2f, 1.4f, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"k2"}, {0.9f, 2, 0.15f, 0.4f, 1, 0.3f, 0.5f, 0.2f, 1.1f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"l85a2"}, {0.91f, 2, 0.2f, 0.3f, 4, 0.3f, 0.7f, 0.22f, 1.3f, 1.8f, 0.8f, 0.4f, 1, 0, nullptr, 0, 0}},
    {{"m16"}, {0.9f, 2, 0.09f, 0.3f, 1.5f, 0.2f, 1, 0.2f, 1.5f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"m4a1", "vanguard_m4a1", "cutie_m4a1", "dragon_m4a1", "gold_m4a1"},
     {0.95f, 2, 0.1f, 0.4f, 4.5f, 0.4f, 0.7f, 0.25f, 1.5f, 2, 1, 0.4f, 1, 0, nullptr, 0, 0}},
    {{"evl_scar_h"},
     {0.91f, 2, 0.1f, 0.37f, 4.7f, 0.4f, 0.85f, 0.5f, 1.3f, 2, 1, 0.4f, 3, 6, "scope_evl_scar_h.tga", 2, 0}},
    {{"sig551"}, {0.85f, 4, 0.15f, 0.4f, 1, 0.3f, 0.5f, 0.2f, 1.1f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"aug"}, {0.9f, 4, 0.05f, 0.4f, 1.5f, 0.1f, 0.5f, 0.2f, 1.5f, 2, 1, 0.4f, 5, 2, "scope1.tga", 2, 0}},
    {{"type89"}, {0.86f, 2, 0.1f, 0.35f, 5, 0.3f, 1.2f, 1, 1.3f, 1.8f, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"black_ak47s", "ak47s"}, {0.9f, 2, 0.1f, 0.35f, 5, 0.3f, 1.3f, 1, 1.2f, 1.4f, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"hk416"}, {0.93f, 2, 0.4f, 0.4f, 4, 0.3f, 0.55f, 0.2f, 1.2f, 2, 1, 0.3f, 5, 0, nullptr, 0, 0}},
    {{"stg44"}, {0.88f, 2, 0.1f, 0.22f, 5, 0.3f, 1, 0.5f, 1.3f, 1.7f, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"k7"}, {0.95f, 2, 0.2f, 0.2f, 2, 0.1f, 0.5f, 0.2f, 1.5f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"mp5"}, {1, 2, 0.6f, 0.2f, 2, 0.15f, 0.1f, 0.01f, 1, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"mp7a1"}, {1.01f, 5, 0.6f, 0.2f, 2, 0.15f, 0.1f, 0.01f, 1, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"p90"}, {1, 5, 0.5f, 0.2f, 1.5f, 0.1f, 0.5f, 0.2f, 1.5f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"ump45"}, {1.01f, 2, 0.25f, 0.2f, 2, 0.1f, 0.2f, 0.1f, 1.3f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"uzi", "gold_uzi"}, {1.05f, 6, 0.3f, 0.2f, 1.5f, 0.1f, 0.2f, 0.1f, 1.3f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"mac10"}, {1.05f, 6, 0.2f, 0.2f, 2, 0.1f, 0.2f, 0.1f, 1.3f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"thompson"}, {1.02f, 2, 0.5f, 0.2f, 1.5f, 0.3f, 0.5f, 0.2f, 1.5f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"kriss"}, {1.03f, 4, 0.5f, 1, 0.5f, 0.8f, 0.2f, 0.01f, 1.3f, 2, 1, 0.4f, 8, 0, nullptr, 0, 0}},
    {{"awp"}, {0.75f, 2, 0.05f, 0.2f, 0.05f, 0.4f, 1, 1, 1.5f, 2, 1, 0.4f, 5, 16, "scope2.bmp", 1.5f, 250}},
    {{"dragunov", "gold_dragunov"},
     {0.65f, 2, 0.1f, 0.2f, 0.13f, 0.4f, 1.01f, 1, 1.5f, 2, 1, 0.4f, 5, 16, "scope2.bmp", 1.5f, 230}},
    {{"frf2"}, {0.8f, 2, 0.1f, 0.2f, 0.1f, 0.4f, 1, 1, 1.5f, 2, 1, 0.4f, 5, 8, "scope2.bmp", 1.5f, 200}},
    {{"m110", "wa2000"}, {0.72f, 2, 0.1f, 0.2f, 0.1f, 0.4f, 1, 1, 1.5f, 2, 1, 0.4f, 5, 16, "scope2.bmp", 1.5f, 200}},
    {{"psg1", "engraving_psg1"},
     {0.7f, 2, 0.1f, 0.2f, 0.1f, 0.4f, 1, 1, 1.5f, 2, 1, 0.4f, 5, 16, "scope2.bmp", 1.5f, 200}},
    {{"dsr1"}, {0.78f, 2, 0.15f, 0.2f, 0.08f, 0.4f, 1, 1, 1.5f, 2, 1, 0.4f, 5, 8, "scope_msg90dmr.tga", 1.7f, 220}},
    {{"m200"}, {0.75f, 2, 0.05f, 0.2f, 0.05f, 0.4f, 1, 1, 1.5f, 2, 1, 0.4f, 5, 17, "scope_m200.tga", 1.5f, 250}},
    {{"m249"}, {0.65f, 3, 0.6f, 0.4f, 3, 0.35f, 2, 0.5f, 1, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"mg36", "gold_mg36"},
     {0.7f, 3, 0.6f, 0.4f, 3, 0.35f, 1.5f, 0.5f, 1, 2, 1, 0.4f, 5, 2, "scope_mg36.tga", 1.2f, 0}},
    {{"m134"}, {0.68f, 11, 0.5f, 0.3f, 2.5f, 0.2f, 0.5f, 0.2f, 1.5f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"beretta", "glock23", "limited_beretta"},
     {1.05f, 1, 0.5f, 0.2f, 1.5f, 0.1f, 0.5f, 0.2f, 1.5f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"deserteagle"}, {1, 1, 0.1f, 0.2f, 5, 0.1f, 0.7f, 0.5f, 1.5f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"m945c"}, {1, 1, 0.1f, 0.35f, 5, 0.3f, 1.3f, 1, 1.3f, 1.4f, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"colt45"}, {1, 1, 0.2f, 0.2f, 1.5f, 0.1f, 0.5f, 0.2f, 1.5f, 2, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"luger"}, {1.02f, 1, 0.3f, 0.3f, 2, 0.2f, 0.5f, 0.2f, 1.3f, 1.5f, 1, 0.4f, 5, 0, nullptr, 0, 0}},
    {{"benellim", "desperado", "gold_desperado"},
     {1, 7, 0.6f, 0.4f, 3, 0.35f, 0.5f, 0.2f, 1, 2, 1, 0, 5, 0, nullptr, 0, 0}},
    {{"m870"}, {0.9f, 7, 0.6f, 0.4f, 3, 0.35f, 0.5f, 0.2f, 1, 2, 1, 0, 5, 0, nullptr, 0, 0}},
    {{"spas12"}, {1, 7, 0.6f, 0.4f, 4, 0.35f, 0.5f, 0.2f, 1, 2.2f, 1, 0, 5, 0, nullptr, 0, 0}},
    {{"m18", "flashbang", "m67", "rgd5", "vx"}, {1.1f, 10, 0, 0, 0, 0, 0, 0, 1.5f, 2, 1, 0, 0, 0, nullptr, 0, 0}},
    {{"m9", "ax_hatchet", "machete", "jungle_machete", "shovel", "large_scissors", "dragon_claw", "shark_m10",
      "anniv_knife_a", "anniv_knife_b"},
     {1.1f, 9, 0, 0, 0, 0, 0, 0, 1.5f, 2, 1, 0, 0, 0, nullptr, 0, 0}},
    {{"flintlock_sword_m"}, {1, 18, 0.6f, 0.4f, 3, 0.35f, 0.5f, 0.2f, 1, 2, 1, 0, 5, 0, nullptr, 0, 0}},
    {{"gold_scar_h"},
     {0.91f, 2, 0.1f, 0.37f, 4.7f, 0.4f, 0.85f, 0.5f, 1.3f, 2, 1, 0.4f, 3, 6, "scope_gold_scar.tga", 2, 0}},
};

// Builds the name from the class word and the short code: "mp5" gives "cv_a_rifle_mp5", since SMGs
// share the rifle word.
std::string carried_name(const WeaponRow& row) {
    const std::string_view code = row.code;
    // These three get an empty carried name in place of a built one.
    if (code == "m134" || code == "large_scissors" || code == "flintlock_sword_m") return {};
    // This name ends in "_tw", which the general pattern below would not produce.
    if (code == "gold_scar_h") return "cv_a_rifle_gold_scar_h_tw";
    static constexpr const char* words[8] = {"rifle", "rifle", "sniper", "mg", "sg", "pistol", "knife", "hg"};
    return std::string("cv_a_") + words[row.weapon_class] + "_" + row.code;
}

// [SECTION] Legacy shop codes
// Only the entries the rules fix are known: the first eight numbers, the
// last one, and the shop codes below. The rest stay empty (no weapon).

struct LegacyCodes {
    // The index is the legacy number itself, so the position of an entry carries its meaning.
    const char* codes[legacy_item_code_count] = {};
    constexpr LegacyCodes() {
        const char* first[8] = {"A013", "A019", "A027", "B101", "A005", "B102", "A025", "A011"};
        for (int i = 0; i < 8; ++i) codes[i] = first[i];
        // Unused numbers get an empty string and not null, because callers turn entries into
        // string_view or std::string without a null test.
        for (int i = 8; i < legacy_item_code_count; ++i) codes[i] = "";
        // This number leads to a code whose legacy row has no weapon, so item_code_from_text
        // returns "WRDH19" while weapon_id_from_text returns no_weapon.
        codes[legacy_item_code_count - 1] = "WRDH19";
    }
};

constexpr LegacyCodes legacy_codes{};

// Old codes that are not in the weapon rows. A null second field marks a code that is known but
// stands for no weapon; the others name a short code, so "WRDC03" leads to m4a1.
constexpr LegacyItem legacy_item_rows[] = {
    {"WRD201", nullptr},
    {"WRD703", "awp"},
    {"WRDA11", "shovel"},
    {"WRDC03", "m4a1"},
    {"WRDH19", nullptr},
    {"WRGG40", nullptr},
};

// [SECTION] Building the records

void apply_class_defaults(WeaponInfo& w, int c) {
    // The class is used as an index without a check, so c must be from 0 to 7. This has to run
    // first, since it overwrites fields that the later steps adjust.
    const ClassDefaults& d = class_defaults;
    w.damage = d.damage[c];
    w.head = d.head[c];
    w.leg = d.leg[c];
    w.range = d.range[c];
    w.falloff_start = d.falloff_start[c];
    w.falloff_min = d.falloff_min[c];
    w.rpm = d.rpm[c];
    w.automatic = d.automatic[c];
    w.magazine = d.magazine[c];
    w.reserve = d.reserve[c];
    w.reload = d.reload[c];
    w.draw = d.draw[c];
    w.spread.stand = d.stand[c];
    w.spread.crouch = d.crouch[c];
    w.spread.move = d.move[c];
    // The plain constants in this function hold for every class. They last when a weapon has no
    // tuning row, and some of them also when its row leaves out the spread values.
    w.spread.move_rate = 2.5f;
    w.spread.per_shot = d.per_shot[c];
    w.spread.max = d.max[c];
    w.spread.recover = d.recover[c];
    w.spread.run = 1.5f;
    w.spread.walk = 1;
    w.spread.air = 2;
    w.recoil.up = d.up[c];
    w.recoil.up_max = d.up_max[c];
    w.recoil.side = d.side[c];
    w.recoil.recover = d.recoil_recover[c];
    w.recoil.side_max = 2.5f;
    w.move_speed = d.move_speed[c];
    w.grip = d.grip[c];
    // Snipers start out scoped, but no zoom is set here; apply_tuning supplies the factor and
    // image.
    w.scoped = c == class_sniper ? 1 : 0;
    w.scope.move = 1.5f;
    w.pellets = d.pellets[c];
    w.grenade = d.grenade[c];
    w.fuse = d.fuse[c];
    w.blast_radius = d.blast_radius[c];
    w.melee_range = d.melee_range[c];
}

// The named exceptions, in the order the rules give them.
void apply_named_cases(WeaponInfo& w) {
    // Runs after the class defaults, so a field not named here keeps its class value. Tuning comes
    // later and wins where both set a field, such as a sniper's damage.
    const std::string& c = w.code;
    // Matches a weapon and its variants: "ak74" also covers gold_ak74 and vanguard_ak74. The plain
    // == tests below reach a single code, so a variant does not pick up those values.
    auto family = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (weapon_code_matches(c, n)) return true;
        return false;
    };
    // The gas, smoke and flash grenades need their own grenade kind as well as new numbers, or
    // they would keep the throwing default of 1.
    if (c == "vx") { w.grenade = grenade_gas; w.damage = 8; w.blast_radius = 380; w.fuse = 1.8f; }
    if (c == "m18") { w.grenade = grenade_smoke; w.damage = 0; w.blast_radius = 340; w.fuse = 1.8f; }
    // Just the fuse changes; damage 120 and radius 450 stay from the class.
    if (c == "rgd5") w.fuse = 1.6f;
    if (c == "flashbang") { w.grenade = grenade_flash; w.damage = 0; w.blast_radius = 2200; w.fuse = 1.6f; }

    // The family test also takes in black_ak47s, evl_scar_h and both gold rifles of those names,
    // raising them from 32 to 36.
    if (family({"ak74", "an94", "ak47s", "g3a3", "fn_fal", "scar_h"})) w.damage = 36;
    if (family({"m4a1", "g36c"})) w.rpm = 780;

    if (c == "deserteagle") { w.damage = 48; w.magazine = 7; w.reserve = 35; w.rpm = 240; }
    if (c == "famas") w.rpm = 900;
    if (c == "m16") { w.rpm = 650; w.damage = 34; }
    if (c == "awp") w.two_step_zoom = 1;

    // Lifts these snipers from the class rate of 50 to 180, including engraving_psg1 and
    // gold_dragunov. wa2000 gets the same rate further down; the others stay at 50.
    if (family({"psg1", "dragunov"}) || c == "m110") w.rpm = 180;
    if (c == "m945c") { w.magazine = 8; w.reserve = 40; w.damage = 34; }
    // gold_desperado is included, so both hold 6 rounds and not the shotgun default of 8.
    if (family({"desperado"})) { w.magazine = 6; w.reserve = 30; }

    if (c == "m134") { w.rpm = 1100; w.damage = 28; w.magazine = 200; w.reserve = 200; w.reload = 6; w.draw = 1.4f; }
    if (c == "hk416") w.rpm = 750;
    if (c == "stg44") { w.rpm = 550; w.damage = 38; }
    if (c == "mac10") { w.rpm = 1000; w.damage = 24; }
    if (c == "kriss") { w.rpm = 1100; w.damage = 25; w.magazine = 25; w.reserve = 125; }
    if (c == "luger") { w.magazine = 8; w.reserve = 40; w.damage = 30; }
    // These three hit harder but slower than other melee weapons: 65 at rate 90 against 55 at 120.
    if (c == "shovel" || c == "ax_hatchet" || c == "large_scissors") { w.damage = 65; w.rpm = 90; }
    if (c == "wa2000") w.rpm = 180;
    if (c == "colt45") { w.magazine = 7; w.reserve = 35; w.damage = 34; }
    if (c == "thompson") { w.rpm = 700; w.damage = 30; }
}

void apply_tuning(WeaponInfo& w, const WeaponRow& row) {
    // The group is found by w.code, so the code must be set before this call. Without a group the
    // weapon keeps its earlier values and gets no carried name.
    const WeaponTuning* t = weapon_tuning(w.code);
    if (!t) return;
    w.move_speed = t->move_speed;
    w.grip = t->grip;
    w.carried = carried_name(row);
    w.spread.run = t->run;
    w.spread.air = t->air;
    w.spread.walk = t->walk;
    // A zoom in the row makes any class scoped, which is how the aug rifle (2) and the mg36
    // machine gun (2) get a scope.
    if (t->zoom > 0) {
        w.scoped = 1;
        w.zoom = t->zoom;
        w.image = t->image;
        // A zoom row without its own scope_move falls back to the default of 1.5.
        w.scope.move = t->scope_move > 0 ? t->scope_move : 1.5f;
    } else if (w.scoped) {
        // Reached by a weapon scoped by class whose row has no zoom: it gets a usable factor and
        // image in place of an empty scope.
        w.zoom = 8;
        w.image = "scope2.bmp";
    } else {
        w.scoped = 0;
    }
    // A positive value replaces the damage and also lowers the leg factor from the sniper default
    // of 0.6 to 0.35. For awp the damage becomes 250, not 95.
    if (t->sniper_damage > 0) {
        w.damage = t->sniper_damage;
        w.leg = 0.35f;
    }
    // Grenades and most knives have zeros here and stop, keeping their class spread and recoil;
    // going on would set their spread to zero. flintlock_sword_m has real values and continues.
    if (t->stand <= 0 && t->bloom <= 0) return;
    w.spread.stand = t->stand;
    // Crouching spread is derived and has no column of its own: a stand value of 0.1 gives 0.07.
    w.spread.crouch = 0.7f * t->stand;
    w.spread.per_shot = t->per_shot;
    // The larger value is taken so that the maximum cannot fall below the standing spread. For
    // dsr1, stand 0.15 and bloom 0.08 give a maximum of 0.15.
    w.spread.max = std::max(t->stand, t->bloom);
    // The row holds a tenth of the stored rate: 0.4 becomes 4. move_rate below is scaled the same
    // way, so 0.25 becomes 2.5.
    w.spread.recover = 10.0f * t->recovery;
    w.spread.move = t->move;
    w.spread.move_rate = 10.0f * t->move_rate;
    // Zero means "not given" and not "no recoil": the shotgun rows have 0 here and keep the class
    // value of 1.4.
    if (t->up > 0) w.recoil.up = t->up;
    if (t->side_base > 0) {
        // Both sideways numbers come from one base: 5 gives side 0.3 and side_max 2.5, and 1 gives
        // 0.06 and 0.5.
        w.recoil.side = 0.06f * t->side_base;
        w.recoil.side_max = 0.5f * t->side_base;
    }
}

// Makes one record per row in layers: class defaults, row fields, named cases, tuning, then the
// speed floor. A later layer overrides an earlier one, so the order decides the final numbers.
std::vector<WeaponInfo> build_weapons() {
    std::vector<WeaponInfo> out;
    out.reserve(builtin_weapon_count);
    for (const WeaponRow& row : weapon_rows) {
        WeaponInfo w;
        apply_class_defaults(w, row.weapon_class);
        w.id = row.id;
        w.item_code = row.item_code;
        // Must be set before apply_named_cases and apply_tuning, which both find the weapon by
        // this code.
        w.code = row.code;
        w.name = row.name;
        w.weapon_class = row.weapon_class;
        w.slot = static_cast<uint8_t>(weapon_class_slot(row.weapon_class));
        w.price = row.price;
        w.special = row.special;
        // Worked out here and not stored in the row: a weapon is sold when it is not special and
        // its price is above 0.
        w.sold = (!row.special && row.price != 0) ? 1 : 0;
        // An exact match, so black_ak47s gets no skin from this line.
        if (w.code == "ak47s") w.skin = "cv_a_gold_ak47s";
        apply_named_cases(w);
        apply_tuning(w, row);
        // Has to follow apply_tuning, which writes move_speed. The grenades' 1.1 and
        // flintlock_sword_m's 1 both come out as 1.15.
        if (w.weapon_class == class_melee || w.weapon_class == class_throwing)
            w.move_speed = std::max(1.15f, w.move_speed);
        out.push_back(std::move(w));
    }
    return out;
}

// Built on the first call and constant from then on. C++ makes this initialisation thread-safe,
// and since the vector does not change again, pointers into it stay valid while the program runs.
const std::vector<WeaponInfo>& weapon_table() {
    static const std::vector<WeaponInfo> table = build_weapons();
    return table;
}

// An array of pointers with the id as index, so weapon_by_id needs no search. The pointers refer
// to weapon_table, which must therefore not be changed or rebuilt.
const std::vector<const WeaponInfo*>& weapon_index() {
    static const std::vector<const WeaponInfo*> index = [] {
        std::vector<const WeaponInfo*> v;
        for (const WeaponInfo& w : weapon_table()) {
            // An id with its top bit set is negative as int16_t. It is skipped, since indexing it
            // would grow the array past 32768 entries.
            if (static_cast<int16_t>(w.id) < 0) continue;
            // The array grows to fit the largest id, and any id in a gap stays null.
            if (w.id >= v.size()) v.resize(w.id + 1u, nullptr);
            v[w.id] = &w;
        }
        return v;
    }();
    return index;
}

bool all_digits(std::string_view text) {
    // Empty text does not count as digits; all_of alone would return true for it.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number below 330 is a legacy number; -1 for any other text.
// Runs of more than 9 significant digits are refused before parsing so that
// a cut to 32 bits can never turn a huge number into a small one; leading
// zeros do not count, so a zero-padded number still reads.
int legacy_number(std::string_view text) {
    if (!all_digits(text)) return -1;
    // Text made up of zeros finds no other digit, skips the length test and reads as 0. "0007" has
    // one significant digit and reads as 7.
    const size_t first = text.find_first_not_of('0');
    if (first != std::string_view::npos && text.size() - first > 9) return -1;
    int n = 0;
    // The upper bound also protects the callers, which use the result directly as an index into
    // legacy_codes.
    if (!eng::parse_int(text, n) || n < 0 || n >= legacy_item_code_count) return -1;
    return n;
}

} // namespace

// [SECTION] Lookups

const char* weapon_class_name(int weapon_class) {
    static constexpr const char* names[8] = {"Rifle", "SMG", "Sniper", "Machine Gun",
                                             "Shotgun", "Pistol", "Melee", "Throwing"};
    // A number outside the table gives "?", so a class read from elsewhere can be shown without a
    // check first.
    return (weapon_class >= 0 && weapon_class < 8) ? names[weapon_class] : "?";
}

const char* weapon_slot_name(int slot) {
    static constexpr const char* names[4] = {"Primary", "Secondary", "Melee", "Throwing"};
    return (slot >= 0 && slot < 4) ? names[slot] : "?";
}

int weapon_class_slot(int weapon_class) {
    // Slot numbers differ from class numbers: the first four classes share slot 0, shotgun and
    // pistol are slot 1, melee 2 and throwing 3. weapon_is_sellable relies on this, so moving a
    // class also changes what can be sold back.
    static constexpr uint8_t slots[8] = {0, 0, 0, 0, 1, 1, 2, 3};
    // An unknown class falls to slot 0, so the result is a valid slot for any input.
    return (weapon_class >= 0 && weapon_class < 8) ? slots[weapon_class] : 0;
}

const char* default_weapon_code(int weapon_class) {
    switch (weapon_class) {
    case 1: return "mp5";
    case 2: return "awp";
    case 3: return "m249";
    case 4: return "m870";
    case 5: return "beretta";
    case 6: return "m9";
    case 7: return "m67";
    // Covers class 0 and any number outside 1 to 7, so the caller gets a real code and not null.
    default: return "m4a1";
    }
}

bool weapon_code_matches(std::string_view code, std::string_view family) {
    if (code == family) return true;
    // The underscore keeps a match to whole words: "gold_ak74" ends in "ak74" after a "_", while
    // "xak74" would not count. The size test comes first so that the index of the character before
    // the suffix cannot wrap around.
    return code.size() > family.size() && code.ends_with(family) && code[code.size() - family.size() - 1] == '_';
}

std::span<const WeaponInfo> weapons() { return weapon_table(); }

// Compares case exactly and the whole code, with no family matching, so a variant must be listed
// in a group itself. The first group with the code wins.
const WeaponTuning* weapon_tuning(std::string_view code) {
    for (const TuningGroup& g : tuning_groups)
        for (const char* const* c = g.codes; *c; ++c)
            if (code == *c) return &g.row;
    return nullptr;
}

const WeaponInfo* weapon_by_id(uint16_t id) {
    const auto& index = weapon_index();
    // Built-in weapons are tried first. Both an id past the end and a null gap fall through to the
    // pack test.
    if (id < index.size() && index[id]) return index[id];
    // Ids with the pack bit go to the registry. no_weapon is tested separately so that the
    // "nothing" value is not looked up as a pack weapon.
    if ((id & pack_weapon_bit) && id != no_weapon) return pack::registry_weapon(id);
    return nullptr;
}

// Searches short codes such as "awp", ignoring case, among the built-in weapons; pack weapons are
// not in this table.
const WeaponInfo* weapon_by_code(std::string_view text) {
    for (const WeaponInfo& w : weapon_table())
        if (eng::equals_nocase(w.code, text)) return &w;
    return nullptr;
}

// Searches shop codes such as "B301", ignoring case, and like weapon_by_code does not reach pack
// weapons.
const WeaponInfo* weapon_by_item_code(std::string_view text) {
    for (const WeaponInfo& w : weapon_table())
        if (eng::equals_nocase(w.item_code, text)) return &w;
    return nullptr;
}

const WeaponInfo* weapon_by_name(std::string_view name) {
    // The text is compared with the item code and case matters: "A013" finds a weapon, while
    // "a013" and the shown name "AK-74" do not.
    for (const WeaponInfo& w : weapon_table())
        if (w.item_code == name) return &w;
    return nullptr;
}

uint16_t weapon_id_from_text(std::string_view text) {
    // Text is resolved in steps: a number becomes a code, the code is looked up among the item
    // codes, then among the legacy items. So "4" becomes "A005" and id 4, and "WRD703" becomes awp
    // and id 28.
    std::string_view t = eng::trim(text);
    if (t.empty()) return no_weapon;
    if (all_digits(t)) {
        const int n = legacy_number(t);
        if (n < 0) return no_weapon;
        t = legacy_codes.codes[n];
        // A number in range can still have no code: 8 has an empty entry and so means no weapon.
        if (t.empty()) return no_weapon;
    }
    if (t == "-") return no_weapon;
    // Current item codes come before legacy ones, so a code found in both would give the current
    // weapon.
    if (const WeaponInfo* w = weapon_by_item_code(t)) return w->id;
    const LegacyItem* row = legacy_item_row(t);
    // Covers unknown text as well as legacy codes listed without a weapon, such as "WRD201".
    if (!row || !row->weapon_code) return no_weapon;
    const WeaponInfo* w = weapon_by_code(row->weapon_code);
    return w ? w->id : no_weapon;
}

std::span<const char* const> legacy_item_codes() { return legacy_codes.codes; }

std::span<const LegacyItem> legacy_items() { return legacy_item_rows; }

// Finds the row whether or not it names a weapon, so callers must test weapon_code for null as
// well as the returned pointer.
const LegacyItem* legacy_item_row(std::string_view text) {
    for (const LegacyItem& row : legacy_item_rows)
        if (eng::equals_nocase(row.item_code, text)) return &row;
    return nullptr;
}

// Normalises text to an item code without asking whether such a weapon exists: " A013 " gives
// "A013", and an unknown word comes back trimmed but otherwise unchanged.
std::string item_code_from_text(std::string_view text) {
    const std::string_view t = eng::trim(text);
    if (t.empty()) return {};
    if (all_digits(t)) {
        const int n = legacy_number(t);
        // A number out of range and a number with an empty entry both give an empty string, so the
        // caller cannot tell them apart.
        return n < 0 ? std::string() : std::string(legacy_codes.codes[n]);
    }
    return std::string(t);
}

} // namespace tln
