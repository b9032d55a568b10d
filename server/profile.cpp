// The soldier's profile from the central service, applied to this server's
// record of it. Every member is optional and every value is held to its
// range, so a hostile document gives a defined record; every list is rebuilt,
// so the same document applied twice gives the same record.
#include <algorithm>
#include <ctime>

#include "game/pack/registry.h"
#include "game/rules/forces.h"
#include "game/rules/weapons.h"
#include "game/service/shop_documents.h"
#include "server/accounts/accounts.h"

namespace tlns {
namespace {

using eng::json::Kind;
using eng::json::Value;

// An integer too large for the reader's integers comes as a double: it
// saturates, so 2^64 reads as the top of the range rather than as nothing.
uint64_t num(const Value& v, uint64_t fallback = 0)
{
    // Anything but a number gives the fallback, as do negative doubles and fractions such as 3.5.
    if (v.kind != Kind::number) return fallback;
    if (v.is_integer) return v.as_uint(fallback);
    // Has to come before the cast below: converting a double of 2^64 or more to `uint64_t` is
    // undefined.
    if (v.number >= 18446744073709551616.0) return UINT64_MAX;
    if (v.number >= 0 && v.number == double(uint64_t(v.number))) return uint64_t(v.number);
    return fallback;
}

// Saturating, so a huge number reads as the top of the member's range.
template <class T>
T capped(const Value& v, uint64_t cap, uint64_t fallback = 0)
{
    // The cap is applied before the narrowing cast. With a cap of 255, 300 gives 255; a bare cast
    // to `uint8_t` would give 44. `cap` must itself fit in `T`.
    return T(std::min<uint64_t>(num(v, fallback), cap));
}

std::string str(const Value& v)
{
    return v.kind == Kind::string ? v.text : std::string();
}

// Plain decimal digits only: no sign, no base prefix, no blanks.
bool decimal(std::string_view text, uint64_t& out)
{
    // Nineteen digits reach at most 9,999,999,999,999,999,999, which is below 2^64, so the loop
    // cannot overflow. Leading zeros are accepted and count toward the length. `out` is left alone
    // on failure.
    if (text.empty() || text.size() > 19) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
    }
    out = value;
    return true;
}

// Stats that are missing or not an object set every counter to 0 instead of keeping the previous
// figures.
void apply_stats(Account& a, const Value& stats)
{
    const Value& s = stats.kind == Kind::object ? stats : eng::json::null_value;
    a.kills = capped<uint32_t>(s.find("kills"), UINT32_MAX);
    a.deaths = capped<uint32_t>(s.find("deaths"), UINT32_MAX);
    a.wins = capped<uint32_t>(s.find("wins"), UINT32_MAX);
    a.losses = capped<uint32_t>(s.find("losses"), UINT32_MAX);
    a.headshots = capped<uint32_t>(s.find("headshots"), UINT32_MAX);
    a.matches = capped<uint32_t>(s.find("matches"), UINT32_MAX);
    a.forfeits = capped<uint32_t>(s.find("forfeits"), UINT32_MAX);
    a.team_kills = capped<uint32_t>(s.find("team_kills"), UINT32_MAX);
    a.missions = capped<uint32_t>(s.find("missions"), UINT32_MAX);
    a.attended = capped<uint32_t>(s.find("attended"), UINT32_MAX);
    a.rounds = capped<uint32_t>(s.find("rounds"), UINT32_MAX);
    a.survived = capped<uint32_t>(s.find("survived"), UINT32_MAX);
    a.shots = num(s.find("shots"));
    a.hits = num(s.find("hits"));
}

void apply_clan(Account& a, const Value& clan)
{
    // Without a clan object the soldier has no clan, so every clan member is reset; otherwise
    // someone who left a clan would keep its name and rank here.
    if (clan.kind != Kind::object) {
        a.clan_name.clear();
        a.clan_id = 0;
        a.clan_mark = Account::new_clan_mark();
        a.clan_rank = 0;
        return;
    }
    a.clan_name = str(clan.find("name"));
    a.clan_id = num(clan.find("id"));
    a.clan_mark = tln::ClanMark::from_json(clan.find("mark"));
    a.clan_rank = capped<uint8_t>(clan.find("rank"), 4);
}

// Lets callers loop over a value that may not be an array: they then get a shared empty list and
// no passes. The reference points into `v`, which must outlive the loop.
const std::vector<Value>& items_of(const Value& v)
{
    static const std::vector<Value> none;
    return v.kind == Kind::array ? v.items : none;
}

// Replaces the whole record with the document's. Lists are emptied before they are filled and
// fixed slots are written even when their source is missing, so nothing survives from an earlier
// profile. That includes pack content, which `apply_profile` adds again afterwards.
void apply_record(Account& a, const Value& record_in)
{
    const Value& r = record_in.kind == Kind::object ? record_in : eng::json::null_value;

    a.weapons.clear();
    a.weapon_state.clear();
    const Value& weapons = r.find("weapons");
    if (weapons.kind == Kind::object)
        for (const auto& m : weapons.members) {
            // A name the weapon table does not know is dropped without failing the rest.
            const tln::WeaponInfo* w = tln::weapon_by_name(m->first);
            if (!w) continue;
            a.weapons.push_back(w->id);
            const Value& o = m->second.kind == Kind::object ? m->second : eng::json::null_value;
            const uint64_t expires = num(o.find("exp"));
            // A missing condition reads as 100, and higher values are held to 100. State is stored
            // only when it differs from the default: {"dur": 40} makes an entry, while an empty
            // object makes none.
            const uint8_t condition = capped<uint8_t>(o.find("dur"), 100, 100);
            if (expires != 0 || condition < 100)
                a.weapon_state[w->id] = {expires, condition};
            else
                a.weapon_state.erase(w->id);
        }

    a.forces.clear();
    a.force_expiry.clear();
    const Value& forces = r.find("forces");
    if (forces.kind == Kind::object)
        for (const auto& m : forces.members) {
            uint64_t id = 0;
            // Keys must be plain numbers from 0 to 127: "12" is kept, while "-1", "0x5" and "128"
            // are skipped.
            if (!decimal(m->first, id) || id > 127) continue;
            a.forces.push_back(uint8_t(id));
            const uint64_t expires = num(m->second);
            // An expiry of 0 is not stored, so a force without an entry in the map is one for
            // which no expiry was given.
            if (expires != 0) a.force_expiry[uint8_t(id)] = expires;
        }

    a.force = capped<uint8_t>(r.find("force"), 255);

    const Value& loadout = r.find("loadout");
    // All six slots are written on every call; a missing or non-text one becomes empty. `sanitise`
    // runs only once all of them are in place.
    for (size_t i = 0; i < 6; ++i) {
        const std::string text = str(loadout.kind == Kind::array ? loadout.at(i) : eng::json::null_value);
        a.profile_loadout.weapons[i] = text.empty() ? tln::Loadout::empty : tln::weapon_id_from_text(text);
    }
    a.profile_loadout.sanitise();

    a.items.clear();
    for (const Value& e : items_of(r.find("items")))
        a.items.push_back({capped<uint16_t>(e.find("id"), 65535), num(e.find("exp")),
                           capped<uint16_t>(e.find("uses"), 65535)});

    a.equipped.clear();
    for (const Value& e : items_of(r.find("equipped")))
        a.equipped.push_back(capped<uint16_t>(e, 65535));

    a.sprays.clear();
    for (const Value& e : items_of(r.find("sprays")))
        a.sprays.push_back({capped<uint16_t>(e.find("id"), 65535), num(e.find("exp")), 0});

    a.spray = capped<uint16_t>(r.find("spray"), 65535);

    const Value& horror = r.find("horror");
    // These arrays have a fixed size and are not cleared first, so each slot is set to 0 when the
    // document has no array.
    for (size_t i = 0; i < a.horror.size(); ++i)
        a.horror[i] = horror.kind == Kind::array ? capped<uint16_t>(horror.at(i), 65535) : 0;
    const Value& boxes = r.find("boxes");
    for (size_t i = 0; i < a.boxes.size(); ++i)
        a.boxes[i] = boxes.kind == Kind::array ? capped<uint16_t>(boxes.at(i), 65535) : 0;

    a.bags.clear();
    const Value& bags = r.find("bags");
    if (bags.kind == Kind::object)
        for (const auto& m : bags.members) {
            uint64_t id = 0;
            const uint64_t count = num(m->second);
            // Entries with id 0 or count 0 are left out, so a bag in the map always has at least
            // one piece. Counts above 65,535 are held there.
            if (!decimal(m->first, id) || id == 0 || count == 0) continue;
            a.bags[uint16_t(id)] = uint16_t(std::min<uint64_t>(count, 65535));
        }

    a.gifts.clear();
    for (const Value& e : items_of(r.find("gifts"))) {
        // The fallback makes a gift without a kind fail the next test; with the usual 0 it would
        // pass as kind 0. The test also keeps the later cast to `ShopKind` within 0 to 3.
        const uint64_t kind = num(e.find("kind"), UINT64_MAX);
        if (kind > 3) continue;
        const Value& item = e.find("item");
        std::string text;
        // The item may be text or an integer, and both go through the same text lookup: 12 is
        // looked up as "12". Any other form leaves the text empty and the gift is dropped.
        if (item.kind == Kind::string)
            text = item.text;
        else if (item.kind == Kind::number && item.is_integer)
            text = std::to_string(item.as_uint(0));
        uint16_t ware = 0;
        if (text.empty() || !tln::ware_id_from_text(int(kind), text, ware)) continue;
        a.gifts.push_back({uint32_t(num(e.find("id"))), tln::ShopKind(kind), ware,
                           capped<uint16_t>(e.find("days"), 65535), str(e.find("from"))});
    }

    a.name_colour = capped<uint8_t>(r.find("name_colour"), 255);
    a.clan_colour = capped<uint8_t>(r.find("clan_colour"), 255);
    // A missing value reads as 255, not 0, the same as an explicit 255 or anything above it.
    a.fake_rank = capped<uint8_t>(r.find("fake_rank"), 255, 255);
    a.card = str(r.find("card"));
}

} // namespace

