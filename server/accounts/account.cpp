/*
 * Answers questions about one account from its stored fields and the game's rule tables: whom it
 * may act on, what it owns and what has expired. Weapons, items and sprays are looked up by
 * numeric id, while pack wares and worn pack parts are kept by name and resolved through the pack
 * registry when used. The loadout is derived: refresh_pack_loadout rebuilds it from
 * profile_loadout, pack_loadout and pack_wares, so a change to these shows only after the next
 * refresh, and to_profile copies the result as it stands.
 */
#include "server/accounts/account.h"

#include <algorithm>
#include <ctime>

#include "game/pack/registry.h"
#include "game/rules/items.h"
#include "game/rules/name_tables.h"
#include "game/rules/ranks.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"

namespace tlns {

tln::ClanMark Account::new_clan_mark()
{
    tln::ClanMark mark;
    mark.background = 1;
    mark.frame = 0;
    mark.symbol = 1;
    return mark;
}

bool Account::has_blocked(uint64_t account) const
{
    return std::find(blocks.begin(), blocks.end(), account) != blocks.end();
}

// Writes text only when refusing. The global tiers are compared before the server ranks, so a
// server_role of 4 with no global role still cannot act on a target of global tier 1.
bool Account::may_act_on(const Account& target, std::string& text) const
{
    if (target.id == id) {
        text = "You cannot use that on your own account.";
        return false;
    }
    if (target.global_role != 0 && global_role == 0) {
        text = target.code_name + " is Tessaline Staff: nobody on a server acts on them.";
        return false;
    }
    if (target.global_role != 0 && global_role <= target.global_role) {
        text = target.code_name + " is Tessaline Staff of your tier or above.";
        return false;
    }
    // A caller with a global role has passed the tier checks and may act whatever the server
    // ranks. Otherwise both global roles are 0 and the server ranks decide, with equal ranks
    // refused: 3 may act on 2 but not on 3.
    if (global_role != 0 || target.staff_rank() < staff_rank()) return true;
    text = target.code_name + " is a " + tln::global_role_name(target.staff_rank()) +
           " here: they outrank you or share your rank.";
    return false;
}

// Merges both roles into one rank. Global tiers 2 and 3 count as at least 3, and tier 1 as at
// least 1, while a higher server_role is kept: tier 1 with server_role 3 gives 3.
uint8_t Account::staff_rank() const
{
    switch (global_role) {
    case 2:
    case 3:
        return server_role == 4 ? 4 : 3;
    case 1:
        return server_role >= 2 ? server_role : 1;
    default:
        return server_role;
    }
}

namespace {

// The ownership rule shared by owns_weapon, item_condition and weapon_expiry.
bool owns(const Account& a, const tln::WeaponInfo& w)
{
    // The global role alone decides for special weapons; the weapons list is not consulted.
    if (w.special) return a.global_role >= 2;
    if (w.weapon_class == tln::class_melee && w.price == 0) return true;
    return std::find(a.weapons.begin(), a.weapons.end(), w.id) != a.weapons.end();
}

} // namespace

bool Account::owns_weapon(uint16_t weapon) const
{
    const tln::WeaponInfo* w = tln::weapon_by_id(weapon);
    return w && owns(*this, *w);
}

bool Account::owns_force(uint8_t force_id) const
{
    const tln::ForceInfo* f = tln::force_by_id(force_id);
    if (f && f->price == 0) return true;
    return std::find(forces.begin(), forces.end(), force_id) != forces.end();
}

// Ignores expiry, which callers check themselves. The pointer goes into items, so it may dangle
// once that vector changes.
const Account::Item* Account::find_item(uint16_t item) const
{
    for (const Item& entry : items)
        if (entry.id == item) return &entry;
    return nullptr;
}

bool Account::has_item_kind(uint8_t effect, int64_t now) const
{
    for (const Item& entry : items) {
        const tln::ItemInfo* info = tln::item_by_id(entry.id);
        if (!info || !info->usable || info->offers[0].days == 0) continue;
        if (unexpired(entry.expires, now) && tln::item_provides(info->function, effect))
            return true;
    }
    return false;
}

uint8_t Account::item_condition(uint16_t weapon) const
{
    const tln::WeaponInfo* w = tln::weapon_by_id(weapon);
    // 100 is also the answer for unknown, unsellable, unowned or untracked weapons, so it does not
    // prove ownership.
    if (!w || !tln::weapon_is_sellable(*w)) return 100;
    auto it = weapon_state.find(weapon);
    if (it == weapon_state.end() || !owns(*this, *w)) return 100;
    return std::min<uint8_t>(it->second.condition, 100);
}

// 0 means unknown or not owned and UINT64_MAX means owned without end, whereas a stored 0 means no
// end. A returned time may already have passed.
uint64_t Account::weapon_expiry(uint16_t weapon) const
{
    const tln::WeaponInfo* w = tln::weapon_by_id(weapon);
    if (!w || !owns(*this, *w)) return 0;
    auto it = weapon_state.find(weapon);
    if (it == weapon_state.end() || it->second.expires == 0) return UINT64_MAX;
    return it->second.expires;
}

bool Account::item_valid(uint16_t spray_id, int64_t now) const
{
    for (const Item& entry : sprays)
        if (entry.id == spray_id) return unexpired(entry.expires, now);
    return false;
}

std::vector<uint16_t> Account::items_for_slot(uint8_t force_id, int64_t now) const
{
    std::vector<uint16_t> out;
    for (uint16_t id : equipped) {
        const tln::ItemInfo* info = tln::item_by_id(id);
        // The pack registry is asked only when the built-in table lacks the id and the id lies in
        // the pack range.
        if (!info && id >= tln::first_pack_item_id) {
            const tln::pack::PackItem* pack = tln::pack::registry_item(id);
            if (pack) info = &pack->info;
        }
        const Item* entry = find_item(id);
        if (!entry || !info) continue;
        // Takes only items that are not usable, the opposite of has_item_kind, and keeps the order
        // of equipped.
        if (!info->usable && info->force == force_id && unexpired(entry->expires, now))
            out.push_back(id);
    }
    return out;
}

uint32_t Account::shown_xp(int64_t now) const
{
    // 255 means no fake rank is set. Any other value shows only while an unexpired item provides
    // effect 7; after that the real xp returns though fake_rank stays set.
    if (fake_rank == 255) return xp;
    return has_item_kind(7, now) ? tln::rank_xp(fake_rank) : xp;
}

void Account::refresh_pack_loadout()
{
    refresh_pack_loadout(int64_t(std::time(nullptr)));
}

void Account::refresh_pack_loadout(int64_t now)
{
    // Starting again from the profile's loadout brings its own weapon back in a place where the
    // pack weapon has expired, was removed or is no longer registered.
    loadout = profile_loadout;
    for (size_t i = 0; i < pack_loadout.size(); ++i) {
        const std::string& name = pack_loadout[i];
        if (name.empty()) continue;
        const tln::WeaponInfo* w = tln::pack::registry_weapon_by_name(name);
        if (!w) continue;
        const bool bought =
            std::any_of(pack_wares.begin(), pack_wares.end(), [&](const PackWare& p) {
                return p.name == name && unexpired(p.expires, now);
            });
        // Places 0 to 2 need the slot kind equal to their index; every later place takes a
        // throwing weapon.
        const uint8_t slot_kind = i < 3 ? uint8_t(i) : uint8_t(tln::slot_throwing);
        if (bought && w->slot == slot_kind) loadout.weapons[i] = w->id;
    }
    if (!pack_force.empty()) {
        if (const tln::pack::PackForce* f = tln::pack::registry_force_by_name(pack_force))
            force = f->info.id;
    }
}

tln::proto::Profile Account::to_profile() const
{
    tln::proto::Profile p;
    p.account = id;
    p.name = code_name;
    p.xp = xp;
    p.sp = sp;
    p.kills = kills;
    p.deaths = deaths;
    p.wins = wins;
    p.losses = losses;
    p.headshots = headshots;
    p.matches = matches;
    p.force = force;
    p.loadout = loadout;
    p.sp_charge = sp_charge;
    p.clan = clan_name;
    p.mark = clan_mark;
    // The merged rank, while server_role and global_role below carry the raw values. Likewise xp
    // above is the real figure and fake_rank travels separately.
    p.role = staff_rank();
    p.name_colour = name_colour;
    p.clan_colour = clan_colour;
    p.fake_rank = fake_rank;
    p.forfeits = forfeits;
    p.team_kills = team_kills;
    p.missions = missions;
    p.attended = attended;
    p.rounds = rounds;
    p.survived = survived;
    p.shots = shots;
    p.hits = hits;
    p.server_role = server_role;
    p.global_role = global_role;
    p.revision = rev;
    return p;
}

void Account::drop_equipped_in_slot(const tln::pack::PackItem& item)
{
    std::erase_if(pack_parts, [&](const std::string& name) {
        // Worn names that the registry does not know are left in place.
        const tln::pack::PackItem* worn = tln::pack::registry_item_by_name(name);
        return worn && worn->info.force == item.info.force && worn->slot == item.slot;
    });
}

void Account::drop_pack_item_ids()
{
    std::erase_if(equipped, [](uint16_t id) { return id >= 0xC000; });
}

void Account::add_custom(const std::string& name, uint16_t days, tln::ShopKind kind, int64_t now)
{
    const uint64_t wall = now > 0 ? uint64_t(now) : 0;
    // Widened before multiplying: 65535 days is 5,662,224,000 seconds, more than 32 bits hold.
    const uint64_t length = uint64_t(days) * 86400;
    for (PackWare& ware : pack_wares) {
        if (ware.name != name) continue;
        // Time is added to whichever is later, the old expiry or now: with expiry 1,000,000, one
        // day gives 1,086,400 at now 900,000 but 2,086,400 at now 2,000,000. Zero days makes the
        // ware permanent, stored as 0, and a permanent ware is never shortened. The kind of an
        // existing ware stays as it was.
        if (ware.expires != 0) ware.expires = days > 0 ? std::max(ware.expires, wall) + length : 0;
        return;
    }
    pack_wares.push_back({name, days > 0 ? wall + length : 0, kind});
}

// The loadout keeps a removed weapon until refresh_pack_loadout next runs.
void Account::remove_custom(const std::string& name)
{
    std::erase_if(pack_wares, [&](const PackWare& w) { return w.name == name; });
}

} // namespace tlns
