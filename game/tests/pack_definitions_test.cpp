/*
 * Checks a pack's definitions of weapons, characters, parts and maps against their bounds, against
 * the files in the pack, and against names already taken. A demo set of files and matching
 * definitions passes as it stands; most tests change one key of it and compare the refusal text,
 * with "ok" for a pass. check_definitions gets the pack, the parsed JSON, a lookup into the base
 * game and a set of names shared by the packs of one build. The later tests use a fake lookup for
 * the file name rules and carry that shared set from one pack to the next.
 */
#include <gtest/gtest.h>

#include "eng/json.h"
#include "game/pack/definitions.h"
#include "game/tests/pack_fixture.h"

using namespace tln::pack;
using namespace tln::pack::test;
using eng::json::Value;

namespace {

// The definitions below lean on these files: gun.lma makes the weapon's folder, hero.fxm the
// character's, hat.lma is the part's model and the .map file is the map's. Taking one out or
// moving it to another library makes the demo definitions fail.
const std::vector<TestFile> demo_files = {
    {Library::weapon, "x/demo/bhw/gun/gun.lma", "G"},
    {Library::force, "x/demo/cv_c_hero/hero.fxm", "F"},
    {Library::force, "x/demo/cv_c_hero/hat.lma", "H"},
    {Library::area, "x/demo/ground/cv_m_yard/cv_m_yard.map", "M"},
};

// A set that passes as it stands, so that a case changing one key fails for that key alone. Keys
// left out here, such as slot, rpm and pellets, fall back to defaults that pass. Force 5 is a base
// character given by number, and clips lists the nine clips the check asks for.
const char* const demo_definitions = R"({
  "weapons": [{"name": "gun", "class": 0, "price": 100, "model": "x/demo/bhw/gun", "like": "m4a1"}],
  "forces": [{"name": "hero", "bones": 40, "height": 180, "width": 60,
              "clips": ["l_us", "l_ud", "l_ds", "l_urf_01", "l_urb_01", "l_uwf_01", "l_dwf_01",
                        "l_uj_00", "l_uj_01"],
              "model": "x/demo/cv_c_hero", "art": "artc", "price": 500}],
  "parts": [{"name": "hat", "force": 5, "price": 10, "model": "hat"}],
  "maps": [{"name": "yard", "folder": "x/demo/ground/cv_m_yard"}]
})";

// A parse failure is recorded with the text that caused it and the value is returned anyway, so
// the test runs on and may report further failures.
Value parse_json(std::string_view text)
{
    Value v;
    std::string error;
    EXPECT_TRUE(eng::json::parse(text, v, &error)) << error << ": " << text;
    return v;
}

// The pack as the pack load sees it: written, then read back.
Pack demo_pack(const std::vector<TestFile>& files = demo_files, const std::string& id = "demo")
{
    // The files and the id can be replaced, but the stored definitions are the demo ones in each
    // case. The tests hand check_definitions a value of their own, which need not match what is
    // stored.
    const std::vector<uint8_t> image = make_pack(id, files, demo_definitions);
    Pack pack;
    std::string error;
    EXPECT_TRUE(read_pack(image.data(), image.size(), pack, &error, true)) << error;
    return pack;
}

std::string definitions_error(const Pack& pack, const Value& definitions,
                              const BaseLookup& lookup = {})
{
    // New for each call, so names entered by one case cannot clash with those of the next. The
    // lookup is empty by default, which turns the file name rules off.
    std::unordered_set<std::string> shared;
    std::string error;
    return check_definitions(pack, definitions, lookup, shared, &error) ? "ok" : error;
}

// The demo definitions with one key of the first element of a member set
// to a JSON value, or removed when the value is empty.
Value with_key(const char* member, const char* key, std::string_view value)
{
    Value v = parse_json(demo_definitions);
    // A reference into v, so the edit lands in the value that is returned. Only the first element
    // is changed; the demo definitions have one of each kind.
    Value& entry = v[member].items[0];
    if (value.empty())
        entry.erase(key);
    else
        entry[key] = parse_json(value);
    return v;
}

