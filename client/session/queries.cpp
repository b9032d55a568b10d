// The small questions screens ask of the record: the modes a room may use,
// the link's ping, counts of waiting friends and mail, the shop in force and
// the prices it gives, what the player owns and wears and for how long, the
// player's own seat, and the service's clock. None fails: a missing entry
// gives the neutral answer.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "client/session/session.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"

namespace tln {

namespace {

// Whole seconds left of a timed entry received at `received`; -1 for good.
int64_t seconds_left(uint32_t left, double received, double now)
{
    // The marker is tested before the arithmetic, which would otherwise take it for a very long
    // time.
    if (left == proto::held_for_good) return -1;
    // With 60 seconds left at time 100, the answer at 130.5 is 29. Once the time is over it stays
    // 0 and never goes below, so -1 keeps its one meaning.
    return int64_t(std::floor(std::max(0.0, received + double(left) - now)));
}

// The pointer leads into the list itself and is void once the next inventory replaces it. With a
// doubled id the first entry counts.
const proto::TimedEntry* find_timed(const std::vector<proto::TimedEntry>& list, uint16_t id)
{
    for (const proto::TimedEntry& entry : list)
        if (entry.id == id) return &entry;
    return nullptr;
}

bool holds(const std::vector<uint16_t>& list, uint16_t id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Rounds halves up, 12.5 to 13. The value must not be negative, as the result is unsigned.
uint32_t rounded(double value)
{
    return uint32_t(std::floor(value + 0.5));
}

} // namespace

// Starts from all twelve mode bits, narrows them to the channel's own and takes away those the
// server has switched off: a channel mask of 0x00F with modes_off 0x002 gives 0x00D. A channel
// mask of 0 sets no limit, and neither does a channel missing from the list.
uint16_t Session::allowed_modes() const
{
    uint16_t modes = 0xFFF;
    for (const proto::ChannelInfo& info : channels)
        if (info.id == channel && info.modes != 0) modes &= info.modes;
    return uint16_t(modes & ~modes_off);
}

int32_t Session::ping_ms() const
{
    if (link.state != eng::net::Client::connected || !link.connection) return -1;
    // The round trip is held in seconds; the fraction of a millisecond is cut, so 0.0456 gives 45.
    // A link that is not up answers -1, which cannot be mistaken for a fast one.
    return int32_t(link.connection->rtt * 1000.0f);
}

int Session::pending_friend_count() const
{
    if (!friends) return 0;
    return int(std::count_if(friends->entries.begin(), friends->entries.end(),
                             [](const FriendEntry& entry) { return entry.state == 1; }));
}

int Session::unread_mail_count() const
{
    if (!mail) return 0;
    return int(std::count_if(mail->items.begin(), mail->items.end(),
                             [](const MailItem& item) { return !item.read; }));
}

// The built-in shop is made once, at the first call that needs it. The reference may lead into
// server_shop, whose content changes with the next ShopState, so it is for use at once and not for
// keeping.
const ShopConfig& Session::shop_config() const
{
    if (server_shop) return *server_shop;
    static const ShopConfig built_in = [] {
        ShopConfig config = ShopConfig::defaults();
        config.normalise();
        return config;
    }();
    return built_in;
}

// A weapon without a term, an unknown id and a weapon that cannot be sold all count as unworn,
// 100. Larger values are cut to 100, which the price formulas need for 100 minus condition to stay
// at 0 or above.
uint8_t Session::weapon_condition(uint16_t id) const
{
    const WeaponInfo* weapon = weapon_by_id(id);
    if (!weapon || !weapon_is_sellable(*weapon)) return 100;
    for (const proto::WeaponTerm& term : weapon_states)
        if (term.id == id) return std::min<uint8_t>(term.condition, 100);
    return 100;
}

// 15 % of the price for each point of wear, at least 1; the rules' own
// repair_price and sell_price carry each other's factor, so the session
// computes its prices here.
uint32_t Session::repair_price(uint16_t id) const
{
    const uint8_t condition = weapon_condition(id);
    if (condition >= 100) return 0;
    const double price = shop_config().permanent_price(shop_weapon, id);
    // A weapon priced 1000 at condition 80 costs 1000 * 0.15 * 20 / 100 = 30 to repair. At price
    // 10 and condition 99 the sum rounds to 0, and the minimum makes it 1.
    return std::max<uint32_t>(1, rounded(price * 0.15 * (100 - condition) / 100.0));
}

uint32_t Session::item_price(uint8_t kind, uint16_t id) const
{
    const double price = shop_config().permanent_price(kind, id);
    // Other kinds give a flat 30 % and leave before the weapon lookup, since their ids are not
    // weapon ids. A weapon's share also falls with its condition: 1000 at condition 80 gives 240.
    if (kind != shop_weapon) return rounded(price * 0.3);
    if (!weapon_by_id(id)) return 0;
    return rounded(price * 0.3 * weapon_condition(id) / 100.0);
}

bool Session::owns_item(uint16_t id) const
{
    return holds(owned_weapons, id);
}

// Gives 0 for an item not owned or run out, -1 for one held for good, and otherwise the seconds
// left. Ownership is asked first, because a missing term means held for good only for an owned
// item.
int64_t Session::item_time_left(uint16_t id, double time) const
{
    if (!owns_item(id)) return 0;
    for (const proto::WeaponTerm& term : weapon_states)
        if (term.id == id) return seconds_left(term.seconds_left, inventory_time, time);
    return -1;
}

int64_t Session::force_state(uint16_t id, double time) const
{
    const ForceInfo* force = force_by_id(id);
    // A force with price 0 belongs to everyone, so it is answered before ownership is looked at.
    if (force && force->price == 0) return -1;
    if (!owns_force(id)) return 0;
    const proto::TimedEntry* entry = find_timed(force_times, id);
    return entry ? seconds_left(entry->seconds_left, inventory_time, time) : -1;
}

bool Session::owns_force(uint16_t id) const
{
    return holds(owned_forces, id);
}

int64_t Session::spray_time_left(uint16_t id, double time) const
{
    const proto::TimedEntry* entry = find_timed(spray_times, id);
    // Sprays have no separate list of owned ids, so here a missing entry means not held, unlike an
    // owned force without one.
    return entry ? seconds_left(entry->seconds_left, inventory_time, time) : 0;
}

const proto::TimedEntry* Session::find_item_time(uint16_t id) const
{
    return find_timed(item_times, id);
}

int64_t Session::timed_item_left(uint16_t id, double time) const
{
    const proto::TimedEntry* entry = find_item_time(id);
    return entry ? seconds_left(entry->seconds_left, inventory_time, time) : 0;
}

bool Session::wears_item(uint16_t id) const
{
    return holds(worn_items, id);
}

std::vector<uint16_t> Session::items_of_kind(int16_t slot) const
{
    std::vector<uint16_t> out;
    for (uint16_t id : worn_items) {
        const ItemInfo* item = item_by_id(id);
        // The item must be worn and have a timed entry; how much time that entry has left is not
        // looked at.
        if (item && item->piece == slot && find_item_time(id)) out.push_back(id);
    }
    return out;
}

bool Session::weapon_item_active(uint8_t weapon_slot, double time) const
{
    for (const proto::TimedEntry& entry : item_times) {
        const ItemInfo* item = item_by_id(entry.id);
        if (!item || item->usable != 1 || item->weapon_effect == 0) continue;
        // An item held for good gives -1 and so passes; only one that has run out is skipped.
        if (seconds_left(entry.seconds_left, inventory_time, time) == 0) continue;
        // The item's slot 15 covers the weapon slots 1 to 4: it fits slot 3 but not slot 5. Any
        // other value has to match exactly.
        const bool fits = item->weapon_slot == weapon_slot ||
                          (item->weapon_slot == 15 && weapon_slot >= 1 && weapon_slot <= 4);
        if (fits) return true;
    }
    return false;
}

// The pointer leads into the room's seat list and is void after the next RoomState or RoomLeft.
// Null means that no room is held or that the player has no seat in it.
const proto::SeatInfo* Session::my_room_member() const
{
    if (!room) return nullptr;
    for (const proto::SeatInfo& seat : room->seats)
        if (seat.id == uint32_t(own_id)) return &seat;
    return nullptr;
}

uint8_t Session::is_room_host() const
{
    const proto::SeatInfo* seat = my_room_member();
    return seat ? seat->host : 0;
}

int64_t Session::wall_time() const
{
    // The machine's clock shifted by clock_offset, so it can be compared with times the service
    // sends even when the player's clock is wrong.
    return int64_t(std::time(nullptr)) + clock_offset;
}

int64_t now_seconds(const Session& session)
{
    return session.wall_time();
}

uint8_t staff_level(const Session& session)
{
    return session.profile.role;
}

} // namespace tln