// Finds or creates the record, overwrites it with the service's values, then adds this server's
// own: pack wares, worn pack parts and the staff role. That order matters, because `apply_record`
// empties the lists the pack content is appended to.
Account& Accounts::apply_profile(const eng::json::Value& profile)
{
    const uint64_t id = num(profile.find("id"));
    bool fresh = false;
    Account* found = find(id);
    if (!found) {
        auto record = std::make_unique<Account>();
        record->id = id;
        found = record.get();
        // Moving the `unique_ptr` into the table does not move the account itself, so `found`
        // stays valid.
        records[id] = std::move(record);
        fresh = true;
    }
    Account& a = *found;

    a.code_name = str(profile.find("code_name"));
    a.rev = capped<uint32_t>(profile.find("rev"), UINT32_MAX);
    a.global_role = capped<uint8_t>(profile.find("global_role"), 3);
    a.xp = capped<uint32_t>(profile.find("xp"), UINT32_MAX);
    a.sp = capped<uint32_t>(profile.find("sp"), UINT32_MAX);
    a.coins = capped<uint32_t>(profile.find("coins"), UINT32_MAX);
    a.sp_charge = capped<uint8_t>(profile.find("sp_charge"), 100);
    a.central_muted_until = num(profile.find("muted_until"));
    apply_stats(a, profile.find("stats"));
    apply_clan(a, profile.find("clan"));
    a.blocks.clear();
    for (const Value& b : items_of(profile.find("blocks")))
        a.blocks.push_back(num(b));
    apply_record(a, profile.find("record"));

    // Runs only for a record created in this call, and before the loops below read `pack_wares`
    // and `pack_parts`. Later profiles reuse what the record already holds.
    if (fresh) load_account(a);

    const int64_t now = int64_t(std::time(nullptr));
    // Wares are kept by name and turned into ids through the registry now in place. The first
    // match counts, in the order weapon, force, item. An expired ware or an unknown name adds
    // nothing but stays in `pack_wares`, so a later call can pick the name up once a pack defines
    // it.
    for (const Account::PackWare& ware : a.pack_wares) {
        if (!unexpired(ware.expires, now)) continue;
        if (const tln::WeaponInfo* w = tln::pack::registry_weapon_by_name(ware.name))
            a.weapons.push_back(w->id);
        else if (const tln::pack::PackForce* f = tln::pack::registry_force_by_name(ware.name))
            a.forces.push_back(uint8_t(f->info.id));
        else if (const tln::pack::PackItem* item = tln::pack::registry_item_by_name(ware.name))
            a.items.push_back({item->info.id, ware.expires, 0});
    }
    for (const std::string& name : a.pack_parts)
        if (const tln::pack::PackItem* item = tln::pack::registry_item_by_name(name))
            a.equipped.push_back(item->info.id);

    a.server_role = staff_role(id);
    // Comes after the pack content has been added, with the same `now` that judged the wares, so
    // both steps agree on what has expired.
    a.refresh_pack_loadout(now);
    return a;
}

} // namespace tlns