// A JSON string of n letters "a".
std::string quoted_letters(size_t n)
{
    // The two extra characters are the ends, overwritten with quotes: n = 40 gives 42 characters
    // of JSON and a name of exactly 40.
    std::string s(n + 2, 'a');
    s.front() = s.back() = '"';
    return s;
}

// One change to the demo definitions and the whole text expected from it. The value is JSON
// source, so a string needs its own quotes: "7" is the number and "\"7\"" would be the string.
struct KeyCase {
    const char* member;
    const char* key;
    std::string value; // JSON; empty removes the key
    std::string expected;
};

void run_cases(const std::vector<KeyCase>& cases)
{
    // One pack serves all cases, since a case changes only the definitions and never the files.
    const Pack pack = demo_pack();
    for (const KeyCase& c : cases)
        EXPECT_EQ(definitions_error(pack, with_key(c.member, c.key, c.value)), c.expected)
            << c.member << "." << c.key << " = " << c.value;
}

} // namespace

TEST(PackDefinitions, DemoPassesAndNonObjectsAreNotReadable)
{
    // An empty object adds nothing and passes. A member that is no list, such as weapons set to 3,
    // counts as empty and is not an error; only the outermost value has to be an object.
    EXPECT_EQ(definitions_error(demo_pack(), parse_json(demo_definitions)), "ok");
    EXPECT_EQ(definitions_error(demo_pack(), parse_json("{}")), "ok");
    EXPECT_EQ(definitions_error(demo_pack(), parse_json(R"({"weapons": 3, "maps": "x"})")), "ok");
    for (const char* text : {"[]", "null", "1", "\"weapons\""})
        EXPECT_EQ(definitions_error(demo_pack(), parse_json(text)),
                  "the pack's definitions are not readable")
            << text;
}

TEST(PackDefinitions, Counts)
{
    // Builds a value with n children under one member, either a list of empty objects or an object
    // with the keys "0", "1" and so on. The second form shows that the count is taken whatever
    // kind the member is.
    auto many = [](const char* member, int n, bool as_object) {
        Value v;
        Value& m = v[member];
        for (int i = 0; i < n; ++i) {
            if (as_object)
                m[std::to_string(i)] = 1;
            else
                m.push_back(Value(eng::json::Kind::object));
        }
        return v;
    };
    const std::string too_many = "more weapons, characters, parts or maps than one pack may add";
    struct Case {
        const char* member;
        int limit;
    };
    for (const Case c :
         {Case{"weapons", 256}, Case{"forces", 64}, Case{"parts", 512}, Case{"maps", 64}}) {
        // One over the limit, for example 257 weapons. The elements are empty and would fail on
        // their names, so getting the count text shows that counting comes before the elements are
        // looked at.
        EXPECT_EQ(definitions_error(demo_pack(), many(c.member, c.limit + 1, false)), too_many)
            << c.member;
        EXPECT_EQ(definitions_error(demo_pack(), many(c.member, c.limit + 1, true)), too_many)
            << c.member;
        // At the limit the count passes; the first (empty) element then fails its name.
        EXPECT_NE(definitions_error(demo_pack(), many(c.member, c.limit, false)), too_many)
            << c.member;
        // An object at the limit passes altogether, because entries are read only from a list; the
        // same number of list elements fails on the first name.
        EXPECT_EQ(definitions_error(demo_pack(), many(c.member, c.limit, true)), "ok") << c.member;
    }
}

