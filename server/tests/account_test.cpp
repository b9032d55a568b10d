/*
 * Checks the rules an Account applies to its own data: staff rank, ownership, expiry, shown XP,
 * worn parts, the loadout with pack weapons and the profile made from it. Most tests build a fresh
 * record, set a few fields and ask one question of it, with a table of cases where the rule has
 * several branches. Weapons and items come from the real catalogue and are picked by their
 * properties, so the tests name no catalogue ids. The pack tests also need the global pack
 * registry, which their fixture fills before each test and empties after it.
 */
#include <gtest/gtest.h>

#include "game/pack/registry.h"
#include "game/rules/items.h"
#include "game/rules/ranks.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "server/accounts/account.h"
#include "server/tests/pack_records.h"

namespace tlns {
namespace {

// Returns the first match in catalogue order. ADD_FAILURE fails the test but lets it run on, so
// the first entry is returned to keep the reference valid; an ASSERT cannot be used in a function
// that returns a value.
template <class Pred>
const tln::WeaponInfo& find_weapon(Pred pred)
{
    for (const tln::WeaponInfo& w : tln::weapons())
        if (pred(w)) return w;
    ADD_FAILURE() << "the catalogue has no such weapon";
    return tln::weapons()[0];
}

const tln::WeaponInfo& staff_weapon()
{
    return find_weapon([](const tln::WeaponInfo& w) { return w.special != 0; });
}
// Costs nothing, so an account owns it without having it listed.
const tln::WeaponInfo& free_knife()
{
    return find_weapon([](const tln::WeaponInfo& w) {
        return w.weapon_class == tln::class_melee && w.price == 0;
    });
}
const tln::WeaponInfo& sellable_gun()
{
    return find_weapon([](const tln::WeaponInfo& w) { return tln::weapon_is_sellable(w); });
}

// The same search and the same fallback as find_weapon, over the items.
template <class Pred>
const tln::ItemInfo& find_item(Pred pred)
{
    for (const tln::ItemInfo& i : tln::items())
        if (pred(i)) return i;
    ADD_FAILURE() << "the catalogue has no such item";
    return tln::items()[0];
}

// Both loadouts start out equal, and 255 in fake_rank means that none is set.
TEST(Account, NewRecordHoldsTheDefaultLoadoutAndNoFakeRank)
{
    Account a;
    const tln::Loadout def = tln::Loadout::unpack(tln::default_loadout());
    EXPECT_EQ(a.loadout, def);
    EXPECT_EQ(a.profile_loadout, def);
    // Without this, the comparisons above would also pass if the default unpacked to empty slots.
    EXPECT_NE(a.loadout.weapons[0], tln::Loadout::empty);
    EXPECT_EQ(a.fake_rank, 255);
    EXPECT_EQ(a.clan_mark.background, 1);
    EXPECT_EQ(a.clan_mark.frame, 0);
    EXPECT_EQ(a.clan_mark.symbol, 1);
    EXPECT_TRUE(a.clan_mark.layers.empty());
}

// The rank is the higher of the server role and a floor set by the global role: 1 for global role
// 1, and 3 for global roles 2 and 3. So global 1 with server 2 gives 2, while global 2 with server
// 0 gives 3.
TEST(Account, StaffRankFromGlobalAndServerRoles)
{
    struct Case {
        uint8_t global, server, rank;
    } cases[] = {
        {0, 0, 0}, {0, 1, 1}, {0, 3, 3}, {0, 4, 4},            // a player: the server's role
        {1, 0, 1}, {1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {1, 4, 4}, // global moderator: at least 1
        {2, 0, 3}, {2, 3, 3}, {2, 4, 4},                       // game master: 3, owner keeps 4
        {3, 0, 3}, {3, 2, 3}, {3, 4, 4},
    };
    for (const Case& c : cases) {
        Account a;
        a.global_role = c.global;
        a.server_role = c.server;
        EXPECT_EQ(a.staff_rank(), c.rank)
            << "global " << int(c.global) << " server " << int(c.server);
        // The profile's role is this combined rank and not the bare server role.
        EXPECT_EQ(a.to_profile().role, c.rank);
    }
}

// A staff weapon goes by the global role alone: listing it does not help roles 0 and 1, and role 2
// owns it unlisted. A sellable gun must be listed, and an id outside the catalogue is not owned
// even when listed.
TEST(Account, WeaponOwnership)
{
    const tln::WeaponInfo& staff = staff_weapon();
    const tln::WeaponInfo& knife = free_knife();
    const tln::WeaponInfo& gun = sellable_gun();
    struct Case {
        const char* what;
        uint16_t weapon;
        uint8_t global;
        bool listed;
        bool owned;
    } cases[] = {
        {"staff weapon, player, listed", staff.id, 0, true, false},
        {"staff weapon, moderator, listed", staff.id, 1, true, false},
        {"staff weapon, game master", staff.id, 2, false, true},
        {"free knife, not listed", knife.id, 0, false, true},
        {"bought gun, listed", gun.id, 0, true, true},
        {"bought gun, not listed", gun.id, 0, false, false},
        {"unknown weapon, listed", 0x7FF0, 0, true, false},
    };
    for (const Case& c : cases) {
        Account a;
        a.global_role = c.global;
        if (c.listed) a.weapons.push_back(c.weapon);
        EXPECT_EQ(a.owns_weapon(c.weapon), c.owned) << c.what;
        // An expiry of 0 means not owned, so the two answers have to agree in each case.
        EXPECT_EQ(a.weapon_expiry(c.weapon) != 0, c.owned) << c.what;
    }
}

// Anything but an owned, sellable weapon with a stored state reads as 100. A stored value is
// capped there too, so 180 gives 100 while 40 stays 40.
TEST(Account, ItemConditionOnlyForOwnedSellableWeaponsWithAState)
{
    const tln::WeaponInfo& gun = sellable_gun();
    const tln::WeaponInfo& knife = free_knife();
    struct Case {
        const char* what;
        uint16_t weapon;
        bool listed;
        bool state;
        uint8_t condition;
        uint8_t expected;
    } cases[] = {
        {"owned with a state", gun.id, true, true, 40, 40},
        {"owned, condition above 100", gun.id, true, true, 180, 100},
        {"owned without a state", gun.id, true, false, 0, 100},
        {"a state but not owned", gun.id, false, true, 40, 100},
        {"not sellable", knife.id, false, true, 40, 100},
        {"unknown weapon", 0x7FF0, true, true, 40, 100},
    };
    for (const Case& c : cases) {
        Account a;
        if (c.listed) a.weapons.push_back(c.weapon);
        // The first field is the expiry, and 0 gives it no end, so expiry plays no part in these
        // cases.
        if (c.state) a.weapon_state[c.weapon] = Account::WeaponState{0, c.condition};
        EXPECT_EQ(a.item_condition(c.weapon), c.expected) << c.what;
    }
}

// UINT64_MAX stands for no end. Another stored time comes back unchanged, here 1234, without being
// held against a clock.
TEST(Account, WeaponExpiryIsForeverWithoutAnEntryOrWithZero)
{
    const tln::WeaponInfo& gun = sellable_gun();
    Account a;
    a.weapons.push_back(gun.id);
    EXPECT_EQ(a.weapon_expiry(gun.id), UINT64_MAX);
    a.weapon_state[gun.id] = {0, 100};
    EXPECT_EQ(a.weapon_expiry(gun.id), UINT64_MAX);
    a.weapon_state[gun.id] = {1234, 100};
    EXPECT_EQ(a.weapon_expiry(gun.id), 1234u);
}

TEST(Account, ForceOwnershipFreeOrListed)
{
    Account a;
    const tln::ForceInfo* free_force = nullptr;
    const tln::ForceInfo* paid = nullptr;
    for (const tln::ForceInfo& f : tln::forces()) {
        if (f.price == 0 && !free_force) free_force = &f;
        if (f.price != 0 && !paid) paid = &f;
    }
    // Stops the test here if the catalogue lacks either kind, since both pointers are followed
    // below.
    ASSERT_TRUE(free_force && paid);
    EXPECT_TRUE(a.owns_force(free_force->id));
    EXPECT_FALSE(a.owns_force(paid->id));
    a.forces.push_back(paid->id);
    EXPECT_TRUE(a.owns_force(paid->id));
}

// An expiry of 0 never runs out; any other must be later than now. At exactly now it is already
// over, and one second later it still holds. Sprays and items share this rule.
TEST(Account, ExpiryRuleForItemsAndSprays)
{
    const int64_t now = 1'700'000'000;
    struct Case {
        uint64_t expires;
        bool valid;
    } cases[] = {{0, true},
                 {uint64_t(now), false},
                 {uint64_t(now) + 1, true},
                 {uint64_t(now) - 5, false},
                 {UINT64_MAX, true}};
    // Function 7 is the kind that lets a fake rank show. Its first offer must be for a number of
    // days.
    const tln::ItemInfo& mark = find_item([](const tln::ItemInfo& i) {
        return i.usable && i.function == 7 && i.offers[0].days != 0;
    });
    for (const Case& c : cases) {
        EXPECT_EQ(unexpired(c.expires, now), c.valid) << c.expires;
        Account a;
        a.sprays.push_back({9, c.expires, 0});
        EXPECT_EQ(a.item_valid(9, now), c.valid) << "spray " << c.expires;
        a.items.push_back({mark.id, c.expires, 1});
        EXPECT_EQ(a.has_item_kind(7, now), c.valid) << "item " << c.expires;
    }
    // A missing spray must not be taken for one whose expiry of 0 means for ever.
    Account none;
    EXPECT_FALSE(none.item_valid(9, now));
}

// The fake rank shows only with both a rank set and an unexpired item of function 7; until then
// the real XP is shown.
TEST(Account, ShownXpNeedsAnUnexpiredFakeRankMark)
{
    const int64_t now = 1'700'000'000;
    const tln::ItemInfo& mark = find_item([](const tln::ItemInfo& i) {
        return i.usable && i.function == 7 && i.offers[0].days != 0;
    });
    Account a;
    a.xp = 123456;
    EXPECT_EQ(a.shown_xp(now), 123456u); // no fake rank
    a.fake_rank = 10;
    EXPECT_EQ(a.shown_xp(now), 123456u); // no mark
    a.items.push_back({mark.id, uint64_t(now), 1});
    EXPECT_EQ(a.shown_xp(now), 123456u); // the mark ran out
    // With 0 the mark has no end, so the XP of rank 10 is shown in place of 123456.
    a.items[0].expires = 0;
    EXPECT_EQ(a.shown_xp(now), tln::rank_xp(10));
}

TEST(Account, ItemsForSlotListsOwnedUnexpiredPartsOfTheForce)
{
    const int64_t now = 1'700'000'000;
    const tln::ItemInfo& part =
        find_item([](const tln::ItemInfo& i) { return !i.usable && i.force != 255; });
    const tln::ItemInfo& other = find_item([&](const tln::ItemInfo& i) {
        return !i.usable && i.force != 255 && i.force != part.force;
    });
    // A second part of the same force, so that expiry alone decides whether it is listed.
    const tln::ItemInfo& second = find_item([&](const tln::ItemInfo& i) {
        return !i.usable && i.force == part.force && i.id != part.id;
    });
    Account a;
    // Of the four worn ids the first is kept, the second belongs to another force, the third has
    // run out and the fourth is not among the account's items.
    a.equipped = {part.id, other.id, second.id, 0x1234};
    a.items = {{part.id, 0, 0}, {other.id, 0, 0}, {second.id, uint64_t(now), 0}};
    EXPECT_EQ(a.items_for_slot(part.force, now), std::vector<uint16_t>{part.id});
    // Both parts now pass, and they come back in the order in which they are worn.
    a.items[2].expires = uint64_t(now) + 1;
    EXPECT_EQ(a.items_for_slot(part.force, now), (std::vector<uint16_t>{part.id, second.id}));
    a.items.erase(a.items.begin()); // worn but no longer owned
    EXPECT_EQ(a.items_for_slot(part.force, now), std::vector<uint16_t>{second.id});
}

// The registry is global to the process, so TearDown puts an empty one back; otherwise the pack
// records would reach the tests that run later.
class AccountPackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tln::pack::Registry& r = tln::pack::registry();
        r.weapons = {test::pack_weapon(0x8000, "x/pk/cv_w_gun", "x:pk:gun", tln::slot_primary),
                     test::pack_weapon(0x8001, "x/pk/cv_w_nade", "x:pk:nade", tln::slot_throwing)};
        r.forces.push_back(test::pack_force(0x80, "x:pk:guy"));
    }
    void TearDown() override { tln::pack::registry() = tln::pack::Registry{}; }
};

// A pack weapon replaces the profile's weapon at a position only if the registry knows its name,
// an unexpired ware of that name was bought and its slot fits the position. If one of these fails,
// the profile's weapon stays.
TEST_F(AccountPackTest, RefreshPackLoadout)
{
    const int64_t now = 1'700'000'000;
    const tln::Loadout def = tln::Loadout::unpack(tln::default_loadout());
    struct Case {
        const char* what;
        size_t position;
        const char* name;
        const char* bought;
        uint64_t expires;
        uint16_t expected; // Loadout::empty: the profile's weapon stays
    } cases[] = {
        {"primary gun bought for ever", 0, "x:pk:gun", "x:pk:gun", 0, 0x8000},
        {"bought until now + 1", 0, "x:pk:gun", "x:pk:gun", uint64_t(now) + 1, 0x8000},
        {"expired at now", 0, "x:pk:gun", "x:pk:gun", uint64_t(now), tln::Loadout::empty},
        {"not bought", 0, "x:pk:gun", "x:pk:nade", 0, tln::Loadout::empty},
        {"primary gun in the secondary slot", 1, "x:pk:gun", "x:pk:gun", 0, tln::Loadout::empty},
        {"grenade at position 4 has slot 3", 4, "x:pk:nade", "x:pk:nade", 0, 0x8001},
        {"grenade at position 2 (melee)", 2, "x:pk:nade", "x:pk:nade", 0, tln::Loadout::empty},
        {"no such pack weapon", 0, "x:pk:none", "x:pk:none", 0, tln::Loadout::empty},
    };
    for (const Case& c : cases) {
        Account a;
        a.pack_loadout[c.position] = c.name;
        a.pack_wares.push_back({c.bought, c.expires, tln::shop_weapon});
        a.refresh_pack_loadout(now);
        tln::Loadout want = def;
        if (c.expected != tln::Loadout::empty) want.weapons[c.position] = c.expected;
        EXPECT_EQ(a.loadout, want) << c.what;
        // The refresh must leave the profile's loadout alone, since the next refresh starts from
        // it.
        EXPECT_EQ(a.profile_loadout, def) << c.what;
    }
}

// Each refresh begins again from the profile, so the stale 0x8000 disappears. A force name the
// registry does not know leaves force at 3; a known one sets its id.
TEST_F(AccountPackTest, RefreshStartsFromTheProfileAndTakesThePackForce)
{
    Account a;
    a.force = 3;
    a.loadout.weapons[0] = 0x8000; // left over from an earlier refresh
    a.pack_force = "x:pk:nobody";
    a.refresh_pack_loadout(1);
    EXPECT_EQ(a.loadout, a.profile_loadout);
    EXPECT_EQ(a.force, 3);
    a.pack_force = "x:pk:guy";
    a.refresh_pack_loadout(1);
    EXPECT_EQ(a.force, 0x80);
}

// The values differ from field to field where they can, so that a mix-up shows. The shots need
// more than 32 bits, which catches a narrowing on the way.
TEST(Account, ProfileCarriesTheRecord)
{
    Account a;
    a.id = 77;
    a.code_name = "Tester";
    a.xp = 1;
    a.sp = 2;
    a.kills = 3;
    a.shots = 1ull << 40;
    a.global_role = 1;
    a.server_role = 2;
    a.rev = 9;
    a.coins = 555;
    const tln::proto::Profile p = a.to_profile();
    EXPECT_EQ(p.account, 77u);
    EXPECT_EQ(p.name, "Tester");
    EXPECT_EQ(p.xp, 1u);
    EXPECT_EQ(p.sp, 2u);
    EXPECT_EQ(p.kills, 3u);
    EXPECT_EQ(p.shots, 1ull << 40);
    // The combined rank: global role 1 gives at least 1, and server role 2 is higher.
    EXPECT_EQ(p.role, 2);
    EXPECT_EQ(p.server_role, 2);
    EXPECT_EQ(p.global_role, 1);
    EXPECT_EQ(p.revision, 9u);
    EXPECT_EQ(p.loadout, a.loadout);
}

TEST(Account, BlocksAndItems)
{
    Account a;
    a.blocks = {5, 9};
    EXPECT_TRUE(a.has_blocked(9));
    EXPECT_FALSE(a.has_blocked(6));
    // Two entries share id 4; find_item returns the first, the one with 1 use.
    a.items = {{4, 0, 1}, {4, 7, 2}};
    ASSERT_NE(a.find_item(4), nullptr);
    EXPECT_EQ(a.find_item(4)->uses, 1);
    EXPECT_EQ(a.find_item(5), nullptr);
}

} // namespace
} // namespace tlns
