/*
 * Follows pack content from definitions to lookups. manifest_to_json turns a list of packs into
 * one numbered JSON text, and registry_from_manifest turns that JSON into the records the game
 * looks up. The writing tests mostly start from small_set, whose packs go through the pack writer
 * and reader, and pin numbers, member order and exact bytes. The building tests alter
 * valid_manifest and look at refusals, clamps and defaults. InstalledSet joins both halves: it
 * writes, builds and installs the small set, and the lookups must then find it by number and by
 * name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/json.h"
#include "game/pack/manifest.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/maps.h"
#include "game/rules/weapons.h"
#include "game/tests/pack_fixture.h"
#include "game/tests/registry_fixture.h"

namespace tln::pack {
namespace {

using eng::json::Kind;
using eng::json::Value;
using test::TestFile;

// [SECTION] The small set
// Three packs: one adding something of every kind, with definitions written
// the way people write them (spaces, 30.0, 6e2, escapes); one whose
// definitions do not parse; one more that numbers on after the first.

const char* const alpha_definitions = R"({
  "weapons": [
    {"name": "rifle", "title": "Alpha Rifle", "class": 0, "price": 2500, "damage": 30.0,
     "rpm": 6e2, "range": 1e5, "spread": {"stand": 0.32, "max": 3.30},
     "model": "x/alpha/bhw/rifle", "like": "m4a1"},
    {"id": 7, "name": "blade", "title": "Tab\tQuote\" \u00dcn\u00ef \u0001", "class": 6,
     "model": "base:m9", "like": "m9", "melee_range": 150, "price": 900}
  ],
  "forces": [
    {"name": "hero", "title": "Hero", "nation": "Nowhere", "speed": 1.0, "bones": 40,
     "model": "x/alpha/cv_c_hero", "art": "delta", "price": 9000}
  ],
  "parts": [
    {"name": "hat", "force": "x:alpha:hero", "slot": 1, "model": "hat", "price": 500,
     "picture": "x/alpha/hat.dds"}
  ],
  "maps": [
    {"name": "yard", "title": "Yard", "folder": "x/alpha/ground/cv_m_yard", "night": true}
  ],
  "notes": "members the game does not read stay out of the manifest"
})";

// No titles here, so the fallbacks show: the weapon takes its name and the map its id. The vest
// names its wearer by number, 3, where alpha's hat uses a character's code.
const char* const gamma_definitions = R"({
  "weapons": [{"name": "smg", "class": 1, "model": "base:mp5", "like": "mp5", "price": 1}],
  "parts": [{"name": "vest", "force": 3, "slot": 2, "model": "vest", "price": 700}],
  "maps": [{"name": "dunes", "folder": "x/gamma/ground/cv_m_dunes"}]
})";

// The two lists run side by side: sizes[i] is the byte length of the image that packs[i] was read
// from.
struct SmallSet {
    std::vector<Pack> packs;
    std::vector<uint32_t> sizes;
};

// The packs as the pack writer lays them out and the reader reads them back,
// each with its digest and length, as a peer holds them.
SmallSet small_set()
{
    // beta's definitions stop in the middle of a list. Its image still reads, since read_pack
    // checks the files and leaves the definitions text unparsed.
    const std::vector<std::vector<uint8_t>> images = {
        test::make_pack("alpha",
                        {{Library::weapon, "x/alpha/bhw/rifle/rifle.lma", "gun"},
                         {Library::force, "x/alpha/cv_c_hero/hat.lma", "hat"}},
                        alpha_definitions, 3),
        test::make_pack("beta", {{Library::menu, "x/beta/a.dds", "dds"}}, "{\"weapons\": [", 1),
        test::make_pack("gamma", {{Library::force, "x/gamma/vest.lma", "vest"}}, gamma_definitions,
                        12),
    };
    SmallSet set;
    for (const std::vector<uint8_t>& image : images) {
        Pack pack;
        std::string error;
        EXPECT_TRUE(read_pack(image.data(), image.size(), pack, &error, true)) << error;
        // The digest is of the whole image, so no field inside the pack can hold it. It is set
        // after the read because the read resets the record first.
        pack.sha256 = sha256_hex(image.data(), image.size());
        set.packs.push_back(std::move(pack));
        set.sizes.push_back(uint32_t(image.size()));
    }
    return set;
}

std::string manifest_text(const SmallSet& set)
{
    Value manifest;
    manifest_to_json(manifest, set.packs, set.sizes);
    return manifest.dump();
}

std::string fixture_text()
{
    const std::string path =
        std::string(TLN_SOURCE_DIR) + "/game/tests/data/manifest_small_set.json";
    const auto bytes = eng::fs::read_file(path);
    if (!bytes) return {};
    std::string text(bytes->begin(), bytes->end());
    // The file ends with a line feed for the editors' sake; the text does not.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// [SECTION] Writing

TEST(ManifestText, AnEmptySetHasOnlyTheFrame)
{
    // Starting as a string shows that the writer replaces whatever the value held with the frame.
    Value manifest(Kind::string);
    manifest_to_json(manifest, {}, {});
    EXPECT_EQ(manifest.dump(),
              R"({"format":1,"packs":[],"weapons":[],"forces":[],"parts":[],"maps":[]})");
}

TEST(ManifestText, TheSmallSetIsTheCommittedTextByteForByte)
{
    // Digests and sizes fixed here, so that the text does not hang on how
    // the pack writer lays its files out.
    SmallSet set = small_set();
    const char digits[] = {'a', 'b', 'c'};
    for (size_t i = 0; i < set.packs.size(); ++i) {
        // 64 times 'a', 'b' or 'c', the length of a SHA-256 in hex, and sizes of 1000, 2000 and
        // 3000. Numbers, codes and member order still come from the real definitions.
        set.packs[i].sha256 = std::string(64, digits[i]);
        set.sizes[i] = uint32_t(1000 * (i + 1));
    }
    const std::string text = manifest_text(set);
    const std::string fixture = fixture_text();
    ASSERT_FALSE(fixture.empty());
    EXPECT_EQ(text, fixture);
}

TEST(ManifestText, RebuiltFromTheSamePacksItIsTheSameBytes)
{
    // small_set is built twice from nothing, so the equality covers the pack writer, the reader
    // and the digests as well as the manifest.
    const std::string first = manifest_text(small_set());
    EXPECT_EQ(manifest_text(small_set()), first);
    // What a client receives and reads back writes the same text again.
    Value received;
    ASSERT_TRUE(eng::json::parse(first, received));
    EXPECT_EQ(received.dump(), first);
    // Another version of one pack is another manifest.
    SmallSet other = small_set();
    other.packs[2].version = 13;
    EXPECT_NE(manifest_text(other), first);
}

TEST(ManifestText, EntriesKeepTheirDefinitionsMembersInOrder)
{
    Value manifest;
    const SmallSet set = small_set();
    manifest_to_json(manifest, set.packs, set.sizes);
    // An existing "id" keeps its place with the assigned number; "code" and
    // "pack" are appended after the definition's last member.
    const Value& blade = manifest.find("weapons").at(1);
    std::vector<std::string> keys;
    for (const auto& m : blade.members)
        keys.push_back(m->first);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "title", "class", "model", "like",
                                              "melee_range", "price", "code", "pack"}));
    // The definition asked for 7, but numbers are dealt out over the set: the rifle takes 32768
    // and the blade the next one.
    EXPECT_EQ(blade.find("id").as_int(0), 32769);
    const Value& pack = manifest.find("packs").at(1);
    EXPECT_EQ(pack.find("id").as_string(), "beta");
    EXPECT_EQ(pack.find("size").as_int(0), set.sizes[1]);
    EXPECT_EQ(pack.find("sha256").as_string(), set.packs[1].sha256);
}

TEST(ManifestText, NumbersCountOnAcrossPacks)
{
    // Both good packs use the same names on purpose: the code includes the pack's id, so x:one:a
    // and x:two:a stay apart.
    const char* two_of_each = R"({"weapons":[{"name":"a"},{"name":"b"}],
        "forces":[{"name":"a"},{"name":"b"}], "parts":[{"name":"a"},{"name":"b"}],
        "maps":[{"name":"a"}]})";
    std::vector<Pack> packs(3);
    packs[0].id = "one";
    packs[0].definitions = two_of_each;
    packs[1].id = "broken";
    // The bad pack sits in the middle, where it would leave a gap if it used up numbers.
    packs[1].definitions = "[[[";
    packs[2].id = "two";
    packs[2].definitions = two_of_each;
    Value manifest;
    manifest_to_json(manifest, packs, std::vector<uint32_t>{10, 20});

    struct Case {
        const char* kind;
        int64_t first;
    };
    // In hex these are 0x8000, 0x80 and 0xC000. A kind has one run of numbers over the whole set:
    // pack "two" goes on at first + 2, so its weapon "a" is 32770.
    for (const Case& c : {Case{"weapons", 32768}, Case{"forces", 128}, Case{"parts", 49152}}) {
        const Value& list = manifest.find(c.kind);
        ASSERT_EQ(list.items.size(), 4u) << c.kind;
        const char* codes[] = {"x:one:a", "x:one:b", "x:two:a", "x:two:b"};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(list.at(i).find("id").as_int(0), c.first + int64_t(i)) << c.kind << i;
            EXPECT_EQ(list.at(i).find("code").as_string(), codes[i]) << c.kind << i;
            EXPECT_EQ(list.at(i).find("pack").as_string(), i < 2 ? "one" : "two");
        }
    }
    const Value& maps = manifest.find("maps");
    ASSERT_EQ(maps.items.size(), 2u);
    // Maps get no number. Their id is a text joined with hyphens from the pack and the name, and
    // it does the work of a code.
    EXPECT_EQ(maps.at(0).find("id").as_string(), "x-one-a");
    EXPECT_EQ(maps.at(1).find("id").as_string(), "x-two-a");
    EXPECT_FALSE(maps.at(0).has("code"));
    // The broken pack is listed; a size missing from the list counts 0.
    ASSERT_EQ(manifest.find("packs").items.size(), 3u);
    // The fallback of -1 tells an absent size apart from a size of 0.
    EXPECT_EQ(manifest.find("packs").at(1).find("size").as_int(-1), 20);
    EXPECT_EQ(manifest.find("packs").at(2).find("size").as_int(-1), 0);
}

// [SECTION] Building the registry

Value parsed(const char* text)
{
    Value v;
    EXPECT_TRUE(eng::json::parse(text, v)) << text;
    return v;
}

// One entry of every kind that the build accepts.
Value valid_manifest()
{
    // Holds little more than the build insists on, so members left out show their defaults. "m4a1"
    // and "artc" must name base content, and the three numbers are the lowest of their kinds' pack
    // ranges.
    return parsed(R"({"format":1,"packs":[],
      "weapons":[{"id":32768,"name":"gun","class":0,"like":"m4a1","code":"x:pk:gun","pack":"pk"}],
      "forces":[{"id":128,"name":"guy","art":"artc","code":"x:pk:guy","pack":"pk"}],
      "parts":[{"id":49152,"name":"hat","code":"x:pk:hat","pack":"pk"}],
      "maps":[{"id":"x-pk-yard","name":"yard","pack":"pk"}]})");
}

// The kind's list must not be empty. The reference points into the manifest, so do not use it
// after a push_back on the same list.
Value& first(Value& manifest, const char* kind)
{
    return manifest[kind].items.front();
}

// Bare objects without id or class. When such a list is refused for its length, the count was
// checked before the entries.
Value many(size_t count)
{
    Value list(Kind::array);
    list.items.resize(count, Value(Kind::object));
    return list;
}

struct Refusal {
    const char* what;
    std::function<void(Value&)> change;
    const char* text;
};

TEST(RegistryFromManifest, RefusesWithItsText)
{
    const char* format = "a manifest of another format";
    const char* numbers = "a manifest adding more than the numbers allow (NM-4..NM-6)";
    const char* weapon_number = "a pack weapon with a base weapon's number (NM-4)";
    const char* bounds = "a pack weapon out of bounds: x:pk:gun";
    const char* force_number = "a pack character with a base force's number (NM-5)";
    const char* part_number = "a pack part with a base item's number (NM-6)";
    // Key and value are captured by copy, since the change runs in the loop below, after this call
    // has returned.
    const auto weapon = [](const char* key, Value v) {
        return [key, v](Value& m) { first(m, "weapons")[key] = v; };
    };
    // Several cases sit just outside a bound that AcceptsTheEdgesOfEachRange takes: weapon number
    // 65535 against 0xFFFE, character 255 against 254, 17 pellets against 16, a map id of 33 bytes
    // against 32. Classes end at 7, and grip has a hole: 10 passes while 0, 8 and 11 do not.
    // Leaving out a required member, such as id, class, like or art, gets the same text as a bad
    // value.
    const Refusal cases[] = {
        {"an array", [](Value& m) { m = Value(Kind::array); }, format},
        {"a text", [](Value& m) { m = Value("{}"); }, format},
        {"null", [](Value& m) { m = Value(); }, format},
        {"format 2", [](Value& m) { m["format"] = 2; }, format},
        {"format missing", [](Value& m) { m.erase("format"); }, format},
        {"format as text", [](Value& m) { m["format"] = "1"; }, format},
        {"format -1", [](Value& m) { m["format"] = -1; }, format},
        {"40,000 weapons", [](Value& m) { m["weapons"] = many(40000); }, numbers},
        {"32,767 weapons", [](Value& m) { m["weapons"] = many(32767); }, numbers},
        {"128 characters", [](Value& m) { m["forces"] = many(128); }, numbers},
        {"16,383 parts", [](Value& m) { m["parts"] = many(16383); }, numbers},
        {"weapon 32767", weapon("id", 32767), weapon_number},
        {"weapon 65535", weapon("id", 65535), weapon_number},
        {"weapon without id", [](Value& m) { first(m, "weapons").erase("id"); }, weapon_number},
        {"weapon id as text", weapon("id", "32768"), weapon_number},
        {"weapon without class", [](Value& m) { first(m, "weapons").erase("class"); },
         "a pack weapon of no class"},
        {"class 8", weapon("class", 8), "a pack weapon of no class"},
        {"rpm 1300", weapon("rpm", 1300), bounds},
        {"rpm 0.5", weapon("rpm", 0.5), bounds},
        {"damage 501", weapon("damage", 501), bounds},
        {"damage -1", weapon("damage", -1), bounds},
        {"blast radius 2001", weapon("blast_radius", 2001), bounds},
        {"move speed 0", weapon("move_speed", 0), bounds},
        {"move speed 1.6", weapon("move_speed", 1.6), bounds},
        {"pellets 0", weapon("pellets", 0), bounds},
        {"pellets 17", weapon("pellets", 17), bounds},
        {"grip 8", weapon("grip", 8), bounds},
        {"grip 11", weapon("grip", 11), bounds},
        {"grip 0", weapon("grip", 0), bounds},
        {"like nothing", [](Value& m) { first(m, "weapons").erase("like"); },
         "a pack weapon like no base weapon: x:pk:gun"},
        {"like a pack gun", weapon("like", "x:pk:gun"),
         "a pack weapon like no base weapon: x:pk:gun"},
        {"character 127", [](Value& m) { first(m, "forces")["id"] = 127; }, force_number},
        {"character 255", [](Value& m) { first(m, "forces")["id"] = 255; }, force_number},
        {"art nothing", [](Value& m) { first(m, "forces")["art"] = "nobody"; },
         "a pack character with no base force's art: x:pk:guy"},
        {"art missing", [](Value& m) { first(m, "forces").erase("art"); },
         "a pack character with no base force's art: x:pk:guy"},
        {"part 0xBFFF", [](Value& m) { first(m, "parts")["id"] = 0xBFFF; }, part_number},
        {"part 0xFFFF", [](Value& m) { first(m, "parts")["id"] = 0xFFFF; }, part_number},
        {"map id x", [](Value& m) { first(m, "maps")["id"] = "x"; },
         "a pack map id that breaks NM-8: x"},
        {"map id y-pk-yard", [](Value& m) { first(m, "maps")["id"] = "y-pk-yard"; },
         "a pack map id that breaks NM-8: y-pk-yard"},
        {"map id of 33 bytes",
         [](Value& m) { first(m, "maps")["id"] = "x-" + std::string(31, 'a'); },
         "a pack map id that breaks NM-8: x-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"map id a number", [](Value& m) { first(m, "maps")["id"] = 5; },
         "a pack map id that breaks NM-8: "},
    };
    for (const Refusal& c : cases) {
        // Built anew, so that one change cannot cause the next case's refusal.
        Value manifest = valid_manifest();
        c.change(manifest);
        Registry out;
        // The stale text exposes a refusal that does not write its own.
        std::string error = "untouched";
        EXPECT_FALSE(registry_from_manifest(manifest, out, &error)) << c.what;
        EXPECT_EQ(error, c.text) << c.what;
    }
}

TEST(RegistryFromManifest, AcceptsTheEdgesOfEachRange)
{
    // A number written with a fraction part passes when it is whole: 7.0 is class 7 and 1.0 is
    // format 1. The large pellets value comes to 1, which is in range. A list that is empty or
    // absent adds nothing of its kind.
    const std::function<void(Value&)> cases[] = {
        [](Value& m) { first(m, "weapons")["id"] = 0xFFFE; },
        [](Value& m) { first(m, "weapons")["rpm"] = 1200; },
        [](Value& m) { first(m, "weapons")["move_speed"] = 1.5; },
        [](Value& m) { first(m, "weapons")["grip"] = 10; },
        [](Value& m) { first(m, "weapons")["pellets"] = 16; },
        // Only the low 32 bits of pellets count.
        [](Value& m) { first(m, "weapons")["pellets"] = int64_t(0x100000001); },
        [](Value& m) { first(m, "weapons")["class"] = 7.0; },
        [](Value& m) { first(m, "forces")["id"] = 254; },
        [](Value& m) { first(m, "parts")["id"] = 0xFFFE; },
        [](Value& m) { first(m, "maps")["id"] = "x-" + std::string(30, 'a'); },
        [](Value& m) { m["format"] = 1.0; },
        [](Value& m) { m["weapons"] = many(0); },
        [](Value& m) { m.erase("maps"); },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Value manifest = valid_manifest();
        cases[i](manifest);
        Registry out;
        std::string error;
        EXPECT_TRUE(registry_from_manifest(manifest, out, &error)) << i << ": " << error;
    }
}

TEST(RegistryFromManifest, AWeaponIsFilledWithItsDefaultsAndClamps)
{
    Value manifest = valid_manifest();
    Registry out;
    ASSERT_TRUE(registry_from_manifest(manifest, out, nullptr));
    ASSERT_EQ(out.weapons.size(), 1u);
    const WeaponInfo& w = out.weapons[0];
    const WeaponInfo* m4a1 = weapon_by_code("m4a1");
    ASSERT_NE(m4a1, nullptr);
    EXPECT_EQ(w.id, 0x8000);
    EXPECT_EQ(w.item_code, "x:pk:gun");
    // Stays empty without a base model; "base:glock23" below fills it with "glock23".
    EXPECT_EQ(w.code, "");
    EXPECT_EQ(w.name, "gun"); // no title: the name
    EXPECT_EQ(w.weapon_class, 0);
    EXPECT_EQ(w.slot, 0);
    EXPECT_EQ(w.price, 1u);
    EXPECT_EQ(w.sold, 1);
    EXPECT_EQ(w.special, 0);
    EXPECT_EQ(w.like, "m4a1");
    // What is carried follows the weapon named by "like" until the entry gives its own, as
    // "own_hands" does below.
    EXPECT_EQ(w.carried, m4a1->carried);
    const float defaults[] = {w.damage,        w.head,        w.leg,       w.range,
                              w.falloff_start, w.falloff_min, w.rpm,       w.reload,
                              w.draw,          w.move_speed,  w.scope.move};
    const float expected[] = {30, 4, 0.75f, 9000, 3000, 0.7f, 600, 2.4f, 0.55f, 0.95f, 1.5f};
    for (size_t i = 0; i < std::size(defaults); ++i)
        EXPECT_EQ(defaults[i], expected[i]) << i;
    const WeaponSpread& s = w.spread;
    EXPECT_EQ((std::vector<float>{s.stand, s.crouch, s.move, s.move_rate, s.per_shot, s.max,
                                  s.recover, s.run, s.air, s.walk}),
              (std::vector<float>{0.32f, 0.2f, 2.4f, 2.5f, 0.18f, 3.3f, 7, 1.5f, 2, 1}));
    const WeaponRecoil& r = w.recoil;
    EXPECT_EQ((std::vector<float>{r.up, r.up_max, r.side, r.recover, r.side_max}),
              (std::vector<float>{0.38f, 5.5f, 0.22f, 14, 2.5f}));
    EXPECT_EQ(w.automatic, 1);
    EXPECT_EQ(w.magazine, 30);
    EXPECT_EQ(w.reserve, 90);
    EXPECT_EQ(w.grip, 2);
    EXPECT_EQ(w.pellets, 1);
    EXPECT_EQ(w.scoped, 0);
    EXPECT_EQ(w.zoom, 0);

    Value& g = first(manifest, "weapons");
    // The cut comes before the trim: the two leading blanks count towards the 32 bytes, which
    // leaves 30 of the text. Trimming first would keep two bytes more, a blank and the 'p' of
    // "past".
    g["title"] = "  A very long title that goes on past thirty-two\x01 bytes";
    g["class"] = 5;
    g["model"] = "base:glock23";
    g["carried"] = "own_hands";
    // These fields are pulled into range and do not refuse the weapon, unlike damage or rpm beyond
    // their bounds: a magazine of 500 becomes 300, a reserve of -4 becomes 0 and a reload of 20
    // becomes 10.
    g["magazine"] = 500;
    g["reserve"] = -4;
    g["reload"] = 20;
    g["draw"] = 0;
    g["grenade"] = 9;
    // 2 to the 40th does not fit the 32-bit price. It stops at the largest value, 0xFFFFFFFF,
    // where plain narrowing would give 0.
    g["price"] = int64_t(1) << 40;
    // NaN compares false with any bound, so a check for too low or too high alone would not catch
    // it. It counts as no value, and the default of 30 is used.
    g["damage"] = std::numeric_limits<double>::quiet_NaN();
    g["automatic"] = 0;
    g["scope"]["zoom"] = 2.5;
    g["scope"]["image"] = "scope_a";
    // Text where a number belongs is also passed over for the default, 3.3.
    g["spread"]["max"] = "wide";
    ASSERT_TRUE(registry_from_manifest(manifest, out, nullptr));
    // Taken again from `out`, since the second build refills the list that `w` refers into.
    const WeaponInfo& c = out.weapons[0];
    EXPECT_EQ(c.name, "A very long title that goes on"); // cut to 32, then trimmed
    EXPECT_EQ(c.slot, 1);
    EXPECT_EQ(c.code, "glock23");
    EXPECT_EQ(c.carried, "own_hands");
    EXPECT_EQ(c.magazine, 300);
    EXPECT_EQ(c.reserve, 0);
    EXPECT_EQ(c.reload, 10.0f);
    EXPECT_EQ(c.draw, 0.05f);
    EXPECT_EQ(c.grenade, 4);
    EXPECT_EQ(c.price, 0xFFFFFFFFu);
    EXPECT_EQ(c.damage, 30.0f);
    EXPECT_EQ(c.automatic, 0);
    EXPECT_EQ(c.scoped, 1);
    EXPECT_EQ(c.zoom, 2.5f);
    EXPECT_EQ(c.image, "scope_a");
    EXPECT_EQ(c.spread.max, 3.3f);
}

TEST(RegistryFromManifest, CharactersPartsAndMapsAreFilledWithTheirClamps)
{
    Value manifest = valid_manifest();
    Value& f = first(manifest, "forces");
    f["title"] = "Guy";
    f["nation"] = "A country whose name is too long";
    f["model"] = "x/pk/cv_c_guy";
    f["art"] = "DELTA";
    // Characters are clamped and not refused: speed 2 becomes 1.04, upper defense -1 becomes 0 and
    // lower defense 0.5 becomes 0.05, while 0.01 is kept. A price of 0 becomes 1.
    f["speed"] = 2;
    f["upper_defense"] = -1;
    f["lower_defense"] = 0.5;
    f["avoid_headshot"] = 0.01;
    f["price"] = 0;
    // Differs from the first only in number and code, so the hat below reaches 129 through the
    // code it names.
    Value second = f;
    second["id"] = 129;
    second["code"] = "x:pk:gal";
    manifest["forces"].push_back(second);
    Value& p = first(manifest, "parts");
    p["force"] = "x:pk:gal";
    p["slot"] = 99;
    p["speed"] = 3;
    p["price"] = 700;
    p["info"] = std::string(130, 'i');
    p["model"] = "hat";
    p["picture"] = "x/pk/hat.dds";
    // Copied before the loop, because pushing onto the list may move the entry that `p` refers to.
    const Value hat_entry = p;
    // The expected numbers further down follow this order: 300 is held to 127, just below the
    // first pack character at 128; -2 goes to 0; 5 is kept; an unknown code and null give 0.
    const Value given[] = {Value(300), Value(-2), Value(5), Value("nobody"), Value()};
    for (const Value& force : given) {
        // The copies all keep the number 49152; the build does not refuse a repeated number.
        Value part = hat_entry;
        part["force"] = force;
        manifest["parts"].push_back(part);
    }
    Value& m = first(manifest, "maps");
    m["folder"] = "x/pk/ground/cv_m_yard";

    Registry out;
    std::string error;
    ASSERT_TRUE(registry_from_manifest(manifest, out, &error)) << error;
    ASSERT_EQ(out.forces.size(), 2u);
    const PackForce& guy = out.forces[0];
    EXPECT_EQ(guy.info.id, 128);
    EXPECT_EQ(guy.pack, "pk");
    EXPECT_EQ(guy.code, "x:pk:guy");
    EXPECT_EQ(guy.model, "x/pk/cv_c_guy");
    EXPECT_EQ(guy.title, "Guy");
    EXPECT_EQ(guy.nation, "A country whose name is");
    EXPECT_EQ(guy.art, "delta"); // the base force's own spelling
    EXPECT_EQ(guy.info.speed, 1.04f);
    EXPECT_EQ(guy.info.upper_defense, 0.0f);
    EXPECT_EQ(guy.info.lower_defense, 0.05f);
    EXPECT_EQ(guy.info.avoid_headshot, 0.01f);
    EXPECT_EQ(guy.info.price, 1u);
    // The inner record's code holds the model folder, while "x:pk:guy" stays in the pack record
    // around it.
    EXPECT_STREQ(guy.info.code, "x/pk/cv_c_guy");
    EXPECT_STREQ(guy.info.name, "Guy");

    ASSERT_EQ(out.items.size(), 6u);
    const PackItem& hat = out.items[0];
    EXPECT_EQ(hat.info.force, 129); // the character whose code it names
    EXPECT_EQ(hat.info.piece, 64);
    EXPECT_EQ(hat.info.speed, 1.0f);
    EXPECT_EQ(hat.info.usable, 0);
    EXPECT_EQ(hat.info.offers[0].days, 0);
    EXPECT_EQ(hat.info.offers[0].price, 700u);
    EXPECT_EQ(hat.name, "hat");
    EXPECT_EQ(hat.description, std::string(120, 'i'));
    EXPECT_EQ(hat.slot, "Accessory");
    EXPECT_STREQ(hat.info.picture, "x/pk/hat.dds");
    const int forces[] = {127, 0, 5, 0, 0};
    for (size_t i = 0; i < std::size(forces); ++i)
        EXPECT_EQ(out.items[1 + i].info.force, forces[i]) << i;

    ASSERT_EQ(out.maps.size(), 1u);
    EXPECT_EQ(out.maps[0].id, "x-pk-yard");
    EXPECT_EQ(out.maps[0].title, "x-pk-yard"); // no title: the id
    EXPECT_EQ(out.maps[0].folder, "x/pk/ground/cv_m_yard");
    EXPECT_FALSE(out.maps[0].night);
}

TEST(RegistryFromManifest, WeaponsEndInNumberOrderWithTheFirstOfATieFirst)
{
    Value manifest = valid_manifest();
    // Copied out before the list it lives in is replaced.
    Value gun = first(manifest, "weapons");
    manifest["weapons"] = Value(Kind::array);
    // Given out of order, with 0x8003 twice. The ordering has to be stable: c1 was listed before
    // c2 and must stay so.
    for (const auto& [id, code] : std::vector<std::pair<int, const char*>>{
             {0x8005, "e"}, {0x8001, "a"}, {0x8003, "c1"}, {0x8003, "c2"}, {0x8000, "z"}}) {
        Value w = gun;
        w["id"] = id;
        w["code"] = code;
        manifest["weapons"].push_back(w);
    }
    Registry out;
    ASSERT_TRUE(registry_from_manifest(manifest, out, nullptr));
    std::vector<std::string> order;
    for (const WeaponInfo& w : out.weapons)
        order.push_back(w.item_code);
    EXPECT_EQ(order, (std::vector<std::string>{"z", "a", "c1", "c2", "e"}));
}

TEST(RegistryFromManifest, StartsEmptyAndKeepsWhatCameBeforeAFailure)
{
    Value manifest = valid_manifest();
    Value bad = first(manifest, "forces");
    // Number 3 lies in the base forces' range, so the second character fails after the first was
    // added.
    bad["id"] = 3;
    manifest["forces"].push_back(bad);
    Registry out;
    // Leftovers of an earlier use, which even a failing build must wipe.
    out.maps.push_back(PackMap{"x-old-map", "old", "", "", false});
    out.digest = std::string(64, 'f');
    std::string error;
    EXPECT_FALSE(registry_from_manifest(manifest, out, &error));
    EXPECT_EQ(error, "a pack character with a base force's number (NM-5)");
    // The build takes weapons, then characters, then the rest, and stops at the failure: one
    // weapon and one character are in, while parts and maps were not reached. A false result
    // therefore leaves a partly filled registry, and callers must look at the result before
    // installing it.
    EXPECT_EQ(out.weapons.size(), 1u);
    EXPECT_EQ(out.forces.size(), 1u);
    EXPECT_TRUE(out.items.empty());
    EXPECT_TRUE(out.maps.empty());
    EXPECT_TRUE(out.digest.empty());
}

// [SECTION] The small set installed

class InstalledSet : public RegistryTest {
protected:
    void SetUp() override
    {
        const SmallSet set = small_set();
        Value manifest;
        manifest_to_json(manifest, set.packs, set.sizes);
        Registry aside;
        std::string error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no lookup runs without
        // the set installed.
        ASSERT_TRUE(registry_from_manifest(manifest, aside, &error)) << error;
        // A copy's text fields still point into `aside`, which dies here:
        // only the install's re-aim makes them read the copy's own strings.
        Registry copy = aside;
        install_registry(copy);
    }
};

TEST_F(InstalledSet, TheCatalogueFindsEveryKindByNumberAndName)
{
    struct Case {
        const char* lookup;
        const char* found; // what the record reads as; null for nothing
    };
    // The pointers lead into the installed records' strings, so they hold while the registry stays
    // as it is. A number without a record gives null.
    const auto weapon = [](uint16_t id) {
        return weapon_by_id(id) ? weapon_by_id(id)->name.c_str() : nullptr;
    };
    const auto force = [](int id) { return force_by_id(id) ? force_by_id(id)->name : nullptr; };
    const auto item = [](uint16_t id) { return item_by_id(id) ? item_by_id(id)->code : nullptr; };
    // alpha's weapons take 0x8000 and 0x8001, and gamma's goes on at 0x8002. The numbers 0x8003,
    // 0x81 and 0xC002 are the first free ones of their kinds and must find nothing.
    const Case cases[] = {
        {"weapon_by_id 0x8000", weapon(0x8000)},
        {"weapon_by_id 0x8001", weapon(0x8001)},
        {"weapon_by_id 0x8002", weapon(0x8002)},
        {"weapon_by_id 0x8003", weapon(0x8003)},
        {"force_by_id 0x80", force(0x80)},
        {"force_by_id 0x81", force(0x81)},
        {"item_by_id 0xC000", item(0xC000)},
        {"item_by_id 0xC001", item(0xC001)},
        {"item_by_id 0xC002", item(0xC002)},
        {"weapon x:gamma:smg", registry_weapon_by_name("x:gamma:smg")
                                   ? registry_weapon_by_name("x:gamma:smg")->code.c_str()
                                   : nullptr},
        {"force x:alpha:hero", registry_force_by_name("x:alpha:hero")
                                   ? registry_force_by_name("x:alpha:hero")->info.art
                                   : nullptr},
        {"item x:gamma:vest", registry_item_by_name("x:gamma:vest")
                                  ? registry_item_by_name("x:gamma:vest")->info.slot
                                  : nullptr},
        {"map x-gamma-dunes", registry_map_by_name("x-gamma-dunes")
                                  ? registry_map_by_name("x-gamma-dunes")->title.c_str()
                                  : nullptr},
    };
    // Goes entry by entry with `cases`. The blade's title loses its tab, its two accented letters
    // and the control byte, and then the blank left at its end.
    const char* expected[] = {"Alpha Rifle", "TabQuote\" n", "smg",          nullptr, "Hero",
                              nullptr,       "x:alpha:hat",  "x:gamma:vest", nullptr, "mp5",
                              "delta",       "Accessory",    "x-gamma-dunes"};
    static_assert(std::size(cases) == std::size(expected));
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (!expected[i])
            EXPECT_EQ(cases[i].found, nullptr) << cases[i].lookup;
        else if (!cases[i].found)
            ADD_FAILURE() << cases[i].lookup << " found nothing";
        else
            EXPECT_STREQ(cases[i].found, expected[i]) << cases[i].lookup;
    }
    // Only alpha's yard is marked as night. An id that no pack has is simply not a horror map.
    EXPECT_TRUE(is_horror_map("x-alpha-yard"));
    EXPECT_FALSE(is_horror_map("x-gamma-dunes"));
    EXPECT_FALSE(is_horror_map("x-beta-yard"));
    // The hat was written for "x:alpha:hero", which resolves to 0x80; the vest's plain 3 is kept.
    EXPECT_EQ(item_by_id(0xC000)->force, 0x80);
    EXPECT_EQ(item_by_id(0xC001)->force, 3);
}

TEST_F(InstalledSet, TextFieldsReadTheInstalledRecordsOwnStrings)
{
    for (const PackForce& f : registry().forces) {
        // On two const char pointers EXPECT_EQ compares addresses, not text. That is the point: an
        // equal text in another string would pass a text comparison and still dangle once that
        // string is gone.
        EXPECT_EQ(f.info.code, f.model.c_str());
        EXPECT_EQ(f.info.name, f.title.c_str());
        EXPECT_EQ(f.info.nation, f.nation.c_str());
        EXPECT_EQ(f.info.art, f.art.c_str());
    }
    for (const PackItem& p : registry().items) {
        EXPECT_EQ(p.info.code, p.code.c_str());
        EXPECT_EQ(p.info.name, p.name.c_str());
        EXPECT_EQ(p.info.slot, p.slot.c_str());
        EXPECT_EQ(p.info.picture, p.picture.c_str());
    }
    EXPECT_STREQ(force_by_id(0x80)->nation, "Nowhere"); // short: inside the string object
    EXPECT_STREQ(item_by_id(0xC000)->name, "hat");
}

TEST_F(InstalledSet, MergedListsEndWithThePackContent)
{
    const auto w = weapons_with_packs();
    // Base content comes first, then the packs' in set order: rifle, blade and smg here, one
    // character and two parts below. The size is asserted first because the index that follows
    // needs its entry to exist.
    ASSERT_EQ(w.size(), weapons().size() + 3);
    EXPECT_EQ(w[weapons().size()]->item_code, "x:alpha:rifle");
    EXPECT_EQ(w.back()->item_code, "x:gamma:smg");
    const auto f = forces_with_packs();
    ASSERT_EQ(f.size(), forces().size() + 1);
    EXPECT_STREQ(f.back()->name, "Hero");
    const auto i = items_with_packs();
    ASSERT_EQ(i.size(), items().size() + 2);
    EXPECT_STREQ(i.back()->code, "x:gamma:vest");
}

TEST_F(InstalledSet, ClearingLeavesOnlyTheBuiltInContent)
{
    clear_registry();
    EXPECT_TRUE(registry_empty());
    EXPECT_EQ(weapon_by_id(0x8000), nullptr);
    EXPECT_EQ(force_by_id(0x80), nullptr);
    EXPECT_EQ(item_by_id(0xC000), nullptr);
    EXPECT_FALSE(is_horror_map("x-alpha-yard"));
    EXPECT_EQ(weapons_with_packs().size(), weapons().size());
    EXPECT_EQ(forces_with_packs().size(), forces().size());
    EXPECT_EQ(items_with_packs().size(), items().size());
}

} // namespace
} // namespace tln::pack