TEST(PackDefinitions, WeaponKeysAtAndBeyondTheirBounds)
{
    // The expected texts repeat the value after the colon just as it was given, so these constants
    // end where that value begins.
    const std::string model_text =
        "gun: its model is not in the pack (a gun's folder is x/demo/bhw/<folder>): ";
    const std::string move = "gun: move speed too high (the server would refuse such movement)";
    const std::string price = "gun: a price of 1 to 10,000,000 SP (SH-8)";
    // Bounds are tested on both sides, and the limits themselves pass. A value of the wrong type
    // is not treated alike everywhere: a name that is a number reads as empty, while an rpm that
    // is a string takes its default. Class, price, model and like have no default that passes.
    // Grips are no plain range, since 8 is refused although 10 passes. A model starting with base:
    // is looked up among the base weapons; any other must be exactly the gun's folder, without a
    // trailing slash or a subfolder.
    run_cases({
        {"weapons", "name", "", "a weapon's name breaks the rules: "},
        {"weapons", "name", "\"Gun\"", "a weapon's name breaks the rules: Gun"},
        {"weapons", "name", "\"gun-2_x\"", "ok"},
        {"weapons", "name", quoted_letters(40), "ok"},
        {"weapons", "name", quoted_letters(41),
         "a weapon's name breaks the rules: " + std::string(41, 'a')},
        {"weapons", "name", "7", "a weapon's name breaks the rules: "},
        {"weapons", "class", "", "gun: no such weapon class"},
        {"weapons", "class", "8", "gun: no such weapon class"},
        {"weapons", "class", "-1", "gun: no such weapon class"},
        {"weapons", "class", "7", "ok"},
        {"weapons", "slot", "0", "ok"},
        {"weapons", "slot", "1", "gun: its slot does not match its class (a pistol is a sidearm)"},
        {"weapons", "pellets", "16", "ok"},
        {"weapons", "pellets", "17", "gun: pellets 1 to 16 (Shoot carries 16 hits at most)"},
        {"weapons", "pellets", "0", "gun: pellets 1 to 16 (Shoot carries 16 hits at most)"},
        {"weapons", "pellets", "4294967297", "ok"}, // low 32 bits: 1
        {"weapons", "rpm", "1200", "ok"},
        {"weapons", "rpm", "1200.5", "gun: rpm 1 to 1,200"},
        {"weapons", "rpm", "0.5", "gun: rpm 1 to 1,200"},
        {"weapons", "rpm", "\"fast\"", "ok"}, // not a number: the default
        {"weapons", "magazine", "300", "ok"},
        {"weapons", "magazine", "301", "gun: magazine 0 to 300, reserve 0 to 999"},
        {"weapons", "magazine", "-1", "gun: magazine 0 to 300, reserve 0 to 999"},
        {"weapons", "reserve", "999", "ok"},
        {"weapons", "reserve", "1000", "gun: magazine 0 to 300, reserve 0 to 999"},
        {"weapons", "damage", "500", "ok"},
        {"weapons", "damage", "500.01", "gun: damage 0 to 500, blast radius 0 to 2,000 cm"},
        {"weapons", "damage", "-1", "gun: damage 0 to 500, blast radius 0 to 2,000 cm"},
        {"weapons", "blast_radius", "2000", "ok"},
        {"weapons", "blast_radius", "2001", "gun: damage 0 to 500, blast radius 0 to 2,000 cm"},
        {"weapons", "grip", "7", "ok"},
        {"weapons", "grip", "8", "gun: no arm clips exist for grip 8"},
        {"weapons", "grip", "10", "ok"},
        {"weapons", "grip", "11", "gun: no arm clips exist for grip 11"},
        {"weapons", "grip", "0", "gun: no arm clips exist for grip 0"},
        {"weapons", "move_speed", "1.336", "ok"},
        {"weapons", "move_speed", "1.34", move},
        {"weapons", "move_speed", "0", move},
        {"weapons", "move_speed", "-0.5", move},
        {"weapons", "move_speed", "1e300", "ok"}, // not finite as a float: the default
        {"weapons", "price", "10000000", "ok"},
        {"weapons", "price", "10000001", price},
        {"weapons", "price", "0", price},
        {"weapons", "price", "", price},
        {"weapons", "model", "\"base:m4a1\"", "ok"},
        {"weapons", "model", "\"base:nothing\"", "gun: no base weapon is called nothing (PK-8)"},
        {"weapons", "model", "\"x/demo/bhw/gun/\"", model_text + "x/demo/bhw/gun/"},
        {"weapons", "model", "\"x/demo/bhw/gun/sub\"", model_text + "x/demo/bhw/gun/sub"},
        {"weapons", "model", "\"x/demo/bhw/other\"", model_text + "x/demo/bhw/other"},
        {"weapons", "model", "\"x/demo/cv_c_hero\"", model_text + "x/demo/cv_c_hero"},
        {"weapons", "model", "", model_text},
        {"weapons", "like", "", "gun: `like` names no base weapon: "},
        {"weapons", "like", "\"nothing\"", "gun: `like` names no base weapon: nothing"},
    });
}

