/*
 * Checks how the shared registry of pack content is filled, searched and emptied. The install
 * tests build a Registry aside, hand it to install_registry and read it back by number, by name,
 * through the merged lists and through the catalogue's own lookups; the map tests push records
 * straight into registry(). Since that is one object for all of them, content must be in place
 * before a lookup, and a later install or clear changes what the same lookup gives.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "game/pack/registry.h"
#include "game/rules/maps.h"
#include "game/tests/registry_fixture.h"

namespace tln::pack {
namespace {

class PackMaps : public RegistryTest {
protected:
    static void add(const char* id, const char* title, bool night)
    {
        PackMap m;
        m.id = id;
        m.title = title;
        m.night = night;
        registry().maps.push_back(m);
    }
};

// The first lookup finds no such id yet, and a miss is a null pointer, not a blank record. When an
// id is present twice, the earlier record wins.
TEST_F(PackMaps, FoundByTheirExactIdOnly)
{
    EXPECT_EQ(registry_map_by_name("x-dunes-dunes"), nullptr);
    add("x-dunes-dunes", "Dunes", false);
    add("x-crypt-crypt", "Crypt", true);
    add("x-dunes-dunes", "Second Dunes", true);

    const PackMap* dunes = registry_map_by_name("x-dunes-dunes");
    ASSERT_NE(dunes, nullptr);
    EXPECT_EQ(dunes->title, "Dunes"); // the first of two with one id
    EXPECT_FALSE(dunes->night);
    ASSERT_NE(registry_map_by_name("x-crypt-crypt"), nullptr);
    EXPECT_TRUE(registry_map_by_name("x-crypt-crypt")->night);

    // Near misses of "x-crypt-crypt": other case, a trailing space, a leading part, a single part
    // and nothing. The lookup must neither fold case, trim, nor match a part.
    for (const char* other : {"X-Crypt-Crypt", "x-crypt-crypt ", "x-crypt", "crypt", ""})
        EXPECT_EQ(registry_map_by_name(other), nullptr) << '"' << other << '"';
}

} // namespace
} // namespace tln::pack

namespace tln::pack {
namespace {

// The name goes into two texts: "gun" gives the item code "x:pk:gun" and the code "x/pk/cv_w_gun".
// LookupsByNumberAndName relies on the lookup by name answering to the first and not the second.
WeaponInfo pack_weapon(uint16_t id, const char* name)
{
    WeaponInfo w;
    w.id = id;
    w.item_code = std::string("x:pk:") + name;
    w.code = std::string("x/pk/cv_w_") + name;
    w.name = name;
    return w;
}

// Only the id is set inside info. Its text fields are pointers, which install_registry has to aim
// at the record's own strings once the record is in place.
PackForce pack_force(uint8_t id, const char* name, const char* title)
{
    PackForce f;
    f.info.id = id;
    f.pack = "pk";
    f.code = std::string("x:pk:") + name;
    f.model = std::string("x/pk/cv_c_") + name;
    f.title = title;
    f.nation = "Nowhere";
    f.art = "gr";
    return f;
}

PackItem pack_item(uint16_t id, const char* name)
{
    PackItem p;
    p.info.id = id;
    p.pack = "pk";
    p.code = std::string("x:pk:") + name;
    p.name = "Hat";
    // A long string usually keeps its buffer when moved, so an old pointer to it would still work
    // by luck, while the short fields change address. One record with both kinds covers each case.
    p.description = "A hat that is long enough to live on the heap, not inside the string";
    p.slot = "head";
    p.model = "m";
    p.picture = std::string("x/pk/") + name + ".dds";
    return p;
}

// A registry built aside, as the manifest reader builds one.
Registry sample()
{
    Registry r;
    // Numbers run on from the first of each kind, so a record's position is its number less that
    // base: weapon 0x8001 sits at index 1.
    r.weapons = {pack_weapon(0x8000, "gun"), pack_weapon(0x8001, "nade")};
    r.forces = {pack_force(0x80, "guy", "Guy"), pack_force(0x81, "gal", "Gal")};
    r.items = {pack_item(0xC000, "hat"), pack_item(0xC001, "cap")};
    PackMap m;
    m.id = "x-pk-dunes";
    m.pack = "pk";
    m.title = "Dunes";
    m.folder = "x/pk/ground/cv_m_dunes";
    m.night = true;
    r.maps = {m};
    r.digest = std::string(64, 'a');
    return r;
}

class Install : public RegistryTest {};

TEST_F(Install, MovesTheContentInAndEmptiesTheSource)
{
    Registry aside = sample();
    install_registry(aside);
    EXPECT_TRUE(aside.weapons.empty() && aside.forces.empty() && aside.items.empty() &&
                aside.maps.empty() && aside.digest.empty());
    EXPECT_FALSE(registry_empty());
    EXPECT_EQ(registry().digest, std::string(64, 'a'));

    // A second install replaces everything: no record of the first is left.
    Registry next;
    next.weapons = {pack_weapon(0x8000, "other")};
    install_registry(next);
    // Number 0x8000 is in both installs and now leads to the new record, while the old name, force
    // and map lead nowhere. The old digest goes too, although the new set brings none.
    EXPECT_EQ(registry_weapon_by_name("x:pk:gun"), nullptr);
    EXPECT_EQ(registry_force(0x80), nullptr);
    EXPECT_EQ(registry_map_by_name("x-pk-dunes"), nullptr);
    EXPECT_TRUE(registry().digest.empty());
    ASSERT_NE(registry_weapon(0x8000), nullptr);
    EXPECT_EQ(registry_weapon(0x8000)->item_code, "x:pk:other");
}

TEST_F(Install, TextFieldsReadTheRecordsOwnStringsAfterTheMove)
{
    Registry aside = sample();
    // Aim the fields at the aside copy's strings, as a builder may: after the
    // move those short strings live elsewhere, so only a re-aim keeps them right.
    for (PackForce& f : aside.forces)
        f.info.name = f.title.c_str();
    install_registry(aside);
    for (const PackForce& f : registry().forces) {
        // These compare addresses, not text, so equal letters in another buffer would fail. For a
        // force, info.code points at the model path and not at the record's code; for the items
        // below it is the code itself.
        EXPECT_EQ(f.info.code, f.model.c_str());
        EXPECT_EQ(f.info.name, f.title.c_str());
        EXPECT_EQ(f.info.nation, f.nation.c_str());
        EXPECT_EQ(f.info.art, f.art.c_str());
    }
    EXPECT_STREQ(registry_force(0x80)->info.name, "Guy"); // short: stored inside the string
    EXPECT_STREQ(registry_force(0x81)->info.code, "x/pk/cv_c_gal");
    for (const PackItem& p : registry().items) {
        EXPECT_EQ(p.info.code, p.code.c_str());
        EXPECT_EQ(p.info.name, p.name.c_str());
        EXPECT_EQ(p.info.description, p.description.c_str());
        EXPECT_EQ(p.info.slot, p.slot.c_str());
        EXPECT_EQ(p.info.model, p.model.c_str());
        EXPECT_EQ(p.info.picture, p.picture.c_str());
    }
    // Through the catalogue too.
    ASSERT_NE(force_by_id(0x81), nullptr);
    EXPECT_STREQ(force_by_id(0x81)->name, "Gal");
    ASSERT_NE(item_by_id(0xC001), nullptr);
    EXPECT_STREQ(item_by_id(0xC001)->code, "x:pk:cap");
}

TEST_F(Install, ClearEmptiesContentAndDigest)
{
    install_registry(sample());
    clear_registry();
    EXPECT_TRUE(registry_empty());
    EXPECT_TRUE(registry().digest.empty());
    EXPECT_EQ(weapons_with_packs().size(), weapons().size());
    EXPECT_EQ(forces_with_packs().size(), forces().size());
    EXPECT_EQ(items_with_packs().size(), items().size());

    // A digest by itself is not content: registry_empty() still answers true with one in place.
    Registry digest_only;
    digest_only.digest = std::string(64, 'b');
    install_registry(digest_only);
    EXPECT_TRUE(registry_empty());
}

// install_registry returns a number that grows from one install to the next, and clear_registry
// given a number acts only while that install is the current one. An owner can thus give up its
// set late without wiping the one that replaced it.
TEST_F(Install, ClearingByGenerationEmptiesOnlyTheInstallStillInPlace)
{
    // A server's set, then a client's mounted over it in the same process.
    const uint64_t server = install_registry(sample());
    Registry client;
    client.weapons = {pack_weapon(0x8000, "clients")};
    const uint64_t mounted = install_registry(client);
    EXPECT_NE(server, 0u);
    EXPECT_GT(mounted, server);
    EXPECT_EQ(registry_generation(), mounted);

    // The server stopping leaves the client's set whole.
    EXPECT_FALSE(clear_registry(server));
    ASSERT_NE(registry_weapon_by_name("x:pk:clients"), nullptr);
    EXPECT_FALSE(clear_registry(0));
    EXPECT_FALSE(registry_empty());

    // The client's own unmount empties it; a second one finds nothing of its.
    EXPECT_TRUE(clear_registry(mounted));
    EXPECT_TRUE(registry_empty());
    // A clear moves the generation on as well, which is why the same number fails the second time.
    EXPECT_GT(registry_generation(), mounted);
    EXPECT_FALSE(clear_registry(mounted));
}

TEST_F(Install, LookupsByNumberAndName)
{
    install_registry(sample());
    struct Case {
        const char* what;
        bool found;
    };
    const Case cases[] = {
        {"weapon 0x8000", registry_weapon(0x8000) != nullptr},
        {"weapon 0x8001", registry_weapon(0x8001) != nullptr},
        {"weapon 0x8002", registry_weapon(0x8002) != nullptr},
        {"weapon 0x0000 (no bit)", registry_weapon(0x0000) != nullptr},
        {"force 0x81", registry_force(0x81) != nullptr},
        {"force 0x181 (low byte)", registry_force(0x181) != nullptr},
        {"force 0x82", registry_force(0x82) != nullptr},
        {"item 0xC001", registry_item(0xC001) != nullptr},
        {"item 0xC002", registry_item(0xC002) != nullptr},
        {"weapon x:pk:nade", registry_weapon_by_name("x:pk:nade") != nullptr},
        {"weapon by model folder", registry_weapon_by_name("x/pk/cv_w_nade") != nullptr},
        {"weapon X:PK:NADE", registry_weapon_by_name("X:PK:NADE") != nullptr},
        {"force x:pk:gal", registry_force_by_name("x:pk:gal") != nullptr},
        {"force x:pk:Gal", registry_force_by_name("x:pk:Gal") != nullptr},
        {"item x:pk:hat", registry_item_by_name("x:pk:hat") != nullptr},
        {"item x:pk:ha", registry_item_by_name("x:pk:ha") != nullptr},
        {"map x-pk-dunes", registry_map_by_name("x-pk-dunes") != nullptr},
        {"catalogue weapon_by_id 0x8001", weapon_by_id(0x8001) != nullptr},
        {"catalogue force_by_id 0x80", force_by_id(0x80) != nullptr},
        {"catalogue item_by_id 0xC000", item_by_id(0xC000) != nullptr},
        {"catalogue is_horror_map", is_horror_map("x-pk-dunes")},
    };
    // Paired with the cases by index, so a row added above needs its answer at the same place
    // here.
    const bool expected[] = {true, true,  false, false, true,  true, false,
                             true, false, true,  false, false, true, false,
                             true, false, true,  true,  true,  true, true};
    static_assert(std::size(cases) == std::size(expected));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].found, expected[i]) << cases[i].what;
    // Force numbers are matched on the low byte: 0x181 & 0xFF is 0x81, the second force.
    EXPECT_EQ(registry_force(0x181)->code, "x:pk:gal");
}

TEST_F(Install, WeaponNumbersOutOfPositionAreFoundByTheScan)
{
    Registry r;
    // 0x8005 sits at index 0, and a list of three has no index 5, so neither number can be found
    // by its position.
    r.weapons = {pack_weapon(0x8005, "a"), pack_weapon(0x8000, "b"), pack_weapon(0x8000, "c")};
    install_registry(r);
    // Index 0 holds 0x8005: the scan finds the first 0x8000, "b".
    ASSERT_NE(registry_weapon(0x8000), nullptr);
    EXPECT_EQ(registry_weapon(0x8000)->name, "b");
    ASSERT_NE(registry_weapon(0x8005), nullptr);
    EXPECT_EQ(registry_weapon(0x8005)->name, "a");
    // Unlike forces, weapons need the whole number: 0x0005 does not stand for 0x8005.
    EXPECT_EQ(registry_weapon(0x0005), nullptr);
}

TEST_F(Install, MergedListsPutPackRecordsAfterTheBuiltIns)
{
    install_registry(sample());
    // The lists hold pointers to the records themselves, not copies, so one kept across another
    // install or a clear must not be used.
    const auto w = weapons_with_packs();
    ASSERT_EQ(w.size(), weapons().size() + 2);
    EXPECT_EQ(w.front(), &weapons().front());
    EXPECT_EQ(w[weapons().size()], &registry().weapons[0]);
    EXPECT_EQ(w.back(), &registry().weapons[1]);
    const auto f = forces_with_packs();
    ASSERT_EQ(f.size(), forces().size() + 2);
    EXPECT_EQ(f[forces().size()], &registry().forces[0].info);
    const auto it = items_with_packs();
    ASSERT_EQ(it.size(), items().size() + 2);
    EXPECT_EQ(it.back(), &registry().items[1].info);
}

} // namespace
} // namespace tln::pack
