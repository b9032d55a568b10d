/*
 * Feeds JSON account documents to a store and checks the record they give, along with the profile
 * and inventory messages made from that record. A document passes through the JSON reader into
 * apply_profile, which returns the stored account; to_profile and inventory_of then turn it into
 * messages, the latter for a time passed in as a number. Values out of range are expected to be
 * capped, and unusable members to be dropped without failing the document. The pack registry is
 * shared by the whole process, so a test that fills it must empty it again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "eng/json.h"
#include "game/pack/registry.h"
#include "game/rules/weapons.h"
#include "server/accounts/accounts.h"
#include "server/server.h"
#include "server/tests/pack_records.h"
#include "server/tests/temp_folder.h"

namespace tlns {
namespace {

using test::TempFolder;

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. A text that does not
// read is printed as a failure, and the caller still gets a value.
eng::json::Value parse(const std::string& text)
{
    eng::json::Value v;
    EXPECT_TRUE(eng::json::parse(text, v)) << text;
    return v;
}

// The first two built-in weapons, named as documents name them.
const tln::WeaponInfo& weapon(size_t i)
{
    return tln::weapons()[i];
}

// Applying a document twice must replace the lists and not append to them. Each check therefore
// runs after both rounds, and the messages of both rounds are compared.
TEST(Profile, DocumentsGiveTheirRecordsTheSameWhenAppliedTwice)
{
    const std::string w0 = weapon(0).item_code, w1 = weapon(1).item_code;
    const uint16_t id0 = weapon(0).id, id1 = weapon(1).id;
    struct Case {
        std::string what;
        std::string doc;
        std::function<void(const Account&)> check;
    } cases[] = {
        {"no record", R"({"id":7})",
         [](const Account& a) {
             // Without a "record" member the account keeps its defaults, among them 255 as the
             // fake rank and a fresh clan mark.
             EXPECT_TRUE(a.weapons.empty() && a.forces.empty() && a.items.empty());
             EXPECT_TRUE(a.sprays.empty() && a.bags.empty() && a.gifts.empty());
             EXPECT_EQ(a.force, 0);
             EXPECT_EQ(a.fake_rank, 255);
             EXPECT_EQ(a.clan_id, 0u);
             EXPECT_EQ(a.clan_mark, Account::new_clan_mark());
         }},
        {"caps", R"({"id":7,"global_role":9,"sp":18446744073709551616,"coins":18446744073709551615,"xp":99999999999,
                     "sp_charge":250,"clan":{"rank":9,"name":"C","id":4},
                     "record":{"force":999,"spray":70000,"name_colour":300,"fake_rank":7}})",
         [](const Account& a) {
             // Each number stops at its field's own limit instead of wrapping: role 9 becomes 3,
             // charge 250 becomes 100 and force 999 becomes 255. The "sp" value is 2 to the power
             // of 64, too large even for 64 bits, and still gives the 32-bit maximum.
             EXPECT_EQ(a.global_role, 3);
             EXPECT_EQ(a.sp, 4294967295u);
             EXPECT_EQ(a.xp, 4294967295u);
             EXPECT_EQ(a.coins, 4294967295u);
             EXPECT_EQ(a.sp_charge, 100);
             EXPECT_EQ(a.clan_rank, 4);
             EXPECT_EQ(a.clan_name, "C");
             EXPECT_EQ(a.force, 255);
             EXPECT_EQ(a.spray, 65535);
             EXPECT_EQ(a.name_colour, 255);
             EXPECT_EQ(a.fake_rank, 7);
         }},
        {"wrong kinds", R"({"id":7,"code_name":5,"xp":"12","stats":[1],"clan":"x","blocks":{},
                            "record":{"weapons":[1],"items":{"a":1},"horror":"x","loadout":5}})",
         [](const Account& a) {
             // A member of the wrong kind counts as absent. The string "12" is not turned into the
             // number 12.
             EXPECT_EQ(a.code_name, "");
             EXPECT_EQ(a.xp, 0u);
             EXPECT_EQ(a.kills, 0u);
             EXPECT_TRUE(a.weapons.empty() && a.items.empty() && a.blocks.empty());
         }},
        {"weapons", R"({"id":7,"record":{"weapons":{")" + w0 + R"(":{},")" + w1 +
                        R"(":{"dur":40},"nope":{},")" + w0 + R"(":{"dur":150,"exp":0}}}})",
         [=](const Account& a) {
             // The first weapon's name stands twice in the object and both are kept, in document
             // order, while "nope" is dropped. Neither of its members leaves a state, as a
             // condition of 150 with no expiry says no more than a new weapon; only the 40 of the
             // second is recorded.
             EXPECT_EQ(a.weapons, (std::vector<uint16_t>{id0, id1, id0}));
             EXPECT_EQ(a.weapon_state.count(id0), 0u);
             ASSERT_EQ(a.weapon_state.count(id1), 1u);
             EXPECT_EQ(a.weapon_state.at(id1).condition, 40);
             EXPECT_EQ(a.weapon_state.at(id1).expires, 0u);
         }},
        {"weapon names are exact", R"({"id":7,"record":{"weapons":{")" +
                                        std::string(1, char(std::tolower(w0[0]))) + w0.substr(1) +
                                        R"(":{}}}})",
         [](const Account& a) { EXPECT_TRUE(a.weapons.empty()); }},
        {"forces", R"({"id":7,"record":{"forces":{"5":0,"6":99,"200":1,"x":1,"010":1,"0x5":1,
                                                  "-1":1," 7":1}}})",
         [](const Account& a) {
             // Keys must be plain decimal digits: "010" is 10, while "0x5", "-1", "x" and " 7" are
             // dropped, as is 200. Force 5 has expiry 0, meaning none, so it gets no entry in the
             // expiry map.
             EXPECT_EQ(a.forces, (std::vector<uint8_t>{5, 6, 10}));
             EXPECT_EQ(a.force_expiry, (std::map<uint8_t, uint64_t>{{6, 99}, {10, 1}}));
         }},
        {"lists", R"({"id":7,"blocks":[3,4],"record":{"items":[{"id":70000,"exp":5,"uses":9}],
                      "equipped":[1,99999],"sprays":[{"id":3,"exp":8}],"horror":[1,2,70000],
                      "boxes":[4],"bags":{"0":5,"3":0,"4":70000,"65540":2,"b":1}}})",
         [](const Account& a) {
             EXPECT_EQ(a.blocks, (std::vector<uint64_t>{3, 4}));
             ASSERT_EQ(a.items.size(), 1u);
             EXPECT_EQ(a.items[0].id, 65535);
             EXPECT_EQ(a.items[0].expires, 5u);
             EXPECT_EQ(a.items[0].uses, 9);
             EXPECT_EQ(a.equipped, (std::vector<uint16_t>{1, 65535}));
             ASSERT_EQ(a.sprays.size(), 1u);
             // The document gives this spray no "uses", which reads as 0.
             EXPECT_EQ(a.sprays[0].uses, 0);
             EXPECT_EQ(a.horror, (std::array<uint16_t, 7>{1, 2, 65535, 0, 0, 0, 0}));
             EXPECT_EQ(a.boxes[0], 4);
             // 65540 is kept in 16 bits: bag 4, whose later member replaces it.
             EXPECT_EQ(a.bags, (std::map<uint16_t, uint16_t>{{4, 2}}));
         }},
        {"gifts", R"({"id":7,"record":{"gifts":[{"id":1,"kind":0,"item":")" + w0 +
                      R"(","days":70000,"from":"Pal"},{"id":2,"kind":4,"item":"5"},
                      {"id":3,"kind":0,"item":"nope"},{"id":4,"kind":3,"item":12},
                      {"id":5,"item":"5"}]}})",
         [=](const Account& a) {
             // Gifts 1 and 4 remain. Gift 3 names an unknown weapon and gift 5 has no kind, and
             // like gift 2 they are left out. A weapon gift's item is looked up by its code,
             // whereas gift 4 gives a plain number.
             ASSERT_EQ(a.gifts.size(), 2u);
             EXPECT_EQ(a.gifts[0].ware, id0);
             EXPECT_EQ(a.gifts[0].days, 65535);
             EXPECT_EQ(a.gifts[0].from, "Pal");
             EXPECT_EQ(a.gifts[1].id, 4u);
             EXPECT_EQ(a.gifts[1].ware, 12);
         }},
    };
    for (const Case& c : cases) {
        Accounts store;
        const eng::json::Value doc = parse(c.doc);
        Account& first = store.apply_profile(doc);
        // Both messages are taken before the second round, because `first` and `again` are the
        // same object and would always agree afterwards.
        const tln::proto::Profile profile = first.to_profile();
        const tln::proto::Inventory inventory = inventory_of(first, 1000);
        SCOPED_TRACE(c.what);
        c.check(first);
        Account& again = store.apply_profile(doc);
        EXPECT_EQ(&again, &first);
        EXPECT_EQ(again.to_profile(), profile);
        EXPECT_EQ(inventory_of(again, 1000), inventory);
        c.check(again);
    }
}

TEST(Profile, HostileDocumentsGiveADefinedRecord)
{
    // 200 nested arrays where a weapon's members belong.
    std::string deep = R"({"id":7,"record":{"weapons":{"x":)";
    for (int i = 0; i < 200; ++i) deep += "[";
    deep += "1";
    for (int i = 0; i < 200; ++i) deep += "]";
    deep += "}}}";
    std::string huge = R"({"id":7,"record":{"equipped":[)";
    for (int i = 0; i < 100000; ++i) huge += "1,";
    huge += "1]}}";
    for (const std::string& text : {deep, huge}) {
        eng::json::Value doc;
        if (!eng::json::parse(text, doc)) continue; // the reader's depth limit
        Accounts store;
        Account& a = store.apply_profile(doc);
        EXPECT_EQ(a.id, 7u);
        EXPECT_TRUE(a.weapons.empty());
    }
}

TEST(Profile, OwnDataIsReadOnceAndPackWaresJoinWhenTheirPacksAreInstalled)
{
    TempFolder dir;
    Accounts store;
    // Loading comes first, so that the store knows its folder before the account is saved to it.
    ASSERT_TRUE(store.load(dir / "accounts", dir / "staff.cfg"));
    {
        Account own;
        own.id = 7;
        own.muted_until = 555;
        own.pack_wares.push_back({"x:pk:gun", 0, tln::shop_weapon});
        own.pack_parts = {"x:pk:hat"};
        ASSERT_TRUE(store.save_account(own));
    }
    const eng::json::Value doc = parse(R"({"id":7,"code_name":"Own"})");
    Account& a = store.apply_profile(doc);
    EXPECT_EQ(a.muted_until, 555u);
    EXPECT_TRUE(a.weapons.empty()); // the pack is not installed
    a.muted_until = 1;              // a second profile reads no file
    // A reference to the registry itself, so the assignments below install the pack as far as the
    // accounts can see.
    tln::pack::Registry& r = tln::pack::registry();
    r.weapons = {test::pack_weapon(0x8003, "x/pk/cv_w_gun", "x:pk:gun")};
    tln::pack::PackItem hat;
    hat.info.id = 0xC005;
    hat.code = "x:pk:hat";
    r.items = {hat};
    store.apply_profile(doc);
    EXPECT_EQ(a.muted_until, 1u);
    // The saved ware is matched by its code and becomes the weapon id that the registry gives it.
    // The saved part joins the equipped list in the same way.
    EXPECT_EQ(a.weapons, std::vector<uint16_t>{0x8003});
    EXPECT_EQ(a.equipped, std::vector<uint16_t>{0xC005});
    tln::pack::registry() = tln::pack::Registry{};
}

TEST(Profile, InventoryExpiries)
{
    Account a;
    a.id = 3;
    a.weapons = {weapon(0).id, weapon(1).id};
    // The pair is expiry and condition. At the time 1000 used below, expiry 0 never ends and 990
    // is already over.
    a.weapon_state[weapon(0).id] = {0, 50};
    a.weapon_state[weapon(1).id] = {990, 100};
    // The same pack ware twice must give one weapon term, and the entry ending at 2000 decides it:
    // 1000 seconds left.
    a.pack_wares.push_back({"x:pk:gun", 0, tln::shop_weapon});
    a.pack_wares.push_back({"x:pk:gun", 2000, tln::shop_weapon});
    a.bags = {{1, 0}, {2, 3}};
    a.items = {{9, 0, 1}, {10, 1500, 2}};
    tln::pack::registry().weapons = {test::pack_weapon(0x8003, "x/pk/cv_w_gun", "x:pk:gun")};
    const tln::proto::Inventory inv = inventory_of(a, 1000);
    // Emptied before the first ASSERT, which could otherwise leave the test with the pack weapon
    // still registered.
    tln::pack::registry() = tln::pack::Registry{};
    ASSERT_EQ(inv.weapon_terms.size(), 3u);
    // Adding the two makes the check independent of their order: one is held for good and the
    // other has 0 seconds left.
    EXPECT_EQ(inv.weapon_terms[0].seconds_left + inv.weapon_terms[1].seconds_left,
              tln::proto::held_for_good + 0u); // never, and ran out 10 s ago
    EXPECT_EQ(inv.weapon_terms[2].id, 0x8003);
    EXPECT_EQ(inv.weapon_terms[2].seconds_left, 1000u);
    EXPECT_EQ(inv.weapon_terms[2].condition, 100);
    // Bag 1 holds 0 and is left out.
    ASSERT_EQ(inv.bags.size(), 1u);
    EXPECT_EQ(inv.bags[0].id, 2);
    EXPECT_EQ(inv.bags[0].seconds_left, tln::proto::held_for_good);
    ASSERT_EQ(inv.items.size(), 2u);
    EXPECT_EQ(inv.items[0].seconds_left, tln::proto::held_for_good);
    // Ends at 1500 and the time is 1000, so 500 seconds remain.
    EXPECT_EQ(inv.items[1].seconds_left, 500u);
}

} // namespace
} // namespace tlns