TEST(PackDefinitions, SlotFollowsTheClass)
{
    const Pack pack = demo_pack();
    struct Case {
        int weapon_class;
        const char* slot;
        bool ok;
    };
    // Classes 0 to 3 go with slot 0, 4 and 5 with slot 1, 6 with slot 2 and 7 with slot 3. An
    // empty entry removes the key, and class 4 still passes then, so a missing slot follows the
    // class and is not read as 0. A slot that is present must be a number: the string "0" fails
    // even for class 0.
    const Case cases[] = {{4, "1", true},  {4, "0", false}, {4, "", true},
                          {5, "1", true},  {6, "2", true},  {7, "3", true},
                          {7, "2", false}, {3, "0", true},  {0, "\"0\"", false}};
    for (const Case& c : cases) {
        Value v = with_key("weapons", "slot", c.slot);
        // Set after with_key, so slot and class are changed together; the demo class is 0.
        v["weapons"].items[0]["class"] = c.weapon_class;
        // Only pass or refusal is compared, not the text, which the weapon cases cover.
        EXPECT_EQ(definitions_error(pack, v) == "ok", c.ok) << c.weapon_class << " " << c.slot;
    }
}

TEST(PackDefinitions, CharacterKeysAtAndBeyondTheirBounds)
{
    const std::string size = "hero: much bigger or smaller than every soldier's hitboxes (PK-6)";
    const std::string model =
        "hero: its model is not in the pack (a character's folder is x/demo/cv_c_<name>): ";
    const std::string bones = "hero: its skeleton has more than 128 bones, or none";
    // Both ends of a range pass: speed 0.8 and 1.04, height 150 and 200, width 30 and 220. Missing
    // bones count as none and are refused. For clips the text names the first one missing in the
    // checker's own order, so a list with only l_us reports l_ud and no list at all reports l_us.
    // The model folder must lie directly under x/demo/, start with cv_c_ and hold files of this
    // pack.
    run_cases({
        {"forces", "name", "\"a b\"", "a character's name breaks the rules: a b"},
        {"forces", "speed", "1.04", "ok"},
        {"forces", "speed", "0.8", "ok"},
        {"forces", "speed", "1.05", "hero: run speed 0.8 to 1.04 (the fastest base force's)"},
        {"forces", "speed", "0.79", "hero: run speed 0.8 to 1.04 (the fastest base force's)"},
        {"forces", "upper_defense", "0.05", "ok"},
        {"forces", "upper_defense", "0.051", "hero: upper_defense 0 to 0.05"},
        {"forces", "lower_defense", "-0.01", "hero: lower_defense 0 to 0.05"},
        {"forces", "avoid_headshot", "0.06", "hero: avoid_headshot 0 to 0.05"},
        {"forces", "bones", "128", "ok"},
        {"forces", "bones", "129", bones},
        {"forces", "bones", "", bones},
        {"forces", "height", "200", "ok"},
        {"forces", "height", "150", "ok"},
        {"forces", "height", "201", size},
        {"forces", "height", "149.5", size},
        {"forces", "width", "30", "ok"},
        {"forces", "width", "220", "ok"},
        {"forces", "width", "29.5", size},
        {"forces", "width", "220.5", size},
        {"forces", "clips", R"(["l_us"])",
         "hero: it cannot play the l_ud clip (every clip the animation code plays)"},
        {"forces", "clips", "",
         "hero: it cannot play the l_us clip (every clip the animation code plays)"},
        {"forces", "clips",
         R"(["l_us","l_ud","l_ds","l_urf_01","l_urb_01","l_uwf_01","l_dwf_01","l_uj_00"])",
         "hero: it cannot play the l_uj_01 clip (every clip the animation code plays)"},
        {"forces", "model", "\"x/demo/cv_c_hero/\"", model + "x/demo/cv_c_hero/"},
        {"forces", "model", "\"x/demo/sub/cv_c_hero\"", model + "x/demo/sub/cv_c_hero"},
        {"forces", "model", "\"x/demo/cv_c_nobody\"", model + "x/demo/cv_c_nobody"},
        {"forces", "model", "\"x/demo/hero\"", model + "x/demo/hero"},
        {"forces", "art", "\"nobody\"", "hero: `art` names no base force: nobody"},
        {"forces", "art", "", "hero: `art` names no base force: "},
        {"forces", "price", "10000001", "hero: a price of 1 to 10,000,000 SP (SH-8)"},
    });
}

