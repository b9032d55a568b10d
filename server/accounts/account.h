// One soldier's record on the game server: the profile the central service
// sends, and what this server keeps of its own (its mutes and ban, the pack
// wares bought here and the pack choices made here), with the questions
// admission, chat, the shop, moderation and the match ask of it.
//
// Owned by the account store (accounts/accounts.h); used on the server thread only.
// Times are Unix seconds, 0 meaning none; the queries that need the time
// take it from the caller.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/proto/join.h"
#include "game/rules/clans.h"
#include "game/rules/items.h"
#include "game/rules/forces.h"
#include "game/rules/shop.h"

namespace tlns {

// An owned thing with an expiry is good at `now` while expires - 1 >= now in
// unsigned 64-bit arithmetic, so 0 never runs out.
inline bool unexpired(uint64_t expires, int64_t now)
{
    return expires - 1 >= uint64_t(now);
}

struct Account {
    struct Item {
        uint16_t id = 0;
        uint64_t expires = 0;
        uint16_t uses = 0;
    };
    struct WeaponState {
        uint64_t expires = 0;
        uint8_t condition = 100;
    };
    struct Gift {
        uint32_t id = 0;
        tln::ShopKind kind = tln::shop_weapon;
        uint16_t ware = 0;
        uint16_t days = 0;
        std::string from;
    };
    struct PackWare {
        std::string name; // "x:" + pack + ":" + name
        uint64_t expires = 0;
        tln::ShopKind kind = tln::shop_weapon;
    };

    uint64_t id = 0;
    std::string code_name;
    uint32_t rev = 0;
    uint8_t global_role = 0; // 0 player, 1 moderator, 2 game master, 3 admin
    uint8_t server_role = 0; // 0 none .. 4 owner
    uint32_t xp = 0, sp = 0, coins = 0;
    uint32_t kills = 0, deaths = 0, wins = 0, losses = 0, headshots = 0, matches = 0;
    uint32_t forfeits = 0, team_kills = 0, missions = 0, attended = 0, rounds = 0, survived = 0;
    uint64_t shots = 0, hits = 0;
    std::string card;
    uint8_t force = 0;
    tln::Loadout loadout = tln::Loadout::unpack(tln::default_loadout());
    tln::Loadout profile_loadout = tln::Loadout::unpack(tln::default_loadout());
    std::vector<uint16_t> weapons;
    std::vector<uint8_t> forces;
    uint8_t sp_charge = 0;
    std::string clan_name;
    uint64_t clan_id = 0;
    tln::ClanMark clan_mark = new_clan_mark();
    uint8_t clan_rank = 0;
    uint64_t central_muted_until = 0;
    uint64_t muted_until = 0;
    uint64_t banned_until = 0; // all bits set: for ever
    std::string ban_reason;
    uint64_t global_muted_until = 0;
    std::vector<uint64_t> blocks;
    std::vector<Gift> gifts;
    std::array<uint16_t, 7> horror{};
    std::map<uint16_t, uint16_t> bags;
    std::array<uint16_t, 10> boxes{};
    std::vector<Item> items;
    std::vector<uint16_t> equipped;
    uint8_t name_colour = 0, clan_colour = 0;
    uint8_t fake_rank = 255; // 255: none
    std::map<uint16_t, WeaponState> weapon_state;
    std::map<uint8_t, uint64_t> force_expiry;
    std::vector<Item> sprays;
    uint16_t spray = 0;
    std::vector<PackWare> pack_wares;
    std::array<std::string, 6> pack_loadout;
    std::string pack_force;
    std::vector<std::string> pack_parts;

    static tln::ClanMark new_clan_mark();

    bool has_blocked(uint64_t account) const;
    uint8_t staff_rank() const;
    // Whether this staff member may act on `target`; the refusal's text
    // when not.
    bool may_act_on(const Account& target, std::string& text) const;
    bool owns_weapon(uint16_t weapon) const;
    bool owns_force(uint8_t force_id) const;
    const Item* find_item(uint16_t item) const;
    bool has_item_kind(uint8_t effect, int64_t now) const;
    uint8_t item_condition(uint16_t weapon) const;
    uint64_t weapon_expiry(uint16_t weapon) const;
    bool item_valid(uint16_t spray_id, int64_t now) const;
    std::vector<uint16_t> items_for_slot(uint8_t force_id, int64_t now) const;
    uint32_t shown_xp(int64_t now) const;
    // Pack wares expire, so the wall clock decides; the second form takes it
    // from the caller.
    void refresh_pack_loadout();
    void refresh_pack_loadout(int64_t now);
    tln::proto::Profile to_profile() const;
    // Takes from `pack_parts` every worn pack item of the item's force and
    // part slot; names that no longer resolve stay.
    void drop_equipped_in_slot(const tln::pack::PackItem& item);
    // Takes every pack item id (0xC000 and up) from `equipped`.
    void drop_pack_item_ids();
    // A pack ware bought or given for `days` (0: for good) at Unix time
    // `now`: added, or its time lengthened from its expiry or from now,
    // whichever is later. One held for good stays so.
    void add_custom(const std::string& name, uint16_t days, tln::ShopKind kind, int64_t now);
    void remove_custom(const std::string& name);
};

} // namespace tlns