TEST(PackDefinitions, PartKeysAtAndBeyondTheirBounds)
{
    // One text covers each way a part can name the wrong character: a number outside 0 to 11, a
    // missing key, or an id that is not in this pack.
    const std::string fits = "hat: a part fits one of this pack's characters, or a base character";
    // A part belongs to a base character by number, 0 to 11, or to a character of its own pack by
    // id. The id x:other:hero is refused although hero exists here, because the pack's id is part
    // of it. The model is a bare file name, looked up among the model files of the force library
    // only.
    run_cases({
        {"parts", "name", "\"Hat\"", "a part's name breaks the rules: Hat"},
        {"parts", "force", "5", "ok"},
        {"parts", "force", "0", "ok"},
        {"parts", "force", "11", "ok"},
        {"parts", "force", "12", fits},
        {"parts", "force", "200", fits},
        {"parts", "force", "-1", fits},
        {"parts", "force", "", fits},
        {"parts", "force", "\"x:demo:hero\"", "ok"},
        {"parts", "force", "\"x:demo:villain\"", fits},
        {"parts", "force", "\"x:other:hero\"", fits},
        {"parts", "price", "0", "hat: a price of 1 to 10,000,000 SP (SH-8)"},
        {"parts", "speed", "1", "ok"},
        {"parts", "speed", "1.01", "hat: speed 0 to 1, as base parts"},
        {"parts", "speed", "-0.01", "hat: speed 0 to 1, as base parts"},
        {"parts", "model", "\"hat.lma\"",
         "hat: its model is a file's name with no folder and no extension"},
        {"parts", "model", "\"x/hat\"",
         "hat: its model is a file's name with no folder and no extension"},
        {"parts", "model", "", "hat: its model is a file's name with no folder and no extension"},
        {"parts", "model", "\"hero\"",
         "hat: its model is not in the pack: hero"}, // hero.fxm is no model file
        {"parts", "model", "\"gun\"", "hat: its model is not in the pack: gun"}, // weapon library
    });
}

TEST(PackDefinitions, MapKeys)
{
    const std::string files = "yard: its files are not in the pack (a map is "
                              "x/demo/ground/cv_m_yard/cv_m_yard.map)";
    // A hyphen is refused in a map's name although a weapon's name may have one; in the map's id
    // the parts are joined by hyphens. The folder is compared exactly, so a trailing slash fails
    // just as a missing key does.
    run_cases({
        {"maps", "name", "\"ya-rd\"", "a map's name breaks the rules: ya-rd"},
        {"maps", "name", "\"\"", "a map's name breaks the rules: "},
        {"maps", "folder", "\"x/demo/ground/cv_m_yard/\"", files},
        {"maps", "folder", "", files},
    });
    // The id "x-" + pack id + "-" + name: 32 bytes pass, 33 are refused.
    const std::string id = "abcdefghijklmnopqrstuvwx"; // 24
    // The length is 2 for "x-", 24 for the pack's id, 1 for the hyphen and then the name: five
    // letters make 32 and six make 33.
    for (const auto& [name, expected] : std::vector<std::pair<std::string, std::string>>{
             {"abcde", "ok"},
             {"abcdef", "x-" + id + "-abcdef: a map's id is at most 32 characters (NM-8)"}}) {
        const std::string folder = "x/" + id + "/ground/cv_m_" + name;
        // The pack carries the map file for this very name, so the file check passes and the
        // length alone decides.
        const Pack pack = demo_pack({{Library::area, folder + "/cv_m_" + name + ".map", ""}}, id);
        Value v;
        Value m(eng::json::Kind::object);
        m["name"] = name;
        m["folder"] = folder;
        v["maps"].push_back(m);
        EXPECT_EQ(definitions_error(pack, v), expected) << name;
    }
}

TEST(PackDefinitions, UniquenessPerKind)
{
    Value v = parse_json(demo_definitions);
    // The copy is valid in itself and differs in nothing, so the repeated name is the only thing
    // left to refuse.
    v["weapons"].push_back(v["weapons"].items[0]);
    EXPECT_EQ(definitions_error(demo_pack(), v), "two weapons called gun");

    // One name may serve a weapon, a character, a part and a map at once.
    Value all = parse_json(demo_definitions);
    // The renamed entries keep their models. The character passes with the folder x/demo/cv_c_hero
    // while it is called yard, so its folder is not compared with its name.
    all["weapons"].items[0]["name"] = "yard";
    all["forces"].items[0]["name"] = "yard";
    all["parts"].items[0]["name"] = "yard";
    EXPECT_EQ(definitions_error(demo_pack(), all), "ok");

    for (const char* member : {"forces", "parts", "maps"}) {
        Value d = parse_json(demo_definitions);
        d[member].push_back(d[member].items[0]);
        // The text says characters where the JSON member is called forces; the other two use the
        // member's own name.
        const std::string kind = std::string(member) == "forces"  ? "characters"
                                 : std::string(member) == "parts" ? "parts"
                                                                  : "maps";
        const std::string name = std::string(member) == "forces"  ? "hero"
                                 : std::string(member) == "parts" ? "hat"
                                                                  : "yard";
        EXPECT_EQ(definitions_error(demo_pack(), d), "two " + kind + " called " + name);
    }
}

TEST(PackDefinitions, HostileTexts)
{
    // Read as the pack load reads them: nesting limit 64, then the checks.
    struct Case {
        std::string text;
        std::string expected; // "parse" when the reader refuses it
    };
    // 100 levels are over the limit of 64 and stop in the reader. Exactly 64 levels are read, and
    // are then refused because the outermost value is a list.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    // 1,048,576 letters. The refusal is expected to repeat the name in full, so the text must not
    // be cut or kept in a buffer of fixed size.
    const std::string long_name(1 << 20, 'a');
    std::string long_text = R"({"weapons":[{"name":")";
    long_text += long_name;
    long_text += R"("}]})";
    std::string long_error = "a weapon's name breaks the rules: ";
    long_error += long_name;
    // 257 empty weapons, one more than a pack may add. The first has no name, yet the count is
    // what gets reported.
    std::string many = R"({"weapons":[)";
    for (int i = 0; i < 257; ++i)
        many += i ? ",{}" : "{}";
    many += "]}";
    // 1e999 does not fit a double and is refused by the reader, unlike 1e300, which is read and
    // only later found too large for a float. The last two cases show the order within a weapon:
    // with class and like both missing the class is reported, and once the class is there, like
    // is.
    const std::vector<Case> cases = {
        {deep, "parse"},
        {std::string(64, '[') + std::string(64, ']'), "the pack's definitions are not readable"},
        {R"({"weapons":[{"name":"gun","rpm":1e999}]})", "parse"},
        {long_text, long_error},
        {many, "more weapons, characters, parts or maps than one pack may add"},
        {R"({"maps":[{"name":"a-b"}]})", "a map's name breaks the rules: a-b"},
        {R"({"forces":[{"name":"Hero"}]})", "a character's name breaks the rules: Hero"},
        {R"({"weapons":[{"name":"gun","price":5,"model":"base:m4a1"}]})",
         "gun: no such weapon class"},
        {R"({"weapons":[{"name":"gun","class":1,"price":5,"model":"base:m4a1"}]})",
         "gun: `like` names no base weapon: "},
    };
    for (const Case& c : cases) {
        Value v;
        // Works in both directions. A text refused here must expect "parse", and one that expects
        // "parse" but is read falls through to the comparison below, where no refusal has that
        // text.
        if (!eng::json::parse(c.text.data(), c.text.size(), v, nullptr, 64)) {
            EXPECT_EQ("parse", c.expected) << c.text.substr(0, 80);
            continue;
        }
        EXPECT_EQ(definitions_error(demo_pack(), v), c.expected) << c.text.substr(0, 80);
    }
}

TEST(PackDefinitions, FirstFailureInOrderWeaponsBeforeMaps)
{
    Value v = parse_json(demo_definitions);
    // The map's name is spoilt as well as the weapon's class, and the map is changed first here;
    // what counts is the order of checking.
    v["maps"].items[0]["name"] = "bad-map";
    v["weapons"].items[0]["class"] = 9;
    EXPECT_EQ(definitions_error(demo_pack(), v), "gun: no such weapon class");
}

// [SECTION] File names against the base game and the set

namespace {

// A lookup that knows a few base names: gun.dds once (weapon), shared.lma
// twice (weapon), sector_1_lightingmap.dds once (area).
BaseNames fake_lookup(Library library, std::string_view name)
{
    BaseNames n;
    // The stem ends at the last dot. Without a dot rfind gives npos, and substr then takes the
    // whole name.
    const std::string_view stem = name.substr(0, name.rfind('.'));
    if (library == Library::weapon) {
        if (name == "gun.dds") n.same_name = 1;
        if (stem == "gun") n.same_stem = 1;
        if (name == "shared.lma") n.same_name = 2;
    }
    // Both counts are set, as for a base picture held once, so the folder in the key alone makes
    // the difference between the lightmap cases below.
    if (library == Library::area && name == "sector_1_lightingmap.dds")
        n.same_name = n.same_stem = 1;
    return n;
}

std::string names_error(const std::vector<TestFile>& files)
{
    // The definitions are empty, so nothing but the rules on file names can refuse the pack.
    return definitions_error(demo_pack(files), parse_json("{}"), fake_lookup);
}

} // namespace

TEST(PackDefinitions, FileNamesAgainstTheBaseGame)
{
    const std::string own = "a file named like one of Corvane's own (NM-2): ";
    struct Case {
        std::vector<TestFile> files;
        std::string expected;
    };
    // Other files clash by their full name, pictures by their stem, so gun.tga is taken by the
    // base gun.dds and a.tga by a.dds in the same pack. Names are kept apart by library. A base
    // name held exactly once is refused, one held twice is let through. The area lightmap passes
    // under level1 and is refused under level2, so that exception depends on the folder as well as
    // on the name.
    const std::vector<Case> cases = {
        {{{Library::weapon, "x/demo/a/gun.dds", ""}}, own + "gun.dds"},
        {{{Library::weapon, "x/demo/a/gun.tga", ""}}, own + "gun.tga"}, // same stem
        {{{Library::weapon, "x/demo/a/gun.lma", ""}}, "ok"},            // no picture: stem ignored
        {{{Library::force, "x/demo/a/gun.dds", ""}}, "ok"},             // another library
        {{{Library::weapon, "x/demo/a/shared.lma", ""}}, "ok"},         // held twice: let through
        {{{Library::weapon, "x/demo/a/shared.lma", ""},
          {Library::weapon, "x/demo/b/shared.lma", ""}},
         "ok"}, // and never entered into the set
        {{{Library::weapon, "x/demo/a/m.lma", ""}, {Library::weapon, "x/demo/b/m.lma", ""}},
         "two files with the same name in one library (NM-2): m.lma"},
        {{{Library::weapon, "x/demo/a/m.lma", ""}, {Library::force, "x/demo/b/m.lma", ""}}, "ok"},
        {{{Library::menu, "x/demo/a.dds", ""}, {Library::menu, "x/demo/a.tga", ""}},
         "two pictures with the same name in one library (NM-2): a.tga"},
        {{{Library::area, "x/demo/m/level1/sector_1_lightingmap.dds", ""}}, "ok"},
        {{{Library::area, "x/demo/m/level2/sector_1_lightingmap.dds", ""}},
         own + "sector_1_lightingmap.dds"},
        {{{Library::weapon, "x/demo/level1/sector_1_lightingmap.dds", ""}},
         "ok"}, // not base in weapon
    };
    for (const Case& c : cases)
        EXPECT_EQ(names_error(c.files), c.expected) << c.files[0].key;
}

TEST(PackDefinitions, WithoutALookupTheNameRulesAreSkipped)
{
    // The pair a.dds and a.tga is refused in the cases above; here it passes, so an empty lookup
    // also turns off the clash check between a pack's own files.
    const Pack pack =
        demo_pack({{Library::menu, "x/demo/a.dds", ""}, {Library::menu, "x/demo/a.tga", ""}});
    EXPECT_EQ(definitions_error(pack, parse_json("{}")), "ok");
}

TEST(PackDefinitions, TwoPacksOfOneSetShareTheNameSet)
{
    const Pack first = demo_pack({{Library::weapon, "x/first/bhw/g/shot.lma", ""}}, "first");
    const Pack second = demo_pack({{Library::weapon, "x/second/bhw/g/shot.lma", ""}}, "second");
    const Value none = parse_json("{}");
    // Filled by the first call and read by the second: shot.lma is entered for the first pack and
    // found taken by the other. Either pack passes alone, since the base game has no such name and
    // the folders play no part.
    std::unordered_set<std::string> shared;
    std::string error;
    ASSERT_TRUE(check_definitions(first, none, fake_lookup, shared, &error)) << error;
    EXPECT_FALSE(check_definitions(second, none, fake_lookup, shared, &error));
    EXPECT_EQ(error, "two files with the same name in one library (NM-2): shot.lma");
    // A fresh set (another pack set build) lets the second pack through.
    std::unordered_set<std::string> fresh;
    EXPECT_TRUE(check_definitions(second, none, fake_lookup, fresh, &error));
}

TEST(PackDefinitions, FolderAndFileHelpers)
{
    const Pack pack = demo_pack();
    // A folder must match up to a slash: bhw/gu is only the beginning of bhw/gun and does not
    // count. The library has to match too.
    EXPECT_TRUE(has_folder(pack, Library::weapon, "x/demo/bhw/gun"));
    EXPECT_FALSE(has_folder(pack, Library::weapon, "x/demo/bhw/gu"));
    EXPECT_FALSE(has_folder(pack, Library::force, "x/demo/bhw/gun"));
    // Takes a name without its extension and looks in the force library only, so gun is not found
    // although gun.lma is in the pack. has_area_file instead wants the complete key of a file, not
    // its folder.
    EXPECT_TRUE(has_model_file(pack.files, "hat"));
    EXPECT_FALSE(has_model_file(pack.files, "gun"));
    EXPECT_TRUE(has_area_file(pack, "x/demo/ground/cv_m_yard/cv_m_yard.map"));
    EXPECT_FALSE(has_area_file(pack, "x/demo/ground/cv_m_yard"));
    // The fallback of 9 is returned for a string, for a missing key and for 1e300, which a double
    // holds but a float cannot, its largest value being about 3.4e38. 1.5 is exact in binary, so
    // comparing for equality is sound.
    const Value v = parse_json(R"({"a": 1.5, "b": "x", "c": 1e300})");
    EXPECT_EQ(json_float(v, "a", 9.0f), 1.5f);
    EXPECT_EQ(json_float(v, "b", 9.0f), 9.0f);
    EXPECT_EQ(json_float(v, "c", 9.0f), 9.0f);
    EXPECT_EQ(json_float(v, "missing", 9.0f), 9.0f);
}
